#include "notation/TOVNoteToneCell.h"

#include "glyphs/TOVObjectViewOwner.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "model/Tie.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteArticulationView.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewDelegate.h"
#include "notation/TOVNoteViewFactory.h"
#include "notation/TOVNoteViewLayout.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace {

// The glyph factory of the application; none until it is handed in at start-up.
TOVNoteViewFactory* factory() {
    return TOVUtils::noteViewFactory();
}

// The white round a knocked-out head, in points on the page.
constexpr double kKnockoutEdge = 0.3;

bool isArticulationType(int type) {
    return type >= TOVSymbolTenuto && type <= TOVSymbolSlur;
}

} // namespace

TOVNoteToneCell::TOVNoteToneCell(NoteTone* tone, TOVNoteView* view, TOVNoteUnitCell* unitCell)
    : tone_(tone), unitCell_(unitCell) {
    setNoteView(view);
}

TOVNoteToneCell::~TOVNoteToneCell() = default;

// Constant-initialised, so any cell may answer from it whenever it is built.
constinit const TOVNoteToneCell::AttachedViews TOVNoteToneCell::noAttachedViews_{};

TOVNoteToneCell::AttachedViews& TOVNoteToneCell::attachedViews() {
    if (!attachedViews_) {
        attachedViews_ = std::make_unique<AttachedViews>();
    }
    return *attachedViews_;
}

platform::Rect TOVNoteToneCell::boundsOf(const std::optional<platform::BezierPath>& path) {
    return path ? path->bounds() : platform::Rect();
}

std::string TOVNoteToneCell::fontIDOfUnit(const NoteUnit* unit) {
    return TOVNoteViewLayout::fontIDOf(unit ? unit->note() : nullptr);
}

platform::Color TOVNoteToneCell::colorForState(const platform::Color& normal) const {
    if (selected()) {
        return TOVUtils::noteCellSelectedColor();
    }
    if (dropTarget()) {
        return TOVUtils::noteCellDropTargetColor();
    }
    return normal;
}

// ---- Head and dots
// -----------------------------------------------------------------------------------------

namespace {

// A head and its dots as a tone cell's build leaves them just before the cell's frame is set. Every head of
// a song is one of a few glyphs with one of a few dot placings, and the outlines follow from those alone:
// each is worked out (moved and measured) once and copied from then on. The glyph is kept by value and
// compared as a whole, so a glyph set that changes can never be answered from an outline of another.
struct HeadShape {
    std::optional<platform::BezierPath> glyph;
    int head = 0;
    std::optional<platform::BezierPath> dots;
    // 0: the dots beside the head; 1 and -1: a head on a line, its dots in the space below or above.
    int dotSpace = 0;
    // The distance between two levels in the note view's coordinates: how far such dots move.
    double levelPitch = TOVLevelPitch;
    std::optional<platform::BezierPath> tonePath;
    std::optional<platform::BezierPath> circlePath;
    double offsetY = 0;
    // Whether no coordinate of the two outlines is a negative zero (see moveSubCellsXByYBy).
    bool freeOfNegativeZero = false;

    bool isMadeFrom(const platform::BezierPath* otherGlyph, int otherHead,
                    const std::optional<platform::BezierPath>& otherDots, int otherDotSpace,
                    double otherLevelPitch) const {
        return head == otherHead && dotSpace == otherDotSpace &&
               (dotSpace == 0 || levelPitch == otherLevelPitch) &&
               glyph.has_value() == (otherGlyph != nullptr) && dots.has_value() == otherDots.has_value() &&
               (!glyph || (glyph->elementCount() == otherGlyph->elementCount() && *glyph == *otherGlyph)) &&
               dots == otherDots;
    }
};

bool hasNegativeZero(const std::optional<platform::BezierPath>& path) {
    if (!path) {
        return false;
    }
    for (const platform::PathElement& element : path->elements()) {
        for (const platform::Point& p : element.points) {
            if ((p.x == 0 && std::signbit(p.x)) || (p.y == 0 && std::signbit(p.y))) {
                return true;
            }
        }
    }
    return false;
}

// Bounded by the glyphs in use; emptied if a run of changing glyph sets should ever fill it.
constexpr std::size_t kMostHeadShapes = 256;

std::vector<HeadShape>& headShapes() {
    thread_local std::vector<HeadShape> shapes;
    return shapes;
}

} // namespace

