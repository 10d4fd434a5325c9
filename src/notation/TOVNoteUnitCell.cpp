/*
 * Lays out and draws one note unit: a tone cell per tone (or a single rest cell), the stem and the
 * ledger lines. updateCell rebuilds the sub-cells, sets each head at its level and normalises the
 * unit so that the highest of heads and stem starts at y 0. addPoleWithLength adds the stem
 * afterwards and normalises again, and extendPoleLength lengthens it. The stem is held only as two
 * corners (Pole) and is traced into a reused thread-local path when drawn. Selection lives both in
 * each cell's selected flag and in selectedCellArray_, which clearOldCells empties along with the
 * cells.
 */
#include "notation/TOVNoteUnitCell.h"

#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteRestCell.h"
#include "notation/TOVNoteSlashCell.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Stem width in frame units; xPosPole sets the stem 0.3 inside the edge of the head it starts
// from.
constexpr double kPoleWidth = 0.6;
// Ledger-line thickness at the standard pitch TOVLevelPitch; drawSupplementalLine scales it by the
// note view's level pitch.
constexpr double kLedgerLineThickness = 0.2;
// The to-many key under which the unit's tones are counted, so oppositePoleTones can test for a
// lone head without fetching the tone array.
const platform::Key kTonesKey{"tones"};

platform::Rect boundsOf(const std::optional<platform::BezierPath>& path) {
    return path ? path->bounds() : platform::Rect();
}

// A cell without a head outline measures 0 wide, which makes the cross-stem shift in
// normalizeSubOriginForMeloSlash -1.
double headWidthOf(const TOVNoteToneCell& cell) {
    return boundsOf(cell.tonePath()).width();
}

// The stem's outline from its two corners, appended to the path.
void traceStem(platform::Point min, platform::Point max, platform::BezierPath& path) {
    path.moveTo(min);
    path.lineTo({max.x, min.y});
    path.lineTo(max);
    path.lineTo({min.x, max.y});
    path.closePath();
}

// An empty path to trace what a cell fills as it draws. It is the same path every time, so that its
// storage is taken again rather than allocated anew for every stem and ledger line of a page.
platform::BezierPath& pathToDrawIn() {
    // One path per thread, emptied on every call, so a caller must fill what it traced before
    // asking again; drawWithNormalColor fills the ledger lines before it traces the stem.
    thread_local platform::BezierPath path;
    path.removeAllPoints();
    return path;
}

} // namespace

TOVNoteUnitCell::Pole TOVNoteUnitCell::Pole::ofRect(const platform::Rect& rect) {
    // Standardising makes min the top-left corner even for a rect of negative height: (x 1, y 5, w
    // 0.6, h -3) gives min (1, 2) and max (1.6, 5).
    const platform::Rect r = rect.standardized();
    return Pole{{r.minX(), r.minY()}, {r.maxX(), r.maxY()}};
}

platform::Rect TOVNoteUnitCell::Pole::bounds() const {
    return platform::Rect(min.x, min.y, max.x - min.x, max.y - min.y);
}

void TOVNoteUnitCell::Pole::translate(double dx, double dy) {
    // The very arithmetic that moving the outline's points does.
    const platform::AffineTransform move = platform::AffineTransform::translation(dx, dy);
    min = move.transformPoint(min);
    max = move.transformPoint(max);
}

// Builds a new outline on each call; drawing traces into the shared path instead.
platform::BezierPath TOVNoteUnitCell::Pole::path() const {
    platform::BezierPath path;
    traceStem(min, max, path);
    return path;
}

// No stem gives nullopt, not an empty path.
std::optional<platform::BezierPath> TOVNoteUnitCell::polePath() const {
    return pole_ ? std::optional<platform::BezierPath>(pole_->path()) : std::nullopt;
}

std::optional<platform::Rect> TOVNoteUnitCell::poleBounds() const {
    return pole_ ? std::optional<platform::Rect>(pole_->bounds()) : std::nullopt;
}

TOVNoteUnitCell::TOVNoteUnitCell(NoteUnit* unit, TOVNoteView* view) : unit_(unit) {
    // The note view is set first because updateCell reads its level pitch, staff space and stem
    // direction and passes it to every tone cell.
    setNoteView(view);
    updateCell();
}

