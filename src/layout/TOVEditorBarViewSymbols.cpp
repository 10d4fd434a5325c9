// The bar view's clef, key, time and long-rest views, the views of its symbols, and drops from the
// symbols palette.
#include "layout/TOVEditorBarView.h"

#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteView.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

using platform::DragOperation;
using platform::Point;
using platform::Rect;

namespace {

// Treats the four repeat-previous-bars types as one closed range of codes, from the first type to
// the fourth inclusive, so the test holds only while the codes between them are those types.
bool isRepeatPrevBars(int type) {
    return type >= TOVSymbolRepeatPrevBar1 && type <= TOVSymbolRepeatPrevBar4;
}

// Both sides must be zero, so a rect with only one zero side does not count; createSymbolView uses
// this to give a mark a size when it has none.
bool hasZeroSize(const Rect& rect) {
    return rect.width() == 0 && rect.height() == 0;
}

// Matches by pointer identity and erases every matching entry, duplicates included; a view that is
// not listed leaves the list unchanged.
void removeFrom(TOVLayoutView::ObjectViewArray& views, const TOVObjectView* view) {
    std::erase_if(views, [view](const std::shared_ptr<TOVObjectView>& held) { return held.get() == view; });
}

// The list's own reference to the view, which keeps it alive while it leaves the tree and the list.
std::shared_ptr<TOVObjectView> heldIn(const TOVLayoutView::ObjectViewArray& views,
                                      const TOVObjectView* view) {
    // Returns the first entry that holds the view, or null when the list does not hold it.
    const auto found =
        std::find_if(views.begin(), views.end(),
                     [view](const std::shared_ptr<TOVObjectView>& held) { return held.get() == view; });
    return found != views.end() ? *found : nullptr;
}

} // namespace

// ---- Helpers --------------------------------------------------------------------------------------------

std::string TOVEditorBarView::plugInFontID() const {
    // Walks bar, line, page and document in turn; any missing link gives an empty font ID, which
    // goes on to the factories as it is.
    const Line* line = bar_ != nullptr ? bar_->line() : nullptr;
    const Page* page = line != nullptr ? line->page() : nullptr;
    const Document* document = page != nullptr ? page->document() : nullptr;
    return document != nullptr ? document->plugInFontIDText() : std::string();
}

// Prefers the editor view the layout view knows; failing that, it climbs the superviews to the
// first editor view, and returns null for a bar view that is in no such tree.
TOVEditorView* TOVEditorBarView::hostEditorView() const {
    if (TOVEditorView* editor = TOVLayoutView::editorView()) {
        return editor;
    }
    for (platform::View* view = superview(); view != nullptr; view = view->superview()) {
        if (auto* editor = dynamic_cast<TOVEditorView*>(view)) {
            return editor;
        }
    }
    return nullptr;
}

// ---- Clef, key, time and long rest ----------------------------------------------------------------------

void TOVEditorBarView::createSlotView(ViewPtr& slot, int type, bool select) {
    if (type == 0) {
        // An attribute of 0 keeps whatever view there is.
        return;
    }
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    std::shared_ptr<TOVObjectView> view =
        factory != nullptr ? factory->symbolObjectViewWithSymbolTypeFontID(type, plugInFontID()) : nullptr;
    // A factory that is missing or makes no view returns here before the slot is touched, so the
    // old view stays in its slot and on screen.
    if (!view) {
        return;
    }
    if (slot) {
        // The target mark is turned off before a clef, key or time view is replaced, but not
        // before the long-rest view is replaced.
        if (&slot != &longRestView_) {
            slot->makeSelfTargetOff();
        }
        // Through the editor view, so that a replaced view does not stay in the selection.
        removeSlotView(slot, slot.get());
    }
    // The slot takes the new view before any layout, because updateLongRestView and
    // updateClefKeyTimeViews read the slot fields and not this local.
    slot = view;
    view->setBarViewBelongTo(this);
    if (TOVEditorView* editor = editorView()) {
        editor->addSymbolViewBarViewBelongTo(view, this);
    }
    // Laying out the group rebuilds what stands behind it, which drops the selection: select last.
    if (&slot == &longRestView_) {
        updateLongRestView();
    } else {
        adjustPositionOfClefKeyTimeViews();
    }
    if (select) {
        view->makeSelfSelectedAndClearOthers(true);
    }
}

