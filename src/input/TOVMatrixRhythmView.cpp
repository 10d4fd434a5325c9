/*
 * Builds and draws the rhythm grid for one bar: the last beat of the previous bar, the whole bar
 * and the first beat of the next, cut into columns of the chosen rhythm unit. updateAll drops
 * every cell and all gesture state, then runs the steps in the order each needs: first the column
 * count and widths from the total length, then the view size from those, then the cells from each
 * bar's serialized note units. After that it takes the bar areas from the edited bar's first cell
 * and builds the beat lines, then rebuilds tracking, hover and the staff preview. Units the grid
 * cannot edit merge into locked runs, and a missing neighbour shows as grey placeholder columns.
 */
#include "input/TOVMatrixRhythmView.h"

#include "input/TOVMatrixBarView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVUtils.h"
#include "platform/graphics/GraphicsContext.h"

#include <QString>

#include <algorithm>

namespace {

// What the grid of a unit is made of: the ticks of one column, the block that gaps are cut into and that
// open locked runs are topped up to, and the lock states that it edits as slash and rest cells.
struct Member {
    std::uint64_t cellTicks;
    std::uint64_t block;
    bool (*edits)(int lock);
};

// Any unit other than 16th, 32nd and Triplet, UnitSextuplet included, takes the sextuplet member.
// Each member's block is a whole number of its columns: 60/60 = 1, 30/30 = 1, 120/40 = 3, 240/40 =
// 6.
Member memberOfUnit(int unit) {
    switch (unit) {
    case TOVMatrixRhythmView::Unit16th:
        // A 16th grid edits only Lock16th units, which lockTypeFromNoteUnit gives to non-melody
        // units outside tuplets whose timing and duration are multiples of 60.
        return {60, 60, [](int lock) { return lock == TOVMatrixCell::Lock16th; }};
    case TOVMatrixRhythmView::Unit32nd:
        // A gap that is not a multiple of 30 ticks opens a locked run topped up to the next multiple,
        // so that every later column keeps its tick.
        return {30, 30,
                [](int lock) { return lock == TOVMatrixCell::Lock16th || lock == TOVMatrixCell::Lock32nd; }};
    case TOVMatrixRhythmView::UnitTriplet:
        return {40, 120, [](int lock) { return lock == TOVMatrixCell::LockTriplet; }};
    default:
        return {40, 240, [](int lock) { return lock == TOVMatrixCell::LockSextuplet; }};
    }
}

platform::Image loadIcon(const char* name) {
    // A missing resource gives a null image, which iconImageOfBar turns into no icon.
    if (const auto path = TOVUtils::pathForResourceOfType(name, "png")) {
        return platform::Image::fromFile(QString::fromStdString(*path));
    }
    return {};
}

constexpr double kIconSize = 40.0;
// Where the beat marks start below the cells: a barline runs through the row.
constexpr double kBeatMarkTop = 65.0;
// Ordinary column marks start lower still, so barlines (from 0), beat marks and column marks show
// at three heights.
constexpr double kColumnMarkTop = 75.0;

} // namespace

TOVMatrixRhythmView::TOVMatrixRhythmView(const platform::Rect& frame)
    : TOVFlippedView(frame), image4th_(loadIcon("Slash4")), image8th_(loadIcon("Slash8")),
      imageTriple4th_(loadIcon("SlashTriple4")), imageTriple8th_(loadIcon("SlashTriple8")),
      imageSextuple4th_(loadIcon("SlashSextuple4")) {}

void TOVMatrixRhythmView::setBar(Bar* bar) {
    // Setting the same bar again does not rebuild the grid.
    if (bar == bar_) {
        return;
    }
    bar_ = bar;
    if (bar != nullptr) {
        updateAll();
    }
}

void TOVMatrixRhythmView::setRhythmUnit(int unit) {
    // A unit change always rebuilds, also a change to UnitNone, where updateAll leaves an empty
    // grid.
    if (unit == rhythmUnit_) {
        return;
    }
    rhythmUnit_ = unit;
    updateAll();
}