void TOVNoteToneCell::updateCell() {
    NoteUnit* unit = tone_ ? tone_->unit() : nullptr;
    const std::uint64_t length = unit ? unit->duration() : 0;
    // Asked once: finding the factory goes through the application's services.
    TOVNoteViewFactory* glyphs = factory();
    // The library's own outline: it is copied only where a cell takes it.
    const platform::BezierPath* glyph =
        glyphs ? glyphs->glyphFromUnitLengthFontID(unit, length, fontIDOfUnit(unit)) : nullptr;
    const int head = tone_ ? tone_->head() : 0;
    std::optional<platform::BezierPath> dots =
        glyphs ? glyphs->bezierPathDotCircleOfLength(length) : std::nullopt;
    int dotSpace = 0;
    const std::int64_t level = tone_ ? tone_->level() : 0;
    const double levelPitch = noteView() ? noteView()->levelPitch() : TOVLevelPitch;
    if (dots && level % 2 == 0) {
        // A head on a line has its dot in the space above, unless the chord fills that space: then
        // the dot goes to the space below.
        bool spaceAboveTaken = false;
        if (unit) {
            for (const NoteTone* other : unit->tones()) {
                if (other != tone_ && other->level() == level + 1) {
                    spaceAboveTaken = true;
                }
            }
        }
        dotSpace = spaceAboveTaken ? 1 : -1;
    }
    // Another head keeps the outline the cell had: nothing to share.
    const bool shareable = head == 0 || head == 1 || head == 2;
    if (shareable) {
        for (const HeadShape& shape : headShapes()) {
            if (shape.isMadeFrom(glyph, head, dots, dotSpace, levelPitch)) {
                tonePath_ = shape.tonePath;
                circlePath_ = shape.circlePath;
                pathsFreeOfNegativeZero_ = shape.freeOfNegativeZero;
                setOffsetY(shape.offsetY);
                updateFrame();
                return;
            }
        }
    }
    pathsFreeOfNegativeZero_ = false;
    const platform::Rect glyphBounds = glyph ? glyph->bounds() : platform::Rect();
    switch (head) {
    case 0:
    case 2:
        tonePath_ = glyph ? std::optional<platform::BezierPath>(*glyph) : std::nullopt;
        break;
    case 1: {
        // A cross over the head's box, stroked.
        platform::BezierPath cross;
        cross.moveTo({0, 0});
        cross.lineTo({glyphBounds.width(), glyphBounds.height()});
        cross.moveTo({glyphBounds.width(), 0});
        cross.lineTo({0, glyphBounds.height()});
        tonePath_ = cross;
        break;
    }
    default:
        break;
    }
    circlePath_ = dots;
    if (circlePath_) {
        const platform::Rect headBounds = boundsOf(tonePath_);
        const platform::Rect dotBounds = boundsOf(circlePath_);
        const double dx = headBounds.maxX() + kDotGap;
        double dy = (headBounds.height() - dotBounds.height()) * 0.5;
        if (dotSpace != 0) {
            dy += dotSpace > 0 ? levelPitch : -levelPitch;
        }
        circlePath_->translate(dx, dy);
    }
    moveToTopOfHead();
    if (shareable) {
        std::vector<HeadShape>& shapes = headShapes();
        if (shapes.size() >= kMostHeadShapes) {
            shapes.clear();
        }
        // Measured before the copy, so that every cell made from the shape has its bounds at hand.
        boundsOf(circlePath_);
        pathsFreeOfNegativeZero_ = !hasNegativeZero(tonePath_) && !hasNegativeZero(circlePath_);
        shapes.push_back(HeadShape{glyph ? std::optional<platform::BezierPath>(*glyph) : std::nullopt, head,
                                   std::move(dots), dotSpace, levelPitch, tonePath_, circlePath_, offsetY(),
                                   pathsFreeOfNegativeZero_});
    }
    updateFrame();
}

