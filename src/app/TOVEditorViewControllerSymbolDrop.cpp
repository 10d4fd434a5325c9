// Symbol drops: each family's sign, frame and view, what it replaces, and its follow-up question.
#include "app/TOVEditorViewController.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVTextHostView.h"
#include "glyphs/TOVTextView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/NoteTone.h"
#include "model/Symbol.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteView.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/InPlaceTextEditor.h"

#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

using platform::Point;
using platform::Rect;

// Where the repeat and navigation signs stand: to the right of the bar, just below the staff.
constexpr double kBelowStaff = 23.8 + 1.0;
// The brackets of voltas and bis: their height and the gap their end piece leaves.
constexpr double kBracketHeight = 22.0;
// kBracketGap is the gap between the two pieces. It is also taken off each piece's width when a
// bis spans two bars.
constexpr double kBracketGap = 20.0;
// The start piece begins 2 to the left of its bar's origin.
constexpr double kBracketInset = -2.0;

// These signs take a position computed by the bar view instead of the drop point.
bool isRepeatPrevBars(int type) {
    return type == TOVSymbolRepeatPrevBar1 || type == TOVSymbolRepeatPrevBar2 ||
           type == TOVSymbolRepeatPrevBar4;
}

// Both pieces of a bracket sharing one bar: each takes half of it, less the gap between them.
std::pair<Rect, Rect> bracketHalves(double barWidth) {
    // For a bar 100 wide, half is (100 + 4 - 20) / 2 = 42. The start piece is (-2, 0, 42, 22), and
    // the end piece begins at 42 + 20 - 2 = 60. Together the pieces span -2 to 102.
    const double half = (barWidth + 4.0 - kBracketGap) * 0.5;
    const Rect start(kBracketInset, 0, half, kBracketHeight);
    return {start, Rect(start.width() + kBracketGap + kBracketInset, 0, half, kBracketHeight)};
}

} // namespace

// ---- Forwarding of the views' insert requests ------------------------------------------------------------

void TOVEditorViewController::layoutViewRequireInsertSymbolObjectDraggingInfo(
    platform::View* view, std::int32_t item, const platform::DraggingInfo& info) {
    // A drop with no document or no target view is ignored.
    if (docData_ == nullptr || view == nullptr) {
        return;
    }
    // Where a freely placed sign's frame goes: at the pointer, or, when the drag's picture showed the sign
    // held at one of its points, where that picture's frame stood, so that the sign lands where the user
    // saw it (the picture has the page's zoom, and the point is in the sign's own points).
    const platform::Point grab = TOVPaletteTypes::grabPoint(info).value_or(platform::Point{0, 0});
    const auto frameOrigin = [&](const platform::View& in) {
        // The window location is brought into the view's coordinates. For example, a pointer at
        // (50, 30) with a grab point of (8, 5) gives the origin (42, 25). With no grab point, the
        // origin is the pointer itself.
        const platform::Point pointer = in.convertPointFromView(info.draggingLocation(), nullptr);
        return platform::Point{pointer.x - grab.x, pointer.y - grab.y};
    };
    // A drawing tool is inserted only when it is dropped on the editor view itself. Every other
    // symbol needs a bar view, and drops elsewhere do nothing.
    if ((item & TOVSymbolCategoryMask) == TOVSymbolCategoryDrawingTool) {
        if (view == editorView_.get()) {
            insertDrawingTool(item, frameOrigin(*view));
        }
        return;
    }
    if (auto* barView = dynamic_cast<TOVEditorBarView*>(view)) {
        insertBarSymbol(barView, item, frameOrigin(*barView));
    }
}

// The dragging info is not used: a tone symbol goes to a default place of the tone cell, not to
// the drop point.
void TOVEditorViewController::layoutViewRequireInsertSymbolObjectDraggingInfo(TOVNoteToneCell* toneCell,
                                                                              std::int32_t item,
                                                                              const platform::DraggingInfo&) {
    if (docData_ != nullptr && toneCell != nullptr) {
        insertToneSymbol(toneCell, item);
    }
}

