#include "layout/TOVEditorView.h"

#include "layout/TOVSongMeasures.h"

#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVSelectableView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVMultiSelectAreaView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteArticulationView.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVSlurView.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Prefetch.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/ViewHost.h"

#include <QScrollArea>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using platform::DraggingInfo;
using platform::DragOperation;
using platform::Point;
using platform::Rect;

namespace {

// The symbol types of the drawing tools and the category they share.

bool isToolItem(std::int32_t code) {
    return (code & TOVSymbolCategoryMask) == TOVSymbolCategoryDrawingTool;
}

template <typename T>
std::shared_ptr<T> owning(T* view) {
    return view != nullptr ? std::static_pointer_cast<T>(view->shared_from_this()) : nullptr;
}

bool contains(const TOVEditorView::ObjectViewSet& set, const TOVObjectView* view) {
    return std::any_of(set.begin(), set.end(), [view](const auto& each) { return each.get() == view; });
}

} // namespace

TOVEditorView::TOVEditorView(const Rect& frame, TOVLayoutController* delegate)
    : TOVLayoutView(frame, delegate), refresher_(std::make_unique<TOVEditorRefresher>(*this)),
      waitingLines_(refresher_->waitingLines_) {
    registerForDraggedTypes(TOVPaletteTypes::allTypes());
}

TOVEditorView::~TOVEditorView() {
    stopObservingDocument();
    // Let go while this view still stands.
    refresher_->forgetEverything();
}

// --- Binding and building ---

TOVSongMeasures& TOVEditorView::measures() const {
    assert(docData_ != nullptr);
    return TOVSongMeasures::ofDocument(*docData_);
}

void TOVEditorView::measureSong() {
    if (docData_ != nullptr) {
        measures().measureSong(*docData_);
    }
}

void TOVEditorView::setDocData(Document* document) {
    if (document == docData_) {
        return;
    }
    stopObservingDocument();
    docData_ = document;
    if (document != nullptr) {
        // Measured when it was loaded or made; a document that came without its measures (one made by
        // hand) is given them here, so that no view ever shows a song that was never measured. A song
        // measured as it stands is not measured again.
        TOVSongMeasures::measureDocument(*document);
    }
    observeDocument(document);
    createAllSymbolViews();
    buildAllSubviews(TOVBarId{0, false});
}

void TOVEditorView::observeDocument(Document* document) {
    if (document == nullptr) {
        return;
    }
    for (const char* key : {"song", "barNumberShow", "symbols"}) {
        documentObservations_.push_back(document->addObserver(
            key, [this](const platform::Change& change) { documentDidChange(change); }));
    }
}

void TOVEditorView::stopObservingDocument() {
    for (const auto& token : documentObservations_) {
        if (token.object != nullptr) {
            token.object->removeObserver(token);
        }
    }
    documentObservations_.clear();
}

void TOVEditorView::documentDidChange(const platform::Change& change) {
    if (change.object != docData_ || docData_ == nullptr) {
        return;
    }
    // Another font is measured by the document itself (TOVSongMeasuring.h); its views are rebuilt by the
    // refresh that follows.
    if (change.key == "barNumberShow") {
        setNeedsDisplay();
    } else if (change.key == "song") {
        if (TOVEditorPageView* first = firstPageView()) {
            first->setSong(docData_->song());
        }
    } else if (change.key == "symbols") {
        // While an undo or redo runs, the symbols' cached values are not yet current; the undo refresh
        // buffer rebuilds the tool views once the undo manager has applied every change.
        if (docData_->isUndoRedoing()) {
            return;
        }
        createAllSymbolViews();
    }
}

void TOVEditorView::createAllSubviews(TOVBarId barId) {
    // Measured again where the song or its glyphs changed since it was last measured whole.
    if (docData_ != nullptr) {
        measures().measureSongUnlessMeasured(*docData_);
    }
    buildAllSubviews(barId);
}