void TOVNoteToneCell::normalizeSubOrigin() {
    moveToTopOfHead();
    updateFrame();
}

void TOVNoteToneCell::moveToTopOfHead() {
    const platform::Rect head = boundsOf(tonePath_);
    const platform::Rect dots = boundsOf(circlePath_);
    const double top = std::min(head.y(), dots.y());
    if (tonePath_) {
        tonePath_->translate(0, -top);
    }
    if (circlePath_) {
        circlePath_->translate(0, -top);
    }
    const platform::Rect moved = boundsOf(tonePath_);
    setOffsetY(moved.y() + moved.height() * 0.5);
}

void TOVNoteToneCell::updateFrame() {
    const platform::Rect head = boundsOf(tonePath_);
    const platform::Rect dots = boundsOf(circlePath_);
    const double width = std::max({0.0, head.maxX(), dots.maxX()});
    const double height = std::max({0.0, head.maxY(), dots.maxY()});
    setFrame(platform::Rect{0.0, 0.0, width, height});
}

void TOVNoteToneCell::moveSubCellsXByYBy(double dx, double dy) {
    // Most moves of a cell while its unit is laid out are by nothing. A point moves as x + 0 * y + dx, and
    // a sum is a negative zero only when every term is one: outlines without negative zeros stay bit for
    // bit what they are under a move by zero (and keep their measured bounds), and gain none under any
    // move. So a move by nothing is left out for them.
    if (dx == 0 && dy == 0 && pathsFreeOfNegativeZero_) {
        return;
    }
    if (tonePath_) {
        tonePath_->translate(dx, dy);
    }
    if (circlePath_) {
        circlePath_->translate(dx, dy);
    }
}

void TOVNoteToneCell::shareOutlines() {
    TOVNoteViewLayout::shareOutline(tonePath_);
    TOVNoteViewLayout::shareOutline(circlePath_);
}

TOVNoteCellBase* TOVNoteToneCell::hitCellFromPos(platform::Point point) {
    return hitTestInFrame(point) ? this : nullptr;
}

TOVManagedObject* TOVNoteToneCell::coreData() const {
    return tone_;
}

void TOVNoteToneCell::drawWithNormalColor(const platform::Color& color, platform::GraphicsContext& ctx) {
    ctx.saveGraphicsState();
    const TOVNoteView* view = noteView();
    if (view && view->headSize().knockout && tonePath_ && tone_ && tone_->head() == 0) {
        // Heads that meet even at the least size: each clears a thin edge of paper round itself over what
        // was drawn before it, so that it reads apart from the head it stands on.
        platform::BezierPath edge = *tonePath_;
        edge.setLineWidth(2 * kKnockoutEdge / view->headScale());
        ctx.setStrokeColor(platform::Color::white());
        ctx.strokePath(edge);
    }
    ctx.setColor(colorForState(color));
    switch (tone_ ? tone_->head() : 0) {
    case 0:
        if (tonePath_) {
            ctx.fillPath(*tonePath_);
        }
        break;
    case 1:
        if (tonePath_) {
            platform::BezierPath cross = *tonePath_;
            cross.setLineWidth(1.0);
            ctx.strokePath(cross);
        }
        break;
    case 2:
        // No head: a selected cell still shows where it is.
        if (selected()) {
            ctx.fillRect(frame());
        }
        break;
    default:
        break;
    }
    if (circlePath_) {
        ctx.fillPath(*circlePath_);
    }
    ctx.restoreGraphicsState();
}

