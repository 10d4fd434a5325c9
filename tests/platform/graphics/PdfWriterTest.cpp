#include "platform/graphics/PdfWriter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "support/FileSizeLimit.h"
#include "support/PathElements.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

using Drawing = std::function<void(GraphicsContext&)>;

// A glyph-like outline of a dozen elements: a closed blob with a hole.
BezierPath blob() {
    BezierPath path;
    path.moveTo({0, 5});
    path.curveTo({0, 1}, {3, 0}, {6, 0});
    path.curveTo({9, 0}, {12, 2}, {12, 5});
    path.curveTo({12, 8}, {9, 10}, {6, 10});
    path.curveTo({3, 10}, {0, 9}, {0, 5});
    path.closePath();
    path.appendOvalInRect(Rect(4, 3, 4, 4));
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

BezierPath blobAt(double x, double y) {
    BezierPath path = blob();
    path.translate(x, y);
    return path;
}

// An outline filled under the nonzero rule, as a note head is: a blob with a notch.
BezierPath headAt(double x, double y) {
    BezierPath path;
    path.moveTo({x, y + 4});
    path.curveTo({x, y + 1}, {x + 3, y}, {x + 6, y});
    path.curveTo({x + 9, y}, {x + 10, y + 2}, {x + 10, y + 4});
    path.lineTo({x + 6, y + 4});
    path.lineTo({x + 6, y + 6});
    path.curveTo({x + 4, y + 8}, {x, y + 8}, {x, y + 4});
    path.closePath();
    return path;
}

// Parts that lie apart in one outline, as the letters of a chord symbol are.
BezierPath symbolAt(double x, double y) {
    BezierPath path = headAt(x, y);
    path.appendPath(headAt(x + 14, y - 3));
    path.appendRect(Rect(x + 28, y, 3, 8));
    return path;
}

// What a test reads back from a written PDF: the objects by number and each stream inflated.
struct PdfFile {
    QByteArray bytes;
    std::map<int, QByteArray> objects;
    std::map<int, QByteArray> streams;
    bool crossReferenceHolds = false;

    int count(const QByteArray& inDictionaries) const {
        int n = 0;
        for (const auto& [number, body] : objects) {
            n += body.left(body.indexOf("stream\n") >= 0 ? body.indexOf("stream\n") : body.size())
                     .count(inDictionaries);
        }
        return n;
    }
    // The content streams of the pages, in page order.
    std::vector<QByteArray> pageContents() const {
        std::vector<QByteArray> contents;
        static const QRegularExpression page(R"(/Type /Page\b.*/Contents (\d+) 0 R)");
        for (const auto& [number, body] : objects) {
            const auto match = page.match(QString::fromLatin1(body));
            if (match.hasMatch()) {
                contents.push_back(streams.at(match.captured(1).toInt()));
            }
        }
        return contents;
    }
};

QByteArray inflate(const QByteArray& in) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = static_cast<uInt>(in.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Reads the file through its cross-reference table: every object must start where the table says.
PdfFile readPdf(const QString& path) {
    PdfFile pdf;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return pdf;
    }
    pdf.bytes = file.readAll();
    const qsizetype start = pdf.bytes.lastIndexOf("startxref\n");
    if (start < 0) {
        return pdf;
    }
    const qsizetype xref = pdf.bytes.mid(start + 10).split('\n').first().toLongLong();
    const QList<QByteArray> lines = pdf.bytes.mid(xref).split('\n');
    if (lines.size() < 3 || lines[0] != "xref") {
        return pdf;
    }
    const int size = lines[1].split(' ').value(1).toInt();
    bool holds = size > 1;
    for (int n = 1; n < size && holds; ++n) {
        const qsizetype offset = lines.value(2 + n).left(10).toLongLong();
        const QByteArray head = QByteArray::number(n) + " 0 obj\n";
        if (pdf.bytes.mid(offset, head.size()) != head) {
            holds = false;
            break;
        }
        const qsizetype end = pdf.bytes.indexOf("endobj", offset);
        const QByteArray body = pdf.bytes.mid(offset + head.size(), end - offset - head.size());
        pdf.objects[n] = body;
        const qsizetype data = body.indexOf(">>\nstream\n");
        if (data >= 0) {
            static const QRegularExpression length(R"(/Length (\d+))");
            const int bytes = length.match(QString::fromLatin1(body.left(data))).captured(1).toInt();
            QByteArray stream = body.mid(data + 10, bytes);
            pdf.streams[n] = body.left(data).contains("/FlateDecode") ? inflate(stream) : stream;
        }
    }
    pdf.crossReferenceHolds = holds;
    return pdf;
}

QString writePdf(const QTemporaryDir& dir, const QString& name, Size page,
                 const std::vector<Drawing>& pages) {
    const QString path = dir.filePath(name);
    platform::PdfWriter writer(path);
    EXPECT_TRUE(writer.isOpen());
    for (const Drawing& draw : pages) {
        GraphicsContext* ctx = writer.beginPage(page);
        EXPECT_NE(ctx, nullptr);
        if (ctx != nullptr) {
            draw(*ctx);
        }
    }
    EXPECT_TRUE(writer.finish());
    return path;
}

// Runs a poppler tool (installed by scripts/setup); fails the test when it is missing.
bool runPoppler(const QString& tool, const QStringList& arguments, QByteArray* output = nullptr) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is not installed (poppler-utils; see scripts/setup)";
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    if (output != nullptr) {
        *output = process.readAllStandardOutput();
    }
    return true;
}

