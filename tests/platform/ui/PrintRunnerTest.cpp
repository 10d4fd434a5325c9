#include "RecordingView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PrintRunner.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// Three pages of 595 x 842, 852 apart from top to top. Each page is filled with its own grey and carries
// a square whose place tells the pages apart; off screen an overlay darkens nothing.
class ThreePageView : public View {
public:
    ThreePageView() : View(Rect(0, 0, 595, 3 * 852)) {}
    std::vector<Rect> drawn;
    std::vector<bool> toScreen;
    // What the view heard while printing, in order: "will N", "draw", "did N".
    std::vector<std::string> events;

    static Color greyOf(long page) { return Color{0.2 * page, 0.2 * page, 0.2 * page, 1}; }
    static Rect squareOf(long page) { return Rect(100 * page, (page - 1) * 852 + 200, 50, 50); }

    bool knowsPageRange(long& first, long& count) override {
        first = 1;
        count = 3;
        return true;
    }
    Rect rectForPage(long page) override {
        return page >= 1 && page <= 3 ? Rect(0, (page - 1) * 852, 595, 842) : Rect();
    }
    Point locationOfPrintRect(const Rect&) override { return Point{0, 0}; }
    void willPrintPage(long page) override { events.push_back("will " + std::to_string(page)); }
    void didPrintPage(long page) override { events.push_back("did " + std::to_string(page)); }
    void drawRect(const Rect& dirty, GraphicsContext& ctx) override {
        events.emplace_back("draw");
        drawn.push_back(dirty);
        toScreen.push_back(ctx.isDrawingToScreen());
        for (long page = 1; page <= 3; ++page) {
            if (!dirty.intersects(rectForPage(page))) {
                continue;
            }
            ctx.setFillColor(greyOf(page));
            ctx.fillRect(rectForPage(page));
            ctx.setFillColor(Color{1, 0, 0, 1});
            ctx.fillRect(squareOf(page));
        }
    }
};

// What a test reads back from a PDF: the media box of each page object, and the content streams (inflated
// where they are compressed) in file order.
struct PdfPages {
    std::vector<Rect> mediaBoxes;
    std::vector<QByteArray> contents;
};

QByteArray inflate(const QByteArray& in) {
    QByteArray out(in.size() * 50 + 4096, Qt::Uninitialized);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(in.constData()), static_cast<uLong>(in.size())) != Z_OK) {
        return in;
    }
    out.resize(static_cast<qsizetype>(length));
    return out;
}

PdfPages readPdf(const QByteArray& pdf) {
    PdfPages pages;
    const QString text = QString::fromLatin1(pdf);
    static const QRegularExpression page(R"(/Type\s*/Page\b(?!s)[^>]*?/MediaBox\s*\[([^\]]*)\])",
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto it = page.globalMatch(text); it.hasNext();) {
        const QStringList n = it.next().captured(1).simplified().split(' ');
        pages.mediaBoxes.push_back(n.size() == 4 ? Rect(n[0].toDouble(), n[1].toDouble(),
                                                        n[2].toDouble() - n[0].toDouble(),
                                                        n[3].toDouble() - n[1].toDouble())
                                                 : Rect());
    }
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        const qsizetype begin = at + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0) {
            break;
        }
        const QByteArray content = inflate(pdf.mid(begin, end - begin));
        if (content.contains(" re\n")) {
            pages.contents.push_back(content);
        }
        at = end + 9; // past "endstream"
    }
    return pages;
}

// Where a page's content puts the 50 x 50 square on the sheet, in PDF points (y up): the page's first
// matrix (from the page's y-down space to PDF's) applied to the square's corners.
Rect squareOnSheet(const QByteArray& content) {
    const QString text = QString::fromLatin1(content);
    static const QRegularExpression firstMatrix(R"((\S+) 0 0 (\S+) (\S+) (\S+) cm\n)");
    static const QRegularExpression square(R"((\S+) (\S+) 50 50 re\n)");
    const auto outer = firstMatrix.match(text);
    const auto inner = square.match(text);
    if (!outer.hasMatch() || !inner.hasMatch()) {
        return Rect();
    }
    const auto n = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toDouble(); };
    const auto onSheet = [&](double x, double y) {
        return Point{x * n(outer, 1) + n(outer, 3), y * n(outer, 2) + n(outer, 4)};
    };
    const Point p1 = onSheet(n(inner, 1), n(inner, 2));
    const Point p2 = onSheet(n(inner, 1) + 50, n(inner, 2) + 50);
    return Rect(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::abs(p2.x - p1.x), std::abs(p2.y - p1.y));
}