// Reads the type stored in the bar, so the bar must be set first; a stored 0 leaves any current
// clef view as it is.
void TOVEditorBarView::createClefViewAndSelect(bool select) {
    if (bar_ != nullptr) {
        createSlotView(clefView_, bar_->clefType(), select);
    }
}

void TOVEditorBarView::createKeySignatureViewAndSelect(bool select) {
    if (bar_ != nullptr) {
        createSlotView(keySignatureView_, bar_->keyType(), select);
    }
}

void TOVEditorBarView::createTimeViewAndSelect(bool select) {
    if (bar_ != nullptr) {
        createSlotView(timeView_, bar_->timeType(), select);
    }
}

// A bar with no long rest gets no call at all; otherwise the view type is always
// TOVSymbolLongRest, whatever the count.
void TOVEditorBarView::createLongRestViewAndSelect(bool select) {
    if (bar_ != nullptr && bar_->longRest() != 0) {
        createSlotView(longRestView_, TOVSymbolLongRest, select);
    }
}

void TOVEditorBarView::updateLongRestView() {
    if (longRestView_) {
        longRestView_->updateView();
    }
}

void TOVEditorBarView::updateClefKeyTimeViews() {
    // The group starts at x 2 when the bar's number is 0; any other bar starts behind the margin
    // its left barline needs.
    double x = 2.0;
    if (bar_ != nullptr && bar_->num() != 0) {
        x = marginRightOfBarline(bar_->leftBarLineType());
    }
    TOVEditorView* editor = editorView();
    for (ViewPtr* slot : {&clefView_, &keySignatureView_, &timeView_}) {
        const ViewPtr& view = *slot;
        if (!view) {
            continue;
        }
        // The view sets its y against the staff, as a point of this bar view; a view that finds no
        // place below the bar view's top keeps y 0.
        view->setFrameOrigin(Point{x, 0});
        view->adjustSelfOrigin();
        const Point inBar{x, view->frame().y()};
        // Only the y the view chose is kept, and the point is then moved into the editor view's
        // coordinates when there is an editor, else left in this bar view's.
        view->setFrameOrigin(editor != nullptr ? convertPointToView(inBar, editor) : inBar);
        view->setNeedsDisplay();
        if (slot != &timeView_) {
            // The time view is last, so it moves x on for nothing. Example: start x 2, clef 20
            // wide, key 10 wide: the key stands at 23 and the time at 34.
            x += view->frame().width() + 1.0;
        }
    }
}

void TOVEditorBarView::adjustPositionOfClefKeyTimeViews() {
    // The group is placed first, because recreateAllNoteViews lays the notes out behind it, and
    // only then is the delegate told that the clef area changed.
    updateClefKeyTimeViews();
    // The notes area starts behind the group.
    recreateAllNoteViews();
    if (delegate() != nullptr) {
        delegate()->layoutViewDidUpdateClefArea(this, nullptr);
    }
}

// ---- Symbol views ---------------------------------------------------------------------------------------

