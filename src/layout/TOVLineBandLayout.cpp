#include "layout/TOVLineBandLayout.h"

#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVMovableView.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "glyphs/TOVTextView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorSongView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/BezierPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

using platform::Point;
using platform::Rect;

namespace {

using Input = TOVLineBandLayout::Input;

// These few tests run for every pair of rectangles a line's band looks at: always inlined, also where the
// compiler would otherwise call them from inside a search over a line's ink.
[[gnu::always_inline]] inline bool overlapsAcross(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX();
}

// A view that draws nothing (a chord or head without an outline, an empty text) is placed with a frame of
// no size at its stored point. It prints over nothing, so it is no ink: otherwise where such a point
// happens to be stored (which a save and reopen can change) would move what is drawn around it.
[[gnu::always_inline]] inline bool isInk(const Rect& rect) {
    return rect.width() > 0 && rect.height() > 0;
}

// Ink over ink: both ranges overlap, edges that only touch do not meet.
[[gnu::always_inline]] inline bool meets(const Rect& a, const Rect& b) {
    return isInk(a) && isInk(b) && overlapsAcross(a, b) && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect offsetBy(const Rect& rect, double dx, double dy) {
    return Rect(rect.x() + dx, rect.y() + dy, rect.width(), rect.height());
}

// The lowest that what stands above the line reaches over the rectangle's width, or the roof.
double floorOfAbove(const Input& input, const Rect& rect) {
    double floor = input.roof;
    for (const Rect& above : input.above) {
        if (isInk(above) && overlapsAcross(above, rect)) {
            floor = std::max(floor, above.maxY());
        }
    }
    return floor;
}

bool meetsAbove(const Input& input, const Rect& rect) {
    return rect.minY() < floorOfAbove(input, rect);
}

// ---- Gathering from the views ---------------------------------------------------------------------------

// The band's signs: rehearsal marks, navigation signs (not the repeat-previous-bars signs nor the long
// rest, which stand on the staff), dynamics and tempo marks.
bool isBandType(int type) {
    const int family = type & 0xFF00;
    if (family == 0x600) {
        return type < TOVSymbolLongRest;
    }
    // A push mark stands over its chord: it is placed with the signs, not printed on the chord.
    return family == 0x400 || family == 0x700 || family == 0x900 || family == TOVSymbolCategoryPush;
}

// A rehearsal mark, and a segno, coda or "To Coda" sign dropped at the bar's start: they read at the bar's
// start, so they give way to its first chord on the left before they move up.
bool leftFirst(int type) {
    return (type & 0xFF00) == 0x400 || type == TOVSymbolToCoda || type == TOVSymbolCoda ||
           type == TOVSymbolSegno;
}

// The end piece a start piece carries along.
int endPieceOf(int type) {
    if (type == TOVSymbolVoltaBegin) {
        return TOVSymbolVoltaEnd;
    }
    if (type == TOVSymbolBisBegin) {
        return TOVSymbolBisEnd;
    }
    return 0;
}

// The space the band is laid out in: the rectangles of many views are carried into it.
using Space = platform::View::RectsInto;

Rect rectIn(Space& space, const Rect& rect, const platform::View* from) {
    return from != nullptr ? space.fromView(rect, from) : rect;
}

void addViewFrame(std::vector<Rect>& into, Space& space, const platform::View* view) {
    if (view != nullptr && view->superview() != nullptr) {
        into.push_back(rectIn(space, view->frame(), view->superview()));
    }
}

void addBounds(std::vector<Rect>& into, Space& space, const platform::View& from,
               const std::optional<platform::BezierPath>& path) {
    if (path && !path->isEmpty()) {
        into.push_back(rectIn(space, path->bounds(), &from));
    }
}

// The signs a tone carries (a fermata, accent or staccato over or under its head, a slur to a later tone):
// they reach towards the chords as a stem does. A slur is turned: its bounds as drawn.
void addToneSigns(Space& space, const TOVNoteToneCell& tone, std::vector<Rect>& into) {
    for (const auto& view : tone.symbolViewArray()) {
        if (view != nullptr && view->superview() != nullptr) {
            into.push_back(rectIn(space, view->bounds(), view.get()));
        }
    }
}

// The ink of a note view: heads (with their dots and ledger lines) and accidentals into `heads`; stems,
// flags, beams and ties into `reaching`.
void addNoteInk(Space& space, const TOVNoteView& noteView, std::vector<Rect>& heads,
                std::vector<Rect>& reaching) {
    for (const auto& unit : noteView.unitCellArray()) {
        for (const auto& tone : unit->toneCellArray()) {
            heads.push_back(rectIn(space, tone->frame(), &noteView));
            addViewFrame(heads, space, tone->accidentalView().get());
            addViewFrame(reaching, space, tone->tieView().get());
            addViewFrame(reaching, space, tone->tieViewExtra().get());
            addToneSigns(space, *tone, reaching);
        }
        if (const auto pole = unit->poleBounds(); pole && unit->needToDrawPolePath()) {
            reaching.push_back(rectIn(space, *pole, &noteView));
        }
    }
    addBounds(reaching, space, noteView, noteView.flagPath());
    addBounds(reaching, space, noteView, noteView.beamPath());
}

void addClefKeyTime(Space& space, const TOVEditorBarView& barView, std::vector<Rect>& into) {
    for (const auto* view : {barView.clefView().get(), barView.keySignatureView().get(),
                             barView.timeView().get(), barView.longRestView().get()}) {
        addViewFrame(into, space, view);
    }
}

// The views of the drawing tools (free texts, lines, arrows, waves) that follow the bar.
void addToolsOf(const TOVEditorBarView& barView, Space& space, std::vector<Rect>& into) {
    const Bar* bar = barView.bar();
    if (bar == nullptr) {
        return;
    }
    const std::vector<SymbolTools*> tools = bar->toolsFollowedBy();
    if (tools.empty()) {
        return;
    }
    for (const platform::View* view = barView.superview(); view != nullptr; view = view->superview()) {
        if (const auto* editor = dynamic_cast<const TOVEditorView*>(view)) {
            for (const auto& each : editor->symbolViewArray()) {
                if (std::find(tools.begin(), tools.end(), static_cast<const void*>(each->symbol())) !=
                    tools.end()) {
                    addViewFrame(into, space, each.get());
                }
            }
            return;
        }
    }
}

// What the line above shows that reaches down towards this line: its staff, its notes, ties and signs, and
// what stands under its staff (dynamics, hairpins, texts and the drawing tools that follow its bars).
void addLineAbove(const TOVEditorLineView& line, const TOVEditorLineView& above, std::vector<Rect>& result) {
    std::vector<Rect> into;
    std::vector<Rect> reaching;
    Space space(line);
    for (const auto& barView : above.barViewArray()) {
        const Rect f = barView->frame();
        into.push_back(space.fromView(
            Rect(f.x(), f.y() + barView->posY5LinesTop(), f.width(), TOVEditorLineView::kStaffOuterHeight),
            &above));
        for (const auto& noteView : barView->noteViewArray()) {
            addNoteInk(space, *noteView, into, reaching);
        }
        for (const auto& view : barView->symbolViewArray()) {
            addViewFrame(into, space, view.get());
        }
        addClefKeyTime(space, *barView, into);
        addToolsOf(*barView, space, into);
    }
    // Only what stands above this line's top: the second half of a tie over the line break, drawn here, is
    // this line's own.
    std::copy_if(reaching.begin(), reaching.end(), std::back_inserter(result),
                 [](const Rect& rect) { return rect.midY() < 0; });
    // A sign under the staff above may stand lower than this line's top, in its band: all of it that starts
    // above this line's staff.
    double staffTop = 0;
    if (!line.barViewArray().empty()) {
        const TOVEditorBarView& first = *line.barViewArray().front();
        staffTop = std::max(0.0, first.frame().y() + first.posY5LinesTop());
    }
    std::copy_if(into.begin(), into.end(), std::back_inserter(result),
                 [staffTop](const Rect& rect) { return rect.minY() < staffTop; });
}

// The sign's bar across, in the band's space; a rehearsal mark of the line's first bar may stand in the
// margin; a sign under the staff's top line keeps clear downwards.
void placeInBar(TOVLineBandLayout::Sign& sign, const TOVEditorBarView& barView, const TOVEditorLineView* line,
                Point at, bool aboveStaff, int type) {
    sign.barLeft = at.x;
    sign.barRight = at.x + barView.frame().width();
    sign.below = !aboveStaff;
    sign.reachesOn = type == TOVSymbolCrescendo || type == TOVSymbolDecrescendo;
    const bool lineStart = aboveStaff && line != nullptr && !line->barViewArray().empty() &&
                           line->barViewArray().front().get() == &barView;
    sign.lineStartMark = lineStart && (type & 0xFF00) == TOVSymbolCategoryRehearsal;
    sign.lineStartSign = lineStart && !sign.lineStartMark && sign.leftFirst;
}

// The size of a sign's view at its symbol's size: the layout may draw it smaller.
platform::Size sizeAtFull(const TOVMovableView& view) {
    const double scale = view.drawingScale();
    return platform::Size{view.frame().width() / scale, view.frame().height() / scale};
}

// Where the view's symbol stores it, in the band's space (the line's, or its bar view's on its own): the view
// may be drawn moved.
std::optional<Rect> storedFrame(const TOVMovableView& view, bool inLine) {
    const auto* bar = dynamic_cast<const TOVEditorBarView*>(view.barViewBelongTo());
    if (bar == nullptr || view.symbol() == nullptr) {
        return std::nullopt;
    }
    const Point at = inLine ? bar->frame().origin : Point{};
    const Point origin = view.symbol()->frame().origin;
    return Rect(Point{at.x + origin.x, at.y + origin.y}, sizeAtFull(view));
}

// A volta's ink in the band's space, at its stored place: each piece's, and the line joining them.
void addBracketInk(bool inLine, const std::vector<TOVMovableView*>& pieces, TOVLineBandLayout::Sign& sign) {
    std::vector<Rect> lines;
    for (const TOVMovableView* piece : pieces) {
        const std::vector<Rect> ink = TOVRepeatVoltaView::pieceInk(*piece);
        const std::optional<Rect> stored = storedFrame(*piece, inLine);
        if (ink.empty() || !stored) {
            sign.ink.clear();
            return;
        }
        for (const Rect& part : ink) {
            sign.ink.push_back(offsetBy(part, stored->minX(), stored->minY()));
        }
        lines.push_back(sign.ink[sign.ink.size() - ink.size()]);
    }
    if (lines.size() == 2) {
        sign.ink.push_back(lines[0].unionWith(lines[1]));
    }
}

// A volta opened in the bar with no closing piece of its own there is closed by one in a later bar of the
// line: the two move as one bracket.
void takeClosingPieceAcross(const TOVEditorLineView& line, const TOVEditorBarView& barView,
                            TOVLineBandLayout::Sign& sign, std::vector<TOVMovableView*>& members,
                            std::vector<TOVMovableView*>& closedAcross) {
    auto* end = dynamic_cast<TOVMovableView*>(line.voltaClosedAcross(barView));
    const std::optional<Rect> stored = end != nullptr ? storedFrame(*end, true) : std::nullopt;
    if (!stored || members.front()->symbolType() != TOVSymbolVoltaBegin) {
        return;
    }
    sign.stored = sign.stored.unionWith(*stored);
    members.push_back(end);
    closedAcross.push_back(end);
}

void markKnockout(TOVMovableView* view, bool knockout, bool& moved) {
    moved = moved || view->knockout() != knockout;
    view->setKnockout(knockout);
    // Cut out of what it meets, it is drawn over it: after every view of its superview (a note built after
    // it would be drawn over its knockout, black on black).
    platform::View* superview = view->superview();
    if (knockout && superview != nullptr && superview->subviews().back().get() != view) {
        if (const std::shared_ptr<platform::View> keep = view->weak_from_this().lock()) {
            superview->addSubview(keep);
        }
    }
}

void addHeader(const TOVEditorLineView& line, const TOVEditorSongView& header, std::vector<Rect>& into) {
    if (const TOVTextView* name = header.songNameTextView()) {
        into.push_back(line.convertRectFromView(name->frame(), &header));
    }
    // A credit reads from its role label on the left to its name on the right.
    const double labels =
        header.bounds().width() - header.maxWidthOfPersonName() - header.maxWidthOfRoleName() - 10.0;
    for (const TOVTextView* credit : {header.producerTextView(), header.arrangerTextView(),
                                      header.composerTextView(), header.writerTextView()}) {
        if (credit == nullptr || !(credit->frame().width() > 0)) {
            continue;
        }
        const Rect f = credit->frame();
        const double left = std::min(labels, f.minX());
        into.push_back(line.convertRectFromView(Rect(left, f.y(), f.maxX() - left, f.height()), &header));
    }
}

// The line view standing directly above in the same page view, or null.
const TOVEditorLineView* lineViewAbove(const TOVEditorLineView& line, const TOVEditorPageView& page) {
    const TOVEditorLineView* above = nullptr;
    for (const auto& each : page.lineViewArray()) {
        if (each.get() == &line || each->frame().y() >= line.frame().y()) {
            continue;
        }
        if (above == nullptr || each->frame().y() > above->frame().y()) {
            above = each.get();
        }
    }
    return above;
}

TOVEditorPageView* pageViewOf(const TOVEditorLineView& line) {
    for (platform::View* view = line.superview(); view != nullptr; view = view->superview()) {
        if (auto* page = dynamic_cast<TOVEditorPageView*>(view)) {
            return page;
        }
    }
    return nullptr;
}

// Unique over every line view, those let go included.
std::uint64_t nextStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

TOVLineBandLayout::Placing placingOf(const TOVEditorLineView& line, const TOVEditorLineView& above,
                                     const TOVEditorPageView& page) {
    return {&above,
            above.bandMemo().shownStamp,
            above.frame().origin,
            above.bounds().origin,
            line.frame().origin,
            line.bounds().origin,
            &page,
            page.frame().origin,
            page.bounds().origin};
}

// What the line above shows this line: gathered again only when it shows something else or the lines moved.
// A line above never laid out has no stamp to tell a change by.
void takeLineAbove(TOVEditorLineView& line, const TOVEditorLineView& above, const TOVEditorPageView& page,
                   std::vector<Rect>& into) {
    TOVLineBandLayout::Memo& memo = line.bandMemo();
    const TOVLineBandLayout::Placing placing = placingOf(line, above, page);
    if (memo.aboveInkKept && placing.aboveStamp != 0 && memo.placing == placing) {
        into.insert(into.end(), memo.aboveInk.begin(), memo.aboveInk.end());
        return;
    }
    memo.placing = placing;
    memo.aboveInkKept = memo.laidOut;
    if (!memo.aboveInkKept) {
        addLineAbove(line, above, into);
        return;
    }
    memo.aboveInk.clear();
    addLineAbove(line, above, memo.aboveInk);
    into.insert(into.end(), memo.aboveInk.begin(), memo.aboveInk.end());
}

// The bits of the rectangles, mixed: equal rectangles in the same order hash alike.
std::uint64_t hashOf(const std::vector<Rect>& rects) {
    std::uint64_t hash = rects.size();
    const auto mix = [&hash](double value) {
        // splitmix64's finaliser over the value's bits, chained.
        std::uint64_t z = hash ^ (std::bit_cast<std::uint64_t>(value) + 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        hash = z ^ (z >> 31);
    };
    for (const Rect& rect : rects) {
        mix(rect.x());
        mix(rect.y());
        mix(rect.width());
        mix(rect.height());
    }
    return hash;
}

// Stamps what the line now shows the line below, as addLineAbove gathers it but in the line's own
// coordinates: its notes' ink, clefs, keys and times come from the layout's input (`ink`), its staff and its
// signs, placed, from the views.
void rememberShown(TOVEditorLineView& line, Space& space, std::vector<Rect> ink) {
    for (const auto& barView : line.barViewArray()) {
        const Rect f = barView->frame();
        ink.emplace_back(f.x(), f.y() + barView->posY5LinesTop(), f.width(),
                         TOVEditorLineView::kStaffOuterHeight);
        for (const auto& view : barView->symbolViewArray()) {
            addViewFrame(ink, space, view.get());
        }
        addToolsOf(*barView, space, ink);
    }
    TOVLineBandLayout::Memo& memo = line.bandMemo();
    const std::uint64_t hash = hashOf(ink);
    if (memo.shownStamp == 0 || hash != memo.shownHash) {
        memo.shownHash = hash;
        memo.shownStamp = nextStamp();
    }
}

// ---- The chord row ----------------------------------------------------------------------------------------

using Result = TOVLineBandLayout::Result;
using Band = TOVLineBandLayout;

// Both stand in one row: a chord put above or below the row is not its neighbour.
bool sameRow(const Rect& a, const Rect& b) {
    return a.minY() < b.maxY() && b.minY() < a.maxY();
}

double baselineOf(const Input& input, std::size_t i) {
    return i < input.chordBaselines.size() ? input.chordBaselines[i] : input.chords[i].maxY();
}

// The staff's top line: no chord touches it.
double staffTopOf(const Input& input) {
    return input.staffBottom - TOVEditorLineView::kStaffOuterHeight;
}

// Where the chord is drawn, before the row's raise: at its share of its size about the left end of its base
// line, moved as the layout moves it.
Rect drawnChord(const Input& input, const Result& result, std::size_t i) {
    const Rect& stored = input.chords[i];
    const double baseline = baselineOf(input, i);
    const double scale = result.scale[i];
    return Rect(stored.minX() + result.shift[i],
                baseline - (baseline - stored.minY()) * scale - result.lift[i], stored.width() * scale,
                stored.height() * scale);
}

// Rectangles in the order of their left edges, with the furthest right edge of each and all before it: those
// that a rectangle spans end after its left edge and start before its right edge, found by walking back from
// the last that starts before its right edge only while anything before still reaches past its left edge.
// Near linear where few overlap, as along a row.
class Sweep {
public:
    explicit Sweep(std::vector<std::pair<Rect, std::size_t>> items) : items_(std::move(items)) {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const auto& a, const auto& b) { return a.first.minX() < b.first.minX(); });
        reach_.reserve(items_.size());
        double reach = -std::numeric_limits<double>::infinity();
        for (const auto& item : items_) {
            reach = std::max(reach, item.first.maxX());
            reach_.push_back(reach);
        }
    }
    // Calls `each(rect, index)` for every item whose width overlaps the rectangle's.
    template <typename Each>
    void across(const Rect& rect, Each&& each) const {
        auto end = std::lower_bound(items_.begin(), items_.end(), rect.maxX(),
                                    [](const auto& item, double x) { return item.first.minX() < x; });
        for (auto k = static_cast<std::size_t>(end - items_.begin()); k > 0 && reach_[k - 1] > rect.minX();
             --k) {
            if (overlapsAcross(items_[k - 1].first, rect)) {
                each(items_[k - 1].first, items_[k - 1].second);
            }
        }
    }

private:
    std::vector<std::pair<Rect, std::size_t>> items_;
    std::vector<double> reach_;
};

// The space a chord keeps before the next: a word space, more after a figure where a capital follows.
double gapBetween(const Input& input, std::size_t before, std::size_t next) {
    const bool figure = before < input.chordEndsInFigure.size() && input.chordEndsInFigure[before];
    const bool capital = next < input.chordStartsWithCapital.size() && input.chordStartsWithCapital[next];
    return figure && capital ? Band::kFigureGap : Band::kChordGap;
}

// 1. Across, from left to right: each chord in the lowest tier where the chord before it in that tier, drawn
// smaller no further than the least scale, keeps a word space to it; where no tier has room, in the one with
// the most, the chord before at the least scale (they meet, and the knockout shows it). No chord reaches past
// the staff's end: a chord that would even at the least scale is moved left of it first, the chord before
// making room for it where it stands then, and each is drawn smaller as far as the end asks. Returns each
// chord's tier.
std::vector<int> fitAcross(const Input& input, Result& result, const std::vector<std::size_t>& order) {
    const std::vector<Rect>& chords = input.chords;
    for (const std::size_t c : order) {
        // Over the ink at its bar's start the chord's letters would stand on the sharps or the clef: it
        // reads as the first beat's chord a word space after them. Only ink starting left of it counts, at
        // the height the heads raise the row to.
        const Rect raised = offsetBy(chords[c], 0, -std::max(0.0, input.headRaise));
        for (const Rect& start : input.barStarts) {
            if (isInk(start) && start.minX() < raised.minX() && start.maxX() > raised.minX() &&
                meets(raised, start)) {
                result.shift[c] = std::max(result.shift[c], start.maxX() + Band::kChordGap - raised.minX());
            }
        }
        const double past = chords[c].minX() + result.shift[c] + chords[c].width() * Band::kLeastChordScale -
                            input.rightLimit;
        if (past > 0) {
            result.shift[c] -= past;
        }
    }
    const auto left = [&](std::size_t c) { return chords[c].minX() + result.shift[c]; };
    std::vector<int> tier(chords.size(), 0);
    std::vector<std::optional<std::size_t>> last(Band::kChordTiers);
    for (const std::size_t c : order) {
        int chosen = -1;
        int roomiest = 0;
        double most = -std::numeric_limits<double>::infinity();
        for (int t = 0; t < Band::kChordTiers && chosen < 0; ++t) {
            const std::optional<std::size_t> before = last[static_cast<std::size_t>(t)];
            if (!before || !sameRow(chords[*before], chords[c])) {
                chosen = t;
                continue;
            }
            // The share of its size at which the chord before ends a word space before this one.
            const double fit =
                (left(c) - gapBetween(input, *before, c) - left(*before)) / chords[*before].width();
            if (fit >= Band::kLeastChordScale) {
                result.scale[*before] = std::min(result.scale[*before], fit);
                chosen = t;
            } else if (fit > most) {
                most = fit;
                roomiest = t;
            }
        }
        if (chosen < 0) {
            chosen = roomiest;
            result.scale[*last[static_cast<std::size_t>(chosen)]] = Band::kLeastChordScale;
        }
        tier[c] = chosen;
        last[static_cast<std::size_t>(chosen)] = c;
    }
    for (const std::size_t c : order) {
        const double fit = (input.rightLimit - left(c)) / chords[c].width();
        if (fit < result.scale[c]) {
            result.scale[c] = std::max(fit, Band::kLeastChordScale);
        }
    }
    return tier;
}

// A chord of a higher tier stands just clear above the chords of the tier under it that it spans.
void liftTiers(const Input& input, Result& result, const std::vector<std::size_t>& order,
               const std::vector<int>& tier) {
    for (int t = 1; t < Band::kChordTiers; ++t) {
        if (std::none_of(order.begin(), order.end(), [&](std::size_t c) { return tier[c] == t; })) {
            continue; // most rows keep every chord in the first tier
        }
        std::vector<std::pair<Rect, std::size_t>> under;
        for (const std::size_t c : order) {
            if (tier[c] == t - 1) {
                under.emplace_back(drawnChord(input, result, c), c);
            }
        }
        const Sweep sweep(std::move(under));
        for (const std::size_t c : order) {
            if (tier[c] != t) {
                continue;
            }
            const Rect chord = drawnChord(input, result, c);
            double top = std::numeric_limits<double>::infinity();
            sweep.across(chord, [&](const Rect& below, std::size_t) { top = std::min(top, below.minY()); });
            if (top < chord.maxY() + Band::kTierGap) {
                result.lift[c] += chord.maxY() + Band::kTierGap - top;
            }
        }
    }
}

// 2. The row's raise: clear of the heads as the bar views ask, and of the stems, beams, flags and ties that
// reach into a chord.
double raiseOverReachingInk(const Input& input, const Result& result, const std::vector<std::size_t>& order) {
    double raise = std::max(0.0, input.headRaise);
    std::vector<Rect> drawn;
    drawn.reserve(order.size());
    for (const std::size_t c : order) {
        drawn.push_back(drawnChord(input, result, c));
        // A chord stored low stands clear above the staff's top line, its letters never on it.
        raise = std::max(raise, drawn.back().maxY() - staffTopOf(input));
    }
    if (input.reachingInk.empty()) {
        return raise;
    }
    for (bool raised = true; raised;) {
        raised = false;
        for (const Rect& chord : drawn) {
            for (const Rect& ink : input.reachingInk) {
                if (meets(offsetBy(chord, 0, -raise), ink)) {
                    raise = chord.maxY() + Band::kChordClearOfNotes - ink.minY();
                    raised = true;
                }
            }
        }
    }
    return raise;
}

// The raise at which no chord meets its own line's ink under it: where what stands above blocks the row's
// raise, the row comes down to this, one base line for the line.
double raiseOverOwnInk(const Input& input, const Result& result, const std::vector<std::size_t>& order) {
    std::vector<std::pair<Rect, std::size_t>> inks;
    inks.reserve(input.lineInk.size() + input.reachingInk.size());
    for (const auto* list : {&input.lineInk, &input.reachingInk}) {
        for (const Rect& ink : *list) {
            if (isInk(ink)) {
                inks.emplace_back(ink, 0);
            }
        }
    }
    const Sweep sweep(std::move(inks));
    double raise = 0;
    for (const std::size_t c : order) {
        const Rect chord = drawnChord(input, result, c);
        raise = std::max(raise, chord.maxY() - staffTopOf(input));
        sweep.across(chord, [&](const Rect& ink, std::size_t) {
            raise = std::max(raise, chord.maxY() + Band::kChordClearOfNotes - ink.minY());
        });
    }
    return raise;
}

// Whether a chord keeps kClearOfAbove under what stands above it: nearer, its letters and the ink above read
// as touching at print size.
bool keepsClearUnder(const Rect& chord, double floor) {
    // A row lowered just to the clearance stands at it, give or take the rounding.
    return !(chord.minY() < floor + Band::kClearOfAbove - 1e-9);
}

// How far the chord may come down and still stand kChordClearOfNotes above its own line's ink under it and
// above its staff.
double roomUnder(const Input& input, const Rect& chord) {
    double top = input.staffBottom - TOVEditorLineView::kStaffOuterHeight;
    for (const auto* list : {&input.lineInk, &input.reachingInk}) {
        for (const Rect& ink : *list) {
            if (isInk(ink) && overlapsAcross(ink, chord)) {
                top = std::min(top, ink.minY());
            }
        }
    }
    return top - Band::kChordClearOfNotes - chord.maxY();
}

// 3. Each chord that the raise would carry into what stands above is drawn smaller about its base line, just
// enough to stand under it, no further than the least scale. Returns those for which that is not enough.
std::vector<std::size_t> fitUnderAbove(const Input& input, Result& result,
                                       const std::vector<std::size_t>& order, double raise) {
    std::vector<std::size_t> blocked;
    for (const std::size_t c : order) {
        const Rect chord = offsetBy(drawnChord(input, result, c), 0, -raise);
        const double floor = floorOfAbove(input, chord);
        if (keepsClearUnder(chord, floor)) {
            continue;
        }
        const double baseline = baselineOf(input, c) - result.lift[c] - raise;
        const double height = baselineOf(input, c) - input.chords[c].minY();
        const double fit = height > 0 ? (baseline - floor - Band::kClearOfAbove) / height : 0.0;
        // A row lowered just for the least scale fits it, give or take the rounding.
        if (fit >= Band::kLeastChordScale - 1e-9) {
            result.scale[c] = std::min(result.scale[c], std::max(fit, Band::kLeastChordScale));
        } else {
            blocked.push_back(c);
        }
    }
    return blocked;
}

// How deep the rectangle reaches into the other: the least it would have to move, up, down, left or right,
// to meet it no more; 0 where they do not meet. A line drawn through the middle of a word is deep in it.
double depthOver(const Rect& a, const Rect& b) {
    if (!meets(a, b)) {
        return 0;
    }
    return std::min(std::min(a.maxX() - b.minX(), b.maxX() - a.minX()),
                    std::min(a.maxY() - b.minY(), b.maxY() - a.minY()));
}

// What an item that no rule placed clear is drawn as, by how deep it reaches into what it meets: cut out of
// it where that is a sliver (a knockout over more erases what the reader needs of the other: a letter, a
// figure, a head), else as it stands, its bar named as crowded.
struct Settled {
    bool knockout = false;
    bool crowded = false;
};
Settled settle(bool met, double depth) {
    return {met && depth <= Band::kKnockoutDepth, met && depth > Band::kKnockoutDepth};
}

// The chords that draw something, from left to right.
std::vector<std::size_t> rowOrder(const Input& input) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < input.chords.size(); ++i) {
        if (isInk(input.chords[i])) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return input.chords[a].minX() < input.chords[b].minX();
    });
    return order;
}

