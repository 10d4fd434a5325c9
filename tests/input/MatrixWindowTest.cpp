// The rhythm matrix window run modally for an editor, driven through the window system: its bar buttons,
// its units, its results, and the gestures on the grid with the editor operation each one ends in.

#include "MatrixFixture.h"

#include "input/TOVMatrixBarView.h"
#include "model/TOVSymbolTypes.h"

#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <qpa/qwindowsysteminterface.h>
#include <utility>

namespace inputtest {
namespace {

using Grid = TOVMatrixRhythmView;

class MatrixWindowTest : public MatrixWindowFixture {
public:
    int unit() { return controller().rhythmUnitMatrix()->checkedId(); }
    void chooseUnit(int tag) { clickButton(controller().rhythmUnitMatrix()->button(tag)); }
};

TEST_F(MatrixWindowTest, WidthBarButtonsAndBarNumberFollowTheBar) {
    struct Case {
        const char* name;
        std::size_t bar;
        double gridWidth;
        int windowWidth;
        bool prev;
        bool next;
        const char* number;
    };
    const std::size_t last = editor().bars.size() - 1;
    const std::vector<Case> cases = {
        // The first and the last bar keep the room of the missing neighbour: the grid does not change.
        {"the first bar", 0, 711.0, 811, false, true, "1"},
        {"a bar between two bars", 1, 711.0, 811, true, true, "2"},
        {"the last bar", last, 711.0, 811, true, false, "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        editor().current = c.bar;
        runWindow([&] {
            EXPECT_DOUBLE_EQ(grid().frame().width(), c.gridWidth);
            EXPECT_EQ(controller().window()->width(), c.windowWidth);
            EXPECT_EQ(controller().buttonPrevBar()->isEnabled(), c.prev);
            EXPECT_EQ(controller().buttonNextBar()->isEnabled(), c.next);
            EXPECT_EQ(controller().barNumberLabel()->text(), QString::fromLatin1(c.number));
            // The panel, the staff and the boxes are centred across the window.
            const int width = controller().window()->width();
            EXPECT_NEAR(controller().matrixHost()->x(), (width - c.gridWidth) / 2, 1.0);
            EXPECT_NEAR(controller().boxRhythmUnit()->geometry().center().x(), width / 2, 1.0);
            EXPECT_DOUBLE_EQ(controller().barView()->frame().width(), c.gridWidth);
        });
        EXPECT_EQ(editor().started, 1);
        EXPECT_EQ(editor().closed, 1);
    }

    // The bar buttons step through the song; the window and the grid stay as they are.
    renew();
    editor().current = 0;
    runWindow([&] {
        clickButton(controller().buttonNextBar());
        EXPECT_EQ(grid().bar(), bar(1));
        EXPECT_EQ(controller().window()->width(), 811);
        EXPECT_EQ(controller().barNumberLabel()->text(), QStringLiteral("2"));
        EXPECT_TRUE(controller().buttonPrevBar()->isEnabled());
        clickButton(controller().buttonPrevBar());
        EXPECT_EQ(grid().bar(), bar(0));
        EXPECT_FALSE(controller().buttonPrevBar()->isEnabled());
        EXPECT_EQ(controller().barNumberLabel()->text(), QStringLiteral("1"));
    });
}

// Stepping onto the first or the last bar leaves every cell of the bar where the cell of the same tick
// stood in the bar before, so that the next drag lands where it is aimed; the room of the missing
// neighbour's beat shows empty columns that take no gesture.
TEST_F(MatrixWindowTest, TheGridStaysInPlaceAtTheFirstAndTheLastBar) {
    const std::size_t last = editor().bars.size() - 1;
    // The left edge of the cell at each tick of the shown bar, and the window's frame.
    const auto cellsOfBar = [&] {
        std::vector<std::pair<std::uint64_t, long>> cells;
        for (const auto& cell : grid().cellsArray()) {
            if (cell->bar() == grid().bar()) {
                cells.emplace_back(cell->x(),
                                   std::lround(grid().convertPointToView(cell->frame().origin, nullptr).x));
            }
        }
        return cells;
    };
    struct Case {
        const char* name;
        std::size_t from;
        bool back;
        std::size_t to;
    };
    const std::vector<Case> cases = {
        {"back to the first bar", 1, true, 0},
        {"on to the last bar", last - 1, false, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        editor().current = c.from;
        runWindow([&] {
            const auto before = cellsOfBar();
            const QRect frame = controller().window()->geometry();
            const platform::Rect gridFrame = grid().frame();
            clickButton(c.back ? controller().buttonPrevBar() : controller().buttonNextBar());
            ASSERT_EQ(grid().bar(), bar(c.to));
            EXPECT_EQ(cellsOfBar(), before);
            EXPECT_EQ(controller().window()->geometry(), frame);
            EXPECT_EQ(grid().frame(), gridFrame);
            // One beat of empty columns, out of use: a press there and a drag from there enter nothing.
            ASSERT_EQ(grid().placeholderCells().size(), 4u);
            // They are drawn, outlined in grey (a cell's outline is black): the darkest pixel about the left
            // and the top edge of each, as the window paints it.
            const QImage drawn = controller().matrixHost()->grab().toImage();
            const auto darkest = [&](platform::Point from, int dx, int dy) {
                const platform::Point at = grid().convertPointToView(from, nullptr);
                int least = 255;
                for (int i = -1; i <= 1; ++i) {
                    const QPoint pixel(static_cast<int>(std::floor(at.x)) + i * dx,
                                       static_cast<int>(std::floor(at.y)) + i * dy);
                    least = std::min(least, qGray(drawn.pixel(pixel)));
                }
                return least;
            };
            for (const platform::Rect& place : grid().placeholderCells()) {
                for (const int shade : {darkest({place.minX(), place.midY()}, 1, 0),
                                        darkest({place.midX(), place.minY()}, 0, 1)}) {
                    EXPECT_GE(shade, 140) << "at " << place.minX();
                    EXPECT_LE(shade, 230) << "at " << place.minX();
                }
            }
            uitest::WindowEvents events(*controller().matrixHost());
            for (const platform::Rect& place : grid().placeholderCells()) {
                const platform::Point centre =
                    grid().convertPointToView({place.midX(), place.midY()}, nullptr);
                const QPoint at(static_cast<int>(centre.x), static_cast<int>(centre.y));
                events.click(at, 60000 + 2000 * static_cast<ulong>(at.x()));
                events.click(at, 61000 + 2000 * static_cast<ulong>(at.x()), Qt::RightButton);
            }
        });
        EXPECT_EQ(editor().calls, std::vector<std::string>{});
    }
}

TEST_F(MatrixWindowTest, SextupletsAreNotOfferedInEighthBeatBars) {
    setUp([&] { bar(2)->setTimeType(TOVSymbolTime6_8); });
    editor().current = 1;
    runWindow([&] {
        chooseUnit(Grid::UnitSextuplet);
        EXPECT_EQ(grid().rhythmUnit(), Grid::UnitSextuplet);
        clickButton(controller().buttonNextBar());
        EXPECT_EQ(unit(), Grid::Unit16th);
        EXPECT_EQ(grid().rhythmUnit(), Grid::Unit16th);
        EXPECT_FALSE(controller().rhythmUnitSextuplet()->isEnabled());
        clickButton(controller().buttonPrevBar());
        EXPECT_TRUE(controller().rhythmUnitSextuplet()->isEnabled());
        EXPECT_EQ(unit(), Grid::Unit16th);
        chooseUnit(Grid::UnitSextuplet);
    });
    // Opening on the 6/8 bar with the sextuplet unit chosen falls back as well.
    editor().current = 2;
    runWindow([&] {
        EXPECT_EQ(unit(), Grid::Unit16th);
        EXPECT_FALSE(controller().rhythmUnitSextuplet()->isEnabled());
    });
    // The chosen unit stays from one run to the next.
    editor().current = 1;
    runWindow([&] { chooseUnit(Grid::UnitTriplet); });
    runWindow([&] { EXPECT_EQ(grid().rhythmUnit(), Grid::UnitTriplet); });
}

TEST_F(MatrixWindowTest, ResultOfEachWayOfClosing) {
    struct Case {
        const char* name;
        std::function<void(MatrixWindowTest&)> close;
        int result;
    };
    const std::vector<Case> cases = {
        {"the notes palette button",
         [](MatrixWindowTest& t) { t.clickButton(t.controller().buttonPaletteMode()); },
         TOVMatrixWindowController::ResultPaletteMode},
        {"the close button", [](MatrixWindowTest& t) { t.clickButton(t.controller().buttonClose()); },
         TOVMatrixWindowController::ResultClose},
        {"the title bar",
         [](MatrixWindowTest& t) {
             QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                 t.window());
         },
         TOVMatrixWindowController::ResultClose},
        {"Escape", [](MatrixWindowTest& t) { QTest::keyClick(t.window(), Qt::Key_Escape); },
         TOVMatrixWindowController::ResultClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also after a run that ended asking for the palette.
        for (bool afterPalette : {false, true}) {
            renew();
            if (afterPalette) {
                EXPECT_EQ(runWindow([&] { clickButton(controller().buttonPaletteMode()); }),
                          TOVMatrixWindowController::ResultPaletteMode);
            }
            bool closed = false;
            EXPECT_EQ(runWindow([&] {
                          c.close(*this);
                          closed = !controller().window()->isVisible();
                      }),
                      c.result);
            EXPECT_TRUE(closed);
            EXPECT_EQ(editor().closed, afterPalette ? 2 : 1);
            EXPECT_EQ(controller().editorViewController(), nullptr);
        }
    }
}

TEST_F(MatrixWindowTest, WithoutACurrentBarTheGridIsEmpty) {
    // A run on a bar leaves cells; the next run without a bar shows none and takes no input.
    runWindow([] {});
    editor().hasBar = false;
    runWindow([&] {
        EXPECT_TRUE(grid().cellsArray().empty());
        EXPECT_TRUE(controller().barNumberLabel()->text().isEmpty());
        uitest::WindowEvents events(*controller().matrixHost());
        events.click(QPointF(60, 50), 50000);
        EXPECT_FALSE(controller().buttonNextBar()->isEnabled());
    });
    EXPECT_TRUE(editor().calls.empty());
}

// Cells of bar 1 between two 4/4 bars: in the sixteenth grid the bar's ticks 0, 60, ... are cells 4 to 19
// and the next bar's first beat cells 20 to 23; in the tuplet grids the bar starts at cell 6.
TEST_F(MatrixWindowTest, GesturesEndInOneEditorOperation) {
    struct Case {
        const char* name;
        int unit;
        std::function<void(MatrixWindowTest&)> song;
        std::function<void(MatrixWindowTest&)> gesture;
        std::vector<std::string> calls;
    };
    const auto slashAt120 = [](MatrixWindowTest& t) { t.bar(1)->createNewSingleSlashFromLength(120, 60); };
    const auto restAt120 = [](MatrixWindowTest& t) { t.bar(1)->createNewSingleRestFromLength(120, 60); };
    const auto melodyAt120 = [](MatrixWindowTest& t) {
        t.bar(1)->createNewSingleMeloFromLengthLevel(120, 60, 0);
    };
    const auto tripletAt0 = [](MatrixWindowTest& t) {
        t.bar(1)->createNewTripletFromLengthUnitsLevelKind(0, {40, 40, 40}, -1, 2);
    };
    const std::vector<Case> cases = {
        {"a click on an empty cell",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.click(4); },
         {"slash 1 0 60"}},
        {"the right button",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.click(5, Qt::RightButton); },
         {"rest 1 60 60"}},
        {"a Meta-click",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.click(5, Qt::LeftButton, Qt::MetaModifier); },
         {"rest 1 60 60"}},
        {"a drag over four cells",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(4, 7); },
         {"slash 1 0 240"}},
        {"a drag with the right button",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(4, 6, Qt::RightButton); },
         {"rest 1 0 180"}},
        {"a drag stops before a filled cell",
         Grid::Unit16th,
         slashAt120,
         [](MatrixWindowTest& t) { t.drag(4, 9); },
         {"slash 1 0 120"}},
        {"a drag stops before a locked cell",
         Grid::Unit16th,
         melodyAt120,
         [](MatrixWindowTest& t) { t.drag(4, 9); },
         {"slash 1 0 120"}},
        {"a drag ending left of its start",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(8, 6); },
         {}},
        {"a drag across the barline runs on",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(18, 21); },
         {"slash 1 840 240"}},
        {"the previous bar's last beat",
         Grid::Unit16th,
         nullptr,
         [](MatrixWindowTest& t) { t.click(1); },
         {"slash 0 780 60"}},
        {"a click on a slash deletes it",
         Grid::Unit16th,
         slashAt120,
         [](MatrixWindowTest& t) { t.click(6); },
         {"delete-unit 1 120"}},
        {"a Ctrl-click turns a slash into a rest",
         Grid::Unit16th,
         slashAt120,
         [](MatrixWindowTest& t) { t.click(6, Qt::LeftButton, Qt::ControlModifier); },
         {"to-rest 1 120"}},
        {"a Ctrl-click turns a rest into a slash",
         Grid::Unit16th,
         restAt120,
         [](MatrixWindowTest& t) { t.click(6, Qt::LeftButton, Qt::ControlModifier); },
         {"to-slash 1 120"}},
        {"a click on a locked cell",
         Grid::Unit16th,
         melodyAt120,
         [](MatrixWindowTest& t) { t.click(6); },
         {}},
        {"the 32nd grid",
         Grid::Unit32nd,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(9, 11); },
         {"slash 1 30 90"}},
        {"triplets: a click takes its whole group",
         Grid::UnitTriplet,
         nullptr,
         [](MatrixWindowTest& t) { t.click(7); },
         {"triplet-slash 1 0 120"}},
        {"triplets: a drag over four cells takes six",
         Grid::UnitTriplet,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(6, 9); },
         {"triplet-slash 1 0 240"}},
        {"triplets: the right button",
         Grid::UnitTriplet,
         nullptr,
         [](MatrixWindowTest& t) { t.click(10, Qt::RightButton); },
         {"triplet-rest 1 120 120"}},
        {"triplets: a click on a slash deletes the whole triplet",
         Grid::UnitTriplet,
         tripletAt0,
         [](MatrixWindowTest& t) { t.click(8); },
         {"delete-note 1 0"}},
        {"triplets: a Ctrl-click turns the slash under the pointer",
         Grid::UnitTriplet,
         tripletAt0,
         [](MatrixWindowTest& t) { t.click(7, Qt::LeftButton, Qt::ControlModifier); },
         {"to-rest 1 40"}},
        {"sextuplets: a click takes six cells",
         Grid::UnitSextuplet,
         nullptr,
         [](MatrixWindowTest& t) { t.click(8); },
         {"sextuplet-slash 1 0 240"}},
        {"sextuplets: a drag over seven cells takes twelve",
         Grid::UnitSextuplet,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(6, 12); },
         {"sextuplet-slash 1 0 480"}},
        {"sextuplets: six where the bar cannot take twelve",
         Grid::UnitSextuplet,
         nullptr,
         [](MatrixWindowTest& t) { t.drag(24, 30); },
         {"sextuplet-slash 1 720 240"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        if (c.song) {
            setUp([&] { c.song(*this); });
        }
        runWindow([&] {
            chooseUnit(c.unit);
            c.gesture(*this);
            // The gesture is over: nothing is left highlighted for dragging.
            EXPECT_EQ(grid().dragStartCell(), nullptr);
            for (const auto& cell : grid().cellsArray()) {
                EXPECT_FALSE(cell->dragging());
            }
        });
        EXPECT_EQ(editor().calls, c.calls);
    }
}

