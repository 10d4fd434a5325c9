// Hints: the message panel's line for the selection, bar-range clicks and palette drags; selected notes.
#include "app/TOVEditorViewController.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "app/TOVExactView.h"
#include "app/TOVLocalizedFormat.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteView.h"
#include "platform/foundation/Resources.h"

#include <QString>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// These are the priorities passed to the delegate. sayWhatTheEditCrowded raises a saved message's
// priority to at least kWarning.
constexpr int kInformation = 0;
constexpr int kWarning = 1;

// Each English text is a localization key: platform::localized looks it up, and the result is
// converted to a QString.
QString text(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// Each entry pairs one exact symbol type with the keys of its message and title.
// showNavigationMessageForNormalMode searches the table in order, and the first match wins.
struct SymbolHint {
    int type;
    const char* message;
    const char* title;
};

constexpr const char* kEditIndex = "Double click to edit the index.";

// Symbol types that are not listed here fall through to the bar's hint.
constexpr SymbolHint kSymbolHints[] = {
    {TOVSymbolDaCapo, kEditIndex, "Da Capo symbol"},
    {TOVSymbolDalSegno, kEditIndex, "Dal Segno symbol"},
    {TOVSymbolToCoda, kEditIndex, "To Coda symbol"},
    {TOVSymbolCoda, kEditIndex, "Coda symbol"},
    {TOVSymbolSegno, kEditIndex, "Segno symbol"},
    {TOVSymbolVoltaBegin, kEditIndex, "Volta (start) symbol"},
    {TOVSymbolBisEnd, kEditIndex, "Bis (end) symbol"},
    {TOVSymbolRepeatTimes, "Double click to edit the number of times to repeat.", "Repeat symbol"},
    {TOVSymbolLongRest, "Double click to edit the number of times to rest.", "Long rest symbol"},
    {TOVSymbolTempoSpeed, "Double click to edit the speed number.", "Tempo speed symbol"},
    {TOVToolFreeText, "Double click to edit the text and the style.", "Free text"},
};

// These beam and unite texts are chosen by showNavigationMessageForNormalModeForBar, which passes
// them through text().
constexpr const char* kBeamText = "To beam notes, Menu > \"Change\" --> \"Beam\".";
constexpr const char* kUniteText = "To comibine notes, Menu > \"Change\" --> \"Unite\".";
constexpr const char* kBeamAndUniteText =
    "To beam notes, Menu > \"Change\" --> \"Beam\".\nTo comibine notes, Menu > \"Change\" --> \"Unite\"";

// These texts serve showNavigationMessageForDraggingSymbolActiveView. The replacing variants are
// used when the editor view has a targerObjectView.
constexpr const char* kDropOnBar = "Drop it on a bar to create a new symbol.";
constexpr const char* kDropOnBarReplacing =
    "Drop it on a bar to create a new symbol. \nThe previously created symbol will be replaced by new one.";
constexpr const char* kConflict = "Can not create the symbol on that bar because there is already another "
                                  "symbol or a note which conflicts.";
constexpr const char* kDropOnBarline = "Drop it on a existing barline object to replace with it.";
constexpr const char* kNoBarlineOnBar =
    "Can not drop a barline symbol on a bar. \nDrop it on the existing barline object which it will replace.";
constexpr const char* kNoGreatDoubleAtLineStart = "Can not drop a great double line on the top of a line.";
constexpr const char* kDropOnNote = "Drop it on a existing note to create a new symbol.";
constexpr const char* kDropOnNoteReplacing = "Drop it on a existing note to create a new symbol. \nThe "
                                             "previously created symbol will be replaced by new "
                                             "one.";
constexpr const char* kDropAnywhere = "Drop it on any position to create a new symbol.";
constexpr const char* kDraggingSymbol = "Dragging a symbol";

// What a bar's band found no room for, one entry a thing named (a sign as often as it is named), so that
// what an edit adds shows as entries that were not there before.
std::vector<QString> crowdedThings(const TOVEditorBarView::Crowding& crowding) {
    // The copy keeps duplicates. Because std::includes counts repeats, a sign named twice now but
    // once in the snapshot counts as new.
    std::vector<QString> things = crowding.signs;
    if (crowding.chords) {
        things.emplace_back(QStringLiteral("\n chords"));
    }
    if (crowding.notes) {
        things.emplace_back(QStringLiteral("\n notes"));
    }
    // std::includes in sayWhatTheEditCrowded needs both ranges sorted by the same order. Example:
    // the signs {"x"} with notes set become {"\n notes", "x"}, since the newline sorts before
    // letters.
    std::sort(things.begin(), things.end());
    return things;
}

} // namespace