void TOVNoteToneCell::updateCirclePositionForDoubleWidth(bool doubleWidth) {
    if (!circlePath_) {
        return;
    }
    const platform::Rect head = boundsOf(tonePath_);
    const double target = doubleWidth ? head.x() + 2 * head.width() + 1.0 : head.x() + head.width() + kDotGap;
    const double dx = target - circlePath_->bounds().x();
    if (dx == 0.0) {
        return;
    }
    circlePath_->translate(dx, 0);
    platform::Rect grown = frame();
    grown.size.width += dx;
    setFrame(grown);
}

// ---- Coordinates and staff
// ---------------------------------------------------------------------------------

platform::Point TOVNoteToneCell::convertPointToNoteView(platform::Point p) const {
    return {p.x + offsetX() + frame().x(), p.y + offsetY() + frame().y()};
}

platform::Point TOVNoteToneCell::convertPointFromNoteView(platform::Point p) const {
    return {p.x - (offsetX() + frame().x()), p.y - (offsetY() + frame().y())};
}

platform::Point TOVNoteToneCell::convertPointToSuperView(platform::Point p) const {
    const platform::Point inNoteView = convertPointToNoteView(p);
    const TOVNoteView* view = noteView();
    return view ? view->convertPointToView(inNoteView, view->superview()) : inNoteView;
}

platform::Point TOVNoteToneCell::convertPointFromSuperView(platform::Point p) const {
    const TOVNoteView* view = noteView();
    return convertPointFromNoteView(view ? view->convertPointFromView(p, view->superview()) : p);
}

double TOVNoteToneCell::drawingScale() const {
    const TOVNoteView* view = noteView();
    return view ? view->headScale() : 1.0;
}

double TOVNoteToneCell::fiveLinesPitch() const {
    TOVNoteView* view = noteView();
    TOVNoteViewDelegate* delegate = view ? view->noteViewDelegate() : nullptr;
    return delegate ? delegate->noteViewInquire5LinesPitch(view) : 0.0;
}

double TOVNoteToneCell::posY5LinesTop() const {
    TOVNoteView* view = noteView();
    TOVNoteViewDelegate* delegate = view ? view->noteViewDelegate() : nullptr;
    return delegate ? delegate->noteViewInquirePosYLevel0(view) - 2.0 * fiveLinesPitch() : 0.0;
}

platform::View* TOVNoteToneCell::barView() const {
    TOVNoteView* view = noteView();
    TOVNoteViewDelegate* delegate = view ? view->noteViewDelegate() : nullptr;
    return delegate ? delegate->noteViewInquireBarView(view) : nullptr;
}

// ---- Attached views
// ----------------------------------------------------------------------------------------

platform::Point TOVNoteToneCell::defaultPosOfArticulationView(int type) const {
    if (!isArticulationType(type)) {
        return {0.0, 0.0};
    }
    NoteUnit* unit = tone_ ? tone_->unit() : nullptr;
    const std::shared_ptr<TOVObjectView> glyph =
        factory() ? factory()->articulationViewWithSymbolTypeFontID(type, fontIDOfUnit(unit)) : nullptr;
    const platform::Rect g = glyph ? boundsOf(glyph->bezierPath()) : platform::Rect();
    const bool flipped = noteView() && noteView()->isNoteFlip();
    switch (type) {
    case TOVSymbolTenuto:
    case TOVSymbolStaccato:
        // Centred 5.9 from the head's centre, on the side away from the stem.
        return {(frame().width() - g.width()) * 0.5,
                flipped ? -(g.height() * 0.5 + TOVStaffSpace) : TOVStaffSpace - g.height() * 0.5};
    case TOVSymbolFermata:
    case TOVSymbolAccento:
    case TOVSymbolMarcato: {
        // Above the staff whatever the tone's level: the glyph's bottom 4.0 above the top line.
        platform::Point p{0.0, posY5LinesTop() - g.height() - 4.0};
        const TOVNoteView* view = noteView();
        TOVObjectViewOwner* owner = view ? view->barViewBelongTo() : nullptr;
        if (view && owner) {
            p = view->convertPointFromView(p, owner->ownerView());
        }
        return {(boundsOf(tonePath_).width() - g.width()) * 0.5, p.y - (frame().y() + offsetY())};
    }
    case TOVSymbolArpeggio:
        return {frame().width() + 3.0, -g.height() * 0.5};
    default: // the slur
        return {2.0, flipped ? -12.0 : 5.0};
    }
}