// Whether each chord, drawn where it stands now, meets ink of its line, what stands above or another chord.
void markKnockouts(const Input& input, Result& result) {
    result.chordKnockout.assign(input.chords.size(), false);
    result.chordCrowded.assign(input.chords.size(), false);
    const double raise = result.raise;
    const std::vector<std::size_t> order = rowOrder(input);
    if (order.empty()) {
        return;
    }
    std::vector<std::pair<Rect, std::size_t>> chords;
    chords.reserve(order.size());
    for (const std::size_t c : order) {
        chords.emplace_back(offsetBy(drawnChord(input, result, c), 0, -raise), c);
    }
    // Only ink that meets the rectangle round every chord can meet one of them: most of a line's ink (its
    // heads and stems) stands below its chords.
    Rect row = chords.front().first;
    for (const auto& chord : chords) {
        row = row.unionWith(chord.first);
    }
    std::vector<std::pair<Rect, std::size_t>> inks;
    for (const auto* list : {&input.lineInk, &input.reachingInk, &input.above}) {
        for (const Rect& ink : *list) {
            if (meets(row, ink)) {
                inks.emplace_back(ink, 0);
            }
        }
    }
    // A row of a few chords looks at every ink and chord: sorting them for a sweep would cost more.
    constexpr std::size_t kFewChords = 8;
    const bool few = chords.size() <= kFewChords;
    const std::optional<Sweep> inkSweep =
        few ? std::nullopt : std::optional<Sweep>(std::in_place, std::move(inks));
    const std::optional<Sweep> chordSweep = few ? std::nullopt : std::optional<Sweep>(std::in_place, chords);
    for (const auto& item : chords) {
        const Rect& chord = item.first;
        const std::size_t c = item.second;
        double depth = chord.minY() < input.roof ? input.roof - chord.minY() : 0.0;
        const auto take = [&depth, &chord](const Rect& other) {
            depth = std::max(depth, depthOver(chord, other));
        };
        if (few) {
            for (const auto& ink : inks) {
                take(ink.first);
            }
            for (const auto& other : chords) {
                if (other.second != c) {
                    take(other.first);
                }
            }
        } else {
            inkSweep->across(chord, [&take](const Rect& ink, std::size_t) { take(ink); });
            chordSweep->across(chord, [&take, c](const Rect& other, std::size_t o) {
                if (o != c) {
                    take(other);
                }
            });
        }
        const Settled settled = settle(depth > 0, depth);
        result.chordKnockout[c] = settled.knockout;
        result.chordCrowded[c] = settled.crowded;
    }
}

