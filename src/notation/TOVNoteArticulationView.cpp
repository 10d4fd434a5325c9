/*
 * Places an articulation through its tone cell's coordinate conversion with no added shift, and
 * draws it at the cell's scale.
 */
#include "notation/TOVNoteArticulationView.h"

using platform::Point;

std::shared_ptr<TOVObjectView>
TOVNoteArticulationView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVNoteArticulationView>(frame);
}

Point TOVNoteArticulationView::convertPointFromViewOriginToDataOrigin(Point point) const {
    return TOVObjectViewToneCell::viewOriginToDataOrigin(toneCellBelongTo(), point);
}

Point TOVNoteArticulationView::convertPointFromDataOriginToViewOrigin(Point point) const {
    return TOVObjectViewToneCell::dataOriginToViewOrigin(toneCellBelongTo(), point);
}

double TOVNoteArticulationView::drawingScale() const {
    const TOVObjectViewToneCell* cell = toneCellBelongTo();
    const double scale = cell ? cell->drawingScale() : 1.0;
    // A scale of 0 or less, or above 1, falls back to full size.
    return scale > 0 && scale <= 1 ? scale : 1.0;
}
