// Answers to the object views (TOVObjectController): selection, target, moves, resizes, rotations, clicks.
#include "app/TOVEditorViewController.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVMovableView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVResizableFixedView.h"
#include "glyphs/TOVResizableFreeView.h"
#include "glyphs/TOVRotatableView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/SymbolTools.h"
#include "model/TOVUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {
using platform::Point;
using platform::Rect;
} // namespace

int TOVEditorViewController::objectViewInquireEditBarMode(TOVObjectView*) {
    return editBarsMode_;
}

bool TOVEditorViewController::objectViewShouldBeSelectedAndClearOthers(TOVObjectView* view,
                                                                       bool clearOthers) {
    return editorView_->selectAnObjectViewClearOthers(view, clearOthers);
}

void TOVEditorViewController::objectViewShouldBeUnselected(TOVObjectView* view) {
    editorView_->unselectAnObjectView(view);
}

void TOVEditorViewController::objectViewShouldBeTarget(TOVObjectView* view) {
    editorView_->setTargerObjectView(view);
}

namespace {

// Every selected view of the kind, taken before any of them acts (acting may change the selection).
template <typename T>
std::vector<std::shared_ptr<T>> selectedViewsOf(const TOVEditorView& editor) {
    std::vector<std::shared_ptr<T>> views;
    for (const auto& view : editor.selectedObjectViewSet()) {
        if (auto typed = std::dynamic_pointer_cast<T>(view)) {
            views.push_back(std::move(typed));
        }
    }
    return views;
}

} // namespace

void TOVEditorViewController::objectViewUnderMovingWithDiffXDiffY(TOVObjectView*, double dx, double dy) {
    for (const auto& view : selectedViewsOf<TOVMovableView>(*editorView_)) {
        view->temporallyMoveWithDiffXDiffY(dx, dy);
    }
}

Point TOVEditorViewController::objectViewInquireNearestGridFromPos(TOVObjectView*, Point pos) {
    constexpr double kGrid = 10.0;
    // From the page's edge: a point 5.0 or more past a line goes to the next one; a line past the page's
    // far edge is taken back by one step, and nothing goes below 0.
    const auto snap = [](double from, double extent, double value) {
        const double steps = std::floor((value - from) / kGrid);
        double g = from + (steps + 1.0) * kGrid;
        if (g - value > kGrid * 0.5) {
            g -= kGrid;
        }
        if (g < 0.0) {
            g = 0.0;
        }
        if (g > from + extent) {
            g -= kGrid;
        }
        return g;
    };
    // Every page's frame: its view's where it is built, else the slot the editor view keeps for it.
    const std::vector<Page*> pages = docData_ != nullptr ? docData_->pageArray() : std::vector<Page*>{};
    for (const Page* page : pages) {
        const TOVEditorPageView* pageView = editorView_->pageViewFromPage(page);
        const Rect frame = pageView != nullptr ? pageView->frame() : TOVEditorView::frameOfPage(page);
        if (frame.containsPoint(pos)) {
            return Point{snap(frame.origin.x, frame.width(), pos.x),
                         snap(frame.origin.y, frame.height(), pos.y)};
        }
    }
    constexpr double kOff = std::numeric_limits<double>::max();
    return Point{kOff, kOff};
}

void TOVEditorViewController::objectViewCompleteChangingFrame(TOVObjectView*) {
    const auto views = selectedViewsOf<TOVMovableView>(*editorView_);
    // A chord or sign moved in its bar: the band above the staff is laid out again from the places now
    // stored, as the song saved and opened again lays it out. Once all of them stand where they were let go
    // (a band laid out earlier would place a view not yet let go back where it was), and once a line.
    // Held weakly: letting a view go may rebuild what stands around it.
    std::vector<std::pair<std::weak_ptr<platform::View>, const platform::View*>> bands;
    for (const auto& view : views) {
        view->completeChangingFrame();
        auto* owner = view->barViewBelongTo();
        auto* barView = owner != nullptr ? dynamic_cast<TOVEditorBarView*>(owner->ownerView()) : nullptr;
        if (barView == nullptr) {
            continue;
        }
        const platform::View* line = barView->lineView();
        if (line == nullptr) {
            line = barView;
        }
        if (std::none_of(bands.begin(), bands.end(),
                         [line](const auto& each) { return each.second == line; })) {
            bands.emplace_back(barView->weak_from_this(), line);
        }
    }
    for (const auto& [weak, line] : bands) {
        const auto view = weak.lock();
        if (auto* barView = static_cast<TOVEditorBarView*>(view.get());
            barView != nullptr && barView->editorView() == editorView_.get()) {
            barView->updateChordRaiseOfLine();
        }
    }
}