// A bar's chords are drawn at one size, the least any of them takes: a bar mixing sizes reads ragged. Drawn
// smaller about its base line, a chord meets nothing it did not.
void oneSizeToABar(const Input& input, Result& result, const std::vector<std::size_t>& order) {
    if (input.chordBars.size() != input.chords.size()) {
        return;
    }
    std::vector<std::pair<std::size_t, double>> least;
    for (const std::size_t c : order) {
        const std::size_t bar = input.chordBars[c];
        auto it =
            std::find_if(least.begin(), least.end(), [bar](const auto& each) { return each.first == bar; });
        if (it == least.end()) {
            least.emplace_back(bar, result.scale[c]);
        } else {
            it->second = std::min(it->second, result.scale[c]);
        }
    }
    for (const std::size_t c : order) {
        const std::size_t bar = input.chordBars[c];
        const auto it =
            std::find_if(least.begin(), least.end(), [bar](const auto& each) { return each.first == bar; });
        result.scale[c] = it->second;
    }
}

// A tier reads as one row: each chord of a higher tier that was not brought down under what is above comes
// up to the tier's highest base line, where it meets nothing above it or of the row that it did not meet;
// where it would, it keeps its own (a row lifted as a whole into the line above reads as that line's).
void alignTiers(const Input& input, Result& result, const std::vector<std::size_t>& order,
                const std::vector<int>& tier, const std::vector<std::size_t>& blocked, double raise) {
    const auto wasBlocked = [&](std::size_t c) {
        return std::find(blocked.begin(), blocked.end(), c) != blocked.end();
    };
    for (int t = 1; t < Band::kChordTiers; ++t) {
        double line = std::numeric_limits<double>::infinity();
        for (const std::size_t c : order) {
            if (tier[c] == t && !wasBlocked(c)) {
                line = std::min(line, baselineOf(input, c) - result.lift[c]);
            }
        }
        if (!std::isfinite(line)) {
            continue;
        }
        for (const std::size_t c : order) {
            if (tier[c] != t || wasBlocked(c)) {
                continue;
            }
            const double lift = baselineOf(input, c) - line;
            if (!(lift > result.lift[c] + 1e-9)) {
                continue;
            }
            const Rect before = drawnChord(input, result, c);
            const Rect after = offsetBy(before, 0, result.lift[c] - lift);
            const Rect raised = offsetBy(after, 0, -raise);
            bool fits = keepsClearUnder(raised, floorOfAbove(input, raised));
            for (std::size_t o = 0; fits && o < input.chords.size(); ++o) {
                if (o != c) {
                    const Rect other = drawnChord(input, result, o);
                    fits = !meets(after, other) || meets(before, other);
                }
            }
            if (fits) {
                result.lift[c] = lift;
            }
        }
    }
}