void TOVMatrixRhythmView::updateAll() {
    // The cells are made anew: nothing of a gesture or hover on the old ones carries over.
    hoverCell_.reset();
    hoverCells_.clear();
    dragStartCell_.reset();
    draggingCells_.clear();
    cellsArray_.clear();
    placeholderCells_.clear();
    firstCellThisBar_.reset();
    lastCellThisBar_.reset();
    beatSeparatorPath_ = platform::BezierPath();
    // Without a bar or a unit the cleared state stays: no cells, placeholders or beat lines are
    // drawn.
    if (bar_ != nullptr && rhythmUnit_ != UnitNone) {
        updateCellSize();
        updateViewSize();
        createCells();
        updateRectangleAreas();
        createBeatSeparator();
    }
    removeAllTrackingAreas();
    addTrackingArea(bounds());
    // The pointer may already be over the view, so the hover is found again among the new cells
    // instead of waiting for the next move.
    if (pointer_) {
        setHoverCell(cellAtPoint(*pointer_));
    }
    setNeedsDisplay();
    // The staff preview is rebuilt last, once the grid's own state is complete.
    if (barView_ != nullptr) {
        barView_->updateAll();
    }
}

std::uint64_t TOVMatrixRhythmView::totalRhythmLength() const {
    if (bar_ == nullptr) {
        return 0;
    }
    // The first and the last bar keep the room of the missing neighbour (one beat of their own), so that
    // the grid keeps its size and its cells their places from bar to bar.
    const Bar* previous = bar_->previousBar();
    const Bar* next = bar_->nextBar();
    // Example: a bar of 960 ticks whose neighbours have 240-tick beats gives 960 + 240 + 240 =
    // 1440 ticks.
    return bar_->totalRhythmLength() + (previous != nullptr ? previous : bar_)->length1Beat() +
           (next != nullptr ? next : bar_)->length1Beat();
}

void TOVMatrixRhythmView::updateCellSize() {
    const std::uint64_t total = totalRhythmLength();
    switch (rhythmUnit_) {
    case Unit16th:
        maxCellsNum_ = total / 60;
        cellWidth_ = 20.0;
        spaceWidth_ = 8.0;
        break;
    case Unit32nd:
        maxCellsNum_ = total / 30;
        cellWidth_ = 10.0;
        spaceWidth_ = 4.0;
        break;
    default:
        // Triplet and sextuplet columns both stand for 40 ticks, so 1440 ticks give 36 columns,
        // where a 16th grid gives 24 and a 32nd grid 48.
        maxCellsNum_ = total * 3 / 120;
        cellWidth_ = 40.0 / 3.0;
        spaceWidth_ = 16.0 / 3.0;
        break;
    }
}

void TOVMatrixRhythmView::updateViewSize() {
    const double total = static_cast<double>(totalRhythmLength());
    // 14 points per 30 ticks less the last gap, and the margin on either side.
    setFrameSize({total * 10.0 / 30.0 + total * 4.0 / 30.0 - 1.0 + 2 * kMargin, frame().height()});
    const double cells = static_cast<double>(maxCellsNum_);
    cellsRect_ =
        platform::Rect(kMargin, kCellsTop, cellWidth_ * cells + spaceWidth_ * (cells - 1.0), kCellHeight);
}

std::uint64_t TOVMatrixRhythmView::numberOfCellsFromLength(std::uint64_t length) const {
    switch (rhythmUnit_) {
    case Unit16th:
        // Column counts round down: 90 ticks on a 16th grid are 1 column.
        return length / 60;
    case Unit32nd:
        return length / 30;
    case UnitTriplet:
        return length * 3 / 120;
    case UnitSextuplet:
        return length * 6 / 240;
    default:
        return 0;
    }
}

