/*
 * A translucent view laid over the layout while a bar range is chosen. It darkens what is beneath
 * it on screen, refuses every palette drag, and silently takes undo, redo and print. A single or
 * double click finds the bar view under the pointer by hit-testing this view's siblings, then
 * hands the click to that bar view's delegate.
 */
#include "layout/TOVEditModeGrayView.h"

#include "layout/TOVEditorBarView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVPaletteTypes.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

#include <typeinfo>

TOVEditModeGrayView::TOVEditModeGrayView(const platform::Rect& frame) : TOVEditorViewBase(frame) {
    // Registering makes this view the drag destination, so palette drags meet its refusal instead
    // of reaching the views beneath.
    registerForDraggedTypes(TOVPaletteTypes::allTypes());
    // Taken and dropped: nothing beneath undoes, redoes or prints while a bar range is chosen.
    for (const char* action : {"undo:", "redo:", "printDocument:"}) {
        addActionHandler(action, [](platform::MenuItem*) {});
    }
}

void TOVEditModeGrayView::drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) {
    // Printing and other off-screen drawing leave the veil out.
    if (!ctx.isDrawingToScreen()) {
        return;
    }
    ctx.setFillColor(platform::Color::fromWhite(0.0, 0.3));
    ctx.fillRect(dirty);
}

TOVEditorBarView* TOVEditModeGrayView::barViewBeneath(platform::Point pointInWindow) const {
    platform::View* parent = superview();
    if (parent == nullptr) {
        return nullptr;
    }
    const platform::Point p = parent->convertPointFromView(pointInWindow, nullptr);
    const auto siblings = parent->subviews();
    // Later siblings are tried first. This view is skipped so that the hit test does not find it.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        if (it->get() == this) {
            continue;
        }
        platform::View* top = (*it)->hitTest(p);
        if (top == nullptr) {
            continue;
        }
        // The topmost view under the point decides; a sign or note in a bar counts as its bar.
        for (platform::View* hit = top; hit != nullptr && hit != parent; hit = hit->superview()) {
            // The match is exact, so a subclass of the bar view is not taken as a bar.
            if (typeid(*hit) == typeid(TOVEditorBarView)) {
                return static_cast<TOVEditorBarView*>(hit);
            }
        }
        // If the topmost view is not inside a bar, no lower sibling is tried.
        return nullptr;
    }
    return nullptr;
}

void TOVEditModeGrayView::mouseDown(const platform::Event& event) {
    // A control-click is a right click, which chooses nothing.
    if (event.controlKey()) {
        return;
    }
    TOVEditorBarView* barView = barViewBeneath(event.locationInWindow());
    TOVLayoutController* controller = barView != nullptr ? barView->delegate() : nullptr;
    if (controller == nullptr) {
        return;
    }
    // Triple and longer clicks do nothing.
    if (event.clickCount() == 1) {
        controller->layoutViewMousDidClick(barView, event);
    } else if (event.clickCount() == 2) {
        controller->layoutViewMousDidDoubleClick(barView, event);
    }
}

platform::DragOperation TOVEditModeGrayView::draggingEntered(const platform::DraggingInfo&) {
    return platform::DragOperationNone;
}

platform::DragOperation TOVEditModeGrayView::draggingUpdated(const platform::DraggingInfo&) {
    return platform::DragOperationNone;
}

bool TOVEditModeGrayView::performDragOperation(const platform::DraggingInfo&) {
    return false;
}
