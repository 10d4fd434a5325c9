// The bar view's chord symbols and the chord-input cursor.
#include "layout/TOVEditorBarView.h"

#include "glyphs/TOVChordObjectView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLineBandLayout.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

// The box that marks an empty cursor position: its foot on the chord base line.
constexpr double kCursorBoxWidth = 6.0;
constexpr double kCursorBoxHeight = 10.0;
// The least gap between the notes that reach into the chord row and the chords raised above them.
constexpr double kChordClearOfNotes = TOVLineBandLayout::kChordClearOfNotes;
// A rhythm slash, the unit kind the cursor stops at when it follows the rhythm.
constexpr int kUnitKindSlash = 2;

// The editor view that hosts the chord views: the controller's, or without a controller (a song laid out
// only to be printed) the editor view the bar view stands in.
TOVEditorView* hostEditor(const TOVEditorBarView& barView) {
    if (TOVEditorView* editor = barView.editorView()) {
        return editor;
    }
    for (platform::View* view = barView.superview(); view != nullptr; view = view->superview()) {
        if (auto* editor = dynamic_cast<TOVEditorView*>(view)) {
            return editor;
        }
    }
    return nullptr;
}

std::shared_ptr<TOVChordObjectView> asChordView(const std::shared_ptr<TOVObjectView>& view) {
    return std::dynamic_pointer_cast<TOVChordObjectView>(view);
}

} // namespace

// ---- Chord views ----------------------------------------------------------------------------------------

std::shared_ptr<TOVChordObjectView> TOVEditorBarView::createChordViewOf(Chord* chord, bool select) {
    if (chord == nullptr) {
        return nullptr;
    }
    // The new chord takes the place of every other chord standing at its timing: they leave the document.
    const ObjectViewArray views = chordViewArray_;
    for (const auto& each : views) {
        const auto view = asChordView(each);
        if (!view || view->timing() != chord->timing() || view->symbol() == chord) {
            continue;
        }
        // The view goes first, so that it never shows a deleted chord.
        auto* replaced = dynamic_cast<Chord*>(view->symbol());
        removeChordView(view.get());
        if (replaced != nullptr && bar_ != nullptr) {
            bar_->removeChord(replaced);
        }
    }
    const auto view = makeChordView(chord);
    if (select) {
        view->makeSelfSelectedAndClearOthers(true);
    }
    return view;
}

std::shared_ptr<TOVChordObjectView> TOVEditorBarView::restoreChordViewFor(Chord* chord) {
    if (chord == nullptr) {
        return nullptr;
    }
    return makeChordView(chord);
}

std::shared_ptr<TOVChordObjectView> TOVEditorBarView::makeChordView(Chord* chord) {
    // A chord shows once.
    if (auto existing = chordViewFromData(chord)) {
        existing->updateView();
        return existing;
    }
    auto view = TOVChordObjectView::withChord(chord);
    // The chord is as it was typeset a moment ago. Its place and size are the song's, worked out when the
    // chord was made or its song loaded (TOVSongMeasures): the view reads them.
    view->setSymbolTypesetByWithChord(chord);
    view->setBarViewBelongTo(this);
    if (TOVEditorView* editor = hostEditor(*this)) {
        editor->addChordViewBarViewBelongTo(view, this);
        // Taking the chord placed the view before it belonged to this bar view, so without the line's raise;
        // a raise that is already worked out does not change for it, so the view is placed again here.
        if (chordRaise_ != 0) {
            view->updateView();
        }
    }
    chordViewArray_.push_back(view);
    if (!chordViewOfChord_.empty()) {
        chordViewOfChord_.emplace(chord, view);
    } else if (chordViewArray_.size() > kChordsFoundAlongTheList) {
        // As the list would answer: the first view of a chord is its view.
        for (const auto& each : chordViewArray_) {
            if (auto listed = asChordView(each)) {
                chordViewOfChord_.emplace(listed->symbol(), std::move(listed));
            }
        }
    }
    // The line's chords may have to stand higher, or lower, now that this one stands in their row.
    updateChordRaiseOfLine();
    return view;
}

// ---- Chords raised clear of the notes -------------------------------------------------------------------

