#pragma once

#include "glyphs/TOVSelectableView.h"

#include <memory>
#include <optional>
#include <string>

class Bar;

// The key signature a bar sets at its start: a selectable glyph that shows the bar's key type
// (TOVSymbolKeySharp1 to TOVSymbolKeySharp7 one to seven sharps, TOVSymbolKeyFlat1 to TOVSymbolKeyFlat7 one
// to seven flats), not a symbol, and stands at the height of its kind against the bar's staff, one staff
// space lower under an F clef. A change to C major (TOVSymbolKeyNatural) is drawn, once in its bar, as the
// naturals that cancel the key in force before it, where that key's sharps or flats stand; its glyph is one
// natural, from which the row is made.
class TOVKeySignatureView : public TOVSelectableView {
public:
    using TOVSelectableView::TOVSelectableView;

    static std::shared_ptr<TOVKeySignatureView>
    withFrameSVGFileKeyType(const platform::Rect& frame, const std::string& svgFile, int keyType);

    void setSymbol(Symbol*) override {}
    int symbolType() const override { return keyType_; }
    void adjustSelfOrigin() override;

    // The width of the row of naturals a change to C major draws after the key `keyBefore`, each natural
    // `naturalWidth` wide (0 where that key has no sharps or flats): the song is measured as it is drawn.
    static double widthOfNaturalsCancelling(int keyBefore, double naturalWidth);

    int keyType() const { return keyType_; }
    void setKeyType(int type) { keyType_ = type; }

protected:
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;
    void copyFieldsInto(TOVObjectView& copy) const override;

private:
    // Makes the outline and size the naturals that cancel the key before the bar, from the natural glyph;
    // answers the top of the first row's glyph below the staff's top line.
    double layOutNaturals(const Bar* bar);

    int keyType_ = 0;
    // The natural glyph of a change to C major, as loaded.
    std::optional<platform::BezierPath> natural_;
};