// ---- The families ---------------------------------------------------------------------------------------

void TOVEditorViewController::removeReplacedSymbolView(TOVEditorBarView* barView,
                                                       const std::shared_ptr<TOVObjectView>& view) {
    // The view is first made to stop being the target, and the selection is cleared. Then the view
    // is removed from the bar view, and its symbol is removed from the bar's model.
    if (barView == nullptr || !view) {
        return;
    }
    view->makeSelfTargetOff();
    editorView_->clearSelection();
    Symbol* symbol = view->symbol();
    barView->removeObjectView(view.get());
    if (Bar* bar = barView->bar(); bar != nullptr && symbol != nullptr) {
        bar->removeSymbol(symbol);
    }
}

// Nothing happens for a bar view without a bar. A rehearsal mark and an octave replace the bar's
// existing one. Dynamics and non-speed tempos take the drop point. The other categories use fixed
// or computed places, and unknown categories are ignored.
void TOVEditorViewController::insertBarSymbol(TOVEditorBarView* barView, int type, Point drop) {
    Bar* bar = barView->bar();
    if (bar == nullptr) {
        return;
    }
    switch (type & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryRehearsal:
        removeReplacedSymbolView(barView, barView->reharsalMarkView());
        if (SymbolText* mark = bar->createNewSymbolTextWithTypeFrame(type, Rect(0, -15.0, 0, 0))) {
            barView->createMarkViewOfDataSelect(type, mark, true);
        }
        break;
    case TOVSymbolCategoryRepeat:
        insertRepeatSymbol(barView, type, drop);
        break;
    case TOVSymbolCategoryDynamics: {
        // A crescendo or decrescendo hairpin starts at the bar's left edge and keeps only the
        // dropped height.
        const bool hairpin = type == TOVSymbolCrescendo || type == TOVSymbolDecrescendo;
        if (Symbol* symbol =
                bar->createNewSymbolWithTypeFrame(type, Rect(hairpin ? 0.0 : drop.x, drop.y, 0, 0))) {
            barView->createDynamicsViewOfDataSelect(type, symbol, true);
        }
        break;
    }
    case TOVSymbolCategoryOctave:
        removeReplacedSymbolView(barView, barView->octaveView());
        if (Symbol* symbol = bar->createNewSymbolWithTypeFrame(type, Rect(0, 0, 0, 0))) {
            barView->createOctaveViewOfDataSelect(type, symbol, true);
        }
        break;
    case TOVSymbolCategoryTempo: {
        const bool speed = type == TOVSymbolTempoSpeed;
        const Rect frame = speed ? Rect(0, -20.0, 0, 0) : Rect(drop.x, drop.y, 0, 0);
        if (SymbolTempo* tempo = bar->createNewSymbolTempoWithTypeFrame(type, frame)) {
            barView->createTempoViewOfDataSelect(type, tempo, true);
            if (speed) {
                queueFollowUp(tempo, [](TOVEditorViewController& editor, platform::ManagedObject* object) {
                    editor.askSpeed(static_cast<SymbolTempo*>(object));
                });
            }
        }
        break;
    }
    case TOVSymbolCategoryPush: {
        // A sample view of the sign gives its width, so that the sign ends at the bar's right
        // edge. For example, a bar 150 wide and a sample 12 wide give x = 138. Without a factory
        // or a sample, the width is 0.
        TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
        const auto sample =
            factory != nullptr
                ? factory->symbolObjectViewWithSymbolTypeFontID(type, docData_->plugInFontID().toStdString())
                : nullptr;
        const double width = sample ? sample->frame().width() : 0.0;
        if (Symbol* symbol =
                bar->createNewSymbolWithTypeFrame(type, Rect(barView->frame().width() - width, 0, 0, 0))) {
            barView->createPushViewOfDataSelect(type, symbol, true);
        }
        break;
    }
    default:
        break;
    }
}