TOVNoteUnitCell::~TOVNoteUnitCell() = default;

bool TOVNoteUnitCell::isStemDown() const {
    // Without a note view the stem counts as up.
    return noteView() && noteView()->isNoteFlip();
}

double TOVNoteUnitCell::levelPitch() const {
    // Without a note view the standard metrics apply.
    return noteView() ? noteView()->levelPitch() : TOVLevelPitch;
}

double TOVNoteUnitCell::staffSpace() const {
    return noteView() ? noteView()->staffSpace() : TOVStaffSpace;
}

int TOVNoteUnitCell::kind() const {
    // -1 without a unit; every switch on kind then takes its default, so the cell is left empty
    // and the stem position is 0.
    return unit_ ? unit_->kind() : -1;
}

// ---- Building
// ----------------------------------------------------------------------------------------------

void TOVNoteUnitCell::updateCell() {
    // Drops old cells, selection and stem, so a rebuilt unit has no stem until addPoleWithLength
    // runs again.
    clearOldCells();
    switch (kind()) {
    case NoteUnit::KindMelody:
    case NoteUnit::KindSlash: {
        const bool slash = kind() == NoteUnit::KindSlash;
        // The cells keep the order of toneArray, which topToneCell and bottomToneCell read as
        // first and last.
        for (NoteTone* tone : unit_->toneArray()) {
            std::unique_ptr<TOVNoteToneCell> cell =
                slash
                    ? TOVNoteToneCell::initWithNoteToneInViewInUnit<TOVNoteSlashCell>(tone, noteView(), this)
                    : TOVNoteToneCell::initWithNoteToneInViewInUnit<TOVNoteToneCell>(tone, noteView(), this);
            // The head's centre at its level (y 0 being the middle line for now); every slash of a unit
            // sits where level -2 would.
            const double y = slash ? staffSpace() - cell->offsetY()
                                   : -(static_cast<double>(tone->level()) * levelPitch() + cell->offsetY());
            cell->setFrame(platform::Rect{platform::Point{1.0, y}, cell->frame().size});
            toneCellArray_.push_back(std::move(cell));
        }
        // Moves everything so that the top head starts at y 0 and settles the columns of heads
        // across the stem.
        normalizeSubOriginForMeloSlash();
        break;
    }
    case NoteUnit::KindRest:
        // A rest cell carries no tone; the unit then has no tone cells.
        restCell_ = TOVNoteToneCell::initWithNoteToneInViewInUnit<TOVNoteRestCell>(nullptr, noteView(), this);
        normalizeSubOriginForRest();
        break;
    default:
        break;
    }
}

void TOVNoteUnitCell::clearOldCells() {
    for (const auto& cell : toneCellArray_) {
        cell->clearOldCells();
    }
    toneCellArray_.clear();
    selectedCellArray_.clear();
    if (restCell_) {
        restCell_->clearOldCells();
        restCell_.reset();
    }
    pole_.reset();
}

// ---- Normalising
// -------------------------------------------------------------------------------------------

