/*
 * Checks how repeat-sign views and the long rest view draw, size themselves and react to double
 * clicks. placeRepeat makes a SymbolRepeat in bar 0 of the fixture's song and takes that type's
 * view from the glyph library for font "Default". It then places the view in the editor over the
 * bar and gives it the bar owner and the symbol. Drawing is recorded and compared as the vertex
 * lists of strokes, the positions of text and the paths of fills. LongRestFixture first gives a
 * bar a long rest count and a notes area. Only then does it make, attach and update its view,
 * because the view takes its frame from that bar.
 */
#include "GlyphServices.h"
#include "ViewFixture.h"
#include "glyphs/TOVLongRestView.h"
#include "glyphs/TOVRepeatBisEndView.h"
#include "glyphs/TOVRepeatBisView.h"
#include "glyphs/TOVRepeatGeneralView.h"
#include "glyphs/TOVRepeatPrevBarView.h"
#include "glyphs/TOVRepeatVoltaEndView.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "glyphs/TOVRepeatWithIdNumberView.h"
#include "glyphs/TOVRepeatWithTimesView.h"
#include "model/SymbolRepeat.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "platform/graphics/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

using glyphtest::GlyphServices;
using glyphtest::ViewFixture;
using platform::DrawingCall;
using platform::Point;
using platform::Rect;
using Points = std::vector<Point>;
using Log = std::vector<std::string>;