void TOVEditorViewController::showNavigationMessage(const QString& message, const QString& title,
                                                    int priority) {
    // Without a delegate, nothing is saved or remembered either.
    if (delegate_ == nullptr) {
        return;
    }
    // A group is open from the edit's first change until its event ends; undo and redo make their changes
    // while they run.
    if (undoMgr_ != nullptr &&
        (undoMgr_->groupingLevel() > 0 || undoMgr_->isUndoing() || undoMgr_->isRedoing())) {
        // The message is kept so that sayWhatTheEditCrowded can add the crowding the edit caused
        // to it once the edit ends.
        saidDuringEdit_ = Said{message, title, priority};
    } else {
        saidDuringEdit_.reset();
        // Outside an edit the crowding snapshot is taken now, so the next edit is compared with
        // what the panel could already have said.
        rememberCrowding();
    }
    // The message is forwarded both during an edit and outside one.
    delegate_->editorRequireShowNavigationMessageTitlePriority(this, message, title, priority);
}

void TOVEditorViewController::rememberCrowding() {
    // The snapshot is keyed by the model Bar, not the view, so it holds across view rebuilds. It
    // has entries only for crowded bars that have a bar.
    crowdingSeen_.clear();
    for (const auto& pageView : editorView_->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                if (barView->crowding().any() && barView->bar() != nullptr) {
                    crowdingSeen_[barView->bar()] = crowdedThings(barView->crowding());
                }
            }
        }
    }
}

void TOVEditorViewController::sayWhatTheEditCrowded() {
    // std::exchange takes the saved message and clears it in one step, so a saved message is used
    // at most once.
    const std::optional<Said> said = std::exchange(saidDuringEdit_, std::nullopt);
    // The bars the edit touched: the selected bar and those of the selected objects, then their lines.
    std::vector<TOVEditorBarView*> touched;
    if (TOVEditorBarView* selected = editorView_->selectedBar()) {
        touched.push_back(selected);
    }
    for (const auto& view : editorView_->selectedObjectViewSet()) {
        if (auto* barView =
                view != nullptr ? dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo()) : nullptr;
            barView != nullptr && std::find(touched.begin(), touched.end(), barView) == touched.end()) {
            touched.push_back(barView);
        }
    }
    // The count is fixed before the loop, so bars appended from lines are not expanded again.
    // Indexing by i stays valid even when push_back reallocates.
    const std::size_t touchedBars = touched.size();
    for (std::size_t i = 0; i < touchedBars; ++i) {
        if (const TOVEditorLineView* line = touched[i]->lineView()) {
            for (const auto& barView : line->barViewArray()) {
                // The find keeps each bar view once, whether it came from the selection or from a
                // line.
                if (std::find(touched.begin(), touched.end(), barView.get()) == touched.end()) {
                    touched.push_back(barView.get());
                }
            }
        }
    }
    // The first touched bar whose crowding is missing from the snapshot, or has an entry the
    // snapshot lacks, is named. Example: seen {"\n notes"} and now {"\n chords", "\n notes"} make
    // std::includes false, so the bar is named.
    const TOVEditorBarView* named = nullptr;
    for (const TOVEditorBarView* barView : touched) {
        if (!barView->crowding().any() || barView->bar() == nullptr) {
            continue;
        }
        const std::vector<QString> now = crowdedThings(barView->crowding());
        const auto seen = crowdingSeen_.find(barView->bar());
        if (seen == crowdingSeen_.end() ||
            !std::includes(seen->second.begin(), seen->second.end(), now.begin(), now.end())) {
            named = barView;
            break;
        }
    }
    // The snapshot is refreshed before any early return, so the same crowding is not reported
    // again after the next edit.
    rememberCrowding();
    if (named == nullptr || delegate_ == nullptr) {
        return;
    }
    // Bar numbers are zero-based in the model and shown one higher.
    const QString title = TOVLocalizedFormat("Bar %ld is crowded", {named->bar()->num() + 1});
    // The hint of the bar the edit selected may have named it already.
    if (said && said->title == title) {
        return;
    }
    // what always holds at least the appended period, so what[0] below exists.
    QString what = named->crowdingDescription() + QLatin1Char('.');
    if (said && !said->message.isEmpty()) {
        // The edit's own message comes first; the crowded bar is said under it.
        delegate_->editorRequireShowNavigationMessageTitlePriority(
            this, said->message + QLatin1Char('\n') + title + QStringLiteral(": ") + what, said->title,
            std::max(said->priority, kWarning));
        return;
    }
    what[0] = what[0].toUpper();
    delegate_->editorRequireShowNavigationMessageTitlePriority(this, what, title, kWarning);
}

