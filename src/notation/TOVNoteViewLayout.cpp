/*
 * Computes the geometry of a note view: stem (pole) heights, flags, beams, the tuplet digit and
 * bracket, and the frame that holds them. The computations are static functions over plain cells,
 * and the TOVNoteView methods at the end feed them the view's cells, note, flip and host. The
 * steps depend on one another in order. addPole sets stem heights and lines the cells up; addFlag
 * builds flag and beam paths from the stem ends this leaves; updateFrame then shifts cells and
 * paths together and places the frame in the host. Glyphs come from the note view factory under
 * the note's font ID, which a FontScope can cache.
 */
#include "notation/TOVNoteViewLayout.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewDelegate.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/graphics/BezierPathPool.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// Triplets and sextuplets are the only groups handled as tuplets here.
bool isTupletGroup(std::uint32_t group) {
    return group == NoteUnit::GroupTriplet || group == NoteUnit::GroupSextuplet;
}

// Adds one closed four-sided subpath. Beam segments, stubs and bracket pieces are all built from
// these, so each path is a set of separate quads.
void appendQuad(BezierPath& path, Point a, Point b, Point c, Point d) {
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.lineTo(d);
    path.closePath();
}

// Null when there is no factory, no unit or no flag glyph for the unit's duration. Otherwise the
// result is the font's flag moved so its origin sits kFlagXFromPoleEdge to the right of the stem
// end.
std::optional<BezierPath> flagOf(const NoteUnit* unit, bool flip, const std::string& fontID, Point edge) {
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    if (!factory || !unit) {
        return std::nullopt;
    }
    std::optional<BezierPath> flag =
        factory->bezierPathFlagForLengthFlipFontID(unit->duration(), flip, fontID);
    if (flag) {
        SVGUtils::moveBezierPathXByYBy(&*flag, edge.x + TOVNoteViewLayout::kFlagXFromPoleEdge, edge.y);
    }
    return flag;
}

// Shifts the cells and both paths by the same dy so that beams and flags stay attached to their
// stems when fitFrame pushes the contents down.
void moveAll(const std::vector<TOVNoteUnitCell*>& cells, TOVNoteViewLayout::FlagsAndBeams& paths, double dy) {
    for (TOVNoteUnitCell* cell : cells) {
        cell->moveXByYBy(0, dy);
    }
    if (paths.flagPath) {
        paths.flagPath->translate(0, dy);
    }
    if (paths.beamPath) {
        paths.beamPath->translate(0, dy);
    }
}

} // namespace

namespace {

// The note of the innermost font scope and its font; no note outside every scope.
const Note* scopedNote = nullptr;
std::string scopedFontID;

std::string lookUpFontIDOf(const Note* note) {
    return note ? note->plugInFontIDText() : std::string();
}

} // namespace

// Saves the enclosing scope's note and ID before replacing them, so nested scopes restore in
// reverse order. The ID is read from the note once here rather than on every fontIDOf call.
TOVNoteViewLayout::FontScope::FontScope(const Note* note)
    : previousNote_(scopedNote), previousFontID_(std::move(scopedFontID)) {
    scopedFontID = lookUpFontIDOf(note);
    scopedNote = note;
}

// Restores the enclosing scope, which holds only if scopes end in the reverse order they began, as
// automatic objects do.
TOVNoteViewLayout::FontScope::~FontScope() {
    scopedNote = previousNote_;
    scopedFontID = std::move(previousFontID_);
}

// Only the note of the innermost scope gets the cached ID; any other note, including that of an
// enclosing scope, is read afresh. A null note never matches, even when scopedNote is null.
std::string TOVNoteViewLayout::fontIDOf(const Note* note) {
    if (note != nullptr && note == scopedNote) {
        return scopedFontID;
    }
    return lookUpFontIDOf(note);
}

// ---- Tables
// ------------------------------------------------------------------------------------------------

unsigned TOVNoteViewLayout::numberOfFlagsFromLength(std::uint64_t length, bool tuplet) {
    // Counts beam levels (or flags). Tuplet lengths must match exactly: 40 gives 2, 80 gives 1 and
    // anything else none. Otherwise 30 gives 3, lengths below 120 give 2 (60, or a dotted 90),
    // lengths below 240 give 1 (120, 180), and 240 or more give none; length 0 falls into the
    // two-level branch.
    if (tuplet) {
        return length == 40 ? 2 : length == 80 ? 1 : 0;
    }
    if (length == 30) {
        return 3;
    }
    return length < 120 ? 2 : length < 240 ? 1 : 0;
}

