/*
 * Tests the symbols palette. The first tests read its twelve category tables directly: per cell,
 * the label, the marker type, the archived code, the item code, the icons, and which inputs refuse
 * to make a drag. The fixture tests place the palette to the right of a document window holding a
 * `DropTarget`. They drive it with real toolbar clicks, cell clicks, close-and-show cycles and
 * drags, and check the label and hint fields, the selection, the drop received and that the
 * document window keeps the focus. The helpers scroll each cell into view before clicking and
 * advance the shared `time` for every event.
 */
#include "input/TOVSymbolsPaletteWindowController.h"

#include "PaletteDropTarget.h"

#include "layout/TOVPaletteTypes.h"
#include "model/TOVSymbolTypes.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using Palette = TOVSymbolsPaletteWindowController;
using IndexSet = platform::CellGrid::IndexSet;
using palettetest::archivedCode;
using palettetest::DropTarget;

// One payload row: the category's table, the cells dragged, and what the drag must carry.
// `IndexSet` is ordered, so the first written cell is the lowest index, not the first one listed.
struct PayloadCase {
    Palette::Category category;
    IndexSet dragged;
    const char* label; // of the written cell
    const char* type;
    std::int32_t code;
};

// Which drop targets a cell reaches and what they read: the palette type first, as a marker, then the
// item code under "itemType". Only the first of several dragged cells is written.
TEST(SymbolsPaletteTest, ACellsDragDeclaresItsTargetsTypeThenItsCode) {
    const Palette palette;
    // The three drop-target types: the bar view's, the barline view's and the note view's.
    const char* bar = "TOVSymbolPaletteForBarViewData";
    const char* barline = "TOVSymbolPaletteForBarlineViewData";
    const char* note = "TOVSymbolPaletteForNoteViewData";
    const std::vector<PayloadCase> cases = {
        {Palette::TimeSignatures, {3}, "4-4 time", bar, 0x303},
        {Palette::TimeSignatures, {4}, "C time", bar, 0x30D},
        {Palette::TimeSignatures, {5}, "5-4 time", bar, 0x304},
        {Palette::TimeSignatures, {13}, "12-8 time", bar, 0x30C},
        {Palette::Repeats, {7}, "Volta", bar, 0x606},
        {Palette::Repeats, {2}, "Bis", bar, 0x608},
        {Palette::Repeats, {3}, "Fine", bar, 0x605},
        {Palette::Repeats, {9}, "Repeat", bar, 0x60B},
        {Palette::Dynamics, {9}, "Sforzando", bar, 0x709},
        {Palette::Dynamics, {10}, "Sforzando", bar, 0x70A},
        {Palette::Barlines, {0}, "Single Bar", barline, 0x500},
        {Palette::Barlines, {7}, "Non-visible Barline", barline, 0x507},
        {Palette::DrawingTools, {0}, "Free text", note, 0xC00},
        {Palette::Articulation, {0}, "Tenuto", note, 0xB00},
        {Palette::Tempo, {6}, "Speed", bar, 0x906},
        {Palette::KeySignatures, {8}, "F major / D minor", bar, 0x207},
        // A key change to C major stands first, beside the keys with sharps and flats.
        {Palette::KeySignatures, {0}, "C major / A minor", bar, 0x20E},
        {Palette::Clefs, {1}, "F Clef", bar, 0x101},
        // Several cells: the first one only.
        {Palette::Repeats, {2, 7, 12}, "Bis", bar, 0x608},
        {Palette::Dynamics, {13, 10}, "Sforzando", bar, 0x70A},
    };
    for (const PayloadCase& c : cases) {
        const TOVPaletteItems& items = palette.paletteItemsArray()[c.category];
        // Names the case by its label and its lowest dragged index. For {13, 10} that is 10, which
        // is why that row expects the Sforzando at 10 (0x70A).
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(*c.dragged.begin()));
        ASSERT_LT(*c.dragged.begin(), items.size());
        EXPECT_EQ(items[*c.dragged.begin()].label, c.label);
        const std::optional<platform::DraggingInfo> drag = writeItemsAtIndexes(items, c.dragged);
        ASSERT_TRUE(drag.has_value());
        EXPECT_EQ(drag->types(), (std::vector<std::string>{c.type, "itemType"}));
        // The palette type carries no bytes; it only marks the drag as one this target accepts.
        EXPECT_TRUE(drag->dataForType(c.type).isEmpty());
        EXPECT_EQ(archivedCode(*drag), std::optional<std::int64_t>(c.code));
        // A bar's drop code finds what it looks for, and only a target of that type does.
        EXPECT_EQ(TOVPaletteTypes::itemCode(*drag), c.code);
        // Each drag declares exactly one of the three palette types, so the first match is its own
        // type whatever the order of the list.
        EXPECT_EQ(drag->availableTypeFromArray({barline, bar, note}), c.type);
    }
}

