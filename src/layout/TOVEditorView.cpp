#include "layout/TOVEditorView.h"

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

// Tells object views from the editor view's other subviews, asking the type system once per class: a long
// song has thousands of subviews of a few classes, and a dynamic cast for each costs more than the walk.
class ObjectViewTest {
public:
    bool operator()(platform::View& view) {
        const std::type_info* type = &typeid(view);
        for (const auto& [known, answer] : classes_) {
            if (known == type) {
                return answer;
            }
        }
        const bool answer = dynamic_cast<TOVObjectView*>(&view) != nullptr;
        classes_.emplace_back(type, answer);
        return answer;
    }

private:
    std::vector<std::pair<const std::type_info*, bool>> classes_;
};

// Building a bar's views stores in the song what only the views know (the bar's laid-out size, the sizes of
// accidentals and articulations). Out of an edit, undo or redo (views built in a later turn of the main
// loop), these writes complete what the build that was left for later would have written then, not an edit
// of the user's: they stay off the undo stack. Within one, they go with it as any rebuild's do.
class WritesOfLaterBuilds {
public:
    explicit WritesOfLaterBuilds(Document* document) {
        platform::ManagedObjectContext* context =
            document != nullptr ? document->managedObjectContext() : nullptr;
        platform::UndoManager* undo = context != nullptr ? &context->undoManager() : nullptr;
        if (undo != nullptr && undo->groupingLevel() == 0 && !undo->isUndoing() && !undo->isRedoing()) {
            undo_ = undo;
            undo_->disableUndoRegistration();
        }
    }
    ~WritesOfLaterBuilds() {
        if (undo_ != nullptr) {
            undo_->enableUndoRegistration();
        }
    }
    WritesOfLaterBuilds(const WritesOfLaterBuilds&) = delete;
    WritesOfLaterBuilds& operator=(const WritesOfLaterBuilds&) = delete;

private:
    platform::UndoManager* undo_ = nullptr;
};

Rect areaOfLine(const TOVEditorView& editor, const TOVEditorLineView* upper, bool doubleLine);

} // namespace

TOVEditorView::TOVEditorView(const Rect& frame, TOVLayoutController* delegate)
    : TOVLayoutView(frame, delegate) {
    registerForDraggedTypes(TOVPaletteTypes::allTypes());
}

TOVEditorView::~TOVEditorView() {
    stopObservingDocument();
    // Let go while this view still stands.
    retiringBarViews_.clear();
    retiringViews_.clear();
    retiredViews_.clear();
}

// --- Binding and building ---

