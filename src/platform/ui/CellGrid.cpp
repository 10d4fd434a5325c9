/*
 * Lays out a count of same-sized cells row by row inside a scroll area, and draws, selects and
 * drags them. Every layout setter recomputes the scroll ranges from columnCount and rowCount and
 * then repaints. paintEvent and imageOfItem both draw through drawCell, so a cell looks the same
 * on screen and as a drag image. A left press selects the cell under it and keeps the press; a
 * later move past the drag distance turns that press into a single drag, built from the drag
 * writer and dragImageOfItem, and a release forgets the press.
 */
#include "platform/ui/CellGrid.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/ui/ViewHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace platform {

// Starts with strong focus, so a new grid accepts first responder until setAcceptsFirstResponder
// says otherwise.
CellGrid::CellGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
}

CellGrid::~CellGrid() = default;

void CellGrid::setItemCount(std::size_t count) {
    itemCount_ = count;
    // The selection is ordered, so everything from the first index at or past the new count
    // onwards is dropped.
    selection_.erase(selection_.lower_bound(count), selection_.end());
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setCellSize(Size size) {
    // A zero or negative size is ignored, which also keeps the divisions by the cell size in
    // columnCount and indexAtViewportPoint from dividing by zero.
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    cellSize_ = size;
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

void CellGrid::setMaxColumns(int columns) {
    // A column maximum and a row maximum exclude each other, so setting one clears the other; a
    // negative count means no limit.
    maxColumns_ = std::max(0, columns);
    maxRows_ = 0;
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

void CellGrid::setMaxRows(int rows) {
    maxRows_ = std::max(0, rows);
    maxColumns_ = 0;
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

// Example of the row-maximum case: 10 items in at most 3 rows give (10 + 2) / 3 = 4 columns.
// Without either maximum, a viewport 130 wide with cells 40 wide fits 3 columns. Every case gives
// at least 1.
int CellGrid::columnCount() const {
    if (maxColumns_ > 0) {
        return maxColumns_;
    }
    if (maxRows_ > 0) {
        const auto rows = static_cast<std::size_t>(maxRows_);
        return std::max(1, static_cast<int>((itemCount_ + rows - 1) / rows));
    }
    return std::max(1, static_cast<int>(viewport()->width() / cellSize_.width));
}

int CellGrid::rowCount() const {
    const auto columns = static_cast<std::size_t>(columnCount());
    // Rounds up: 10 items in 4 columns take 3 rows, and no items take 0 rows.
    return static_cast<int>((itemCount_ + columns - 1) / columns);
}

Rect CellGrid::frameForItem(std::size_t index) const {
    if (index >= itemCount_) {
        return Rect();
    }
    const auto columns = static_cast<std::size_t>(columnCount());
    // Example: item 7, in 3 columns of 40 by 40 cells, lies in column 1 of row 2, so its frame is
    // (40, 80, 40, 40).
    return Rect(static_cast<double>(index % columns) * cellSize_.width,
                static_cast<double>(index / columns) * cellSize_.height, cellSize_.width, cellSize_.height);
}

QPoint CellGrid::scrollOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

std::optional<std::size_t> CellGrid::indexAtViewportPoint(QPoint point) const {
    const QPoint p = point + scrollOffset();
    // A point left of or above the content is rejected here, before its floor is cast to an
    // unsigned index.
    if (p.x() < 0 || p.y() < 0) {
        return std::nullopt;
    }
    const auto column = static_cast<std::size_t>(std::floor(p.x() / cellSize_.width));
    const auto row = static_cast<std::size_t>(std::floor(p.y() / cellSize_.height));
    const auto columns = static_cast<std::size_t>(columnCount());
    // Without this check, a point right of the last column would wrap onto the next row.
    if (column >= columns) {
        return std::nullopt;
    }
    const std::size_t index = row * columns + column;
    // The empty places after the last item of a partly filled last row hold no item.
    if (index >= itemCount_) {
        return std::nullopt;
    }
    return index;
}

QPoint CellGrid::viewportCenterOfItem(std::size_t index) const {
    const Rect r = frameForItem(index);
    return QPoint(static_cast<int>(r.midX()), static_cast<int>(r.midY())) - scrollOffset();
}

void CellGrid::scrollToItem(std::size_t index) {
    const Rect r = frameForItem(index);
    if (r.isEmpty()) {
        return;
    }
    // The ranges are brought up to date first, because the scroll bars clamp any value set below
    // to their range.
    updateScrollBars();
    // Moves the bar so that low to high lies within one page. It first brings the far edge into
    // view, then the near edge, so a cell larger than the page shows its top or left. Example:
    // page 100, value 0 and a cell from 120 to 160 give value 60, which shows 60 to 160.
    const auto ensure = [](QScrollBar* bar, double low, double high, int page) {
        if (high - bar->value() > page) {
            bar->setValue(static_cast<int>(std::ceil(high)) - page);
        }
        if (low < bar->value()) {
            bar->setValue(static_cast<int>(low));
        }
    };
    ensure(verticalScrollBar(), r.minY(), r.maxY(), viewport()->height());
    ensure(horizontalScrollBar(), r.minX(), r.maxX(), viewport()->width());
    viewport()->update();
}

void CellGrid::reloadData() {
    viewport()->update();
}

std::optional<std::size_t> CellGrid::firstSelectedIndex() const {
    if (selection_.empty()) {
        return std::nullopt;
    }
    return *selection_.begin();
}

void CellGrid::setSelectionIndexes(IndexSet indexes) {
    indexes.erase(indexes.lower_bound(itemCount_), indexes.end());
    selection_ = std::move(indexes);
    viewport()->update();
    if (selectionHandler_) {
        selectionHandler_(selection_);
    }
}

void CellGrid::setAcceptsFirstResponder(bool accepts) {
    // Both the scroll area and its viewport change, so neither can take focus;
    // acceptsFirstResponder reads only the scroll area's policy.
    setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
    viewport()->setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
}

void CellGrid::setCellDrawer(CellDrawer drawer) {
    drawer_ = std::move(drawer);
    viewport()->update();
}

void CellGrid::setColors(const Colors& colors) {
    colors_ = colors;
    viewport()->update();
}

QSize CellGrid::sizeHint() const {
    // With a column maximum, the hint is that many columns wide whatever the viewport's width.
    // Rows count as at least 1, so an empty grid still asks for one row of cells.
    const int columns = maxColumns_ > 0 ? maxColumns_ : columnCount();
    const int rows = std::max(1, rowCount());
    return QSize(static_cast<int>(std::ceil(columns * cellSize_.width)),
                 static_cast<int>(std::ceil(rows * cellSize_.height)));
}

void CellGrid::updateScrollBars() {
    // Each range is the content's size less the viewport's, and never below 0. Example: 3 rows of
    // 40 in a viewport 100 high give a vertical range of 0 to 20. A single step is one cell.
    const double width = columnCount() * cellSize_.width;
    const double height = rowCount() * cellSize_.height;
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(cellSize_.width));
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - area.width()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(static_cast<int>(cellSize_.height));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(height)) - area.height()));
}

void CellGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A grid that fits its columns to the width changes its column count with the viewport, so the
    // ranges are recomputed after every resize.
    updateScrollBars();
}

void CellGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    QPainterGraphicsContext context(painter);
    const QPoint offset = scrollOffset();
    const QRect visible = viewport()->rect().translated(offset);
    for (std::size_t i = 0; i < itemCount_; ++i) {
        const Rect cell = frameForItem(i);
        // Skips cells that lie wholly outside the visible part. QRect's bottom and right are its
        // last pixel, so the + 1 uses the edge just past it.
        if (cell.maxY() < visible.top() || cell.minY() > visible.bottom() + 1 ||
            cell.maxX() < visible.left() || cell.minX() > visible.right() + 1) {
            continue;
        }
        // Each cell's translation, and the clip that drawCell sets, are undone before the next
        // cell is drawn, so cells never draw in each other's coordinates.
        context.saveGraphicsState();
        context.concatTransform(AffineTransform::translation(cell.x() - offset.x(), cell.y() - offset.y()));
        drawCell(i, context);
        context.restoreGraphicsState();
    }
}

void CellGrid::drawCell(std::size_t index, GraphicsContext& context) const {
    const bool selected = selection_.count(index) != 0;
    const Rect box(0, 0, cellSize_.width, cellSize_.height);
    context.setFillColor(selected ? colors_.selectedFill : colors_.normalFill);
    context.fillRect(box);
    context.setFillColor(selected ? colors_.selectedBorder : colors_.normalBorder);
    context.frameRect(box, 1.0);
    if (drawer_) {
        // The drawer's content is clipped to the cell and drawn above the fill and frame.
        context.clipToRect(box);
        drawer_(index, context, cellSize_);
    }
}