std::uint64_t TOVMatrixRhythmView::lengthFromNumberOfCells(std::uint64_t cells) const {
    switch (rhythmUnit_) {
    case Unit16th:
        return cells * 60;
    case Unit32nd:
        return cells * 30;
    case UnitTriplet:
        // The inverse of numberOfCellsFromLength, e.g. 5 triplet columns are 5 × 120 / 3 = 200
        // ticks; multiplying before dividing keeps whole columns exact.
        return cells * 120 / 3;
    case UnitSextuplet:
        return cells * 240 / 6;
    default:
        return 0;
    }
}

int TOVMatrixRhythmView::lockTypeFromNoteUnit(const NoteUnit* unit) {
    if (unit == nullptr) {
        return TOVMatrixCell::LockNone;
    }
    const int kind = unit->kind();
    const bool rhythm = kind == NoteUnit::KindRest || kind == NoteUnit::KindSlash;
    // Inside tuplet groups a melody unit locks as melody, rest and slash units get the group's own
    // lock, and any other kind stays unlocked.
    switch (unit->group()) {
    case NoteUnit::GroupTriplet:
        return kind == NoteUnit::KindMelody ? TOVMatrixCell::LockMelody
                                            : (rhythm ? TOVMatrixCell::LockTriplet : TOVMatrixCell::LockNone);
    case NoteUnit::GroupSextuplet:
        return kind == NoteUnit::KindMelody
                   ? TOVMatrixCell::LockMelody
                   : (rhythm ? TOVMatrixCell::LockSextuplet : TOVMatrixCell::LockNone);
    default:
        break;
    }
    // Outside tuplets, melody and beat-length units lock as melody; the others are 32nd or 16th
    // depending on whether both timing and duration fall on 60-tick steps, e.g. timing 90 gives
    // Lock32nd.
    if (kind == NoteUnit::KindMelody || unit->isBeatLength()) {
        return TOVMatrixCell::LockMelody;
    }
    if (unit->timing() % 60 != 0 || unit->duration() % 60 != 0) {
        return TOVMatrixCell::Lock32nd;
    }
    return TOVMatrixCell::Lock16th;
}

std::vector<TOVMatrixRhythmView::Segment> TOVMatrixRhythmView::serializeNoteUnitsOfBar(const Bar* bar) {
    std::vector<Segment> segments;
    if (bar == nullptr) {
        return segments;
    }
    std::uint64_t p = 0;
    for (const Note* note : bar->noteArray()) {
        const NoteUnit* first = note->firstUnit();
        // A note that starts after the current position leaves a gap, which becomes a segment with
        // no unit.
        if (first != nullptr && first->timing() > p) {
            segments.push_back({nullptr, first->timing() - p});
            p = first->timing();
        }
        for (NoteUnit* unit : note->unitArray()) {
            segments.push_back({unit, unit->duration()});
        }
        // The position moves by the note's duration, not by the sum of its units' segments.
        p += note->duration();
    }
    // The bar's tail after the last note is a gap too, e.g. a 960-tick bar whose notes end at 480
    // gets a 480-tick gap segment.
    if (p < bar->totalRhythmLength()) {
        segments.push_back({nullptr, bar->totalRhythmLength() - p});
    }
    return segments;
}