void TOVEditorViewController::showNavigationMessageForNormalMode() {
    // Outside Normal mode the range messages of showNavigationMessageForEditBarsMode apply
    // instead.
    if (delegate_ == nullptr || editBarsMode_ != Normal) {
        return;
    }
    // A click on the song does nothing while a modal input window runs: the line says so, whatever else
    // is selected, for as long as the window is open.
    if (inputWindow_ != InputWindow::None) {
        const QString title = TOVLocalizedFormat("Bar %ld selected", {currentBarNumber()});
        const char* message =
            inputWindow_ == InputWindow::Chord
                ? "While the chord window is open, a click on the song does nothing: its Next and Previous "
                  "buttons move to another bar."
                : "While the rhythm matrix is open, a click on the song does nothing: its Next Bar and "
                  "Previous Bar buttons move to another bar.";
        showNavigationMessage(text(message), title, kInformation);
        return;
    }
    const auto& selection = editorView_->selectedObjectViewSet();
    // Only a lone selected view gets a symbol hint. Several selected views, or none, go to the
    // bar's hint.
    if (selection.size() == 1 && selection.front() != nullptr) {
        const int type = selection.front()->symbolType();
        // Every type in this span above the rehearsal category shares one hint, and the table
        // below is not searched for them.
        if (type >= TOVSymbolCategoryRehearsal && type <= TOVSymbolCategoryRehearsal + 0x1A) {
            showNavigationMessage(text("Double click to edit the text and the style."),
                                  text("Rehearsal mark"), kInformation);
            return;
        }
        for (const SymbolHint& hint : kSymbolHints) {
            if (hint.type == type) {
                showNavigationMessage(text(hint.message), text(hint.title), kInformation);
                return;
            }
        }
    }
    showNavigationMessageForNormalModeForBar();
}

void TOVEditorViewController::showNavigationMessageForNormalModeForBar() {
    if (delegate_ == nullptr) {
        return;
    }
    const QString title = TOVLocalizedFormat("Bar %ld selected", {currentBarNumber()});
    const std::vector<TOVNoteView*> noteViews = selectedNoteViewArray();
    QString message;
    // With exactly one note view: both abilities give the combined text, beam alone needs the Beam
    // menu enabled, and unite alone gives its text. With any other count, only the Beam menu
    // decides.
    if (noteViews.size() == 1) {
        const bool beam = noteViews.front()->canMakeBeamForTuplet();
        const bool unite = noteViews.front()->canMakeUnite();
        if (beam && unite) {
            message = text(kBeamAndUniteText);
        } else if (beam) {
            // Returning here sends no message at all, not even the bar title.
            if (!canEnableBeamMenu()) {
                // Nothing to say here: the panel keeps what it shows.
                return;
            }
            message = text(kBeamText);
        } else if (unite) {
            message = text(kUniteText);
        }
    } else if (canEnableBeamMenu()) {
        message = text(kBeamText);
    }
    // A bar whose band found no room for everything says so, and what helps, when nothing else is to say.
    if (const TOVEditorBarView* barView = editorView_->selectedBar();
        message.isEmpty() && barView != nullptr && barView->crowding().any()) {
        QString said = barView->crowdingDescription();
        said[0] = said[0].toUpper();
        showNavigationMessage(said + QLatin1Char('.'),
                              TOVLocalizedFormat("Bar %ld is crowded", {currentBarNumber()}), kWarning);
        return;
    }
    // message may be empty here. The bar title is still sent.
    showNavigationMessage(message, title, kInformation);
}