void TOVNoteToneCell::attachSymbolView(TOVObjectView& view, bool select) {
    TOVNoteView* note = noteView();
    view.setFrameOrigin(convertPointToNoteView(view.frame().origin));
    view.setToneCellBelongTo(this);
    view.setBarViewBelongTo(note ? note->barViewBelongTo() : nullptr);
    platform::View* superview = note ? note->superview() : nullptr;
    if (superview) {
        view.setFrameOrigin(note->convertPointToView(view.frame().origin, superview));
        superview->addSubview(view.shared_from_this());
    }
    if (select) {
        view.makeSelfSelectedAndClearOthers(true);
    }
}

void TOVNoteToneCell::createAccidentalViewOfDataSelect(int type, SymbolAccidental* data, bool select) {
    if (type == 0) {
        return;
    }
    NoteUnit* unit = tone_ ? tone_->unit() : nullptr;
    std::shared_ptr<TOVObjectView> view =
        factory() ? factory()->accidentalViewWithSymbolTypeFontID(type, fontIDOfUnit(unit)) : nullptr;
    if (!view) {
        return;
    }
    // The accidental stands at its glyph's size as the song measured it; no tone cell is attached yet, so
    // the view takes the stored origin as it stands.
    view->setSymbol(data);
    attachedViews().accidentalView = view;
    attachSymbolView(*view, select);
    // Once on its tone, it takes the size of the head (smaller in a bar without the room for full size);
    // where even the least size leaves it over the note before, it is cut out of that note.
    view->updateView();
    TOVNoteView* note = noteView();
    TOVNoteViewDelegate* host = note ? note->noteViewDelegate() : nullptr;
    view->setKnockout(host && host->noteViewInquireSignsMeet(note, unit));
    // A rebuild stacks the chord's accidentals once they all stand; one put on by itself does it now.
    if (select && unitCell_) {
        unitCell_->staggerAccidentals();
    }
}

void TOVNoteToneCell::createArticulationViewOfDataSelect(int type, SymbolInNote* data, bool select) {
    NoteUnit* unit = tone_ ? tone_->unit() : nullptr;
    std::shared_ptr<TOVObjectView> view =
        factory() ? factory()->articulationViewWithSymbolTypeFontID(type, fontIDOfUnit(unit)) : nullptr;
    if (!view) {
        return;
    }
    // The articulation stands at its glyph's size as the song measured it (a slur at the size it was given).
    view->setSymbol(data);
    attachedViews().symbolViewArray.push_back(view);
    attachSymbolView(*view, select);
    // Once on its tone, a sign drawn at the size of the head takes it (a slur keeps its own).
    if (dynamic_cast<TOVNoteArticulationView*>(view.get()) != nullptr) {
        view->updateView();
    }
}

TOVObjectView* TOVNoteToneCell::articulationViewOfType(int type) const {
    for (const auto& view : symbolViewArray()) {
        if (view->symbol() && view->symbol()->type() == type) {
            return view.get();
        }
    }
    return nullptr;
}

TOVObjectView* TOVNoteToneCell::symbolViewOfType(int type) const {
    if (isArticulationType(type)) {
        return articulationViewOfType(type);
    }
    if ((type & TOVSymbolCategoryMask) == TOVSymbolCategoryAccidental) {
        return accidentalView().get();
    }
    return nullptr;
}

void TOVNoteToneCell::removeAccidentalAndArticulationViews() {
    if (!attachedViews_) {
        return;
    }
    AttachedViews& views = *attachedViews_;
    if (views.accidentalView) {
        views.accidentalView->removeFromSuperview();
        views.accidentalView.reset();
    }
    for (const auto& view : views.symbolViewArray) {
        view->removeFromSuperview();
    }
    views.symbolViewArray.clear();
}