TOVMatrixRhythmView::Cells TOVMatrixRhythmView::createCellsOfBar(Bar* bar) const {
    Cells cells;
    if (bar == nullptr || bar_ == nullptr) {
        return cells;
    }
    const std::uint64_t total = bar->totalRhythmLength();
    const std::uint64_t beat = bar->length1Beat();
    std::uint64_t start = 0;
    std::uint64_t end = total;
    // Only the previous bar's last beat and the next bar's first beat are cut into cells, e.g. a
    // 960-tick previous bar with 240-tick beats keeps ticks 720 to 960; a bar shorter than a beat
    // keeps all of it.
    if (bar != bar_ && bar == bar_->previousBar()) {
        start = total > beat ? total - beat : 0;
    } else if (bar != bar_) {
        end = std::min(beat, total);
    }
    const Member member = memberOfUnit(rhythmUnit_);
    const double pitch = cellWidth_ + spaceWidth_;
    std::uint64_t column = 0;
    // Each cell is at least one column wide even when its length rounds down to no column, but the
    // column counter advances only by the length's whole columns. x is counted from start, e.g.
    // column 2 of a 16th grid in that previous bar gives 120 + 720 = 840.
    const auto make = [&](std::uint64_t length, int kind, int lock, NoteUnit* unit) {
        const std::uint64_t n = std::max<std::uint64_t>(numberOfCellsFromLength(length), 1);
        auto cell = std::make_shared<TOVMatrixCell>(platform::Rect(
            static_cast<double>(column) * pitch + kMargin, kCellsTop,
            static_cast<double>(n) * cellWidth_ + static_cast<double>(n - 1) * spaceWidth_, kCellHeight));
        cell->setKind(kind);
        cell->setLockState(lock);
        cell->setLength(length);
        cell->setBar(bar);
        cell->setUnit(unit);
        cell->setX(lengthFromNumberOfCells(column) + start);
        cells.push_back(std::move(cell));
        column += numberOfCellsFromLength(length);
    };

    std::uint64_t p = 0;
    // The open locked run: its ticks and its lock state.
    std::uint64_t run = 0;
    int runLock = TOVMatrixCell::LockNone;
    for (const Segment& segment : serializeNoteUnitsOfBar(bar)) {
        if (p >= end) {
            break;
        }
        // Segments are clipped to the kept range; segments wholly before it are skipped but still
        // move p.
        const std::uint64_t from = std::max(p, start);
        const std::uint64_t to = std::min(p + segment.length, end);
        p += segment.length;
        if (to <= from) {
            continue;
        }
        std::uint64_t len = to - from;
        // The open run is topped up to a whole block from what follows.
        if (run != 0 && run % member.block != 0) {
            const std::uint64_t lacking = member.block - run % member.block;
            const std::uint64_t taken = std::min(lacking, len);
            run += taken;
            len -= taken;
        }
        if (len == 0) {
            continue;
        }
        const int lock = lockTypeFromNoteUnit(segment.unit);
        // A whole-block run is closed into one locked empty cell when the next segment has another
        // lock or is editable; a run followed by the same uneditable lock keeps growing.
        if (runLock != TOVMatrixCell::LockNone && (runLock != lock || member.edits(lock)) &&
            run % member.block == 0) {
            make(run, TOVMatrixCell::KindEmpty, runLock, nullptr);
            run = 0;
            runLock = TOVMatrixCell::LockNone;
        }
        if (lock == TOVMatrixCell::LockNone) {
            // A gap gives empty cells only for whole blocks, e.g. 200 ticks on a triplet grid give
            // 1 × 3 = 3 cells of 40 ticks, and the 80 left over open a run marked Lock32nd.
            const std::uint64_t count = len / member.block * (member.block / member.cellTicks);
            for (std::uint64_t i = 0; i < count; ++i) {
                make(member.cellTicks, TOVMatrixCell::KindEmpty, TOVMatrixCell::LockNone, nullptr);
            }
            if (len % member.block != 0) {
                run += len % member.block;
                runLock = TOVMatrixCell::Lock32nd;
            }
        } else if (member.edits(lock)) {
            // An editable unit becomes one cell over its whole length, spanning several columns
            // when it is longer than one.
            make(len,
                 segment.unit->kind() == NoteUnit::KindRest ? TOVMatrixCell::KindRest
                                                            : TOVMatrixCell::KindSlash,
                 TOVMatrixCell::LockNone, segment.unit);
        } else {
            // An uneditable unit joins the open run and the run takes its lock, so the last lock
            // wins.
            run += len;
            runLock = lock;
        }
    }
    // A run still open at the end of the range is emitted even if it is not a whole block.
    if (runLock != TOVMatrixCell::LockNone) {
        make(run, TOVMatrixCell::KindEmpty, runLock, nullptr);
    }
    return cells;
}

