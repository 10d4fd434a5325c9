/*
 * Builds one line view per staff line of its Page and stacks them down the sheet, each lower
 * line's view right after its upper line's, and keeps the song header view above them.
 * lineViewArray_ holds the line views in that same top-to-bottom order, and every lookup here
 * works by walking it or stepping through its indices. Slot heights come from lineHeight(), which
 * is 0 until page_ is set, so the page must be stored before line views or the header are built.
 * Drawing paints the sheet, the grid on screen only, the footer, then each line view's volta
 * joins.
 */
#include "layout/TOVEditorPageView.h"

#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorSongView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/TOVUtils.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <utility>

using platform::Point;
using platform::Rect;

TOVEditorPageView::TOVEditorPageView(const Rect& frame, TOVLayoutController* delegate)
    : TOVLayoutView(frame, delegate) {}

TOVEditorPageView::~TOVEditorPageView() {
    if (songView_) {
        songView_->setDelegate(nullptr);
    }
}

// --- Building ---

void TOVEditorPageView::setPage(Page* page) {
    // The same page returns early and rebuilds nothing; call recreateAllSubViews directly to force
    // a rebuild.
    if (page == page_) {
        return;
    }
    page_ = page;
    recreateAllSubViews();
}

void TOVEditorPageView::recreateAllSubViews() {
    // The old views go first, so repeated calls never stack a second set of line views.
    removeAllLineViws();
    if (page_ == nullptr) {
        return;
    }
    // With 4 slots, lineHeight is 190: the views stand at y 40, 230, 420 and 610, whether each
    // slot holds an upper, lower or single line.
    double y = kMarginY;
    for (Line* line : page_->lineArray()) {
        createNewLineViewYAt(line, y);
        y += lineViewArray_.back()->frame().height();
        if (Line* lower = line->lower()) {
            createNewLineViewYAt(lower, y);
            y += lineViewArray_.back()->frame().height();
        }
    }
    // The new line views would cover the header's slot: the header stays on top, so that its texts
    // and double clicks still reach it.
    if (songView_) {
        addSubview(songView_);
    }
}

void TOVEditorPageView::updateAllLineViews() {
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    recreateAllSubViews();
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
}

void TOVEditorPageView::createNewLineViewYAt(Line* line, double y) {
    // Each view spans the page view's full width and shares its controller, so its bar views
    // report to the same delegate.
    auto lineView =
        std::make_shared<TOVEditorLineView>(Rect(0, y, bounds().width(), lineHeight()), delegate());
    lineViewArray_.push_back(lineView);
    addSubview(lineView);
    // The view is already in the tree when setLine builds its bar views, so a line view without a
    // controller can find this page view through its superviews.
    lineView->setLine(line);
    // Only an upper line with a lower partner gets a brace; any other view has a brace it might
    // hold removed.
    if (line->lower() != nullptr) {
        lineView->createBraceView();
    } else {
        lineView->removeBraceView();
    }
}

void TOVEditorPageView::createNewLineView(Line* line) {
    // The slot follows indexOfLine: index 2 lands at 40 + 2 × lineHeight, and a line not on the
    // page lands one slot past the last. The view is appended to lineViewArray_ whatever its slot.
    createNewLineViewYAt(line, kMarginY + static_cast<double>(indexOfLine(line)) * lineHeight());
}

void TOVEditorPageView::removeLineView(Line* line) {
    TOVEditorLineView* lineView = lineViewFromLine(line);
    if (lineView == nullptr) {
        return;
    }
    // This strong reference keeps the view alive while it leaves the tree, and it is the value
    // std::erase matches in lineViewArray_.
    const auto keep = std::static_pointer_cast<TOVEditorLineView>(lineView->shared_from_this());
    lineView->removeFromSuperview();
    std::erase(lineViewArray_, keep);
}

void TOVEditorPageView::removeAllLineViws() {
    // The loop walks a copy because each pass erases from lineViewArray_ itself.
    const LineViewArray views = lineViewArray_;
    for (const auto& view : views) {
        view->removeFromSuperview();
        std::erase(lineViewArray_, view);
    }
}

TOVEditorPageView::LineViewArray TOVEditorPageView::releaseLineViews() {
    // The member is left empty; the views stay subviews until the caller moves them.
    return std::exchange(lineViewArray_, {});
}

void TOVEditorPageView::adoptLineViews(LineViewArray lineViews) {
    // Nothing is added to the tree here, so the caller must already have made each view a subview
    // and placed it.
    lineViewArray_ = std::move(lineViews);
    if (songView_) {
        addSubview(songView_);
    }
}