// make creates the symbol and its selected view, and returns the symbol or nullptr. askPasses
// given nullptr queues nothing, because queueFollowUp returns on a null object.
void TOVEditorViewController::insertRepeatSymbol(TOVEditorBarView* barView, int type, Point drop) {
    Bar* bar = barView->bar();
    const double top = barView->posY5LinesTop();
    const auto make = [&](int code, const Rect& frame) -> SymbolRepeat* {
        SymbolRepeat* symbol = bar->createNewSymbolRepeatWithTypeFrame(code, frame);
        if (symbol != nullptr) {
            barView->createRepeatViewOfDataSelect(code, symbol, true);
        }
        return symbol;
    };
    const auto askPasses = [this](SymbolRepeat* symbol) {
        queueFollowUp(symbol, [](TOVEditorViewController& editor, platform::ManagedObject* object) {
            editor.askDaCapoPasses(static_cast<SymbolRepeat*>(object));
        });
    };
    switch (type) {
    case TOVSymbolDaCapo:
    case TOVSymbolDalSegno:
        // Da capo and dal segno stand 25 left of the bar's right edge, below the staff.
        askPasses(make(type, Rect(barView->bounds().width() - 25.0, top + kBelowStaff, 0, 0)));
        return;
    case TOVSymbolToCoda:
        askPasses(make(type, Rect(-20.0, 0, 0, 0)));
        return;
    case TOVSymbolCoda:
    case TOVSymbolSegno:
        askPasses(make(type, Rect(-5.0, 0, 0, 0)));
        return;
    case TOVSymbolFine:
        // The song ends at this bar only if the Fine was actually created.
        if (make(type, Rect(barView->bounds().width() - 20.0, top + kBelowStaff, 0, 0)) != nullptr) {
            terminateDocumentAtBarView(barView);
        }
        return;
    case TOVSymbolVoltaBegin:
    case TOVSymbolBisBegin:
        insertBracket(barView, type);
        return;
    case TOVSymbolRepeatTimes:
        if (SymbolRepeat* symbol = make(type, Rect(drop.x, drop.y, 0, 0))) {
            // The sign shows the question's start value until the answer comes, and keeps it on Cancel.
            symbol->setRepeatIDNumber(2);
            queueFollowUp(symbol, [](TOVEditorViewController& editor, platform::ManagedObject* object) {
                editor.askRepeatTimes(static_cast<SymbolRepeat*>(object));
            });
        }
        return;
    case TOVSymbolLongRest:
        // The bar first gets a long rest of 1, and its view is shown. The follow-up then asks for
        // the real count, keyed to the bar.
        bar->setLongRest(1);
        barView->createLongRestViewAndSelect(true);
        queueFollowUp(bar, [](TOVEditorViewController& editor, platform::ManagedObject* object) {
            editor.askLongRest(static_cast<Bar*>(object));
        });
        return;
    default:
        if (isRepeatPrevBars(type)) {
            // The sign of four bars stands on the next bar's edge, which may begin a line that waits.
            editorView_->refresher().buildNeighbourLinesOf(barView);
            make(type, Rect(barView->positionRepeatPrevBar(type), platform::Size{0, 0}));
        } else {
            make(type, Rect(drop.x, drop.y, 0, 0));
        }
        return;
    }
}

