#pragma once

#include "model/TOVStaffMetrics.h"
#include "platform/foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class Note;
class NoteUnit;

// How a run of notes draws its heads: at full size, or smaller as a whole where the bar has not the room
// to stand them clear, with a paper-coloured edge round each head where even the smallest size meets.
struct TOVNoteHeadSize {
    double scale = 1.0;
    bool knockout = false;
    friend bool operator==(const TOVNoteHeadSize&, const TOVNoteHeadSize&) = default;
};

namespace platform {
class GraphicsContext;
}

// A run of notes that follow one another without a gap, and the stretch of the bar it occupies. The
// stretch is shared among the run's units by a score per unit that grows more slowly than the note value,
// so short values get relatively more room than their duration and long values relatively less.
//
// A block never observes its notes: the bar view rebuilds its blocks whenever it lays out its notes, and
// the totals are computed by the constructor and by updateTotalScore only.
class TOVNoteBlockCell {
public:
    explicit TOVNoteBlockCell(std::vector<Note*> notesArray);

    // Walks the notes in order, and each note's units by timing.
    void updateTotalScore();

    // Whether the very unit belongs to one of the block's notes.
    bool doesIncludeUnit(const NoteUnit* unit) const;
    // The sum of the scores of the units before the unit in the block; 0 for a unit not in the block.
    double scoreForUnit(const NoteUnit* unit) const;
    // The unit's own share of the frame's width.
    double widthForUnit(const NoteUnit* unit) const;
    // The unit's x in the bar view: its share's left edge, moved into the share for a long lone value.
    double xPosForUnit(const NoteUnit* unit) const;

    // How far a unit's ink reaches beyond its heads at full size: its accidentals to the left, its dots to
    // the right.
    using Reach = std::function<double(const NoteUnit*)>;
    // The room each unit needs after its head beyond the white between heads, so that the accidentals of
    // the unit after it meet neither its head nor its dots: none where the next unit has no accidental, so
    // that blocks without them space as they always did.
    void setSignsRoom(const Reach& reachLeft, const Reach& reachRight);

    // Room for heads that the scores set on each other: when two neighbouring units of the block would
    // stand less than `meeting` (and the signs' room of the first) apart, every unit gets at least `least`
    // and its signs' room of the frame's width, and the others share what is left by their scores. When
    // the frame has not that much, the units share it evenly; or, where some have signs' room and the
    // width of the heads is given, so that heads and accidentals (to be drawn smaller) clear at one size
    // (headSizeForWidth). A block whose units all stand far enough apart keeps its spacing. Returns whether
    // any stood closer (a block of no width or score, which cannot be walked, counts as one that may).
    bool makeRoomForHeads(double meeting, double least, double headWidth = 0.0);

    // The tables of the spacing, keyed by the notated length (the low half of the rhythm code).
    static double coefficientXForUnitLength(std::uint64_t length);
    static double paddingRatioForRestForUnitLength(std::uint64_t length);
    static double paddingRatioForNoteForUnitLength(std::uint64_t length);
    // The unit's score: its length's coefficient, divided among the members of a tuplet.
    static double scoreOfUnit(const NoteUnit* unit);