// A scene with every kind of drawing a page holds: rectangles, glyphs used again and again, in colours
// and turned, strokes with caps and dashes, clips that cut and clips that do not, text, translucency.
void drawScene(GraphicsContext& ctx) {
    ctx.setFillColor(Color{1, 1, 1, 1});
    ctx.fillRect(Rect(0, 0, 200, 160));
    for (int i = 0; i < 6; ++i) {
        ctx.setFillColor(i % 2 == 0 ? Color{0, 0, 0, 1} : Color{0.8, 0.1, 0.1, 1});
        ctx.fillPath(blobAt(10 + 18 * i, 10));
    }
    // A view that clips: the glyph is cut in half at its clip's edge.
    ctx.saveGraphicsState();
    ctx.concatTransform(AffineTransform::translation(10, 28));
    ctx.concatTransform(AffineTransform::scaling(2, 2));
    ctx.clipToRect(Rect(0, 0, 6, 12));
    ctx.setFillColor(Color{0, 0, 0.6, 1});
    ctx.fillPath(blobAt(0, 1));
    ctx.restoreGraphicsState();
    // A view whose clip holds its drawing whole.
    ctx.saveGraphicsState();
    ctx.concatTransform(AffineTransform::translation(40, 30));
    ctx.clipToRect(Rect(0, 0, 60, 30));
    ctx.setFillColor(Color{0, 0, 0, 1});
    ctx.fillPath(blobAt(2, 2));
    ctx.fillRect(Rect(20, 5, 30, 2));
    ctx.restoreGraphicsState();
    // Turned and enlarged glyphs.
    ctx.saveGraphicsState();
    ctx.concatTransform(AffineTransform::translation(140, 40));
    ctx.concatTransform(AffineTransform::rotation(30));
    ctx.concatTransform(AffineTransform::scaling(2, 2));
    ctx.fillPath(blobAt(0, 0));
    ctx.restoreGraphicsState();
    // Strokes.
    BezierPath line;
    line.moveTo({10, 70});
    line.curveTo({40, 55}, {60, 85}, {90, 70});
    line.setLineWidth(3);
    line.setLineCapStyle(platform::LineCap::Round);
    ctx.setStrokeColor(Color{0, 0.5, 0, 1});
    ctx.strokePath(line);
    BezierPath dashed;
    dashed.moveTo({100, 70});
    dashed.lineTo({190, 70});
    dashed.setLineWidth(2);
    dashed.setLineDash({6, 3}, 0);
    ctx.setStrokeColor(Color{0, 0, 0, 1});
    ctx.strokePath(dashed);
    ctx.setLineWidth(2);
    ctx.strokeRect(Rect(120, 90, 40, 20));
    ctx.setFillColor(Color{0.2, 0.2, 0.2, 1});
    ctx.frameRect(Rect(165, 90, 25, 20), 3);
    // Translucent fill over ink.
    ctx.setFillColor(Color{0, 0, 1, 0.4});
    ctx.fillRect(Rect(100, 5, 40, 40));
    // Nonzero outlines: alone, in a row, turned, and composed of parts, drawn often.
    ctx.setFillColor(Color{0, 0, 0, 1});
    for (int i = 0; i < 4; ++i) {
        ctx.fillPath(headAt(110 + 12.25 * i, 120 + 1.5 * i));
        // Read as a chord: its text is laid over it unseen.
        ctx.fillPath(symbolAt(10 + 45.5 * i, 140 + 0.25 * i), QString::fromUtf8("B\u266D7"));
    }
    ctx.saveGraphicsState();
    ctx.concatTransform(AffineTransform::translation(180, 125));
    ctx.concatTransform(AffineTransform::rotation(-40));
    ctx.concatTransform(AffineTransform::scaling(1.5, 1.5));
    ctx.setFillColor(Color{0.8, 0.1, 0.1, 1});
    ctx.fillPath(headAt(0, 0));
    ctx.restoreGraphicsState();
    // Text.
    const platform::Font font = platform::Font::userFont(14);
    ctx.drawText("Tovrin 42", font, Point{10, 90});
    ctx.drawText("Tovrin", font, Point{10, 120}, Color{0.7, 0, 0.7, 1});
}

// More distinct outlines than one embedded font holds (256), in a grid.
void drawManyShapes(GraphicsContext& ctx) {
    ctx.setFillColor(Color{0, 0, 0, 1});
    for (int i = 0; i < 300; ++i) {
        BezierPath head = headAt(0, 0);
        head.transformUsingAffineTransform(AffineTransform::scaling(0.6 + i * 0.001, 0.7));
        head.translate(3 + 10 * (i % 20), 3 + 10 * (i / 20));
        ctx.fillPath(head);
    }
}

void expectPrintedAsPainted(const Drawing& draw) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writePdf(dir, "scene.pdf", Size{200, 160}, {draw});
    // Eight pixels per point, both ways. Poppler sets a glyph of an embedded font on whole pixels up and
    // down: at two pixels per point that moves a small shape's edges by up to half a pixel, as many
    // pixels as the comparison lets pass; at eight they stay well below.
    ASSERT_TRUE(runPoppler("pdftoppm", {"-r", "576", "-png", "-singlefile", path, dir.filePath("scene")}));
    const QImage printed = QImage(dir.filePath("scene.png")).convertToFormat(QImage::Format_RGB32);
    QImage painted(1600, 1280, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        painter.scale(8, 8);
        platform::QPainterGraphicsContext ctx(painter, /*drawingToScreen=*/false);
        draw(ctx);
    }
    ASSERT_EQ(printed.size(), painted.size());
    // Edges are smoothed by two rasterizers in their own ways: a pixel counts as different only when a
    // channel differs by more than half its range, which a moved, missing or unclipped shape does along
    // its whole outline.
    int inked = 0;
    int different = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = printed.pixel(x, y);
            inked += qGray(a) < 200 ? 1 : 0;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            different += d > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 80000);
    EXPECT_LT(different, inked / 100) << "of " << inked << " inked pixels";
}

// Chord symbols cut out of a bar of ink under them, as a knockout draws them: a rim in the paper's colour
// stroked round the outline, then the outline filled.
void drawKnockouts(GraphicsContext& ctx) {
    ctx.setFillColor(Color{0, 0, 0, 1});
    ctx.fillRect(Rect(5, 20, 190, 30));
    for (int i = 0; i < 4; ++i) {
        BezierPath rim = symbolAt(10 + 45.5 * i, 40 + 0.25 * i);
        rim.setLineWidth(1.6);
        rim.setLineJoinStyle(platform::LineJoin::Round);
        rim.setLineCapStyle(platform::LineCap::Round);
        ctx.saveGraphicsState();
        ctx.setColor(Color{1, 1, 1, 1});
        ctx.strokePath(rim);
        ctx.restoreGraphicsState();
        ctx.fillPath(symbolAt(10 + 45.5 * i, 40 + 0.25 * i));
    }
}

// The rim of a knockout round an outline the page shows as glyphs is those glyphs shown stroked: the page
// holds no second copy of the outline (no path is written, nothing stroked as a path), and it looks as the
// painter draws it.
TEST(PdfWriter, StrokesTheRimOfAKnockoutAsTheGlyphsOfItsOutline) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writePdf(dir, "knockouts.pdf", Size{200, 160}, {drawKnockouts});
    const PdfFile pdf = readPdf(path);
    const std::vector<QByteArray> contents = pdf.pageContents();
    ASSERT_EQ(contents.size(), 1u);
    const QByteArray& page = contents.front();
    EXPECT_EQ(page.count(" c\n"), 0) << page.toStdString();
    EXPECT_EQ(page.count(" l\n"), 0) << page.toStdString();
    EXPECT_EQ(page.count("S\n"), 0) << page.toStdString();
    EXPECT_EQ(page.count("1 Tr\n"), 4) << page.toStdString();
    expectPrintedAsPainted(drawKnockouts);
}

TEST(PdfWriter, DrawsThePixelsThePainterDraws) {
    expectPrintedAsPainted(drawScene);
    expectPrintedAsPainted(drawManyShapes);
}