void TOVEditorView::buildAllSubviews(TOVBarId barId) {
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    createAllPageViews();
    // After the pages, so that the tools lie above them; with pages still waiting, after the last of them
    // (a tool finds the bar it follows among the bar views). Pages printed as they are built show the tools
    // from the first page on: the bars built later keep the tools that follow them up to date, and the
    // tools are made again once the last page stands, as a whole build makes them.
    if (!refresher_->hasWaitingPages()) {
        createAllSymbolViews();
    } else {
        if (buildsPagesAsPrinted_) {
            createAllSymbolViews();
        } else {
            removeAllSymbolViews();
        }
        refresher_->letToolViewsWait();
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
    selectBar(barId);
}

void TOVEditorView::createAllPageViews() {
    // Every view is made anew: the whole editor is drawn again, asked for once rather than by each of the
    // thousands of views that leave and come.
    setNeedsDisplay();
    removeAllPageViws();
    if (docData_ == nullptr) {
        return;
    }
    std::vector<Page*> pages;
    for (Page* page : docData_->pageArray()) {
        // A page without line slots gets no view; the others keep their places by number.
        if (page->aPage() != 0) {
            pages.push_back(page);
        }
    }
    // The first pages now, the others (opening a long song, printing) later.
    refresher_->buildPages(std::move(pages));
    // Once for all pages: stacking after each would sort the object views of every page made so far
    // again and again. The stable order comes out the same.
    if (!pageViewArray_.empty()) {
        restackSubviews();
    }
    if (TOVEditorPageView* first = firstPageView()) {
        first->setSong(docData_->song());
    }
}

void TOVEditorView::createNewPageView(Page* page) {
    // The new page comes after every page of the song.
    refresher_->buildWaitingPages();
    addPageView(page);
    // The page came last; put it below the object views placed before it.
    restackSubviews();
}

void TOVEditorView::addPageView(Page* page) {
    auto pageView = std::make_shared<TOVEditorPageView>(frameOfPage(page), delegate());
    pageViewArray_.push_back(pageView);
    addSubview(pageView);
    pageView->setPage(page);
}

void TOVEditorView::removePageView(Page* page) {
    TOVEditorPageView* pageView = pageViewFromPage(page);
    if (pageView == nullptr) {
        return;
    }
    const auto keep = owning(pageView);
    pageView->removeFromSuperview();
    std::erase(pageViewArray_, keep);
}

platform::View* TOVEditorView::hitTest(Point pointInSuperview) {
    retireLeftViews();
    if (!waitingLines_.empty()) {
        const Point at = superview() != nullptr ? convertPointFromView(pointInSuperview, superview())
                                                : convertPointFromView(pointInSuperview, nullptr);
        buildWaitingLinesMeeting(Rect(at.x - 1, at.y - 1, 2, 2));
    }
    return TOVLayoutView::hitTest(pointInSuperview);
}

void TOVEditorView::removeAllPageViws() {
    refresher_->forgetEverything();
    // The object views of every bar leave this view with their pages: in one pass at the end.
    const BatchedRemoval batch(*this);
    const PageViewArray views = pageViewArray_;
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
    pageViewArray_.clear();
}

void TOVEditorView::removeAllSubviews() {
    removeAllSymbolViews();
    removeAllPageViws();
}

void TOVEditorView::removeFromSuperview() {
    removeAllSubviews();
    TOVLayoutView::removeFromSuperview();
}

double TOVEditorView::heightOfPageColumn() const {
    double height = 0;
    for (const auto& pageView : pageViewArray_) {
        height = std::max(height, pageView->frame().maxY());
    }
    // Pages still waiting for their views keep their places.
    return std::max(height, refresher_->bottomOfWaitingPages());
}

// --- Placement of object views ---

void TOVEditorView::addSubviewRelativeOriginFromAboveAll(const std::shared_ptr<platform::View>& view,
                                                         const platform::View* reference, bool aboveAll) {
    if (!view) {
        return;
    }
    Point origin = view->frame().origin;
    if (reference != nullptr) {
        origin = reference->convertPointToView(origin, this);
    }
    view->setFrameOrigin(origin);
    // Adding always puts the view on top of the subviews, whichever way it is asked for.
    (void)aboveAll;
    addSubview(view);
}

void TOVEditorView::addSymbolViewBarViewBelongTo(const std::shared_ptr<TOVObjectView>& view,
                                                 TOVEditorBarView* barView) {
    addSubviewRelativeOriginFromAboveAll(view, barView, true);
}

void TOVEditorView::addChordViewBarViewBelongTo(const std::shared_ptr<TOVObjectView>& view,
                                                TOVEditorBarView* barView) {
    addSubviewRelativeOriginFromAboveAll(view, barView, true);
}

void TOVEditorView::addNoteViewBarViewBelongTo(const std::shared_ptr<TOVObjectView>& view,
                                               TOVEditorBarView* barView) {
    addSubviewRelativeOriginFromAboveAll(view, barView, true);
}

void TOVEditorView::removeSymbolViewBarViewBelongTo(TOVObjectView* view, TOVEditorBarView* barView) {
    if (view == nullptr) {
        return;
    }
    const auto keep = owning(view);
    unselectAnObjectView(view);
    view->removeFromSuperview();
    if (barView == nullptr) {
        std::erase(symbolViewArray(), keep);
    }
}

void TOVEditorView::removeChordViewBarViewBelongTo(TOVObjectView* view, TOVEditorBarView* barView) {
    if (view == nullptr) {
        return;
    }
    const auto keep = owning(view);
    unselectAnObjectView(view);
    view->removeFromSuperview();
}

void TOVEditorView::removeNoteViewBarViewBelongTo(TOVObjectView* view, TOVEditorBarView* barView) {
    removeChordViewBarViewBelongTo(view, barView);
}

int TOVEditorView::stackingRank(const platform::View& view) {
    const std::type_info& type = typeid(view);
    if (type == typeid(TOVEditorPageView)) {
        return 0;
    }
    if (type == typeid(TOVEditorLineView)) {
        return 1;
    }
    if (type == typeid(TOVEditorBarView)) {
        return 2;
    }
    return 3;
}

void TOVEditorView::restackSubviews() {
    sortSubviewsByRank(&TOVEditorView::stackingRank);
}

void TOVEditorView::restackSubviewsAbove(const platform::View* lastStacked) {
    sortSubviewsByRankAbove(lastStacked, &TOVEditorView::stackingRank);
}

void TOVEditorView::restackSubviewsBelowTools(const platform::View* lastStacked) {
    if (symbolViewArray().empty()) {
        restackSubviewsAbove(lastStacked);
        return;
    }
    std::unordered_set<const platform::View*> tools;
    for (const auto& view : symbolViewArray()) {
        tools.insert(view.get());
    }
    const auto rank = [&tools](const platform::View& view) {
        return tools.contains(&view) ? 4 : stackingRank(view);
    };
    sortSubviewsByRankAbove(lastStacked, rank);
}

// --- Pages and bars ---

TOVEditorPageView* TOVEditorView::firstPageView() const {
    return pageViewArray_.empty() ? nullptr : pageViewArray_.front().get();
}

TOVEditorPageView* TOVEditorView::lastPageView() const {
    return pageViewArray_.empty() ? nullptr : pageViewArray_.back().get();
}

TOVEditorPageView* TOVEditorView::nextPageViewOf(const TOVEditorPageView* pageView) const {
    for (std::size_t i = 0; i + 1 < pageViewArray_.size(); ++i) {
        if (pageViewArray_[i].get() == pageView) {
            return pageViewArray_[i + 1].get();
        }
    }
    return nullptr;
}

TOVEditorPageView* TOVEditorView::previousPageViewOf(const TOVEditorPageView* pageView) const {
    for (std::size_t i = 1; i < pageViewArray_.size(); ++i) {
        if (pageViewArray_[i].get() == pageView) {
            return pageViewArray_[i - 1].get();
        }
    }
    return nullptr;
}

TOVEditorPageView* TOVEditorView::pageViewFromPage(const Page* page) const {
    for (const auto& pageView : pageViewArray_) {
        if (pageView->page() == page) {
            return pageView.get();
        }
    }
    return nullptr;
}

TOVEditorLineView* TOVEditorView::songSettingAreaLineView() const {
    TOVEditorPageView* first = firstPageView();
    if (first == nullptr || first->lineViewArray().empty()) {
        return nullptr;
    }
    return first->lineViewArray().front().get();
}

TOVEditorBarView* TOVEditorView::barViewFromNumberInLower(std::uint64_t number, bool lower) const {
    if (!waitingLines_.empty()) {
        // The first or last line of a page may wait without bar views: every line built is asked.
        for (const auto& pageView : pageViewArray_) {
            for (const auto& lineView : pageView->lineViewArray()) {
                const TOVEditorBarView* first = lineView->firstBarView();
                const TOVEditorBarView* last = lineView->lastBarView();
                if (first == nullptr || last == nullptr || first->bar() == nullptr ||
                    last->bar() == nullptr || first->bar()->num() > number || last->bar()->num() < number ||
                    lineView->isLowerPart() != lower) {
                    continue;
                }
                return lineView->barViewFromNumber(number);
            }
        }
        return nullptr;
    }
    for (const auto& pageView : pageViewArray_) {
        // A page without bar views (the first page holding only the song header) cannot hold the bar.
        TOVEditorBarView* first = pageView->firstBarViewOfLower(false);
        if (first == nullptr || first->bar() == nullptr || first->bar()->num() > number) {
            continue;
        }
        TOVEditorBarView* last = pageView->lastBarViewOfLower(false);
        if (last == nullptr || last->bar() == nullptr) {
            // The page ends on a line without bar views: ask its lines.
            if (TOVEditorBarView* found = pageView->barViewFromNumberInLower(number, lower)) {
                return found;
            }
            continue;
        }
        if (last->bar()->num() >= number) {
            return pageView->barViewFromNumberInLower(number, lower);
        }
    }
    return nullptr;
}

TOVBarId TOVEditorView::selectedBarId() const {
    if (!selectedBar_ || selectedBar_->bar() == nullptr) {
        return TOVBarId{0, false};
    }
    Bar* bar = selectedBar_->bar();
    const bool lower = bar->line() != nullptr && bar->line()->isLowerOfDoublePart();
    return TOVBarId{static_cast<std::int64_t>(bar->num()), lower};
}

void TOVEditorView::setSelectedBar(TOVEditorBarView* barView) {
    if (barView != selectedBar_.get()) {
        if (selectedBar_) {
            selectedBar_->setSelected(false);
            selectedBar_->setNeedsDisplay();
        }
        selectedBar_ = owning(barView);
        if (selectedBar_) {
            selectedBar_->setSelected(true);
            selectedBar_->setNeedsDisplay();
        }
    }
    announceSelectedBar();
}

void TOVEditorView::announceSelectedBar() {
    // Observers may come and go while they are told.
    const auto observers = selectedBarObservers_;
    for (const auto& [id, observer] : observers) {
        observer();
    }
}

void TOVEditorView::setDropTargetBar(TOVEditorBarView* barView) {
    if (barView == dropTargetBar_.get()) {
        return;
    }
    if (dropTargetBar_) {
        dropTargetBar_->setDropTarget(false);
        dropTargetBar_->setNeedsDisplay();
    }
    dropTargetBar_ = owning(barView);
    if (dropTargetBar_) {
        dropTargetBar_->setDropTarget(true);
        dropTargetBar_->setNeedsDisplay();
    }
}

void TOVEditorView::selectBar(TOVBarId barId) {
    if (barId.barNumber < 0) {
        return;
    }
    // The bar may stand on a page or line still waiting for its views.
    refresher_->buildViewsOfBar(barId);
    TOVEditorBarView* barView =
        barViewFromNumberInLower(static_cast<std::uint64_t>(barId.barNumber), barId.lower);
    if (barView == nullptr) {
        return;
    }
    setSelectedBar(barView);
    scrollToBarView(barView);
    setNeedsDisplay();
}

void TOVEditorView::scrollToBarView(TOVEditorBarView* barView) {
    if (barView != nullptr) {
        barView->scrollRectToVisible(barView->bounds());
    }
}

int TOVEditorView::addSelectedBarObserver(std::function<void()> observer) {
    const int id = nextObserverId_++;
    selectedBarObservers_.emplace_back(id, std::move(observer));
    return id;
}

void TOVEditorView::removeSelectedBarObserver(int id) {
    std::erase_if(selectedBarObservers_, [id](const auto& entry) { return entry.first == id; });
}

// --- Object selection ---

bool TOVEditorView::isSelectedOnlyAlone(const TOVObjectView& view) {
    const std::type_info& type = typeid(view);
    return type == typeid(TOVNoteAccidentalView) || type == typeid(TOVNoteArticulationView) ||
           type == typeid(TOVSlurView) || type == typeid(TOVNoteTieView);
}

bool TOVEditorView::canAppendSelection(const TOVObjectView* view) const {
    if (selectedObjectViewSet_.empty()) {
        return true;
    }
    // A selection that holds a view selected only alone holds nothing else, so its first member tells.
    if (isSelectedOnlyAlone(*selectedObjectViewSet_.front())) {
        return false;
    }
    return view != nullptr && !isSelectedOnlyAlone(*view);
}

bool TOVEditorView::canSelectByDragging(const TOVObjectView* view) const {
    return view != nullptr && !isSelectedOnlyAlone(*view);
}

bool TOVEditorView::selectObjectViewsClearOthers(const ObjectViewSet& views, bool clearOthers) {
    if (clearOthers) {
        clearSelection();
    } else {
        for (const auto& view : views) {
            if (view && !canAppendSelection(view.get())) {
                return false;
            }
        }
    }
    for (const auto& view : views) {
        if (!view) {
            continue;
        }
        view->setState(1);
        if (!contains(selectedObjectViewSet_, view.get())) {
            selectedObjectViewSet_.push_back(view);
        }
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewSelectedObjectViewSetDidChange(this, selectedObjectViewSet_);
    }
    return true;
}

bool TOVEditorView::selectAnObjectViewClearOthers(TOVObjectView* view, bool clearOthers) {
    if (view == nullptr) {
        return false;
    }
    const bool selected = selectObjectViewsClearOthers({owning(view)}, clearOthers);
    if (selected) {
        if (auto* barView = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo())) {
            setSelectedBar(barView);
        }
    }
    return selected;
}