// The chord row laid out: rules 1 to 3 (its knockouts are marked once the signs are placed). Returns where
// each chord is drawn before the row's raise.
std::vector<Rect> placeChordRow(const Input& input, Result& result) {
    const std::size_t count = input.chords.size();
    result.scale.assign(count, 1.0);
    result.lift.assign(count, 0.0);
    result.shift.assign(count, 0.0);
    result.chordKnockout.assign(count, false);
    const std::vector<std::size_t> order = rowOrder(input);
    const std::vector<int> tier = fitAcross(input, result, order);
    liftTiers(input, result, order, tier);
    double raise = raiseOverReachingInk(input, result, order);
    std::vector<std::size_t> blocked;
    // The raise at which every chord, at the size the row gives it, stands under what is above.
    double room = raise;
    bool meetsAbove = false;
    for (const std::size_t c : order) {
        const Rect chord = offsetBy(drawnChord(input, result, c), 0, -raise);
        const double floor = floorOfAbove(input, chord);
        room = std::min(room, raise - (floor - chord.minY()) - Band::kClearOfAbove);
        meetsAbove = meetsAbove || !keepsClearUnder(chord, floor);
    }
    if (meetsAbove) {
        // The row comes down as one, as far as the room asks, where its own notes let it: one base line, each
        // chord at its size. Where they do not, as low as they let it, and the chords still in the way are
        // drawn smaller.
        const double own = std::max(0.0, raiseOverOwnInk(input, result, order));
        if (room >= own) {
            raise = room;
        } else {
            raise = std::min(raise, own);
            blocked = fitUnderAbove(input, result, order, raise);
        }
    }
    // Where even that leaves no room, the chord stands at the least scale as low as its own notes and staff
    // leave room under it (down to where it is stored at the least): brought down, it reads with its own
    // staff, never nearer the notes of the line above than its own. One chord off the row's base line reads;
    // one printed among the line above's notes reads as that line's.
    for (const std::size_t c : blocked) {
        result.scale[c] = std::min(result.scale[c], Band::kLeastChordScale);
        const Rect chord = offsetBy(drawnChord(input, result, c), 0, -raise);
        const double own = roomUnder(input, chord);
        const double lowest = std::max(raise + result.lift[c], own);
        const double need = floorOfAbove(input, chord) + Band::kClearOfAbove - chord.minY();
        const double lower = std::min(std::max(need, own), lowest);
        if (need > 0 && lower > 0) {
            result.lift[c] -= lower;
        }
    }
    alignTiers(input, result, order, tier, blocked, raise);
    oneSizeToABar(input, result, order);
    result.raise = raise;
    std::vector<Rect> drawn;
    drawn.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        drawn.push_back(drawnChord(input, result, i));
    }
    return drawn;
}

} // namespace

// ---- The placing ----------------------------------------------------------------------------------------

namespace {

using Sign = TOVLineBandLayout::Sign;

// ---- What the band is placed among
// --------------------------------------------------------------------------

// Everything a sign is placed among is one kind of value: a rectangle and what it is the ink of. It holds no
// view: the layout reads and writes only these and the result.
enum class Kind : std::uint8_t {
    // The line's own notes: heads with their dots and ledger lines, accidentals, clefs, keys and times,
    // stems, beams, flags, ties and the signs a tone carries.
    Note,
    Chord,
    Sign,
    // A volta or bis, by its frame or by a part of what it draws (its hooks, line and number).
    Bracket,
    // What stands above the line: the line above's ink, the song header's texts.
    Above,
};

struct Obstacle {
    Rect rect;
    Kind kind = Kind::Note;
    // Of a chord, the chord's index; of a sign or bracket, the sign's.
    std::size_t of = 0;
};

// What may meet what: the endings of neighbouring bars join at their shared barline, so a bracket stands in
// no other bracket's way. Everything else keeps clear of everything.
constexpr bool mayMeet(Kind placing, Kind other) {
    return placing == Kind::Bracket && other == Kind::Bracket;
}

// What the signs are placed among as they are placed, and what the placing found.
struct Board {
    const Input& input;
    Result& result;
    // The chord row's raise: the chords stand in the obstacles raised.
    double raise = 0;
    // The line's notes, the chords (from firstChord on, in the input's order) and the signs as they are
    // placed, in that order.
    std::vector<Obstacle> obstacles;
    std::size_t firstChord = 0;
    // Of each sign: where the parts of a volta laid out by its ink stand in the obstacles.
    std::vector<std::vector<std::size_t>> voltaInk;
    // Of each sign: it stands in the page margin at its line's start.
    std::vector<bool> inMargin;
    // Of each sign that no rule placed clear, how deep it reaches into what it meets where the steps left it
    // (0 for a sign that only passes its bar's end); kClear for every other.
    static constexpr double kClear = -1;
    std::vector<double> unsettled;
    // Of each sign: placed clear, but where it reads with another line all the same.
    std::vector<bool> crowdedAnyway;

    Board(const Input& in, Result& out) : input(in), result(out) {}

    const Obstacle* firstMet(const Rect& rect, Kind placing) const {
        for (const Obstacle& o : obstacles) {
            if (!mayMeet(placing, o.kind) && meets(rect, o.rect)) {
                return &o;
            }
        }
        return nullptr;
    }
    // Nearer than the band gap to what it would print over: the sign's ink fills its frame to the edge, and
    // at print size the two read as touching.
    bool crowded(const Rect& rect, Kind placing) const {
        constexpr double kNear = TOVLineBandLayout::kBandGap - 1e-6;
        return firstMet(Rect(rect.minX() - kNear, rect.minY() - kNear, rect.width() + 2 * kNear,
                             rect.height() + 2 * kNear),
                        placing) != nullptr;
    }
    // The bottom of the lowest thing the rectangle meets, or nothing.
    std::optional<double> lowestMet(const Rect& rect, Kind placing) const {
        std::optional<double> bottom;
        for (const Obstacle& o : obstacles) {
            if (!mayMeet(placing, o.kind) && meets(rect, o.rect)) {
                bottom = std::max(bottom.value_or(o.rect.maxY()), o.rect.maxY());
            }
        }
        return bottom;
    }
    void add(const Rect& rect, Kind kind, std::size_t of) { obstacles.push_back({rect, kind, of}); }
    // How deep the rectangle reaches into what it may not meet: the obstacles, what stands above, the roof.
    double depthAt(const Rect& rect, Kind placing) const {
        if (!isInk(rect)) {
            return 0;
        }
        double depth = rect.minY() < input.roof ? input.roof - rect.minY() : 0.0;
        for (const Obstacle& o : obstacles) {
            if (!mayMeet(placing, o.kind)) {
                depth = std::max(depth, depthOver(rect, o.rect));
            }
        }
        for (const Rect& above : input.above) {
            if (isInk(above) && overlapsAcross(above, rect) && above.maxY() > rect.minY()) {
                depth = std::max(
                    depth, std::min(std::min(rect.maxX(), above.maxX()) - std::max(rect.minX(), above.minX()),
                                    above.maxY() - rect.minY()));
            }
        }
        return depth;
    }
    Point offsetOf(std::size_t i, const Rect& placed) const {
        const Rect& stored = input.signs[i].stored;
        return Point{placed.minX() - stored.minX(), placed.minY() - stored.minY()};
    }
};

Kind kindOf(const Sign& sign) {
    return sign.bracket ? Kind::Bracket : Kind::Sign;
}

// ---- Signs kept in their bar, line starts and signs under the staff ---------------------------------------

// The stored place moved across into the sign's own bar: a sign stored left of its bar's start (a "To Coda"
// or coda dropped at its bar's start stores a place before it) would read as belonging to the bar before.
// One stored from its bar's end on is drawn ending there; one stored reaching over its bar's end (a hairpin
// into the next bar) keeps its place.
Rect insideOwnBar(const Sign& sign) {
    const Rect& stored = sign.stored;
    if (sign.bracket || !(sign.barLeft < sign.barRight)) {
        return stored;
    }
    if (stored.minX() < sign.barLeft) {
        return offsetBy(stored, sign.barLeft - stored.minX(), 0);
    }
    if (!sign.reachesOn && stored.maxX() > sign.barRight) {
        const double end = sign.barRight - TOVLineBandLayout::kBesideGap;
        return offsetBy(stored, std::min(0.0, std::max(sign.barLeft, end - stored.width()) - stored.minX()),
                        0);
    }
    if (stored.minX() >= sign.barRight) {
        return offsetBy(stored, std::max(sign.barLeft, sign.barRight - stored.width()) - stored.minX(), 0);
    }
    return stored;
}

// Whether the sign, drawn at the place, still passes its bar's right barline: one wider than its bar, drawn
// over the barline with a knockout.
bool pastOwnBar(const Sign& sign, const Rect& rect) {
    return !sign.bracket && !sign.reachesOn && isInk(rect) && rect.maxX() > sign.barRight + 1e-9;
}

// Whether a place the sign steps to beside what it meets lies inside its bar: from the bar's start, and
// no further right than the bar's end or, where it is stored reaching over that, its stored end.
bool withinOwnBar(const Sign& sign, const Rect& rect) {
    constexpr double kHair = 1e-9;
    const double right = std::max(sign.barRight, insideOwnBar(sign).maxX());
    return rect.minX() >= sign.barLeft - kHair && rect.maxX() <= right + kHair;
}

// A rehearsal mark, segno, coda or "To Coda" at a line's start that meets something stands in the page
// margin instead (the hand-written charts' convention), never on the bar's first chord nor on what stands
// above: its right edge kBandGap left of where the staff begins (no barline stands there), no further left
// than the margin goes (a wider one reaching over the staff's start), at its stored height or just under what
// stands above, and under what it meets there (a mark placed before it) until it is clear, no lower than the
// staff's bottom line. Where the margin has no such place it stays inside its bar, for the rules of the other
// signs. `lowestMet` answers the bottom of the lowest thing the rectangle meets, or nothing.
template <typename LowestMet>
std::optional<Rect> placeInMargin(const TOVLineBandLayout::Input& input, const Sign& sign,
                                  LowestMet lowestMet, std::optional<double> firstChordBottom) {
    const Rect stored = insideOwnBar(sign);
    if (!lowestMet(stored) && !meetsAbove(input, stored)) {
        return std::nullopt;
    }
    Rect margin = offsetBy(stored, sign.barLeft - TOVLineBandLayout::kBandGap - stored.maxX(), 0);
    // A mark wider than the margin reaches over where the staff begins, no further than half its width.
    if (margin.minX() < input.marginLeft) {
        margin = offsetBy(margin, input.marginLeft - margin.minX(), 0);
        if (margin.maxX() > sign.barLeft + margin.width() / 2) {
            return std::nullopt;
        }
    }
    const double floor = floorOfAbove(input, margin) + TOVLineBandLayout::kClearOfAbove;
    if (margin.minY() < floor) {
        margin = offsetBy(margin, 0, floor - margin.minY());
    }
    // A mark level with the lowest of what the line above shows over the margin and the first bar (a hairpin
    // or dynamic under its staff) while clear above its own staff reads as that line's: it comes down, its
    // bottom to its own first chord's, clear under what is above.
    if (sign.lineStartMark && firstChordBottom) {
        const Rect beside(margin.minX(), margin.minY(), sign.barRight - margin.minX(), margin.height());
        double lowestAbove = input.roof;
        for (const Rect& above : input.above) {
            if (isInk(above) && overlapsAcross(above, beside)) {
                lowestAbove = std::max(lowestAbove, above.maxY());
            }
        }
        const double staffTop = input.staffBottom - TOVEditorLineView::kStaffOuterHeight;
        if (margin.minY() < lowestAbove && margin.maxY() + TOVLineBandLayout::kBandGap < staffTop) {
            const double y =
                std::max(*firstChordBottom - margin.height(), lowestAbove + TOVLineBandLayout::kBandGap);
            margin = offsetBy(margin, 0, std::max(0.0, y - margin.minY()));
        }
    }
    while (const std::optional<double> bottom = lowestMet(margin)) {
        margin = offsetBy(margin, 0, *bottom + TOVLineBandLayout::kBandGap - margin.minY());
    }
    if (margin.maxY() > input.staffBottom) {
        return std::nullopt;
    }
    return margin;
}

// The signs under the staff's top line, nearest the staff first, then from left to right: each inside its
// own bar; one that meets a note, clef, key or time, or a sign placed before it moves down just clear of
// them (kBandGap) and of the staff's bottom line.
void placeUnderStaff(Board& board) {
    const Input& input = board.input;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < input.signs.size(); ++i) {
        if (input.signs[i].below) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Rect& ra = input.signs[a].stored;
        const Rect& rb = input.signs[b].stored;
        return ra.minY() != rb.minY() ? ra.minY() < rb.minY() : ra.minX() < rb.minX();
    });
    // Down, clear of what it meets; where it meets anything, under the staff's bottom line too.
    const auto downClear = [&board](Rect placed) {
        bool moved = false;
        while (const std::optional<double> lowest = board.lowestMet(placed, Kind::Sign)) {
            double bottom = *lowest;
            if (!moved) {
                bottom = std::max(bottom, board.input.staffBottom);
                moved = true;
            }
            placed = offsetBy(placed, 0, bottom + Band::kBandGap - placed.minY());
        }
        return placed;
    };
    const auto intoBandBelow = [&input](const Rect& rect) {
        return isInk(rect) && rect.maxY() + Band::kBandGap > input.bandBelow;
    };
    for (const std::size_t i : order) {
        const Sign& sign = input.signs[i];
        Rect placed = insideOwnBar(sign);
        // A dynamic or hairpin on the staff's bottom line stands under it: no sign touches a staff line.
        if (isInk(placed) && placed.minY() < input.staffBottom) {
            placed = offsetBy(placed, 0, input.staffBottom + Band::kBandGap - placed.minY());
        }
        placed = downClear(placed);
        // Dropped so far under its staff that it reaches the band of the line below, where it would read as
        // that line's (and that line's chords would give way to it), it stands just under its own staff's
        // lowest ink instead.
        if (intoBandBelow(placed)) {
            double lowest = input.staffBottom;
            for (const Obstacle& o : board.obstacles) {
                if (o.kind == Kind::Note && isInk(o.rect) && overlapsAcross(o.rect, placed)) {
                    lowest = std::max(lowest, o.rect.maxY());
                }
            }
            const double nearer = lowest + Band::kBandGap;
            if (nearer < placed.minY()) {
                placed = downClear(offsetBy(placed, 0, nearer - placed.minY()));
            }
            // Where its own staff's ink reaches so low that it still does, it is drawn smaller about its top
            // left corner, just enough to keep out of that band, no further than the least size: the line
            // below's chords then keep their room, and stand nearer their own staff than this sign.
            if (intoBandBelow(placed)) {
                const double fit = (input.bandBelow - Band::kBandGap - placed.minY()) / placed.height();
                const double scale = std::clamp(fit, Band::kLeastSignScale, 1.0);
                placed = Rect(placed.minX(), placed.minY(), placed.width() * scale, placed.height() * scale);
                board.result.signScale[i] = scale;
            }
            board.crowdedAnyway[i] = intoBandBelow(placed);
        }
        board.result.offsets[i] = board.offsetOf(i, placed);
        board.unsettled[i] = pastOwnBar(sign, placed) ? 0.0 : Board::kClear;
        board.add(placed, Kind::Sign, i);
    }
}

