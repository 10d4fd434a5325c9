#pragma once

#include "glyphs/TOVEditorViewBase.h"

class TOVEditorBarView;

// The veil over the editor view while a bar range is being chosen (copy, paste, cut, delete of bars):
// it darkens the score on screen, takes every palette drag so that none reaches the views beneath and
// refuses it, and while it is the first responder it takes Undo, Redo and Print and keeps them disabled.
//
// It takes every mouse press itself, so that it stays the first responder and no press starts a rubber
// band or moves a sign beneath it; a left click or double click on a bar is handed to that bar's
// controller as the bar's own click, which is how a range is chosen. Nothing of it is printed.
class TOVEditModeGrayView : public TOVEditorViewBase {
public:
    explicit TOVEditModeGrayView(const platform::Rect& frame = platform::Rect());

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override {}
    void mouseUp(const platform::Event&) override {}
    void rightMouseDown(const platform::Event&) override {}
    void rightMouseDragged(const platform::Event&) override {}
    void rightMouseUp(const platform::Event&) override {}

    platform::DragOperation draggingEntered(const platform::DraggingInfo& info) override;
    platform::DragOperation draggingUpdated(const platform::DraggingInfo& info) override;
    bool performDragOperation(const platform::DraggingInfo& info) override;

    bool validateMenuItem(platform::MenuItem& item) override { return false; }

    // The bar view (exactly a bar view) under a point of the window, found among the views beneath the
    // veil; null over anything else.
    TOVEditorBarView* barViewBeneath(platform::Point pointInWindow) const;
};