std::shared_ptr<TOVObjectView> TOVEditorBarView::createSymbolView(int type, Symbol* data, bool select,
                                                                  bool defaultSize) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    // With no data, no factory or no view made, null is returned and nothing is listed or added.
    if (data == nullptr || factory == nullptr) {
        return nullptr;
    }
    std::shared_ptr<TOVObjectView> view = factory->symbolObjectViewWithSymbolTypeFontID(type, plugInFontID());
    if (!view) {
        return nullptr;
    }
    // Only rehearsal-category symbols count as marks; the size and text steps below apply to them
    // alone, and only when inserting with select.
    const bool isMark = (type & TOVSymbolCategoryMask) == TOVSymbolCategoryRehearsal;
    // A sign's size and scale are the song's, worked out when it was made or its song opened
    // (TOVSongMeasures). A mark, sized by its text, keeps what is stored until the user inserts it: that
    // is the insertion's own edit.
    if (isMark && select && (defaultSize || hasZeroSize(data->frame()))) {
        // Keeps the stored origin and takes the view's default size. Example: a stored frame at
        // (40, 10) sized 0×0 becomes (40, 10) with the view's default width and height.
        data->setFrame(Rect(data->frame().origin, view->defaultViewSize()));
    }
    if (isMark && select) {
        auto* text = dynamic_cast<SymbolText*>(data);
        auto* mark = dynamic_cast<TOVMarkView*>(view.get());
        // A mark whose text holds nothing takes the string the mark view shows, so the stored
        // symbol and the view agree.
        if (text != nullptr && mark != nullptr && !text->text()) {
            text->setText(mark->attributedStringValue());
        }
    }
    view->setSymbol(data);
    view->setBarViewBelongTo(this);
    // The view is listed before the editor takes it, since removeSymbolView finds the view's
    // owning reference through this list.
    symbolViewArray().push_back(view);
    if (TOVEditorView* editor = editorView()) {
        editor->addSymbolViewBarViewBelongTo(view, this);
    }
    // Only tempo-category views are updated here, once their symbol is set.
    if ((type & TOVSymbolCategoryMask) == TOVSymbolCategoryTempo) {
        view->updateView();
    }
    if (select) {
        // Selecting clears every other selection; the line's chord raise is recomputed only for an
        // insertion, not for a restored view.
        view->makeSelfSelectedAndClearOthers(true);
        // A sign put into the bar takes its place in the band above the staff, clear of what is there.
        updateChordRaiseOfLine();
    }
    return view;
}

void TOVEditorBarView::createMarkViewOfDataSelect(int type, SymbolText* data, bool select) {
    createSymbolView(type, data, select, false);
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::createRepeatViewOfDataSelect(int type, SymbolRepeat* data,
                                                                              bool select) {
    // Only the repeat creator hands back the view it made; the other creators drop it.
    return createSymbolView(type, data, select, isRepeatPrevBars(type));
}

void TOVEditorBarView::createDynamicsViewOfDataSelect(int type, Symbol* data, bool select) {
    createSymbolView(type, data, select, false);
}

void TOVEditorBarView::createOctaveViewOfDataSelect(int type, Symbol* data, bool select) {
    createSymbolView(type, data, select, false);
}

void TOVEditorBarView::createTempoViewOfDataSelect(int type, SymbolTempo* data, bool select) {
    createSymbolView(type, data, select, false);
}

void TOVEditorBarView::createPushViewOfDataSelect(int type, Symbol* data, bool select) {
    createSymbolView(type, data, select, false);
}

void TOVEditorBarView::restoreSymbolViewFor(Symbol* object) {
    // Rebuilds a view for a stored symbol without selecting it; when the object is not of the
    // class its category needs, no view is made, and categories not listed here get none either.
    if (object == nullptr) {
        return;
    }
    const int type = object->type();
    switch (type & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryRehearsal:
        if (auto* text = dynamic_cast<SymbolText*>(object)) {
            createMarkViewOfDataSelect(type, text, false);
        }
        break;
    case TOVSymbolCategoryRepeat:
        if (auto* repeat = dynamic_cast<SymbolRepeat*>(object)) {
            createRepeatViewOfDataSelect(type, repeat, false);
        }
        break;
    case TOVSymbolCategoryDynamics:
        createDynamicsViewOfDataSelect(type, object, false);
        break;
    case TOVSymbolCategoryOctave:
        createOctaveViewOfDataSelect(type, object, false);
        break;
    case TOVSymbolCategoryTempo:
        if (auto* tempo = dynamic_cast<SymbolTempo*>(object)) {
            createTempoViewOfDataSelect(type, tempo, false);
        }
        break;
    case TOVSymbolCategoryPush:
        createPushViewOfDataSelect(type, object, false);
        break;
    default:
        break;
    }
}

Point TOVEditorBarView::positionRepeatPrevBar(int type) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (!isRepeatPrevBars(type) || factory == nullptr) {
        return Point{0, 0};
    }
    const auto path = factory->symbolObjectPathWithSymbolTypeFontID(type, plugInFontID());
    // A missing or empty glyph path counts as width 0, so the sign is placed by its left edge
    // instead of its middle.
    const double w = path && !path->isEmpty() ? path->bounds().width() : 0.0;
    // Every case puts the sign's y one staff space below the top staff line, on the second line of
    // the staff.
    const double secondLine = posY5LinesTop() + kStaffSpace;
    switch (type) {
    case TOVSymbolRepeatPrevBar1:
        // Centred in this bar. Example: bar 200 wide, glyph 30 wide: x = (200 − 30) × 0.5 = 85.
        return Point{(frame().width() - w) * 0.5, secondLine};
    case TOVSymbolRepeatPrevBar2:
        // Centred on this bar's right edge: with the same numbers, x = 200 − 15 = 185.
        return Point{frame().width() - w * 0.5, secondLine};
    default:
        // Only the third and fourth types reach this point; they are centred on the next bar's
        // right edge, taken in that bar's coordinates and moved into this one's. With no next bar,
        // the origin is returned.
        if (TOVEditorBarView* next = nextBarView()) {
            const Point inNext{next->frame().width() - w * 0.5, next->posY5LinesTop() + kStaffSpace};
            return convertPointFromView(inNext, next);
        }
        return Point{0, 0};
    }
}