// No drag for an empty selection, an index past the table's end, or a cell lacking its code or its
// pasteboard type.
TEST(SymbolsPaletteTest, NoDragWithoutACellOrWithoutItsCodeOrType) {
    const Palette palette;
    const TOVPaletteItems& clefs = palette.paletteItemsArray()[Palette::Clefs];
    EXPECT_FALSE(writeItemsAtIndexes(clefs, {}).has_value());
    // Index 2 is one past the end, since the clefs table holds two items.
    EXPECT_FALSE(writeItemsAtIndexes(clefs, {2}).has_value());
    // A copy, so breaking its items leaves the palette's own table untouched.
    TOVPaletteItems broken = clefs;
    broken[0].itemType.reset();
    broken[1].pBoardType.clear();
    EXPECT_FALSE(writeItemsAtIndexes(broken, {0}).has_value());
    EXPECT_FALSE(writeItemsAtIndexes(broken, {1}).has_value());
}

// Every category in tag order with its cell count; every icon is there and fits its cell.
TEST(SymbolsPaletteTest, TwelveCategoriesOfDraggableCellsWithTheirIcons) {
    const Palette palette;
    // Cell counts by tag, in the same order as the category constants below.
    const std::vector<std::size_t> counts = {2, 15, 14, 25, 8, 16, 14, 4, 9, 2, 7, 4};
    const std::vector<int> categories = {
        TOVSymbolCategoryClef,      TOVSymbolCategoryKeySignature, TOVSymbolCategoryTimeSignature,
        TOVSymbolCategoryRehearsal, TOVSymbolCategoryBarline,      TOVSymbolCategoryRepeat,
        TOVSymbolCategoryDynamics,  TOVSymbolCategoryOctave,       TOVSymbolCategoryTempo,
        TOVSymbolCategoryPush,      TOVSymbolCategoryArticulation, TOVSymbolCategoryDrawingTool};
    ASSERT_EQ(palette.paletteItemsArray().size(), counts.size());
    for (std::size_t tag = 0; tag < counts.size(); ++tag) {
        const TOVPaletteItems& items = palette.paletteItemsArray()[tag];
        EXPECT_EQ(items.size(), counts[tag]) << "tag " << tag;
        for (const TOVPaletteItem& item : items) {
            SCOPED_TRACE(item.label);
            ASSERT_TRUE(item.itemType.has_value());
            // The category bits of every code must match the category of the table holding it.
            EXPECT_EQ(*item.itemType & TOVSymbolCategoryMask, categories[tag]);
            // No cell offers the closing piece of a volta or bis.
            EXPECT_NE(*item.itemType, TOVSymbolVoltaEnd);
            EXPECT_NE(*item.itemType, TOVSymbolBisEnd);
            ASSERT_FALSE(item.icon.isNull());
            EXPECT_LE(item.icon.size().width, TOVPaletteCollectionView::kCellSize.width);
            EXPECT_LE(item.icon.size().height, TOVPaletteCollectionView::kCellSize.height);
        }
    }
}

class SymbolsPaletteWindowTest : public palettetest::PaletteWindowFixture<Palette> {
protected:
    QPoint placePalette(const QRect& documentFrame) const override {
        // The palette goes 30 pixels to the right of the document window, level with its top.
        return QPoint(documentFrame.right() + 30, 40);
    }

