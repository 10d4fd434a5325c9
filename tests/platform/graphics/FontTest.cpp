#include "RenderTestSupport.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextRun.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using platform::Font;
using platform::Point;
using platform::Size;

// These tests rely on the DejaVu fonts that scripts/setup installs: fonts-dejavu-core for the upright
// faces and fonts-dejavu-extra for the italic and oblique ones, which texts in songs ask for.

TEST(Font, NamedFindsExactlyOrNothing) {
    struct Case {
        const char* name;
        bool found;
        const char* family;
        const char* postScriptName;
    };
    const Case cases[] = {
        {"DejaVu Sans", true, "DejaVu Sans", "DejaVuSans"},           // family, its regular face
        {"DejaVuSans-Bold", true, "DejaVu Sans", "DejaVuSans-Bold"},  // PostScript name
        {"DejaVu Sans Bold", true, "DejaVu Sans", "DejaVuSans-Bold"}, // full name
        {"dejavu serif italic", true, "DejaVu Serif", "DejaVuSerif-Italic"},
        {"DejaVu Sans Mono", true, "DejaVu Sans Mono", "DejaVuSansMono"},
        {"DejaVu", false, "", ""},                    // a prefix is not a name
        {"DejaVu Sans Ultra", false, "", ""},         // no such style
        {"Frutiger Oblique Bold", false, "", ""},     // a font neither installed nor substituted
        {"Lucida Grande Italic", false, "", ""},      // a face the substituted family does not have
        {"Times Condensed", false, "", ""},           // nor this one
        {"Timesless", false, "", ""},                 // a name that only begins as a substituted family's
        {"DejaVu Serif Italic Light", false, "", ""}, // a word of no face of the family
        {"Sans Serif", false, "", ""},                // an alias of the font configuration, not a font
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<Font> font = Font::named(QString::fromUtf8(c.name), 11);
        ASSERT_EQ(font.has_value(), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(font->familyName(), QString::fromUtf8(c.family)) << c.name;
            EXPECT_EQ(font->fontName(), QString::fromUtf8(c.postScriptName)) << c.name;
            EXPECT_EQ(font->pointSize(), 11) << c.name;
            EXPECT_FALSE(font->isSubstitute()) << c.name;
        }
    }
}

// What a font draws, measured on the pixels of a capital T drawn large through the painter: the stem's
// width, its lean and whether it stands on a serif; and whether the face gives narrow and wide letters one
// width.
struct DrawnFace {
    bool serif = false;
    bool monospaced = false;
    double stem = 0;  // the stem's width below the bar, in ems
    double slant = 0; // how far the stem leans right per unit of height
};

DrawnFace measureDrawnFace(const Font& font) {
    constexpr double kEm = 120; // pixels
    const double zoom = kEm / font.pointSize();
    const QImage image = rendertest::render(240, 240, [&](platform::GraphicsContext& gc) {
        gc.concatTransform(platform::AffineTransform::scaling(zoom, zoom));
        gc.drawText("T", font, Point{60 / zoom, 40 / zoom});
    });
    const QRect ink = rendertest::inkBounds(image);
    DrawnFace drawn;
    if (ink.isNull()) {
        return drawn;
    }
    struct Row {
        int left = -1;
        int right = -1;
        double middle() const { return (left + right) / 2.0; }
        int width() const { return left < 0 ? 0 : right - left + 1; }
    };
    const auto row = [&](double atHeight) {
        Row r;
        const int y = ink.top() + static_cast<int>(atHeight * (ink.height() - 1));
        for (int x = 0; x < image.width(); ++x) {
            if (rendertest::inked(image, x, y)) {
                r.left = r.left < 0 ? x : r.left;
                r.right = x;
            }
        }
        return r;
    };
    const Row high = row(0.35);
    const Row low = row(0.85);
    const double rise = 0.5 * (ink.height() - 1);
    drawn.stem = (high.width() + low.width()) / 2.0 / kEm;
    drawn.slant = (high.middle() - low.middle()) / rise;
    drawn.serif = row(0.97).width() > 1.5 * low.width();
    drawn.monospaced = font.widthOfString("iiii") == font.widthOfString("MMMM");
    return drawn;
}