bool TOVNoteViewLayout::isPoleNecessary(const Note* note, const NoteUnit* unit) {
    if (!unit) {
        return false;
    }
    const std::uint32_t group = unit->group();
    // Plain notes get a stem for durations below 960 that are not beat lengths.
    if (group == NoteUnit::GroupNote) {
        return unit->duration() < 960 && !unit->isBeatLength();
    }
    if (isTupletGroup(group)) {
        // The outer units carry the ends of the beam or bracket, rests included.
        const bool outer = note && (unit == note->firstUnit() || unit == note->lastUnit());
        return outer || unit->kind() != NoteUnit::KindRest;
    }
    // Any other group gets no stem.
    return false;
}

bool TOVNoteViewLayout::isFlagNecessary(const NoteUnit* unit) {
    // A unit with a beam value other than 0 never gets a flag, because its beam stands for it.
    if (!unit || unit->beam() != 0) {
        return false;
    }
    const std::uint32_t group = unit->group();
    if (group == NoteUnit::GroupNote) {
        return unit->duration() < 240 && !unit->isBeatLength();
    }
    if (isTupletGroup(group)) {
        // Tuplet flags stop below 160, so 40 and 80 get flags, and rests never do.
        return unit->duration() < 160 && unit->kind() != NoteUnit::KindRest;
    }
    return false;
}

// True when any unit carries a beam value, whatever that value is.
bool TOVNoteViewLayout::needBeam(const Note* note) {
    if (!note) {
        return false;
    }
    const std::vector<NoteUnit*> units = note->unitArray();
    return std::any_of(units.begin(), units.end(), [](const NoteUnit* unit) { return unit->beam() != 0; });
}

bool TOVNoteViewLayout::needBlacket(const Note* note) {
    // Only tuplets have brackets. For them the bracket shows unless every unit follows the beam
    // pattern 1, 3, ..., 3, 2 and has at least one tuplet beam level.
    if (!note || !note->isTuplet()) {
        return false;
    }
    const std::vector<NoteUnit*> units = note->unitArray();
    // A tuplet with fewer than two units cannot be beamed, so it always shows its bracket.
    if (units.size() < 2) {
        return true;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The expected beam value depends on position: 1 opens, 2 closes and 3 continues. For
        // example, a triplet of 40, 40, 80 stored as 1, 3, 2 gets no bracket, while one stored as
        // 1, 2, 2 gets one.
        const int expected = i == 0 ? 1 : i + 1 == units.size() ? 2 : 3;
        if (units[i]->beam() != expected) {
            return true;
        }
        // A unit of no beam level (a quarter of a triplet, stored with beam values or not) breaks the
        // beam where it stands: the group is read as unbeamed and shows its bracket.
        if (numberOfFlagsFromLength(units[i]->duration(), true) == 0) {
            return true;
        }
    }
    return false;
}

double TOVNoteViewLayout::slopeBetween(Point first, Point last) {
    const double dx = last.x - first.x;
    // A zero or negative run (stems at the same x, or out of order) is treated as flat instead of
    // dividing by zero or reversing the slope.
    return dx > 0 ? (last.y - first.y) / dx : 0.0;
}

// ---- Beams, digit and bracket
// -------------------------------------------------------------------------------

