#include "layout/TOVEditorBarView.h"

#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVPaletteTypes.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/SymbolTools.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

// The mark of a crowded bar: a corner of amber, apart from the blues of selection and drop targets.
constexpr double kCrowdedMarkSide = 7.0;
// Clear of the barline the bar starts at.
constexpr double kCrowdedMarkInset = 2.0;
constexpr platform::Color kCrowdedMarkColor{0.93, 0.55, 0.0, 1.0};

} // namespace

TOVEditorBarView::TOVEditorBarView(const Rect& frame, TOVLayoutController* delegate)
    : TOVLayoutView(frame, delegate) {
    // The same three types for every bar view: the list is made once and shared.
    static const auto draggedTypes = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{kSymbolPaletteDragType, kNotePaletteDragType, kBarlinePaletteDragType});
    registerForDraggedTypes(draggedTypes);
}

TOVEditorBarView::~TOVEditorBarView() = default;

void TOVEditorBarView::setBar(Bar* bar) {
    if (bar == bar_) {
        return;
    }
    bar_ = bar;
    // Every view is made anew below, so those standing now are not brought up to date first. The bar's
    // size is the song's, measured as its line lays it out.
    recreateAllSubViews();
}

void TOVEditorBarView::setDropTarget(bool dropTarget) {
    if (dropTarget == dropTarget_) {
        return;
    }
    if (TOVEditorView* editor = editorView()) {
        editor->clearSelection();
    }
    dropTarget_ = dropTarget;
    setNeedsDisplay();
}

// ---- Geometry, from the bar's geometry ------------------------------------------------------------------

TOVBarGeometry TOVEditorBarView::staffGeometry() const {
    TOVBarGeometry geometry;
    geometry.size = bounds().size;
    return geometry;
}

TOVBarGeometry TOVEditorBarView::geometryInThisLine() const {
    TOVBarGeometry geometry = staffGeometry();
    for (const ViewPtr* view : {&clefView_, &keySignatureView_, &timeView_}) {
        if (*view) {
            geometry.addClefKeyTimeView((*view)->frame().width());
        }
    }
    if (bar_ != nullptr) {
        geometry.hasBar = true;
        geometry.firstBarOfSong = bar_->num() == 0;
        geometry.leftBarLineType = bar_->leftBarLineType();
        geometry.rightBarLineType = bar_->rightBarLineType();
        geometry.totalRhythmLength = bar_->totalRhythmLength();
    }
    return geometry;
}

template <typename Build>
void TOVEditorBarView::holdingGeometry(Build build) {
    if (heldGeometry_ != nullptr) {
        build();
        return;
    }
    const TOVBarGeometry held = geometry();
    heldGeometry_ = &held;
    struct Release {
        const TOVBarGeometry*& slot;
        ~Release() { slot = nullptr; }
    } release{heldGeometry_};
    build();
}

TOVBarGeometry TOVEditorBarView::geometry() const {
    if (heldGeometry_ != nullptr) {
        return *heldGeometry_;
    }
    TOVBarGeometry geometry = geometryInThisLine();
    if (geometry.firstBarOfSong) {
        if (const TOVEditorBarView* partner = alternativeBarViewInDoubleLine()) {
            geometry.partnerClefKeyTimeArea = partner->rectangleClefKeyTimeAreaInThisLine();
        }
    }
    return geometry;
}

std::uint64_t TOVEditorBarView::totalRhythmLength() const {
    return bar_ != nullptr ? bar_->totalRhythmLength() : 0;
}

double TOVEditorBarView::xPosForUnitInGridMode(const NoteUnit* unit) const {
    return geometry().posXFromNoteX(unit != nullptr ? unit->timing() : 0);
}

bool TOVEditorBarView::hitTestChordArea(const platform::Event& event) const {
    return staffGeometry().chordAreaContainsPoint(convertPointFromView(event.locationInWindow(), nullptr));
}

// ---- Neighbours -----------------------------------------------------------------------------------------

TOVEditorLineView* TOVEditorBarView::lineView() const {
    if (delegate() == nullptr) {
        return nullptr;
    }
    return delegate()->layoutViewInquireLineView(const_cast<TOVEditorBarView*>(this));
}