enum class Kind { Serif, Sans, Mono };

// Families that songs name and Linux lacks, asked for as the documents ask (PostScript name, full name, a
// family with style and weight words), are drawn in a face of their kind, weight and slant; a family
// that is installed is drawn in its face of the style words after it.
TEST(Font, FamiliesAreDrawnInAFaceOfTheirKindWeightAndSlant) {
    struct Case {
        const char* name;
        const char* writtenAs; // the name the font gives back, so that files keep their fonts
        bool substitute;
        Kind kind;
        bool bold;
        bool slanted;
    };
    const Case cases[] = {
        {"Times", "Times-Roman", true, Kind::Serif, false, false},
        {"Times Italic", "Times-Italic", true, Kind::Serif, false, true}, // family and style of a file
        {"Times Bold", "Times-Bold", true, Kind::Serif, true, false},
        {"Times Italic Bold", "Times-BoldItalic", true, Kind::Serif, true, true},
        {"Times-Roman", "Times-Roman", true, Kind::Serif, false, false},
        {"Times-Italic", "Times-Italic", true, Kind::Serif, false, true},
        {"Times-Bold", "Times-Bold", true, Kind::Serif, true, false},
        {"times-bolditalic", "Times-BoldItalic", true, Kind::Serif, true, true},
        {"Times-BoldItalic Italic Bold", "Times-BoldItalic", true, Kind::Serif, true,
         true}, // as written here
        {"Times New Roman Italic", "TimesNewRomanPS-ItalicMT", true, Kind::Serif, false, true},
        {"TimesNewRomanPS-BoldMT", "TimesNewRomanPS-BoldMT", true, Kind::Serif, true, false},
        {"Georgia", "Georgia", true, Kind::Serif, false, false},
        {"Georgia Bold", "Georgia-Bold", true, Kind::Serif, true, false},
        {"Georgia-Italic", "Georgia-Italic", true, Kind::Serif, false, true},
        {"Georgia-BoldItalic", "Georgia-BoldItalic", true, Kind::Serif, true, true},
        {"Palatino", "Palatino-Roman", true, Kind::Serif, false, false},
        {"Palatino-Italic", "Palatino-Italic", true, Kind::Serif, false, true},
        {"Palatino Bold Italic", "Palatino-BoldItalic", true, Kind::Serif, true, true},
        {"Courier", "Courier", true, Kind::Mono, false, false},
        {"Courier-Bold", "Courier-Bold", true, Kind::Mono, true, false},
        {"Courier Oblique", "Courier-Oblique", true, Kind::Mono, false, true},
        {"Courier-BoldOblique", "Courier-BoldOblique", true, Kind::Mono, true, true},
        {"Courier New Bold", "CourierNewPS-BoldMT", true, Kind::Mono, true, false},
        {"Menlo", "Menlo-Regular", true, Kind::Mono, false, false},
        {"Menlo-Bold", "Menlo-Bold", true, Kind::Mono, true, false},
        {"Menlo-Italic", "Menlo-Italic", true, Kind::Mono, false, true},
        {"Menlo-BoldItalic", "Menlo-BoldItalic", true, Kind::Mono, true, true},
        {"Monaco", "Monaco", true, Kind::Mono, false, false},
        {"Lucida Grande", "LucidaGrande", true, Kind::Sans, false, false},
        {"LucidaGrande-Bold", "LucidaGrande-Bold", true, Kind::Sans, true, false},
        {"Helvetica", "Helvetica", true, Kind::Sans, false, false},
        {"Helvetica-Bold", "Helvetica-Bold", true, Kind::Sans, true, false},
        {"Helvetica Oblique", "Helvetica-Oblique", true, Kind::Sans, false, true},
        {"Helvetica-BoldOblique", "Helvetica-BoldOblique", true, Kind::Sans, true, true},
        {"Helvetica Oblique Bold", "Helvetica-BoldOblique", true, Kind::Sans, true, true},
        {"Helvetica Neue Italic", "HelveticaNeue-Italic", true, Kind::Sans, false, true},
        {"ArialMT", "ArialMT", true, Kind::Sans, false, false},
        {"Arial-BoldItalicMT", "Arial-BoldItalicMT", true, Kind::Sans, true, true},
        {"Verdana Bold", "Verdana-Bold", true, Kind::Sans, true, false},
        {"DejaVu Serif Italic Bold", "DejaVuSerif-BoldItalic", false, Kind::Serif, true, true},
        {"DejaVu Sans Mono Oblique", "DejaVuSansMono-Oblique", false, Kind::Mono, false, true},
        {"DejaVu Sans Book", "DejaVuSans", false, Kind::Sans, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The way a text's run finds its font.
        const Font font = Font::namedOrUserFont(QString::fromUtf8(c.name), 13);
        EXPECT_EQ(font.fontName().toStdString(), c.writtenAs);
        EXPECT_EQ(font.isSubstitute(), c.substitute);
        EXPECT_EQ(font.pointSize(), 13);
        // The substitutes are the faces scripts/setup installs, the same on every machine it set up.
        const char* const family = c.kind == Kind::Serif  ? "DejaVu Serif"
                                   : c.kind == Kind::Mono ? "DejaVu Sans Mono"
                                                          : "DejaVu Sans";
        EXPECT_EQ(font.familyName().toStdString(), family);
        // What is drawn.
        const DrawnFace drawn = measureDrawnFace(font);
        EXPECT_EQ(drawn.serif, c.kind == Kind::Serif) << "stem on a serif";
        EXPECT_EQ(drawn.monospaced, c.kind == Kind::Mono);
        if (c.bold) {
            EXPECT_GT(drawn.stem, 0.13) << "a bold stem";
        } else {
            EXPECT_LT(drawn.stem, 0.12) << "a regular stem";
        }
        if (c.slanted) {
            EXPECT_GT(drawn.slant, 0.12) << "a slanted stem";
        } else {
            EXPECT_LT(std::abs(drawn.slant), 0.03) << "an upright stem";
        }
        // A name written back finds the same font again.
        EXPECT_EQ(Font::namedOrUserFont(font.fontName(), 13), font);
    }
    EXPECT_GT(Font::named("Helvetica-Bold", 10)->widthOfString("Intro"),
              Font::named("Helvetica", 10)->widthOfString("Intro"));
}

TEST(Font, UserFontAndFallback) {
    const Font user = Font::userFont(10);
    EXPECT_EQ(user.familyName(), "DejaVu Sans");
    EXPECT_EQ(user.pointSize(), 10);
    // Its name finds it again, so that a document naming the user font keeps it.
    EXPECT_EQ(*Font::named(user.fontName(), 10), user);
    EXPECT_EQ(Font::namedOrUserFont("NoSuchFont", 14), Font::userFont(14));
    EXPECT_EQ(Font::userFont(0).pointSize(), 12); // no usable size: the default size
    EXPECT_EQ(Font().pointSize(), 12);
}

TEST(FontMetrics, TextGrowsWithLengthAndSize) {
    const Font small = Font::userFont(10);
    const Font large = Font::userFont(20);
    EXPECT_GT(small.widthOfString("Intro A"), small.widthOfString("Intro"));
    EXPECT_NEAR(large.widthOfString("Intro"), 2 * small.widthOfString("Intro"),
                0.02 * large.widthOfString("Intro"));
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.02 * large.lineHeight());
    // About one em high: one point is one unit whatever the screen's resolution.
    EXPECT_GT(small.lineHeight(), 10);
    EXPECT_LT(small.lineHeight(), 14);

    const Size one = small.sizeOfString("Intro");
    EXPECT_EQ(one.height, small.lineHeight());
    EXPECT_EQ(small.sizeOfString("Intro\nA").height, 2 * small.lineHeight());
    EXPECT_EQ(small.sizeOfString("Intro\nA").width, one.width);
    EXPECT_EQ(small.sizeOfString("Intro\n"), one); // a closing line break adds no line
    EXPECT_EQ(small.sizeOfString(""), (Size{0, 0}));
}

