/*
 * Tests the notes palette in two ways. The first test reads the controller's item tables directly,
 * with no window shown: it checks each cell's label, its icon, the types its drag declares and the
 * code archived under "itemType". The fixture tests show the palette under a document window that
 * holds a `DropTarget`, then drive it with real clicks and drags. Every click moves the shared
 * `time` on by 5000, so successive events carry increasing timestamps. Category switches, the
 * label and hint fields and the drag preview are checked against what the user would see.
 */
#include "input/TOVNotesPaletteWindowController.h"

#include "PaletteDropTarget.h"

#include "layout/TOVPaletteTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Palette = TOVNotesPaletteWindowController;
using IndexSet = platform::CellGrid::IndexSet;
using palettetest::archivedCode;
using palettetest::DropTarget;

// The bar view's pasteboard type. Case rows hold these by reference, which is sound because
// namespace-scope strings outlive every test.
const std::string kBar = "TOVNotePaletteForBarViewData";
const std::string kNote = "TOVNotePaletteForNoteViewData";

// What a cell's drag declares and carries; a rhythm's code also tells its length.
TEST(NotesPaletteTest, ACellsDragDeclaresItsTargetsTypeThenItsCode) {
    // Built without showing a window. `paletteItemsLeftArray()` holds one item table per left-pane
    // category, indexed by the category tag.
    const Palette palette;
    struct Case {
        const TOVPaletteItems* items;
        std::size_t index;
        const char* label;
        // A reference member, so it must bind to `kBar` or `kNote`, never to a temporary.
        const std::string& type;
        std::int32_t code;
    };
    const Case cases[] = {
        {&palette.paletteItemsLeftArray()[Palette::NormalAndDotted], 0, "Whole note", kBar, 0x103C0},
        {&palette.paletteItemsLeftArray()[Palette::NormalAndDotted], 9, "32th note", kBar, 0x1001E},
        {&palette.paletteItemsLeftArray()[Palette::NormalAndDotted], 13, "Dotted 4th rest", kBar, 0x20168},
        {&palette.paletteItemsLeftArray()[Palette::DoubleDotted], 2, "Double-dotted 8th note", kBar, 0x100D2},
        {&palette.paletteItemsLeftArray()[Palette::Triplet], 3, "Triplet", kBar, 0x30078},
        {&palette.paletteItemsLeftArray()[Palette::Triplet], 6, "Sextuplet", kBar, 0x500F0},
        {&palette.paletteItemsRight(), 2, "Tie", kNote, 0x70000},
        // Dropped over a note, yet taken by the bar.
        {&palette.paletteItemsRight(), 3, "Harmony", kBar, 0x70006},
        {&palette.paletteItemsRight(), 6, "Natural", kNote, 0x70003},
        {&palette.paletteItemsRight(), 7, "Rhythm slash for 1 beat", kBar, 0x70007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An ASSERT inside the loop returns from the whole test, so a bad index stops every case
        // after it too. It also keeps the indexing below in range.
        ASSERT_LT(c.index, c.items->size());
        const TOVPaletteItem& item = (*c.items)[c.index];
        EXPECT_EQ(item.label, c.label);
        EXPECT_FALSE(item.icon.isNull()) << item.iconName;
        // The set of indexes says which cells are dragged. An empty optional means no drag would
        // start.
        const std::optional<platform::DraggingInfo> drag = writeItemsAtIndexes(*c.items, {c.index});
        ASSERT_TRUE(drag.has_value());
        // The palette type comes first and marks which drop targets accept the drag. "itemType"
        // follows and carries the code.
        EXPECT_EQ(drag->types(), (std::vector<std::string>{c.type, "itemType"}));
        // `archivedCode` unarchives the "itemType" bytes the way a drop target does. An empty
        // optional would mean the data held no number.
        EXPECT_EQ(archivedCode(*drag), std::optional<std::int64_t>(c.code));
    }
    // The triplet of 0x30078 spans 120 ticks: three units of 40.
    const std::uint32_t triplet = static_cast<std::uint32_t>(*palette.paletteItemsLeftArray()[2][3].itemType);
    // Integer division: a length that is not a multiple of three would truncate here and fail to
    // match 40.
    EXPECT_EQ((triplet & TOVUnitLengthMask) / 3, 40u);
    // Every item of the notes palette has its icon, which fits its cell.
    std::vector<TOVPaletteItem> all = palette.paletteItemsRight();
    for (const TOVPaletteItems& items : palette.paletteItemsLeftArray()) {
        all.insert(all.end(), items.begin(), items.end());
    }
    for (const TOVPaletteItem& item : all) {
        ASSERT_FALSE(item.icon.isNull()) << item.iconName;
        // Icon sizes are compared against the fixed cell size, so an oversized icon fails even if
        // it would draw clipped.
        EXPECT_LE(item.icon.size().width, TOVPaletteCollectionView::kCellSize.width) << item.iconName;
        EXPECT_LE(item.icon.size().height, TOVPaletteCollectionView::kCellSize.height) << item.iconName;
    }
}

// The notes palette goes below the document window, so the two windows never overlap.
class NotesPaletteWindowTest : public palettetest::PaletteWindowFixture<Palette> {
protected:
    QPoint placePalette(const QRect& documentFrame) const override {
        // x 40 matches the document's own left edge. y is 30 pixels under the document frame's
        // bottom.
        return QPoint(40, documentFrame.bottom() + 30);
    }

    // Reads the text that the window's label of this object name shows on screen, rather than the
    // controller's property.
    QString field(const char* name) const { return palette.window()->findChild<QLabel*>(name)->text(); }
    // Real clicks on a cell of a pane and on a category button.
    void clickCell(TOVPaletteCollectionView* grid, std::size_t index) {
        // The point is the item's centre in viewport coordinates. `time` advances before each use,
        // so every click is later than the last.
        uitest::WindowEvents(*grid->viewport()).click(grid->viewportCenterOfItem(index), time += 5000);
    }
    void clickCategory(int tag) {
        // Looks the button up by its tag in the button group. A missing tag gives nullptr, which
        // the next line turns into a failure.
        QAbstractButton* button = palette.categoryButtons()->button(tag);
        ASSERT_NE(button, nullptr);
        // Clicks at the button's centre, in the button's own coordinates.
        uitest::WindowEvents(*button).click(button->rect().center(), time += 5000);
    }
    // Every cell of the pane in view at once, without scrolling.
    static void expectWhollyShown(const TOVPaletteCollectionView* grid) {
        // Checks only the right and bottom edges against the viewport's size. Cells start at the
        // top-left, so those edges are what scrolling would be needed for.
        for (std::size_t i = 0; i < grid->itemCount(); ++i) {
            const platform::Rect cell = grid->frameForItem(i);
            EXPECT_LE(cell.maxX(), grid->viewport()->width()) << i;
            EXPECT_LE(cell.maxY(), grid->viewport()->height()) << i;
        }
    }
    // The codes' groups of each row of the left pane, as the grid lays them out.
    std::vector<std::vector<std::uint32_t>> leftRows() {
        TOVPaletteCollectionView* grid = palette.collectionViewLeft();
        // One vector per grid row. `.at` below throws if a cell's frame lands past `rowCount()`,
        // and the test framework reports that as a failure.
        std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(grid->rowCount()));
        const TOVPaletteItems& items = palette.paletteItemsLeft();
        for (std::size_t i = 0; i < grid->itemCount(); ++i) {
            // The row comes from the cell's top divided by the cell height. For example, a top of
            // 0 gives row 0 and a top of exactly one cell height gives row 1.
            const auto row = static_cast<std::size_t>(grid->frameForItem(i).y() / grid->cellSize().height);
            // Keeps only the group bits, shifted down 16, so each cell reduces to a small group
            // number such as 1 for notes or 2 for rests.
            rows.at(row).push_back((static_cast<std::uint32_t>(*items[i].itemType) & TOVUnitGroupMask) >> 16);
        }
        return rows;
    }
};