void TOVEditorView::setDocData(Document* document) {
    if (document == docData_) {
        return;
    }
    stopObservingDocument();
    docData_ = document;
    observeDocument(document);
    createAllSymbolViews();
    createAllSubviews(TOVBarId{0, false});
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
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    createAllPageViews();
    // After the pages, so that the tools lie above them; with pages still waiting, after the last of them
    // (a tool finds the bar it follows among the bar views). Pages printed as they are built show the tools
    // from the first page on: the bars built later keep the tools that follow them up to date, and the
    // tools are made again once the last page stands, as a whole build makes them.
    if (waitingPages_.empty()) {
        createAllSymbolViews();
    } else {
        if (buildsPagesAsPrinted_) {
            createAllSymbolViews();
        } else {
            removeAllSymbolViews();
        }
        toolViewsWaiting_ = true;
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
    selectBar(barId);
}

void TOVEditorView::createAllPageViews() {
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
    const bool later = buildsLaterPagesLater_ || buildsPagesAsPrinted_;
    const std::size_t now = later ? std::min(pages.size(), kPagesBuiltFirst) : pages.size();
    for (std::size_t i = 0; i < now; ++i) {
        addPageView(pages[i]);
    }
    if (now < pages.size()) {
        waitingPages_.assign(pages.begin() + static_cast<std::ptrdiff_t>(now), pages.end());
        // Printing builds them as it reaches them.
        if (!buildsPagesAsPrinted_) {
            scheduleWaitingPages();
        }
    }
    if (buildsPagesAsPrinted_) {
        pagesToPrint_ = std::move(pages);
    }
    // Once for all pages: stacking after each would sort the object views of every page made so far
    // again and again. The stable order comes out the same.
    if (!pageViewArray_.empty()) {
        restackSubviews();
    }
    if (TOVEditorPageView* first = firstPageView()) {
        first->setSong(docData_->song());
    }
}

TOVEditorView::PageViewsUpdate TOVEditorView::updatePageViews() {
    PageViewsUpdate update;
    if (docData_ == nullptr) {
        return update;
    }
    // Pages still waiting are built first: from here on every page of the tree has its line views.
    buildWaitingPageViews();
    retireLeftViews();
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    // The whole column is to be drawn again first: each of the thousands of views moved below then asks for
    // an area already asked for, which the host takes at once, instead of a region growing by every one.
    setNeedsDisplay();

    // Every line view as it stands, by its line, with its origin in this view.
    struct Held {
        std::shared_ptr<TOVEditorLineView> view;
        Point origin;
    };
    std::unordered_map<const Line*, Held> held;
    std::unordered_map<const Page*, std::shared_ptr<TOVEditorPageView>> oldPageViews;
    for (const auto& pageView : pageViewArray_) {
        const Point pageOrigin = pageView->frame().origin;
        for (auto& lineView : pageView->releaseLineViews()) {
            const Point at = lineView->frame().origin;
            const Line* line = lineView->line();
            held[line] = Held{std::move(lineView), Point{pageOrigin.x + at.x, pageOrigin.y + at.y}};
        }
        oldPageViews[pageView->page()] = pageView;
    }

    // The pages and their line slots as the document has them now, and which line views keep their lines.
    // Nothing is moved yet: taking down the views that go can have the note views next to them placed
    // again, which must happen before any view moves.
    struct Slot {
        Line* line;
        double y;
        std::shared_ptr<TOVEditorLineView> kept;
        Point was;
    };
    struct PagePlan {
        std::shared_ptr<TOVEditorPageView> view;
        Rect frame;
        std::vector<Slot> lineSlots;
    };
    std::vector<PagePlan> plans;
    std::vector<const platform::View*> addedPages;
    for (Page* page : docData_->pageArray()) {
        if (page->aPage() == 0) {
            continue;
        }
        PagePlan plan;
        plan.frame = Rect(0, static_cast<double>(page->num()) * kPagePitch, kPageWidth, kPageHeight);
        if (const auto found = oldPageViews.find(page); found != oldPageViews.end()) {
            plan.view = std::move(found->second);
            oldPageViews.erase(found);
        } else {
            plan.view = std::make_shared<TOVEditorPageView>(plan.frame, delegate());
            addSubview(plan.view);
            plan.view->setPageWithoutLineViews(page);
            ++update.pageViewsBuilt;
            addedPages.push_back(plan.view.get());
        }
        // The height of a slot depends only on the page's count of slots.
        const double height = plan.view->lineHeight();
        // A line view waiting for its rebuild shows nothing yet: it keeps its line wherever the line went.
        const auto keeps = [&held, height](const Line* line) {
            const auto found = held.find(line);
            return found != held.end() && (found->second.view->waitsForRebuild() ||
                                           found->second.view->showsItsLineAsItStandsAtHeight(height));
        };
        double y = TOVEditorPageView::kMarginY;
        for (Line* line : page->lineArray()) {
            Line* lower = line->lower();
            // Both staves of a double line are kept, or both built anew.
            const bool keep = keeps(line) && (lower == nullptr || keeps(lower));
            for (Line* each : {line, lower}) {
                if (each == nullptr) {
                    continue;
                }
                Slot slot{each, y, nullptr, Point{0, 0}};
                if (keep) {
                    const auto found = held.find(each);
                    slot.kept = std::move(found->second.view);
                    slot.was = found->second.origin;
                    held.erase(found);
                }
                plan.lineSlots.push_back(std::move(slot));
                y += height;
            }
        }
        plans.push_back(std::move(plan));
    }

    // What no longer shows its line goes, with its object views, and so do the pages that went.
    {
        const BatchedRemoval batch(*this);
        for (auto& [line, gone] : held) {
            gone.view->removeFromSuperview();
        }
        for (auto& [page, gone] : oldPageViews) {
            gone->removeFromSuperview();
        }
    }

    // The kept line views go to their slots, new empty ones take the others.
    PageViewArray pageViews;
    std::vector<std::pair<std::shared_ptr<TOVEditorLineView>, Line*>> toBuild;
    std::vector<std::pair<TOVEditorLineView*, Point>> lineMoves;
    std::unordered_map<const TOVObjectViewOwner*, Point> barMoves;
    for (PagePlan& plan : plans) {
        TOVEditorPageView& pageView = *plan.view;
        if (pageView.frame() != plan.frame) {
            pageView.setFrame(plan.frame);
        }
        const double height = pageView.lineHeight();
        const double width = pageView.bounds().width();
        const Point pageOrigin = pageView.frame().origin;
        TOVEditorPageView::LineViewArray lineViews;
        for (Slot& slot : plan.lineSlots) {
            std::shared_ptr<TOVEditorLineView> lineView = std::move(slot.kept);
            if (lineView && lineView->waitsForRebuild()) {
                // Nothing of it to move: its bars are laid out when it is built, at the slot's height.
                pageView.addSubview(lineView);
                lineView->setFrame(Rect(0, slot.y, width, height));
            } else if (lineView) {
                pageView.addSubview(lineView);
                lineView->setFrameOrigin(Point{0, slot.y});
                const Point delta{pageOrigin.x - slot.was.x, pageOrigin.y + slot.y - slot.was.y};
                if (delta.x != 0 || delta.y != 0) {
                    lineMoves.emplace_back(lineView.get(), delta);
                    for (const auto& barView : lineView->barViewArray()) {
                        barMoves[barView.get()] = delta;
                    }
                }
            } else {
                lineView = std::make_shared<TOVEditorLineView>(Rect(0, slot.y, width, height), delegate());
                pageView.addSubview(lineView);
                toBuild.emplace_back(lineView, slot.line);
            }
            lineViews.push_back(std::move(lineView));
        }
        pageView.adoptLineViews(std::move(lineViews));
        pageViews.push_back(std::move(plan.view));
    }
    pageViewArray_ = std::move(pageViews);

    // The object views of the moved lines live here, in this view's coordinates: they move with their bar
    // (the barlines, ties, slurs and signs of the notes included), the line's first barline and brace with
    // the line.
    if (!lineMoves.empty()) {
        const auto shift = [](platform::View& view, Point delta) {
            const Point origin = view.frame().origin;
            view.setFrameOrigin(Point{origin.x + delta.x, origin.y + delta.y});
        };
        ObjectViewTest isObjectView;
        for (const auto& subview : subviews()) {
            if (!isObjectView(*subview)) {
                continue;
            }
            auto& objectView = static_cast<TOVObjectView&>(*subview);
            TOVObjectViewOwner* owner = objectView.barViewBelongTo();
            if (owner == nullptr) {
                continue;
            }
            if (const auto found = barMoves.find(owner); found != barMoves.end()) {
                shift(objectView, found->second);
            }
        }
        for (const auto& [lineView, delta] : lineMoves) {
            for (const auto& barLine : lineView->barLineViewArray()) {
                if (barLine->barViewBelongTo() == nullptr) {
                    shift(*barLine, delta);
                }
            }
            if (const auto& brace = lineView->multiLineBraceView()) {
                shift(*brace, delta);
            }
        }
    }

    // The new line views are built in the song's order, each finding the bars around it in place. Many of
    // them: those out of sight wait (both staves of a double line alike, as the upper one decides).
    const bool manyLines = toBuild.size() > kLinesRebuiltAtOnce;
    const Rect keptCurrent = manyLines ? areaKeptCurrent() : Rect();
    for (const auto& [lineView, line] : toBuild) {
        if (manyLines) {
            Line* upperLine = line->upper() != nullptr ? line->upper() : line;
            const auto upperView =
                std::find_if(toBuild.begin(), toBuild.end(),
                             [upperLine](const auto& each) { return each.second == upperLine; });
            const bool waits =
                upperView != toBuild.end() &&
                (upperView->first == lineView
                     ? !areaOfLine(*this, lineView.get(), line->lower() != nullptr).intersects(keptCurrent)
                     : upperView->first->waitsForRebuild());
            if (waits) {
                lineView->setLineToBuildLater(line);
                if (line->upper() == nullptr) {
                    waitingLines_.push_back(lineView);
                }
                continue;
            }
        }
        lineView->setLine(line);
        if (line->lower() != nullptr) {
            lineView->createBraceView();
        } else {
            lineView->removeBraceView();
        }
        update.lineViewsBuilt.push_back(lineView.get());
    }
    if (manyLines && !waitingLines_.empty()) {
        scheduleWaitingLines();
    }
    // A new page view was added on top of the object views: it goes below them all, the others keeping their
    // order (what restackSubviews gives, without the type of each of thousands of views asked again).
    if (!addedPages.empty()) {
        const auto isAdded = [&addedPages](const platform::View& view) {
            return std::find(addedPages.begin(), addedPages.end(), &view) != addedPages.end();
        };
        sortSubviews([&isAdded](const platform::View& a, const platform::View& b) {
            return isAdded(a) && !isAdded(b);
        });
    }
    for (std::size_t i = 0; i < pageViewArray_.size(); ++i) {
        pageViewArray_[i]->setSong(i == 0 ? docData_->song() : nullptr);
    }
    createAllSymbolViews();
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
    setNeedsDisplay();
    return update;
}

void TOVEditorView::createNewPageView(Page* page) {
    // The new page comes after every page of the song.
    buildWaitingPageViews();
    addPageView(page);
    // The page came last; put it below the object views placed before it.
    restackSubviews();
}

Rect TOVEditorView::frameOfPage(const Page* page) {
    return Rect(0, static_cast<double>(page->num()) * kPagePitch, kPageWidth, kPageHeight);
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

void TOVEditorView::buildWaitingPageViews() const {
    if (!waitingPages_.empty() && !buildingWaitingPages_ && !buildsPagesAsPrinted_) {
        const_cast<TOVEditorView*>(this)->buildSomeWaitingPages(waitingPages_.size());
    }
}

void TOVEditorView::buildSomeWaitingPages(std::size_t count) {
    // For a song just read, the writes of the views complete it as the build of the first pages does while
    // the song opens, whose writes opening drops from the undo stack.
    std::optional<WritesOfLaterBuilds> writes(std::in_place, docData_);
    // While the pages are built, lookups from inside them see the tree as it grows, as in a whole build.
    buildingWaitingPages_ = true;
    const std::size_t n = std::min(count, waitingPages_.size());
    const std::vector<Page*> batch(waitingPages_.begin(),
                                   waitingPages_.begin() + static_cast<std::ptrdiff_t>(n));
    waitingPages_.erase(waitingPages_.begin(), waitingPages_.begin() + static_cast<std::ptrdiff_t>(n));
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    for (Page* page : batch) {
        // An edit may have taken the page out of the song meanwhile.
        if (!page->isDeleted() && page->document() == docData_ && page->aPage() != 0) {
            addPageView(page);
        }
    }
    // Pages printed as they are built have the tools among the subviews already.
    if (buildsPagesAsPrinted_) {
        restackSubviewsBelowTools();
    } else {
        restackSubviews();
    }
    buildingWaitingPages_ = false;
    if (waitingPages_.empty() && toolViewsWaiting_) {
        toolViewsWaiting_ = false;
        createAllSymbolViews();
    }
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
    writes.reset();
    setNeedsDisplay();
}

void TOVEditorView::scheduleWaitingPages() {
    const std::uint64_t generation = ++waitingGeneration_;
    platform::MainLoop::deferAfterPendingEvents(
        [weak = std::weak_ptr<platform::View>(weak_from_this()), generation] {
            const auto alive = std::static_pointer_cast<TOVEditorView>(weak.lock());
            // A newer build of the tree has its own pages waiting, or none.
            if (!alive || alive->waitingGeneration_ != generation || alive->waitingPages_.empty()) {
                return;
            }
            // A window that is up but not yet on screen shows its first pages before the others are built.
            if (platform::ViewHost* host = alive->host(); host != nullptr && host->awaitsFirstPaint()) {
                host->callAfterNextPaint(
                    [weak, generation] {
                        const auto view = std::static_pointer_cast<TOVEditorView>(weak.lock());
                        if (view && view->waitingGeneration_ == generation && !view->waitingPages_.empty()) {
                            view->scheduleWaitingPages();
                        }
                    },
                    kFirstPaintWaitMs);
                return;
            }
            alive->buildSomeWaitingPages(kPagesBuiltPerTurn);
            if (!alive->waitingPages_.empty()) {
                alive->scheduleWaitingPages();
            }
        });
}

// --- Lines waiting for their rebuild ---

namespace {

// How far the marks of a line (chords raised above it, slurs, ties) may reach beyond its frame, in lines.
constexpr double kMarksReachInLines = 1.0;

} // namespace

std::vector<std::shared_ptr<TOVEditorLineView>> TOVEditorView::liveWaitingLines() const {
    std::vector<std::shared_ptr<TOVEditorLineView>> live;
    std::vector<std::weak_ptr<TOVEditorLineView>> still;
    for (const auto& weak : waitingLines_) {
        std::shared_ptr<TOVEditorLineView> lineView = weak.lock();
        if (lineView && lineView->waitsForRebuild() && lineView->isDescendantOf(this)) {
            live.push_back(std::move(lineView));
            still.push_back(weak);
        }
    }
    waitingLines_ = std::move(still);
    return live;
}

namespace {

// The line view of the upper (or single) staff of the line view's line.
TOVEditorLineView* upperOf(TOVEditorLineView* lineView) {
    if (lineView != nullptr && lineView->isLowerPart()) {
        if (TOVEditorLineView* upper = lineView->alternativeLineView()) {
            return upper;
        }
    }
    return lineView;
}

// The lower staff's view of an upper line view, or null.
TOVEditorLineView* lowerOf(TOVEditorLineView* upper) {
    if (upper == nullptr || upper->isLowerPart() || upper->line() == nullptr ||
        upper->line()->lower() == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* lower = upper->alternativeLineView();
    return lower != upper ? lower : nullptr;
}

// The area of the upper (or single) line view and, for a double line, of the lower one in the slot below
// it, with the reach of their marks.
Rect areaOfLine(const TOVEditorView& editor, const TOVEditorLineView* upper, bool doubleLine) {
    const Rect area = upper->convertRectToView(upper->bounds(), &editor);
    const double height = area.height() * (doubleLine ? 2 : 1);
    const double reach = area.height() * kMarksReachInLines;
    return Rect(area.x(), area.y() - reach, area.width(), height + 2 * reach);
}

Rect areaOfLine(const TOVEditorView& editor, TOVEditorLineView* upper) {
    return areaOfLine(editor, upper, lowerOf(upper) != nullptr);
}

} // namespace

void TOVEditorView::letLineViewWait(TOVEditorLineView* lineView) {
    TOVEditorLineView* upper = upperOf(lineView);
    if (upper == nullptr) {
        return;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    if (upper->waitsForRebuild() && (lower == nullptr || lower->waitsForRebuild())) {
        return;
    }
    for (TOVEditorLineView* staff : {upper, lower}) {
        if (staff == nullptr) {
            continue;
        }
        // The note view before the line's first one (in the line before) loses its partner; a line before
        // that waits too has none (a whole song let wait asks this of every line). Outside a hold, stepping
        // to that line builds it, as the search for the partner does.
        const TOVEditorLineView* before = holdsWaitingLines() ? staff->previousLineView() : nullptr;
        const bool beforeWaits = before != nullptr && before->waitsForRebuild();
        if (TOVEditorBarView* first = staff->firstBarView();
            !beforeWaits && first != nullptr && !first->noteViewArray().empty()) {
            if (TOVNoteView* previous =
                    first->previousContinuousNoteViewOf(first->noteViewArray().front().get());
                previous != nullptr && previous->barViewBelongTo() != first) {
                noteViewsToUpdate_.push_back(previous->weak_from_this());
            }
        }
        // The staff lines go with the bars: the line is drawn again once built.
        staff->setNeedsDisplay();
        for (auto& view : staff->releaseSubviewsToWait()) {
            const auto& subview = *view;
            if (typeid(subview) == typeid(TOVEditorBarView)) {
                retiringBarViews_.push_back(std::static_pointer_cast<TOVEditorBarView>(view));
            }
            retiringViews_.push_back(std::move(view));
        }
    }
    waitingLines_.push_back(std::static_pointer_cast<TOVEditorLineView>(upper->shared_from_this()));
    scheduleWaitingLines();
}

void TOVEditorView::retireLeftViews() {
    if (retiringBarViews_.empty() && retiringViews_.empty() && noteViewsToUpdate_.empty()) {
        return;
    }
    std::unordered_set<const TOVObjectViewOwner*> owners;
    for (const auto& barView : retiringBarViews_) {
        owners.insert(barView.get());
    }
    if (!owners.empty()) {
        // The whole view is drawn again: far cheaper than each of thousands of views asking for its area.
        setNeedsDisplay();
        const BatchedRemoval batch(*this);
        const auto& subs = subviews();
        ObjectViewTest isObjectView;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (i + platform::kPrefetchDistance < subs.size()) {
                subs[i + platform::kPrefetchDistance]->prefetchForRemoval();
            }
            const std::shared_ptr<platform::View>& sub = subs[i];
            if (sub->superview() != this || !isObjectView(*sub)) {
                continue;
            }
            auto& objectView = static_cast<TOVObjectView&>(*sub);
            if (!owners.contains(objectView.barViewBelongTo())) {
                continue;
            }
            if (!selectedObjectViewSet_.empty()) {
                unselectAnObjectView(&objectView);
            }
            retiringViews_.push_back(sub);
            // A note view taken down frees its cells, and the views of its signs and ties with them: that
            // waits for the later turns, with the note view.
            if (typeid(objectView) == typeid(TOVNoteView)) {
                objectView.TOVObjectView::removeFromSuperview();
            } else {
                objectView.removeFromSuperview();
            }
        }
    }
    retiringBarViews_.clear();
    retiredViews_.insert(retiredViews_.end(), std::make_move_iterator(retiringViews_.begin()),
                         std::make_move_iterator(retiringViews_.end()));
    retiringViews_.clear();
    const auto notes = std::move(noteViewsToUpdate_);
    noteViewsToUpdate_.clear();
    for (const auto& weak : notes) {
        const auto view = weak.lock();
        if (view && view->superview() == this) {
            static_cast<TOVNoteView&>(*view).updateView();
        }
    }
    if (!retiredViews_.empty()) {
        scheduleWaitingLines();
    }
}

void TOVEditorView::buildWaitingLineView(TOVEditorLineView* lineView) {
    TOVEditorLineView* upper = upperOf(lineView);
    if (upper == nullptr) {
        return;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    // A line the edit took out of the song waits until the refresh takes its view down.
    if ((!upper->waitsForRebuild() && (lower == nullptr || !lower->waitsForRebuild())) ||
        upper->line() == nullptr || upper->line()->isDeleted()) {
        return;
    }
    retireLeftViews();
    const WaitingLinesHold hold(*this);
    const WritesOfLaterBuilds writes(docData_);
    upper->recreateAllSubViews();
    upper->setNeedsDisplay();
    if (lower != nullptr) {
        lower->setNeedsDisplay();
    }
}

void TOVEditorView::buildWaitingLineHoldingBar(TOVBarId barId) {
    if (waitingLines_.empty() || barId.barNumber < 0) {
        return;
    }
    const auto number = static_cast<std::uint64_t>(barId.barNumber);
    for (const auto& lineView : liveWaitingLines()) {
        const Line* line = lineView->line();
        if (line != nullptr && barId.lower) {
            line = line->lower();
        }
        if (line == nullptr || line->isDeleted()) {
            continue;
        }
        const std::vector<Bar*> bars = line->barArray();
        if (std::any_of(bars.begin(), bars.end(),
                        [number](const Bar* bar) { return bar->num() == number; })) {
            buildWaitingLineView(lineView.get());
            break;
        }
    }
    liveWaitingLines();
}

void TOVEditorView::buildWaitingLineViews() const {
    if (waitingLines_.empty() || holdsWaitingLines() || buildingWaitingPages_) {
        return;
    }
    const_cast<TOVEditorView*>(this)->buildSomeWaitingLines(std::numeric_limits<std::size_t>::max());
}

void TOVEditorView::buildWaitingLinesMeeting(const Rect& area) const {
    if (waitingLines_.empty() || holdsWaitingLines() || buildingWaitingPages_) {
        return;
    }
    auto* self = const_cast<TOVEditorView*>(this);
    for (const auto& lineView : liveWaitingLines()) {
        if (areaOfLine(*this, lineView.get()).intersects(area)) {
            self->buildWaitingLineView(lineView.get());
        }
    }
    liveWaitingLines();
}

void TOVEditorView::buildSomeWaitingLines(std::size_t count) {
    std::vector<std::shared_ptr<TOVEditorLineView>> lines = liveWaitingLines();
    if (lines.empty()) {
        return;
    }
    // The lines nearest what the window shows (or the selected bar) come first; all of them in the song's
    // order, which is the column's from the top.
    std::vector<std::pair<double, std::shared_ptr<TOVEditorLineView>>> order;
    order.reserve(lines.size());
    double centre = 0;
    if (count < lines.size()) {
        if (const Rect shown = areaKeptCurrent(); !shown.isEmpty()) {
            centre = shown.midY();
        } else if (selectedBar_ && selectedBar_->superview() != nullptr) {
            centre = selectedBar_->convertRectToView(selectedBar_->bounds(), this).midY();
        }
    }
    for (auto& lineView : lines) {
        const double y = lineView->convertRectToView(lineView->bounds(), this).midY();
        order.emplace_back(count < lines.size() ? std::abs(y - centre) : y, std::move(lineView));
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t n = std::min(count, order.size());
    for (std::size_t i = 0; i < n; ++i) {
        buildWaitingLineView(order[i].second.get());
    }
    liveWaitingLines();
}

void TOVEditorView::scheduleWaitingLines() {
    if (waitingLinesScheduled_) {
        return;
    }
    waitingLinesScheduled_ = true;
    const std::uint64_t generation = ++waitingLinesGeneration_;
    platform::MainLoop::deferAfterPendingEvents(
        [weak = std::weak_ptr<platform::View>(weak_from_this()), generation] {
            const auto alive = std::static_pointer_cast<TOVEditorView>(weak.lock());
            if (!alive || alive->waitingLinesGeneration_ != generation) {
                return;
            }
            alive->waitingLinesScheduled_ = false;
            if (!alive->hasWorkForLaterTurns()) {
                return;
            }
            if (!alive->holdsWaitingLines() && !alive->buildingWaitingPages_) {
                alive->retireLeftViews();
                // The views let go first, from the last: those of the lines built meanwhile and then of
                // the lines let wait.
                const std::size_t count = std::min(alive->retiredViews_.size(), kRetiredViewsLetGoPerTurn);
                alive->retiredViews_.erase(alive->retiredViews_.end() - static_cast<std::ptrdiff_t>(count),
                                           alive->retiredViews_.end());
                alive->buildSomeWaitingLines(kLinesBuiltPerTurn);
            }
            if (alive->hasWorkForLaterTurns()) {
                alive->scheduleWaitingLines();
            }
        });
}

Rect TOVEditorView::areaKeptCurrent() const {
    platform::ViewHost* viewHost = host();
    if (viewHost == nullptr || !viewHost->isVisible()) {
        return Rect();
    }
    QRect shown = viewHost->rect();
    if (QScrollArea* scroll = viewHost->enclosingScrollArea()) {
        QWidget* viewport = scroll->viewport();
        shown = QRect(viewHost->mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(shown);
    }
    if (shown.isEmpty()) {
        return Rect();
    }
    const Rect area = convertRectFromView(Rect(shown.x(), shown.y(), shown.width(), shown.height()), nullptr);
    const double margin = area.height() * 0.5;
    return Rect(area.x(), area.y() - margin, area.width(), area.height() + 2 * margin);
}

bool TOVEditorView::rebuildsLineViewAtOnce(const TOVEditorLineView& lineView, const Rect& keptCurrent) const {
    TOVEditorLineView* upper = upperOf(const_cast<TOVEditorLineView*>(&lineView));
    if (upper == nullptr) {
        return true;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    if (selectedBar_ &&
        (selectedBar_->superview() == upper || (lower != nullptr && selectedBar_->superview() == lower))) {
        return true;
    }
    return !keptCurrent.isEmpty() && areaOfLine(*this, upper).intersects(keptCurrent);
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
    waitingPages_.clear();
    pagesToPrint_.clear();
    pagesReleased_ = 0;
    toolViewsWaiting_ = false;
    ++waitingGeneration_;
    waitingLines_.clear();
    ++waitingLinesGeneration_;
    waitingLinesScheduled_ = false;
    retiringBarViews_.clear();
    retiringViews_.clear();
    noteViewsToUpdate_.clear();
    retiredViews_.clear();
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
    for (const Page* page : waitingPages_) {
        height = std::max(height, static_cast<double>(page->num()) * kPagePitch + kPageHeight);
    }
    return height;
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

void TOVEditorView::restackSubviewsBelowTools() {
    if (symbolViewArray().empty()) {
        restackSubviews();
        return;
    }
    std::unordered_set<const platform::View*> tools;
    for (const auto& view : symbolViewArray()) {
        tools.insert(view.get());
    }
    const auto rank = [&tools](const platform::View& view) {
        return tools.contains(&view) ? 4 : stackingRank(view);
    };
    sortSubviewsByRank(rank);
}

// --- Pages and bars ---

TOVEditorPageView* TOVEditorView::firstPageView() const {
    return pageViewArray_.empty() ? nullptr : pageViewArray_.front().get();
}

TOVEditorPageView* TOVEditorView::lastPageView() const {
    buildWaitingPageViews();
    buildWaitingLineViews();
    return pageViewArray_.empty() ? nullptr : pageViewArray_.back().get();
}

TOVEditorPageView* TOVEditorView::nextPageViewOf(const TOVEditorPageView* pageView) const {
    if (!pageViewArray_.empty() && pageViewArray_.back().get() == pageView) {
        buildWaitingPageViews();
    }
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
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& pageView : pageViewArray_) {
            if (pageView->page() == page) {
                // Whoever asks for a page walks its lines.
                buildWaitingLineViews();
                return pageView.get();
            }
        }
        // Not among the pages built so far: build the others and look again.
        if (waitingPages_.empty()) {
            break;
        }
        buildWaitingPageViews();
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
    if (TOVEditorBarView* found = builtBarViewFromNumberInLower(number, lower)) {
        return found;
    }
    // Not among the pages built so far: build the others and look again.
    if (!waitingPages_.empty() && !buildingWaitingPages_) {
        buildWaitingPageViews();
        if (TOVEditorBarView* found = builtBarViewFromNumberInLower(number, lower)) {
            return found;
        }
    }
    // Nor among the lines built: the waiting line that holds the bar is built (the others wait on; who
    // steps to a neighbour builds it then), unless held.
    if (waitingLines_.empty() || holdsWaitingLines() || buildingWaitingPages_) {
        return nullptr;
    }
    const_cast<TOVEditorView*>(this)->buildWaitingLineHoldingBar(
        TOVBarId{static_cast<std::int64_t>(number), lower});
    if (TOVEditorBarView* found = builtBarViewFromNumberInLower(number, lower)) {
        return found;
    }
    buildWaitingLineViews();
    return builtBarViewFromNumberInLower(number, lower);
}

TOVEditorBarView* TOVEditorView::builtBarViewFromNumberInLower(std::uint64_t number, bool lower) const {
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
        noteView->updateSelectedCellsOnRegion(Rect(convertPointToView(area.origin, noteView), area.size));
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
    const std::string fontID = docData_ != nullptr ? docData_->plugInFontID().toStdString() : "Default";
    const std::shared_ptr<TOVObjectView> view =
        factory->symbolObjectViewWithSymbolTypeFontID(data->type(), fontID);
    if (!view) {
        return;
    }
    // A tool dropped a moment ago has no size yet: it takes its view's natural size.
    const Rect stored = data->frame();
    if (stored.width() == 0 && stored.height() == 0) {
        data->setFrame(Rect(stored.origin, view->defaultViewSize()));
    }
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
    for (Symbol* symbol : docData_->symbols()) {
        restoreSymbolViewFor(symbol);
    }
    // During undo and redo the tools keep the bars they followed as stored.
    if (docData_->isUndoRedoing() || delegate() == nullptr) {
        return;
    }
    const ObjectViewArray views = symbolViewArray();
    for (const auto& view : views) {
        if (delegate() != nullptr) {
            delegate()->objectViewFrameDidChange(view.get());
        }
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
        pageCount = static_cast<long>(pagesToPrint_.size());
        return true;
    }
    buildWaitingPageViews();
    buildWaitingLineViews();
    pageCount = static_cast<long>(pageViewArray_.size());
    return true;
}

Rect TOVEditorView::rectForPage(long page) {
    if (buildsPagesAsPrinted_) {
        if (page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
            return Rect();
        }
        return frameOfPage(pagesToPrint_[static_cast<std::size_t>(page) - 1]);
    }
    buildWaitingPageViews();
    if (page < 1 || static_cast<std::size_t>(page) > pageViewArray_.size()) {
        return Rect();
    }
    return pageViewArray_[static_cast<std::size_t>(page) - 1]->frame();
}

Point TOVEditorView::locationOfPrintRect(const Rect& rect) {
    return Point{0, 0};
}

void TOVEditorView::willPrintPage(long page) {
    if (!buildsPagesAsPrinted_ || page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
        return;
    }
    const auto index = static_cast<std::size_t>(page) - 1;
    if (index < pagesReleased_) {
        createAllSubviews(TOVBarId{0, false});
    }
    // The page and the one after it: building a page completes the marks that cross the break above it (a
    // tie from the last note before the break stands once its partner does), and its own marks may reach
    // up onto the page.
    const std::size_t wanted = std::min(index + 2, pagesToPrint_.size());
    const std::size_t built = pagesToPrint_.size() - waitingPages_.size();
    if (wanted > built) {
        buildSomeWaitingPages(wanted - built);
    }
}

void TOVEditorView::didPrintPage(long page) {
    if (!buildsPagesAsPrinted_ || page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
        return;
    }
    const auto printed = static_cast<std::size_t>(page);
    // The pages still to print, one area from the top of the next to the bottom of the last (the column's
    // pages go down in order).
    Rect ahead;
    if (printed < pagesToPrint_.size()) {
        const Rect next = frameOfPage(pagesToPrint_[printed]);
        const Rect last = frameOfPage(pagesToPrint_.back());
        ahead = Rect(next.x(), next.y(), next.width(), std::max(last.maxY(), next.maxY()) - next.y());
    }
    // From the first page built on: a page stays, and the pages after it with it, while a mark of its
    // bars reaches a page still to print.
    while (!pageViewArray_.empty() && pagesReleased_ < printed) {
        if (!ahead.isEmpty() && pageViewReachesArea(*pageViewArray_.front(), ahead)) {
            break;
        }
        releaseFirstPageView();
    }
}

bool TOVEditorView::pageViewReachesArea(const TOVEditorPageView& pageView, const Rect& area) {
    std::unordered_set<const TOVObjectViewOwner*> bars;
    for (const auto& lineView : pageView.lineViewArray()) {
        for (const auto& barView : lineView->barViewArray()) {
            bars.insert(barView.get());
        }
        // The line's own marks: its first barline and the brace of a double line.
        for (const auto& barLine : lineView->barLineViewArray()) {
            if (barLine->barViewBelongTo() == nullptr && subviewMeetsDirtyRect(*barLine, area)) {
                return true;
            }
        }
        if (const auto& brace = lineView->multiLineBraceView();
            brace && subviewMeetsDirtyRect(*brace, area)) {
            return true;
        }
    }
    // The page and its lines and bars draw inside the sheet; the marks of the bars are subviews here.
    ObjectViewTest isObjectView;
    for (const auto& subview : subviews()) {
        if (!isObjectView(*subview)) {
            continue;
        }
        const auto& objectView = static_cast<const TOVObjectView&>(*subview);
        if (bars.contains(objectView.barViewBelongTo()) && subviewMeetsDirtyRect(objectView, area)) {
            return true;
        }
    }
    return false;
}

void TOVEditorView::releaseFirstPageView() {
    const std::shared_ptr<TOVEditorPageView> pageView = pageViewArray_.front();
    // The selected bar and the drop target do not keep a bar of the page.
    for (const auto& lineView : pageView->lineViewArray()) {
        for (const auto& barView : lineView->barViewArray()) {
            if (barView == selectedBar_) {
                setSelectedBar(nullptr);
            }
            if (barView == dropTargetBar_) {
                setDropTargetBar(nullptr);
            }
        }
    }
    {
        // Still the first page view while its bars go, so that none looks for a neighbour before it.
        const BatchedRemoval batch(*this);
        releasingPrintedPage_ = true;
        pageView->removeFromSuperview();
        releasingPrintedPage_ = false;
    }
    pageViewArray_.erase(pageViewArray_.begin());
    ++pagesReleased_;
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
