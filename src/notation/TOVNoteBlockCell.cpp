#include "notation/TOVNoteBlockCell.h"

#include "model/Note.h"
#include "model/NoteUnit.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

TOVNoteBlockCell::TOVNoteBlockCell(std::vector<Note*> notesArray) : notesArray_(std::move(notesArray)) {
    updateTotalScore();
}

double TOVNoteBlockCell::coefficientXForUnitLength(std::uint64_t length) {
    switch (length) {
    case 30:
        return 1.2;
    case 60:
        return 1.4;
    case 90:
        return 1.6;
    case 120:
        return 2.0;
    case 180:
        return 2.4;
    case 210:
        return 2.8;
    case 240:
        return 4.0;
    case 360:
        return 6.0;
    case 420:
        return 7.0;
    case 480:
        return 8.0;
    case 720:
        return 9.0;
    case 840:
        return 10.0;
    case 960:
        return 16.0;
    default:
        return 1.0;
    }
}

double TOVNoteBlockCell::paddingRatioForRestForUnitLength(std::uint64_t length) {
    switch (length) {
    case 120:
    case 180:
    case 210:
        return 0.1;
    case 240:
    case 360:
    case 420:
    case 480:
    case 720:
    case 840:
        return 0.15;
    case 960:
        return 0.45;
    default:
        return 0.0;
    }
}

double TOVNoteBlockCell::paddingRatioForNoteForUnitLength(std::uint64_t length) {
    // A whole note sits near the front of its share; a whole rest is centred in the bar by custom.
    return length == 960 ? 0.05 : paddingRatioForRestForUnitLength(length);
}

double TOVNoteBlockCell::scoreOfUnit(const NoteUnit* unit) {
    if (!unit) {
        return 0.0;
    }
    // A tuplet member's length is the span of its whole group, which its members share by their own
    // lengths: a quarter beside an eighth under one "3" takes two thirds.
    const std::uint64_t span = unit->type() & NoteUnit::LengthMask;
    const double c = coefficientXForUnitLength(span);
    const std::uint32_t group = unit->group();
    if (group != NoteUnit::GroupSextuplet && group != NoteUnit::GroupTriplet) {
        return c;
    }
    const std::uint64_t own = unit->duration();
    if (span > 0 && own > 0 && own <= span) {
        return c * static_cast<double>(own) / static_cast<double>(span);
    }
    return group == NoteUnit::GroupSextuplet ? c / 6 : c / 3;
}

void TOVNoteBlockCell::updateTotalScore() {
    double score = 0;
    std::uint64_t length = 0;
    std::vector<double>().swap(ownScore_);
    // Sized for every listed unit at once, so that the block keeps no spare room that growing by doubling
    // would leave (a unit listed twice, which is rare, leaves one place unused).
    std::size_t listed = 0;
    for (const Note* note : notesArray_) {
        listed += note->sortedUnits().size();
    }
    units_.clear();
    if (listed != units_.capacity()) {
        std::vector<UnitPlace>().swap(units_);
        units_.reserve(listed);
    }
    for (const Note* note : notesArray_) {
        for (const NoteUnit* unit : note->sortedUnits()) {
            // A unit listed twice keeps its first place.
            if (indexOfUnit(unit) == units_.size()) {
                units_.push_back(UnitPlace{unit, score});
            }
            score += scoreOfUnit(unit);
        }
        length += note->duration();
    }
    totalScore_ = score;
    setTotalLength(length);
}

std::size_t TOVNoteBlockCell::indexOfUnit(const NoteUnit* unit) const {
    std::size_t i = 0;
    while (i < units_.size() && units_[i].unit != unit) {
        ++i;
    }
    return i;
}

double TOVNoteBlockCell::ownScoreAt(std::size_t index, const NoteUnit* unit) const {
    return index < ownScore_.size() ? ownScore_[index] : scoreOfUnit(unit);
}

bool TOVNoteBlockCell::doesIncludeUnit(const NoteUnit* unit) const {
    return unit && indexOfUnit(unit) < units_.size();
}

