#pragma once

#include "platform/ui/View.h"

// The plain panel behind the rhythm matrix's grid and staff preview.
class TOVMatrixView : public platform::View {
public:
    using platform::View::View;

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;
};