void TOVEditorView::unselectObjectViews(const ObjectViewSet& views) {
    for (const auto& view : views) {
        if (!view) {
            continue;
        }
        view->setState(0);
        std::erase_if(selectedObjectViewSet_, [&view](const auto& each) { return each.get() == view.get(); });
    }
}

void TOVEditorView::unselectAnObjectView(TOVObjectView* view) {
    // As unselectObjectViews, without making a list for the one view: every view that leaves the editor
    // comes here, a printed page's thousands of them as it goes.
    if (view == nullptr) {
        return;
    }
    const auto keep = owning(view);
    view->setState(0);
    std::erase_if(selectedObjectViewSet_, [view](const auto& each) { return each.get() == view; });
}

void TOVEditorView::clearSelection() {
    const ObjectViewSet views = std::move(selectedObjectViewSet_);
    selectedObjectViewSet_.clear();
    for (const auto& view : views) {
        view->setState(0);
        view->setNeedsDisplay();
    }
}

void TOVEditorView::setTargerObjectView(TOVObjectView* view) {
    if (view == targerObjectView_.get()) {
        return;
    }
    if (targerObjectView_) {
        targerObjectView_->setState(0);
        targerObjectView_->setNeedsDisplay();
    }
    // The target stands alone: whatever was selected is let go, quietly, as a drag points elsewhere.
    clearSelection();
    targerObjectView_ = owning(view);
    if (targerObjectView_) {
        targerObjectView_->setState(2);
        targerObjectView_->setNeedsDisplay();
    }
}