void TOVMatrixRhythmView::createCells() {
    cellsArray_.reserve(maxCellsNum_);
    placeholderCells_.clear();
    double x = kMargin;
    // The three ranges are laid out left to right from the margin, each cell placed one gap after
    // the previous cell's right edge, replacing the x that createCellsOfBar gave it.
    for (Bar* bar : {bar_->previousBar(), bar_, bar_->nextBar()}) {
        if (bar == nullptr) {
            // The missing neighbour's columns stay, empty and out of use.
            for (std::uint64_t i = 0; i < columnsOfRange(nullptr, true); ++i) {
                placeholderCells_.emplace_back(x, kCellsTop, cellWidth_, kCellHeight);
                x += cellWidth_ + spaceWidth_;
            }
            continue;
        }
        Cells cells = createCellsOfBar(bar);
        for (const Cell& cell : cells) {
            platform::Rect frame = cell->frame();
            frame.origin.x = x;
            cell->setFrame(frame);
            x = frame.maxX() + spaceWidth_;
        }
        // The edited bar's first and last cells are kept for the bar areas computed next; an
        // edited bar that yields no cells leaves them null.
        if (bar == bar_ && !cells.empty()) {
            firstCellThisBar_ = cells.front();
            lastCellThisBar_ = cells.back();
        }
        cellsArray_.insert(cellsArray_.end(), cells.begin(), cells.end());
    }
}

std::uint64_t TOVMatrixRhythmView::columnsOfRange(const Bar* bar, bool neighbour) const {
    if (bar == nullptr) {
        // A missing neighbour keeps the room of one beat of the bar being edited.
        return neighbour && bar_ != nullptr ? numberOfCellsFromLength(bar_->length1Beat()) : 0;
    }
    // A present neighbour counts one beat of its own; the edited bar counts its whole length.
    return numberOfCellsFromLength(neighbour ? bar->length1Beat() : bar->totalRhythmLength());
}

void TOVMatrixRhythmView::updateRectangleAreas() {
    const double pitch = cellWidth_ + spaceWidth_;
    const double h = frame().height();
    const Bar* previous = bar_->previousBar();
    // Without a first cell, the edited bar's area starts after the previous range's columns, which
    // are one beat of the neighbour, or of the edited bar when there is no neighbour.
    const double thisX = firstCellThisBar_ != nullptr
                             ? firstCellThisBar_->frame().x()
                             : kMargin + static_cast<double>(columnsOfRange(previous, true)) * pitch;
    rectForThisBar_ = platform::Rect(thisX, 0, static_cast<double>(columnsOfRange(bar_, false)) * pitch, h);
    if (previous != nullptr) {
        const double width = static_cast<double>(columnsOfRange(previous, false)) * pitch;
        // The previous bar's area ends where the edited bar's begins and is as wide as that whole
        // bar, not just its shown beat.
        rectForPreviousBar_ = platform::Rect(thisX - width, 0, width, h);
    }
    // The next bar's area starts at the edited bar's right edge and is as wide as the whole next
    // bar.
    if (const Bar* next = bar_->nextBar()) {
        rectForNextBar_ = platform::Rect(rectForThisBar_.maxX(), 0,
                                         static_cast<double>(columnsOfRange(next, false)) * pitch, h);
    }
}

void TOVMatrixRhythmView::createBeatSeparator() {
    beatSeparatorPath_ = platform::BezierPath();
    beatSeparatorPath_.setLineWidth(0.5);
    const double pitch = cellWidth_ + spaceWidth_;
    const double bottom = frame().height() - 5.0;
    double x = kMargin;
    const struct {
        const Bar* bar;
        bool neighbour;
        bool barline;
    } ranges[] = {{bar_->previousBar(), true, false}, {bar_, false, true}, {bar_->nextBar(), true, true}};
    for (const auto& range : ranges) {
        const std::uint64_t columns = columnsOfRange(range.bar, range.neighbour);
        const std::uint64_t perBeat =
            numberOfCellsFromLength((range.bar != nullptr ? range.bar : bar_)->length1Beat());
        for (std::uint64_t i = 0; i < columns; ++i, x += pitch) {
            double top = kColumnMarkTop;
            // Marks sit at each column's left edge, e.g. on a 16th grid with 240-tick beats
            // perBeat is 4, so columns 4 and 8 get beat marks and the others column marks; a
            // perBeat of 0 makes every mark a beat mark.
            if (i == 0 && range.barline) {
                top = 0.0;
            } else if (perBeat == 0 || i % perBeat == 0) {
                top = kBeatMarkTop;
            }
            beatSeparatorPath_.moveTo({x, top});
            beatSeparatorPath_.lineTo({x, bottom});
        }
    }
}