// The metrics taken at once are each the one its own function gives, for faces and sizes whose values differ.
TEST(FontMetrics, TakenAtOnceTheyAreTheOnesTakenOneByOne) {
    std::vector<Font> fonts = {Font::userFont(7), Font::userFont(12), Font::userFont(31)};
    if (std::optional<Font> bold = Font::named("DejaVuSans-Bold", 15)) {
        fonts.push_back(*bold);
    }
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.fontName().toStdString() + " " + std::to_string(font.pointSize()));
        const Font::Metrics m = font.metrics();
        EXPECT_EQ(m.ascender, font.ascender());
        EXPECT_EQ(m.descender, font.descender());
        EXPECT_EQ(m.lineHeight, font.lineHeight());
        EXPECT_EQ(m.underlinePosition, font.underlinePosition());
        EXPECT_EQ(m.strikeoutPosition, font.strikeoutPosition());
        EXPECT_EQ(m.lineThickness, font.lineThickness());
        // Distinct values, so that one taken for another would show.
        EXPECT_NE(m.ascender, m.descender);
        EXPECT_NE(m.underlinePosition, m.strikeoutPosition);
    }
}

// Fonts are measured alike whichever face and size were measured before them, however many: each measures
// as a Qt font of its own made afresh. Sizes near each other and faces of one family tell apart a font
// measured with another's metrics.
TEST(FontMetrics, EachFontMeasuresAsItsOwnFaceAndSize) {
    std::vector<Font> fonts = {Font::userFont(10), Font::userFont(10.5), Font::userFont(20)};
    for (const char* name : {"DejaVuSans-Bold", "DejaVuSans-Oblique", "Lucida Grande"}) {
        if (std::optional<Font> font = Font::named(name, 10)) {
            fonts.push_back(*font);
        }
    }
    // Many sizes in between, more than a store of measured fonts would be likely to keep.
    std::vector<Font> many;
    for (int tenths = 50; tenths < 250; tenths += 3) {
        many.push_back(Font::userFont(tenths / 10.0));
    }
    const QString text = QStringLiteral("Intro  12 / 51");
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<Font>* list : {&fonts, &many}) {
            for (const Font& font : *list) {
                SCOPED_TRACE(font.fontName().toStdString() + " " + std::to_string(font.pointSize()));
                const QFontMetricsF fresh(QFont(font.qFont()), &Font::measuringDevice());
                EXPECT_EQ(font.widthOfString(text), fresh.horizontalAdvance(text));
                EXPECT_EQ(font.ascender(), fresh.ascent());
                EXPECT_EQ(font.metrics().descender, fresh.descent());
            }
        }
    }
}