    // Returns the label widget itself, so callers read its text at the moment of the check.
    QLabel* field(const char* name) const { return palette.window()->findChild<QLabel*>(name); }
    QToolButton* toolbarButton(int tag) const {
        platform::Toolbar* bar = palette.toolbar();
        // The toolbar item at the tag's position. `qobject_cast` gives nullptr if its widget is
        // not a tool button.
        return qobject_cast<QToolButton*>(
            bar->widgetForItem(bar->items()[static_cast<std::size_t>(tag)].get()));
    }
    // A real click on a cell or a toolbar button of the palette.
    void clickCell(std::size_t index) {
        TOVPaletteCollectionView* grid = palette.collectionView();
        // This pane can hold more cells than fit in view, so the cell is scrolled in first. The
        // centre point is then taken in the scrolled viewport.
        grid->scrollToItem(index);
        uitest::WindowEvents(*grid->viewport()).click(grid->viewportCenterOfItem(index), time += 5000);
    }
    void clickCategory(int tag) {
        QToolButton* button = toolbarButton(tag);
        ASSERT_NE(button, nullptr);
        uitest::WindowEvents(*button).click(button->rect().center(), time += 5000);
    }
};

TEST_F(SymbolsPaletteWindowTest, OpensOnTheClefsAndShowsTheLabelAndHintOfEveryCellClicked) {
    // The palette opens on the clefs, whose first cell is selected and labelled.
    EXPECT_EQ(palette.toolbar()->selectedItemIdentifier(), "Clef");
    EXPECT_EQ(palette.category(), Palette::Clefs);
    EXPECT_EQ(palette.collectionView()->itemCount(), 2u);
    EXPECT_EQ(field("strLabel")->text(), "G Clef");
    EXPECT_EQ(field("strHint")->text(), "Drag it on the bar.");

    // Walks the tags from last to first, so each click changes the category. The walk ends on tag
    // 0, the clefs, which the palette opened on.
    for (int tag = Palette::CategoryCount - 1; tag >= 0; --tag) {
        clickCategory(tag);
        ASSERT_EQ(palette.category(), static_cast<std::size_t>(tag));
        EXPECT_EQ(palette.toolbar()->selectedItemIdentifier(),
                  palette.toolbar()->items()[tag]->itemIdentifier());
        // One selected button in the bar.
        for (int other = 0; other < static_cast<int>(Palette::CategoryCount); ++other) {
            EXPECT_EQ(toolbarButton(other)->isChecked(), other == tag) << other;
        }
        const TOVPaletteItems& items = palette.paletteItems();
        ASSERT_EQ(palette.collectionView()->itemCount(), items.size());
        // `i-- > 0` counts down to 0 without unsigned wrap-around. Starting from the last cell
        // makes every click change the selection.
        for (std::size_t i = items.size(); i-- > 0;) {
            clickCell(i);
            EXPECT_EQ(field("strLabel")->text().toStdString(), items[i].label);
            EXPECT_EQ(field("strHint")->text(), "Drag it on the bar.") << items[i].label;
            EXPECT_EQ(palette.strHint(), "Drag it on the bar.");
        }
    }
    // Beside the cells: nothing selected, empty texts.
    TOVPaletteCollectionView* grid = palette.collectionView();
    // Clicks 2 pixels inside the viewport's bottom-right corner, a spot with no cell under it.
    uitest::WindowEvents(*grid->viewport())
        .click(QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2), time += 5000);
    EXPECT_TRUE(grid->selectionIndexes().empty());
    EXPECT_EQ(palette.strLabel(), "");
    EXPECT_EQ(field("strHint")->text(), "");
    // The palette never took the keyboard from the other window.
    EXPECT_TRUE(document.isActiveWindow());
    EXPECT_FALSE(palette.window()->isActiveWindow());
}

