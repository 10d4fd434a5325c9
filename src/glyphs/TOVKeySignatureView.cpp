#include "glyphs/TOVKeySignatureView.h"

#include "glyphs/TOVClefView.h"
#include "glyphs/TOVObjectViewOwner.h"
#include "model/Bar.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// Where each sharp and each flat of a key signature stands, in staff spaces below the top line of a treble
// staff, in the order they are written.
constexpr std::array<double, 7> kSharpPlaces = {0, 1.5, -0.5, 1.0, 2.5, 0.5, 2.0};
constexpr std::array<double, 7> kFlatPlaces = {2.0, 0.5, 2.5, 1.0, 3.0, 1.5, 3.5};
// A natural's centre lies this far below its glyph's top, in staff spaces; naturals stand this far apart.
constexpr double kNaturalCentre = 1.15;
constexpr double kNaturalAdvance = 0.8;

} // namespace

std::shared_ptr<TOVKeySignatureView> TOVKeySignatureView::withFrameSVGFileKeyType(const platform::Rect& frame,
                                                                                  const std::string& svgFile,
                                                                                  int keyType) {
    auto view = makeWithFrameSVGFile<TOVKeySignatureView>(frame, svgFile);
    view->setKeyType(keyType);
    if (keyType == TOVSymbolKeyNatural) {
        view->natural_ = view->bezierPath();
    }
    return view;
}

namespace {

// The places of the sharps or flats of the key `before` and how many there are: what its naturals cancel.
std::pair<const std::array<double, 7>*, int> signsOfKey(int before) {
    if (before >= TOVSymbolKeySharp1 && before <= TOVSymbolKeySharp7) {
        return {&kSharpPlaces, before - TOVSymbolKeySharp1 + 1};
    }
    if (before >= TOVSymbolKeyFlat1 && before <= TOVSymbolKeyFlat7) {
        return {&kFlatPlaces, before - TOVSymbolKeyFlat1 + 1};
    }
    return {nullptr, 0};
}

} // namespace

double TOVKeySignatureView::widthOfNaturalsCancelling(int keyBefore, double naturalWidth) {
    const int count = signsOfKey(keyBefore).second;
    return count > 0 ? naturalWidth + (count - 1) * kNaturalAdvance * TOVStaffSpace : 0.0;
}

double TOVKeySignatureView::layOutNaturals(const Bar* bar) {
    const auto [places, count] = signsOfKey(bar != nullptr ? bar->inheritedKeyType() : 0);
    platform::BezierPath row;
    double top = 0;
    if (natural_ && places != nullptr) {
        top = (*places)[0];
        for (int i = 1; i < count; ++i) {
            top = std::min(top, (*places)[static_cast<std::size_t>(i)]);
        }
        top -= kNaturalCentre;
        for (int i = 0; i < count; ++i) {
            platform::BezierPath glyph = *natural_;
            glyph.translate(i * kNaturalAdvance * TOVStaffSpace,
                            ((*places)[static_cast<std::size_t>(i)] - kNaturalCentre - top) * TOVStaffSpace);
            row.appendPath(glyph);
        }
    }
    const platform::Rect bounds = row.bounds();
    setBezierPath(std::move(row));
    setFrameSize({bounds.maxX(), bounds.maxY()});
    return top * TOVStaffSpace;
}

std::shared_ptr<TOVObjectView> TOVKeySignatureView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVKeySignatureView>(frame);
}

void TOVKeySignatureView::copyFieldsInto(TOVObjectView& copy) const {
    TOVSelectableView::copyFieldsInto(copy);
    static_cast<TOVKeySignatureView&>(copy).keyType_ = keyType_;
    static_cast<TOVKeySignatureView&>(copy).natural_ = natural_;
}

void TOVKeySignatureView::adjustSelfOrigin() {
    TOVObjectViewOwner* owner = barViewBelongTo();
    if (!owner || keyType_ == 0) {
        return;
    }
    const double top = owner->posY5LinesTop();
    // The glyphs of each group share the height of their first accidental.
    std::optional<double> y;
    if (keyType_ >= TOVSymbolKeySharp1 && keyType_ <= TOVSymbolKeySharp2) {
        y = top - 8.0;
    } else if (keyType_ >= TOVSymbolKeySharp3 && keyType_ <= TOVSymbolKeySharp7) {
        y = top - 11.0;
    } else if (keyType_ == TOVSymbolKeyFlat1) {
        y = top + 2.6;
    } else if (keyType_ >= TOVSymbolKeyFlat2 && keyType_ <= TOVSymbolKeyFlat7) {
        y = top - 6.6;
    } else if (keyType_ == TOVSymbolKeyNatural) {
        y = top + layOutNaturals(owner->bar());
    }
    if (!y) {
        return;
    }
    const Bar* bar = owner->bar();
    if (bar && bar->clefMode() == TOVClefView::kFClef) {
        *y += TOVStaffSpace;
    }
    if (*y > 0) {
        setFrameOrigin({frame().x(), *y});
    }
}