void TOVEditorViewController::objectViewFrameDidChange(TOVObjectView* view) {
    if (view != nullptr && view->toneCellBelongTo() != nullptr) {
        layOutBandOf(view->barViewBelongTo());
        return;
    }
    auto* tools = view != nullptr ? dynamic_cast<SymbolTools*>(view->symbol()) : nullptr;
    if (tools == nullptr || typeid(*view) == typeid(TOVMarkView)) {
        return;
    }
    const Rect frame = view->superview() != nullptr
                           ? view->superview()->convertRectToView(view->frame(), editorView_.get())
                           : view->frame();
    // The user put the tool where its view stands: it follows the bar beneath it there, by the rule the
    // song's measures follow (an edit of the user's, undone with the move).
    TOVSongMeasures::followBarBeneath(*tools, frame);
}

void TOVEditorViewController::objectViewUnderResizingFixedWithDiffScaleMoveXMoveY(TOVObjectView*,
                                                                                  double diffScale,
                                                                                  bool moveX, bool moveY) {
    for (const auto& view : selectedViewsOf<TOVResizableFixedView>(*editorView_)) {
        view->temporallyResizeWithDiffScaleMoveXMoveY(diffScale, moveX, moveY);
    }
}

void TOVEditorViewController::objectViewUnderResizingFreeWithDiffXDiffYMoveXMoveY(TOVObjectView*, double dx,
                                                                                  double dy, bool moveX,
                                                                                  bool moveY) {
    for (const auto& view : selectedViewsOf<TOVResizableFreeView>(*editorView_)) {
        view->temporallyResizeWithDiffXDiffYMoveXMoveY(dx, dy, moveX, moveY);
    }
}

void TOVEditorViewController::objectViewUnderRotatingWithDiffAngleDiffWidth(TOVObjectView*, double diffAngle,
                                                                            double diffWidth) {
    for (const auto& view : selectedViewsOf<TOVRotatableView>(*editorView_)) {
        view->temporallyRotateWithDiffAngleDiffWidth(diffAngle, diffWidth);
    }
}

void TOVEditorViewController::chordViewDidDoubleClick(TOVObjectView* view) {
    performChordsAreaAction(TOVUtils::actionTypeDoubleClickChordsArea(), nullptr, view);
}

void TOVEditorViewController::chordViewDidRightClick(TOVObjectView* view) {
    performChordsAreaAction(TOVUtils::actionTypeRightClickChordsArea(), nullptr, view);
}

Point TOVEditorViewController::toolsViewInquireOrigin(TOVObjectView* view) {
    if (view == nullptr) {
        return Point{};
    }
    if (auto* tools = dynamic_cast<SymbolTools*>(view->symbol())) {
        if (Bar* bar = tools->barFollowsTo()) {
            if (TOVEditorBarView* barView = barViewFromBar(bar)) {
                return barView->convertPointToView(tools->frameRelativeToBar().origin, editorView_.get());
            }
        }
    }
    return view->frame().origin;
}

void TOVEditorViewController::noteViewDidUpdateSelectedCells(TOVSelectableView*) {
    showNavigationMessageForNormalMode();
}

void TOVEditorViewController::greatDoubleBarLineDidInserted(TOVObjectView* view) {
    auto* barView = view != nullptr ? dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo()) : nullptr;
    if (barView == nullptr) {
        return;
    }
    editorView_->setSelectedBar(barView);
    terminateDocumentAtBarView(barView);
}

// ---- Arrow keys
// ---------------------------------------------------------------------------------------------

double TOVEditorViewController::diffMovingByArrowKey() const {
    const double s = scale_.width;
    if (s >= 7.9) {
        return 0.25;
    }
    if (s >= 3.9) {
        return 0.5;
    }
    if (s >= 1.9) {
        return 1.0;
    }
    return 2.0;
}

void TOVEditorViewController::moveObjectsSlightly(double dx, double dy) {
    objectViewUnderMovingWithDiffXDiffY(nullptr, dx, dy);
    objectViewCompleteChangingFrame(nullptr);
}

void TOVEditorViewController::moveObjectsSlightlyLeft() {
    moveObjectsSlightly(-diffMovingByArrowKey(), 0.0);
}
void TOVEditorViewController::moveObjectsSlightlyRight() {
    moveObjectsSlightly(diffMovingByArrowKey(), 0.0);
}
void TOVEditorViewController::moveObjectsSlightlyUp() {
    moveObjectsSlightly(0.0, -diffMovingByArrowKey());
}
void TOVEditorViewController::moveObjectsSlightlyDown() {
    moveObjectsSlightly(0.0, diffMovingByArrowKey());
}