// The clear place inside the sign's own bar nearest where it is stored, for a sign that meets something
// wherever the rules above put it: beside or under what it meets, kBesideGap across and kBandGap up and down
// from everything there, no higher than the room under what stands above (kClearOfAbove under it) and no
// lower than stored. Places are tried at the edges
// of what stands in the bar, a bounded number of them.
std::optional<Rect> roomInOwnBar(const Input& input, const Sign& sign,
                                 const std::vector<Obstacle>& obstacles) {
    constexpr std::size_t kMostTried = 48;
    constexpr double kHair = 1e-6;
    const Rect stored = insideOwnBar(sign);
    const double w = stored.width();
    const double h = stored.height();
    const double right = std::max(sign.barRight, stored.maxX());
    std::vector<double> xs{stored.minX(), sign.barLeft, right - w};
    std::vector<double> ys{stored.minY()};
    std::vector<std::size_t> near;
    for (std::size_t k = 0; k < obstacles.size() && xs.size() < kMostTried; ++k) {
        const Rect& o = obstacles[k].rect;
        // What stands just across a barline counts too: a place at the bar's end keeps its gap from it.
        if (!isInk(o) || o.maxX() <= sign.barLeft - Band::kBesideGap ||
            o.minX() >= right + Band::kBesideGap || o.minY() >= stored.maxY()) {
            continue;
        }
        near.push_back(k);
        xs.push_back(o.maxX() + Band::kBesideGap);
        xs.push_back(o.minX() - Band::kBesideGap - w);
        ys.push_back(o.minY() - Band::kBandGap - h);
        ys.push_back(o.maxY() + Band::kBandGap);
    }
    // Beside what stands above and reaches down into the bar (the line above's clef, a note under its
    // staff): the nearest clear place may be just right or left of it.
    for (const Rect& o : input.above) {
        if (xs.size() >= kMostTried) {
            break;
        }
        if (isInk(o) && o.maxX() > sign.barLeft && o.minX() < right && o.maxY() > stored.minY() - h) {
            xs.push_back(o.maxX() + Band::kBesideGap);
            xs.push_back(o.minX() - Band::kBesideGap - w);
            ys.push_back(o.maxY() + Band::kClearOfAbove);
        }
    }
    std::optional<Rect> best;
    double nearest = std::numeric_limits<double>::infinity();
    for (const double x : xs) {
        if (x < sign.barLeft - 1e-9 || x + w > right + 1e-9) {
            continue;
        }
        for (const double y : ys) {
            const Rect place(x, y, w, h);
            const double distance = std::abs(x - stored.minX()) + std::abs(y - stored.minY());
            if (y > stored.minY() + 1e-9 || !(distance < nearest) ||
                y < floorOfAbove(input, place) + Band::kClearOfAbove - kHair) {
                continue;
            }
            // A place found beside one thing keeps the same gaps from all the others: a glyph's ink fills
            // its frame to the edge, and frames that only touch read as one word.
            const Rect withGaps(x - Band::kBesideGap + kHair, y - Band::kBandGap + kHair,
                                w + 2 * (Band::kBesideGap - kHair), h + 2 * (Band::kBandGap - kHair));
            if (std::none_of(near.begin(), near.end(),
                             [&](std::size_t k) { return meets(withGaps, obstacles[k].rect); })) {
                best = place;
                nearest = distance;
            }
        }
    }
    return best;
}

// The obstacles with each bracket placed by its frame standing for what it draws instead (its hooks, line and
// number, moved as it was placed): a sign that finds no room elsewhere may stand under a volta's line or
// beside its number, inside the frame that holds the chords under it.
std::vector<Obstacle> bracketsByInk(const Board& board) {
    std::vector<Obstacle> byInk = board.obstacles;
    const std::size_t placed = byInk.size();
    for (std::size_t k = 0; k < placed; ++k) {
        const std::size_t i = byInk[k].of;
        if (byInk[k].kind != Kind::Bracket || !board.voltaInk[i].empty() ||
            board.input.signs[i].ink.empty()) {
            continue;
        }
        byInk[k].rect = Rect();
        for (const Rect& part : board.input.signs[i].ink) {
            byInk.push_back(
                {offsetBy(part, board.result.offsets[i].x, board.result.offsets[i].y), Kind::Bracket, i});
        }
    }
    return byInk;
}

// ---- Voltas laid out by their ink
// ---------------------------------------------------------------------------

std::vector<Rect> inkMoved(const Sign& sign, double dy) {
    std::vector<Rect> ink;
    ink.reserve(sign.ink.size());
    for (const Rect& part : sign.ink) {
        ink.push_back(offsetBy(part, 0, dy));
    }
    return ink;
}

// Whether any of the ink meets an obstacle other than a bracket (the endings of neighbouring bars join).
bool inkMeets(const std::vector<Rect>& ink, const std::vector<Obstacle>& obstacles) {
    for (const Rect& part : ink) {
        for (const Obstacle& o : obstacles) {
            if (!mayMeet(Kind::Bracket, o.kind) && meets(part, o.rect)) {
                return true;
            }
        }
    }
    return false;
}

// The height of a volta's line: the top of its first piece's line.
double lineTopOf(const Sign& sign, double dy) {
    return sign.ink.front().minY() + dy;
}

// Whether any of the ink meets what stands above the line, rectangle by rectangle (floorOfAbove asks more: it
// takes the lowest over the whole width).
bool inkInto(const Input& input, const std::vector<Rect>& ink) {
    for (const Rect& part : ink) {
        if (part.minY() < input.roof && isInk(part)) {
            return true;
        }
        for (const Rect& above : input.above) {
            if (meets(part, above)) {
                return true;
            }
        }
    }
    return false;
}

// The chords a volta's ink meets drawn smaller about their base lines, each just enough to stand under it
// (kBandGap), no further than the least scale. Applied only where every one of them then stands clear.
bool chordsGiveWay(const Input& input, Result& result, const std::vector<Rect>& ink,
                   std::vector<Obstacle>& obstacles, std::size_t firstChord, double raise) {
    std::vector<std::pair<std::size_t, double>> scales;
    for (std::size_t c = 0; c < input.chords.size(); ++c) {
        double bottom = -std::numeric_limits<double>::infinity();
        for (const Rect& part : ink) {
            if (meets(part, obstacles[firstChord + c].rect)) {
                bottom = std::max(bottom, part.maxY());
            }
        }
        if (bottom == -std::numeric_limits<double>::infinity()) {
            continue;
        }
        const double height = baselineOf(input, c) - input.chords[c].minY();
        const double baseline = baselineOf(input, c) - result.lift[c] - raise;
        const double fit = height > 0 ? (baseline - bottom - Band::kBandGap) / height : 0.0;
        if (fit < Band::kLeastChordScale) {
            return false;
        }
        scales.emplace_back(c, std::min(fit, result.scale[c]));
    }
    // The other chords of their bars take the same size (one size to a bar's chords): drawn smaller about
    // their base lines, they meet nothing they did not.
    if (input.chordBars.size() == input.chords.size()) {
        const std::size_t given = scales.size();
        for (std::size_t k = 0; k < given; ++k) {
            for (std::size_t c = 0; c < input.chords.size(); ++c) {
                if (input.chordBars[c] == input.chordBars[scales[k].first] && c != scales[k].first) {
                    scales.emplace_back(c, std::min(scales[k].second, result.scale[c]));
                }
            }
        }
    }
    for (const auto& [c, scale] : scales) {
        result.scale[c] = std::min(result.scale[c], scale);
    }
    for (const auto& [c, scale] : scales) {
        obstacles[firstChord + c].rect = offsetBy(drawnChord(input, result, c), 0, -raise);
    }
    return true;
}