Image CellGrid::imageOfItem(std::size_t index) const {
    if (index >= itemCount_) {
        return Image();
    }
    // Whole pixels: the cell size is rounded up, so a cell of 40.5 by 40 gives a 41 by 40 image.
    Image image(Size{std::ceil(cellSize_.width), std::ceil(cellSize_.height)});
    {
        QPainterGraphicsContext context(image);
        drawCell(index, context);
    }
    return image;
}

void CellGrid::focusInEvent(QFocusEvent* event) {
    if (firstResponderHandler_) {
        firstResponderHandler_();
    }
    QAbstractScrollArea::focusInEvent(event);
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    // A grid that takes no focus becomes first responder by the press itself.
    if (!acceptsFirstResponder() && firstResponderHandler_) {
        firstResponderHandler_();
    }
    // Only the left button selects, counts clicks or may start a drag. Other buttons go to the
    // base class, after the first-responder report above.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    const int count =
        clicks_.countPress(event->button(), Point{double(point.x()), double(point.y())}, event->timestamp());
    const std::optional<std::size_t> index = indexAtViewportPoint(point);
    // The press is kept, with its cell or none, for mouseMoveEvent to turn into a drag.
    pressedIndex_ = index;
    pressPoint_ = point;
    // The selection is set and reported before the click handler runs, so that handler sees the
    // new selection. A press beside the cells empties it.
    setSelectionIndexes(index ? IndexSet{*index} : IndexSet{});
    if (clickHandler_) {
        clickHandler_(count);
    }
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // A drag needs a press on a cell, a drag writer, the left button still down and a move of at
    // least the drag distance. Example: with a distance of 10, a move of (4, 5) measures 9 and
    // stays a press.
    if (!pressedIndex_ || !dragWriter_ || !(event->buttons() & Qt::LeftButton) ||
        (point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const std::size_t index = *pressedIndex_;
    // One drag per press, whatever the writer answers.
    pressedIndex_.reset();
    const std::optional<DraggingInfo> items = dragWriter_(selection_);
    // A drag without types carries nothing, so it is refused like an empty answer.
    if (!items || items->types().empty()) {
        return;
    }
    // The image is placed from the press point, not the current one, so the pointer holds the cell
    // where it was grabbed.
    const auto [image, hotSpot] = dragImageOfItem(index, pressPoint_);
    ViewHost::runDrag(*this, *items, image, hotSpot);
}

std::pair<Image, Point> CellGrid::dragImageOfItem(std::size_t index, QPoint viewportPoint) const {
    if (dragImageProvider_) {
        // A provider's non-null image is held at its centre: a 64 by 48 image gives (32, 24).
        if (std::optional<Image> image = dragImageProvider_(IndexSet{index}); image && !image->isNull()) {
            const Size size = image->size();
            return {*image, Point{size.width / 2, size.height / 2}};
        }
    }
    const Rect cell = frameForItem(index);
    // Otherwise the hot spot is the press point within the cell. Example: a press at (50, 30),
    // with the grid scrolled by (0, 60), lies at (50, 90) in the content; in item 7's frame at
    // (40, 80), that is (10, 10).
    const QPoint inCell = viewportPoint + scrollOffset();
    return {imageOfItem(index), Point{inCell.x() - cell.x(), inCell.y() - cell.y()}};
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A move after the release no longer starts a drag from that press.
    pressedIndex_.reset();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CellGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press that Qt replaced with this event.
    mousePressEvent(event);
}

} // namespace platform