BezierPath TOVNoteViewLayout::createBeamPath(const std::vector<BeamStem>& stems, bool flip, double halfLeft,
                                             double halfRight) {
    // Fewer than two stems give an empty path, because a beam needs a pair of stems.
    BezierPath path;
    if (stems.size() < 2) {
        return path;
    }
    // With flip, thickness and level step both turn negative, so the beam stack grows the other
    // way from the stem ends.
    const double t = flip ? -kBeamThickness : kBeamThickness;
    const double step = flip ? -kBeamLevelDistance : kBeamLevelDistance;
    // Every segment and stub uses the slope of the line from the first stem end to the last, so
    // partial beams stay parallel to the main one.
    const double s = slopeBetween(stems.front().end, stems.back().end);
    for (std::size_t i = 0; i + 1 < stems.size(); ++i) {
        const unsigned f = stems[i].levels;
        const unsigned g = stems[i + 1].levels;
        const bool hasPrevious = i > 0;
        const unsigned p = hasPrevious ? stems[i - 1].levels : 0;
        const unsigned q = i + 2 < stems.size() ? stems[i + 2].levels : 0;
        const double x1 = stems[i].end.x + kBeamXFromPoleEdge;
        const double y1 = stems[i].end.y;
        const double x2 = stems[i + 1].end.x + kBeamXFromPoleEdge;
        const double y2 = stems[i + 1].end.y;
        // Levels that both stems have are joined by full-width quads, with level k offset k steps
        // from the stem end.
        for (unsigned k = 0; k < std::min(f, g); ++k) {
            const double o = step * k;
            appendQuad(path, {x1, y1 + o}, {x2, y2 + o}, {x2, y2 + o + t}, {x1, y1 + o + t});
        }
        // Stubs run back from stem i+1 over its levels f to g−1 when the stem after it has no
        // levels or does not exist. The pattern f = 2, g = 3, q = 1 also takes back stubs. For
        // example, levels 1, 2 give a full level 0 and a level-1 stub leftward from the second
        // stem.
        if (f < g && (q == 0 || (f == 2 && g == 3 && q == 1))) {
            // The next stem has levels of its own that no later stem shares: stubs pointing back.
            const double w = std::min(x2 - x1, halfRight);
            for (unsigned k = f; k < g; ++k) {
                const double o = step * k;
                appendQuad(path, {x2 - w, y2 + o - w * s}, {x2, y2 + o}, {x2, y2 + o + t},
                           {x2 - w, y2 + o + t - w * s});
            }
        } else if (f > g && !(hasPrevious && (p >= f || (g == 1 && f == 3 && p == 2)))) {
            // This stem has levels that no earlier stem took: stubs pointing on.
            const double w = std::min(x2 - x1, halfLeft);
            for (unsigned k = g; k < f; ++k) {
                const double o = step * k;
                appendQuad(path, {x1, y1 + o}, {x1 + w, y1 + o + w * s}, {x1 + w, y1 + o + t + w * s},
                           {x1, y1 + o + t});
            }
        }
    }
    return path;
}

// Centres the tuplet digit between xa, the first stem's beam start, and the last stem end, and
// when bracket is set draws the bracket with a gap for the digit; it returns the digit's left x.
// For example, xa = 10, a last x of 50 and a digit 6 wide give dX = 10 + (40 − 6) / 2 = 27.
double TOVNoteViewLayout::appendTupletDigitAndBracket(BezierPath& path, BezierPath digit, Point first,
                                                      Point last, bool flip, bool bracket) {
    const double xF = first.x;
    const double yF = first.y;
    const double xL = last.x;
    const double yL = last.y;
    const double xa = xF + kBeamXFromPoleEdge;
    const double dx = xL - xa;
    // The sign is reversed, so subtracting (x − xa) × k from yF walks from yF towards yL along the
    // stem ends.
    const double k = dx > 0 ? (yF - yL) / dx : 0.0;
    // The vertical middle of the two ends. The digit sits kDigitGap above it with stems up and
    // kDigitGap below it with stems down.
    const double mid = std::min(yF, yL) + std::abs(yF - yL) / 2.0;
    const Rect d = digit.bounds();
    const double wD = d.width();
    const double hD = d.height();
    const double dX = xa + (dx - wD) / 2.0;
    SVGUtils::moveBezierPathXByYBy(&digit, dX, flip ? mid + kDigitGap : mid - hD - kDigitGap);
    path.appendPath(digit);
    // Without a bracket, only the digit is added.
    if (!bracket) {
        return dX;
    }
    // Each side of the bracket is a hook of width w at its end plus a sloped line from the hook to
    // kDigitGap short of the digit (l on the left, r on the right). far gives the outer edge, and
    // hook and line give how near the stem ends those two parts reach.
    const double w = kBracketWidth;
    const double r = dX + wD + kDigitGap;
    const double l = dX - kDigitGap;
    const double far = kBracketFar;
    const double hook = kBracketHookNear;
    const double line = kBracketLineNear;
    // With stems up the bracket is drawn at offsets above the stem ends; with flip it is mirrored
    // below them.
    if (!flip) {
        appendQuad(path, {xa, yF - far}, {xa + w, yF - far}, {xa + w, yF - hook}, {xa, yF - hook});
        appendQuad(path, {xa + w, yF - far}, {l, yF - far - (l - xa) * k}, {l, yF - line - (l - xa) * k},
                   {xa + w, yF - line});
        appendQuad(path, {xL - w, yL - far}, {xL, yL - far}, {xL, yL - hook}, {xL - w, yL - hook});
        appendQuad(path, {r, yL - far + (xL - r) * k}, {xL, yL - far}, {xL, yL - line},
                   {r, yL - line + (xL - r) * k});
    } else {
        appendQuad(path, {xa, yF + hook}, {xa + w, yF + hook}, {xa + w, yF + far}, {xa, yF + far});
        appendQuad(path, {xa + w, yF + line}, {l, yF + line - (l - xa) * k}, {l, yF + far - (l - xa) * k},
                   {xa + w, yF + far});
        appendQuad(path, {xL - w, yL + hook}, {xL, yL + hook}, {xL, yL + far}, {xL - w, yL + far});
        appendQuad(path, {r, yL + line + (xL - r) * k}, {xL - w, yL + line}, {xL - w, yL + far},
                   {r, yL + far + (xL - r) * k});
    }
    return dX;
}