void TOVEditorPageView::setSong(Song* song) {
    if (song == song_) {
        return;
    }
    song_ = song;
    if (songView_) {
        // songView_ is null before the old header is detached, and the local owner keeps it alive
        // until the end of the block.
        const auto old = std::move(songView_);
        old->setDelegate(nullptr);
        old->removeFromSuperview();
    }
    if (song_ == nullptr) {
        return;
    }
    // The header is one slot high at (40, 40): for a 595-wide sheet it is 520 wide.
    songView_ = std::make_shared<TOVEditorSongView>(
        Rect(kSongViewX, kMarginY, frame().width() - kSongViewRightMargin - kSongViewX, lineHeight()),
        delegate());
    songView_->setSong(song_);
    addSubview(songView_);
    // The band above the first staff keeps clear of the header's texts.
    for (const auto& lineView : lineViewArray_) {
        // The first line view with bar views is the first staff line, since the header's slot
        // carries no bars. Only its first bar view is asked to redo the chord raise, which covers
        // the whole line.
        if (!lineView->barViewArray().empty()) {
            lineView->barViewArray().front()->updateChordRaiseOfLine();
            break;
        }
    }
}

void TOVEditorPageView::removeFromSuperview() {
    // The line views leave first, so each runs its own removeFromSuperview override before the
    // page is taken out.
    removeAllLineViws();
    TOVLayoutView::removeFromSuperview();
}

// --- Lookups ---

double TOVEditorPageView::lineHeight() const {
    // Whole numbers, as stored files were laid out with them; a page without slots has no line height.
    if (page_ == nullptr || page_->aPage() == 0) {
        return 0;
    }
    // Integer division before the cast: 762 / 5 gives 152, not 152.4.
    return static_cast<double>(kLinesHeight / page_->aPage());
}

std::uint64_t TOVEditorPageView::indexOfLine(const Line* line) const {
    return page_ != nullptr ? indexOfLineOnPage(*page_, line) : 0;
}

// For lines [A with lower A', B]: A is 0, A' is 1, B is 2, and any other line gets 3.
std::uint64_t TOVEditorPageView::indexOfLineOnPage(const Page& page, const Line* line) {
    std::uint64_t index = 0;
    for (Line* each : page.lineArray()) {
        if (each == line) {
            return index;
        }
        ++index;
        if (Line* lower = each->lower()) {
            if (lower == line) {
                return index;
            }
            ++index;
        }
    }
    return index;
}

std::uint64_t TOVEditorPageView::numberOfValidLines() const {
    // Counts only the entries of lines(); lower lines reached through lower() are not added,
    // unlike indexOfLine and numberOfBars.
    return page_ != nullptr ? page_->lines().size() : 0;
}

std::uint64_t TOVEditorPageView::numberOfBars() const {
    if (page_ == nullptr) {
        return 0;
    }
    std::uint64_t count = 0;
    for (Line* line : page_->lines()) {
        count += line->bars().size();
        if (Line* lower = line->lower()) {
            count += lower->bars().size();
        }
    }
    return count;
}

TOVEditorLineView* TOVEditorPageView::lineViewFromLine(const Line* line) const {
    for (const auto& view : lineViewArray_) {
        if (view->line() == line) {
            return view.get();
        }
    }
    return nullptr;
}

TOVEditorLineView* TOVEditorPageView::alternativeLineViewOf(const TOVEditorLineView* lineView) const {
    if (lineView == nullptr || lineView->line() == nullptr) {
        return nullptr;
    }
    Line* partner = lineView->line()->altarnativePart();
    return partner != nullptr ? lineViewFromLine(partner) : nullptr;
}