namespace {

// Whether heights keep their order on the way from the view up to the top of its tree and down into any
// view of it: nothing on the way is turned or flipped. Each step then maps a height by subtractions,
// additions and products or quotients by a positive factor, which never put a lower point above a higher
// one, so the highest of a view's points, converted, is exactly the highest of the converted points.
bool keepsHeightOrder(const platform::View* view) {
    for (; view != nullptr; view = view->superview()) {
        if (view->frameRotation() != 0 || !(view->boundsScale().height > 0)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<double> TOVEditorBarView::topOfNoteInk() const {
    std::optional<double> top;
    auto take = [&](double y) { top = top ? std::min(*top, y) : y; };
    // Converting a point walks the tree from the note view up and down to this view. Where heights keep
    // their order, only the highest head of each note view is carried up into its superview, and only the
    // highest of those and of the accidentals standing there down into this view: the same steps as
    // converting each, taken once.
    const bool orderKept = keepsHeightOrder(this);
    std::vector<std::pair<const platform::View*, double>> highestInSuperview;
    const auto takeInSuperview = [&highestInSuperview](const platform::View* superview, double y) {
        auto same = std::find_if(highestInSuperview.begin(), highestInSuperview.end(),
                                 [superview](const auto& each) { return each.first == superview; });
        if (same == highestInSuperview.end()) {
            highestInSuperview.emplace_back(superview, y);
        } else {
            same->second = std::min(same->second, y);
        }
    };
    // The accidentals' views share a few superviews: whether each keeps the order is asked once.
    const platform::View* accidentalHolder = nullptr;
    bool accidentalHolderKeepsOrder = false;
    for (const auto& noteView : noteViewArray_) {
        const platform::View* superview = noteView->superview();
        const bool highestOnly = orderKept && superview != nullptr && keepsHeightOrder(noteView.get());
        std::optional<double> highest;
        for (const auto& unit : noteView->unitCellArray()) {
            for (const auto& tone : unit->toneCellArray()) {
                // A head's cell holds it and its dots; ledger lines never reach above the head.
                const double y = tone->frame().y();
                if (highestOnly) {
                    highest = highest ? std::min(*highest, y) : y;
                } else {
                    take(noteView->convertPointToView(Point{0, y}, this).y);
                }
                const auto& accidental = tone->accidentalView();
                const platform::View* holder = accidental != nullptr ? accidental->superview() : nullptr;
                if (holder == nullptr) {
                    continue;
                }
                if (holder != accidentalHolder) {
                    accidentalHolder = holder;
                    accidentalHolderKeepsOrder = orderKept && keepsHeightOrder(holder);
                }
                if (accidentalHolderKeepsOrder) {
                    takeInSuperview(holder, accidental->frame().y());
                } else {
                    take(convertPointFromView(accidental->frame().origin, holder).y);
                }
            }
        }
        if (highest) {
            takeInSuperview(superview, noteView->convertPointToView(Point{0, *highest}, superview).y);
        }
    }
    for (const auto& [superview, y] : highestInSuperview) {
        take(convertPointFromView(Point{0, y}, superview).y);
    }
    return top;
}

std::optional<double> TOVEditorBarView::bottomOfStoredChords() const {
    std::optional<double> bottom;
    for (const auto& view : chordViewArray_) {
        if (view->symbol() != nullptr) {
            const double y = view->symbol()->frame().y() + view->frame().height();
            bottom = bottom ? std::max(*bottom, y) : y;
        }
    }
    return bottom;
}

void TOVEditorBarView::updateChordRaiseOfLine(bool lineBelowAlways) {
    if (restoringViews_) {
        return;
    }
    std::vector<TOVEditorBarView*> row;
    if (TOVEditorLineView* line = lineView()) {
        // The line works it out once all its bar views stand.
        if (line->isBuildingBarViews()) {
            return;
        }
        // Or once the refresh that reached it ends.
        if (TOVEditorView* editor = editorView();
            editor != nullptr && editor->refresher().defersBandLayoutOf(*this)) {
            return;
        }
        for (const auto& each : line->barViewArray()) {
            row.push_back(each.get());
        }
    }
    // A bar view being built may not stand in its line's list yet.
    if (std::find(row.begin(), row.end(), this) == row.end()) {
        row.push_back(this);
    }
    // In the line's coordinates: its bar views stand side by side in it.
    std::optional<double> top;
    std::optional<double> bottom;
    for (TOVEditorBarView* barView : row) {
        const double y = barView->frame().y();
        if (const auto t = barView->topOfNoteInk()) {
            top = top ? std::min(*top, y + *t) : y + *t;
        }
        if (const auto b = barView->bottomOfStoredChords()) {
            bottom = bottom ? std::max(*bottom, y + *b) : y + *b;
        }
    }
    const double headRaise = top && bottom ? std::max(0.0, *bottom + kChordClearOfNotes - *top) : 0.0;
    // The rest of the band above the staff is laid out with the row: what else the chords meet, and the
    // signs clear of them.
    TOVEditorLineView* line = lineView();
    if (line == nullptr) {
        line = dynamic_cast<TOVEditorLineView*>(superview());
    }
    bool changed = false;
    const double raise = TOVLineBandLayout::layOut(row, line, headRaise, &changed);
    for (TOVEditorBarView* barView : row) {
        if (barView->chordRaise_ == raise) {
            continue;
        }
        barView->chordRaise_ = raise;
        for (const auto& view : barView->chordViewArray_) {
            if (auto* chordView = dynamic_cast<TOVChordObjectView*>(view.get())) {
                chordView->followChordRaise();
            } else {
                view->updateView();
            }
        }
    }
    // The band of the line below keeps clear of what this line draws: laid out again after it, as when the
    // page is built from the top, so that a song opened and the same song edited draw alike. It goes on
    // down the page only while a line shows the line below something else than its band was laid out with.
    if (lineBelowAlways || changed) {
        if (TOVEditorLineView* below = line != nullptr ? TOVLineBandLayout::lineViewBelow(*line) : nullptr;
            below != nullptr && !below->barViewArray().empty() &&
            !TOVLineBandLayout::keepsClearOf(*below, *line)) {
            below->barViewArray().front()->updateChordRaiseOfLine(false);
        }
    }
}

void TOVEditorBarView::setCrowding(Crowding crowding) {
    if (crowding == crowding_) {
        return;
    }
    crowding_ = std::move(crowding);
    setNeedsDisplay();
}

QString TOVEditorBarView::crowdingDescription() const {
    if (!crowding_.any()) {
        return QString();
    }
    QStringList what;
    if (crowding_.chords) {
        what << QStringLiteral("the chords");
    }
    for (const QString& sign : crowding_.signs) {
        what << (sign.isEmpty() ? QStringLiteral("a sign") : QStringLiteral("\"%1\"").arg(sign));
    }
    if (crowding_.notes) {
        what << QStringLiteral("the notes");
    }
    QString named = what.takeLast();
    if (!what.isEmpty()) {
        named = what.join(QStringLiteral(", ")) + QStringLiteral(" and ") + named;
    }
    // What helps, in the order a musician reaches for it: more room in the bar, more room on the page,
    // the sign somewhere else.
    QStringList helps{QStringLiteral("widen the bar by dragging its barline"),
                      QStringLiteral("set fewer lines to the page")};
    if (!crowding_.signs.empty()) {
        helps << (crowding_.signs.size() == 1 ? QStringLiteral("move the sign")
                                              : QStringLiteral("move the signs"));
    }
    QString help = helps.takeLast();
    help = helps.join(QStringLiteral(", ")) + QStringLiteral(" or ") + help;
    return QStringLiteral("no room for %1: %2").arg(named, help);
}

std::shared_ptr<TOVChordObjectView> TOVEditorBarView::chordViewFromData(const Chord* chord) const {
    if (chord == nullptr) {
        return nullptr;
    }
    if (!chordViewOfChord_.empty()) {
        const auto found = chordViewOfChord_.find(chord);
        return found != chordViewOfChord_.end() ? found->second : nullptr;
    }
    for (const auto& each : chordViewArray_) {
        if (each->symbol() == chord) {
            if (auto view = asChordView(each)) {
                return view;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::listedChordView(const TOVObjectView* view) const {
    std::shared_ptr<TOVChordObjectView> listed =
        view != nullptr ? chordViewFromData(dynamic_cast<const Chord*>(view->symbol())) : nullptr;
    return listed.get() == view ? listed : nullptr;
}

void TOVEditorBarView::unlistChordView(const TOVObjectView* view) {
    if (!chordViewOfChord_.empty() && listedChordView(view) != nullptr) {
        chordViewOfChord_.erase(view->symbol());
    }
    std::erase_if(chordViewArray_, [view](const auto& each) { return each.get() == view; });
}

void TOVEditorBarView::updateChordViewFor(Chord* chord) {
    if (const auto view = chordViewFromData(chord)) {
        view->updateView();
    }
}

std::shared_ptr<TOVChordObjectView> TOVEditorBarView::chordViewFromTiming(std::uint64_t timing) const {
    for (const auto& each : chordViewArray_) {
        if (auto view = asChordView(each); view && view->timing() == timing) {
            return view;
        }
    }
    return nullptr;
}

void TOVEditorBarView::removeChordView(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    // Kept alive until it has left both the tree and the list.
    const std::shared_ptr<TOVObjectView> keep = listedChordView(view);
    if (TOVEditorView* editor = hostEditor(*this)) {
        editor->removeChordViewBarViewBelongTo(view, this);
    } else {
        view->removeFromSuperview();
    }
    unlistChordView(view);
}

void TOVEditorBarView::removeAllChordViews() {
    // The list is let go of whole, not view by view, each of which would search it.
    const ObjectViewArray views = std::exchange(chordViewArray_, {});
    chordViewOfChord_.clear();
    TOVEditorView* editor = hostEditor(*this);
    for (const auto& view : views) {
        if (editor != nullptr) {
            editor->removeChordViewBarViewBelongTo(view.get(), this);
        } else {
            view->removeFromSuperview();
        }
    }
}

// ---- The chord-input cursor -----------------------------------------------------------------------------

void TOVEditorBarView::setTimingChordInput(std::uint64_t timing) {
    timingChordInput_ = timing;
    if (const auto view = chordViewFromTiming(timing)) {
        view->makeSelfSelectedAndClearOthers(true);
    } else if (delegate() != nullptr) {
        delegate()->layoutViewRequireClearSelection(this);
    }
}

std::uint64_t TOVEditorBarView::nextChordTiming(std::uint64_t step, bool shouldFollowRhythm) const {
    // Without a step there is no next position (and nothing to divide by).
    if (step == 0) {
        return 0;
    }
    const std::uint64_t cursor = timingChordInput_;
    const std::uint64_t next = (cursor + step) - ((cursor + step) % step);
    const std::uint64_t length = totalRhythmLength();
    const std::uint64_t withinBar = next < length ? next : 0;
    if (!shouldFollowRhythm || bar_ == nullptr) {
        return withinBar;
    }
    // The cursor stops at every rhythm slash that starts before the next step.
    for (const Note* note : bar_->noteArray()) {
        if (note->timing() >= next) {
            return next;
        }
        for (const NoteUnit* unit : note->unitArray()) {
            if (unit->kind() == kUnitKindSlash && unit->timing() > cursor) {
                return std::min(unit->timing(), next);
            }
        }
    }
    return withinBar;
}

bool TOVEditorBarView::canProgressChordTiming(std::uint64_t step, bool shouldFollowRhythm) const {
    return timingChordInput_ < nextChordTiming(step, shouldFollowRhythm);
}

void TOVEditorBarView::progressChordTiming(std::uint64_t step, bool shouldFollowRhythm) {
    setTimingChordInput(nextChordTiming(step, shouldFollowRhythm));
}

std::uint64_t TOVEditorBarView::lastValidChordTimingBefore(std::uint64_t timing) const {
    if (bar_ == nullptr) {
        return timing;
    }
    const std::vector<Chord*> chords = bar_->chordArray();
    for (auto it = chords.rbegin(); it != chords.rend(); ++it) {
        if ((*it)->timing() < timing) {
            return (*it)->timing();
        }
    }
    return timing;
}

bool TOVEditorBarView::canGobackChordTiming() const {
    return lastValidChordTimingBefore(timingChordInput_) < timingChordInput_;
}

void TOVEditorBarView::gobackChordTiming() {
    const std::uint64_t previous = lastValidChordTimingBefore(timingChordInput_);
    if (previous < timingChordInput_) {
        setTimingChordInput(previous);
    }
}

bool TOVEditorBarView::goLastValidChordTiming() {
    const std::uint64_t length = totalRhythmLength();
    const std::uint64_t last = lastValidChordTimingBefore(length);
    if (last < length) {
        setTimingChordInput(last);
        return true;
    }
    return false;
}

void TOVEditorBarView::initChordTiming() {
    std::uint64_t start = 0;
    if (TOVEditorView* editor = editorView()) {
        const auto& selection = editor->selectedObjectViewSet();
        // Only a chord of this bar: the timing of another bar's chord may lie past this bar's end.
        if (selection.size() == 1 && (*selection.begin())->barViewBelongTo() == this) {
            const auto* chord = dynamic_cast<const Chord*>((*selection.begin())->symbol());
            if (chord != nullptr && chord->type() == TOVSymbolChord) {
                start = chord->timing();
            }
        }
    }
    setTimingChordInput(start);
}

void TOVEditorBarView::highlightChordArea(platform::GraphicsContext& ctx) const {
    // A chord at the cursor shows as selected instead.
    if (chordViewFromTiming(timingChordInput_)) {
        return;
    }
    const Rect box(xPosOfChordInGridMode(timingChordInput_), chordBaseLineOffset() - kCursorBoxHeight,
                   kCursorBoxWidth, kCursorBoxHeight);
    platform::BezierPath path = platform::BezierPath::withRect(box);
    path.setLineWidth(1.0);
    ctx.setStrokeColor(platform::Color::orange());
    ctx.strokePath(path);
}