// ---- Cells
// -------------------------------------------------------------------------------------------------

double TOVNoteViewLayout::xPosForUnitOffset(const NoteUnit* unit, double offset, double pitch, bool flip) {
    // Only tuplet rests with stems up are shifted, by kTupletRestShift times pitch (x per tick);
    // every other unit keeps its offset.
    double x = offset;
    if (unit && isTupletGroup(unit->group()) && unit->kind() == NoteUnit::KindRest && !flip) {
        x += kTupletRestShift * pitch;
    }
    return x;
}

void TOVNoteViewLayout::normalizeSubOrigin(const std::vector<TOVNoteUnitCell*>& cells, bool flip) {
    // Returning early on empty input also keeps reference non-null below, because the first cell
    // is always a candidate.
    if (cells.empty()) {
        return;
    }
    // With stems up an inner stem is fitted to the beam afterwards, so only the cells whose height is
    // settled (the outer ones and rests) choose the common middle line.
    const TOVNoteUnitCell* reference = nullptr;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TOVNoteUnitCell* cell = cells[i];
        const bool candidate = flip || i == 0 || i + 1 == cells.size() ||
                               (cell->unit() && cell->unit()->kind() == NoteUnit::KindRest);
        // The candidate with the largest offsetY sets the line, so no candidate cell is given a
        // negative y.
        if (candidate && (!reference || cell->offsetY() > reference->offsetY())) {
            reference = cell;
        }
    }
    const double line = reference->offsetY();
    for (TOVNoteUnitCell* cell : cells) {
        const Rect f = cell->frame();
        cell->setFrame(Rect{Point{f.x(), line - cell->offsetY()}, f.size});
    }
}

double TOVNoteViewLayout::flagPoleExtension(const Note* note, const NoteUnit* unit, bool flip) {
    // With the stem up the flags hang beside the stem, away from the head; only a stem down has them
    // climb back towards it.
    if (!flip || !unit || !isFlagNecessary(unit)) {
        return 0.0;
    }
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    const std::optional<BezierPath> flag =
        factory ? factory->bezierPathFlagForLengthFlipFontID(unit->duration(), flip, fontIDOf(note))
                : std::nullopt;
    // When neither the font nor Default has a flag glyph, there is no extension.
    if (!flag || flag->isEmpty()) {
        return 0.0;
    }
    // The stem reaches kDefaultPoleHeight past the head's lower edge, and is set in whole points; the
    // flag's tip stands under the head, so the stem is made long enough for the whole flag and a little.
    const double needed = std::ceil(flag->bounds().height() + kFlagClearance);
    // If the flag height plus clearance is 19.4, needed is 20, and with a default pole of 18 the
    // stem grows by 2; a flag that already fits gives 0.
    return std::max(0.0, needed - kDefaultPoleHeight);
}

