#pragma once

#include "platform/foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TOVEditorBarView;
class TOVEditorLineView;

namespace platform {
class View;
}

// The band above a line's staff laid out as one: the chord row and the signs that stand above the staff
// (rehearsal marks, tempo marks, navigation signs, voltas and bis, dynamics). Only where their views are
// drawn changes; what the chords and symbols store stays as it is, so a song opens and saves as before,
// and a line on which nothing meets anything is drawn exactly where everything is stored.
//
// The rules, in the order the layout applies them; each names the step of the code that applies it (all
// places in the line view's coordinates). A frame of no size (a view that draws nothing) meets nothing and is
// in nothing's way. Everything a sign is placed among (notes, chords, signs, brackets, what stands above) is
// one kind of value, a rectangle and what it is the ink of, and one rule says what may meet what: a volta or
// bis meets no other volta or bis (the endings of neighbouring bars join at their shared barline); nothing
// else meets anything.
// 1. The chord row across (fitAcross, liftTiers). A chord stored over its bar's clef, key or time (a key that
// a
//    transposition made wider than the one the chord was placed after) stands a word space right of it. The
//    chords of a row keep a word space (kChordGap) between
//    neighbours (kFigureGap after a figure where a capital follows) and stay inside the staff's end
//    (rightLimit): a chord that would run into the next or past the end is drawn smaller as a whole, its
//    letters in proportion, about the left end of its base line, just enough, but never below
//    kLeastChordScale of its size. Only where that is not enough does a chord stand in a second tier, above
//    the chords of the row that it spans (kTierGap), so that the row still reads from left to right in beat
//    order; the chords of a tier stand on one base line, the highest any of them takes. A chord past the
//    staff's end even at the least scale moves left of it. Chords otherwise never move sideways.
// 2. The row's raise (raiseOverReachingInk). The chord row is raised as one, as far as the highest head or
//    accidental of the line demands (kChordClearOfNotes above it), and further where a stem, beam, flag or
//    tie reaches into a chord: just clear of it. No chord touches the staff's top line: one stored low raises
//    the row clear of it.
// 3. Under what stands above (placeChordRow, fitUnderAbove). The raise never carries a chord into what
//    stands above the line: the ink of the line above (its staff, notes, ties and signs, above and below its
//    staff), the song header's texts, or the page's top margin (kClearOfAbove under it). Where a chord would
//    meet it, the row comes down as one, just under it, as far as the row's own notes under each chord let
//    it: one base line for the line, each chord at its size. Where they do not let it, the row stands as low
//    as they let it, and a chord still in the way is drawn smaller about its base line, no further than
//    kLeastChordScale; what still meets stands at the least scale as low as its own notes and staff let it
//    (kChordClearOfNotes above them), nearer its own staff than the line above's notes. A bar's chords are
//    then drawn at one size, the least any of them takes (oneSizeToABar): a bar mixing sizes reads ragged.
// 4. The line's start (placeAtLineStart). A rehearsal mark of the line's first bar that meets something
//    stands in the page margin left of the first barline (kBandGap from the staff's start, not left of
//    kLeftLimit on the page: one wider than the margin reaches over the staff's start, by no more than half
//    its width), at its stored height or just under what stands above; a segno, coda or "To Coda" there that
//    meets something follows into the margin, under the mark where they would meet, no lower than the staff's
//    bottom line. Where the margin holds no such place the sign is placed under rule 5.
// 5. The signs above the staff (placeAboveStaff), nearest the staff first, then from left to right, each
//    walking these steps in order (kSignSteps), each step applying where its test holds for the sign as the
//    steps before left it:
//    a. An ending beside one laid out by its ink (j) is laid out so too: the two stand at one height.
//    b. Every sign but a volta or bis is drawn inside its own bar: one stored before its bar's start (a
//       "To Coda" or coda as the palette drops them) from the bar's start, one whose ink passes its bar's
//       right barline (a "D.S." or "Fine" wider than its dropped place allows) moved left to end kBesideGap
//       before it, no further than the bar's start; a hairpin reaching into the next bar keeps its place (one
//       stored from its bar's end on is drawn ending there), and no sign steps beside into the bar before or
//       after. A volta or bis moves with its end piece (also where the closing piece stands in a later bar
//       of the line: TOVEditorLineView::voltaClosedAcross), never sideways.
//    c. A rehearsal mark, segno, coda or "To Coda" that meets chords or signs only (no note, clef, key or
//       time) moves left of them (kBesideGap) where that place is clear, no further than its own width, not
//       past kLeftLimit on the page nor left of where the staff begins.
//    d. A sign that meets a chord, a note, a clef, key or time, or a sign placed before it moves up just
//    clear
//       of all of them (kBandGap).
//    e. No higher than the room under what stands above the line: where that is not enough it stands at the
//       top of the room (never lower than stored).
//    f. Endings side by side stand at one height where clear.
//    g. A sign still meeting something at the top of the room stands beside it on the right, else on the
//       left, where that is clear and no further than its own width.
//    h. A sign still not clear stands at the clear place inside its own bar nearest its stored one (beside or
//       under what it meets: right of a volta's number, under its line, a volta counting there by what it
//       draws, not by its frame; or beside what reaches down into the bar from above, the line above's clef),
//       no higher than the room and no lower than stored.
//    i. Where none is, it is drawn smaller as a whole (about its frame's bottom left corner, in steps down to
//       kLeastSignScale), just as much as finds such a place. Where none is even so, it stays at the least
//       size (a floor is a floor: never back to its full size), where the steps before left it.
//    j. A volta that its frame leaves meeting something is laid out by what it draws instead (its hooks, line
//       and number: TOVRepeatVoltaView::pieceInk, the number by its glyphs), so that chords and signs stand
//       under its line and beside its hook and number; its pieces move as one bracket. It moves up just clear
//       of the chords, notes and signs placed before it; where that would carry it into what stands above, it
//       stands at the top of the room and the chords its ink meets are drawn smaller about their base lines
//       to give way (no further than kLeastChordScale), the other chords of their bars with them (one size
//       to a bar); where that is not enough (an ending's number over a line's first chord), the chord row
//       comes down as one under it, as far as the row's own notes let it (rowGivesWay); where even that is
//       not enough, it stays at the top of the room all the same: never above the line above's lowest ink,
//       where it would read as that line's.
//    A push mark is one of these signs, and the signs a tone carries (fermata, accents, slurs) count as ink
//    that reaches into the row, as stems do.
// 6. The signs under the staff's top line (placeUnderStaff: dynamics, hairpins, tempo words, "D.S.", "Fine"),
//    inside their bars as in 5b, nearest the staff first: one that meets a note, a clef or a sign placed
//    before it moves down just clear of them (kBandGap) and of the staff's bottom line; none touches a staff
//    line (one stored across the bottom line stands under it). One that would reach the band of the line
//    below (bandBelow), where it reads as that line's, stands just under its own staff's lowest ink instead;
//    where that ink reaches so low that it still would, it is drawn smaller about its top left corner, just
//    enough to keep out of that band, no further than kLeastSignScale.
// 7. Knockouts, once everything is placed (markKnockouts, markSignKnockouts). A chord that still meets ink of
//    its line, what stands above or another chord, and a sign that no step placed clear (or that passes its
//    bar's right barline, wider than its bar), is drawn cut out of what it meets (a knockout: see
//    TOVObjectView) only where it reaches no deeper than kKnockoutDepth into it: a sliver of its edge.
//    Deeper, a knockout would erase what the reader needs of the other (a letter, a figure, a head): the item
//    is drawn as it stands, and it and its bar are named crowded (chordCrowded, signCrowded), as is a sign
//    passing its bar's end or reaching the line below. It is raised to the top of its superview's views
//    (screen, print and PDF draw the same tree), so that a note built after it is not painted over its
//    knockout, black on black.
class TOVLineBandLayout {
public:
    static constexpr double kChordClearOfNotes = 1.5;
    // A word space at the chords' size: closer, two chords read as one word.
    static constexpr double kChordGap = 3.0;
    // After a chord ending in a figure, before one starting with a capital: a word space there reads as one
    // word ("B♭m7E♭7"), the figure and the letter being of one height.
    static constexpr double kFigureGap = 4.5;
    // The least share of its size a chord is drawn at: below it, a tension's small figures no longer read at
    // print size.
    static constexpr double kLeastChordScale = 0.7;
    // Between a chord of the second tier and the row under it.
    static constexpr double kTierGap = 1.5;
    static constexpr int kChordTiers = 2;
    static constexpr double kBandGap = 1.5;
    // Between a sign and what it stands beside: a glyph's ink fills its frame to the edge, and the band gap
    // reads as touching.
    static constexpr double kBesideGap = 3.0;
    static constexpr double kClearOfAbove = 1.5;
    // The least share of its size a sign is drawn at where its bar has no room for it, tried in this many
    // steps from its full size: below it, a "D.S." or "To Coda" no longer reads at print size.
    static constexpr double kLeastSignScale = 0.7;
    static constexpr int kSignScaleSteps = 6;
    // The highest a band item may reach on the page, and the furthest left, in page points.
    // The deepest an item may reach into another and be drawn cut out of it: a sliver of the other's edge.
    // Deeper, a knockout erases what the reader needs of the other (a letter, a figure, a head).
    static constexpr double kKnockoutDepth = 1.5;
    static constexpr double kPageTopMargin = 10.0;
    static constexpr double kLeftLimit = 12.0;