void TOVEditorViewController::showNavigationMessageForEditBarsMode() {
    const TOVEditorBarView* start = editBarsStart();
    const TOVEditorBarView* end = editBarsEnd();
    // Zero stands for no bar, since a bar's shown number is num() + 1, which is at least 1.
    const std::uint64_t startNumber =
        (start != nullptr && start->bar() != nullptr) ? start->bar()->num() + 1 : 0;
    const std::uint64_t endNumber = (end != nullptr && end->bar() != nullptr) ? end->bar()->num() + 1 : 0;
    const bool hasStart = startNumber != 0;
    const bool hasEnd = endNumber != 0;

    // The range operations share their texts but for the operation's name.
    struct RangeTexts {
        const char* firstClick;
        const char* lastClick;
        const char* noStart;
        const char* startOnly;
        const char* startAndEnd;
    };
    static constexpr RangeTexts kCopy{
        "Click the first bar which the Copy operation will start from. \nOr press ESC to cancel.",
        "Click the last bar which the Copy operation will end at. \nOr press ESC to cancel.",
        "Copy bars from ? to ?", "Copy bars from %ld to ?", "Copy bars from %ld to %ld"};
    static constexpr RangeTexts kCut{
        "Click the first bar which the Cut operation will start from. \nOr press ESC to cancel.",
        "Click the last bar which the Cut operation will end at. \nOr press ESC to cancel.",
        "Cut bars from ? to ?", "Cut bars from %ld to ?", "Cut bars from %ld to %ld"};
    static constexpr RangeTexts kDelete{
        "Click the first bar which the Delete operation will start from. \nOr press ESC to cancel.",
        "Click the last bar which the Delete operation will end at. \nOr press ESC to cancel.",
        "Delete bars from ? to ?", "Delete bars from %ld to ?", "Delete bars from %ld to %ld"};

    const RangeTexts* range = nullptr;
    switch (editBarsMode_) {
    // Normal mode hands over to the normal hints, and range stays null, so the block below is
    // skipped.
    case Normal:
        showNavigationMessageForNormalMode();
        break;
    case Copy:
        range = &kCopy;
        break;
    case Cut:
        range = &kCut;
        break;
    case Delete:
        range = &kDelete;
        break;
    // Paste needs only one bar, so only the start bar is shown in its title.
    case Paste:
        if (delegate_ != nullptr) {
            showNavigationMessage(
                text("Click the bar which the Paste operation will perform on. \nOr press ESC to cancel."),
                hasStart ? TOVLocalizedFormat("Paste bars on the bar %ld", {startNumber})
                         : text("Paste bars on the bar ?"),
                kInformation);
        }
        break;
    default:
        break;
    }
    // Example: Copy with a start bar of num() 4 and no end gives the title "Copy bars from 5 to ?"
    // and the prompt for the last bar.
    if (range != nullptr && delegate_ != nullptr) {
        QString title;
        if (!hasStart) {
            title = text(range->noStart);
        } else if (!hasEnd) {
            title = TOVLocalizedFormat(range->startOnly, {startNumber});
        } else {
            title = TOVLocalizedFormat(range->startAndEnd, {startNumber, endNumber});
        }
        showNavigationMessage(text(hasStart ? range->lastClick : range->firstClick), title, kInformation);
    }
    // The chosen range is drawn by the editor view.
    editorView_->setNeedsDisplay();
}