void TOVNoteToneCell::updateSymbolViews() {
    removeAccidentalAndArticulationViews();
    if (!tone_) {
        return;
    }
    if (SymbolAccidental* accidental = tone_->accidental()) {
        createAccidentalViewOfDataSelect(accidental->type(), accidental, false);
    }
    for (SymbolInNote* articulation : tone_->articulations()) {
        createArticulationViewOfDataSelect(articulation->type(), articulation, false);
    }
}

void TOVNoteToneCell::clearOldCells() {
    if (!attachedViews_) {
        return;
    }
    removeTieView();
    removeTieViewExtra();
    removeAccidentalAndArticulationViews();
}

void TOVNoteToneCell::deleteObjectViewAndData(TOVObjectView* view) {
    // A cell without attached views holds none to delete.
    if (!view || !attachedViews_) {
        return;
    }
    AttachedViews& views = *attachedViews_;
    if (view == views.replaceTargetView.get()) {
        view->makeSelfTargetOff();
        views.replaceTargetView.reset();
    }
    if (!tone_) {
        return;
    }
    const auto refreshPartner = [this](NoteTone* partner) {
        Note* other = partner ? partner->note() : nullptr;
        if (other && other != tone_->note()) {
            other->updateView();
        }
    };
    if (views.tieView && view == views.tieView.get()) {
        NoteTone* partner = tone_->tieRight() ? tone_->tieRight()->toneRight() : nullptr;
        removeTieView();
        tone_->removeTieRight();
        refreshPartner(partner);
        return;
    }
    if (views.tieViewExtra && view == views.tieViewExtra.get()) {
        NoteTone* partner = tone_->tieLeft() ? tone_->tieLeft()->toneLeft() : nullptr;
        removeTieViewExtra();
        tone_->removeTieLeft();
        refreshPartner(partner);
        return;
    }
    if (views.accidentalView && view == views.accidentalView.get()) {
        const std::shared_ptr<TOVObjectView> keep = views.accidentalView;
        tone_->removeAccidental();
        keep->removeFromSuperview();
        views.accidentalView.reset();
        if (unitCell_) {
            unitCell_->staggerAccidentals();
        }
        return;
    }
    const auto articulations = views.symbolViewArray;
    for (const auto& each : articulations) {
        if (each.get() == view) {
            tone_->removeArticulation(dynamic_cast<SymbolInNote*>(each->symbol()));
            each->removeFromSuperview();
            views.symbolViewArray.erase(
                std::find(views.symbolViewArray.begin(), views.symbolViewArray.end(), each));
        }
    }
}

// ---- Flip and level moves
// ----------------------------------------------------------------------------------

void TOVNoteToneCell::doFilp(bool) {
    for (const auto& view : symbolViewArray()) {
        Symbol* symbol = view->symbol();
        if (symbol && (symbol->type() == TOVSymbolTenuto || symbol->type() == TOVSymbolStaccato)) {
            const platform::Rect f = symbol->frame();
            symbol->setFrame(platform::Rect{f.x(), -(f.y() + f.height()), f.width(), f.height()});
        }
    }
}

void TOVNoteToneCell::moveToneLevel(std::int64_t delta) {
    if (!tone_) {
        return;
    }
    tone_->setLevel(tone_->level() + delta);
    for (const auto& view : symbolViewArray()) {
        Symbol* symbol = view->symbol();
        if (symbol && symbol->type() >= TOVSymbolFermata && symbol->type() <= TOVSymbolMarcato) {
            const platform::Rect f = symbol->frame();
            symbol->setFrame(f.offsetBy(0, static_cast<double>(delta) * TOVLevelPitch));
        }
    }
    tone_->removeTies();
}

// ---- Ties
// --------------------------------------------------------------------------------------------------

double TOVNoteToneCell::tieHeightForWidth(double width) {
    return std::clamp(0.25 * width, 2.0, TOVStaffSpace);
}