TEST(PdfWriter, WritesEachGlyphOnceAndPlacesItAtEveryUse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto page = [](GraphicsContext& ctx) {
        for (int i = 0; i < 20; ++i) {
            ctx.setFillColor(i % 3 == 0 ? Color{1, 0, 0, 1} : Color{0, 0, 0, 1});
            ctx.fillPath(blobAt(5 + 13.37 * i, 7.5 + i));
        }
        ctx.fillRect(Rect(10, 50, 100, 0.5));
    };
    const PdfFile pdf = readPdf(writePdf(dir, "glyphs.pdf", Size{300, 100}, {page, page}));
    ASSERT_TRUE(pdf.crossReferenceHolds);
    EXPECT_EQ(pdf.count("/Subtype /Form"), 1);
    const std::vector<QByteArray> contents = pdf.pageContents();
    ASSERT_EQ(contents.size(), 2u);
    for (const QByteArray& content : contents) {
        EXPECT_EQ(content.count(" Do"), 20);
        // The rectangle as a rectangle, in points.
        EXPECT_TRUE(content.contains("10 50 100 0.5 re\nf\n")) << content.toStdString();
        // No clip was asked for, and none is written.
        EXPECT_FALSE(content.contains(" W")) << content.toStdString();
    }
}

// An outline is known again by its shape to a thousandth of a unit wherever it is drawn, far from the
// origin and larger than a key's 32-bit coordinates hold (in thousandths, some two million units) too;
// outlines that differ only that far out stay apart.
TEST(PdfWriter, KnowsAnOutlineAgainWhereverItIsDrawnAndHoweverLarge) {
    const auto large = [](double x, double y, double stretch) {
        BezierPath path = blob();
        path.transformUsingAffineTransform(AffineTransform::scaling(400000, 400000));
        // The right end of the blob, some 4,800,000 units from its first point.
        std::vector<platform::PathElement> elements = path.elements();
        BezierPath stretched;
        stretched.setWindingRule(path.windingRule());
        for (platform::PathElement& e : elements) {
            for (Point& p : e.points) {
                p.x = p.x > 4000000 ? p.x + stretch : p.x;
            }
            appendElement(stretched, e);
        }
        stretched.translate(x, y);
        return stretched;
    };
    struct Case {
        const char* name;
        std::vector<BezierPath> drawn;
        int forms;
    };
    const std::vector<Case> cases{
        {"in two places", {blobAt(10, 10), blobAt(123.456, 67.891)}, 1},
        {"far from the origin", {blobAt(100000.3, 200000), blobAt(-300000, 400000.7)}, 1},
        {"larger than a key's coordinates hold", {large(0, 0, 0), large(1000.25, -500.5, 0)}, 1},
        {"alike but for points beyond what a key's coordinates hold", {large(0, 0, 0), large(0, 0, 1)}, 2},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto page = [&](GraphicsContext& ctx) {
            for (const BezierPath& path : c.drawn) {
                ctx.fillPath(path);
            }
        };
        const PdfFile pdf = readPdf(writePdf(dir, "outlines.pdf", Size{100, 100}, {page}));
        ASSERT_TRUE(pdf.crossReferenceHolds) << c.name;
        EXPECT_EQ(pdf.count("/Subtype /Form"), c.forms) << c.name;
        const std::vector<QByteArray> contents = pdf.pageContents();
        ASSERT_EQ(contents.size(), 1u) << c.name;
        EXPECT_EQ(contents[0].count(" Do"), 2) << c.name;
    }
}

// Nonzero outlines become glyphs of one embedded font of shapes: a shape written once whatever its uses,
// an outline of parts apart shown part by part until it is used often enough to be a glyph of its own;
// shapes add nothing to the page's text, and the text beside them stays whole.
TEST(PdfWriter, ShowsNonzeroOutlinesAsGlyphsOfAFontOfShapesThatAreNotText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const platform::Font font = platform::Font::userFont(12);
    const auto page = [&](GraphicsContext& ctx) {
        ctx.drawText("before", font, Point{10, 10});
        for (int i = 0; i < 20; ++i) {
            ctx.fillPath(headAt(5 + 13.37 * i, 40 + i));
        }
        ctx.fillPath(symbolAt(100, 80));
        ctx.drawText("after", font, Point{10, 75});
    };
    const QString path = writePdf(dir, "shapes.pdf", Size{300, 100}, {page, page, page, page});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    EXPECT_EQ(pdf.count("/Subtype /Form"), 0);
    EXPECT_EQ(pdf.count("/Subtype /Type1C"), 2); // the text's face and the shapes
    // The head (also the symbol's first two parts), the symbol's bar, and the symbol whole.
    static const QRegularExpression shapes(
        R"(/BaseFont /[A-Z]{6}\+Shapes .*/Differences \[0((?: /g\d+)*)\])");
    int glyphs = -1;
    for (const auto& [number, body] : pdf.objects) {
        const auto match = shapes.match(QString::fromLatin1(body));
        if (match.hasMatch()) {
            glyphs = static_cast<int>(match.captured(1).count(" /g"));
        }
    }
    EXPECT_EQ(glyphs, 3);
    const std::vector<QByteArray> contents = pdf.pageContents();
    ASSERT_EQ(contents.size(), 4u);
    const std::vector<int> shown{23, 23, 21, 21}; // the symbol's three parts, then the symbol as one
    for (std::size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(contents[i].count(" Tj"), shown[i]) << i;
    }
    QByteArray text;
    ASSERT_TRUE(runPoppler("pdftotext", {"-f", "4", "-l", "4", path, "-"}, &text));
    EXPECT_EQ(QString::fromUtf8(text).simplified(), QString("before after"));
}