void TOVEditorViewController::showNavigationMessageForDraggingSymbolActiveView(int symbolType,
                                                                               platform::View* activeView) {
    if (delegate_ == nullptr) {
        return;
    }
    // A set target means a symbol already stands where the drop would land, so the replacing text
    // is chosen.
    const bool targetSet = editorView_->targerObjectView() != nullptr;
    auto* barView = exactly<TOVEditorBarView>(activeView);
    // conflict can be true only over a bar view that has a bar, when that bar refuses this symbol
    // type.
    const bool conflict =
        barView != nullptr && barView->bar() != nullptr && !barView->bar()->canInsertSymbol(symbolType);
    const auto show = [this](const char* message, const char* title, int priority) {
        showNavigationMessage(text(message), text(title), priority);
    };
    // dropOnBar ignores conflicts, and dropOnFreeBar ignores the target. Each category below picks
    // the rule that fits it.
    const auto dropOnBar = [&] {
        show(targetSet ? kDropOnBarReplacing : kDropOnBar, kDraggingSymbol, kInformation);
    };
    const auto dropOnFreeBar = [&] {
        if (conflict) {
            show(kConflict, kDraggingSymbol, kWarning);
        } else {
            show(kDropOnBar, kDraggingSymbol, kInformation);
        }
    };

    // Categories are compared after masking, while single symbol types are compared whole.
    switch (symbolType & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryClef:
    case TOVSymbolCategoryKeySignature:
    case TOVSymbolCategoryTimeSignature:
    case TOVSymbolCategoryRehearsal:
        dropOnBar();
        break;
    case TOVSymbolCategoryBarline: {
        auto* barLineView = exactly<TOVBarLineView>(activeView);
        // Over a barline view that refuses a great double, the warning wins. Over a bar view every
        // barline is refused. Elsewhere the text says to drop it on a barline.
        if (barLineView != nullptr && symbolType == TOVBarlineGreatDouble &&
            !barLineView->acceptGreatDoubleBar()) {
            show(kNoGreatDoubleAtLineStart, "Dragging a barline symbol", kWarning);
        } else if (barView != nullptr) {
            show(kNoBarlineOnBar, "Dragging a barline symbol", kWarning);
        } else {
            show(kDropOnBarline, "Dragging a barline symbol", kInformation);
        }
        break;
    }
    case TOVSymbolCategoryRepeat:
        // Volta and bis begin may replace a target, and types from long rest to the fourth
        // repeat-previous-bar are checked for a conflict. Other repeat types get the plain text.
        if (symbolType == TOVSymbolVoltaBegin || symbolType == TOVSymbolBisBegin) {
            dropOnBar();
        } else if (symbolType >= TOVSymbolLongRest && symbolType <= TOVSymbolRepeatPrevBar4) {
            dropOnFreeBar();
        } else {
            show(kDropOnBar, kDraggingSymbol, kInformation);
        }
        break;
    case TOVSymbolCategoryDynamics:
    case TOVSymbolCategoryTempo:
    case TOVSymbolCategoryPush:
        dropOnFreeBar();
        break;
    case TOVSymbolCategoryOctave:
        if (conflict) {
            show(kConflict, kDraggingSymbol, kWarning);
        } else if (barView != nullptr && targetSet) {
            show(kDropOnBarReplacing, kDraggingSymbol, kInformation);
        } else {
            show(kDropOnBar, kDraggingSymbol, kInformation);
        }
        break;
    case TOVSymbolCategoryArticulation:
        show(targetSet ? kDropOnNoteReplacing : kDropOnNote, kDraggingSymbol, kInformation);
        break;
    case TOVSymbolCategoryDrawingTool:
        show(kDropAnywhere, kDraggingSymbol, kInformation);
        break;
    // Any other category sends nothing, so the panel keeps what it shows.
    default:
        break;
    }
}