// --- Rubber band ---

void TOVEditorView::mouseDown(const platform::Event& event) {
    // The click is not handed on to the backdrop: it would drop the selection on a double click too, and
    // the band below does that itself for the clicks that start one.
    if (event.clickCount() != 1) {
        return;
    }
    if (!event.shiftKey() && !event.commandKey()) {
        clearSelection();
    }
    if (multiSelectAreaView_) {
        multiSelectAreaView_->removeFromSuperview();
    }
    const Point start = convertPointFromView(event.locationInWindow(), nullptr);
    multiSelectAreaView_ = std::make_shared<TOVMultiSelectAreaView>(start);
    addSubview(multiSelectAreaView_);
    tempSelectedObjectViews_ = ObjectViewSet();
    selectedObjectViewSnapShot_ = selectedObjectViewSet_;
}

void TOVEditorView::mouseDragged(const platform::Event& event) {
    const bool additive = event.shiftKey() || event.commandKey();
    if (!multiSelectAreaView_) {
        return;
    }
    multiSelectAreaView_->updateFrameToPos(convertPointFromView(event.locationInWindow(), nullptr));
    const Rect area = multiSelectAreaView_->frame();

    ObjectViewSet hits;
    const auto subviewsNow = subviews();
    for (const auto& subview : subviewsNow) {
        auto* candidate = dynamic_cast<TOVSelectableView*>(subview.get());
        if (candidate == nullptr) {
            continue;
        }
        // Overlap with some area: a view whose edge only touches the band is not taken.
        const Rect f = candidate->frame();
        if (!(f.minY() < area.maxY() && f.maxY() > area.minY() && f.maxX() > area.minX() &&
              f.minX() < area.maxX())) {
            continue;
        }
        if (additive && !canAppendSelection(candidate)) {
            continue;
        }
        if (canSelectByDragging(candidate)) {
            hits.push_back(std::static_pointer_cast<TOVObjectView>(subview));
        }
    }

    ObjectViewSet drop;
    if (additive) {
        for (const auto& view : *tempSelectedObjectViews_) {
            if (!contains(hits, view.get()) && !contains(*selectedObjectViewSnapShot_, view.get())) {
                drop.push_back(view);
            }
        }
    } else {
        for (const auto& view : selectedObjectViewSet_) {
            if (!contains(hits, view.get())) {
                drop.push_back(view);
            }
        }
    }
    if (!drop.empty()) {
        unselectObjectViews(drop);
    }
    for (const auto& view : hits) {
        if (!contains(*tempSelectedObjectViews_, view.get())) {
            tempSelectedObjectViews_->push_back(view);
        }
    }
    if (!hits.empty() && selectObjectViewsClearOthers(hits, false)) {
        selectNoteCellsUnderBand(hits, area);
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewMousDragDidUpdate(this, event);
    }
}