// The start type must be read before the old start view is removed, because it decides which end
// piece to remove as well.
void TOVEditorViewController::insertBracket(TOVEditorBarView* barView, int type) {
    Bar* bar = barView->bar();
    // A new bracket replaces the old one whole: its end piece goes with its start piece.
    const int oldStart = barView->voltaOrBisView() ? barView->voltaOrBisView()->symbolType() : 0;
    removeReplacedSymbolView(barView, barView->voltaOrBisView());
    if (oldStart != 0) {
        const int oldEnd = oldStart == TOVSymbolVoltaBegin ? TOVSymbolVoltaEnd : TOVSymbolBisEnd;
        // std::vector(...) copies the list, so removing views inside the loop does not change the
        // list being walked.
        for (const auto& view : std::vector(barView->symbolViewArray())) {
            if (view->symbolType() == oldEnd) {
                removeReplacedSymbolView(barView, view);
            }
        }
    }
    const bool volta = type == TOVSymbolVoltaBegin;
    const int endType = volta ? TOVSymbolVoltaEnd : TOVSymbolBisEnd;
    SymbolRepeat* start = bar->createNewSymbolRepeatWithTypeFrame(type, Rect(0, 0, 0, 0));
    SymbolRepeat* end = bar->createNewSymbolRepeatWithTypeFrame(endType, Rect(0, 0, 0, 0));
    // If either symbol could not be created, no views are made.
    if (start == nullptr || end == nullptr) {
        return;
    }
    TOVEditorBarView* next = barView->nextBarView();
    // A bis reaches over into the next bar only on the same line; elsewhere it shares its own bar.
    if (!volta && next != nullptr && next->superview() == barView->superview()) {
        start->setFrame(Rect(kBracketInset, 0, barView->frame().width() - kBracketGap, kBracketHeight));
        const Point inWindow = next->convertPointToView(Point{kBracketInset, 0}, nullptr);
        const Point p = barView->convertPointFromView(inWindow, nullptr);
        end->setFrame(Rect(p.x + 24.0, p.y, next->frame().width() - kBracketGap, kBracketHeight));
    } else {
        const auto [startFrame, endFrame] = bracketHalves(barView->frame().width());
        start->setFrame(startFrame);
        end->setFrame(endFrame);
    }
    // The volta's start and the bis's end each get an empty text. For a volta, the follow-up
    // question asks for that text.
    if (volta) {
        start->setRepeatIDString(QString(""));
    } else {
        end->setRepeatIDString(QString(""));
    }
    barView->createRepeatViewOfDataSelect(endType, end, true);
    barView->createRepeatViewOfDataSelect(type, start, true);
    if (volta) {
        queueFollowUp(start, [](TOVEditorViewController& editor, platform::ManagedObject* object) {
            editor.askVoltaText(static_cast<SymbolRepeat*>(object));
        });
    }
}

// Nothing happens unless the owner's view is an editor bar view. If it is, the chord band of its
// line is laid out again.
void TOVEditorViewController::layOutBandOf(TOVObjectViewOwner* barView) {
    if (auto* view = barView != nullptr ? dynamic_cast<TOVEditorBarView*>(barView->ownerView()) : nullptr) {
        view->updateChordRaiseOfLine();
    }
}

// An articulation replaces only the tone's articulation of the same type. An accidental replaces
// the tone's accidental of any type. The band is laid out again afterwards, whatever the category.
void TOVEditorViewController::insertToneSymbol(TOVNoteToneCell* toneCell, int type) {
    NoteTone* tone = toneCell->tone();
    if (tone == nullptr) {
        return;
    }
    TOVNoteView* noteView = toneCell->noteView();
    TOVObjectViewOwner* barView = noteView != nullptr ? noteView->barViewBelongTo() : nullptr;
    switch (type & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryArticulation: {
        if (TOVObjectView* old = toneCell->symbolViewOfType(type)) {
            old->makeSelfTargetOff();
            editorView_->clearSelection();
            toneCell->deleteObjectViewAndData(old);
        }
        // Only a slur gets a starting size of 60 by 8. Other articulations start at size zero.
        const platform::Size size = type == TOVSymbolSlur ? platform::Size{60.0, 8.0} : platform::Size{0, 0};
        if (SymbolInNote* symbol = tone->createNewArticulationWithTypeFrame(
                type, Rect(toneCell->defaultPosOfArticulationView(type), size))) {
            toneCell->createArticulationViewOfDataSelect(type, symbol, true);
        }
        break;
    }
    case TOVSymbolCategoryAccidental: {
        if (const std::shared_ptr<TOVObjectView> old = toneCell->accidentalView()) {
            old->makeSelfTargetOff();
            editorView_->clearSelection();
            toneCell->deleteObjectViewAndData(old.get());
        }
        if (SymbolAccidental* symbol = tone->createNewAccidentalWithTypeFrame(
                type, Rect(SymbolAccidental::defaultPlaceOfType(type), platform::Size{0, 0}))) {
            toneCell->createAccidentalViewOfDataSelect(type, symbol, true);
        }
        break;
    }
    default:
        break;
    }
    layOutBandOf(barView);
}