// However many shapes a page shows (more than a font of shapes holds, so that their codes run through the
// letters and into a second font) and however they are drawn (filled, cut out with a rim, between runs of
// text), a reader that extracts the page's text takes nothing for them, and the page marks no content to
// say so: every font of shapes maps its codes to no characters.
TEST(PdfWriter, ShapesAddNothingToThePagesTextWithoutMarkedContent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const platform::Font font = platform::Font::userFont(12);
    const QString path = writePdf(dir, "many-shapes.pdf", Size{200, 220}, {[&](GraphicsContext& ctx) {
                                      ctx.drawText("before", font, Point{10, 165});
                                      drawManyShapes(ctx);
                                      ctx.drawText("between", font, Point{70, 165});
                                      drawKnockouts(ctx);
                                      ctx.fillPath(symbolAt(140, 170), "G7");
                                      ctx.drawText("after", font, Point{10, 195});
                                  }});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    const std::vector<QByteArray> contents = pdf.pageContents();
    ASSERT_EQ(contents.size(), 1u);
    for (const char* marking : {"BDC", "BMC", "EMC", "ActualText"}) {
        EXPECT_FALSE(contents[0].contains(marking)) << marking;
    }
    static const QRegularExpression shapeFont(R"(/BaseFont /[A-Z]{6}\+Shapes .*/ToUnicode (\d+) 0 R)");
    int shapeFonts = 0;
    for (const auto& [number, body] : pdf.objects) {
        if (!body.startsWith("<</Type /Font ") || !body.contains("+Shapes ")) {
            continue;
        }
        ++shapeFonts;
        const auto match = shapeFont.match(QString::fromLatin1(body));
        if (!match.hasMatch()) {
            ADD_FAILURE() << "font " << number << " has no map to characters";
            continue;
        }
        EXPECT_TRUE(pdf.streams.at(match.captured(1).toInt()).contains("<41> <>\n"));
    }
    EXPECT_EQ(shapeFonts, 2);
    for (const QStringList& mode : {QStringList(), QStringList{"-raw"}, QStringList{"-layout"}}) {
        QByteArray text;
        ASSERT_TRUE(runPoppler("pdftotext", mode + QStringList{path, "-"}, &text));
        // The words in any order: the modes read the lines their own ways.
        QStringList words = QString::fromUtf8(text).split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts);
        words.sort();
        EXPECT_EQ(words, QStringList({"G7", "after", "before", "between"}))
            << mode.join(' ').toStdString() << ": " << text.toStdString();
    }
}

TEST(PdfWriter, KeepsTextAsTextWithEachGlyphOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const platform::Font font = platform::Font::userFont(12);
    const auto page = [&](GraphicsContext& ctx) {
        ctx.drawText("abba cab", font, Point{10, 10});
        ctx.drawText("Ünïcødé", font, Point{10, 40});
    };
    const QString path = writePdf(dir, "text.pdf", Size{200, 80}, {page, page});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    // a, b, c, space, Ü, n, ï, c, ø, d, é: each glyph drawn from one outline, whatever its uses.
    int glyphs = 0;
    int programs = 0;
    static const QRegularExpression names(R"(/Differences \[0((?: /g\d+)*)\])");
    for (const auto& [number, body] : pdf.objects) {
        const auto match = names.match(QString::fromLatin1(body));
        if (match.hasMatch()) {
            glyphs += static_cast<int>(match.captured(1).count(" /g"));
        }
        programs += body.contains("/Subtype /Type1C") ? 1 : 0;
    }
    EXPECT_EQ(glyphs, 10);
    EXPECT_EQ(programs, 1);
    QByteArray text;
    ASSERT_TRUE(runPoppler("pdftotext", {"-f", "2", "-l", "2", path, "-"}, &text));
    EXPECT_EQ(QString::fromUtf8(text).simplified(), QString::fromUtf8("abba cab Ünïcødé"));
}

// A run's layout is kept for the runs drawn again: a run that differs from one drawn before only in its
// text, its size, its face or its style is shown as laid out in its own text and font.
TEST(PdfWriter, ShowsEachRunLaidOutInItsOwnTextAndFont) {
    struct Case {
        const char* name;
        std::optional<platform::Font> font;
        QString text;
        int faces; // the embedded faces of the two runs
    };
    const platform::Font sans = platform::Font::userFont(12);
    const std::vector<Case> cases{
        {"the same run again", sans, "Intro", 1},
        {"another text", sans, "Outro", 1},
        {"another size", platform::Font::userFont(20), "Intro", 1},
        {"another face", platform::Font::named("DejaVuSerif", 12), "Intro", 2},
        {"another style", platform::Font::named("DejaVuSans-Bold", 12), "Intro", 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.font.has_value()) << c.name;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto page = [&](GraphicsContext& ctx) {
            ctx.drawText("Intro", sans, Point{10, 10});
            ctx.drawText(c.text, *c.font, Point{10, 50});
        };
        const QString path = writePdf(dir, "runs.pdf", Size{200, 80}, {page});
        const PdfFile pdf = readPdf(path);
        ASSERT_TRUE(pdf.crossReferenceHolds) << c.name;
        const std::vector<QByteArray> contents = pdf.pageContents();
        ASSERT_EQ(contents.size(), 1u) << c.name;
        static const QRegularExpression sizes(R"(/T\d+ ([\d.]+) Tf)");
        QStringList shownSizes;
        for (auto match = sizes.globalMatch(QString::fromLatin1(contents[0])); match.hasNext();) {
            shownSizes << match.next().captured(1);
        }
        EXPECT_EQ(shownSizes, QStringList({"12", QString::number(c.font->pointSize())})) << c.name;
        EXPECT_EQ(pdf.count("/Subtype /Type1C"), c.faces) << c.name;
        QByteArray text;
        ASSERT_TRUE(runPoppler("pdftotext", {path, "-"}, &text));
        EXPECT_EQ(QString::fromUtf8(text).simplified(), "Intro " + c.text) << c.name;
    }
}