void TOVEditorView::mouseUp(const platform::Event& event) {
    if (multiSelectAreaView_) {
        multiSelectAreaView_->removeFromSuperview();
        multiSelectAreaView_ = nullptr;
        if (delegate() != nullptr) {
            delegate()->layoutViewMousDragDidFinish(this, event);
        }
    }
    tempSelectedObjectViews_.reset();
    selectedObjectViewSnapShot_.reset();
    setNeedsDisplay();
}

void TOVEditorView::selectNoteCellsUnderBand(const ObjectViewSet& hits, const Rect& area) {
    for (const auto& view : hits) {
        // Only the note view itself: a view made on it for another purpose keeps its cells as they are.
        const auto& hit = *view;
        if (typeid(hit) != typeid(TOVNoteView)) {
            continue;
        }
        auto* noteView = static_cast<TOVNoteView*>(view.get());
        noteView->updateSelectedCellsOnRegion(convertRectToView(area, noteView));
    }
}

// --- Drawing tools ---

void TOVEditorView::restoreSymbolViewFor(Symbol* object) {
    if (object == nullptr) {
        return;
    }
    switch (object->type()) {
    case TOVToolFreeText:
        createTextToolViewWithDataSelect(object, false);
        break;
    case TOVToolArrow:
        createArrowToolsViewWithDataSelect(object, false);
        break;
    case TOVToolWave:
        createWaveToolsViewWithDataSelect(object, false);
        break;
    case TOVToolLine:
        createLineToolsViewWithDataSelect(object, false);
        break;
    default:
        break;
    }
}