void TOVNoteUnitCell::normalizeSubOriginForMeloSlash() {
    TOVNoteToneCell* top = topToneCell();
    TOVNoteToneCell* left = leftToneCell();
    if (!top || !left) {
        return;
    }
    const platform::Rect pole = pole_ ? pole_->bounds() : platform::Rect();
    // One unit of margin is left of the leftmost head; a stem reaching further left or higher sets
    // the edge instead.
    double minX = left->frame().x() - 1.0;
    double minY = top->frame().y();
    if (pole_) {
        minX = std::min(minX, pole.x());
        minY = std::min(minY, pole.y());
    }
    const bool down = isStemDown();
    bool displaced = false;
    // The tones are sorted once for the whole unit, not once per head.
    const std::unordered_set<const NoteTone*> opposite = oppositePoleTones();
    for (const auto& cell : toneCellArray_) {
        // With heads 7 wide and minX 0: stem up, plain heads stand at x 1 and displaced ones at 7;
        // stem down, displaced ones move to -5 and the next loop sends every head 6 right, to 1
        // and 7.
        double x = minX + 1.0;
        if (opposite.count(cell->tone()) != 0) {
            const double shift = headWidthOf(*cell) - 1.0;
            x += down ? -shift : shift;
            displaced = true;
        }
        cell->setFrame(platform::Rect{platform::Point{x, cell->frame().y() - minY}, cell->frame().size});
    }
    if (down && displaced) {
        // With the stem down the displaced heads take the left column and the others move right of it.
        for (const auto& cell : toneCellArray_) {
            // Each cell moves by its own head width, so heads of different widths may not line up
            // exactly.
            cell->moveXByYBy(headWidthOf(*cell) - 1.0, 0);
        }
    }
    // Looked up again because the columns have moved.
    left = leftToneCell();
    if (pole_) {
        // Only the stem's height moves; its x from xPosPole is kept.
        pole_->translate(0, -minY);
    }
    if (displaced) {
        for (const auto& cell : toneCellArray_) {
            // Heads in the left column get true, so their dots clear the head in the right column.
            cell->updateCirclePositionForDoubleWidth(cell->frame().x() <= left->frame().x());
        }
    }
    // offsetX is the left head's distance from the unit's left edge; offsetY follows the content
    // down by minY.
    setOffsetX(left->frame().x() - minX);
    setOffsetY(offsetY() - minY);
    double width = 0;
    double height = 0;
    for (const auto& cell : toneCellArray_) {
        width = std::max(width, cell->frame().maxX() - minX);
        height = std::max(height, cell->frame().maxY());
    }
    if (pole_) {
        const platform::Rect moved = pole_->bounds();
        width = std::max(width, moved.maxX() - minX);
        height = std::max(height, moved.maxY());
    }
    // The frame keeps minX as its x but starts at y 0, with one unit of margin right of the widest
    // part.
    setFrame(platform::Rect{minX, 0, width + 1.0, height});
}

void TOVNoteUnitCell::normalizeSubOriginForRest() {
    if (!restCell_) {
        return;
    }
    // Set here for the rest's own anchor, then shifted by minY further down.
    setOffsetY(restCell_->offsetY());
    const platform::Rect pole = pole_ ? pole_->bounds() : platform::Rect();
    double minX = restCell_->frame().x();
    double minY = restCell_->frame().y();
    if (pole_) {
        minX = std::min(minX, pole.x());
        minY = std::min(minY, pole.y());
    }
    const platform::Rect rest = restCell_->frame();
    // The rest keeps its x; only its height is moved, as with the stem.
    restCell_->setFrame(platform::Rect{rest.x(), rest.y() - minY, rest.width(), rest.height()});
    if (pole_) {
        pole_->translate(0, -minY);
    }
    setOffsetX(restCell_->frame().x() - minX);
    setOffsetY(restCell_->offsetY() - minY);
    // No left margin for a rest; std::max keeps a rest lying left of minX from giving a negative
    // width.
    double width = std::max(0.0, restCell_->frame().maxX() - minX);
    double height = std::max(0.0, restCell_->frame().maxY());
    if (pole_) {
        const platform::Rect moved = pole_->bounds();
        width = std::max(width, moved.maxX() - minX);
        height = std::max(height, moved.maxY());
    }
    setFrame(platform::Rect{minX, 0, width + 1.0, height});
}

bool TOVNoteUnitCell::isToneCellOppositePole(const NoteTone* tone) const {
    // Builds the whole set on every call; a loop over many tones should call oppositePoleTones
    // once, as normalizeSubOriginForMeloSlash does.
    return oppositePoleTones().count(tone) != 0;
}

