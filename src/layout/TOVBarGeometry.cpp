/*
 * Computes where things stand in a bar view from the plain fields set on the geometry: the staff's
 * vertical place and tone levels first, then the clef/key/time area, from which the notes area
 * follows, and from that the x of ticks and chord timings. Nothing is cached; each query
 * recomputes from the fields, so every field must be set before the first query. The static
 * barline margins feed the area rectangles.
 */
#include "layout/TOVBarGeometry.h"

#include "model/TOVSymbolTypes.h"

#include <cmath>

using platform::Point;
using platform::Rect;

// ---- Barline margins ------------------------------------------------------------------------------------

double TOVBarGeometry::marginLeftOfBarline(int type) {
    // Unknown types take no room. The two margin functions mirror each other: backward and
    // both-way repeats take 9 on the left, while forward and both-way repeats take 9 on the right.
    switch (type) {
    case TOVBarlineSingle:
    case TOVBarlineDotted:
    case TOVBarlineRepeatForward:
    case TOVBarlineTransparent:
        return 2.0;
    case TOVBarlineGreatDouble:
    case TOVBarlineDouble:
        return 4.0;
    case TOVBarlineRepeatBackward:
    case TOVBarlineRepeatBoth:
        return 9.0;
    default:
        return 0.0;
    }
}

double TOVBarGeometry::marginRightOfBarline(int type) {
    switch (type) {
    case TOVBarlineSingle:
    case TOVBarlineDotted:
    case TOVBarlineRepeatBackward:
    case TOVBarlineTransparent:
        return 2.0;
    case TOVBarlineGreatDouble:
    case TOVBarlineDouble:
        return 4.0;
    case TOVBarlineRepeatForward:
    case TOVBarlineRepeatBoth:
        return 9.0;
    default:
        return 0.0;
    }
}

// ---- The staff ------------------------------------------------------------------------------------------

double TOVBarGeometry::posY5LinesTop() const {
    // Centres the four-space staff: a view six spaces high puts the top line one space down.
    return (size.height - kStaffHeight) * 0.5;
}

double TOVBarGeometry::posY5LinesBottom() const {
    return posY5LinesTop() + kStaffHeight;
}

double TOVBarGeometry::posYLevel0() const {
    // Two spaces below the top line is the middle of the five lines.
    return posY5LinesTop() + 2 * kStaffSpace;
}

double TOVBarGeometry::posYFromToneLevel(std::int64_t level) const {
    // Levels grow upward while y grows downward, hence the subtraction; level 2 lies one space
    // above the middle line.
    return posYLevel0() - static_cast<double>(level) * kLevelStep;
}

std::int64_t TOVBarGeometry::toneLevelFromPosY(double y) const {
    // Truncating toward zero makes the band for level 0 twice as wide as the others: a quotient of
    // 1.7 gives 1, while −1.7 gives −1.
    return static_cast<std::int64_t>(std::trunc((posYLevel0() - y) / kLevelStep));
}

std::int64_t TOVBarGeometry::nearestToneLevelFromPosY(double y) const {
    // Halfway cases round away from zero: 1.5 gives 2 and −1.5 gives −2.
    return static_cast<std::int64_t>(std::llround((posYLevel0() - y) / kLevelStep));
}

// ---- The areas ------------------------------------------------------------------------------------------

Rect TOVBarGeometry::rectangleClefKeyTimeAreaInThisLine() const {
    const double height = size.height;
    // Without a bar there is no barline, so the area starts at the left edge.
    if (!hasBar) {
        return Rect(0, 0, clefKeyTimeWidth, height);
    }
    if (firstBarOfSong) {
        // The song's first bar: clef, key and time stand before its left barline, whose margin the area
        // takes in.
        return Rect(2.0, 0, clefKeyTimeWidth + marginLeftOfBarline(leftBarLineType), height);
    }
    // Other bars start the area after the left barline's right-hand room, e.g. x 4 after a double
    // barline.
    return Rect(marginRightOfBarline(leftBarLineType), 0, clefKeyTimeWidth, height);
}

Rect TOVBarGeometry::rectangleClefKeyTimeArea() const {
    Rect area = rectangleClefKeyTimeAreaInThisLine();
    // Only a partner area reaching farther right replaces this one, and it replaces it whole, x
    // included.
    if (hasBar && firstBarOfSong && partnerClefKeyTimeArea && partnerClefKeyTimeArea->maxX() > area.maxX()) {
        area = *partnerClefKeyTimeArea;
    }
    return area;
}

Rect TOVBarGeometry::rectangleNotesArea() const {
    const Rect area = rectangleClefKeyTimeArea();
    // There is a gap of 4 after the area and 4 before the right edge. Example: area maxX 30, a
    // double left barline in the song's first bar, a single right barline and width 100 give x =
    // 30 + 4 + 4 = 38, right = 6, width 56.
    double x = area.maxX() + 4.0;
    double right = 4.0;
    if (hasBar) {
        if (firstBarOfSong) {
            x += marginRightOfBarline(leftBarLineType);
        }
        right += marginLeftOfBarline(rightBarLineType);
    }
    return Rect(x, 0, size.width - x - right, size.height);
}

bool TOVBarGeometry::chordAreaContainsPoint(Point p) const {
    // Only y from 0 down to the top staff line counts, so points on the staff are outside.
    return p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= posY5LinesTop();
}

// ---- Ticks to x -----------------------------------------------------------------------------------------

double TOVBarGeometry::xPitchPerLength() const {
    // A bar without a length has no scale; its notes, if any, stand at the start of the notes area.
    return totalRhythmLength == 0 ? 0.0
                                  : rectangleNotesArea().width() / static_cast<double>(totalRhythmLength);
}

double TOVBarGeometry::posXFromNoteX(std::uint64_t tick) const {
    // Linear in ticks: a length of 1920 across 480 points gives 0.25 a tick, so tick 960 lands 240
    // points into the notes area.
    return rectangleNotesArea().x() + static_cast<double>(tick) * xPitchPerLength();
}

// ---- The chord grid -------------------------------------------------------------------------------------

double TOVBarGeometry::chordBaseLineOffset() const {
    // Subtracting moves the line up, since y grows downward.
    return posY5LinesTop() - kChordBaseLineAboveStaff;
}

double TOVBarGeometry::xPosOfChordInGridMode(std::uint64_t timing) const {
    const Rect notes = rectangleNotesArea();
    // A bar without a length puts every timing at the start of the notes area, which also avoids
    // dividing by zero.
    if (totalRhythmLength == 0) {
        return notes.x();
    }
    return notes.x() + static_cast<double>(timing) * notes.width() / static_cast<double>(totalRhythmLength);
}