// ---- Removal --------------------------------------------------------------------------------------------

void TOVEditorBarView::removeObjectView(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    // The view leaves the selection first, before any slot or list lets go of it.
    if (TOVEditorView* editor = editorView()) {
        editor->unselectAnObjectView(view);
    }
    if (view == clefView_.get()) {
        // The bar's stored type is set to 0 before the view goes, so the relayout and anything
        // that reads the bar see the clef as removed.
        if (bar_ != nullptr) {
            bar_->setClefType(0);
        }
        removeClefViewAdjustOtherViews(view, true);
    } else if (view == keySignatureView_.get()) {
        if (bar_ != nullptr) {
            bar_->setKeyType(0);
        }
        removeKeySignatureViewAdjustOtherViews(view, true);
    } else if (view == timeView_.get()) {
        if (bar_ != nullptr) {
            bar_->setTimeType(0);
        }
        removeTimeSignatureViewAdjustOtherViews(view, true);
    } else if (view == longRestView_.get()) {
        if (bar_ != nullptr) {
            bar_->setLongRest(0);
        }
        removeLongRestView(view);
    } else if (typeid(*view) == typeid(TOVChordObjectView)) {
        takeOutChordView(view);
    } else if (typeid(*view) == typeid(TOVNoteView)) {
        removeNoteView(static_cast<TOVNoteView*>(view));
    } else {
        removeSymbolView(view);
    }
    setNeedsDisplay();
}

void TOVEditorBarView::removeObjectViewAndData(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    // The symbol is read before the view is removed, since the view is gone once removeObjectView
    // returns.
    Symbol* symbol = view->symbol();
    removeObjectView(view);
    if (symbol == nullptr) {
        return;
    }
    // Deleting goes through the symbol's context and its pending changes are processed at once; a
    // symbol with no context keeps its data.
    if (platform::ManagedObjectContext* context = symbol->managedObjectContext()) {
        context->deleteObject(symbol);
        context->processPendingChanges();
    }
}

void TOVEditorBarView::removeSlotView(ViewPtr& slot, TOVObjectView* view) {
    // Does nothing unless the slot holds exactly this view, so passing a view from another slot
    // cannot empty the wrong one.
    if (!slot || slot.get() != view) {
        return;
    }
    // The local reference keeps the view alive after the slot lets go of it, while the editor or
    // the superview removes it.
    const ViewPtr keep = slot;
    // The slot is emptied before the view is taken out, so during the removal the slot no longer
    // names the leaving view.
    slot = nullptr;
    if (TOVEditorView* editor = editorView()) {
        editor->removeSymbolViewBarViewBelongTo(keep.get(), this);
    } else {
        keep->removeFromSuperview();
    }
}