TOVEditorBarView* TOVEditorBarView::nextBarView() const {
    TOVEditorLineView* line = lineView();
    if (line == nullptr) {
        return nullptr;
    }
    if (TOVEditorBarView* next = line->nextBarViewOf(this)) {
        return next;
    }
    TOVEditorLineView* nextLine = line->nextLineView();
    return nextLine != nullptr ? nextLine->firstBarView() : nullptr;
}

TOVEditorBarView* TOVEditorBarView::previousBarView() const {
    TOVEditorLineView* line = lineView();
    if (line == nullptr) {
        return nullptr;
    }
    if (TOVEditorBarView* previous = line->previousBarViewOf(this)) {
        return previous;
    }
    TOVEditorLineView* previousLine = line->previousLineView();
    return previousLine != nullptr ? previousLine->lastBarView() : nullptr;
}

TOVEditorBarView* TOVEditorBarView::alternativeBarViewInDoubleLine() const {
    TOVEditorLineView* line = lineView();
    if (line == nullptr || bar_ == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* partner = line->alternativeLineView();
    return partner != nullptr ? partner->barViewFromNumber(bar_->num()) : nullptr;
}

TOVEditorBarView* TOVEditorBarView::upperBarView() {
    TOVEditorLineView* line = lineView();
    if (line != nullptr && line->isLowerPart()) {
        return alternativeBarViewInDoubleLine();
    }
    return this;
}

// ---- Object-view lookups --------------------------------------------------------------------------------

std::shared_ptr<TOVObjectView> TOVEditorBarView::objectViewFromData(Symbol* object) {
    if (auto view = TOVLayoutView::objectViewFromData(object)) {
        return view;
    }
    for (const auto& view : chordViewArray_) {
        if (view->symbol() == object) {
            return view;
        }
    }
    for (const auto& view : noteViewArray_) {
        if (view->symbol() == object) {
            return view;
        }
    }
    return nullptr;
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::reharsalMarkView() const {
    for (const auto& view : symbolViewArray()) {
        const auto& symbol = *view;
        if (typeid(symbol) == typeid(TOVMarkView)) {
            return view;
        }
    }
    return nullptr;
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::voltaOrBisView() const {
    for (const auto& view : symbolViewArray()) {
        if (view->symbolType() == TOVSymbolBisBegin || view->symbolType() == TOVSymbolVoltaBegin) {
            return view;
        }
    }
    return nullptr;
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::octaveView() const {
    for (const auto& view : symbolViewArray()) {
        if ((view->symbolType() & TOVSymbolCategoryMask) == TOVSymbolCategoryOctave) {
            return view;
        }
    }
    return nullptr;
}

std::shared_ptr<TOVObjectView> TOVEditorBarView::fineView() const {
    for (const auto& view : symbolViewArray()) {
        if (view->symbolType() == TOVSymbolFine) {
            return view;
        }
    }
    return nullptr;
}

// ---- View lists -----------------------------------------------------------------------------------------

void TOVEditorBarView::recreateAllSubViews() {
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    // The bar's height is the song's, measured at the height its line draws it at whenever the song changes
    // (a paste of bars from a page of other slots, an undo giving a new bar back the none it had).
    removeAllSubviews();
    timeModeOfLayout_ = bar_ != nullptr ? bar_->timeMode() : 0;
    if (bar_ != nullptr) {
        createClefViewAndSelect(false);
        createKeySignatureViewAndSelect(false);
        createTimeViewAndSelect(false);
        createLongRestViewAndSelect(false);
        {
            // Making the note views lays the band out, once for all the views made here.
            restoringViews_ = true;
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{restoringViews_};
            for (Symbol* symbol : bar_->symbols()) {
                restoreSymbolViewFor(symbol);
            }
            holdingGeometry([this] {
                for (Chord* chord : bar_->chordArray()) {
                    restoreChordViewFor(chord);
                }
            });
        }
        recreateAllNoteViews();
        updateToolViews();
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
}

void TOVEditorBarView::updateAllSubviews() {
    updateClefKeyTimeViews();
    updateLongRestView();
    for (const auto& view : chordViewArray_) {
        view->updateView();
    }
    for (const auto& view : symbolViewArray()) {
        view->updateView();
    }
    updateToolViews();
    holdingGeometry([this] {
        updateNoteBlocks();
        for (const auto& view : noteViewArray_) {
            view->updateView();
        }
    });
    setNeedsDisplay();
}

void TOVEditorBarView::removeAllSubviews() {
    removeAllSymbolViews();
    removeAllChordViews();
    removeAllNoteViews();
}

void TOVEditorBarView::removeFromSuperview() {
    // Its object views live in the editor view and leave with it.
    removeAllSubviews();
    TOVLayoutView::removeFromSuperview();
}

void TOVEditorBarView::updateToolViews() {
    if (bar_ == nullptr) {
        return;
    }
    TOVEditorView* editor = editorView();
    if (editor == nullptr) {
        return;
    }
    for (SymbolTools* tool : bar_->toolsFollowedBy()) {
        if (auto view = editor->objectViewFromData(tool)) {
            view->updateView();
        }
    }
}

// ---- Note views -----------------------------------------------------------------------------------------

void TOVEditorBarView::recreateAllNoteViews() {
    if (TOVEditorView* editor = editorView()) {
        editor->clearSelection();
    }
    removeAllNoteViews();
    createAllNoteViews();
}

void TOVEditorBarView::removeAllNoteViews() {
    // Each view that goes has the one before it updated. Those before a view of this bar go too, so only
    // the views before this bar's first, in the bar before, are updated, once all have gone: looking up
    // the view before each note would take a walk of the bar's notes for every note.
    const TOVEditorView* editor = editorView();
    const bool updatesBefore = editor == nullptr || !editor->isReleasingPrintedPage();
    std::vector<TOVNoteView*> before;
    const NoteViewArray views = noteViewArray_;
    for (const auto& view : views) {
        if (const Note* note = view->note(); updatesBefore && note != nullptr && note->timing() == 0) {
            if (TOVNoteView* previous = previousContinuousNoteViewOf(view.get());
                previous != nullptr && std::find(before.begin(), before.end(), previous) == before.end()) {
                before.push_back(previous);
            }
        }
        takeOutNoteView(view.get());
    }
    noteViewArray_.clear();
    for (TOVNoteView* previous : before) {
        previous->updateView();
    }
}

void TOVEditorBarView::createAllNoteViews() {
    holdingGeometry([this] {
        updateNoteBlocks();
        if (bar_ != nullptr) {
            // Each view is laid out once. A view laid out before the one after it stood only lacks its
            // ties into that one, so the ties are drawn once all stand.
            for (Note* note : bar_->noteArray()) {
                createNoteViewOfSelect(note, false);
            }
        }
    });
    if (bar_ != nullptr) {
        updateTies();
    }
    // Ties from the bar before end on the views just made.
    if (TOVEditorBarView* previous = previousBarView()) {
        previous->updateTies();
    }
    updateChordRaiseOfLine();
}

std::shared_ptr<TOVNoteView> TOVEditorBarView::createNoteViewOfSelect(Note* note, bool select) {
    auto view = std::make_shared<TOVNoteView>(Rect(), note);
    view->setBarViewBelongTo(this);
    view->setNoteViewDelegate(this);
    noteViewArray_.push_back(view);
    if (TOVEditorView* editor = editorView()) {
        editor->addNoteViewBarViewBelongTo(view, this);
    }
    // Taking the note lays the view out, now that it stands in the editor view; only a view without a
    // note is laid out (emptied) here.
    view->setSymbol(note);
    if (note == nullptr) {
        view->updateView();
    }
    if (select) {
        view->makeSelfSelectedAndClearOthers(true);
    }
    return view;
}

void TOVEditorBarView::restoreNoteViewFor(Note* note) {
    const auto view = createNoteViewOfSelect(note, false);
    if (TOVNoteView* previous = previousContinuousNoteViewOf(view.get())) {
        previous->updateView();
    }
    updateChordRaiseOfLine();
}

void TOVEditorBarView::updateNoteViewFor(Note* note) {
    const auto view = noteViewFromData(note);
    if (!view) {
        return;
    }
    view->updateView();
    if (TOVNoteView* previous = previousContinuousNoteViewOf(view.get())) {
        previous->updateView();
    }
    updateChordRaiseOfLine();
}

void TOVEditorBarView::removeNoteViewFor(Note* note) {
    if (const auto view = noteViewFromData(note)) {
        removeNoteView(view.get());
        updateChordRaiseOfLine();
    }
}

void TOVEditorBarView::selectMultiNoteViewFromData(const std::vector<Note*>& notes) {
    NoteViewArray views;
    for (const Note* note : notes) {
        if (auto view = noteViewFromData(note)) {
            views.push_back(std::move(view));
        }
    }
    if (TOVEditorView* editor = editorView()) {
        editor->selectObjectViewsClearOthers(TOVLayoutController::ObjectViewSet(views.begin(), views.end()),
                                             true);
    }
    for (const auto& view : views) {
        view->selectWholeNote();
    }
}

void TOVEditorBarView::updateTies() {
    for (const auto& view : noteViewArray_) {
        view->updateTie();
    }
}

std::shared_ptr<TOVNoteView> TOVEditorBarView::noteViewFromData(const Note* note) const {
    if (note == nullptr) {
        return nullptr;
    }
    for (const auto& view : noteViewArray_) {
        if (view->note() == note) {
            return view;
        }
    }
    return nullptr;
}

TOVNoteView* TOVEditorBarView::nextContinuousNoteViewOf(const TOVNoteView* noteView) const {
    const Note* note = noteView != nullptr ? noteView->note() : nullptr;
    if (note == nullptr || bar_ == nullptr) {
        return nullptr;
    }
    const std::uint64_t end = note->timing() + note->duration();
    if (end >= bar_->totalRhythmLength()) {
        TOVEditorBarView* next = nextBarView();
        Bar* nextBar = next != nullptr ? next->bar() : nullptr;
        return nextBar != nullptr ? next->noteViewFromData(nextBar->noteAtXPos(0)).get() : nullptr;
    }
    return noteViewFromData(bar_->noteAtXPos(end)).get();
}

TOVNoteView* TOVEditorBarView::previousContinuousNoteViewOf(const TOVNoteView* noteView) const {
    const Note* note = noteView != nullptr ? noteView->note() : nullptr;
    if (note == nullptr || bar_ == nullptr) {
        return nullptr;
    }
    const std::uint64_t timing = note->timing();
    if (timing == 0) {
        TOVEditorBarView* previous = previousBarView();
        Bar* previousBar = previous != nullptr ? previous->bar() : nullptr;
        // A bar without a length has no last tick.
        if (previousBar == nullptr || previousBar->totalRhythmLength() == 0) {
            return nullptr;
        }
        return previous->noteViewFromData(previousBar->noteAtXPos(previousBar->totalRhythmLength() - 1))
            .get();
    }
    return noteViewFromData(bar_->noteAtXPos(timing - 1)).get();
}

void TOVEditorBarView::removeNoteView(TOVNoteView* view) {
    if (view == nullptr) {
        return;
    }
    const TOVEditorView* editor = editorView();
    // The note view before this one is updated for its going, unless it goes too with the printed page.
    TOVNoteView* previous =
        editor != nullptr && editor->isReleasingPrintedPage() ? nullptr : previousContinuousNoteViewOf(view);
    takeOutNoteView(view);
    if (previous != nullptr && previous != view) {
        previous->updateView();
    }
}

void TOVEditorBarView::takeOutNoteView(TOVNoteView* view) {
    TOVEditorView* editor = editorView();
    // The list may hold the last reference.
    std::shared_ptr<TOVNoteView> keep;
    for (const auto& each : noteViewArray_) {
        if (each.get() == view) {
            keep = each;
        }
    }
    if (editor != nullptr) {
        editor->removeNoteViewBarViewBelongTo(view, this);
    } else {
        view->removeFromSuperview();
    }
    std::erase_if(noteViewArray_, [view](const auto& each) { return each.get() == view; });
}

void TOVEditorBarView::objectShouldUpdateView(Symbol* object) {
    TOVLayoutView::objectShouldUpdateView(object);
    const auto view = objectViewFromData(object);
    if (!view) {
        return;
    }
    const auto& objectView = *view;
    if (typeid(objectView) != typeid(TOVNoteView)) {
        // A sign or chord moved or changed: the band above the staff is laid out again around it.
        updateChordRaiseOfLine();
        return;
    }
    auto* noteView = static_cast<TOVNoteView*>(view.get());
    // An accidental put on or taken off changes the room its note needs: where the bar's notes stand or
    // are sized otherwise for it, all of them are laid out again (once for all the bar's notes that a
    // refresh brings up to date).
    if (TOVEditorView* editor = editorView();
        editor == nullptr || !editor->refresher().defersNoteBlocksOf(*this)) {
        updateNoteViewsIfBlocksChanged();
    }
    if (TOVNoteView* previous = previousContinuousNoteViewOf(noteView)) {
        previous->updateTie();
    }
    if (TOVNoteView* next = nextContinuousNoteViewOf(noteView)) {
        next->updateTie();
    }
    // A note that moved up or down may let the line's chords stand lower, or push them higher.
    updateChordRaiseOfLine();
}

void TOVEditorBarView::updateNoteBlocks() {
    noteBlockCellArray_.clear();
    // A run whose notes meet even at their least size names its bar as crowded, beside what the band
    // found no room for.
    const auto noteCrowding = [this] {
        Crowding crowding = crowding_;
        crowding.notes = std::any_of(noteBlockCellArray_.begin(), noteBlockCellArray_.end(),
                                     [](const TOVNoteBlockCell& block) { return block.notesMeet(); });
        setCrowding(std::move(crowding));
    };
    if (bar_ == nullptr) {
        noteCrowding();
        return;
    }
    // Heads that the proportional spacing would set on each other get room, and so do accidentals from the
    // head and dots before them.
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    const double headWidth = factory != nullptr ? factory->headWidthWithFontID(plugInFontID()) : 0.0;
    const auto reachRight = [factory](const NoteUnit* unit) {
        const auto dots = factory != nullptr && unit != nullptr
                              ? factory->bezierPathDotCircleOfLength(unit->duration())
                              : std::nullopt;
        return dots && !dots->isEmpty() ? TOVNoteToneCell::kDotGap + dots->bounds().maxX() : 0.0;
    };
    noteBlockCellArray_ = TOVNoteBlockCell::blocksFromNoteArray(
        bar_->noteArray(), xPitchPerLength(),
        [this](const NoteUnit* unit) { return xPosForUnitInGridMode(unit); }, frame().height(), headWidth,
        TOVNoteAccidentalView::reachLeftOfHeads, reachRight);
    noteCrowding();
}

bool TOVEditorBarView::updateNoteBlocksChanged() {
    const std::vector<TOVNoteBlockCell> before = std::move(noteBlockCellArray_);
    updateNoteBlocks();
    return bar_ != nullptr && !TOVNoteBlockCell::placeUnitsAlike(before, noteBlockCellArray_);
}

void TOVEditorBarView::updateNoteViewsIfBlocksChanged() {
    if (!updateNoteBlocksChanged()) {
        return;
    }
    for (const auto& each : noteViewArray_) {
        each->updateView();
    }
    updateTies();
    if (TOVEditorBarView* previous = previousBarView()) {
        previous->updateTies();
    }
}

Rect TOVEditorBarView::noteViewInquireRectangleNotesArea(TOVNoteView*) {
    return rectangleNotesArea();
}

double TOVEditorBarView::noteViewInquirePosYLevel0(TOVNoteView*) {
    return posYLevel0();
}

double TOVEditorBarView::noteViewInquire5LinesPitch(TOVNoteView*) {
    return kStaffSpace;
}

platform::View* TOVEditorBarView::noteViewInquireBarView(TOVNoteView*) {
    return this;
}

// ---- End of note views ----------------------------------------------------------------------------------

// ---- Frames ---------------------------------------------------------------------------------------------

void TOVEditorBarView::setFrame(const Rect& frame) {
    TOVLayoutView::setFrame(frame);
    updateAllSubviews();
}

void TOVEditorBarView::setFrameOnlyMyself(const Rect& frame) {
    TOVLayoutView::setFrame(frame);
}

void TOVEditorBarView::updateDataFrameAsCurrentViewFrame() {
    if (bar_ == nullptr) {
        return;
    }
    storeCurrentViewFrameInData();
    updateAllSubviews();
}

void TOVEditorBarView::storeCurrentViewFrameInData(bool widthToo) {
    if (bar_ == nullptr) {
        return;
    }
    const Rect current = frame();
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (widthToo && bar_->width() != current.width()) {
        // A width of 0 is the automatic share: nothing stored in the bar was placed against it.
        scaleX = bar_->width() == 0 ? 1.0 : current.width() / bar_->width();
        bar_->setWidth(current.width());
    }
    if (bar_->height() != current.height()) {
        scaleY = bar_->height() == 0 ? 1.0 : current.height() / bar_->height();
        bar_->setHeight(current.height());
    }
    if (scaleX != 1.0 || scaleY != 1.0) {
        moveSymbolsDataOriginInScaleXby(scaleX, scaleY);
    }
}

void TOVEditorBarView::moveSymbolsDataOriginInScaleXby(double scaleX, double scaleY) {
    if (bar_ == nullptr) {
        return;
    }
    TOVEditorView* editor = editorView();
    TOVSongMeasures::rescaleStoredPlaces(*bar_, frame().size, scaleX, scaleY, [this, editor](Point p) {
        return editor != nullptr ? convertPointToView(p, editor) : p;
    });
}

void TOVEditorBarView::updateViewFrameTemporallyBy(const Rect& newFrame) {
    const Rect old = frame();
    const double scaleX = old.width() == 0 ? 1.0 : newFrame.width() / old.width();
    const double scaleY = old.height() == 0 ? 1.0 : newFrame.height() / old.height();
    // The reference view keeps the old frame for the conversions below.
    auto reference = std::make_shared<TOVEditorViewBase>(old);
    if (superview() != nullptr) {
        superview()->addSubview(reference);
    }
    setFrameOnlyMyself(newFrame);
    if (scaleX == 1.0 && scaleY == 1.0) {
        reference->removeFromSuperview();
        return;
    }
    auto scaled = [&](Point p) {
        if (p.x > 0 && p.x < old.width()) {
            p.x *= scaleX;
        }
        if (p.y > 0 && p.y < old.height()) {
            p.y *= scaleY;
        }
        return p;
    };
    auto follow = [&](const std::shared_ptr<TOVObjectView>& view) {
        const Point inReference =
            scaled(reference->convertPointFromView(view->frame().origin, view->superview()));
        view->updateViewTemporallyAs(Rect(inReference, view->frame().size));
    };
    for (const auto& view : chordViewArray_) {
        follow(view);
    }
    for (const auto& view : symbolViewArray()) {
        follow(view);
    }
    updateNoteBlocks();
    for (const auto& view : noteViewArray_) {
        view->updateView();
    }
    if (bar_ != nullptr) {
        if (TOVEditorView* editor = editorView()) {
            for (SymbolTools* tool : bar_->toolsFollowedBy()) {
                if (auto view = editor->objectViewFromData(tool)) {
                    const Point inReference =
                        scaled(reference->convertPointFromView(view->frame().origin, view->superview()));
                    const Point inSuperview = convertPointToView(inReference, view->superview());
                    view->updateViewTemporallyAs(Rect(inSuperview, view->frame().size));
                }
            }
        }
    }
    updateClefKeyTimeViews();
    updateLongRestView();
    reference->removeFromSuperview();
}

// ---- Events ---------------------------------------------------------------------------------------------

void TOVEditorBarView::mouseDown(const platform::Event& event) {
    if (event.controlKey()) {
        rightMouseDown(event);
        return;
    }
    if (delegate() != nullptr) {
        if (event.clickCount() == 1) {
            delegate()->layoutViewMousDidClick(this, event);
        } else if (event.clickCount() == 2) {
            delegate()->layoutViewMousDidDoubleClick(this, event);
        }
    }
    TOVLayoutView::mouseDown(event);
}

void TOVEditorBarView::rightMouseDown(const platform::Event& event) {
    if (delegate() != nullptr && event.clickCount() == 1) {
        delegate()->layoutViewMousDidRightClick(this, event);
    }
}

void TOVEditorBarView::drawRect(const Rect& dirty, platform::GraphicsContext& ctx) {
    if (!ctx.isDrawingToScreen()) {
        return;
    }
    const Rect frameRect(0.75, 0.75, bounds().width() - 1.5, bounds().height() - 1.5);
    auto strokeFrame = [&](const platform::Color& color) {
        platform::BezierPath path = platform::BezierPath::withRoundedRect(frameRect, 2.0, 2.0);
        path.setLineWidth(1.5);
        ctx.setStrokeColor(color);
        ctx.strokePath(path);
    };
    if (dropTarget_) {
        strokeFrame(TOVUtils::barViewDropTargetFrameColor());
    } else {
        const int mode = delegate() != nullptr ? delegate()->layoutViewInquireBarDrawMode(this) : 0;
        if (mode == 2) {
            ctx.setFillColor(TOVUtils::barViewEditTargetColor());
            ctx.fillRect(dirty);
        } else if (mode == 1) {
            strokeFrame(TOVUtils::barViewSelectedFrameColor());
            if (delegate()->layoutViewInquireIsChordInputActive(this)) {
                highlightChordArea(ctx);
            }
        }
    }
    // A bar whose band found no room for everything is marked at the top of its start, just inside it, on
    // screen only; its message says what is crowded and what helps. In the end corner the mark stood
    // against the next bar's barline and was read as the next bar's.
    if (crowding_.any()) {
        const double inset = std::min(kCrowdedMarkInset, bounds().width() / 4);
        const double side = std::min({kCrowdedMarkSide, bounds().width() / 2 - inset, bounds().height()});
        platform::BezierPath mark;
        mark.moveTo(Point{inset, 0});
        mark.lineTo(Point{inset + side, 0});
        mark.lineTo(Point{inset, side});
        mark.closePath();
        ctx.setFillColor(kCrowdedMarkColor);
        ctx.fillPath(mark);
    }
    // The drop aids stand over the decoration, also (above all) while the bar is a drag's target.
    if (notePaletteDropAids_) {
        notePaletteDropAids_->draw(ctx);
    }
}

// ---- Palette drags --------------------------------------------------------------------------------------

platform::DragOperation TOVEditorBarView::draggingEntered(const platform::DraggingInfo& info) {
    if (info.hasType(kSymbolPaletteDragType)) {
        return draggingEnteredFromSymbolPalette(info);
    }
    if (info.hasType(kNotePaletteDragType)) {
        return draggingEnteredFromNotePalette(info);
    }
    if (info.hasType(kBarlinePaletteDragType) && delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragEnteredDraggingInfo(this, TOVPaletteTypes::itemCode(info),
                                                                   info);
    }
    return platform::DragOperationNone;
}

platform::DragOperation TOVEditorBarView::draggingUpdated(const platform::DraggingInfo& info) {
    if (info.hasType(kSymbolPaletteDragType)) {
        return draggingUpdatedFromSymbolPalette(info);
    }
    if (info.hasType(kNotePaletteDragType)) {
        return draggingUpdatedFromNotePalette(info);
    }
    return platform::DragOperationNone;
}

void TOVEditorBarView::draggingExited(const platform::DraggingInfo& info) {
    if (info.hasType(kSymbolPaletteDragType)) {
        draggingExitedFromSymbolPalette(info);
        setDropTarget(false);
    } else if (info.hasType(kNotePaletteDragType)) {
        draggingExitedFromNotePalette(info);
    } else if (info.hasType(kBarlinePaletteDragType) && delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragExitedDraggingInfo(this, TOVPaletteTypes::itemCode(info),
                                                                  info);
    }
}

bool TOVEditorBarView::performDragOperation(const platform::DraggingInfo& info) {
    setDropTarget(false);
    if (info.hasType(kSymbolPaletteDragType)) {
        return performDragOperationFromSymbolPalette(info);
    }
    if (info.hasType(kNotePaletteDragType)) {
        return performDragOperationFromNotePalette(info);
    }
    return false;
}