std::unordered_set<const NoteTone*> TOVNoteUnitCell::oppositePoleTones() const {
    std::unordered_set<const NoteTone*> opposite;
    if (!unit_) {
        return opposite;
    }
    // From the stem's base outwards: a head a step from the one before it goes to the other side of the
    // stem, unless that one went there already.
    // A head alone never moves across: its unit need not be sorted, nor its tones copied.
    if (unit_->toManyCount(kTonesKey) < 2) {
        return opposite;
    }
    const std::vector<NoteTone*> tones = isStemDown() ? unit_->toneArray() : unit_->toneArrayAscending();
    std::int64_t previous = tones.front()->level();
    bool flag = false;
    // Levels 0, 1, 2 send only 1 across; 0, 1, 3 also sends only 1, as the gap of 2 resets the
    // flag; a repeated level (0, 1, 1) follows the side of the one before, so both 1s go across.
    for (std::size_t i = 1; i < tones.size(); ++i) {
        const std::int64_t d = tones[i]->level() - previous;
        if (d != 0) {
            flag = std::llabs(d) == 1 ? !flag : false;
            previous = tones[i]->level();
        }
        if (flag) {
            opposite.insert(tones[i]);
        }
    }
    return opposite;
}

// ---- The stem
// ----------------------------------------------------------------------------------------------

void TOVNoteUnitCell::setPoleHeight(double height) {
    // An equal height changes nothing, even if clearOldCells has since dropped the stem.
    if (height == poleHeight_) {
        return;
    }
    poleHeight_ = height;
    // Truncated to a whole length: 12.7 gives 12. Zero or less gives 0, which addPoleWithLength
    // ignores, leaving any present stem in place.
    addPoleWithLength(height > 0 ? static_cast<std::uint64_t>(height) : 0);
}

double TOVNoteUnitCell::xPosPole() const {
    switch (kind()) {
    case NoteUnit::KindMelody:
    case NoteUnit::KindSlash: {
        const TOVNoteToneCell* edge = edgeToneCell();
        if (!edge) {
            return 0.0;
        }
        // Stem up with a head 7 wide at x 1: 1 + 7 - 0.3 - 0.6 = 7.1, so the stem spans 7.1 to
        // 7.7. Stem down: it starts 0.3 right of the top head's left edge.
        return isStemDown() ? edge->frame().x() + 0.3
                            : edge->frame().x() + headWidthOf(*edge) - 0.3 - kPoleWidth;
    }
    case NoteUnit::KindRest:
        // A rest's stem stands at the rest's horizontal centre, offset by the unit's offsetX.
        return restCell_ ? offsetX() + restCell_->frame().x() + restCell_->frame().width() * 0.5 : 0.0;
    default:
        return 0.0;
    }
}

void TOVNoteUnitCell::addPoleWithLength(std::uint64_t length) {
    // A zero length or a unit with neither tones nor rest leaves pole_ as it is.
    if (length == 0 || (toneCellArray_.empty() && !restCell_)) {
        return;
    }
    const double L = static_cast<double>(length);
    const double x = xPosPole();
    const bool down = isStemDown();
    double y = 0;
    double height = 0;
    if (restCell_) {
        const double a = restCell_->offsetY();
        const platform::Rect r = restCell_->frame();
        y = down ? r.y() + a : r.y() - L;
        height = down ? L + r.height() - a : L + a;
    } else {
        const TOVNoteToneCell* first = topToneCell();
        const TOVNoteToneCell* last = bottomToneCell();
        const double k = last->frame().height() - last->offsetY();
        // Heads 8 high, offsetY 4 (k 4), top at y 0, bottom at y 10, L 30: height 44; stem up
        // spans -30 to 14, the bottom head's centre; stem down starts at the top head's centre 4
        // and ends at 48.
        height = (last->frame().y() - first->frame().y()) + L + k;
        y = down ? first->frame().y() + first->offsetY() : first->frame().y() + first->offsetY() - L - k;
    }
    pole_ = Pole::ofRect(platform::Rect{x, y, kPoleWidth, height});
    // Normalised again because the new stem may reach above the heads or left of them.
    if (restCell_) {
        normalizeSubOriginForRest();
    } else {
        normalizeSubOriginForMeloSlash();
    }
}

void TOVNoteUnitCell::extendPoleLength(double length) {
    if (!pole_) {
        return;
    }
    platform::Rect pole = pole_->bounds();
    platform::Rect f = frame();
    // With the stem down, the stem and frame grow at the bottom and nothing else moves.
    if (isStemDown()) {
        pole.size.height += length;
        f.size.height += length;
        setFrame(f);
    } else {
        pole.origin.y -= length;
        pole.size.height += length;
        f.origin.y -= length;
        f.size.height += length;
        setFrame(f);
        // Only the frame and the stem grow upwards; heads and rest stay where they are.
        moveSubCellsXByYBy(0, length);
    }
    // Assigned after moveSubCellsXByYBy, so the stem rect computed above replaces the translation
    // that call gave the old stem.
    pole_ = Pole::ofRect(pole);
}