TEST_F(SymbolsPaletteWindowTest, ClosingAndShowingAgainKeepsTheCategoryAndTheSelection) {
    // Time signatures, cell 4, is "C time", as the first test also checks.
    clickCategory(Palette::TimeSignatures);
    clickCell(4);
    ASSERT_EQ(palette.strLabel(), "C time");
    // Closing only hides the window; the controller and its state live on for `showUp()`.
    palette.window()->close();
    EXPECT_FALSE(palette.window()->isVisible());
    palette.showUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.window()));
    EXPECT_EQ(palette.category(), Palette::TimeSignatures);
    EXPECT_EQ(palette.toolbar()->selectedItemIdentifier(), "Time");
    EXPECT_TRUE(toolbarButton(Palette::TimeSignatures)->isChecked());
    EXPECT_EQ(palette.collectionView()->selectionIndexes(), (IndexSet{4}));
    EXPECT_EQ(field("strLabel")->text(), "C time");
}

// The palette is not active: the first press selects the cell under it and a move of the drag distance
// drags it, out to the other window, which reads the cell's item; the keyboard stays there.
TEST_F(SymbolsPaletteWindowTest, TheFirstPressIntoTheInactivePaletteSelectsAndDragsTheCell) {
    // Switches to the repeats so that cell 7 is the volta. The toolbar click must not activate the
    // palette.
    clickCategory(Palette::Repeats);
    ASSERT_FALSE(palette.window()->isActiveWindow());
    TOVPaletteCollectionView* grid = palette.collectionView();
    const QPoint volta = grid->viewportCenterOfItem(7);
    uitest::RealDrag drag;
    const int before = drag.dragsStarted();
    // Press at the volta's centre, move two pixels past the start distance, then cross into the
    // document window and release.
    drag.dragAlong({grid->viewport(), volta},
                   {grid->viewport(), volta + QPoint(QApplication::startDragDistance() + 2, 0)},
                   {{&document, QPointF(100, 80)}, {&document, QPointF(120, 90)}});
    EXPECT_EQ(drag.dragsStarted(), before + 1);
    // The same press that began the drag also selected the cell.
    EXPECT_EQ(grid->selectionIndexes(), (IndexSet{7}));
    EXPECT_EQ(palette.strLabel(), "Volta");
    ASSERT_EQ(target->drops.size(), 1u);
    EXPECT_EQ(target->drops[0].types(),
              (std::vector<std::string>{"TOVSymbolPaletteForBarViewData", "itemType"}));
    // The drop carries the volta's opening piece, the code the table stores for cell 7.
    EXPECT_EQ(archivedCode(target->drops[0]), std::optional<std::int64_t>(TOVSymbolVoltaBegin));
    // The drag shows the cell as drawn, held where it was pressed.
    const platform::Size cell = TOVPaletteCollectionView::kCellSize;
    EXPECT_EQ(drag.lastImageSize(), QSize(int(cell.width), int(cell.height)));
    // The hot spot is the cell's centre, because the press was at the cell's centre.
    EXPECT_EQ(drag.lastHotSpot(), QPoint(int(cell.width / 2), int(cell.height / 2)));
    EXPECT_TRUE(document.isActiveWindow());
    EXPECT_FALSE(palette.window()->isActiveWindow());
}

// A press that does not move the drag distance is a click: no drag.
TEST_F(SymbolsPaletteWindowTest, APressThatMovesLessThanTheDragDistanceDragsNothing) {
    TOVPaletteCollectionView* grid = palette.collectionView();
    // Cell 1 is the second clef.
    const QPoint cell = grid->viewportCenterOfItem(1);
    uitest::RealDrag drag;
    const int before = drag.dragsStarted();
    drag.press({grid->viewport(), cell});
    // One pixel short of the start distance, so the gesture stays a click.
    drag.moveTo({grid->viewport(), cell + QPoint(QApplication::startDragDistance() - 1, 0)});
    drag.release({grid->viewport(), cell + QPoint(QApplication::startDragDistance() - 1, 0)});
    EXPECT_EQ(drag.dragsStarted(), before);
    // The press alone still selects the cell.
    EXPECT_EQ(grid->selectionIndexes(), (IndexSet{1}));
    EXPECT_TRUE(target->drops.empty());
}

} // namespace