// Coordinates are written to a hundredth of a point, halves away from zero, without trailing zeros.
TEST(PdfWriter, WritesCoordinatesToAHundredthWithoutTrailingZeros) {
    struct Case {
        double x;
        const char* written;
    };
    const std::vector<Case> cases{
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {100, "100"},
        {0.5, "0.5"},
        {0.05, "0.05"},
        {10.1, "10.1"},
        {7.006, "7.01"},
        {0.999, "1"},
        {99.996, "100"},
        {-3.25, "-3.25"},
        {-0.004, "0"},
        {-0.006, "-0.01"},
        {-1200.7, "-1200.7"},
        {1234567.891, "1234567.89"},
        {987654321, "987654321"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto page = [&](GraphicsContext& ctx) {
        for (const Case& c : cases) {
            ctx.fillRect(Rect(c.x, 1, 2, 3));
        }
    };
    const PdfFile pdf = readPdf(writePdf(dir, "numbers.pdf", Size{50, 50}, {page}));
    ASSERT_TRUE(pdf.crossReferenceHolds);
    const std::vector<QByteArray> contents = pdf.pageContents();
    ASSERT_EQ(contents.size(), 1u);
    for (const Case& c : cases) {
        EXPECT_TRUE(contents[0].contains("\n" + QByteArray(c.written) + " 1 2 3 re\n"))
            << c.x << " as " << c.written << " in " << contents[0].toStdString();
    }
}

// A clip reaches the page only when the drawing under it crosses one of its edges (by more than a millionth
// of a point).
TEST(PdfWriter, WritesAClipOnlyForADrawingThatCrossesItsEdges) {
    struct Case {
        const char* name;
        Rect drawn;
        bool clipped;
    };
    const std::vector<Case> cases{
        {"inside", Rect(12, 12, 5, 5), false},
        {"on its edges", Rect(10, 10, 20, 20), false},
        {"out by less than a millionth", Rect(10 - 1e-7, 10 - 1e-7, 20 + 2e-7, 20 + 2e-7), false},
        {"across the left edge", Rect(9, 12, 5, 5), true},
        {"across the right edge", Rect(28, 12, 5, 5), true},
        {"across the top edge", Rect(12, 9, 5, 5), true},
        {"across the bottom edge", Rect(12, 28, 5, 5), true},
        {"around it", Rect(5, 5, 30, 30), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto page = [&](GraphicsContext& ctx) {
            ctx.saveGraphicsState();
            ctx.clipToRect(Rect(10, 10, 20, 20));
            ctx.fillRect(c.drawn);
            ctx.restoreGraphicsState();
        };
        const PdfFile pdf = readPdf(writePdf(dir, "clip.pdf", Size{50, 50}, {page}));
        ASSERT_TRUE(pdf.crossReferenceHolds) << c.name;
        const std::vector<QByteArray> contents = pdf.pageContents();
        ASSERT_EQ(contents.size(), 1u) << c.name;
        EXPECT_EQ(contents[0].contains("10 10 20 20 re\nW n\n"), c.clipped)
            << c.name << ": " << contents[0].toStdString();
    }
}

// A clip to a path is written as the path under its winding rule, for the drawings it holds until the state
// it was made in is restored.
TEST(PdfWriter, WritesAClipToAPathUnderItsWindingRuleUntilItsStateIsRestored) {
    struct Case {
        const char* name;
        platform::WindingRule rule;
        const char* clipOperator;
    };
    const std::vector<Case> cases{
        {"nonzero", platform::WindingRule::NonZero, "W n\n"},
        {"even-odd", platform::WindingRule::EvenOdd, "W* n\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto page = [&](GraphicsContext& ctx) {
            BezierPath triangle;
            triangle.moveTo(Point{10, 10});
            triangle.lineTo(Point{30, 10});
            triangle.lineTo(Point{20, 30});
            triangle.closePath();
            triangle.setWindingRule(c.rule);
            ctx.saveGraphicsState();
            ctx.clipToPath(triangle);
            ctx.fillRect(Rect(5, 5, 30, 30));
            ctx.restoreGraphicsState();
            ctx.fillRect(Rect(40, 40, 5, 5));
        };
        const PdfFile pdf = readPdf(writePdf(dir, "clip.pdf", Size{50, 50}, {page}));
        const std::vector<QByteArray> contents = pdf.pageContents();
        ASSERT_EQ(contents.size(), 1u) << c.name;
        const QByteArray& content = contents[0];
        const QByteArray clipped =
            QByteArray("q\n10 10 m\n30 10 l\n20 30 l\nh\n") + c.clipOperator + "5 5 30 30 re\nf\nQ\n";
        EXPECT_TRUE(content.contains(clipped)) << c.name << ": " << content.toStdString();
        // The fill after the restore is outside the clip's group.
        EXPECT_GT(content.indexOf("40 40 5 5 re\nf\n"), content.indexOf(clipped)) << c.name;
        EXPECT_EQ(content.count("W"), 1) << c.name;
    }
}

// Only a closed path tracing the four sides of an axis-aligned rectangle is written as a rectangle.
TEST(PdfWriter, WritesAsARectangleOnlyAPathThatTracesOne) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool closed;
        bool rectangle;
    };
    const std::vector<Case> cases{
        {"four sides", {{10, 10}, {30, 10}, {30, 20}, {10, 20}}, true, true},
        {"four sides and back to the start", {{10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}}, true, true},
        {"five sides", {{10, 10}, {30, 10}, {30, 20}, {20, 25}, {10, 20}}, true, false},
        {"six points, not closed",
         {{10, 10}, {30, 10}, {30, 20}, {20, 25}, {10, 20}, {10, 12}},
         false,
         false},
        {"a folded line", {{10, 10}, {30, 10}, {10, 10}, {30, 10}}, true, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto page = [&](GraphicsContext& ctx) {
            BezierPath path;
            path.moveTo(c.points.front());
            for (std::size_t i = 1; i < c.points.size(); ++i) {
                path.lineTo(c.points[i]);
            }
            if (c.closed) {
                path.closePath();
            }
            ctx.fillPath(path);
        };
        const PdfFile pdf = readPdf(writePdf(dir, "path.pdf", Size{50, 50}, {page}));
        ASSERT_TRUE(pdf.crossReferenceHolds) << c.name;
        const std::vector<QByteArray> contents = pdf.pageContents();
        ASSERT_EQ(contents.size(), 1u) << c.name;
        EXPECT_EQ(contents[0].contains(" re\n"), c.rectangle) << c.name << ": " << contents[0].toStdString();
    }
}

// Pages of every kind of content, each starting with drawings that write objects of their own at their
// first use (a form, an image) right after a page long enough to be still compressing then.
std::vector<Drawing> pagesOfMixedContent() {
    std::vector<Drawing> pages;
    for (int n = 0; n < 6; ++n) {
        pages.push_back([n](GraphicsContext& ctx) {
            BezierPath newForm = blob();
            newForm.transformUsingAffineTransform(AffineTransform::scaling(1 + 0.25 * n, 1));
            ctx.fillPath(newForm);
            platform::Image image(Size{8, 4 + static_cast<double>(n)});
            image.qImage().fill(QColor(20 * n, 100, 200, n % 2 == 0 ? 255 : 128));
            ctx.drawImage(image, Rect(20, 20, 16, 8));
            drawScene(ctx);
            // Many short lines: a page stream of some hundreds of kilobytes.
            ctx.setFillColor(Color{0, 0, 0, 1});
            for (int i = 0; i < 6000; ++i) {
                BezierPath tick;
                tick.moveTo({0.37 * (i % 500), 0.31 * (i / 25) + 0.01 * n});
                tick.lineTo({0.37 * (i % 500) + 0.5, 0.31 * (i / 25) + 1.07});
                tick.lineTo({0.37 * (i % 500) + 0.2, 0.31 * (i / 25) + 1.3});
                ctx.fillPath(tick);
            }
        });
    }
    return pages;
}

// Compressing and writing the pages on a thread of the writer's own while the next one is drawn makes
// the same file, object for object, as writing each in the call that ends it.
TEST(PdfWriter, WritesTheSameBytesWhetherThePagesAreWrittenInTheBackgroundOrNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Drawing> pages = pagesOfMixedContent();
    const auto write = [&](const QString& name, platform::PdfWriter::Threading threading) {
        const QString path = dir.filePath(name);
        platform::PdfWriter writer(path, threading);
        for (const Drawing& draw : pages) {
            GraphicsContext* ctx = writer.beginPage(Size{200, 160});
            EXPECT_NE(ctx, nullptr);
            if (ctx != nullptr) {
                draw(*ctx);
            }
        }
        EXPECT_TRUE(writer.finish()) << name.toStdString();
        return readPdf(path);
    };
    const PdfFile inTheCaller = write("caller.pdf", platform::PdfWriter::Threading::InTheCaller);
    ASSERT_TRUE(inTheCaller.crossReferenceHolds);
    ASSERT_EQ(inTheCaller.pageContents().size(), pages.size());
    EXPECT_GT(inTheCaller.pageContents().back().size(), 200000);
    // The thread runs its own way each time: a few times over.
    for (int run = 0; run < 3; ++run) {
        const PdfFile background = write("background.pdf", platform::PdfWriter::Threading::Background);
        EXPECT_TRUE(background.crossReferenceHolds) << run;
        EXPECT_TRUE(background.bytes == inTheCaller.bytes) << run;
    }
}

// A limit on the size of a file makes writing fail part way, as a full disk does (root is not exempt).
TEST(PdfWriter, AWriteThatFailsIsReportedByFinishAndLeavesNoFile) {
    const std::vector<Drawing> pages = pagesOfMixedContent();
    for (const auto threading :
         {platform::PdfWriter::Threading::Background, platform::PdfWriter::Threading::InTheCaller}) {
        const bool background = threading == platform::PdfWriter::Threading::Background;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("full.pdf");
        bool finished = true;
        {
            const FileSizeLimit limit(100000);
            ASSERT_TRUE(limit.isSet());
            platform::PdfWriter writer(path, threading);
            EXPECT_TRUE(writer.isOpen()) << background;
            for (const Drawing& draw : pages) {
                GraphicsContext* ctx = writer.beginPage(Size{200, 160});
                EXPECT_NE(ctx, nullptr) << background;
                if (ctx != nullptr) {
                    draw(*ctx);
                }
            }
            finished = writer.finish();
        }
        EXPECT_FALSE(finished) << background;
        EXPECT_FALSE(QFile::exists(path)) << background;
    }
}

// A writer let go of without finish() finishes the file itself: every page ended or begun is in it, as
// finish() would have written it, and its thread is ended with it.
TEST(PdfWriter, AWriterDestroyedWithoutFinishWritesTheWholeFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Drawing> pages = pagesOfMixedContent();
    const QString finishedPath = writePdf(dir, "finished.pdf", Size{200, 160}, pages);
    const QString path = dir.filePath("destroyed.pdf");
    {
        platform::PdfWriter writer(path);
        for (const Drawing& draw : pages) {
            GraphicsContext* ctx = writer.beginPage(Size{200, 160});
            ASSERT_NE(ctx, nullptr);
            draw(*ctx);
        }
    }
    const PdfFile destroyed = readPdf(path);
    EXPECT_TRUE(destroyed.crossReferenceHolds);
    EXPECT_EQ(destroyed.pageContents().size(), pages.size());
    EXPECT_TRUE(destroyed.bytes == readPdf(finishedPath).bytes);
}

// A PDF string as its bytes stand in the file, literal "(...)" with its escapes or hex "<...>", read as text:
// UTF-16BE behind its byte order mark, else each byte a character.
QString decodedString(const QByteArray& token) {
    QByteArray bytes;
    if (token.startsWith('(') && token.endsWith(')')) {
        for (qsizetype i = 1; i + 1 < token.size(); ++i) {
            if (token[i] == '\\' && i + 2 < token.size()) {
                ++i;
            }
            bytes += token[i];
        }
    } else if (token.startsWith('<') && token.endsWith('>')) {
        bytes = QByteArray::fromHex(token.mid(1, token.size() - 2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            text += QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                static_cast<unsigned char>(bytes[i + 1])));
        }
        return text;
    }
    return QString::fromLatin1(bytes);
}

// The document information the trailer names: each entry's value as written.
std::map<QByteArray, QByteArray> documentInformation(const PdfFile& pdf) {
    static const QRegularExpression info(R"(trailer\n<<.*/Info (\d+) 0 R)");
    const auto match = info.match(QString::fromLatin1(pdf.bytes));
    if (!match.hasMatch() || pdf.objects.count(match.captured(1).toInt()) == 0) {
        return {};
    }
    static const QRegularExpression entry(R"(/(\w+) (\((?:\\.|[^\\)])*\)|<[0-9A-F]*>))");
    std::map<QByteArray, QByteArray> entries;
    for (auto it = entry.globalMatch(QString::fromLatin1(pdf.objects.at(match.captured(1).toInt())));
         it.hasNext();) {
        const auto found = it.next();
        entries[found.captured(1).toLatin1()] = found.captured(2).toLatin1();
    }
    return entries;
}

// The title in the file's information, escaped as a PDF string must be, and the program that wrote it; a
// viewer (pdfinfo) reads the same title back.
TEST(PdfWriter, GivesTheTitleAndTheProgramInTheDocumentInformation) {
    struct Case {
        const char* name;
        QString title;
        QByteArray written; // empty: no title
        QString read;
    };
    const std::vector<Case> cases{
        {"plain", "Autumn Leaves", "(Autumn Leaves)", "Autumn Leaves"},
        {"not ASCII", QString::fromUtf8("Caf\u00e9 \u266D"), "<FEFF00430061006600E90020266D>",
         QString::fromUtf8("Caf\u00e9 \u266D")},
        {"parentheses and backslashes", R"(Blues (take 2) \ live \()", R"((Blues \(take 2\) \\ live \\\())",
         R"(Blues (take 2) \ live \()"},
        {"line breaks and runs of spaces", "  Two\nlines\t and   more ", "(Two lines and more)",
         "Two lines and more"},
        {"none", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("titled.pdf");
        {
            platform::PdfWriter writer(path);
            writer.setTitle(c.title);
            ASSERT_NE(writer.beginPage(Size{100, 100}), nullptr);
            ASSERT_TRUE(writer.finish());
        }
        const PdfFile pdf = readPdf(path);
        ASSERT_TRUE(pdf.crossReferenceHolds);
        const std::map<QByteArray, QByteArray> info = documentInformation(pdf);
        EXPECT_EQ(info.count("Creator") ? info.at("Creator") : QByteArray(), "(Tovrin)");
        EXPECT_EQ(info.count("Producer") ? info.at("Producer") : QByteArray(), "(Tovrin)");
        if (c.written.isEmpty()) {
            EXPECT_EQ(info.count("Title"), 0u);
            continue;
        }
        ASSERT_EQ(info.count("Title"), 1u);
        EXPECT_EQ(info.at("Title"), c.written);
        EXPECT_EQ(decodedString(info.at("Title")), c.read);
        QByteArray shown;
        ASSERT_TRUE(runPoppler("pdfinfo", {"-enc", "UTF-8", path}, &shown));
        static const QRegularExpression title(R"(^Title:\s+(.*)$)", QRegularExpression::MultilineOption);
        EXPECT_EQ(title.match(QString::fromUtf8(shown)).captured(1), c.read);
    }
}

// The text a page lays over its outlines: each run shown in the unseen text object at the page's end,
// read through the map back to the characters of the font it is shown in, with the place it covers.
struct LaidText {
    QString text;
    Rect covered; // in the page's y-down space
};

std::vector<LaidText> textLayer(const PdfFile& pdf, const QByteArray& content) {
    // The fonts' names to the characters of their codes.
    std::map<QByteArray, std::map<int, QString>> fonts;
    static const QRegularExpression named(R"(/(T\d+) (\d+) 0 R)");
    static const QRegularExpression toUnicode(R"(/ToUnicode (\d+) 0 R)");
    static const QRegularExpression mapped(R"(<([0-9A-F]{2})> <([0-9A-F]+)>)");
    for (const auto& [number, body] : pdf.objects) {
        if (!body.contains("/Font <<")) {
            continue;
        }
        for (auto it = named.globalMatch(QString::fromLatin1(body)); it.hasNext();) {
            const auto font = it.next();
            const QByteArray& fontBody = pdf.objects.at(font.captured(2).toInt());
            const auto map = toUnicode.match(QString::fromLatin1(fontBody));
            if (!map.hasMatch()) {
                continue;
            }
            for (auto code = mapped.globalMatch(QString::fromLatin1(pdf.streams.at(map.captured(1).toInt())));
                 code.hasNext();) {
                const auto entry = code.next();
                fonts[font.captured(1).toLatin1()][entry.captured(1).toInt(nullptr, 16)] =
                    decodedString("<FEFF" + entry.captured(2).toLatin1() + ">");
            }
        }
    }
    std::vector<LaidText> runs;
    const qsizetype start = content.indexOf("BT 3 Tr\n");
    if (start < 0) {
        return runs;
    }
    const qsizetype end = content.indexOf("ET\n", start);
    static const QRegularExpression matrix(R"(^(\S+) (\S+) (\S+) (\S+) (\S+) (\S+) Tm(.*)$)");
    static const QRegularExpression shown(R"(/(T\d+) 1 Tf|<([0-9A-F]*)> Tj)");
    QByteArray font;
    for (const QByteArray& line : content.mid(start + 8, end - start - 8).split('\n')) {
        const auto m = matrix.match(QString::fromLatin1(line));
        if (!m.hasMatch()) {
            continue;
        }
        LaidText run;
        int codes = 0;
        for (auto it = shown.globalMatch(m.captured(7)); it.hasNext();) {
            const auto piece = it.next();
            if (!piece.captured(1).isEmpty()) {
                font = piece.captured(1).toLatin1();
                continue;
            }
            const QByteArray bytes = QByteArray::fromHex(piece.captured(2).toLatin1());
            for (const char code : bytes) {
                run.text += fonts[font][static_cast<unsigned char>(code)];
                ++codes;
            }
        }
        // Codes half an em wide, an em from the baseline up, placed by the text matrix.
        const AffineTransform placed(m.captured(1).toDouble(), m.captured(2).toDouble(),
                                     m.captured(3).toDouble(), m.captured(4).toDouble(),
                                     m.captured(5).toDouble(), m.captured(6).toDouble());
        run.covered = placed.transformRect(Rect(0, 0, 0.5 * codes, 1));
        runs.push_back(run);
    }
    return runs;
}

// Outlines that read as text (a chord, a tempo mark, a word) carry it over them, unseen: the page's text
// layer gives each text over its outline's bounds wherever it is drawn, in a font whose map back to the
// characters holds the signs of a chord; the outlines are drawn as they are without text, and an outline
// off the page or without text adds nothing.
TEST(PdfWriter, LaysTheTextOfOutlinesUnseenOverThem) {
    const QString chord = QString::fromUtf8("B\u266D7(\u22129)");
    const QString tempo = QString::fromUtf8("\u2669 = 120");
    QString manyCharacters; // more than a font's 256 codes
    for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        manyCharacters += QChar(c);
    }
    const AffineTransform turn = [] {
        AffineTransform t = AffineTransform::rotation(90);
        t.appendTransform(AffineTransform::translation(150, 20));
        return t;
    }();
    const auto page = [&](bool withText) {
        return [=](GraphicsContext& ctx) {
            const auto fill = [&](const BezierPath& path, const QString& text) {
                if (withText) {
                    ctx.fillPath(path, text);
                } else {
                    ctx.fillPath(path);
                }
            };
            fill(symbolAt(20, 30), chord);
            fill(headAt(80, 30), tempo);
            fill(blobAt(10, 60), "Fine"); // even-odd: a form
            ctx.saveGraphicsState();
            ctx.concatTransform(AffineTransform::translation(150, 20));
            ctx.concatTransform(AffineTransform::rotation(90));
            fill(headAt(0, 0), "rit.");
            ctx.restoreGraphicsState();
            fill(headAt(10, 80), manyCharacters);
            fill(headAt(-50, -50), "off the page");
            fill(headAt(40, 80), QString());
        };
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writePdf(dir, "layer.pdf", Size{200, 100}, {page(true)});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    const PdfFile plain = readPdf(writePdf(dir, "plain.pdf", Size{200, 100}, {page(false)}));
    ASSERT_EQ(pdf.pageContents().size(), 1u);
    ASSERT_EQ(plain.pageContents().size(), 1u);
    const QByteArray content = pdf.pageContents()[0];
    EXPECT_EQ(content.left(content.indexOf("BT 3 Tr\n")), plain.pageContents()[0]);

    const std::vector<LaidText> runs = textLayer(pdf, content);
    const std::vector<LaidText> expected{
        {chord, symbolAt(20, 30).bounds()},        {tempo, headAt(80, 30).bounds()},
        {"Fine", blobAt(10, 60).bounds()},         {"rit.", turn.transformRect(headAt(0, 0).bounds())},
        {manyCharacters, headAt(10, 80).bounds()},
    };
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, expected[i].text) << i;
        EXPECT_NEAR(runs[i].covered.x(), expected[i].covered.x(), 0.02) << i;
        EXPECT_NEAR(runs[i].covered.y(), expected[i].covered.y(), 0.02) << i;
        // The scale to a thousandth: the width the codes add up to may be a little more off.
        EXPECT_NEAR(runs[i].covered.width(), expected[i].covered.width(),
                    0.02 + 0.001 * expected[i].text.size())
            << i;
        EXPECT_NEAR(runs[i].covered.height(), expected[i].covered.height(), 0.02) << i;
    }

    QByteArray text;
    ASSERT_TRUE(runPoppler("pdftotext", {path, "-"}, &text));
    const QString extracted = QString::fromUtf8(text);
    for (const QString& word : {chord, tempo, QString("Fine"), QString("rit."), manyCharacters}) {
        EXPECT_TRUE(extracted.contains(word)) << word.toStdString() << " in " << extracted.toStdString();
    }
    EXPECT_FALSE(extracted.contains("off the page"));
}