    // One sign, or a volta or bis with its end piece, at its stored place.
    struct Sign {
        platform::Rect stored;
        // A rehearsal mark, segno, coda or "To Coda": tries left of what it meets before it moves up.
        bool leftFirst = false;
        // A volta or bis: it keeps to its barlines (never moves sideways), and meets no other bracket.
        bool bracket = false;
        // The sign's own bar, across: it is drawn inside it (a bracket keeps to its barlines anyway).
        double barLeft = -1e9;
        double barRight = 1e9;
        // A hairpin: it may reach over its bar's end into the next. Any other sign passing its bar's right
        // barline is drawn moved left to end kBesideGap before it.
        bool reachesOn = false;
        // A rehearsal mark of the line's first bar, and a segno, coda or "To Coda" there: where it meets
        // something it stands in the page margin, left of the first barline (the marks first).
        bool lineStartMark = false;
        bool lineStartSign = false;
        // A sign standing under the staff's top line: it keeps clear downwards.
        bool below = false;
        // A volta's ink at its stored place (its hooks, line and number); empty: the stored frame is its ink.
        std::vector<platform::Rect> ink = {};
    };
    struct Input {
        // The chords at their stored places.
        std::vector<platform::Rect> chords;
        // The raise the heads and accidentals of the line ask for.
        double headRaise = 0;
        // Stems, beams, flags and ties: they raise the row only where they reach into a chord.
        std::vector<platform::Rect> reachingInk;
        // The heads (with dots and ledger lines) and accidentals, clefs, keys and times: a sign clears them,
        // the chords, and the reaching ink.
        std::vector<platform::Rect> lineInk;
        // What stands above the line.
        std::vector<platform::Rect> above;
        // Nothing of the band reaches above this y.
        double roof = -1e9;
        double leftLimit = -1e9;
        std::vector<Sign> signs;
        // The height of each chord's base line at its stored place (the rectangle's bottom when not given).
        std::vector<double> chordBaselines;
        // The staff's end: no chord reaches past it.
        double rightLimit = 1e9;
        // The furthest left a line-start mark may stand in the margin, and the staff's bottom line: a sign
        // under the staff's top that meets something stands clear under the staff.
        double marginLeft = -1e9;
        double staffBottom = 1e9;
        // Of each chord, the bar it stands in (counted along the row): a bar's chords are drawn at one size.
        // Empty: each chord is sized on its own.
        std::vector<std::size_t> chordBars = {};
        // Where the band of the line below begins: a sign under the staff reaching it would read as that
        // line's.
        double bandBelow = 1e9;
        // Of each chord: its name ends in a figure, begins with a capital letter (none given: neither).
        std::vector<bool> chordEndsInFigure = {};
        std::vector<bool> chordStartsWithCapital = {};
        // The clefs, keys and times drawn at the bars' starts (also in lineInk): a chord stored over one (a
        // key a transposition made wider) stands just right of it.
        std::vector<platform::Rect> barStarts = {};
    };
    struct Result {
        double raise = 0;
        // Of each chord, in the order of the input: the share of its size it is drawn at (about the left
        // end of its base line), how far it stands above the raised row (in the second tier) or, negative,
        // below it (under what stands above), how far it moves sideways (left of the staff's end), and
        // whether it is drawn with a knockout because it meets something all the same.
        std::vector<double> scale;
        std::vector<double> lift;
        std::vector<double> shift;
        std::vector<bool> chordKnockout;
        // Of each sign, in the order of the input.
        std::vector<platform::Point> offsets;
        // Of each sign: it still meets something where it is placed, and is drawn cut out of it.
        std::vector<bool> knockout;
        // Of each sign: the share of its size it is drawn at (about its frame's top left corner, at the
        // offset).
        std::vector<double> signScale;
        // Of each chord and each sign, in the order of the input: no place met the rules (it reaches deeper
        // than kKnockoutDepth into what it meets, or a sign passes its bar's end), and it is drawn as best as
        // possible: its bar is crowded. layOut names the bar to the user (TOVEditorBarView::bandCrowding).
        std::vector<bool> chordCrowded;
        std::vector<bool> signCrowded;
    };