// Where the chords drawn smaller do not give a volta's ink room, the chord row comes down as one under it
// (kBandGap), as far as the row's own notes let it (one base line for the line), and only where no chord
// then meets anything placed before that it did not. The row's raise is lowered with it.
bool rowGivesWay(const Input& input, Result& result, const std::vector<Rect>& ink,
                 std::vector<Obstacle>& obstacles, std::size_t firstChord, double& raise) {
    const std::size_t count = input.chords.size();
    double down = 0;
    for (std::size_t c = 0; c < count; ++c) {
        for (const Rect& part : ink) {
            const Rect& chord = obstacles[firstChord + c].rect;
            if (meets(part, chord)) {
                down = std::max(down, part.maxY() + Band::kBandGap - chord.minY());
            }
        }
    }
    const double own = std::max(0.0, raiseOverOwnInk(input, result, rowOrder(input)));
    if (!(down > 0) || raise - down < own - 1e-9) {
        return false;
    }
    std::vector<Obstacle> moved = obstacles;
    for (std::size_t c = 0; c < count; ++c) {
        Rect& chord = moved[firstChord + c].rect;
        chord = offsetBy(chord, 0, down);
        for (std::size_t k = 0; k < moved.size(); ++k) {
            if ((k < firstChord || k >= firstChord + count) && meets(chord, moved[k].rect) &&
                !meets(obstacles[firstChord + c].rect, moved[k].rect)) {
                return false;
            }
        }
    }
    if (inkMeets(ink, moved)) {
        return false;
    }
    obstacles = std::move(moved);
    raise -= down;
    result.raise = raise;
    return true;
}

// A volta, laid out by its hooks, line and number, moves up as one just clear of what they meet (kBandGap):
// the chords, the line's notes and the signs placed before it. Where that would carry it into what stands
// above, it stands at the top of the room (never lower than stored) and the chords under it are drawn
// smaller to give way; where even the least scale is not enough, it stands clear above the chord row all the
// same, no further above the room than its own height, and is drawn with a knockout over what it meets
// there. An ending beside another that stands higher stands at its height where that is clear, and lifts one
// that stands lower to its own where that is clear.
void placeVoltaByInk(Board& board, std::size_t i) {
    const Input& input = board.input;
    Result& result = board.result;
    std::vector<Obstacle>& obstacles = board.obstacles;
    std::vector<std::vector<std::size_t>>& voltaInk = board.voltaInk;
    const Sign& sign = input.signs[i];
    double dy = 0;
    for (int guard = 0; guard < 1000; ++guard) {
        double shift = 0;
        for (const Rect& part : inkMoved(sign, dy)) {
            for (const Obstacle& o : obstacles) {
                if (!mayMeet(Kind::Bracket, o.kind) && meets(part, o.rect)) {
                    shift = std::min(shift, o.rect.minY() - Band::kBandGap - part.maxY());
                }
            }
        }
        if (!(shift < 0)) {
            break;
        }
        dy += shift;
    }
    double highest = -std::numeric_limits<double>::infinity();
    for (const Rect& part : sign.ink) {
        if (isInk(part)) {
            highest = std::max(highest, floorOfAbove(input, part) + Band::kClearOfAbove - part.minY());
        }
    }
    if (dy < highest) {
        const double top = std::min(0.0, highest);
        Result tried = result;
        std::vector<Obstacle> triedObstacles = obstacles;
        const std::vector<Rect> atTop = inkMoved(sign, top);
        double lowered = board.raise;
        if (chordsGiveWay(input, tried, atTop, triedObstacles, board.firstChord, board.raise) &&
            !inkMeets(atTop, triedObstacles)) {
            result = std::move(tried);
            obstacles = std::move(triedObstacles);
            dy = top;
        } else if (rowGivesWay(input, result, atTop, obstacles, board.firstChord, lowered)) {
            board.raise = lowered;
            dy = top;
        } else {
            // Never above the room: a bracket lifted into the line above reads as that line's.
            dy = top;
        }
    }
    // Endings side by side read as one row.
    for (std::size_t j = 0; j < voltaInk.size(); ++j) {
        if (voltaInk[j].empty() || !overlapsAcross(input.signs[j].stored, sign.stored)) {
            continue;
        }
        const double there = lineTopOf(input.signs[j], result.offsets[j].y) - lineTopOf(sign, 0);
        if (there < dy) {
            const std::vector<Rect> aligned = inkMoved(sign, there);
            if (!inkMeets(aligned, obstacles) && !inkInto(input, aligned)) {
                dy = there;
            }
        } else if (there > dy) {
            const double lifted = lineTopOf(sign, dy) - lineTopOf(input.signs[j], 0);
            const std::vector<Rect> moved = inkMoved(input.signs[j], lifted);
            if (!inkMeets(moved, obstacles) && !inkInto(input, moved)) {
                for (std::size_t p = 0; p < moved.size(); ++p) {
                    obstacles[voltaInk[j][p]].rect = moved[p];
                }
                result.offsets[j].y = lifted;
                board.unsettled[j] = Board::kClear;
            }
        }
    }
    const std::vector<Rect> ink = inkMoved(sign, dy);
    result.offsets[i] = Point{0, dy};
    board.unsettled[i] = Board::kClear;
    if (inkMeets(ink, obstacles) || inkInto(input, ink)) {
        double depth = 0;
        for (const Rect& part : ink) {
            depth = std::max(depth, board.depthAt(part, Kind::Bracket));
        }
        board.unsettled[i] = depth;
    }
    for (const Rect& part : ink) {
        voltaInk[i].push_back(obstacles.size());
        board.add(part, Kind::Bracket, i);
    }
}

// ---- Rule 4: the line's start -----------------------------------------------------------------------------

// The marks at the line's start that meet something stand in the margin first, then its segno, coda or
// "To Coda": the signs of the bar then find its start free.
void placeAtLineStart(Board& board) {
    const Input& input = board.input;
    const auto lowestMet = [&board](const Rect& rect) { return board.lowestMet(rect, Kind::Sign); };
    for (const bool marks : {true, false}) {
        for (std::size_t i = 0; i < input.signs.size(); ++i) {
            const Sign& sign = input.signs[i];
            if (sign.lineStartMark != marks || !(sign.lineStartMark || sign.lineStartSign)) {
                continue;
            }
            // The bottom of the bar's first chord as drawn.
            std::optional<double> firstChordBottom;
            double firstLeft = std::numeric_limits<double>::infinity();
            for (std::size_t c = 0; c < input.chords.size(); ++c) {
                const Rect& chord = board.obstacles[board.firstChord + c].rect;
                if (isInk(chord) && chord.minX() >= sign.barLeft && chord.minX() < sign.barRight &&
                    chord.minX() < firstLeft) {
                    firstLeft = chord.minX();
                    firstChordBottom = chord.maxY();
                }
            }
            if (const std::optional<Rect> placed = placeInMargin(input, sign, lowestMet, firstChordBottom)) {
                board.result.offsets[i] = board.offsetOf(i, *placed);
                board.add(*placed, Kind::Sign, i);
                board.inMargin[i] = true;
            }
        }
    }
}

// ---- Rule 5: the signs above the staff, step by step ----------------------------------------------------

// One sign above the staff as its steps place it.
struct SignAt {
    std::size_t i = 0;
    const Sign& sign;
    Kind kind;
    // Its stored place moved into its own bar, and where the steps have put it so far.
    Rect stored;
    Rect placed;
    bool wentUp = false;
    // A clear place found inside its bar, beside or under what it meets there.
    bool roomFound = false;
    // Placed for good: the steps after are not walked.
    bool done = false;
    // A volta as it stood before it was placed by its frame: where that leaves it meeting something, it is
    // laid out by its ink from here instead.
    struct Before {
        std::vector<Obstacle> obstacles;
        Result result;
        std::vector<double> unsettled;
    };
    std::optional<Before> before;
};

// Beside what the rectangle meets at its height, on the right (+1) or on the left (-1): stepped past each
// thing it meets until it meets nothing (with kBesideGap), no further than its own width, never past the
// left limit, out of its own bar nor into what stands above. Only where it meets no note, clef, key or time
// (when asked).
std::optional<Rect> beside(const Board& board, const SignAt& at, const Rect& rect, int direction,
                           bool bandOnly) {
    Rect moved = rect;
    for (const Obstacle* met = board.firstMet(moved, at.kind); met != nullptr;
         met = board.firstMet(moved, at.kind)) {
        if (bandOnly && met->kind == Kind::Note) {
            return std::nullopt;
        }
        moved = direction > 0 ? offsetBy(moved, met->rect.maxX() + Band::kBesideGap - moved.minX(), 0)
                              : offsetBy(moved, met->rect.minX() - Band::kBesideGap - moved.maxX(), 0);
        if (std::abs(moved.minX() - rect.minX()) > rect.width() || moved.minX() < board.input.leftLimit ||
            !withinOwnBar(at.sign, moved)) {
            return std::nullopt;
        }
    }
    if (meetsAbove(board.input, moved)) {
        return std::nullopt;
    }
    return moved;
}

bool metAtStored(const Board& board, const SignAt& at) {
    return board.firstMet(at.stored, at.kind) != nullptr;
}

// Whether the sign, where it stands, still meets something or stands nearer to it than the band gap.
bool notClear(const Board& board, const SignAt& at) {
    return board.firstMet(at.placed, at.kind) != nullptr || meetsAbove(board.input, at.placed) ||
           board.crowded(at.placed, at.kind);
}

// 5a. An ending beside one laid out by its ink is laid out so too: the two stand at one height.
bool besideEndingByInk(const Board& board, const SignAt& at) {
    if (!at.sign.bracket || at.sign.ink.empty()) {
        return false;
    }
    const Input& input = board.input;
    for (std::size_t j = 0; j < input.signs.size(); ++j) {
        if (!board.voltaInk[j].empty() && overlapsAcross(input.signs[j].stored, at.sign.stored)) {
            return true;
        }
    }
    return false;
}

void layOutByInk(Board& board, SignAt& at) {
    placeVoltaByInk(board, at.i);
    at.done = true;
}

// 5b. Drawn inside its own bar, whatever place it stores. A volta is first placed by its frame, as every
// bracket; what the board was is kept for laying it out by its ink instead.
bool always(const Board&, const SignAt&) {
    return true;
}

void keepForInk(Board& board, SignAt& at) {
    if (at.sign.bracket && !at.sign.ink.empty()) {
        at.before = SignAt::Before{board.obstacles, board.result, board.unsettled};
    }
}

// 5c. A mark read at the bar's start stands left of the chords and signs it meets where that is clear.
bool leftFirstAndMet(const Board& board, const SignAt& at) {
    return at.sign.leftFirst && metAtStored(board, at);
}

