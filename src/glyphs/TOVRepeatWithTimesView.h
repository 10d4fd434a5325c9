#pragma once

#include "glyphs/TOVResizableFixedView.h"

#include <memory>
#include <optional>

// The repeat-times sign: the glyph of its count (3 to 12 their own, any other count that of 2), chosen
// again whenever the view is updated. A double click asks for the count.
class TOVRepeatWithTimesView : public TOVResizableFixedView {
public:
    using TOVResizableFixedView::TOVResizableFixedView;

    void mouseDown(const platform::Event& event) override;
    int editPropertiyType() const override { return 2; }
    // The glyph of the symbol's count; the natural size becomes its size. The symbol's own glyph size is
    // the song's, measured with it (pathOfSymbol).
    void createPathDynamically() override;
    // The glyph of the symbol's count in its document's font.
    static std::optional<platform::BezierPath> pathOfSymbol(const Symbol& symbol);
    void updateView() override;
    // The count as its glyph shows it: "3×".
    QString readingText() const override;

protected:
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;
};