// Only the free text, arrow, wave and line tools create a symbol. Any other type does nothing.
void TOVEditorViewController::insertDrawingTool(int type, Point drop) {
    const Rect frame(drop.x, drop.y, 0, 0);
    Symbol* symbol = nullptr;
    if (type == TOVToolFreeText) {
        symbol = docData_->createNewSymbolTextWithTypeFrame(type, frame);
    } else if (type == TOVToolArrow || type == TOVToolWave || type == TOVToolLine) {
        symbol = docData_->createNewSymbolToolsWithTypeFrame(type, frame);
    }
    if (symbol == nullptr) {
        return;
    }
    // A free text shows the tool's default text from the start, written with the drop, so that it never
    // stands on the page as an empty, invisible box; the edit that follows starts with it selected.
    auto* freeText = type == TOVToolFreeText ? dynamic_cast<SymbolText*>(symbol) : nullptr;
    // The default text is written only when the symbol has none. If there is no factory or the
    // sample is not a text host, the symbol keeps no text.
    if (freeText != nullptr && !freeText->text()) {
        TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
        const auto sample =
            factory != nullptr
                ? factory->symbolObjectViewWithSymbolTypeFontID(type, docData_->plugInFontID().toStdString())
                : nullptr;
        if (const auto* tool = dynamic_cast<const TOVTextHostView*>(sample.get())) {
            freeText->setText(tool->attributedStringValue());
        }
    }
    // The view is built for the new symbol first, then looked up. No view means no selection and
    // no follow-up.
    editorView_->restoreSymbolViewFor(symbol);
    const std::shared_ptr<TOVObjectView> view = editorView_->objectViewFromData(symbol);
    if (!view) {
        return;
    }
    // A free text is selected and goes into editing before its frame change is reported, and then
    // the window is asked to become active. The other tools report the frame change first and are
    // selected afterwards.
    if (type == TOVToolFreeText) {
        objectViewShouldBeSelectedAndClearOthers(view.get(), true);
        if (auto* host = dynamic_cast<TOVTextHostView*>(view.get());
            host != nullptr && host->textView() != nullptr) {
            host->textView()->startEdit();
            // Typing replaces the default text rather than following it.
            const platform::InPlaceTextEditor* editing = host->textView()->textField()->currentEditor();
            if (freeText != nullptr && editing != nullptr && editing->textWidget() != nullptr) {
                editing->textWidget()->selectAll();
            }
        }
        objectViewFrameDidChange(view.get());
        if (delegate_ != nullptr) {
            delegate_->editorRequireWindowActive(this, view.get());
        }
    } else {
        objectViewFrameDidChange(view.get());
        objectViewShouldBeSelectedAndClearOthers(view.get(), true);
    }
}

// ---- Follow-up questions --------------------------------------------------------------------------------

void TOVEditorViewController::queueFollowUp(platform::ManagedObject* object, FollowUp followUp) {
    // A null object gets no question.
    if (object == nullptr) {
        return;
    }
    // The object is found again by its number: by the time the question runs it may have been deleted and
    // its memory reclaimed, and the controller may be gone with its window.
    platform::MainLoop::defer(
        [self = std::weak_ptr<TOVEditorViewController* const>(self_), entity = object->entity().name(),
         objectID = object->objectID(),
         followUp = std::move(followUp)] { runFollowUp(self, entity, objectID, followUp); });
}