void leftOfBandItems(Board& board, SignAt& at) {
    if (const std::optional<Rect> left = beside(board, at, at.stored, -1, true)) {
        at.placed = *left;
    }
}

// 5d. Up over the highest of what it meets, until it meets nothing.
bool stillMet(const Board& board, const SignAt& at) {
    return board.firstMet(at.placed, at.kind) != nullptr;
}

void upClear(Board& board, SignAt& at) {
    at.wentUp = true;
    while (true) {
        double top = std::numeric_limits<double>::infinity();
        for (const Obstacle& o : board.obstacles) {
            if (!mayMeet(at.kind, o.kind) && meets(at.placed, o.rect)) {
                top = std::min(top, o.rect.minY());
            }
        }
        if (top == std::numeric_limits<double>::infinity()) {
            break;
        }
        at.placed = offsetBy(at.placed, 0, top - Band::kBandGap - at.placed.maxY());
    }
}

// 5e. No higher than the room goes: where the room ends before the sign is clear, it stands at the top of
// the room, never lower than stored.
bool wentUp(const Board&, const SignAt& at) {
    return at.wentUp;
}

void atTopOfRoom(Board& board, SignAt& at) {
    const double highest = floorOfAbove(board.input, at.placed) + Band::kClearOfAbove;
    if (at.placed.minY() < highest) {
        at.placed = offsetBy(at.placed, 0, std::min(at.stored.minY(), highest) - at.placed.minY());
    }
}

// 5f. Endings side by side read as one row: a bracket next to one placed higher stands at its height where
// that is clear; one placed lower is lifted to this one's where that is clear.
bool bracketWentUp(const Board&, const SignAt& at) {
    return at.wentUp && at.sign.bracket;
}

void endingsAtOneHeight(Board& board, SignAt& at) {
    const Input& input = board.input;
    for (std::size_t k = board.firstChord; k < board.obstacles.size(); ++k) {
        const Obstacle& o = board.obstacles[k];
        if (o.kind != Kind::Bracket || !overlapsAcross(o.rect, at.placed) || !board.voltaInk[o.of].empty()) {
            continue;
        }
        const Rect aligned = offsetBy(at.placed, 0, o.rect.minY() - at.placed.minY());
        if (o.rect.minY() < at.placed.minY() && board.firstMet(aligned, at.kind) == nullptr &&
            !meetsAbove(input, aligned)) {
            at.placed = aligned;
            continue;
        }
        const Rect before = o.rect;
        const Rect lifted = offsetBy(before, 0, at.placed.minY() - before.minY());
        board.obstacles[k].rect = Rect();
        if (at.placed.minY() < before.minY() && board.firstMet(lifted, at.kind) == nullptr &&
            !meetsAbove(input, lifted)) {
            board.obstacles[k].rect = lifted;
            board.result.offsets[board.obstacles[k].of].y += lifted.minY() - before.minY();
        } else {
            board.obstacles[k].rect = before;
        }
    }
}

// 5g. Still meeting something at the top of the room, a sign stands beside it at that height where that is
// near: right, else left. A bracket keeps to its barlines.
bool signWentUpAndMet(const Board& board, const SignAt& at) {
    return at.wentUp && !at.sign.bracket && stillMet(board, at);
}

void besideAtTop(Board& board, SignAt& at) {
    if (const std::optional<Rect> right = beside(board, at, at.placed, 1, false)) {
        at.placed = *right;
    } else if (const std::optional<Rect> left = beside(board, at, at.placed, -1, false)) {
        at.placed = *left;
    }
}

// 5h. The clear place nearest its stored one inside its own bar, clear of what the brackets there draw, if
// not of their frames.
bool signNotClear(const Board& board, const SignAt& at) {
    return !at.sign.bracket && notClear(board, at);
}

void roomInBar(Board& board, SignAt& at) {
    if (const std::optional<Rect> room = roomInOwnBar(board.input, at.sign, bracketsByInk(board))) {
        at.placed = *room;
        at.roomFound = true;
    }
}

// 5i. Where no place in its bar is clear at its size, it is drawn smaller as a whole about its bottom left
// corner, just as much as finds one, no further than kLeastSignScale.
bool signWithoutRoom(const Board& board, const SignAt& at) {
    return !at.sign.bracket && !at.roomFound && (notClear(board, at) || pastOwnBar(at.sign, at.placed));
}

void smallerInBar(Board& board, SignAt& at) {
    const std::vector<Obstacle> byInk = bracketsByInk(board);
    const Rect& stored = at.sign.stored;
    for (int step = 1; step <= Band::kSignScaleSteps && !at.roomFound; ++step) {
        const double scale = 1.0 - (1.0 - Band::kLeastSignScale) * step / Band::kSignScaleSteps;
        Sign smaller = at.sign;
        smaller.stored = Rect(stored.minX(), stored.maxY() - stored.height() * scale, stored.width() * scale,
                              stored.height() * scale);
        const std::optional<Rect> room = roomInOwnBar(board.input, smaller, byInk);
        if (room && !pastOwnBar(at.sign, *room)) {
            at.placed = *room;
            at.roomFound = true;
            board.result.signScale[at.i] = scale;
        }
    }
    // A floor is a floor: tried smaller, a sign that still meets something or passes its bar's end stays at
    // the least size where the steps before left it, about its bottom left corner, meeting less; it never
    // goes back to its full size.
    if (!at.roomFound && (board.firstMet(at.placed, at.kind) != nullptr ||
                          meetsAbove(board.input, at.placed) || pastOwnBar(at.sign, at.placed))) {
        constexpr double least = Band::kLeastSignScale;
        at.placed = Rect(at.placed.minX(), at.placed.maxY() - at.placed.height() * least,
                         at.placed.width() * least, at.placed.height() * least);
        board.result.signScale[at.i] = least;
    }
}

// 5j. A volta that its frame leaves meeting something is laid out by what it draws.
bool voltaStillMet(const Board& board, const SignAt& at) {
    return at.before && (board.firstMet(at.placed, at.kind) != nullptr || meetsAbove(board.input, at.placed));
}

void byInkAfterAll(Board& board, SignAt& at) {
    board.obstacles = std::move(at.before->obstacles);
    board.result = std::move(at.before->result);
    board.unsettled = std::move(at.before->unsettled);
    layOutByInk(board, at);
}

// The fallbacks of a sign above the staff, walked in this order: each applies where its test holds for
// the sign as the steps before left it, and the walk ends at a step that places the sign for good.
struct SignStep {
    bool (*applies)(const Board&, const SignAt&);
    void (*place)(Board&, SignAt&);
};
constexpr SignStep kSignSteps[] = {
    {besideEndingByInk, layOutByInk},    // 5a
    {always, keepForInk},                // 5b
    {leftFirstAndMet, leftOfBandItems},  // 5c
    {stillMet, upClear},                 // 5d
    {wentUp, atTopOfRoom},               // 5e
    {bracketWentUp, endingsAtOneHeight}, // 5f
    {signWentUpAndMet, besideAtTop},     // 5g
    {signNotClear, roomInBar},           // 5h
    {signWithoutRoom, smallerInBar},     // 5i
    {voltaStillMet, byInkAfterAll},      // 5j
};

// The signs above the staff, nearest the staff first, then from left to right, each walking the steps.
void placeAboveStaff(Board& board) {
    const Input& input = board.input;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < input.signs.size(); ++i) {
        if (!input.signs[i].below && !board.inMargin[i]) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Rect& ra = input.signs[a].stored;
        const Rect& rb = input.signs[b].stored;
        return ra.maxY() != rb.maxY() ? ra.maxY() > rb.maxY() : ra.minX() < rb.minX();
    });
    for (const std::size_t i : order) {
        const Sign& sign = input.signs[i];
        const Rect stored = insideOwnBar(sign);
        SignAt at{i, sign, kindOf(sign), stored, stored, false, false, false, std::nullopt};
        for (const SignStep& step : kSignSteps) {
            if (at.done) {
                break;
            }
            if (step.applies(board, at)) {
                step.place(board, at);
            }
        }
        if (at.done) {
            continue;
        }
        board.result.offsets[i] = board.offsetOf(i, at.placed);
        const bool met =
            !at.roomFound && (board.firstMet(at.placed, at.kind) != nullptr || meetsAbove(input, at.placed));
        board.unsettled[i] = met                           ? board.depthAt(at.placed, at.kind)
                             : pastOwnBar(sign, at.placed) ? 0.0
                                                           : Board::kClear;
        board.add(at.placed, at.kind, i);
    }
}

// ---- Rule 7: knockouts, after everything is placed ------------------------------------------------------

// A sign that no step placed clear is drawn cut out of what it meets.
void markSignKnockouts(Board& board) {
    Result& result = board.result;
    result.signCrowded.assign(board.unsettled.size(), false);
    for (std::size_t i = 0; i < board.unsettled.size(); ++i) {
        result.signCrowded[i] = board.crowdedAnyway[i];
        if (board.unsettled[i] == Board::kClear) {
            continue;
        }
        const Sign& sign = board.input.signs[i];
        const double scale = result.signScale[i];
        const Rect drawn(sign.stored.minX() + result.offsets[i].x, sign.stored.minY() + result.offsets[i].y,
                         sign.stored.width() * scale, sign.stored.height() * scale);
        // Passing its bar's end, it is cut out over the barline, and its bar is crowded all the same.
        const bool past = pastOwnBar(sign, drawn);
        const Settled settled = settle(true, board.unsettled[i]);
        result.knockout[i] = settled.knockout;
        result.signCrowded[i] = settled.crowded || past || board.crowdedAnyway[i];
    }
}

} // namespace

TOVLineBandLayout::Result TOVLineBandLayout::solve(const Input& input) {
    Result result;
    // Rules 1 to 3: the chord row.
    const std::vector<Rect> drawn = placeChordRow(input, result);
    result.offsets.assign(input.signs.size(), Point{});
    result.knockout.assign(input.signs.size(), false);
    result.signScale.assign(input.signs.size(), 1.0);
    result.signCrowded.assign(input.signs.size(), false);
    if (input.signs.empty()) {
        markKnockouts(input, result);
        return result;
    }
    Board board(input, result);
    board.raise = result.raise;
    board.obstacles.reserve(input.lineInk.size() + input.reachingInk.size() + drawn.size() +
                            input.signs.size());
    for (const auto* list : {&input.lineInk, &input.reachingInk}) {
        for (const Rect& ink : *list) {
            board.add(ink, Kind::Note, 0);
        }
    }
    board.firstChord = board.obstacles.size();
    for (std::size_t c = 0; c < drawn.size(); ++c) {
        board.add(offsetBy(drawn[c], 0, -board.raise), Kind::Chord, c);
    }
    board.voltaInk.resize(input.signs.size());
    board.inMargin.assign(input.signs.size(), false);
    board.unsettled.assign(input.signs.size(), Board::kClear);
    board.crowdedAnyway.assign(input.signs.size(), false);
    // Rules 4 to 7, in this order.
    placeAtLineStart(board);
    placeAboveStaff(board);
    placeUnderStaff(board);
    markKnockouts(input, result);
    markSignKnockouts(board);
    return result;
}