TOVNoteToneCell* TOVNoteToneCell::toneRightCellOfTie(const Tie* tie) const {
    const NoteTone* partner = tie ? tie->toneRight() : nullptr;
    const TOVNoteView* view = noteView();
    if (!partner || !view) {
        return nullptr;
    }
    if (TOVNoteToneCell* cell = view->toneCellOfData(partner)) {
        return cell;
    }
    const TOVNoteView* next = view->nextContinuousNoteView();
    return next ? next->toneCellOfData(partner) : nullptr;
}

bool TOVNoteToneCell::shouldFlipTieOfTone(const NoteTone* tone) const {
    const Note* note = tone ? tone->note() : nullptr;
    const bool f = note && note->flip();
    const NoteUnit* unit = tone ? tone->unit() : nullptr;
    if (!unit) {
        return f;
    }
    std::vector<const NoteTone*> tied;
    for (const NoteTone* each : unit->toneArray()) {
        if (each->tieRight()) {
            tied.push_back(each);
        }
    }
    const auto found = std::find(tied.begin(), tied.end(), tone);
    if (tied.empty() || found == tied.end()) {
        return f;
    }
    const std::size_t n = tied.size();
    const std::size_t i = static_cast<std::size_t>(found - tied.begin());
    return f ? i < (n + 1) / 2 : i < n / 2;
}

platform::Point TOVNoteToneCell::leftPointForTieFlip(bool flip) const {
    const platform::Rect head = boundsOf(tonePath_);
    const TOVNoteUnitCell* unit = unitCell_;
    if (unit && unit->edgeToneCell() == this) {
        return {head.midX(), flip ? head.minY() : head.maxY()};
    }
    double x = frame().x() + head.width() + 1.0;
    if (unit && tone_) {
        const TOVNoteToneCell* right = unit->rightToneCell();
        if (right && right->frame().x() > frame().x() &&
            unit->toneCellFromLevel(tone_->level() + (flip ? 1 : -1))) {
            x = right->frame().x() + boundsOf(right->tonePath()).width() + 1.0;
        }
    }
    return {x, head.midY()};
}

platform::Point TOVNoteToneCell::rightPointForTieFlip(bool flip) const {
    const platform::Rect head = boundsOf(tonePath_);
    const TOVNoteUnitCell* unit = unitCell_;
    if (unit && unit->edgeToneCell() == this) {
        return {head.midX(), flip ? head.minY() : head.maxY()};
    }
    double x = frame().x() - 1.0;
    if (unit && tone_) {
        const TOVNoteToneCell* left = unit->leftToneCell();
        if (left && frame().x() > left->frame().x() &&
            unit->toneCellFromLevel(tone_->level() + (flip ? 1 : -1))) {
            x = left->frame().x() - 1.0;
        }
    }
    return {x, head.midY()};
}

std::shared_ptr<TOVNoteTieView> TOVNoteToneCell::newTieView() {
    std::shared_ptr<TOVNoteTieView> view = factory() ? factory()->noteSymbolTieView() : nullptr;
    TOVNoteView* note = noteView();
    if (!view || !note) {
        return nullptr;
    }
    view->setBarViewBelongTo(note->barViewBelongTo());
    view->setToneCellBelongTo(this);
    view->setDelegate(note->delegate());
    if (platform::View* superview = note->superview()) {
        superview->addSubview(view);
    }
    return view;
}

void TOVNoteToneCell::removeTieView() {
    if (attachedViews_ && attachedViews_->tieView) {
        const auto keep = attachedViews_->tieView;
        attachedViews_->tieView.reset();
        keep->removeFromSuperview();
    }
}

void TOVNoteToneCell::removeTieViewExtra() {
    if (attachedViews_ && attachedViews_->tieViewExtra) {
        const auto keep = attachedViews_->tieViewExtra;
        attachedViews_->tieViewExtra.reset();
        keep->removeFromSuperview();
    }
}