void TOVNoteViewLayout::addPole(const Note* note, const std::vector<TOVNoteUnitCell*>& cells, bool flip,
                                double heightLeft, double heightRight, double scale) {
    // Nothing happens without a note or cells. A lone cell gets the default height plus any flag
    // extension, or 0 when it needs no stem.
    if (cells.empty() || !note) {
        return;
    }
    if (cells.size() == 1) {
        TOVNoteUnitCell* cell = cells.front();
        const bool pole = isPoleNecessary(note, cell->unit());
        cell->setPoleHeight(pole ? kDefaultPoleHeight + flagPoleExtension(note, cell->unit(), flip) : 0.0);
        return;
    }
    // The outer stems at their heights (and `extra` more), the cells' middle lines lined up; then each inner
    // stem ends on the line between the outer ones.
    const auto setOuterStems = [&](double extra) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            TOVNoteUnitCell* cell = cells[i];
            double height = kDefaultPoleHeight;
            if (!isPoleNecessary(note, cell->unit())) {
                height = 0.0;
            } else if (i == 0) {
                // heightLeft and heightRight of 0 or less mean the default height. Only the outer
                // stems take them and `extra`; inner stems start at kDefaultPoleHeight.
                height = (heightLeft > 0 ? heightLeft : kDefaultPoleHeight) + extra;
            } else if (i + 1 == cells.size()) {
                height = (heightRight > 0 ? heightRight : kDefaultPoleHeight) + extra;
            }
            cell->setPoleHeight(height);
        }
        // Re-run after every height change so that the pole edges read next are in their lined-up
        // positions.
        normalizeSubOrigin(cells, flip);
    };
    // For each inner cell, this measures how far its stem end lies from the straight line through
    // the outer stem ends, with positive meaning the stem must grow; outer entries stay 0. For
    // example, outer ends at (0, 0) and (40, −8) give slope −0.2, and an inner end at (20, −2)
    // lies 2 below the line's −4, so with stems up it grows by 2.
    const auto innerExtensions = [&] {
        const Point first = cells.front()->posPoleEdge();
        const Point last = cells.back()->posPoleEdge();
        const double s = slopeBetween(first, last);
        std::vector<double> extensions(cells.size(), 0.0);
        for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
            const Point end = cells[i]->posPoleEdge();
            const double d = (end.y - first.y) - (end.x - first.x) * s;
            extensions[i] = flip ? -d : d;
        }
        return extensions;
    };
    setOuterStems(0.0);
    std::vector<double> extensions = innerExtensions();
    {
        // An inner stem reaches past its head's middle by its beams, half a head and white: a run that
        // climbs and falls again (its middle heads beyond the line of its outer stems) would otherwise have
        // its beams run through those heads. Drawn smaller, the white is the rest of a staff space; at full
        // size kBeamHeadWhite, which the usual runs have anyway and keep their stems at.
        const double white = scale < 1.0 ? TOVStaffSpace - TOVLevelPitch : kBeamHeadWhite;
        const bool tuplet = note->isTuplet();
        double lift = 0;
        for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
            const TOVNoteUnitCell* cell = cells[i];
            const unsigned beams =
                cell->unit() != nullptr ? numberOfFlagsFromLength(cell->unit()->duration(), tuplet) : 0;
            if (cell->poleHeight() > 0 && beams > 0) {
                // The shortest stem that clears the head: the beam stack ((beams − 1) level
                // distances plus one thickness), TOVLevelPitch and the white. lift keeps the
                // largest shortfall against each stem's length after extension; a least of 14.2
                // against 12 gives 2.2.
                const double least =
                    (beams - 1) * kBeamLevelDistance + kBeamThickness + TOVLevelPitch + white;
                lift = std::max(lift, least - (cell->poleLength() + extensions[i]));
            }
        }
        // The outer stems grow by the rounded lift (3 for 2.2), which moves the line through their
        // ends, so the inner extensions are measured again from the new line.
        if (lift > 0) {
            // Stems are set in whole points.
            setOuterStems(std::ceil(lift));
            extensions = innerExtensions();
        }
    }
    // Only inner stems are extended here; the outer stems keep the heights set above.
    for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
        cells[i]->extendPoleLength(extensions[i]);
    }
}

BezierPath TOVNoteViewLayout::createBeamPathOfCells(const Note* note,
                                                    const std::vector<TOVNoteUnitCell*>& cells, bool flip) {
    // The half widths from the note's font cap the stub lengths. Without a factory they are 0, so
    // stubs have zero width.
    const std::string fontID = fontIDOf(note);
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    const double halfLeft = factory ? factory->halfFlagWidthLeftWithFontID(fontID) : 0.0;
    const double halfRight = factory ? factory->halfFlagWidthRightWithFontID(fontID) : 0.0;
    const bool tuplet = note && note->isTuplet();
    std::vector<BeamStem> stems;
    stems.reserve(cells.size());
    for (const TOVNoteUnitCell* cell : cells) {
        // A cell without a unit counts as length 0.
        const std::uint64_t length = cell->unit() ? cell->unit()->duration() : 0;
        stems.push_back({cell->posPoleEdge(), numberOfFlagsFromLength(length, tuplet)});
    }
    return createBeamPath(stems, flip, halfLeft, halfRight);
}

