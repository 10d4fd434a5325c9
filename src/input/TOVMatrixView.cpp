/*
 * Fills the panel white and frames its bounds with a dark gray line behind the grid and staff.
 */
#include "input/TOVMatrixView.h"

#include "platform/graphics/GraphicsContext.h"

void TOVMatrixView::drawRect(const platform::Rect&, platform::GraphicsContext& ctx) {
    ctx.setFillColor(platform::Color::white());
    ctx.fillRect(bounds());
    ctx.setFillColor(platform::Color::darkGray());
    ctx.frameRect(bounds(), 1.0);
}