void TOVEditorBarView::removeClefViewAdjustOtherViews(TOVObjectView* view, bool adjust) {
    removeSlotView(clefView_, view);
    // Passing false skips the relayout, as removeAllSymbolViews does when it clears every slot in
    // a row.
    if (adjust) {
        adjustPositionOfClefKeyTimeViews();
    }
}

void TOVEditorBarView::removeKeySignatureViewAdjustOtherViews(TOVObjectView* view, bool adjust) {
    removeSlotView(keySignatureView_, view);
    if (adjust) {
        adjustPositionOfClefKeyTimeViews();
    }
}

void TOVEditorBarView::removeTimeSignatureViewAdjustOtherViews(TOVObjectView* view, bool adjust) {
    removeSlotView(timeView_, view);
    if (adjust) {
        adjustPositionOfClefKeyTimeViews();
    }
}

void TOVEditorBarView::removeLongRestView(TOVObjectView* view) {
    removeSlotView(longRestView_, view);
}

void TOVEditorBarView::removeSymbolView(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    // Holds the list's reference so the view outlives its removal from the tree; a view that is
    // not listed gets null here, and the erase below does nothing.
    const auto keep = heldIn(symbolViewArray(), view);
    if (TOVEditorView* editor = editorView()) {
        editor->removeSymbolViewBarViewBelongTo(view, this);
    } else {
        view->removeFromSuperview();
    }
    removeFrom(symbolViewArray(), view);
}

void TOVEditorBarView::takeOutChordView(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    // Same order as removeSymbolView: hold the listed reference, take the view out of the tree,
    // then unlist it.
    const auto keep = listedChordView(view);
    if (TOVEditorView* editor = editorView()) {
        editor->removeChordViewBarViewBelongTo(view, this);
    } else {
        view->removeFromSuperview();
    }
    unlistChordView(view);
}

void TOVEditorBarView::removeAllSymbolViews() {
    // The base class clears its own views first; the slots then go without relayout, since the
    // whole group is going.
    TOVLayoutView::removeAllSymbolViews();
    if (clefView_) {
        removeClefViewAdjustOtherViews(clefView_.get(), false);
    }
    if (keySignatureView_) {
        removeKeySignatureViewAdjustOtherViews(keySignatureView_.get(), false);
    }
    if (timeView_) {
        removeTimeSignatureViewAdjustOtherViews(timeView_.get(), false);
    }
    if (longRestView_) {
        removeLongRestView(longRestView_.get());
    }
    // The list is let go of whole, not view by view, each of which would search it.
    const ObjectViewArray chords = std::exchange(chordViewArray_, {});
    chordViewOfChord_.clear();
    TOVEditorView* editor = editorView();
    for (const auto& view : chords) {
        if (editor != nullptr) {
            editor->removeChordViewBarViewBelongTo(view.get(), this);
        } else {
            view->removeFromSuperview();
        }
    }
}

// ---- Drops from the symbols palette ---------------------------------------------------------------------

namespace {

// The signs a drop puts at a fixed place of their bar above its staff, where the line's band shows them: a
// rehearsal mark, segno, coda, To Coda, volta, bis, speed and push. A musician reads such a sign as one of
// the staff below it, so that staff's bar takes it wherever the pointer stands above it.
bool standsAboveStaffWhenDropped(int item) {
    // Whole categories for rehearsal marks and push; for repeats and the rest, only the item codes
    // named here.
    switch (item & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryRehearsal:
    case TOVSymbolCategoryPush:
        return true;
    case TOVSymbolCategoryRepeat:
        return item == TOVSymbolToCoda || item == TOVSymbolCoda || item == TOVSymbolSegno ||
               item == TOVSymbolVoltaBegin || item == TOVSymbolBisBegin;
    default:
        return item == TOVSymbolTempoSpeed;
    }
}

} // namespace