void TOVEditorViewController::showNavigationMessageForRefusedNoteDrop(int item, TOVNoteDropRefusal refusal) {
    if (delegate_ == nullptr) {
        return;
    }
    const char* message = nullptr;
    switch (refusal) {
    // None sends nothing. The refusal-change handler shows the plain dragging hint for that case
    // instead.
    case TOVNoteDropRefusal::None:
        return;
    case TOVNoteDropRefusal::NoteInTheWay:
        message = "A note stands here. Drop it on an empty part of the bar.";
        break;
    case TOVNoteDropRefusal::BarFull:
        message = "This bar is full. Drop it on a bar with an empty part.";
        break;
    case TOVNoteDropRefusal::LongerThanSpace:
        message =
            "It is longer than the empty part here. Drop it on a longer empty part, or choose a shorter "
            "value.";
        break;
    case TOVNoteDropRefusal::RunsIntoNextBar:
        message = "From here it would run on into a note of the next bar.";
        break;
    case TOVNoteDropRefusal::PastSongEnd:
        message = "From here it would run on past the end of the song.";
        break;
    case TOVNoteDropRefusal::EndsPastBar:
        message = "From here it would not end in this bar: it has to end in the bar it starts in.";
        break;
    case TOVNoteDropRefusal::NotOnBeat:
        message = "It can not start here: drop it on a beat.";
        break;
    }
    const char* title = "Dragging a note";
    // The title follows the item's unit group, and notes, and any group not listed, keep the note
    // title.
    switch (item & TOVUnitGroupMask) {
    case TOVUnitGroupRest:
        title = "Dragging a rest";
        break;
    case TOVUnitGroupTriplet:
        title = "Dragging a triplet";
        break;
    case TOVUnitGroupSextuplet:
        title = "Dragging a sextuplet";
        break;
    case TOVUnitGroupNoteSymbol:
        title = "Dragging a slash";
        break;
    default:
        break;
    }
    showNavigationMessage(text(message), text(title), kWarning);
}

void TOVEditorViewController::showNavigationMessageForRefusedTie(const NoteTone* from, const NoteTone* next) {
    // A null origin tone sends nothing. A null next tone means no note follows.
    if (delegate_ == nullptr || from == nullptr) {
        return;
    }
    const QString title = text("No tie here");
    if (next == nullptr) {
        showNavigationMessage(text("A tie joins a note to the next one, and no note follows this one."),
                              title, kWarning);
        return;
    }
    // %1 and %2 are the pitches of the two notes, as "E♮" and "E♭".
    const QString message =
        text(
            "A tie joins two notes of one pitch: this note is %1, the next one %2. Give them the same pitch, "
            "then drop the tie again.")
            .arg(QString::fromStdString(from->pitchName()), QString::fromStdString(next->pitchName()));
    showNavigationMessage(message, title, kWarning);
}

void TOVEditorViewController::showNavigationMessageForDraggingNoteActiveView(int item, platform::View*) {
    if (delegate_ == nullptr) {
        return;
    }
    const auto show = [this](const char* message, const char* title) {
        showNavigationMessage(text(message), text(title), kInformation);
    };
    // Within the note-symbol group, items are compared whole against these three constants. Any
    // other item in the group falls back to the target test.
    constexpr int kTie = TOVNoteItemTie;
    constexpr int kHarmonyTone = TOVNoteItemHarmonyTone;
    constexpr int kBeatSlash = TOVNoteItemBeatSlash;
    switch (item & TOVUnitGroupMask) {
    case TOVUnitGroupNote:
        show("Drop it on a bar to create a new note.", "Dragging a note");
        break;
    case TOVUnitGroupRest:
        show("Drop it on a bar to create a new rest.", "Dragging a rest");
        break;
    case TOVUnitGroupTriplet:
        show("Drop it on a bar to create a new triplet.", "Dragging a triplet");
        break;
    case TOVUnitGroupSextuplet:
        show("Drop it on a bar to create a new sextuplet.", "Dragging a sextuplet");
        break;
    case TOVUnitGroupNoteSymbol:
        if (item == kTie) {
            show("Drop it on a left side of existing note to connect 2 continuous tones.", kDraggingSymbol);
        } else if (item == kHarmonyTone) {
            show("Drop it on an existing note to add a harmony tone.", "Dragging a tone");
        } else if (item == kBeatSlash) {
            show("Drag and drop it on a bar to create a new rhythm slash.", "Dragging a slash");
        } else if (editorView_->targerObjectView() != nullptr) {
            show(
                "Drop it on an existing note to create a new symbol. \nThe previously created symbol will be "
                "replaced by new one.",
                kDraggingSymbol);
        } else {
            show("Drop it on an existing note to create a new symbol.", kDraggingSymbol);
        }
        break;
    // Items of other groups send nothing.
    default:
        break;
    }
}