double TOVNoteUnitCell::poleLength() const {
    // 0 without a stem.
    return pole_ ? pole_->bounds().height() : 0.0;
}

platform::Point TOVNoteUnitCell::posPoleEdge() const {
    const int k = kind();
    if (!pole_ || (k != NoteUnit::KindMelody && k != NoteUnit::KindSlash && k != NoteUnit::KindRest)) {
        return {0, 0};
    }
    const platform::Rect b = pole_->bounds();
    // The stem's end away from the heads: the bottom-right corner with the stem down, the
    // top-right one with it up. (0, 0) without a stem or for other kinds.
    return isStemDown() ? platform::Point{b.maxX(), b.maxY()} : platform::Point{b.maxX(), b.y()};
}

bool TOVNoteUnitCell::needToDrawPolePath() const {
    if (kind() == NoteUnit::KindRest) {
        return false;
    }
    // A triplet of whole-note value has no stem.
    return !(unit_ && unit_->group() == NoteUnit::GroupTriplet && unit_->duration() == 640);
}

// ---- Drawing
// -----------------------------------------------------------------------------------------------

void TOVNoteUnitCell::drawSupplementalLine(platform::GraphicsContext& ctx) const {
    const TOVNoteToneCell* top = topToneCell();
    const TOVNoteToneCell* bottom = bottomToneCell();
    if (!top || !bottom || !top->tone() || !bottom->tone()) {
        return;
    }
    platform::BezierPath& lines = pathToDrawIn();
    const platform::Rect f = frame();
    // The lines continue the staff: their distance and thickness are the staff's in a smaller note too.
    const double pitch = levelPitch();
    const double space = staffSpace();
    const double thickness = kLedgerLineThickness * pitch / TOVLevelPitch;
    const std::int64_t high = top->tone()->level();
    // Counted from the head towards the staff: level 6 gives one line through the head, 7 one line
    // a level pitch below it, 8 two lines, the second a staff space lower.
    if (high >= 6) {
        const std::int64_t n = (high - 6) / 2 + 1;
        double y = top->frame().y() + top->offsetY() + (high % 2 != 0 ? pitch : 0.0);
        for (std::int64_t i = 0; i < n; ++i, y += space) {
            lines.appendRect(platform::Rect{f.x(), y, f.width(), thickness});
        }
    }
    const std::int64_t low = bottom->tone()->level();
    if (low <= -6) {
        const std::int64_t n = (-6 - low) / 2 + 1;
        // Mirrors the upper case: level -7 gives (-6 + 7) / 2 + 1 = 1 line, a level pitch above
        // the head.
        double y = bottom->frame().y() + bottom->offsetY() - (low % 2 != 0 ? pitch : 0.0);
        for (std::int64_t i = 0; i < n; ++i, y -= space) {
            lines.appendRect(platform::Rect{f.x(), y, f.width(), thickness});
        }
    }
    if (lines.isEmpty()) {
        return;
    }
    ctx.saveGraphicsState();
    // Ledger lines stay black whatever the cell's colour or state.
    ctx.setFillColor(platform::Color::black());
    ctx.fillPath(lines);
    ctx.restoreGraphicsState();
}

void TOVNoteUnitCell::drawWithNormalColor(const platform::Color& color, platform::GraphicsContext& ctx) {
    // Ledger lines come first, so the stem and heads are drawn over them.
    drawSupplementalLine(ctx);
    if (pole_ && needToDrawPolePath()) {
        ctx.saveGraphicsState();
        ctx.setFillColor(selected()     ? TOVUtils::noteCellSelectedColor()
                         : dropTarget() ? TOVUtils::noteCellDropTargetColor()
                                        : color);
        platform::BezierPath& stem = pathToDrawIn();
        traceStem(pole_->min, pole_->max, stem);
        ctx.fillPath(stem);
        ctx.restoreGraphicsState();
    }
    // The rest is drawn only when the unit has no tone cells.
    if (!toneCellArray_.empty()) {
        for (const auto& cell : toneCellArray_) {
            cell->drawWithNormalColor(color, ctx);
        }
    } else if (restCell_) {
        restCell_->drawWithNormalColor(color, ctx);
    }
}