namespace {

// A repeat sign of the type in bar 0 with the identifier (none for a null text), shown by a copy of the
// real prototype owned by the bar view.
template <typename T>
std::shared_ptr<T> placeRepeat(ViewFixture& f, const GlyphServices& glyphs, int type, const Rect& barFrame,
                               const QString& id = QString()) {
    // The symbol is made in bar 0 of the fixture's document with the bar frame, which sets the
    // size the view has to fill.
    SymbolRepeat* symbol =
        tovtest::findBar(f.song.document, 0)->createNewSymbolRepeatWithTypeFrame(type, barFrame);
    // A null QString sets no identifier. An empty one is still set, which lets a test draw a
    // bracket whose text is empty.
    if (!id.isNull()) {
        symbol->setRepeatIDString(id);
    }
    auto view =
        std::dynamic_pointer_cast<T>(glyphs.objects->symbolObjectViewWithSymbolTypeFontID(type, "Default"));
    // The library's view for the type may be of another class. The failure is recorded, and the
    // null returned makes the caller's later checks fail.
    if (!view) {
        ADD_FAILURE() << "no view of class " << typeid(T).name() << " for " << type;
        return nullptr;
    }
    // The bar frame's origin is in bar view coordinates, but the view is added to the editor, so
    // the origin is converted first.
    view->setFrameOrigin(f.barView->convertPointToView(barFrame.origin, f.editor.get()));
    f.editor->addSubview(view);
    view->setBarViewBelongTo(f.barView.get());
    view->setSymbol(symbol);
    return view;
}

// The end points of a path's elements, in order.
Points pointsOf(const platform::BezierPath& path) {
    Points points;
    // For line paths the end points are the vertices, so one stroke can be compared with a literal
    // list of points.
    for (const auto& element : path.elements()) {
        points.push_back(element.endPoint());
    }
    return points;
}

std::vector<Points> strokesOf(const platform::RecordingGraphicsContext& ctx) {
    // One vertex list per stroke call, in drawing order.
    std::vector<Points> strokes;
    for (const auto& call : ctx.callsOfKind(DrawingCall::Kind::StrokePath)) {
        strokes.push_back(pointsOf(call.path));
    }
    return strokes;
}

void draw(TOVObjectView& view, platform::RecordingGraphicsContext& ctx) {
    // Draws only the view's own content, not its subviews. Callers pass contexts that have
    // recorded nothing yet.
    view.drawRect(view.bounds(), ctx);
}

void expectRectNear(const Rect& actual, const Rect& expected) {
    // The frames compared here come from sums such as 28.2 plus a staff space, so each side is
    // checked within a tolerance.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// The text the view's outline carries when it is printed.
QString printedText(TOVObjectView& view) {
    // A context made with false stands for print. In print a glyph's fill carries the text the
    // sign stands for.
    platform::RecordingGraphicsContext page(/*drawingToScreen=*/false);
    draw(view, page);
    const auto fills = page.callsOfKind(DrawingCall::Kind::FillPath);
    // If there is not exactly one fill, the count is returned as a string, so the failing
    // comparison shows it.
    return fills.size() == 1 ? fills[0].text : QStringLiteral("(%1 fills)").arg(fills.size());
}

double halfTextHeight(const QString& text) {
    // The bracket's horizontal line lies half a text height down from the top.
    return TOVRepeatVoltaView::bracketFont().sizeOfString(text).height / 2;
}

TEST(RepeatBracketViews, AVoltaBreaksItsLineAroundItsTextOrRunsOnWithoutOne) {
    GlyphServices glyphs;
    ViewFixture f;
    auto numbered = placeRepeat<TOVRepeatVoltaView>(f, glyphs, TOVSymbolVoltaBegin, Rect(0, 0, 60, 20), "1.");
    platform::RecordingGraphicsContext ctx;
    draw(*numbered, ctx);
    const double m = halfTextHeight("1.");
    const double tw = TOVRepeatVoltaView::bracketFont().widthOfString("1.");
    ASSERT_GT(m, 2);
    // The hook rises from (2, 18) to the line at y m and runs to 28. The text starts 4 later at
    // 32. The line starts again 4 past the text's end, at 32 + tw + 4 = tw + 36, and runs to 60 −
    // 2 = 58.
    EXPECT_EQ(strokesOf(ctx), (std::vector<Points>{{{2, 18}, {2, m}, {28, m}}, {{tw + 36, m}, {58, m}}}));
    const auto texts = ctx.callsOfKind(DrawingCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1.");
    EXPECT_EQ(texts[0].point, (Point{32, 0}));
    EXPECT_EQ(texts[0].font->pointSize(), 13.0);
    for (const auto& stroke : ctx.callsOfKind(DrawingCall::Kind::StrokePath)) {
        // Every stroke of the bracket is 1.0 wide with round caps and drawn in the normal colour.
        EXPECT_EQ(stroke.lineWidth, 1.0);
        EXPECT_EQ(stroke.path.lineCapStyle(), platform::LineCap::Round);
        EXPECT_EQ(stroke.color, TOVUtils::objectNormalColor());
    }

    // With an empty identifier nothing breaks the line. It runs whole from 2 to 58 at half the
    // height of "A".
    auto empty = placeRepeat<TOVRepeatVoltaView>(f, glyphs, TOVSymbolVoltaBegin, Rect(0, 30, 60, 20), "");
    platform::RecordingGraphicsContext plain;
    draw(*empty, plain);
    const double mA = halfTextHeight("A");
    EXPECT_EQ(strokesOf(plain), (std::vector<Points>{{{2, 18}, {2, mA}, {58, mA}}}));
    EXPECT_TRUE(plain.callsOfKind(DrawingCall::Kind::Text).empty());

    // A selected bracket draws its lines and its text in the selection colour.
    numbered->setState(1);
    platform::RecordingGraphicsContext selected;
    draw(*numbered, selected);
    EXPECT_EQ(selected.callsOfKind(DrawingCall::Kind::StrokePath).back().color,
              TOVUtils::objectSelectedColor());
    EXPECT_EQ(selected.callsOfKind(DrawingCall::Kind::Text)[0].color, TOVUtils::objectSelectedColor());
}

// A volta the band could not keep clear of what stands above it is drawn over that legibly: its hook, its
// line and its number are first cleared in the paper's colour, then drawn. Both pieces, on paper.
TEST(RepeatBracketViews, AKnockedOutVoltaClearsWhereItsLinesAndNumberGoBeforeItsInk) {
    GlyphServices glyphs;
    ViewFixture f;
    struct Case {
        const char* name;
        std::shared_ptr<TOVObjectView> view;
    };
    const Case cases[] = {
        {"opening piece",
         placeRepeat<TOVRepeatVoltaView>(f, glyphs, TOVSymbolVoltaBegin, Rect(0, 0, 60, 20), "1.")},
        {"closing piece",
         placeRepeat<TOVRepeatVoltaEndView>(f, glyphs, TOVSymbolVoltaEnd, Rect(0, 30, 60, 20), "2.")},
    };
    // A paper context clears in white, so white outline fills mark the cleared area.
    const auto isPaper = [](const DrawingCall& call) {
        return call.kind == DrawingCall::Kind::FillPath && call.color == platform::Color::white();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.view);
        platform::RecordingGraphicsContext plain(/*drawingToScreen=*/false);
        draw(*c.view, plain);
        // The same piece drawn without knockout clears nothing.
        EXPECT_EQ(std::count_if(plain.calls().begin(), plain.calls().end(), isPaper), 0);

        c.view->setKnockout(true);
        platform::RecordingGraphicsContext ctx(/*drawingToScreen=*/false);
        draw(*c.view, ctx);
        const auto& calls = ctx.calls();
        const auto cut = std::find_if(calls.begin(), calls.end(), isPaper);
        ASSERT_NE(cut, calls.end()) << "nothing cleared";
        const Rect cleared = cut->path.bounds();
        // The rim clears a little round what is filled; the line's round caps at its ends may reach past it,
        // where the join of the line of bars goes on.
        const auto holds = [&cleared](const Rect& inner) {
            // The rim clears kKnockoutRim past the filled area. Horizontally another 0.5 is
            // allowed, half the 1.0 line width, for the round caps at the line's ends.
            constexpr double rim = TOVObjectView::kKnockoutRim;
            constexpr double e = 1e-9;
            return inner.minX() >= cleared.minX() - rim - 0.5 - e &&
                   inner.maxX() <= cleared.maxX() + rim + 0.5 + e &&
                   inner.minY() >= cleared.minY() - rim - e && inner.maxY() <= cleared.maxY() + rim + e;
        };
        // Everything the piece draws comes after the clearing and within it.
        const auto firstInk = std::find_if(calls.begin(), calls.end(), [](const DrawingCall& call) {
            // The piece's own lines are 1.0 wide, so the first such stroke is where its ink
            // begins.
            return call.kind == DrawingCall::Kind::StrokePath && call.lineWidth == 1.0;
        });
        ASSERT_NE(firstInk, calls.end());
        EXPECT_LT(cut - calls.begin(), firstInk - calls.begin());
        for (const auto& stroke : ctx.callsOfKind(DrawingCall::Kind::StrokePath)) {
            if (stroke.lineWidth == 1.0) {
                // Stroke bounds are widened by half the line width, 0.5, to cover the ink on
                // either side of the path.
                const Rect ink = stroke.path.bounds().insetBy(-0.5, -0.5);
                EXPECT_TRUE(holds(ink)) << "a stroke outside what was cleared";
            }
        }
        for (const auto& text : ctx.callsOfKind(DrawingCall::Kind::Text)) {
            // Ink bounds are relative to the text's drawing point, so they are moved by that point
            // before the test.
            const Rect ink = TOVRepeatVoltaView::bracketFont().inkBoundsOfString(text.text);
            EXPECT_TRUE(
                holds(Rect(text.point.x + ink.x(), text.point.y + ink.y(), ink.width(), ink.height())))
                << "the number is not cleared";
        }
    }
}

TEST(RepeatBracketViews, EndsHookOnTheRightAndBisIsCentredBetweenTheEnds) {
    GlyphServices glyphs;
    ViewFixture f;
    const double mA = halfTextHeight("A");
    auto voltaEnd =
        placeRepeat<TOVRepeatVoltaEndView>(f, glyphs, TOVSymbolVoltaEnd, Rect(0, 0, 60, 20), "2.");
    platform::RecordingGraphicsContext end;
    draw(*voltaEnd, end);
    // The closing piece hooks at the right: from (2, mA) across to (58, mA), then down to (58,
    // 18). Its identifier "2." is not drawn.
    EXPECT_EQ(strokesOf(end), (std::vector<Points>{{{2, mA}, {58, mA}, {58, 18}}}));
    EXPECT_TRUE(end.callsOfKind(DrawingCall::Kind::Text).empty());

    // The odd width 101 puts the centre at 50.5, which checks that the text is centred without
    // rounding.
    for (double width : {60.0, 101.0}) {
        SCOPED_TRACE(width);
        auto bis =
            placeRepeat<TOVRepeatBisView>(f, glyphs, TOVSymbolBisBegin, Rect(0, 30, width, 20), "ignored");
        platform::RecordingGraphicsContext ctx;
        draw(*bis, ctx);
        const auto texts = ctx.callsOfKind(DrawingCall::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "bis");
        const double tw = texts[0].rect.width();
        const double x0 = texts[0].point.x;
        const double m = texts[0].rect.height() / 2;
        // The word's middle is the middle between the bracket ends at 2 and width − 2.
        EXPECT_NEAR(x0 + tw / 2, width / 2, 1e-9);
        EXPECT_EQ(strokesOf(ctx),
                  (std::vector<Points>{{{2, 18}, {2, m}, {x0 - 4, m}}, {{x0 + tw + 4, m}, {width - 2, m}}}));
    }

    auto bisEnd = placeRepeat<TOVRepeatBisEndView>(f, glyphs, TOVSymbolBisEnd, Rect(0, 60, 80, 20), "3x");
    platform::RecordingGraphicsContext withText;
    draw(*bisEnd, withText);
    const auto texts = withText.callsOfKind(DrawingCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "3x");
    const double x0 = texts[0].point.x;
    const double tw = texts[0].rect.width();
    const double m = texts[0].rect.height() / 2;
    // The text "3x" is centred at 80 / 2 = 40. The right piece turns down at 78 = 80 − 2.
    EXPECT_NEAR(x0 + tw / 2, 40, 1e-9);
    EXPECT_EQ(strokesOf(withText),
              (std::vector<Points>{{{2, m}, {x0 - 4, m}}, {{x0 + tw + 4, m}, {78, m}, {78, 18}}}));
    // Once the identifier is cleared, the end piece draws an unbroken line at the height for "A"
    // and no text.
    static_cast<SymbolRepeat*>(bisEnd->symbol())->setRepeatIDString("");
    platform::RecordingGraphicsContext without;
    draw(*bisEnd, without);
    EXPECT_EQ(strokesOf(without), (std::vector<Points>{{{2, mA}, {78, mA}, {78, 18}}}));
    EXPECT_TRUE(without.callsOfKind(DrawingCall::Kind::Text).empty());
}

TEST(RepeatSignViews, TheRepeatTimesGlyphIsChosenByTheCount) {
    GlyphServices glyphs;
    struct Case {
        const char* count;
        int glyph;
    };
    // Counts from 2 to 12 choose their own glyph. Anything else, such as 1, 13, an empty string or
    // −4, falls back to glyph 2.
    const Case cases[] = {{"5", 5}, {"3", 3}, {"12", 12}, {"2", 2}, {"1", 2}, {"13", 2}, {"", 2}, {"-4", 2}};
    const auto& library = *glyphs.objects->defaultLibrary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ViewFixture f;
        // A symbol of zero size keeps the glyph as it is, so that it can be compared.
        auto view =
            placeRepeat<TOVRepeatWithTimesView>(f, glyphs, TOVSymbolRepeatTimes, Rect(10, 10, 0, 0), c.count);
        // The expected glyph comes from the same default library the view draws from.
        const auto expected = library.repeatTimesPathWithTimes(static_cast<std::uint64_t>(c.glyph));
        ASSERT_TRUE(expected && view->bezierPath());
        EXPECT_EQ(*view->bezierPath(), *expected);
        // The default view size is the glyph's own size.
        EXPECT_EQ(view->defaultViewSize(), expected->bounds().size);
        // The song's measure of the sign is not the view's to write.
        EXPECT_EQ(view->symbol()->initialSize(), platform::Size());
        // Printed, the glyph carries the count it shows.
        EXPECT_EQ(printedText(*view), QString::number(c.glyph) + QChar(0x00D7));
    }
    // The glyphs differ, so the choice shows.
    EXPECT_NE(*library.repeatTimesPathWithTimes(5), *library.repeatTimesPathWithTimes(2));

    // A new count shows once the view is updated.
    ViewFixture f;
    auto view = placeRepeat<TOVRepeatWithTimesView>(f, glyphs, TOVSymbolRepeatTimes, Rect(10, 10, 0, 0), "4");
    // Changing the count on the symbol does not change the view by itself. The glyph follows only
    // after updateView.
    static_cast<SymbolRepeat*>(view->symbol())->setRepeatIDNumber(7);
    view->updateView();
    EXPECT_EQ(*view->bezierPath(), *library.repeatTimesPathWithTimes(7));
}

TEST(RepeatSignViews, PassNumbersFollowTheSignAndGrowItsNaturalSize) {
    GlyphServices glyphs;
    ViewFixture f;
    auto view = placeRepeat<TOVRepeatWithIdNumberView>(f, glyphs, TOVSymbolDaCapo, Rect(10, 10, 0, 0), "13");
    // The identifier "13" marks passes 1 and 3: each digit sets one slot of the eight pass states.
    const TOVRepeatNumberStates onesAndThrees{1, 0, 1, 0, 0, 0, 0, 0};
    const auto expected =
        glyphs.objects->repeatIdNumberViewPathWithTypeStatesFontID(TOVSymbolDaCapo, onesAndThrees, "");
    ASSERT_TRUE(view->bezierPath());
    EXPECT_EQ(*view->bezierPath(), *expected);
    // Printed, the sign reads as its words and the circled numbers of its passes; on screen as nothing.
    EXPECT_EQ(printedText(*view), QString::fromUtf8("D.C. \u2460\u2462"));
    platform::RecordingGraphicsContext screen(/*drawingToScreen=*/true);
    draw(*view, screen);
    ASSERT_EQ(screen.callsOfKind(DrawingCall::Kind::FillPath).size(), 1u);
    // On screen the same fill carries no text.
    EXPECT_TRUE(screen.callsOfKind(DrawingCall::Kind::FillPath)[0].text.isEmpty());
    const platform::Size before = view->defaultViewSize();
    EXPECT_EQ(before, expected->bounds().size);

    // Marking a third pass makes the glyph wider. updateView takes both the new path and its size
    // as the default view size.
    static_cast<SymbolRepeat*>(view->symbol())->setRepeatNumberStates({1, 1, 1, 0, 0, 0, 0, 0});
    view->updateView();
    const auto three = glyphs.objects->repeatIdNumberViewPathWithTypeStatesFontID(
        TOVSymbolDaCapo, {1, 1, 1, 0, 0, 0, 0, 0}, "");
    EXPECT_EQ(*view->bezierPath(), *three);
    EXPECT_GT(view->defaultViewSize().width, before.width);
    EXPECT_EQ(view->defaultViewSize(), three->bounds().size);
    // The view writes nothing into the sign: its glyph size is the song's to measure.
    EXPECT_EQ(view->symbol()->initialSize(), platform::Size());
}

TEST(RepeatSignViews, OnlyADoubleClickOnAViewWithASheetReportsIt) {
    GlyphServices glyphs;
    struct Case {
        int type;
        const std::type_info& cls;
        int sheet;
        const char* report;
    };
    // A sheet type other than 0 reports a double click to the controller. Type 0 reports nothing,
    // and the double click only selects.
    const Case cases[] = {
        {TOVSymbolDaCapo, typeid(TOVRepeatWithIdNumberView), 1, "da capo sheet"},
        {TOVSymbolSegno, typeid(TOVRepeatWithIdNumberView), 1, "da capo sheet"},
        {TOVSymbolRepeatTimes, typeid(TOVRepeatWithTimesView), 2, "times sheet"},
        {TOVSymbolVoltaBegin, typeid(TOVRepeatVoltaView), 3, "volta sheet"},
        {TOVSymbolBisEnd, typeid(TOVRepeatBisEndView), 3, "volta sheet"},
        {TOVSymbolVoltaEnd, typeid(TOVRepeatVoltaEndView), 0, nullptr},
        {TOVSymbolBisBegin, typeid(TOVRepeatBisView), 0, nullptr},
        {TOVSymbolFine, typeid(TOVRepeatGeneralView), 0, nullptr},
        {TOVSymbolRepeatPrevBar1, typeid(TOVRepeatPrevBarView), 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        ViewFixture f;
        // The base class is asked for, so that the class the library really returns can be checked
        // against the table.
        auto view = placeRepeat<TOVSelectableView>(f, glyphs, c.type, Rect(10, 10, 40, 20), "1");
        ASSERT_NE(view, nullptr);
        const auto& placed = *view;
        EXPECT_EQ(typeid(placed), c.cls);
        // A clone keeps the dynamic class of the placed view.
        const auto copy = view->clone();
        const auto& copied = *copy;
        EXPECT_EQ(typeid(copied), c.cls);
        EXPECT_EQ(view->editPropertiyType(), c.sheet);
        // Three presses in quick succession: counts 1, 2 and 3.
        const QPointF at(72, 54); // inside, away from every handle
        for (unsigned long t : {100000ul, 100050ul, 100100ul}) {
            f.input->press(at, Qt::LeftButton, t);
            f.input->release(at, Qt::LeftButton, t + 10);
        }
        Log expected{"select only"};
        if (c.report) {
            expected.push_back(c.report);
        }
        // Three quick presses select the view once and report the sheet once, not once for each
        // press after the first.
        EXPECT_EQ(f.controller.log, expected);
    }
}

// A long rest in a bar view 130 × 80 at (50, 40) whose notes area runs from x 20 to x 120.
struct LongRestFixture : ViewFixture {
    GlyphServices glyphs;
    Bar* bar = nullptr;
    std::shared_ptr<TOVLongRestView> view;

    // The long rest count and the notes area must be set before updateView, because the view's
    // frame comes from them.
    explicit LongRestFixture(std::uint64_t bars) {
        bar = tovtest::findBar(song.document, 0);
        bar->setLongRest(bars);
        barView->shownBar = bar;
        barView->notesArea = Rect(20, 0, 100, 80);
        view = std::dynamic_pointer_cast<TOVLongRestView>(
            glyphs.objects->symbolObjectViewWithSymbolTypeFontID(TOVSymbolLongRest, "Default"));
        editor->addSubview(view);
        view->setBarViewBelongTo(barView.get());
        view->updateView();
    }
};

TEST(LongRestView, SpansTheNotesAreaFromTheSecondToTheFourthStaffLine) {
    // Counts setFrame calls, so the test can see whether an update or a draw moved the view.
    struct CountingFrames : TOVLongRestView {
        int frameSets = 0;
        void setFrame(const Rect& frame) override {
            ++frameSets;
            TOVLongRestView::setFrame(frame);
        }
    };
    LongRestFixture f(12);
    ASSERT_NE(f.view, nullptr);
    // The staff top of a bar 80 high is 28.2; the second line is one space lower.
    expectRectNear(f.view->frame(), Rect(70, 40 + 28.2 + TOVStaffSpace, 100, 11.8));
    EXPECT_EQ(f.view->symbolType(), TOVSymbolLongRest);
    EXPECT_EQ(f.view->editPropertiyType(), 4);

    // Made directly, not taken from the library, so every setFrame call is counted from the start.
    auto counting = std::make_shared<CountingFrames>();
    f.editor->addSubview(counting);
    counting->setBarViewBelongTo(f.barView.get());
    counting->updateView();
    EXPECT_EQ(counting->frameSets, 1);
    // An update that finds the same frame does not set it again.
    counting->updateView(); // nothing changed: the frame is not set again
    EXPECT_EQ(counting->frameSets, 1);
    // The bar view grows: the view follows the next time it is updated.
    f.barView->setFrameSize({200, 100});
    f.barView->notesArea = Rect(20, 0, 170, 100);
    counting->updateView();
    EXPECT_EQ(counting->frameSets, 2);
    // With the bar 100 high the staff top is 38.2, and the width follows the new notes area to
    // 170.
    expectRectNear(counting->frame(), Rect(70, 40 + 38.2 + TOVStaffSpace, 170, 11.8));
    // Drawing never moves it.
    f.barView->notesArea = Rect(0, 0, 50, 100);
    platform::RecordingGraphicsContext ctx;
    counting->drawRect(counting->bounds(), ctx);
    EXPECT_EQ(counting->frameSets, 2);
}

TEST(LongRestView, DrawsTheCountInDoubledDigitsWithTheBarBrokenAroundIt) {
    struct Case {
        std::uint64_t bars;
        int state;
    };
    for (const Case c : {Case{12, 0}, Case{12, 1}, Case{7, 2}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, state " << c.state);
        LongRestFixture f(c.bars);
        f.view->setState(c.state);
        const double w = 100;
        const double h = 11.8;
        platform::RecordingGraphicsContext ctx;
        draw(*f.view, ctx);

        // The expected digits: the count's path at twice its size, centred in the w × h frame.
        platform::BezierPath digits =
            *f.glyphs.objects->bezierPathFromNumberDigitsCircleFontID(c.bars, false, "");
        digits.scale(2, 2);
        const Rect box = digits.isEmpty() ? Rect() : digits.bounds();
        const double dx = (w - box.width()) / 2;
        digits.translate(dx, (h - box.height()) / 2);

        const auto strokes = ctx.callsOfKind(DrawingCall::Kind::StrokePath);
        ASSERT_EQ(strokes.size(), 2u);
        // One path holds both end strokes, at 5 and 95 = w − 5, each the full height. They are
        // drawn 2.0 wide with round caps.
        EXPECT_EQ(pointsOf(strokes[0].path), (Points{{5, 0}, {5, h}, {95, 0}, {95, h}}));
        EXPECT_EQ(strokes[0].lineWidth, 2.0);
        EXPECT_EQ(strokes[0].path.lineCapStyle(), platform::LineCap::Round);
        EXPECT_EQ(pointsOf(strokes[1].path),
                  (Points{{5, h / 2}, {dx - 5, h / 2}, {dx + box.width() + 5, h / 2}, {95, h / 2}}));
        EXPECT_EQ(strokes[1].lineWidth, 4.0);
        EXPECT_EQ(strokes[1].path.lineCapStyle(), platform::LineCap::Butt);
        const platform::Color colour =
            c.state == 1 ? TOVUtils::objectSelectedColor() : TOVUtils::objectNormalColor();
        EXPECT_EQ(strokes[0].color, colour);

        const auto fills = ctx.callsOfKind(DrawingCall::Kind::FillPath);
        if (c.bars == 0) {
            EXPECT_TRUE(fills.empty());
            // With no digits the box is empty, so dx = (100 − 0) / 2 = 50 and the bar breaks from
            // 45 to 55.
            EXPECT_EQ(dx, 50); // a gap of 10 in the middle
            continue;
        }
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].path, digits);
        EXPECT_EQ(fills[0].color, colour);
        // Twice the digit size: two digits placed 4.0 apart now stand 8.0 apart.
        const auto plain = *f.glyphs.objects->bezierPathFromNumberDigitsCircleFontID(c.bars, false, "");
        EXPECT_NEAR(box.height(), 2 * plain.bounds().height(), 1e-9);
    }
}

TEST(LongRestView, ABarTooNarrowForTheThickBarKeepsOnlyTheNumberAndTheEnds) {
    LongRestFixture f(12);
    // A notes area 24 wide gives a frame 24 wide, too narrow for the thick bar beside the digits
    // and the ends.
    f.barView->notesArea = Rect(20, 0, 24, 80);
    f.view->updateView();
    ASSERT_EQ(f.view->frame().width(), 24);
    platform::RecordingGraphicsContext ctx;
    draw(*f.view, ctx);
    // The halves of the thick bar would run backwards over the digits and the end strokes.
    const auto strokes = ctx.callsOfKind(DrawingCall::Kind::StrokePath);
    // Only the end strokes, 2.0 wide, are stroked. The digits are still filled.
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].lineWidth, 2.0);
    EXPECT_EQ(ctx.callsOfKind(DrawingCall::Kind::FillPath).size(), 1u);
}

TEST(LongRestView, ADoubleClickAsksForTheCount) {
    LongRestFixture f(4);
    const QPointF at(100, 80);
    f.input->press(at, Qt::LeftButton, 100000);
    f.input->release(at, Qt::LeftButton, 100010);
    f.input->press(at, Qt::LeftButton, 100050);
    f.input->release(at, Qt::LeftButton, 100060);
    // The first click selects the view alone. The second, 50 later, asks for the long rest sheet.
    EXPECT_EQ(f.controller.log, (Log{"select only", "long rest sheet"}));
    // State 1 shows that the view stays selected after the double click.
    EXPECT_EQ(f.view->state(), 1);
}

} // namespace