// Texts given a place are read in the order of their places, whatever order they are drawn in (the chords
// of a bar drawn row by row, or as they were entered): they take the turns the placed texts were drawn in,
// the texts without a place keep theirs, and each still covers its own outline in the font of its
// characters.
TEST(PdfWriter, ReadsTheTextsGivenAPlaceInTheOrderOfThePlaces) {
    QString manyCharacters; // more than a font's 256 codes: shown in two fonts
    for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        manyCharacters += QChar(c);
    }
    struct Drawn {
        QString text;
        std::optional<platform::ReadingPlace> place;
        BezierPath outline;
    };
    // As a dense bar's chords are drawn: the upper row before the lower one.
    const std::vector<Drawn> drawn{
        {"Intro", std::nullopt, headAt(10, 10)},
        {"G7", platform::ReadingPlace{1, 480}, headAt(60, 10)},
        {"B7", platform::ReadingPlace{1, 1440}, headAt(100, 10)},
        {"D.S.", std::nullopt, headAt(150, 10)},
        {"Am7", platform::ReadingPlace{1, 0}, headAt(40, 40)},
        {manyCharacters, platform::ReadingPlace{0, 0}, headAt(10, 70)},
        {"E7", platform::ReadingPlace{1, 960}, headAt(80, 40)},
        {"Fine", std::nullopt, headAt(150, 40)},
        {"Dm7", platform::ReadingPlace{2, 0}, headAt(120, 40)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writePdf(dir, "order.pdf", Size{200, 100}, {[&](GraphicsContext& ctx) {
                                      for (const Drawn& d : drawn) {
                                          ctx.fillPath(d.outline, d.text, d.place);
                                      }
                                  }});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    ASSERT_EQ(pdf.pageContents().size(), 1u);
    const std::vector<LaidText> runs = textLayer(pdf, pdf.pageContents()[0]);
    const std::vector<std::size_t> read{0, 5, 4, 3, 1, 6, 2, 7, 8};
    ASSERT_EQ(runs.size(), read.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Drawn& expected = drawn[read[i]];
        EXPECT_EQ(runs[i].text, expected.text) << i;
        EXPECT_NEAR(runs[i].covered.x(), expected.outline.bounds().x(), 0.02) << i;
        EXPECT_NEAR(runs[i].covered.y(), expected.outline.bounds().y(), 0.02) << i;
    }
    QByteArray text;
    ASSERT_TRUE(runPoppler("pdftotext", {"-raw", path, "-"}, &text));
    EXPECT_EQ(QString::fromUtf8(text).simplified(),
              "Intro " + manyCharacters + " Am7 D.S. G7 E7 B7 Fine Dm7");
}

// The rows pdffonts prints for the file's fonts, each as its columns.
std::vector<std::map<QString, QString>> pdffontsRows(const QString& path) {
    QByteArray listed;
    if (!runPoppler("pdffonts", {path}, &listed)) {
        return {};
    }
    const QStringList lines = QString::fromUtf8(listed).split('\n');
    if (lines.size() < 2) {
        ADD_FAILURE() << "pdffonts printed no table";
        return {};
    }
    // The columns stand where the dashes under the heading do.
    std::vector<std::pair<qsizetype, qsizetype>> columns;
    static const QRegularExpression dashes("-+");
    for (auto it = dashes.globalMatch(lines[1]); it.hasNext();) {
        const auto match = it.next();
        columns.emplace_back(match.capturedStart(), match.capturedLength());
    }
    std::vector<std::map<QString, QString>> rows;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        std::map<QString, QString> row;
        for (const auto& [start, length] : columns) {
            row[lines[0].mid(start, length).trimmed()] = lines[i].mid(start, length).trimmed();
        }
        rows.push_back(row);
    }
    return rows;
}

