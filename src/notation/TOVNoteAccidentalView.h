#pragma once

#include "glyphs/TOVMovableView.h"

#include <vector>

class NoteUnit;

// The accidental of a tone: the glyph of a `SymbolAccidental` (types TOVSymbolSharp to TOVSymbolNatural),
// whose frame is kept relative to the tone cell rather than to the bar: a drag stores the new origin relative
// to the tone, and the view follows the tone whenever the note is laid out again.
class TOVNoteAccidentalView : public TOVMovableView {
public:
    using TOVMovableView::TOVMovableView;

    // Between the editor view and the data coordinates of the tone cell; unchanged without one. The
    // column shift is drawn but never stored: a drag stores the place the user sees less the shift.
    platform::Point convertPointFromViewOriginToDataOrigin(platform::Point point) const override;
    platform::Point convertPointFromDataOriginToViewOrigin(platform::Point point) const override;
    // At the size of its tone's head: smaller with the notes of a bar that has not the room for them.
    double drawingScale() const override;

    // How far left of its stored place the accidental stands, so that it clears the other accidentals of
    // its chord (0, or below 0). Setting it moves the view by the change.
    double columnShift() const { return columnShift_; }
    void setColumnShift(double shift);

    // Room between two columns of accidentals.
    static constexpr double kColumnGap = 0.6;
    // The shifts (each 0 or below) that stand the accidentals of one chord, given by their frames at their
    // stored places, clear of each other, as engravers stack them: when no two of them meet, none moves;
    // otherwise they are placed from the top one down, alternately the highest and the lowest left, each
    // at its own place when it meets none already placed, else in the first column to the left where it
    // meets none.
    static std::vector<double> columnShifts(const std::vector<platform::Rect>& frames);
    // How far the accidentals of the unit reach left of its heads at full size, at their stored places
    // stacked in columns as drawn; 0 without any. What the spacing of a bar leaves room for.
    static double reachLeftOfHeads(const NoteUnit* unit);

protected:
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;

private:
    double columnShift_ = 0;
};