TEST(FontMetrics, RunsShareABaselineAndBreakIntoLines) {
    const Font small = Font::userFont(10);
    const Font large = Font::userFont(20);
    const std::vector<platform::TextRun> runs = {
        {"Ab", small, {0, 0, 0, 1}, {}, {}},
        {"Cd\nEf", large, {1, 0, 0, 1}, {}, {}},
    };
    const auto placed = platform::layoutTextRuns(runs, Point{5, 7});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].topLeft.x, 5);
    EXPECT_DOUBLE_EQ(placed[1].topLeft.x, 5 + small.widthOfString("Ab"));
    EXPECT_EQ(placed[0].baseline, placed[1].baseline);
    EXPECT_DOUBLE_EQ(placed[1].topLeft.y, 7); // the taller run sets the top of the line
    EXPECT_DOUBLE_EQ(placed[0].baseline, 7 + large.ascender());
    // The smaller run's box hangs from the shared baseline by its own font's ascender.
    EXPECT_DOUBLE_EQ(placed[0].topLeft.y, placed[0].baseline - small.ascender());
    EXPECT_GT(placed[0].topLeft.y, placed[1].topLeft.y);
    EXPECT_EQ(placed[2].run.text, "Ef");
    EXPECT_EQ(placed[2].topLeft.x, 5);
    EXPECT_DOUBLE_EQ(placed[2].topLeft.y, 7 + large.lineHeight());

    const Size size = platform::sizeOfTextRuns(runs);
    EXPECT_DOUBLE_EQ(size.width, small.widthOfString("Ab") + large.widthOfString("Cd"));
    EXPECT_DOUBLE_EQ(size.height, 2 * large.lineHeight());
}