TOVNoteViewLayout::FlagsAndBeams
TOVNoteViewLayout::addFlag(const Note* note, const std::vector<TOVNoteUnitCell*>& cells, bool flip) {
    FlagsAndBeams result;
    if (!note || cells.empty()) {
        return result;
    }
    const std::string fontID = fontIDOf(note);
    // A single cell never gets a beam, only its own flag.
    if (cells.size() == 1) {
        const TOVNoteUnitCell* cell = cells.front();
        if (isFlagNecessary(cell->unit())) {
            result.flagPath = flagOf(cell->unit(), flip, fontID, cell->posPoleEdge());
        }
        return result;
    }
    const bool tuplet = note->isTuplet();
    auto beamsOf = [&](const std::vector<TOVNoteUnitCell*>& run) {
        return createBeamPathOfCells(note, run, flip);
    };
    // A note marked as beamed gets one beam over all its cells, with no flags, digit or bracket.
    if (note->isBeam()) {
        result.beamPath = beamsOf(cells);
        return result;
    }
    if (!tuplet) {
        // A group of neither kind has nothing to join.
        return result;
    }
    // Unbeamed tuplet units get their own flags, merged into one path; that path stays unset when
    // no flag is drawn.
    for (const TOVNoteUnitCell* cell : cells) {
        if (isFlagNecessary(cell->unit())) {
            if (std::optional<BezierPath> flag = flagOf(cell->unit(), flip, fontID, cell->posPoleEdge())) {
                if (!result.flagPath) {
                    result.flagPath = BezierPath();
                }
                result.flagPath->appendPath(*flag);
            }
        }
    }
    // A tuplet always gets a beam path, because the path carries the digit (3 for a triplet, 6
    // otherwise) even without a bracket or beams. A missing digit glyph leaves an empty digit.
    result.beamPath = BezierPath();
    TOVObjectViewFactory* digits = TOVUtils::objectViewFactory();
    std::optional<BezierPath> digit =
        digits ? digits->bezierPathFromNumberDigitsCircleFontID(note->isTriplet() ? 3 : 6, false, fontID)
               : std::nullopt;
    appendTupletDigitAndBracket(*result.beamPath, digit.value_or(BezierPath()), cells.front()->posPoleEdge(),
                                cells.back()->posPoleEdge(), flip, needBlacket(note));
    if (needBeam(note)) {
        // Beams are drawn run by run. 1 starts a run (dropping any unclosed one), 3 adds to an
        // open run, and 2 closes and beams it. Rests and other values are skipped without breaking
        // the run, and a 3 or 2 with no open run does nothing.
        std::optional<std::vector<TOVNoteUnitCell*>> run;
        for (TOVNoteUnitCell* cell : cells) {
            const NoteUnit* unit = cell->unit();
            if (!unit || unit->kind() == NoteUnit::KindRest) {
                continue;
            }
            switch (unit->beam()) {
            case 1:
                // emplace(1, cell) makes a one-element vector holding this cell.
                run.emplace(1, cell);
                break;
            case 3:
                if (run) {
                    run->push_back(cell);
                }
                break;
            case 2:
                if (run) {
                    run->push_back(cell);
                    result.beamPath->appendPath(beamsOf(*run));
                    run.reset();
                }
                break;
            default:
                break;
            }
        }
    }
    return result;
}

// ---- Frame
// -------------------------------------------------------------------------------------------------