void expectSquaresOfPages(const QString& path, const std::vector<long>& pagesExpected) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfPages pages = readPdf(file.readAll());
    ASSERT_EQ(pages.mediaBoxes.size(), pagesExpected.size());
    for (const Rect& box : pages.mediaBoxes) {
        EXPECT_EQ(box, Rect(0, 0, 595, 842));
    }
    // Each sheet shows its own page: its square 200 below the top of the sheet, 100 across per page.
    ASSERT_EQ(pages.contents.size(), pagesExpected.size());
    for (std::size_t i = 0; i < pagesExpected.size(); ++i) {
        const long page = pagesExpected[i];
        const Rect square = squareOnSheet(pages.contents[i]);
        EXPECT_NEAR(square.x(), 100 * page, 0.01) << page;
        EXPECT_NEAR(square.y(), 842 - 250, 0.01) << page;
        EXPECT_NEAR(square.width(), 50, 0.01) << page;
        EXPECT_NEAR(square.height(), 50, 0.01) << page;
    }
}

TEST(PrintRunner, PrintsEachPageRectangleOnItsOwnA4Sheet) {
    auto root = std::make_shared<View>(Rect(0, 0, 900, 4000));
    auto view = uitest::addTo<ThreePageView>(*root);
    // Zoomed on screen: printing does not care.
    root->scaleUnitSquareToSize(Size{1.5, 1.5});
    platform::ViewHost host;
    host.setRootView(root);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("three.pdf");
    platform::PrintRunner runner(*view);
    ASSERT_TRUE(runner.printToPdfFile(path));
    EXPECT_EQ(runner.pagesPrinted(), 3);

    // Each page drawn from its own rectangle, on paper.
    EXPECT_EQ(view->drawn,
              (std::vector<Rect>{view->rectForPage(1), view->rectForPage(2), view->rectForPage(3)}));
    EXPECT_EQ(view->toScreen, (std::vector<bool>{false, false, false}));

    expectSquaresOfPages(path, {1, 2, 3});
}

// A PDF file chosen in the print dialog is written by the same writer, narrowed to the pages asked for.
TEST(PrintRunner, APdfPrinterPrintsThePagesAskedForThroughThePdfWriter) {
    auto root = std::make_shared<View>(Rect(0, 0, 900, 4000));
    auto view = uitest::addTo<ThreePageView>(*root);
    platform::ViewHost host;
    host.setRootView(root);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("two.pdf");
    QPrinter printer(QPrinter::HighResolution);
    platform::PrintRunner::preparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFromTo(2, 3);
    platform::PrintRunner runner(*view);
    ASSERT_TRUE(runner.print(printer));
    EXPECT_EQ(runner.pagesPrinted(), 2);
    EXPECT_EQ(view->drawn, (std::vector<Rect>{view->rectForPage(2), view->rectForPage(3)}));
    expectSquaresOfPages(path, {2, 3});
}

// A view that builds its pages as they are printed hears of each page before it is drawn and after, in the
// order of the pages, whichever way it is printed.
TEST(PrintRunner, TellsTheViewOfEachPageBeforeItIsDrawnAndAfter) {
    using Print = std::function<bool(platform::PrintRunner&, const QString&)>;
    struct Case {
        const char* name;
        Print print;
        std::vector<std::string> events;
    };
    const std::vector<std::string> allPages{"will 1", "draw",   "did 1", "will 2", "draw",
                                            "did 2",  "will 3", "draw",  "did 3"};
    const Case cases[] = {
        {"into a PDF file",
         [](platform::PrintRunner& runner, const QString& path) { return runner.printToPdfFile(path); },
         allPages},
        {"on a PDF printer, pages 2 to 3",
         [](platform::PrintRunner& runner, const QString& path) {
             QPrinter printer(QPrinter::HighResolution);
             platform::PrintRunner::preparePrinter(printer);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             printer.setFromTo(2, 3);
             return runner.print(printer);
         },
         {"will 2", "draw", "did 2", "will 3", "draw", "did 3"}},
        {"into images",
         [](platform::PrintRunner& runner, const QString&) {
             return runner.printToImages(0.25, [](long, const QImage&) { return true; });
         },
         allPages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<View>(Rect(0, 0, 900, 4000));
        auto view = uitest::addTo<ThreePageView>(*root);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        platform::PrintRunner runner(*view);
        ASSERT_TRUE(c.print(runner, dir.filePath("pages.pdf")));
        EXPECT_EQ(view->events, c.events);
    }
}

} // namespace
