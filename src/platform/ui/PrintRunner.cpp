/*
 * Prints a view's pages into a PDF file, on a printer, or as one image per page. Each route works
 * out the pages with pageRange, then for each page calls willPrintPage, draws it and calls
 * didPrintPage, counting the pages drawn in pagesPrinted_. Drawing goes through the
 * GraphicsContext form of drawPage, which moves the page's rect to where the view prints it, clips
 * to it and draws the view's tree.
 */
#include "platform/ui/PrintRunner.h"

#include "platform/graphics/PdfWriter.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace platform {

// A full page with no margins puts the point origin at the paper's corner, matching the A4 pages
// written by printToPdfFile.
void PrintRunner::preparePrinter(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Point));
}

bool PrintRunner::printToPdfFile(const QString& path) {
    // A range of 0 to 0 keeps every page the view has.
    return printToPdfFile(path, 0, 0);
}

// A view giving first 1 and count 5, asked for 2 to 9, yields 2 to 5. Asked for 7 to 9, it yields
// 7 to 5, so the call fails.
bool PrintRunner::pageRange(long fromPage, long toPage, long& first, long& last, bool& paged) {
    long count = 1;
    first = 1;
    // A view that does not divide itself into pages prints its bounds on one.
    paged = view_.knowsPageRange(first, count);
    if (!paged) {
        first = 1;
        count = 1;
    }
    last = first + count - 1;
    if (fromPage > 0 && toPage >= fromPage) {
        first = std::max(first, fromPage);
        last = std::min(last, toPage);
    }
    return count > 0 && last >= first;
}

bool PrintRunner::printToPdfFile(const QString& path, long fromPage, long toPage) {
    pagesPrinted_ = 0;
    long first = 1;
    long last = 1;
    bool paged = false;
    if (!pageRange(fromPage, toPage, first, last, paged)) {
        return false;
    }
    // A4 in whole points, as a PDF printer makes it.
    const QSize a4 = QPageSize(QPageSize::A4).sizePoints();
    PdfWriter writer(path);
    if (!writer.isOpen()) {
        return false;
    }
    writer.setTitle(documentTitle_);
    for (long page = first; page <= last; ++page) {
        GraphicsContext* ctx =
            writer.beginPage(Size{static_cast<double>(a4.width()), static_cast<double>(a4.height())});
        // A page that cannot begin stops the loop; pages already drawn stay counted.
        if (ctx == nullptr) {
            break;
        }
        view_.willPrintPage(page);
        drawPage(*ctx, paged ? view_.rectForPage(page) : view_.bounds());
        view_.didPrintPage(page);
        ++pagesPrinted_;
    }
    // A file that could not be finished reports no pages printed.
    if (!writer.finish()) {
        pagesPrinted_ = 0;
        return false;
    }
    return pagesPrinted_ > 0;
}

bool PrintRunner::print(QPrinter& printer) {
    // A PDF file chosen in the print dialog is written as printToPdfFile writes it.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        return printToPdfFile(printer.outputFileName(), printer.fromPage(), printer.toPage());
    }
    pagesPrinted_ = 0;
    long first = 1;
    long last = 1;
    bool paged = false;
    if (!pageRange(printer.fromPage(), printer.toPage(), first, last, paged)) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // At 1200 dots per inch this is about 16.67 device pixels to a point.
    const double devicePixelsPerPoint = printer.resolution() / 72.0;
    for (long page = first; page <= last; ++page) {
        // A new page is started only between pages, never before the first.
        if (page != first && !printer.newPage()) {
            break;
        }
        view_.willPrintPage(page);
        drawPage(painter, paged ? view_.rectForPage(page) : view_.bounds(), devicePixelsPerPoint);
        view_.didPrintPage(page);
        ++pagesPrinted_;
    }
    return painter.end() && pagesPrinted_ > 0;
}

bool PrintRunner::printToImages(double scale, const ImageSink& sink) {
    pagesPrinted_ = 0;
    // The negated test also refuses a NaN scale.
    if (!(scale > 0) || !sink) {
        return false;
    }
    long first = 1;
    long last = 1;
    bool paged = false;
    if (!pageRange(0, 0, first, last, paged)) {
        return false;
    }
    for (long page = first; page <= last; ++page) {
        view_.willPrintPage(page);
        const Rect rect = paged ? view_.rectForPage(page) : view_.bounds();
        if (rect.isEmpty()) {
            // didPrintPage still follows willPrintPage, but the empty page is neither counted nor
            // handed to the sink.
            view_.didPrintPage(page);
            continue;
        }
        // Whole pixels inside the page: a pixel the page covers only in part would be half transparent.
        QImage image(static_cast<int>(std::floor(rect.width() * scale + 1e-9)),
                     static_cast<int>(std::floor(rect.height() * scale + 1e-9)),
                     QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            break;
        }
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            drawPage(painter, rect, scale);
        }
        view_.didPrintPage(page);
        ++pagesPrinted_;
        // A sink answering false stops the run after this page, which already counts.
        if (!sink(page, image)) {
            break;
        }
    }
    return pagesPrinted_ > 0;
}

void PrintRunner::drawPage(QPainter& painter, const Rect& rect, double devicePixelsPerPoint) {
    if (rect.isEmpty()) {
        return;
    }
    // Saving and restoring leaves the caller's painter as it was; the reset transform makes one
    // unit one point.
    painter.save();
    painter.resetTransform();
    painter.scale(devicePixelsPerPoint, devicePixelsPerPoint);
    {
        // The context is destroyed before the painter is restored.
        QPainterGraphicsContext ctx(painter, /*drawingToScreen=*/false);
        drawPage(ctx, rect);
    }
    painter.restore();
}

void PrintRunner::drawPage(GraphicsContext& ctx, const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    const Point at = view_.locationOfPrintRect(rect);
    // For a rect at (0, 842) printed at (0, 0), this translates by (0, -842), so the rect's top
    // lands on the page's top.
    ctx.concatTransform(AffineTransform::translation(at.x - rect.x(), at.y - rect.y()));
    // Clipping keeps content beyond this page's rect off the page.
    ctx.clipToRect(rect);
    view_.drawTree(rect, ctx);
}

} // namespace platform