TEST(TextDrawing, TextHangsBelowItsTopLeftPointAtAnyZoom) {
    const Font font = Font::userFont(20);
    const Size size = font.sizeOfString("Hg");
    QRect atOne;
    for (double zoom : {1.0, 2.0}) {
        const QImage image = rendertest::render(160, 120, [&](platform::GraphicsContext& gc) {
            gc.concatTransform(platform::AffineTransform::scaling(zoom, zoom));
            gc.drawText("Hg", font, Point{10, 10});
        });
        const QRect ink = rendertest::inkBounds(image);
        ASSERT_FALSE(ink.isNull());
        // All ink lies inside the measured box at the point, and it starts near its top: the point is the
        // top-left of the text, not its baseline.
        EXPECT_GE(ink.left(), 10 * zoom - 1);
        EXPECT_LE(ink.right(), (10 + size.width) * zoom + 1);
        EXPECT_GE(ink.top(), 10 * zoom - 1);
        EXPECT_LE(ink.bottom(), (10 + size.height) * zoom + 1);
        EXPECT_LT(ink.top(), (10 + font.ascender() / 2) * zoom);
        EXPECT_GT(ink.bottom(), (10 + font.ascender()) * zoom); // the descender of g hangs below the baseline
        if (zoom == 1.0) {
            atOne = ink;
        } else {
            EXPECT_NEAR(ink.height(), 2 * atOne.height(), 3);
            EXPECT_NEAR(ink.width(), 2 * atOne.width(), 3);
        }
    }
}

// The ink bounds of a line of text are where its drawing inks, from the same top-left point, within a pixel
// at four times the size; tighter than the line's box wherever the glyphs leave room above or below.
TEST(TextDrawing, TheInkBoundsOfTextAreWhereItsDrawingInks) {
    const Font font = Font::userFont(13);
    constexpr double kZoom = 4.0;
    for (const QString& text :
         {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("Hg"), QStringLiteral("ox")}) {
        SCOPED_TRACE(text.toStdString());
        const QImage image = rendertest::render(240, 120, [&](platform::GraphicsContext& gc) {
            gc.concatTransform(platform::AffineTransform::scaling(kZoom, kZoom));
            gc.drawText(text, font, Point{5, 5});
        });
        const QRect ink = rendertest::inkBounds(image);
        ASSERT_FALSE(ink.isNull());
        const platform::Rect bounds = font.inkBoundsOfString(text);
        EXPECT_NEAR(ink.left(), (5 + bounds.minX()) * kZoom, 1.5);
        EXPECT_NEAR(ink.right() + 1, (5 + bounds.maxX()) * kZoom, 1.5);
        EXPECT_NEAR(ink.top(), (5 + bounds.minY()) * kZoom, 1.5);
        EXPECT_NEAR(ink.bottom() + 1, (5 + bounds.maxY()) * kZoom, 1.5);
        if (text != "Hg") {
            EXPECT_LT(bounds.height(), font.lineHeight() * 0.8);
        }
    }
    EXPECT_TRUE(font.inkBoundsOfString("").isEmpty());
}