TOVNoteViewLayout::Fitting TOVNoteViewLayout::fitFrame(const Note* note,
                                                       const std::vector<TOVNoteUnitCell*>& cells, bool flip,
                                                       FlagsAndBeams& paths, double originX,
                                                       double posYLevel0, double scale) {
    // For no cells the result is a default Fitting. Otherwise the frame is the union of cells and
    // paths in cell coordinates, scaled into the host, placed at originX and reaching the host's
    // middle line posYLevel0. Cells and paths may be shifted down in place so that nothing lies
    // above y 0.
    Fitting fitting;
    if (cells.empty()) {
        return fitting;
    }
    // top is the cell whose frame starts highest and bottom the one whose frame ends lowest; the
    // width is taken from the last cell's right edge.
    const TOVNoteUnitCell* top = cells.front();
    const TOVNoteUnitCell* bottom = cells.front();
    for (const TOVNoteUnitCell* cell : cells) {
        if (cell->frame().y() < top->frame().y()) {
            top = cell;
        }
        if (cell->frame().maxY() > bottom->frame().maxY()) {
            bottom = cell;
        }
    }
    // Width and height in the cells' coordinates; originY in the host's, where one of the cells' units
    // measures `scale`.
    double width = cells.back()->frame().maxX();
    double height = bottom->frame().maxY() - top->frame().y();
    // The top cell's y less its offsetY, scaled, gives the frame top's distance from posYLevel0 in
    // the host.
    double originY = (top->frame().y() - top->offsetY()) * scale + posYLevel0;
    for (std::optional<BezierPath>* path : {&paths.flagPath, &paths.beamPath}) {
        if (!*path || (*path)->isEmpty()) {
            continue;
        }
        const Rect b = (*path)->bounds();
        width = std::max(width, b.maxX());
        height = std::max(height, b.maxY());
        if (b.y() < 0) {
            // Whatever reaches above the cells pushes them down and the frame up.
            moveAll(cells, paths, -b.y());
            // For example, a beam reaching y −5 moves the cells and paths down 5, raises originY
            // by 5 × scale and adds 5 to the height. The beam path's bounds are read after any
            // move caused by the flag.
            originY += b.y() * scale;
            height -= b.y();
        }
    }
    // The frame always reaches the middle line, so that notes far above or below it still line up.
    if (posYLevel0 > originY + height * scale) {
        height = (posYLevel0 - originY) / scale;
    }
    // If the middle line lies above the frame, the contents are pushed down by the difference in
    // cell units and the frame starts at the line.
    if (originY > posYLevel0) {
        const double d = (originY - posYLevel0) / scale;
        moveAll(cells, paths, d);
        height += d;
        originY = posYLevel0;
    }
    fitting.frame = Rect{originX, originY, width * scale, height * scale};
    // The flip handle is set only when there are no flags or beams: a strip kFlipStripHeight tall
    // at the first stem's end, ending there with flip and starting there otherwise, or an empty
    // rect when there is no stem. With paths present it stays unset, and updateFrame leaves the
    // view's handle as it was.
    if (!paths.flagPath && !paths.beamPath) {
        if (note && isPoleNecessary(note, note->firstUnit())) {
            const double e = cells.front()->posPoleEdge().y;
            fitting.flipHandleRect = Rect{0, flip ? e - kFlipStripHeight : e, width, kFlipStripHeight};
        } else {
            fitting.flipHandleRect = Rect();
        }
    }
    return fitting;
}

// ---- The note view's layout
// ------------------------------------------------------------------------------------------
// The view's own layout operations run the computations above on its cells, its note and its host.

namespace {

// Raw pointers into the view's owned cells, which stay valid only while the view keeps those
// cells.
std::vector<TOVNoteUnitCell*> cellsOf(const TOVNoteView& view) {
    std::vector<TOVNoteUnitCell*> cells;
    cells.reserve(view.unitCellArray().size());
    for (const auto& cell : view.unitCellArray()) {
        cells.push_back(cell.get());
    }
    return cells;
}

// The bar's x per tick; a bar without a length has no scale and its notes stand at the notes area's start.
double pitchOf(const TOVNoteView& view, TOVNoteViewDelegate* host) {
    // For example, a notes area 480 wide and a bar of 1920 ticks give 0.25 per tick; having no
    // host also gives 0.
    const Note* note = view.note();
    const Bar* bar = note ? note->bar() : nullptr;
    const std::uint64_t length = bar ? bar->totalRhythmLength() : 0;
    if (!host || length == 0) {
        return 0.0;
    }
    return host->noteViewInquireRectangleNotesArea(const_cast<TOVNoteView*>(&view)).width() /
           static_cast<double>(length);
}

} // namespace

// The unit's x relative to the note's first unit. The host's own x is used when it gives one (0
// for the first unit, otherwise that x less the first unit's host x); if not, the tick difference
// times pitch is used. The tuplet rest shift is then applied, and dividing by headScale converts
// host units into view units.
double TOVNoteView::xPosForUnit(const NoteUnit* unit) const {
    Note* n = note();
    if (!unit || !n) {
        return 0.0;
    }
    auto* self = const_cast<TOVNoteView*>(this);
    TOVNoteViewDelegate* host = noteViewDelegate();
    const double pitch = pitchOf(*this, host);
    double x = 0.0;
    const std::optional<double> own =
        host ? host->noteViewInquirexPosForUnit(self, const_cast<NoteUnit*>(unit)) : std::nullopt;
    if (own) {
        NoteUnit* first = n->firstUnit();
        if (unit != first) {
            x = *own - host->noteViewInquirexPosForUnit(self, first).value_or(0.0);
        }
    } else {
        x = (static_cast<double>(unit->timing()) - static_cast<double>(n->timing())) * pitch;
    }
    // The bar's x, in the view's own coordinates.
    return TOVNoteViewLayout::xPosForUnitOffset(unit, x, pitch, isNoteFlip()) / headScale();
}

