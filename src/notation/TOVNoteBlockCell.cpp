#include "notation/TOVNoteBlockCell.h"

#include "model/Note.h"
#include "model/NoteUnit.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

TOVNoteBlockCell::TOVNoteBlockCell(std::vector<Note*> notesArray) : notesArray_(std::move(notesArray)) {
    startTiming_ = notesArray_.empty() ? 0 : notesArray_.front()->timing();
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

void TOVNoteBlockCell::setSignsRoom(const Reach& reachLeft, const Reach& reachRight) {
    std::vector<double>().swap(signsRoom_);
    if (!reachLeft || !reachRight || units_.size() < 2) {
        return;
    }
    // Most blocks have no accidental at all: the list is made, and the dots before an accidental are
    // measured, only at a unit that needs room.
    for (std::size_t i = 0; i + 1 < units_.size(); ++i) {
        if (const double left = reachLeft(units_[i + 1].unit); left > 0) {
            if (signsRoom_.empty()) {
                signsRoom_.assign(units_.size(), 0.0);
            }
            signsRoom_[i] = reachRight(units_[i].unit) + left;
        }
    }
}

bool TOVNoteBlockCell::makeRoomForHeads(double meeting, double least, double headWidth) {
    const double width = frame_.width();
    const std::size_t n = units_.size();
    if (n < 2) {
        return false;
    }
    if (!(totalScore_ > 0) || !(width > 0)) {
        return true;
    }
    const auto signsRoom = [this](std::size_t i) { return i < signsRoom_.size() ? signsRoom_[i] : 0.0; };
    bool meet = false;
    double x = xPosForUnitAt(0, units_.front().unit);
    for (std::size_t i = 0; i + 1 < n && !meet; ++i) {
        const double next = xPosForUnitAt(i + 1, units_[i + 1].unit);
        meet = next - x < meeting + signsRoom(i);
        x = next;
    }
    if (!meet) {
        return false;
    }
    // The least share of each unit: room for its head and for the accidentals after it.
    std::vector<double> leastOf(n, least);
    double leastTotal = 0;
    for (std::size_t i = 0; i < n; ++i) {
        leastOf[i] += signsRoom(i);
        leastTotal += leastOf[i];
    }
    std::vector<double> share(n, width / static_cast<double>(n));
    if (leastTotal < width) {
        // Shares in points: those that would fall below their least are held at it, and the rest of the
        // width goes to the others by their scores, until no share falls below its least.
        std::vector<bool> held(n, false);
        for (bool changed = true; changed;) {
            changed = false;
            double free = width;
            double freeScore = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (held[i]) {
                    free -= leastOf[i];
                } else {
                    freeScore += scoreOfUnit(units_[i].unit);
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                share[i] =
                    held[i] || !(freeScore > 0) ? leastOf[i] : scoreOfUnit(units_[i].unit) / freeScore * free;
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (!held[i] && share[i] < leastOf[i]) {
                    held[i] = true;
                    changed = true;
                }
            }
        }
    } else if (!signsRoom_.empty() && headWidth > 0) {
        // Not the room for that: the heads will be drawn smaller, and the accidentals with them. Each unit
        // takes what its head and the accidentals after it take at one size, with kLeastHeadWhite between,
        // so that all of them clear at the largest size the frame has room for.
        double inkTotal = 0;
        double signsTotal = 0;
        for (std::size_t i = 0; i < n; ++i) {
            inkTotal += headWidth + signsRoom(i);
            signsTotal += signsRoom(i);
        }
        const double white = kLeastHeadWhite * static_cast<double>(n);
        const double size = (width - white) / inkTotal;
        const double heads = kLeastHeadScale * headWidth + kLeastHeadWhite;
        if (size >= kLeastHeadScale) {
            for (std::size_t i = 0; i < n; ++i) {
                share[i] = size * (headWidth + signsRoom(i)) + kLeastHeadWhite;
            }
        } else if (const double free = width - heads * static_cast<double>(n); free > 0 && signsTotal > 0) {
            // Below the least size: the heads at it, clear of each other, and what is left to the
            // accidentals by the room they would take.
            for (std::size_t i = 0; i < n; ++i) {
                share[i] = heads + free * signsRoom(i) / signsTotal;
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
    return true;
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
                                      double height, double headWidth, const Reach& reachLeft,
                                      const Reach& reachRight) {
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
            block.setSignsRoom(reachLeft, reachRight);
            // Units that all stand a head and kHeadGap apart (and their accidentals' room) leave more
            // than kLeastHeadWhite between heads and accidentals: full size, without a second walk.
            static_assert(kHeadGap > kLeastHeadWhite);
            if (block.makeRoomForHeads(headWidth + kHeadGap, headWidth + kHeadGap, headWidth)) {
                block.headSize_ = block.headSizeForWidth(headWidth);
            }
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
        const auto after =
            std::upper_bound(blocks.begin(), blocks.end(), note->timing(),
                             [](std::uint64_t timing, const TOVNoteBlockCell& block) {
                                 return !block.notesArray().empty() && timing < block.startTiming_;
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
    // Most bars set every block at full size: then no unit's block need be looked for.
    if (std::all_of(blocks.begin(), blocks.end(),
                    [](const TOVNoteBlockCell& block) { return block.headSize_ == TOVNoteHeadSize{}; })) {
        return TOVNoteHeadSize{};
    }
    std::size_t index = 0;
    const TOVNoteBlockCell* block = blockHolding(blocks, unit, index);
    return block ? block->headSize() : TOVNoteHeadSize{};
}

bool TOVNoteBlockCell::signsMeetForUnitInBlocks(const std::vector<TOVNoteBlockCell>& blocks,
                                                const NoteUnit* unit) {
    std::size_t index = 0;
    const TOVNoteBlockCell* block = blockHolding(blocks, unit, index);
    return block && index < block->signsMeet_.size() && block->signsMeet_[index];
}

bool TOVNoteBlockCell::notesMeet() const {
    return headSize_.knockout || std::find(signsMeet_.begin(), signsMeet_.end(), true) != signsMeet_.end();
}

bool TOVNoteBlockCell::placeUnitsAlike(const std::vector<TOVNoteBlockCell>& blocks,
                                       const std::vector<TOVNoteBlockCell>& others) {
    const auto alike = [](const TOVNoteBlockCell& a, const TOVNoteBlockCell& b) {
        return a.frame_ == b.frame_ && a.totalScore_ == b.totalScore_ && a.headSize_ == b.headSize_ &&
               a.ownScore_ == b.ownScore_ && a.signsMeet_ == b.signsMeet_ &&
               std::equal(a.units_.begin(), a.units_.end(), b.units_.begin(), b.units_.end(),
                          [](const UnitPlace& x, const UnitPlace& y) {
                              return x.unit == y.unit && x.scoreBefore == y.scoreBefore;
                          });
    };
    return std::equal(blocks.begin(), blocks.end(), others.begin(), others.end(), alike);
}

TOVNoteHeadSize TOVNoteBlockCell::headSizeForWidth(double headWidth) {
    TOVNoteHeadSize size;
    std::vector<bool>().swap(signsMeet_);
    if (!(headWidth > 0) || units_.size() < 2) {
        return size;
    }
    // The size each neighbouring pair has room for: its heads, and the head (and dots) of the first with
    // the accidentals of the second, each with kLeastHeadWhite between them.
    std::vector<double> signsFit(units_.size(), std::numeric_limits<double>::infinity());
    double headsFit = std::numeric_limits<double>::infinity();
    double fit = headsFit;
    double x = xPosForUnitAt(0, units_.front().unit);
    for (std::size_t i = 0; i + 1 < units_.size(); ++i) {
        const double next = xPosForUnitAt(i + 1, units_[i + 1].unit);
        const double white = next - x - kLeastHeadWhite;
        headsFit = std::min(headsFit, white / headWidth);
        if (i < signsRoom_.size() && signsRoom_[i] > 0) {
            signsFit[i + 1] = white / (headWidth + signsRoom_[i]);
            fit = std::min(fit, signsFit[i + 1]);
        }
        x = next;
    }
    fit = std::min(fit, headsFit);
    if (fit >= 1) {
        return size;
    }
    // Spacing made for the least size may come out a rounding below it.
    constexpr double kRounding = 1e-9;
    size.scale = std::max(fit, kLeastHeadScale);
    size.knockout = headsFit < kLeastHeadScale - kRounding;
    if (fit < kLeastHeadScale - kRounding) {
        signsMeet_.resize(units_.size());
        for (std::size_t i = 0; i < units_.size(); ++i) {
            signsMeet_[i] = signsFit[i] < kLeastHeadScale - kRounding;
        }
    }
    return size;
}