// Each category lays its values out in two rows: notes over rests, triplets over sextuplets. A switch
// selects the category's first item, whose label shows at once.
TEST_F(NotesPaletteWindowTest, CategoriesLayTheirValuesOutInTwoRows) {
    using Rows = std::vector<std::vector<std::uint32_t>>;
    // The default category's expected rows: ten cells of group 1 above ten of group 2.
    const std::vector<std::uint32_t> tenNotes(10, 1), tenRests(10, 2);
    EXPECT_EQ(palette.category(), Palette::NormalAndDotted);
    EXPECT_EQ(leftRows(), (Rows{tenNotes, tenRests}));
    EXPECT_EQ(field("strLabel"), "Whole note");
    EXPECT_EQ(field("strHint"), "Drag it on the bar.");
    struct Case {
        int tag;
        Rows rows;
        const char* label;
    };
    // The last case returns to the opening category, to check that switching back restores its
    // layout and first label.
    const Case cases[] = {
        {Palette::Triplet, {{3, 3, 3, 3}, {5, 5, 5}}, "Triplet"},
        {Palette::DoubleDotted, {{1, 1, 1}, {2, 2, 2}}, "Double-dotted 2nd note"},
        {Palette::NormalAndDotted, {tenNotes, tenRests}, "Whole note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Selects cell 1 before each switch. The expected selection of {0} afterwards then proves
        // that the switch itself reset it.
        clickCell(palette.collectionViewLeft(), 1);
        clickCategory(c.tag);
        // `category()` returns a size_t, hence the cast of the int tag.
        ASSERT_EQ(palette.category(), static_cast<std::size_t>(c.tag));
        EXPECT_TRUE(palette.categoryButtons()->button(c.tag)->isChecked());
        EXPECT_EQ(leftRows(), c.rows);
        EXPECT_EQ(palette.collectionViewLeft()->selectionIndexes(), (IndexSet{0}));
        EXPECT_EQ(field("strLabel").toStdString(), c.label);
        expectWhollyShown(palette.collectionViewLeft());
    }
    // The right pane: sharps over flats.
    EXPECT_EQ(palette.collectionViewRight()->columnCount(), 4);
    EXPECT_EQ(palette.collectionViewRight()->rowCount(), 2);
    expectWhollyShown(palette.collectionViewRight());
    // Clicking in the palette must leave the document window active.
    EXPECT_TRUE(document.isActiveWindow());
}

// The label and hint are those of the pane pressed last, also when the press changes no selection.
TEST_F(NotesPaletteWindowTest, LabelAndHintFollowThePaneLastPressed) {
    TOVPaletteCollectionView* left = palette.collectionViewLeft();
    TOVPaletteCollectionView* right = palette.collectionViewRight();
    clickCell(right, 2);
    EXPECT_EQ(field("strLabel"), "Tie");
    EXPECT_EQ(field("strHint"),
              "Drag and drop it on a left side of existing note to connect 2 continuous tones.");
    // Pressing a cell that is already selected changes no selection, yet the label must still move
    // back to the left pane.
    clickCell(left, 0); // already selected
    EXPECT_EQ(field("strLabel"), "Whole note");
    EXPECT_EQ(field("strHint"), "Drag it on the bar.");
    clickCell(right, 2); // already selected
    // Checks the controller's own property, which should agree with the label field.
    EXPECT_EQ(palette.strLabel(), "Tie");
    clickCell(right, 3);
    EXPECT_EQ(field("strHint"), "Drag and drop it on an existing note to add a harmony tone.");
    // After every click the palette window is still not the active one.
    EXPECT_FALSE(palette.window()->isActiveWindow());
}

// A note dragged from the left pane shows the black head of the "Default" glyphs, held at its centre,
// also while a plug-in font with a head of its own is installed; the other window reads the note's code.
TEST_F(NotesPaletteWindowTest, ANoteDragsTheDefaultHead) {
    // The plug-in font directory is created under this cache, named by the font ID the factory is
    // given below.
    const std::optional<std::string> cache = TOVUtils::pluginFontsCacheDirectory();
    ASSERT_TRUE(cache.has_value());
    const std::filesystem::path font = std::filesystem::path(*cache) / "com.example.bighead";
    std::filesystem::create_directories(font);
    // The temporary stream is closed at the end of the statement, so the SVG is complete on disk
    // before the font is installed.
    std::ofstream(font / "OnpuTamaKuro.svg")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"24\">\n"
           "  <path d=\"M0,0L30,0L30,24L0,24Z\"/>\n</svg>\n";
    TOVNoteViewFactory* factory = TOVNoteViewFactory::singletonInstance();
    factory->installPluginFontID("com.example.bighead");
    // The plug-in head must exist and differ in size from the Default head. Otherwise the size
    // check further down could not tell the two apart.
    const std::optional<platform::Image> plugInHead =
        factory->imageForNotePaletteDraggingPreviewWithTypeFontID(0x100F0, "com.example.bighead");
    ASSERT_TRUE(plugInHead.has_value());

    TOVPaletteCollectionView* grid = palette.collectionViewLeft();
    // Item 4 of the default category, whose code is 0x100F0 per the drop check below.
    const QPoint quarter = grid->viewportCenterOfItem(4);
    uitest::RealDrag drag;
    const int before = drag.dragsStarted();
    // Press, move two pixels past the start distance so a drag surely begins, then pass over the
    // document window and release there.
    drag.dragAlong({grid->viewport(), quarter},
                   {grid->viewport(), quarter + QPoint(QApplication::startDragDistance() + 2, 0)},
                   {{&document, QPointF(100, 80)}, {&document, QPointF(120, 90)}});
    // Counting from `before` keeps the check correct even if earlier tests started drags.
    EXPECT_EQ(drag.dragsStarted(), before + 1);
    ASSERT_EQ(target->drops.size(), 1u);
    EXPECT_EQ(archivedCode(target->drops[0]), std::optional<std::int64_t>(0x100F0));
    const std::optional<platform::Image> head =
        TOVNoteViewFactory::singletonInstance()->imageForNotePaletteDraggingPreviewWithTypeFontID(0x100F0,
                                                                                                  "Default");
    ASSERT_TRUE(head.has_value());
    const QSize size = head->qImage().size();
    EXPECT_EQ(drag.lastImageSize(), size);
    EXPECT_NE(size, QSize(int(TOVPaletteCollectionView::kCellSize.width),
                          int(TOVPaletteCollectionView::kCellSize.height)));
    EXPECT_NE(size, plugInHead->qImage().size());
    // Allows 2 pixels of Manhattan distance from the exact centre for integer rounding. For
    // example, an image of 15×11 has its centre at (7,5).
    EXPECT_LE((drag.lastHotSpot() - QPoint(size.width() / 2, size.height() / 2)).manhattanLength(), 2);
}

} // namespace