bool TOVNoteView::isPoleNecessary(const NoteUnit* unit) const {
    return TOVNoteViewLayout::isPoleNecessary(note(), unit);
}

bool TOVNoteView::isFlagNecessary(const NoteUnit* unit) const {
    return TOVNoteViewLayout::isFlagNecessary(unit);
}

unsigned TOVNoteView::numberOfFlagsFromLength(std::uint64_t length) const {
    return TOVNoteViewLayout::numberOfFlagsFromLength(length, note() && note()->isTuplet());
}

bool TOVNoteView::needBeam() const {
    return TOVNoteViewLayout::needBeam(note());
}

bool TOVNoteView::needBlacket() const {
    return TOVNoteViewLayout::needBlacket(note());
}

void TOVNoteView::addPole() {
    TOVNoteViewLayout::addPole(note(), cellsOf(*this), isNoteFlip(), heightLeft(), heightRight(),
                               headScale());
}

void TOVNoteView::normalizeSubOrigin() {
    TOVNoteViewLayout::normalizeSubOrigin(cellsOf(*this), isNoteFlip());
}

BezierPath TOVNoteView::createBeamPath(const std::vector<TOVNoteUnitCell*>& cells) const {
    return TOVNoteViewLayout::createBeamPathOfCells(note(), cells, isNoteFlip());
}

// Each thread keeps its own pool, constructed with 4096 on that thread's first call; an empty
// optional is left alone.
void TOVNoteViewLayout::shareOutline(std::optional<BezierPath>& path) {
    thread_local platform::BezierPathPool placed(4096);
    if (path) {
        placed.share(*path);
    }
}

void TOVNoteView::addFlag() {
    // Replaces both paths, clearing any the layout no longer needs. It reads the stem ends, so
    // addPole must run first.
    TOVNoteViewLayout::FlagsAndBeams paths = TOVNoteViewLayout::addFlag(note(), cellsOf(*this), isNoteFlip());
    setFlagPath(std::move(paths.flagPath));
    setBeamPath(std::move(paths.beamPath));
}

void TOVNoteView::updateFrame() {
    Note* n = note();
    TOVNoteViewDelegate* host = noteViewDelegate();
    // Without cells, a note or a host, the frame stays as it was.
    if (unitCellArray().empty() || !n || !host) {
        return;
    }
    const TOVNoteUnitCell& first = *unitCellArray().front();
    double x = 0.0;
    // The host's x for the first unit wins. Otherwise x is the notes area's start plus the note's
    // ticks times pitch, adjusted by the first cell's x less its offsetX.
    if (const std::optional<double> own = host->noteViewInquirexPosForUnit(this, n->firstUnit())) {
        x = *own;
    } else {
        x = host->noteViewInquireRectangleNotesArea(this).x() +
            static_cast<double>(n->timing()) * pitchOf(*this, host) + first.frame().x() - first.offsetX();
    }
    // The paths are copied in, may be shifted by fitFrame together with the cells, and are written
    // back so they stay in line with the cells.
    TOVNoteViewLayout::FlagsAndBeams paths{flagPath(), beamPath()};
    const TOVNoteViewLayout::Fitting fitting = TOVNoteViewLayout::fitFrame(
        n, cellsOf(*this), isNoteFlip(), paths, x, host->noteViewInquirePosYLevel0(this), headScale());
    setFlagPath(std::move(paths.flagPath));
    setBeamPath(std::move(paths.beamPath));
    Point origin = fitting.frame.origin;
    platform::View* bar = barView();
    // The fitted origin is converted from the bar view's coordinates only when both a bar view and
    // a superview exist.
    if (bar && superview()) {
        origin = bar->convertPointToView(origin, superview());
    }
    if (fitting.flipHandleRect) {
        setFlipHandleRect(*fitting.flipHandleRect);
    }
    setFrame(Rect{origin, fitting.frame.size});
    // A bounds scale of headScale lets the cells keep unscaled coordinates inside the scaled
    // frame.
    setBoundsScale(platform::Size{headScale(), headScale()});
}