const platform::Image* TOVMatrixRhythmView::iconImageOfBar(const Bar* bar) const {
    // A beat of 240 ticks, or no bar, picks the Slash4 or SlashTriple4 image and any other beat
    // the 8 one; sextuplets always use SlashSextuple4.
    const bool quarterBeat = bar == nullptr || bar->length1Beat() == 240;
    const platform::Image* image = nullptr;
    switch (rhythmUnit_) {
    case Unit16th:
    case Unit32nd:
        image = quarterBeat ? &image4th_ : &image8th_;
        break;
    case UnitTriplet:
        image = quarterBeat ? &imageTriple4th_ : &imageTriple8th_;
        break;
    case UnitSextuplet:
        image = &imageSextuple4th_;
        break;
    default:
        return nullptr;
    }
    return image->isNull() ? nullptr : image;
}

// The beat lines are stroked before the cells, so cells draw over them wherever they overlap;
// icons come last, above everything.
void TOVMatrixRhythmView::drawRect(const platform::Rect&, platform::GraphicsContext& ctx) {
    const platform::Rect area = bounds();
    ctx.setFillColor(platform::Color::white());
    ctx.fillRect(area);
    ctx.setFillColor(platform::Color::black());
    ctx.frameRect(area, 1.0);
    ctx.setStrokeColor(platform::Color::black());
    ctx.strokePath(beatSeparatorPath_);
    for (const Cell& cell : cellsArray_) {
        cell->drawWithFrame(ctx);
    }
    // The columns of a missing neighbour: outlined in grey, taking nothing.
    ctx.setStrokeColor(platform::Color::fromWhite(0.75));
    for (const platform::Rect& place : placeholderCells_) {
        platform::BezierPath outline = platform::BezierPath::withRect(place);
        outline.setLineWidth(1.0);
        ctx.strokePath(outline);
    }
    drawIcons(ctx);
}

void TOVMatrixRhythmView::drawIcons(platform::GraphicsContext& ctx) const {
    if (bar_ == nullptr || rhythmUnit_ == UnitNone) {
        return;
    }
    const double pitch = cellWidth_ + spaceWidth_;
    // 16th and 32nd grids start their icons at x 10 instead of at the margin.
    double x = rhythmUnit_ == Unit16th || rhythmUnit_ == Unit32nd ? 10.0 : kMargin;
    const struct {
        const Bar* bar;
        bool neighbour;
    } ranges[] = {{bar_->previousBar(), true}, {bar_, false}, {bar_->nextBar(), true}};
    for (const auto& range : ranges) {
        const std::uint64_t columns = columnsOfRange(range.bar, range.neighbour);
        const std::uint64_t perBeat =
            range.bar != nullptr ? numberOfCellsFromLength(range.bar->length1Beat()) : 0;
        // A missing neighbour's room has no beat icon.
        const platform::Image* icon = range.bar != nullptr ? iconImageOfBar(range.bar) : nullptr;
        // One 40-point icon goes at the top of each beat's first column; a missing neighbour's
        // columns still move x, so the later icons keep their places.
        for (std::uint64_t i = 0; i < columns; ++i, x += pitch) {
            if (icon != nullptr && (perBeat == 0 || i % perBeat == 0)) {
                ctx.drawImage(*icon, platform::Rect(x, 0.0, kIconSize, kIconSize));
            }
        }
    }
}