void TOVNoteUnitCell::shareOutlines() {
    for (const auto& cell : toneCellArray_) {
        cell->shareOutlines();
    }
    if (restCell_) {
        restCell_->shareOutlines();
    }
}

// Moves the contents only; the unit's own frame stays where it is.
void TOVNoteUnitCell::moveSubCellsXByYBy(double dx, double dy) {
    for (const auto& cell : toneCellArray_) {
        cell->moveXByYBy(dx, dy);
    }
    if (pole_) {
        pole_->translate(dx, dy);
    }
    if (restCell_) {
        restCell_->moveXByYBy(dx, dy);
    }
}

TOVNoteCellBase* TOVNoteUnitCell::hitCellFromPos(platform::Point point) {
    for (const auto& cell : toneCellArray_) {
        // The first cell whose frame holds the point wins; the rest cell is never offered, so a
        // rest unit hits itself.
        if (cell->hitTestInFrame(point)) {
            return cell->hitCellFromPos(point);
        }
    }
    return this;
}

// ---- Selection
// ---------------------------------------------------------------------------------------------

void TOVNoteUnitCell::selectToneCell(TOVNoteToneCell* cell) {
    // The selected flag keeps a cell from entering selectedCellArray_ twice.
    if (!cell || cell->selected()) {
        return;
    }
    cell->setSelected(true);
    selectedCellArray_.push_back(cell);
}

void TOVNoteUnitCell::unselectToneCell(TOVNoteToneCell* cell) {
    if (cell && cell->selected()) {
        cell->setSelected(false);
        selectedCellArray_.erase(std::remove(selectedCellArray_.begin(), selectedCellArray_.end(), cell),
                                 selectedCellArray_.end());
    }
    // Any unselect, even of a null or unselected cell, clears the unit's own selection.
    setSelected(false);
}

void TOVNoteUnitCell::selectAllCells() {
    if (toneCellArray_.empty()) {
        if (restCell_) {
            // A rest is only flagged; it never enters selectedCellArray_.
            restCell_->setSelected(true);
        }
    } else {
        for (const auto& cell : toneCellArray_) {
            selectToneCell(cell.get());
        }
    }
    setSelected(true);
}

void TOVNoteUnitCell::unselectAllCells() {
    if (toneCellArray_.empty()) {
        if (restCell_) {
            restCell_->setSelected(false);
        }
    } else {
        for (const auto& cell : toneCellArray_) {
            unselectToneCell(cell.get());
        }
    }
    setSelected(false);
}

bool TOVNoteUnitCell::areAllTonesSelected() const {
    if (toneCellArray_.empty()) {
        // An empty unit with no rest counts as not selected.
        return restCell_ && restCell_->selected();
    }
    return std::all_of(toneCellArray_.begin(), toneCellArray_.end(),
                       [](const auto& cell) { return cell->selected(); });
}

// ---- Lookups
// -----------------------------------------------------------------------------------------------

TOVNoteToneCell* TOVNoteUnitCell::topToneCell() const {
    return toneCellArray_.empty() ? nullptr : toneCellArray_.front().get();
}

TOVNoteToneCell* TOVNoteUnitCell::bottomToneCell() const {
    return toneCellArray_.empty() ? nullptr : toneCellArray_.back().get();
}

TOVNoteToneCell* TOVNoteUnitCell::edgeToneCell() const {
    return isStemDown() ? topToneCell() : bottomToneCell();
}

TOVNoteToneCell* TOVNoteUnitCell::leftToneCell() const {
    TOVNoteToneCell* found = nullptr;
    for (const auto& cell : toneCellArray_) {
        // Strict comparison keeps the earliest of cells at the same x.
        if (!found || cell->frame().x() < found->frame().x()) {
            found = cell.get();
        }
    }
    return found;
}