void TOVEditorView::createTextToolViewWithDataSelect(Symbol* data, bool select) {
    createToolView(data, select);
}

void TOVEditorView::createArrowToolsViewWithDataSelect(Symbol* data, bool select) {
    createToolView(data, select);
}

void TOVEditorView::createWaveToolsViewWithDataSelect(Symbol* data, bool select) {
    createToolView(data, select);
}

void TOVEditorView::createLineToolsViewWithDataSelect(Symbol* data, bool select) {
    createToolView(data, select);
}

void TOVEditorView::createToolView(Symbol* data, bool select) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (data == nullptr || factory == nullptr) {
        return;
    }
    // One view per tool: a tool whose view a refresh made already keeps it. A second one would draw the
    // tool twice; for a free text being typed, its old text under the new one.
    if (const std::shared_ptr<TOVObjectView> shown = objectViewFromData(data)) {
        if (select) {
            selectAnObjectViewClearOthers(shown.get(), true);
        }
        return;
    }
    const std::string fontID = docData_ != nullptr ? docData_->plugInFontID().toStdString() : "Default";
    const std::shared_ptr<TOVObjectView> view =
        factory->symbolObjectViewWithSymbolTypeFontID(data->type(), fontID);
    if (!view) {
        return;
    }
    // A tool's size is the song's, given when it was made (TOVSongMeasures).
    view->setEditorViewBelongTo(this);
    view->setSymbol(data);
    symbolViewArray().push_back(view);
    addSymbolViewBarViewBelongTo(view, nullptr);
    if (select) {
        selectAnObjectViewClearOthers(view.get(), true);
    }
}

void TOVEditorView::createAllSymbolViews() {
    removeAllSymbolViews();
    if (docData_ == nullptr) {
        return;
    }
    // The views show each tool where the song's measures have it follow its bar; they write nothing.
    for (Symbol* symbol : docData_->symbols()) {
        restoreSymbolViewFor(symbol);
    }
}

void TOVEditorView::removeObjectView(TOVObjectView* view) {
    removeSymbolViewBarViewBelongTo(view, nullptr);
}

void TOVEditorView::removeObjectViewAndData(TOVObjectView* view) {
    if (view == nullptr) {
        return;
    }
    Symbol* symbol = view->symbol();
    removeObjectView(view);
    if (symbol != nullptr) {
        platform::ManagedObjectContext* context = symbol->managedObjectContext();
        if (context != nullptr) {
            context->deleteObject(symbol);
            context->processPendingChanges();
        }
    }
}

// --- Palette drops on the page background ---

DragOperation TOVEditorView::draggingEntered(const DraggingInfo& info) {
    const std::int32_t code = TOVPaletteTypes::itemCode(info);
    if (TOVPaletteTypes::isSymbolPaletteDrag(info)) {
        if (delegate() != nullptr) {
            delegate()->layoutViewSymbolPaletteDragEnteredDraggingInfo(this, code, info);
        }
        return isToolItem(code) ? platform::DragOperationCopy : platform::DragOperationNone;
    }
    if (TOVPaletteTypes::isNotePaletteDrag(info) && delegate() != nullptr) {
        delegate()->layoutViewNotePaletteDragEnteredDraggingInfo(this, code, info);
    }
    return platform::DragOperationNone;
}