TEST_F(MatrixWindowTest, HoverAndDragHighlightsExcludeEachOther) {
    runWindow([&] {
        uitest::WindowEvents events(*controller().matrixHost());
        events.move(cellCentre(5), 60000);
        ASSERT_NE(grid().hoverCell(), nullptr);
        EXPECT_EQ(grid().hoverCell(), grid().cellsArray()[5]);
        EXPECT_EQ(grid().hoverCells().size(), 1u);
        EXPECT_TRUE(grid().cellsArray()[5]->hover());

        // Pressed on cell 4 and dragged over cell 5: the drag look replaces the hover look.
        events.press(cellCentre(4), Qt::LeftButton, 60100);
        events.move(cellCentre(6), 60110);
        ASSERT_EQ(grid().draggingCells().size(), 3u);
        for (const auto& cell : grid().cellsArray()) {
            EXPECT_FALSE(cell->hover() && cell->dragging());
        }
        EXPECT_FALSE(grid().cellsArray()[5]->hover());
        EXPECT_TRUE(grid().cellsArray()[5]->dragging());
        events.release(cellCentre(6), Qt::LeftButton, 60120);
        // The new slash under the pointer is hovered again, without a drag look.
        const auto under = grid().cellAtPoint(
            grid().convertPointFromView({double(cellCentre(4).x()), double(cellCentre(4).y())}, nullptr));
        EXPECT_EQ(editor().calls, std::vector<std::string>{"slash 1 0 180"});
        ASSERT_NE(grid().hoverCell(), nullptr);
        EXPECT_EQ(grid().hoverCell()->kind(), TOVMatrixCell::KindSlash);
        EXPECT_NE(under, nullptr);

        // In the triplet grid the hover covers the whole group of the block. The slash of 180 ticks is one
        // locked cell up to tick 240 (cell 6); the block from tick 240 is cells 7 to 9.
        chooseUnit(Grid::UnitTriplet);
        events.move(cellCentre(8), 61000);
        ASSERT_EQ(grid().hoverCells().size(), 3u);
        EXPECT_EQ(grid().hoverCells().front(), grid().cellsArray()[7]);
        EXPECT_EQ(grid().hoverCells().back(), grid().cellsArray()[9]);
        EXPECT_EQ(grid().cellsArray()[7]->x(), 240u);
        // Over the locked cell nothing is highlighted.
        events.move(cellCentre(6), 61050);
        EXPECT_TRUE(grid().hoverCells().empty());
        // Leaving the grid takes the hover away.
        events.move(QPointF(2, 2), 61100);
        EXPECT_EQ(grid().hoverCell(), nullptr);
        EXPECT_TRUE(grid().hoverCells().empty());
        for (const auto& cell : grid().cellsArray()) {
            EXPECT_FALSE(cell->hover());
        }
    });

    // Over any slash of a triplet of eighths on beat 2 the hover covers the whole triplet.
    renew();
    setUp([&] { bar(1)->createNewTripletFromLengthUnitsLevelKind(240, {80, 80, 80}, -1, 2); });
    runWindow([&] {
        chooseUnit(Grid::UnitTriplet);
        uitest::WindowEvents events(*controller().matrixHost());
        // Cells 12 to 14 are the triplet's slashes, two columns each.
        ASSERT_EQ(grid().cellsArray()[13]->kind(), TOVMatrixCell::KindSlash);
        for (const std::size_t over : {12u, 13u, 14u}) {
            SCOPED_TRACE(over);
            events.move(QPointF(2, 2), 62000 + 100 * over);
            events.move(cellCentre(over), 62050 + 100 * over);
            const auto& hovered = grid().hoverCells();
            ASSERT_EQ(hovered.size(), 3u);
            EXPECT_EQ(hovered.front(), grid().cellsArray()[12]);
            EXPECT_EQ(hovered.back(), grid().cellsArray()[14]);
            EXPECT_EQ(hovered.front()->x(), 240u);
            EXPECT_TRUE(grid().cellsArray()[14]->hover());
            EXPECT_FALSE(grid().cellsArray()[15]->hover());
        }
    });
}

} // namespace
} // namespace inputtest