platform::View* TOVEditorBarView::dragDestinationFor(const platform::DraggingInfo& info) {
    // Drags that are not from the symbols palette, and signs not placed above the staff, stay with
    // this bar.
    if (!info.hasType(kSymbolPaletteDragType) ||
        !standsAboveStaffWhenDropped(TOVPaletteTypes::itemCode(info))) {
        return this;
    }
    const TOVEditorLineView* line = lineView();
    // Only a line whose superview is a page view can hand the drop on; any other layout keeps it
    // here.
    const auto* page = line != nullptr ? dynamic_cast<const TOVEditorPageView*>(line->superview()) : nullptr;
    if (page == nullptr) {
        return this;
    }
    // Bar frames split the room between two staves in the middle, but the upper half is the lower line's
    // band too (its voltas, signs and chords stand there): the staff a sign above the staff belongs to is
    // the first one whose bottom line is at or below the pointer.
    const Point at = page->convertPointFromView(info.draggingLocation(), nullptr);
    const TOVEditorLineView* below = nullptr;
    double belowStaffBottom = 0;
    for (const auto& candidate : page->lineViewArray()) {
        if (candidate == nullptr || candidate->barViewArray().empty() ||
            candidate->barViewArray().front() == nullptr) {
            continue;
        }
        const TOVEditorBarView& first = *candidate->barViewArray().front();
        const double staffBottom = first.convertPointToView(Point{0, first.posY5LinesBottom()}, page).y;
        // Keeps the nearest staff bottom not above the pointer. Example: pointer at y 300, staff
        // bottoms at 250, 380 and 520: the line whose bottom is at 380 wins.
        if (staffBottom >= at.y && (below == nullptr || staffBottom < belowStaffBottom)) {
            below = candidate.get();
            belowStaffBottom = staffBottom;
        }
    }
    // No staff below the pointer, or the pointer's own line, keeps the drop in this bar.
    if (below == nullptr || below == line) {
        return this;
    }
    // The bar of that line across from the pointer; none (a shorter line) leaves the drag where it is.
    for (const auto& barView : below->barViewArray()) {
        if (barView == nullptr) {
            continue;
        }
        const Point left = barView->convertPointToView(Point{0, 0}, page);
        // The range is half-open, so a pointer exactly on a shared edge belongs to the bar on the
        // right.
        if (at.x >= left.x && at.x < left.x + barView->bounds().width()) {
            return barView.get();
        }
    }
    return this;
}

DragOperation TOVEditorBarView::draggingEnteredFromSymbolPalette(const platform::DraggingInfo& info) {
    // The update runs first, which marks any target view, and only then is the delegate told that
    // the drag entered.
    const DragOperation operation = draggingUpdatedFromSymbolPalette(info);
    if (delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragEnteredDraggingInfo(this, TOVPaletteTypes::itemCode(info),
                                                                   info);
    }
    return operation;
}