DragOperation TOVEditorView::draggingUpdated(const DraggingInfo& info) {
    // The symbols palette offers its drawing tools under the type meant for note views.
    if (info.hasType(TOVPaletteTypes::SymbolForNoteView) && isToolItem(TOVPaletteTypes::itemCode(info))) {
        return platform::DragOperationCopy;
    }
    return platform::DragOperationNone;
}

void TOVEditorView::draggingExited(const DraggingInfo& info) {
    if (delegate() == nullptr) {
        return;
    }
    const std::int32_t code = TOVPaletteTypes::itemCode(info);
    if (TOVPaletteTypes::isSymbolPaletteDrag(info)) {
        delegate()->layoutViewSymbolPaletteDragExitedDraggingInfo(this, code, info);
    } else if (TOVPaletteTypes::isNotePaletteDrag(info)) {
        delegate()->layoutViewNotePaletteDragExitedDraggingInfo(this, code, info);
    }
}

bool TOVEditorView::performDragOperation(const DraggingInfo& info) {
    const std::int32_t code = TOVPaletteTypes::itemCode(info);
    if (TOVPaletteTypes::isSymbolPaletteDrag(info)) {
        bool inserted = false;
        if (isToolItem(code) && delegate() != nullptr) {
            delegate()->layoutViewRequireInsertSymbolObjectDraggingInfo(this, code, info);
            inserted = true;
        }
        if (delegate() != nullptr) {
            delegate()->layoutViewSymbolPaletteDragPerformedDraggingInfo(this, code, info);
        }
        return inserted;
    }
    if (TOVPaletteTypes::isNotePaletteDrag(info) && delegate() != nullptr) {
        delegate()->layoutViewNotePaletteDragPerformedDraggingInfo(this, code, info);
    }
    return false;
}

// --- Printing ---

bool TOVEditorView::knowsPageRange(long& firstPage, long& pageCount) {
    firstPage = 1;
    if (buildsPagesAsPrinted_) {
        pageCount = refresher_->printedPageCount();
        return true;
    }
    refresher_->buildEverything();
    pageCount = static_cast<long>(pageViewArray_.size());
    return true;
}

Rect TOVEditorView::rectForPage(long page) {
    if (buildsPagesAsPrinted_) {
        return refresher_->frameOfPrintedPage(page);
    }
    refresher_->buildWaitingPages();
    if (page < 1 || static_cast<std::size_t>(page) > pageViewArray_.size()) {
        return Rect();
    }
    return pageViewArray_[static_cast<std::size_t>(page) - 1]->frame();
}

Point TOVEditorView::locationOfPrintRect(const Rect& rect) {
    return Point{0, 0};
}

void TOVEditorView::willPrintPage(long page) {
    if (buildsPagesAsPrinted_) {
        refresher_->willPrintPage(page);
    }
}

void TOVEditorView::didPrintPage(long page) {
    if (buildsPagesAsPrinted_) {
        refresher_->didPrintPage(page);
    }
}

void TOVEditorView::drawRect(const Rect& dirty, platform::GraphicsContext& ctx) {
    // The grey between the pages is for the screen: on paper each page is its sheet alone, so no grey
    // edge can show where a page meets the ground.
    if (!ctx.isDrawingToScreen()) {
        return;
    }
    ctx.setFillColor(platform::Color::gray());
    ctx.fillRect(bounds());
    // The band is drawn again wherever the grey is, so that it stays over the area redrawn beneath it.
    if (multiSelectAreaView_) {
        const Rect under = dirty.intersection(multiSelectAreaView_->frame());
        if (!under.isEmpty()) {
            multiSelectAreaView_->setNeedsDisplayInRect(
                multiSelectAreaView_->convertRectFromView(under, this));
        }
    }
}

// --- Drawing from a page's band ---

namespace {

// Views taller than this many bands are looked at for every dirty rectangle.
constexpr long kMaximumBandsOfAView = 64;
// Frames are placed with this much to spare, so that rounding in the test drawTree makes never misses one.
constexpr double kBandMargin = 1.0;
// The bands kept reach this many pages above the column and below it. A view lying wholly farther out is
// in no band: no page shows it, and an area that reaches out there is drawn from every subview.
constexpr double kPagesAroundColumn = 4.0;
// A column longer than this many bands is not indexed: every subview is looked at for every dirty rectangle.
constexpr long kMaximumBands = 1L << 20;
// Heights beyond this many bands from the origin count as this far: no double beyond the range of long is
// ever converted.
constexpr double kFarthestBand = static_cast<double>(1L << 40);

long bandOf(double y) {
    const double band = std::floor(y / TOVEditorView::kPagePitch);
    if (!(band > -kFarthestBand)) {
        return -static_cast<long>(kFarthestBand);
    }
    return static_cast<long>(std::min(band, kFarthestBand));
}

} // namespace