double TOVNoteBlockCell::scoreForUnit(const NoteUnit* unit) const {
    const std::size_t index = indexOfUnit(unit);
    return index < units_.size() ? units_[index].scoreBefore : 0.0;
}

double TOVNoteBlockCell::widthForUnit(const NoteUnit* unit) const {
    // A block is only made for a run of at least one unit, whose score is never 0; an empty block that
    // is asked anyway gives no width rather than a division by zero.
    if (totalScore_ <= 0) {
        return 0.0;
    }
    return ownScoreAt(indexOfUnit(unit), unit) / totalScore_ * frame_.width();
}

void TOVNoteBlockCell::makeRoomForHeads(double meeting, double least) {
    const double width = frame_.width();
    const std::size_t n = units_.size();
    if (n < 2 || !(totalScore_ > 0) || !(width > 0)) {
        return;
    }
    bool meet = false;
    double x = xPosForUnitAt(0, units_.front().unit);
    for (std::size_t i = 0; i + 1 < n && !meet; ++i) {
        const double next = xPosForUnitAt(i + 1, units_[i + 1].unit);
        meet = next - x < meeting;
        x = next;
    }
    if (!meet) {
        return;
    }
    // Shares in points: those that would fall below the least are held at it, and the rest of the width
    // goes to the others by their scores, until no share falls below it.
    std::vector<double> share(n, width / static_cast<double>(n));
    if (least * static_cast<double>(n) < width) {
        std::vector<bool> held(n, false);
        for (bool changed = true; changed;) {
            changed = false;
            double free = width;
            double freeScore = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (held[i]) {
                    free -= least;
                } else {
                    freeScore += scoreOfUnit(units_[i].unit);
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                share[i] =
                    held[i] || !(freeScore > 0) ? least : scoreOfUnit(units_[i].unit) / freeScore * free;
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (!held[i] && share[i] < least) {
                    held[i] = true;
                    changed = true;
                }
            }
        }
    }
    // Back to scores of the same total, so that places and widths follow from them as before. The shares
    // become the own scores in place.
    double before = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double score = share[i] / width * totalScore_;
        share[i] = score;
        units_[i].scoreBefore = before;
        before += score;
    }
    ownScore_ = std::move(share);
}

double TOVNoteBlockCell::xPosForUnit(const NoteUnit* unit) const {
    return xPosForUnitAt(indexOfUnit(unit), unit);
}

double TOVNoteBlockCell::xPosForUnitAt(std::size_t index, const NoteUnit* unit) const {
    double x = frame_.x();
    if (totalScore_ > 0) {
        x += (index < units_.size() ? units_[index].scoreBefore : 0.0) / totalScore_ * frame_.width();
    }
    if (!unit) {
        return x;
    }
    const std::uint64_t n = unit->type() & NoteUnit::LengthMask;
    const Note* note = unit->note();
    if (n >= 120 && note && note->isSingle()) {
        // The same width as widthForUnit gives, without looking the unit up again.
        const double width = totalScore_ <= 0 ? 0.0 : ownScoreAt(index, unit) / totalScore_ * frame_.width();
        if (unit->group() == NoteUnit::GroupRest) {
            x += width * paddingRatioForRestForUnitLength(n);
        } else if (unit->group() == NoteUnit::GroupNote) {
            x += width * paddingRatioForNoteForUnitLength(n);
        }
    }
    return x;
}

void TOVNoteBlockCell::drawWithFrameInView(const platform::Rect& frame,
                                           platform::GraphicsContext& ctx) const {
    ctx.saveGraphicsState();
    ctx.setFillColor(platform::Color{0.77, 0.86, 0.65, 0.5});
    ctx.fillRect(frame);
    ctx.setFillColor(platform::Color{0.67, 0.76, 0.55, 0.5});
    ctx.frameRect(frame, 1.0);
    ctx.restoreGraphicsState();
}