DragOperation TOVEditorBarView::draggingUpdatedFromSymbolPalette(const platform::DraggingInfo& info) {
    const int item = TOVPaletteTypes::itemCode(info);
    const int category = item & TOVSymbolCategoryMask;
    // Always returns copy; the view to mark may be null, and then nothing is marked.
    auto accept = [](const std::shared_ptr<TOVObjectView>& marked) {
        if (marked) {
            marked->makeSelfTargetOn();
        }
        return platform::DragOperationCopy;
    };
    auto acceptIfInsertable = [&] {
        return bar_ != nullptr && bar_->canInsertSymbol(item) ? platform::DragOperationCopy
                                                              : platform::DragOperationNone;
    };
    // Group-1 items: articulations are refused, an octave sign needs the bar's consent and marks
    // the octave view, and the others rest on canInsertSymbol alone.
    if (TOVUtils::symbolGroupOf(item) == 1) {
        if (category == TOVSymbolCategoryArticulation) {
            return platform::DragOperationNone;
        }
        if (category == TOVSymbolCategoryOctave) {
            return acceptIfInsertable() == platform::DragOperationCopy ? accept(octaveView())
                                                                       : platform::DragOperationNone;
        }
        return acceptIfInsertable();
    }
    switch (category) {
    case TOVSymbolCategoryClef:
        return accept(clefView_);
    case TOVSymbolCategoryKeySignature:
        return accept(keySignatureView_);
    case TOVSymbolCategoryTimeSignature:
        return accept(timeView_);
    case TOVSymbolCategoryRehearsal:
        return accept(reharsalMarkView());
    case TOVSymbolCategoryRepeat:
        if (item == TOVSymbolVoltaBegin || item == TOVSymbolBisBegin) {
            return accept(voltaOrBisView());
        }
        // Accepts every repeat code up to TOVSymbolTacet in code order, without asking the bar.
        if (item <= TOVSymbolTacet) {
            return platform::DragOperationCopy;
        }
        if (item == TOVSymbolLongRest || isRepeatPrevBars(item)) {
            return acceptIfInsertable();
        }
        return platform::DragOperationNone;
    default:
        // Outside the named categories only the speed sign is accepted.
        return item == TOVSymbolTempoSpeed ? platform::DragOperationCopy : platform::DragOperationNone;
    }
}

void TOVEditorBarView::draggingExitedFromSymbolPalette(const platform::DraggingInfo& info) {
    const int item = TOVPaletteTypes::itemCode(info);
    auto clear = [](const std::shared_ptr<TOVObjectView>& marked) {
        if (marked) {
            marked->makeSelfTargetOff();
        }
    };
    // Clears the same views the update marked; repeat items fall to the default case, where only
    // volta and bis have a marked view to clear.
    switch (item & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryClef:
        clear(clefView_);
        break;
    case TOVSymbolCategoryKeySignature:
        clear(keySignatureView_);
        break;
    case TOVSymbolCategoryTimeSignature:
        clear(timeView_);
        break;
    case TOVSymbolCategoryRehearsal:
        clear(reharsalMarkView());
        break;
    case TOVSymbolCategoryOctave:
        clear(octaveView());
        break;
    default:
        if (item == TOVSymbolVoltaBegin || item == TOVSymbolBisBegin) {
            clear(voltaOrBisView());
        }
        break;
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragExitedDraggingInfo(this, item, info);
    }
}

bool TOVEditorBarView::performDragOperationFromSymbolPalette(const platform::DraggingInfo& info) {
    // A drop may rebuild the song's views, this one among them (Fine ends the song at its bar): the view
    // stays alive until it has reported the drop (a view not held by a shared pointer is its owner's care).
    const std::shared_ptr<platform::View> keepAlive = weak_from_this().lock();
    const int item = TOVPaletteTypes::itemCode(info);
    bool handled = false;
    switch (item & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryTimeSignature:
        // Time, key and clef are stored in the bar before their view is made, because the create
        // methods read the type back from the bar; with no bar the drop is not handled.
        if (bar_ != nullptr) {
            bar_->setTimeType(item);
            createTimeViewAndSelect(true);
            handled = true;
        }
        break;
    case TOVSymbolCategoryKeySignature:
        if (bar_ != nullptr) {
            bar_->setKeyType(item);
            createKeySignatureViewAndSelect(true);
            handled = true;
        }
        break;
    case TOVSymbolCategoryClef:
        if (bar_ != nullptr) {
            bar_->setClefType(item);
            createClefViewAndSelect(true);
            handled = true;
        }
        break;
    default:
        if (delegate() != nullptr) {
            // Every other item goes to the delegate to insert; it counts as handled only when
            // there is a delegate to take it.
            delegate()->layoutViewRequireInsertSymbolObjectDraggingInfo(this, item, info);
            handled = true;
        }
        break;
    }
    // The delegate hears of the drop in every case, handled or not, after any insertion.
    if (delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragPerformedDraggingInfo(this, item, info);
    }
    return handled;
}