    // The blocks of a bar: its notes (in the bar's order) cut into runs in which each note starts where the
    // one before ends. Each block stretches from the grid x of its first unit over its ticks at the pitch
    // (points per tick) and is as high as the bar view.
    // headWidth, when given, has each block make room for heads of that width: heads that would stand
    // less than kHeadGap apart get that much white between them (makeRoomForHeads), and an accidental as
    // much from the head before it, as far as reachLeft and reachRight tell.
    static std::vector<TOVNoteBlockCell>
    blocksFromNoteArray(const std::vector<Note*>& noteArray, double xPitchPerLength,
                        const std::function<double(const NoteUnit*)>& xPosForUnitInGridMode, double height,
                        double headWidth = 0.0, const Reach& reachLeft = {}, const Reach& reachRight = {});
    // The white between two heads that would stand closer: half a staff space. It reads as a gap at print
    // size; a single point did not, heads a second apart looked joined.
    static constexpr double kHeadGap = 0.5 * TOVStaffSpace;
    // The x of the unit from the first block that holds it; 0 when none does. The blocks of a bar follow
    // its notes in time, so the block is found by the time of the unit's note.
    static double xPosForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks, const NoteUnit* unit);

    // Where neighbouring units stand closer than a head and kLeastHeadWhite, their heads (and all that
    // hangs on them) are drawn smaller as a whole, just enough for that white, but never below
    // kLeastHeadScale, a little under the size of grace notes (a bar of four sextuplets of sixteenths in a
    // line of four needs that much): smaller heads no longer read as the notes of the bar.
    // Heads that meet even at that size are drawn knocked out of each other. An accidental is drawn at
    // the size of its head, so the size also leaves that white between it and the head (and dots) before
    // it; an accidental that meets them even at the least size is drawn knocked out of them.
    static constexpr double kLeastHeadWhite = 0.5;
    static constexpr double kLeastHeadScale = 0.55;
    // The size for heads of that width at the block's closest step between neighbouring units (and the
    // accidentals that meet even at that size, found by signsMeetForUnitInBlocks).
    TOVNoteHeadSize headSizeForWidth(double headWidth);
    const TOVNoteHeadSize& headSize() const { return headSize_; }
    // The size of the block that holds the unit; full size when none does.
    static TOVNoteHeadSize headSizeForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks,
                                                   const NoteUnit* unit);
    // Whether the block's notes meet even at the least size: heads on heads, or an accidental on the head
    // or dots of the unit before it. Such a run is drawn as well as it can be, and its bar is named crowded.
    bool notesMeet() const;
    // Whether the unit's accidentals meet the head or dots of the unit before it at the block's size.
    static bool signsMeetForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks, const NoteUnit* unit);
    // Whether the two lists of blocks hold the same units and give each the same place, size and signs'
    // meeting (a unit's own kind, which only its own place reads, aside): the notes laid out with one stand
    // as they would with the other.
    static bool placeUnitsAlike(const std::vector<TOVNoteBlockCell>& blocks,
                                const std::vector<TOVNoteBlockCell>& others);

    // Fills the rectangle in a translucent green and frames it, to show the block while debugging.
    void drawWithFrameInView(const platform::Rect& frame, platform::GraphicsContext& ctx) const;

    const std::vector<Note*>& notesArray() const { return notesArray_; }
    platform::Rect frame() const { return frame_; }
    void setFrame(const platform::Rect& frame) { frame_ = frame; }
    double xPitchPerLength() const { return xPitchPerLength_; }
    void setXPitchPerLength(double pitch) { xPitchPerLength_ = pitch; }
    double totalScore() const { return totalScore_; }
    std::uint64_t totalLength() const { return totalLength_; }
    void setTotalLength(std::uint64_t length) { totalLength_ = length; }

private:
    // A unit of the block and the sum of the scores of the units listed before it, made with the totals.
    struct UnitPlace {
        const NoteUnit* unit;
        double scoreBefore;
    };

    // The index of the unit in units_, or units_.size() when the block does not hold it. A block holds a
    // few dozen units at most (a bar of thirty-seconds), so walking them costs about what a hash table
    // would, and keeps no table beside them.
    std::size_t indexOfUnit(const NoteUnit* unit) const;
    // The unit's own score, given its index (units_.size() for a unit outside the block).
    double ownScoreAt(std::size_t index, const NoteUnit* unit) const;
    double xPosForUnitAt(std::size_t index, const NoteUnit* unit) const;
    // The block that holds the unit and the unit's index in it; null when none does.
    static const TOVNoteBlockCell* blockHolding(const std::vector<TOVNoteBlockCell>& blocks,
                                                const NoteUnit* unit, std::size_t& index);

    std::vector<Note*> notesArray_;
    // The time its first note starts at, as the block was made: the blocks of a bar are searched by it.
    std::uint64_t startTiming_ = 0;
    // The units in the block's order, each once.
    std::vector<UnitPlace> units_;
    // Each unit's own score, by the index of units_, where room was made for heads; empty elsewhere, where
    // the table's score holds.
    std::vector<double> ownScore_;
    // Each unit's signs' room (setSignsRoom), by the index of units_; empty where no unit needs any.
    std::vector<double> signsRoom_;
    // Whether each unit's accidentals meet the unit before it at the block's size, by the index of units_;
    // empty where none does.
    std::vector<bool> signsMeet_;
    platform::Rect frame_;
    double xPitchPerLength_ = 0;
    double totalScore_ = 0;
    std::uint64_t totalLength_ = 0;
    TOVNoteHeadSize headSize_;
};