// Nothing happens once the controller is gone. While an event-grouped undo group is still open,
// the call schedules itself again with a zero-delay timer, as many times as needed. After that,
// the object is searched for among all objects of its entity. The question runs only if the object
// is found and is still in the document.
void TOVEditorViewController::runFollowUp(const std::weak_ptr<TOVEditorViewController* const>& self,
                                          const std::string& entity, std::uint64_t objectID,
                                          const FollowUp& followUp) {
    const std::shared_ptr<TOVEditorViewController* const> alive = self.lock();
    if (!alive) {
        return;
    }
    TOVEditorViewController& editor = **alive;
    // The answer is a change of its own: while the drop's undo step is still open (the drop came inside the
    // drag's own event loop), the question waits for it to close.
    platform::UndoManager* undo = editor.undoMgr_ != nullptr ? editor.undoMgr_ : editor.undoManager();
    if (undo != nullptr && undo->groupsByEvent() && undo->groupingLevel() > 0) {
        QTimer::singleShot(
            0, [self, entity, objectID, followUp] { runFollowUp(self, entity, objectID, followUp); });
        return;
    }
    platform::ManagedObjectContext* context =
        editor.docData_ != nullptr ? editor.docData_->managedObjectContext() : nullptr;
    if (context == nullptr) {
        return;
    }
    for (platform::ManagedObject* object : context->fetchObjects(entity)) {
        if (object->objectID() == objectID) {
            if (editor.isInDocument(dynamic_cast<TOVManagedObject*>(object))) {
                followUp(editor, object);
            }
            return;
        }
    }
}

// The question starts from an empty text, and a null answer counts as empty. The symbol is written
// and redrawn only when the text differs from its current one.
void TOVEditorViewController::askVoltaText(SymbolRepeat* symbol) {
    const QString start = QString("");
    const QString answer =
        delegate_ != nullptr ? delegate_->editorRequireNewVoltaOptionString(this, start) : start;
    const QString text = answer.isNull() ? QString("") : answer;
    if (text != symbol->repeatIDString()) {
        symbol->setRepeatIDString(text);
        symbol->updateView();
    }
}

// An answer of 0 is ignored. An answer equal to the current number writes nothing.
void TOVEditorViewController::askRepeatTimes(SymbolRepeat* symbol) {
    constexpr std::uint64_t kStart = 2;
    const std::uint64_t answer =
        delegate_ != nullptr ? delegate_->editorRequireNewRepeatTimesNumber(this, kStart) : kStart;
    // 0 is the sheet's "-": no change.
    if (answer != 0 && static_cast<std::int64_t>(answer) != symbol->repeatIDNumber()) {
        symbol->setRepeatIDNumber(static_cast<std::int64_t>(answer));
        symbol->updateView();
    }
}

// The start value is default-constructed. An answer equal to it leaves the symbol untouched.
void TOVEditorViewController::askDaCapoPasses(SymbolRepeat* symbol) {
    const TOVRepeatNumberStates start{};
    const TOVRepeatNumberStates answer =
        delegate_ != nullptr ? delegate_->editorRequireNewDaCapoOptionIDNumber(this, start) : start;
    if (answer != start) {
        symbol->setRepeatNumberStates(answer);
        symbol->updateView();
    }
}

// Answers below 1 are ignored, as are answers equal to the current count. If the count changes,
// the bar's view is updated when it exists, and the whole editor view is redrawn.
void TOVEditorViewController::askLongRest(Bar* bar) {
    constexpr std::int64_t kStart = 1;
    const std::int64_t answer =
        delegate_ != nullptr ? delegate_->editorRequireNewLongRestNumber(this, kStart) : kStart;
    if (answer >= 1 && static_cast<std::uint64_t>(answer) != bar->longRest()) {
        bar->setLongRest(static_cast<std::uint64_t>(answer));
        if (TOVEditorBarView* barView = barViewFromBar(bar)) {
            barView->updateLongRestView();
        }
        editorView_->setNeedsDisplay();
    }
}

// The start value is 0, and only answers of 1 or more that differ from the current speed are
// written. An answer of 0 leaves the tempo as it is.
void TOVEditorViewController::askSpeed(SymbolTempo* symbol) {
    constexpr std::int64_t kStart = 0;
    const std::int64_t answer =
        delegate_ != nullptr ? delegate_->editorRequireNewSpeedNumber(this, kStart) : kStart;
    if (answer >= 1 && static_cast<std::uint64_t>(answer) != symbol->speed()) {
        symbol->setSpeed(static_cast<std::uint64_t>(answer));
        symbol->updateView();
    }
}
