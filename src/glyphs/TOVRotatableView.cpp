/*
 * Adds rotation by a handle to a freely resizable view. mouseDown remembers the rotate handle cell
 * under the click, if there is one. mouseDragged turns the pointer's angle and distance from the
 * pivot into a change of rotation and width, which goes to the delegate when there is one and is
 * otherwise applied here. temporallyRotateWithDiffAngleDiffWidth applies such a change and then
 * shifts the view so that the pivot stays where it was. mouseUp and completeChangingFrame write
 * the final rotation into the symbol's angle, and mouseUp also forgets the handle.
 */
#include "glyphs/TOVRotatableView.h"

#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVRotateHandleCell.h"
#include "model/Symbol.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

using platform::Point;
using platform::Rect;

namespace {
// Handle types compared with handleType(): the first finds the pivot cell, the second checks that
// the grabbed cell is the one that rotates.
constexpr int kPivotType = 7;
constexpr int kRotateType = 8;
} // namespace

std::shared_ptr<TOVObjectView> TOVRotatableView::newInstanceWithFrame(const Rect& frame) const {
    return std::make_shared<TOVRotatableView>(frame);
}

void TOVRotatableView::mouseDown(const platform::Event& event) {
    rotateHandle_.reset();
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    for (const auto& cell : handleCellArray()) {
        const auto& handle = *cell;
        // typeid of the dereferenced cell is its dynamic type, so only cells whose exact class is
        // TOVRotateHandleCell match, not subclasses.
        if (typeid(handle) == typeid(TOVRotateHandleCell) && cell->hitTestInFrame(p)) {
            rotateHandle_ = std::static_pointer_cast<TOVRotateHandleCell>(cell);
            break;
        }
    }
    // The base class still handles the press, so selection and move or resize tracking start as
    // usual.
    TOVResizableFreeView::mouseDown(event);
}

Point TOVRotatableView::pivotInSuperview() const {
    // A pivot never made stands where an unplaced one would: at the view's origin.
    for (const auto& cell : existingHandleCells()) {
        if (cell->handleType() == kPivotType) {
            return convertPointToView(cell->frame().origin, superview());
        }
    }
    return convertPointToView(Point{}, superview());
}

void TOVRotatableView::mouseDragged(const platform::Event& event) {
    TOVRotateHandleCell* handle = rotateHandle();
    if (!handle) {
        TOVResizableFreeView::mouseDragged(event);
        return;
    }
    // A grabbed handle of another type makes the drag do nothing at all, not even a move.
    if (handle->handleType() != kRotateType) {
        return;
    }
    const Point c = pivotInSuperview();
    const Point p = locationInSuperview(event);
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    // Example: a pointer straight below the pivot in y, dx 0 and dy 10, gives atan2 = pi/2, so 90
    // degrees.
    const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    const double length = std::max(std::hypot(dx, dy), kMinimumLength);
    // Both differences are taken from the current rotation and width, so each event carries only
    // what changed since the last applied one.
    const double diffAngle = degrees - frameRotation();
    const double diffWidth = length - frame().width();
    if (delegate()) {
        delegate()->objectViewUnderRotatingWithDiffAngleDiffWidth(this, diffAngle, diffWidth);
    } else {
        temporallyRotateWithDiffAngleDiffWidth(diffAngle, diffWidth);
    }
}

void TOVRotatableView::storeAngleWhenChanged() {
    if (symbol() && frameRotation() != symbol()->angle()) {
        symbol()->setAngle(frameRotation());
    }
}

void TOVRotatableView::mouseUp(const platform::Event& event) {
    TOVResizableFreeView::mouseUp(event);
    storeAngleWhenChanged();
    rotateHandle_.reset();
}

void TOVRotatableView::temporallyRotateWithDiffAngleDiffWidth(double dA, double dW) {
    const Point before = pivotInSuperview();
    setFrameRotation(frameRotation() + dA);
    temporallyResizeWithDiffXDiffYMoveXMoveY(dW, 0, false, false);
    const Point after = pivotInSuperview();
    // Example: if rotating moves the pivot by (3, -2), the view is moved by (-3, 2).
    if (after != before) {
        temporallyMoveWithDiffXDiffY(before.x - after.x, before.y - after.y);
    }
}

void TOVRotatableView::completeChangingFrame() {
    storeAngleWhenChanged();
    TOVResizableFreeView::completeChangingFrame();
}
