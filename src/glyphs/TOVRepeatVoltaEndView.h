#pragma once

#include "glyphs/TOVResizableFreeView.h"

#include <memory>

// The bracket that closes a volta: a line across and a hook down on the right, without text.
class TOVRepeatVoltaEndView : public TOVResizableFreeView {
public:
    using TOVResizableFreeView::TOVResizableFreeView;

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;
    // A moved or resized piece has its join to the opening piece drawn anew (TOVRepeatVoltaView).
    void setFrameOrigin(platform::Point origin) override;
    void setFrameSize(platform::Size size) override;

protected:
    // What the knockout clears: the hook and the line.
    std::optional<platform::BezierPath> knockoutOutline() const override;
    bool knockoutOutlineIsInk() const override { return false; }
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;
};