namespace {

// Names to each bar view of the row what of its band found no place clear of what it meets.
void noteCrowding(const std::vector<TOVEditorBarView*>& row, const TOVLineBandLayout::Result& result,
                  const std::vector<TOVEditorBarView*>& chordBars,
                  const std::vector<std::vector<TOVMovableView*>>& signViews,
                  const std::vector<TOVEditorBarView*>& signBars) {
    std::vector<TOVEditorBarView::Crowding> crowding(row.size());
    const auto slotOf = [&row](const TOVEditorBarView* barView) {
        return static_cast<std::size_t>(std::find(row.begin(), row.end(), barView) - row.begin());
    };
    for (std::size_t i = 0; i < chordBars.size() && i < result.chordCrowded.size(); ++i) {
        if (const std::size_t slot = slotOf(chordBars[i]); result.chordCrowded[i] && slot < row.size()) {
            crowding[slot].chords = true;
        }
    }
    for (std::size_t i = 0; i < signBars.size() && i < result.signCrowded.size(); ++i) {
        if (const std::size_t slot = slotOf(signBars[i]); result.signCrowded[i] && slot < row.size()) {
            const TOVMovableView* sign = signViews[i].front();
            crowding[slot].signs.push_back(sign->readingText());
        }
    }
    for (std::size_t slot = 0; slot < row.size(); ++slot) {
        // What the notes' own layout reports stays.
        crowding[slot].notes = row[slot]->crowding().notes;
        row[slot]->setCrowding(std::move(crowding[slot]));
    }
}

} // namespace

bool TOVLineBandLayout::keepsClearOf(const TOVEditorLineView& below, const TOVEditorLineView& line) {
    const TOVEditorPageView* page = pageViewOf(below);
    if (page == nullptr || line.barViewArray().empty() || line.bandMemo().shownStamp == 0 ||
        lineViewAbove(below, *page) != &line) {
        return false;
    }
    return below.bandMemo().placing == placingOf(below, line, *page);
}

TOVEditorLineView* TOVLineBandLayout::lineViewBelow(const TOVEditorLineView& line) {
    const TOVEditorPageView* page = pageViewOf(line);
    if (page == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* below = nullptr;
    for (const auto& each : page->lineViewArray()) {
        if (each.get() == &line || each->frame().y() <= line.frame().y()) {
            continue;
        }
        if (below == nullptr || each->frame().y() < below->frame().y()) {
            below = each.get();
        }
    }
    return below;
}

double TOVLineBandLayout::layOut(const std::vector<TOVEditorBarView*>& row, TOVEditorLineView* line,
                                 double headRaise, bool* changed) {
    if (changed != nullptr) {
        *changed = false;
    }
    if (row.empty()) {
        return headRaise;
    }
    // The line's coordinates; a bar view on its own uses its own.
    Space space(line != nullptr ? static_cast<const platform::View&>(*line) : *row.front());
    Input input;
    input.headRaise = headRaise;
    // Grown once: a note gives a head or two and a stem, beam, flag or tie.
    std::size_t noteViews = 0;
    for (const TOVEditorBarView* barView : row) {
        noteViews += barView->noteViewArray().size();
    }
    input.lineInk.reserve(2 * noteViews + 4 * row.size());
    input.reachingInk.reserve(2 * noteViews);
    std::vector<TOVChordObjectView*> chordViews;
    std::vector<std::vector<TOVMovableView*>> signViews;
    // The bar view of each chord and sign, which names it where it finds no room.
    std::vector<TOVEditorBarView*> chordBars;
    std::vector<TOVEditorBarView*> signBars;
    std::vector<TOVMovableView*> elsewhere;
    // Closing pieces taken by an opening piece of an earlier bar.
    std::vector<TOVMovableView*> closedAcross;
    for (TOVEditorBarView* barView : row) {
        const Point at = line != nullptr ? barView->frame().origin : Point{};
        const auto barIndex =
            static_cast<std::size_t>(std::find(row.begin(), row.end(), barView) - row.begin());
        for (const auto& view : barView->chordViewArray()) {
            auto* chordView = dynamic_cast<TOVChordObjectView*>(view.get());
            if (chordView == nullptr || view->symbol() == nullptr) {
                continue;
            }
            const Point origin = view->symbol()->frame().origin;
            input.chords.emplace_back(Point{at.x + origin.x, at.y + origin.y}, view->frame().size);
            input.chordBaselines.push_back(at.y + origin.y + chordView->baselineInBounds() -
                                           chordView->bounds().minY());
            input.chordBars.push_back(barIndex);
            const QString text = chordView->readingText();
            input.chordEndsInFigure.push_back(!text.isEmpty() && text.back().isDigit());
            input.chordStartsWithCapital.push_back(!text.isEmpty() && text.front().isUpper());
            chordViews.push_back(chordView);
            chordBars.push_back(barView);
        }
        for (const auto& noteView : barView->noteViewArray()) {
            // Heads reach the row through the bar views' own rule; here they stand in the signs' way.
            addNoteInk(space, *noteView, input.lineInk, input.reachingInk);
        }
        const std::size_t startInk = input.lineInk.size();
        addClefKeyTime(space, *barView, input.lineInk);
        input.barStarts.insert(input.barStarts.end(), input.lineInk.begin() + static_cast<long>(startInk),
                               input.lineInk.end());
        // The signs of the bar that stand above its staff, a start piece with its end piece. The start pieces
        // take their end pieces first: a bracket just dropped has its end piece's view made before its start
        // piece's, and laid out apart the two would be drawn at different heights.
        std::vector<TOVMovableView*> taken = closedAcross;
        for (const bool startPieces : {true, false}) {
            for (const auto& view : barView->symbolViewArray()) {
                auto* movable = dynamic_cast<TOVMovableView*>(view.get());
                const Symbol* symbol = view->symbol();
                if (movable == nullptr || symbol == nullptr ||
                    std::find(taken.begin(), taken.end(), movable) != taken.end()) {
                    continue;
                }
                const int type = symbol->type();
                if (startPieces != (endPieceOf(type) != 0)) {
                    continue;
                }
                const Rect stored(Point{at.x + symbol->frame().x(), at.y + symbol->frame().y()},
                                  sizeAtFull(*movable));
                const bool aboveStaff =
                    symbol->frame().y() + stored.height() * 0.5 < barView->posY5LinesTop();
                taken.push_back(movable);
                if (!isBandType(type)) {
                    elsewhere.push_back(movable);
                    continue;
                }
                TOVLineBandLayout::Sign sign{stored, leftFirst(type), endPieceOf(type) != 0};
                placeInBar(sign, *barView, line, at, aboveStaff, type);
                std::vector<TOVMovableView*> members{movable};
                if (const int end = endPieceOf(type)) {
                    for (const auto& other : barView->symbolViewArray()) {
                        auto* piece = dynamic_cast<TOVMovableView*>(other.get());
                        if (piece != nullptr && other->symbol() != nullptr &&
                            other->symbol()->type() == end &&
                            std::find(taken.begin(), taken.end(), piece) == taken.end()) {
                            const Rect f = other->symbol()->frame();
                            sign.stored = sign.stored.unionWith(
                                Rect(Point{at.x + f.x(), at.y + f.y()}, sizeAtFull(*piece)));
                            members.push_back(piece);
                            taken.push_back(piece);
                            break;
                        }
                    }
                    if (members.size() == 1 && line != nullptr) {
                        takeClosingPieceAcross(*line, *barView, sign, members, closedAcross);
                    }
                    addBracketInk(line != nullptr, members, sign);
                }
                input.signs.push_back(sign);
                signViews.push_back(std::move(members));
                signBars.push_back(barView);
            }
        }
    }
    // The staff ends at the last bar's end.
    input.rightLimit = line != nullptr ? row.back()->frame().maxX() : row.back()->bounds().maxX();
    if (line != nullptr) {
        const TOVEditorPageView* page = pageViewOf(*line);
        const TOVEditorLineView* above = page != nullptr ? lineViewAbove(*line, *page) : nullptr;
        if (above != nullptr) {
            takeLineAbove(*line, *above, *page, input.above);
        } else {
            // Laid out with no line above, the line keeps none in its memo.
            line->bandMemo().placing = {};
        }
        if (page != nullptr) {
            if ((above == nullptr || above->barViewArray().empty()) && page->songView() != nullptr) {
                addHeader(*line, *page->songView(), input.above);
            }
            const Point corner = line->convertPointFromView(Point{kLeftLimit, kPageTopMargin}, page);
            input.roof = corner.y;
            // Nor left of where the staff begins: in the margin a mark belongs to no bar.
            double staffLeft = corner.x;
            for (const auto& barView : line->barViewArray()) {
                staffLeft = std::max(staffLeft, barView->frame().minX());
                break;
            }
            input.leftLimit = staffLeft;
            input.marginLeft = corner.x;
        }
        const TOVEditorBarView& first = *row.front();
        input.staffBottom = first.frame().y() + first.posY5LinesTop() + TOVEditorLineView::kStaffOuterHeight;
        // The next line of the page begins where this line's slot ends: asked of the page's lines, not of
        // their views (a song opened makes and lays out its line views one by one, from the top). The last
        // line of a page has none under it.
        if (page != nullptr && page->page() != nullptr && line->line() != nullptr) {
            const std::vector<Line*> lines = page->page()->lineArray();
            const auto at = std::find(lines.begin(), lines.end(), line->line());
            if (at != lines.end() && std::next(at) != lines.end()) {
                input.bandBelow = line->bounds().maxY();
            }
        }
    }

    const Result result = solve(input);
    bool moved = false;
    auto place = [&moved](TOVMovableView* view, Point offset) {
        moved = moved || view->drawingOffset() != offset;
        view->setDrawingOffset(offset);
    };
    for (std::size_t i = 0; i < chordViews.size(); ++i) {
        moved = moved || chordViews[i]->drawScale() != result.scale[i];
        chordViews[i]->setDrawScale(result.scale[i]);
        place(chordViews[i], Point{result.shift[i], -result.lift[i]});
        markKnockout(chordViews[i], i < result.chordKnockout.size() && result.chordKnockout[i], moved);
    }
    for (std::size_t i = 0; i < signViews.size(); ++i) {
        for (TOVMovableView* view : signViews[i]) {
            const double scale = i < result.signScale.size() ? result.signScale[i] : 1.0;
            moved = moved || view->drawingScale() != scale;
            view->setDrawingScale(scale);
            place(view, result.offsets[i]);
            markKnockout(view, i < result.knockout.size() && result.knockout[i], moved);
        }
    }
    for (TOVMovableView* view : elsewhere) {
        view->setDrawingScale(1.0);
        place(view, Point{});
        markKnockout(view, false, moved);
    }
    noteCrowding(row, result, chordBars, signViews, signBars);
    if (line != nullptr) {
        // A row that is not the line's own list (a bar view being built) does not tell what the line shows.
        const auto& listed = line->barViewArray();
        if (std::equal(row.begin(), row.end(), listed.begin(), listed.end(),
                       [](const TOVEditorBarView* a, const auto& b) { return a == b.get(); })) {
            std::vector<Rect> ink = std::move(input.lineInk);
            ink.insert(ink.end(), input.reachingInk.begin(), input.reachingInk.end());
            rememberShown(*line, space, std::move(ink));
        } else {
            line->bandMemo().shownStamp = nextStamp();
        }
        line->bandMemo().laidOut = true;
    }
    if (changed != nullptr) {
        *changed = moved;
    }
    return result.raise;
}