TOVNoteToneCell* TOVNoteUnitCell::rightToneCell() const {
    TOVNoteToneCell* found = nullptr;
    for (const auto& cell : toneCellArray_) {
        if (!found || cell->frame().x() > found->frame().x()) {
            found = cell.get();
        }
    }
    return found;
}

TOVNoteToneCell* TOVNoteUnitCell::toneCellFromLevel(std::int64_t level) const {
    for (const auto& cell : toneCellArray_) {
        // With repeated levels the earliest cell in toneArray order is found.
        if (cell->tone() && cell->tone()->level() == level) {
            return cell.get();
        }
    }
    return nullptr;
}

TOVNoteToneCell* TOVNoteUnitCell::toneCellOfData(const NoteTone* tone) const {
    for (const auto& cell : toneCellArray_) {
        if (tone && cell->tone() == tone) {
            return cell.get();
        }
    }
    return nullptr;
}

std::int64_t TOVNoteUnitCell::firstLevel() const {
    // 0 both without a unit and without tones, the same as a first tone at level 0.
    if (!unit_) {
        return 0;
    }
    const auto tones = unit_->toneArray();
    return tones.empty() ? 0 : tones.front()->level();
}

void TOVNoteUnitCell::updateTie() {
    for (const auto& cell : toneCellArray_) {
        cell->updateTie();
    }
}

void TOVNoteUnitCell::updateSymbolViews() {
    for (const auto& cell : toneCellArray_) {
        cell->updateSymbolViews();
    }
    // Must follow the cells' update, since it reads the accidental views that update makes.
    staggerAccidentals();
}

void TOVNoteUnitCell::staggerAccidentals() {
    // A head set right of the stem (the upper of a second, stems up) would have its accidental stand on
    // the head beside it: every accidental starts as far left of its own head as stored, measured from
    // the chord's leftmost head. Most units have none, and need no head measured.
    if (std::none_of(toneCellArray_.begin(), toneCellArray_.end(), [](const auto& cell) {
            // Only accidentals of the TOVNoteAccidentalView class take part; any other accidental
            // view is left where it is.
            return dynamic_cast<TOVNoteAccidentalView*>(cell->accidentalView().get()) != nullptr;
        })) {
        return;
    }
    double leftmostHead = 0;
    bool anyHead = false;
    // The leftmost head outline of the chord; cells without an outline are skipped.
    for (const auto& cell : toneCellArray_) {
        if (cell->tonePath() && !cell->tonePath()->isEmpty()) {
            const double x = cell->tonePath()->bounds().x();
            leftmostHead = anyHead ? std::min(leftmostHead, x) : x;
            anyHead = true;
        }
    }
    std::vector<TOVNoteAccidentalView*> views;
    std::vector<double> beside;
    std::vector<platform::Rect> frames;
    for (const auto& cell : toneCellArray_) {
        if (auto* view = dynamic_cast<TOVNoteAccidentalView*>(cell->accidentalView().get())) {
            const bool headed = anyHead && cell->tonePath() && !cell->tonePath()->isEmpty();
            // Measured in the note view, whose heads may be drawn smaller; the shift is in the view's
            // superview.
            const double shift =
                headed ? std::min(0.0, leftmostHead - cell->tonePath()->bounds().x()) * cell->drawingScale()
                       : 0.0;
            views.push_back(view);
            beside.push_back(shift);
            // Where the stored place puts it, whatever shift it had, moved beside the leftmost head.
            const platform::Rect f = view->frame();
            // The old columnShift is taken off first, so calling this again does not add shifts
            // up.
            frames.emplace_back(f.x() - view->columnShift() + shift, f.y(), f.width(), f.height());
        }
    }
    // Read index by index, so columnShifts must give one shift per frame in the same order.
    const std::vector<double> shifts = TOVNoteAccidentalView::columnShifts(frames);
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->setColumnShift(beside[i] + shifts[i]);
    }
}

// The model object behind the unit cell is its NoteUnit.
TOVManagedObject* TOVNoteUnitCell::coreData() const {
    return unit_;
}