// -1 for a view this page does not list; the serial lookups then return null.
std::int64_t TOVEditorPageView::indexOfLineView(const TOVEditorLineView* lineView) const {
    for (std::size_t i = 0; i < lineViewArray_.size(); ++i) {
        if (lineViewArray_[i].get() == lineView) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

TOVEditorLineView* TOVEditorPageView::nextSerialLineViewOf(const TOVEditorLineView* lineView) const {
    const std::int64_t i = indexOfLineView(lineView);
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= lineViewArray_.size()) {
        return nullptr;
    }
    return lineViewArray_[static_cast<std::size_t>(i) + 1].get();
}

TOVEditorLineView* TOVEditorPageView::previousSerialLineViewOf(const TOVEditorLineView* lineView) const {
    const std::int64_t i = indexOfLineView(lineView);
    if (i <= 0) {
        return nullptr;
    }
    return lineViewArray_[static_cast<std::size_t>(i) - 1].get();
}

TOVEditorLineView* TOVEditorPageView::nextLineViewOfStop(const TOVEditorLineView* lineView,
                                                         bool& stop) const {
    stop = false;
    if (lineView == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* n1 = nextSerialLineViewOf(lineView);
    // Index order is needed. With [U1, L1, U2, L2], L1 steps past U2 to L2. With [U1, L1, S2, U3,
    // L3], the view after S2 is U3, not a lower line, so stop is set. At the page's end stop stays
    // false and null comes back.
    if (lineView->isLowerPart()) {
        TOVEditorLineView* n2 = n1 != nullptr ? nextSerialLineViewOf(n1) : nullptr;
        if (n2 == nullptr) {
            return nullptr;
        }
        if (n2->isLowerPart()) {
            return n2;
        }
        stop = true;
        return nullptr;
    }
    // From U1 in [U1, L1, U2], L1 is stepped over and U2 comes back.
    if (n1 != nullptr && n1->isLowerPart()) {
        return nextSerialLineViewOf(n1);
    }
    return n1;
}

TOVEditorLineView* TOVEditorPageView::previousLineViewOfStop(const TOVEditorLineView* lineView,
                                                             bool& stop) const {
    stop = false;
    if (lineView == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* p1 = previousSerialLineViewOf(lineView);
    // Mirrors the forward walk: from L2 in [U1, L1, U2, L2] it reaches L1; a single line in
    // between sets stop.
    if (lineView->isLowerPart()) {
        TOVEditorLineView* p2 = p1 != nullptr ? previousSerialLineViewOf(p1) : nullptr;
        if (p2 == nullptr) {
            return nullptr;
        }
        if (p2->isLowerPart()) {
            return p2;
        }
        stop = true;
        return nullptr;
    }
    if (p1 != nullptr && p1->isLowerPart()) {
        return previousSerialLineViewOf(p1);
    }
    return p1;
}

TOVEditorLineView* TOVEditorPageView::firstLineViewOfLower(bool lower) const {
    // The first page's first slot holds the song header.
    const std::size_t first = page_ != nullptr && page_->num() == 0 ? 1 : 0;
    if (lineViewArray_.size() <= first) {
        return nullptr;
    }
    TOVEditorLineView* lineView = lineViewArray_[first].get();
    return lower ? lineView->alternativeLineView() : lineView;
}

TOVEditorLineView* TOVEditorPageView::lastLineViewOfLower(bool lower) const {
    if (lineViewArray_.empty()) {
        return nullptr;
    }
    TOVEditorLineView* lineView = lineViewArray_.back().get();
    // A lower staff is found only when the page ends in a double line; otherwise the lower request
    // gets null.
    if (lower) {
        return lineView->isLowerPart() ? lineView : nullptr;
    }
    return lineView->isLowerPart() ? lineView->alternativeLineView() : lineView;
}

TOVEditorBarView* TOVEditorPageView::firstBarViewOfLower(bool lower) const {
    TOVEditorLineView* lineView = firstLineViewOfLower(lower);
    return lineView != nullptr ? lineView->firstBarView() : nullptr;
}

TOVEditorBarView* TOVEditorPageView::lastBarViewOfLower(bool lower) const {
    TOVEditorLineView* lineView = lastLineViewOfLower(lower);
    return lineView != nullptr ? lineView->lastBarView() : nullptr;
}

TOVEditorBarView* TOVEditorPageView::barViewFromNumberInLower(std::uint64_t number, bool lower) const {
    for (const auto& lineView : lineViewArray_) {
        // Views without bars, such as the header slot or a waiting line, are skipped. The range
        // test uses this view's first and last bar numbers, and the partner view is then searched
        // for the number.
        if (lineView->numberOfValidBars() == 0) {
            continue;
        }
        TOVEditorBarView* first = lineView->firstBarView();
        TOVEditorBarView* last = lineView->lastBarView();
        if (first == nullptr || last == nullptr || first->bar() == nullptr || last->bar() == nullptr) {
            continue;
        }
        if (first->bar()->num() <= number && last->bar()->num() >= number) {
            TOVEditorLineView* holder = lower ? lineView->alternativeLineView() : lineView.get();
            return holder != nullptr ? holder->barViewFromNumber(number) : nullptr;
        }
    }
    return nullptr;
}

TOVEditorPageView* TOVEditorPageView::nextPageView() const {
    // Null outside an editor view; neighbours across pages come from the editor's page order.
    TOVEditorView* editor = editorView();
    return editor != nullptr ? editor->nextPageViewOf(this) : nullptr;
}

TOVEditorPageView* TOVEditorPageView::previousPageView() const {
    TOVEditorView* editor = editorView();
    return editor != nullptr ? editor->previousPageViewOf(this) : nullptr;
}

// --- Drawing ---

void TOVEditorPageView::drawRect(const Rect& dirty, platform::GraphicsContext& ctx) {
    const Rect sheet = bounds();
    // On screen the sheet gets the page colour and, when the controller asks, the grid; any other
    // context, such as printing, gets plain white and no grid.
    if (ctx.isDrawingToScreen()) {
        ctx.setFillColor(TOVUtils::pageBackgroundColor());
        ctx.fillRect(sheet);
        if (delegate() != nullptr && delegate()->layoutViewInquireShowGrid(this)) {
            drawGrid(dirty, ctx);
        }
    } else {
        ctx.setFillColor(platform::Color::white());
        ctx.fillRect(sheet);
    }
    drawFooter(ctx);
    for (const auto& lineView : lineViewArray_) {
        lineView->drawVoltaJoins(ctx, *this);
    }
    // The hook runs only for on-screen draws, once for each page sheet drawn.
    if (drawnOnScreenHook != nullptr && ctx.isDrawingToScreen()) {
        drawnOnScreenHook();
    }
}

namespace {

platform::BezierPath gridLine(Point from, Point to, bool dashed) {
    platform::BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    // Hairlines 0.1 wide; dashed ones alternate 0.5 drawn and 0.5 blank.
    path.setLineWidth(0.1);
    if (dashed) {
        path.setLineDash({0.5, 0.5}, 0);
    }
    return path;
}

// The positions of the dashed lines at a zoom: every 2.5 between the solid lines from 4x, the odd
// multiples of 5 from 2x. Each position is offered to `draw` until one reaches the limit.
template <typename Draw>
void walkDashedPositions(double zoom, double limit, Draw draw) {
    // At zoom 4, step 2.5 offers 2.5, 5 and 7.5 but skips 10, where a solid line stands. From 2 to
    // 4, step 5 offers 5, 15, 25. Below 2 nothing is offered.
    double step = 0;
    if (zoom >= 4.0) {
        step = 2.5;
    } else if (zoom >= 2.0) {
        step = 5.0;
    } else {
        return;
    }
    for (long i = 0;; ++i) {
        const double position = step * static_cast<double>(i);
        const bool between = step == 2.5 ? i % 4 != 0 : i % 2 != 0;
        if (between) {
            draw(position);
        }
        if (position >= limit) {
            break;
        }
    }
}

} // namespace

void TOVEditorPageView::drawGrid(const Rect& dirty, platform::GraphicsContext& ctx) {
    const double width = bounds().width();
    const double height = bounds().height();
    ctx.saveGraphicsState();
    ctx.setStrokeColor(platform::Color::gray());
    // The solid lines cover the whole sheet whatever is being redrawn.
    for (double x = kGridPitch; x < width; x += kGridPitch) {
        ctx.strokePath(gridLine({x, 1}, {x, height - 1}, false));
    }
    for (double y = kGridPitch; y < height; y += kGridPitch) {
        ctx.strokePath(gridLine({1, y}, {width - 1, y}, false));
    }
    // The finer dashed lines only where the sheet is redrawn.
    const double zoom = delegate()->layoutViewInquireScale(this).width;
    walkDashedPositions(zoom, width, [&](double x) {
        if (x >= dirty.minX() && x <= dirty.maxX()) {
            ctx.strokePath(gridLine({x, 1}, {x, height - 1}, true));
        }
    });
    walkDashedPositions(zoom, height, [&](double y) {
        if (y >= dirty.minY() && y <= dirty.maxY()) {
            ctx.strokePath(gridLine({1, y}, {width - 1, y}, true));
        }
    });
    ctx.restoreGraphicsState();
}

QString TOVEditorPageView::footerText() const {
    if (page_ == nullptr) {
        return QString();
    }
    Document* document = page_->document();
    QString name;
    std::size_t pages = 0;
    if (document != nullptr) {
        pages = document->pages().size();
        if (Song* song = document->song()) {
            if (const auto text = song->name()) {
                name = text->string();
            }
        }
    }
    // page num() counts from 0, so the first of 3 pages of a song named "Waltz" reads "Waltz  1 /
    // 3". Without a document the name is empty and the count is 0.
    return QStringLiteral("%1  %2 / %3").arg(name).arg(page_->num() + 1).arg(pages);
}

void TOVEditorPageView::drawFooter(platform::GraphicsContext& ctx) {
    if (page_ == nullptr) {
        return;
    }
    const QString text = footerText();
    const platform::Font font =
        platform::Font::namedOrUserFont(QStringLiteral("Lucida Grande"), kFooterFontSize);
    const platform::Size size = font.sizeOfString(text);
    const Rect sheet = bounds();
    // Centred across the sheet: a 95-wide text on a 595-wide sheet starts at x 250, its box ending
    // 20 above the bottom edge.
    ctx.drawText(text, font,
                 Point{(sheet.width() - size.width) / 2, sheet.height() - size.height - kFooterBottom});
}