std::vector<TOVNoteBlockCell>
TOVNoteBlockCell::blocksFromNoteArray(const std::vector<Note*>& noteArray, double xPitchPerLength,
                                      const std::function<double(const NoteUnit*)>& xPosForUnitInGridMode,
                                      double height, double headWidth) {
    std::vector<TOVNoteBlockCell> blocks;
    std::vector<Note*> run;
    const auto closeRun = [&] {
        if (run.empty()) {
            return;
        }
        TOVNoteBlockCell block(run);
        block.setXPitchPerLength(xPitchPerLength);
        const double x = xPosForUnitInGridMode ? xPosForUnitInGridMode(run.front()->firstUnit()) : 0.0;
        block.setFrame(
            platform::Rect{x, 0, static_cast<double>(block.totalLength()) * xPitchPerLength, height});
        if (headWidth > 0) {
            block.makeRoomForHeads(headWidth + kHeadGap, headWidth + kHeadGap);
            block.headSize_ = block.headSizeForWidth(headWidth);
        }
        blocks.push_back(std::move(block));
        run.clear();
    };
    std::uint64_t expected = 0;
    for (Note* note : noteArray) {
        // A note without units takes no room (and has no first unit to place a block by).
        if (!note || !note->firstUnit()) {
            continue;
        }
        if (note->timing() != expected) {
            closeRun();
            expected = note->timing();
        }
        expected += note->duration();
        run.push_back(note);
    }
    closeRun();
    return blocks;
}

const TOVNoteBlockCell* TOVNoteBlockCell::blockHolding(const std::vector<TOVNoteBlockCell>& blocks,
                                                       const NoteUnit* unit, std::size_t& index) {
    // No block holds the null unit.
    if (!unit) {
        return nullptr;
    }
    if (const Note* note = unit->note()) {
        // The last block that starts no later than the note, when the blocks are in time order.
        const auto after = std::upper_bound(blocks.begin(), blocks.end(), note->timing(),
                                            [](std::uint64_t timing, const TOVNoteBlockCell& block) {
                                                return !block.notesArray().empty() &&
                                                       timing < block.notesArray().front()->timing();
                                            });
        if (after != blocks.begin()) {
            const TOVNoteBlockCell& block = *std::prev(after);
            if (index = block.indexOfUnit(unit); index < block.units_.size()) {
                return &block;
            }
        }
    }
    // Blocks out of time order (notes that overlap): look through them all.
    for (const TOVNoteBlockCell& block : blocks) {
        if (index = block.indexOfUnit(unit); index < block.units_.size()) {
            return &block;
        }
    }
    return nullptr;
}

double TOVNoteBlockCell::xPosForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks,
                                             const NoteUnit* unit) {
    std::size_t index = 0;
    const TOVNoteBlockCell* block = blockHolding(blocks, unit, index);
    return block ? block->xPosForUnitAt(index, unit) : 0.0;
}

TOVNoteHeadSize TOVNoteBlockCell::headSizeForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks,
                                                          const NoteUnit* unit) {
    std::size_t index = 0;
    const TOVNoteBlockCell* block = blockHolding(blocks, unit, index);
    return block ? block->headSize() : TOVNoteHeadSize{};
}

TOVNoteHeadSize TOVNoteBlockCell::headSizeForWidth(double headWidth) const {
    TOVNoteHeadSize size;
    if (!(headWidth > 0) || units_.size() < 2) {
        return size;
    }
    double step = std::numeric_limits<double>::infinity();
    double x = xPosForUnitAt(0, units_.front().unit);
    for (std::size_t i = 1; i < units_.size(); ++i) {
        const double next = xPosForUnitAt(i, units_[i].unit);
        step = std::min(step, next - x);
        x = next;
    }
    if (step >= headWidth + kLeastHeadWhite) {
        return size;
    }
    const double fits = (step - kLeastHeadWhite) / headWidth;
    size.scale = std::max(fits, kLeastHeadScale);
    size.knockout = fits < kLeastHeadScale;
    return size;
}