void TOVEditorView::buildDrawIndex() {
    drawIndexValid_ = true;
    bandMembers_.clear();
    unplacedMembers_.clear();
    const auto& subs = subviews();
    // Bands are kept from a few pages above the column to a few below it: the index is sized by the pages,
    // never by how far a view was put.
    const double reach = kPagesAroundColumn * kPagePitch;
    const double columnBottom = heightOfPageColumn() + reach;
    columnFirstBand_ = bandOf(-reach);
    columnLastBand_ = bandOf(columnBottom);
    if (!std::isfinite(columnBottom) || columnLastBand_ - columnFirstBand_ + 1 > kMaximumBands) {
        // Not indexed: every subview is looked at.
        columnLastBand_ = columnFirstBand_ - 1;
        return;
    }
    // The edges of the bands kept.
    const double columnTop = static_cast<double>(columnFirstBand_) * kPagePitch;
    const double columnEnd = static_cast<double>(columnLastBand_ + 1) * kPagePitch;
    struct Placed {
        long first;
        long last;
    };
    std::vector<Placed> placed(subs.size(), Placed{1, 0});
    long lowest = 0;
    long highest = -1;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        const platform::View& sub = *subs[i];
        const Rect frame = sub.frame().standardized();
        const double top = frame.minY() - kBandMargin;
        const double bottom = frame.maxY() + kBandMargin;
        if (sub.frameRotation() != 0 || !std::isfinite(top) || !std::isfinite(bottom) ||
            bottom - top > kPagePitch * kMaximumBandsOfAView) {
            unplacedMembers_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        if (bottom < columnTop || top >= columnEnd) {
            continue; // far from every page: only an area beyond the bands meets it
        }
        placed[i] = Placed{bandOf(std::max(top, columnTop)), bandOf(std::min(bottom, columnEnd))};
        if (highest < lowest) {
            lowest = placed[i].first;
            highest = placed[i].last;
        } else {
            lowest = std::min(lowest, placed[i].first);
            highest = std::max(highest, placed[i].last);
        }
    }
    if (highest < lowest) {
        return;
    }
    firstBand_ = lowest;
    bandMembers_.resize(static_cast<std::size_t>(highest - lowest + 1));
    for (std::size_t i = 0; i < subs.size(); ++i) {
        for (long band = placed[i].first; band <= placed[i].last; ++band) {
            bandMembers_[static_cast<std::size_t>(band - firstBand_)].push_back(
                static_cast<std::uint32_t>(i));
        }
    }
}

void TOVEditorView::collectSubviewsToDraw(const Rect& dirty,
                                          std::vector<std::shared_ptr<platform::View>>& out) {
    // What is drawn shows the song as it stands.
    retireLeftViews();
    if (!waitingLines_.empty()) {
        buildWaitingLinesMeeting(dirty);
    }
    const auto& subs = subviews();
    if (!drawIndexValid_) {
        buildDrawIndex();
    }
    const Rect area = dirty.standardized();
    if (!std::isfinite(area.minY()) || !std::isfinite(area.maxY())) {
        TOVLayoutView::collectSubviewsToDraw(dirty, out);
        return;
    }
    const long areaFirst = bandOf(area.minY());
    const long areaLast = bandOf(area.maxY());
    if (areaFirst < columnFirstBand_ || areaLast > columnLastBand_) {
        // Beyond the bands kept, where the views far from every page lie: every subview.
        TOVLayoutView::collectSubviewsToDraw(dirty, out);
        return;
    }
    const long bandCount = static_cast<long>(bandMembers_.size());
    const long first = std::max(areaFirst - firstBand_, 0L);
    const long last = std::min(areaLast - firstBand_, bandCount - 1);
    if (2 * (last - first + 1) > bandCount) {
        // Most of the column: every subview is as quick.
        TOVLayoutView::collectSubviewsToDraw(dirty, out);
        return;
    }
    std::vector<std::uint32_t> places = unplacedMembers_;
    for (long band = first; band <= last; ++band) {
        const auto& members = bandMembers_[static_cast<std::size_t>(band)];
        places.insert(places.end(), members.begin(), members.end());
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (std::uint32_t place : places) {
        const auto& sub = subs[place];
        if (subviewMeetsDirtyRect(*sub, dirty)) {
            out.push_back(sub);
        }
    }
}