    static Result solve(const Input& input);

    // Where a line and the line above it stand, and the stamp of what the line above showed: while all of it
    // is as it was, what the line above shows this line is what it was.
    struct Placing {
        const TOVEditorLineView* above = nullptr;
        std::uint64_t aboveStamp = 0;
        platform::Point aboveOrigin;
        platform::Point aboveBoundsOrigin;
        platform::Point origin;
        platform::Point boundsOrigin;
        const platform::View* page = nullptr;
        platform::Point pageOrigin;
        platform::Point pageBoundsOrigin;
        bool operator==(const Placing&) const = default;
    };
    // What a line view's last band layout showed and saw. Gathering a line's ink is most of a layout's cost:
    // the ink of the line above is gathered again only when that line shows something else or the lines
    // moved, and the line below is laid out again after this one only then.
    struct Memo {
        // What the line shows the line below (staff, notes, ties, signs, clef, key and time), in its own
        // coordinates, as its last layout left it, by a hash of its rectangles' bits; the stamp changes with
        // it, 0 before the first layout.
        std::uint64_t shownHash = 0;
        std::uint64_t shownStamp = 0;
        // The line above as the last layout found it, and what it showed, in this line's coordinates. The ink
        // is kept from the line's second layout on: a song opened lays each of its lines out once, a line
        // edited is laid out again and again.
        Placing placing;
        bool laidOut = false;
        bool aboveInkKept = false;
        std::vector<platform::Rect> aboveInk;
    };

    // Lays the band of the line out: the row's bar views, the line view that holds them (null for a bar
    // view on its own). The raise of the heads and accidentals is the bar views' own rule; the result's
    // raise is what the row's chords are to be drawn at. The chords' scales and offsets and the signs'
    // offsets are applied. `changed` (where given) tells whether any view of the row is now drawn elsewhere
    // than before.
    static double layOut(const std::vector<TOVEditorBarView*>& row, TOVEditorLineView* line, double headRaise,
                         bool* changed = nullptr);
    // The line view standing directly below in the same page view, or null. Its band keeps clear of what
    // the line draws, so it is laid out again after it.
    static TOVEditorLineView* lineViewBelow(const TOVEditorLineView& line);
    // Whether the band of `below` was laid out last with `line` above it as it stands now, and would be
    // laid out the same again: only a change of what `line` shows, or of where the lines stand, moves it.
    static bool keepsClearOf(const TOVEditorLineView& below, const TOVEditorLineView& line);
};