void TOVNoteToneCell::updateTie() {
    TOVNoteView* note = noteView();
    Tie* tie = tone_ ? tone_->tieRight() : nullptr;
    TOVNoteToneCell* partner = tie ? toneRightCellOfTie(tie) : nullptr;
    if (!note || !partner || !partner->noteView()) {
        removeTieView();
    } else {
        const bool flip = shouldFlipTieOfTone(tone_);
        if (!tieView()) {
            // A tie view that cannot be made leaves the cell without storage for one.
            if (std::shared_ptr<TOVNoteTieView> made = newTieView()) {
                attachedViews().tieView = std::move(made);
            }
        }
        if (const std::shared_ptr<TOVNoteTieView>& view = tieView()) {
            const platform::View* target = view->superview();
            const platform::Point p1 = note->convertPointToView(leftPointForTieFlip(flip), target);
            view->setFlip(flip);
            const platform::Point p2 =
                partner->noteView()->convertPointToView(partner->rightPointForTieFlip(flip), target);
            double width = p2.x - p1.x;
            if (width < 0.0) {
                // The partner stands on a later line: this half ends where the staff of this bar ends,
                // as engravers break a tie at the line's end, not out in the margin.
                TOVObjectViewOwner* own = note->barViewBelongTo();
                TOVObjectViewOwner* other = partner->noteView()->barViewBelongTo();
                if (own == other) {
                    width = 0.0;
                } else {
                    const platform::View* bar = barView();
                    const platform::Rect barFrame = bar ? bar->frame() : platform::Rect();
                    const platform::View* ownView = own ? own->ownerView() : nullptr;
                    const platform::View* from = ownView ? ownView->superview() : nullptr;
                    platform::Point end{barFrame.maxX(), p2.y};
                    if (from) {
                        end = from->convertPointToView(end, target);
                    }
                    width = std::max(end.x - p1.x, 0.0);
                }
            }
            const double height = tieHeightForWidth(width);
            view->setFrame(platform::Rect{p1.x, flip ? p1.y - height : p1.y, width, height});
            view->updateView();
        }
    }
    updateTieViewExtra();
}

void TOVNoteToneCell::updateTieViewExtra() {
    TOVNoteView* note = noteView();
    TOVObjectViewOwner* owner = note ? note->barViewBelongTo() : nullptr;
    // Only a tone tied from before that opens the first bar of a line has one; most tones are tied from
    // nothing, so that is asked first, and the bar (found through the note) last.
    Tie* tie = owner && owner->isEditorBarView() && tone_ ? tone_->tieLeft() : nullptr;
    const NoteUnit* unit = tie ? tone_->unit() : nullptr;
    const Bar* bar = unit && unit->timing() == 0 ? tone_->bar() : nullptr;
    if (!bar || bar->indexInLine() != 0) {
        removeTieViewExtra();
        return;
    }
    const bool flip = shouldFlipTieOfTone(tie->toneLeft());
    if (!tieViewExtra()) {
        if (std::shared_ptr<TOVNoteTieView> made = newTieView()) {
            attachedViews().tieViewExtra = std::move(made);
        }
    }
    if (!tieViewExtra()) {
        return;
    }
    const std::shared_ptr<TOVNoteTieView>& extraView = attachedViews_->tieViewExtra;
    const platform::View* target = extraView->superview();
    const platform::Point p2 = note->convertPointToView(rightPointForTieFlip(flip), target);
    const platform::View* bv = barView();
    const platform::View* ownView = owner->ownerView();
    const platform::View* from = ownView ? ownView->superview() : nullptr;
    // The second half starts behind the line's clef, key and time signature (or its barline, without
    // them), on the staff as engravers set it, not out in the margin.
    platform::Point start{(bv ? bv->frame().x() : 0.0) + owner->rectangleClefKeyTimeArea().maxX(), 0.0};
    if (from) {
        start = from->convertPointToView(start, target);
    }
    extraView->setFlip(flip);
    extraView->setFrame(platform::Rect{start.x, flip ? p2.y - TOVStaffSpace : p2.y,
                                       std::max(p2.x - start.x, 0.0), TOVStaffSpace});
    extraView->updateView();
}