// A file a print shop or an archive takes carries every font it uses: the faces of its text, the fonts of
// its shapes and those of the unseen text over outlines, more than one where the characters need it.
// Every font's descriptor holds a font program, and pdffonts lists each as embedded.
TEST(PdfWriter, EmbedsEveryFontItShows) {
    QString manyCharacters;
    for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        manyCharacters += QChar(c);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writePdf(dir, "fonts.pdf", Size{200, 100}, {[&](GraphicsContext& ctx) {
                                      ctx.drawText("Tovrin 42", platform::Font::userFont(12), Point{10, 10});
                                      ctx.fillPath(headAt(10, 40));
                                      ctx.fillPath(symbolAt(40, 40), QString::fromUtf8("A\u266D\u03947"));
                                      ctx.fillPath(headAt(10, 70), manyCharacters);
                                  }});
    const PdfFile pdf = readPdf(path);
    ASSERT_TRUE(pdf.crossReferenceHolds);
    static const QRegularExpression descriptorOf(R"(/FontDescriptor (\d+) 0 R)");
    static const QRegularExpression programOf(R"(/FontFile[23]? (\d+) 0 R)");
    int fonts = 0;
    for (const auto& [number, body] : pdf.objects) {
        if (!body.startsWith("<</Type /Font ")) {
            continue;
        }
        ++fonts;
        if (body.contains("/Subtype /Type3")) {
            continue;
        }
        const auto descriptor = descriptorOf.match(QString::fromLatin1(body));
        ASSERT_TRUE(descriptor.hasMatch()) << body.toStdString();
        const auto program =
            programOf.match(QString::fromLatin1(pdf.objects.at(descriptor.captured(1).toInt())));
        ASSERT_TRUE(program.hasMatch()) << "font " << number << " carries no program";
        EXPECT_FALSE(pdf.streams.at(program.captured(1).toInt()).isEmpty()) << number;
    }
    // The face, the shapes, and the unseen text in two fonts.
    EXPECT_EQ(fonts, 4);
    const auto rows = pdffontsRows(path);
    EXPECT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.count("emb") ? row.at("emb") : QString(), "yes") << row.at("name").toStdString();
    }
    // The unseen text still reads as it did.
    QByteArray text;
    ASSERT_TRUE(runPoppler("pdftotext", {path, "-"}, &text));
    EXPECT_TRUE(QString::fromUtf8(text).contains(QString::fromUtf8("A\u266D\u03947")));
    EXPECT_TRUE(QString::fromUtf8(text).contains(manyCharacters));
}

TEST(PdfWriter, AFileThatCannotBeMadeWritesNoPage) {
    platform::PdfWriter writer("/nonexistent-folder/out.pdf");
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.beginPage(Size{100, 100}), nullptr);
    EXPECT_FALSE(writer.finish());
}

} // namespace
