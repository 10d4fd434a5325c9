/*
 * Builds the notes palette once. The item lists are made first, then the category radio buttons
 * and the two fixed-size grids, then the label and hint. A category button goes through
 * categoryItemSelected to changeCategory, which points the left grid at one of the three left
 * lists and resets its column count and selection. Selecting in either grid, or giving it focus,
 * goes through showSelectionOf to the base class's label and hint. Dragging a cell asks
 * draggingImageForItem for a picture of the item's type code. The grids keep pointers into the
 * item vectors, so those vectors must be filled before any grid is given them.
 */
#include "input/TOVNotesPaletteWindowController.h"

#include "layout/TOVPaletteTypes.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/Window.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <mutex>

namespace {

// Every item dropped on a bar shares this hint; only the tie and the harmony tone in the right
// pane carry hints of their own.
constexpr const char* kHint = "Drag it on the bar.";
constexpr const char* kDefaultFontID = "Default";

struct Row {
    const char* label;
    const char* icon;
    std::uint32_t code;
};

// Turns rows into items of the bar-drop type in the order given, each with the shared hint; the
// unsigned unit code is cast to the item's signed type code.
TOVPaletteItems onBars(std::initializer_list<Row> rows) {
    TOVPaletteItems items;
    for (const Row& row : rows) {
        items.push_back(TOVPaletteItem::make(row.icon, row.label, kHint, static_cast<std::int32_t>(row.code),
                                             TOVPaletteTypes::NoteForBarView));
    }
    return items;
}

// Unit codes of the note group and the rest group for one length, as TOVUnitTypeOf combines them;
// being constexpr, they let the row tables be built from constants.
constexpr std::uint32_t note(std::uint32_t length) {
    return TOVUnitTypeOf(TOVUnitGroupNote, length);
}
constexpr std::uint32_t rest(std::uint32_t length) {
    return TOVUnitTypeOf(TOVUnitGroupRest, length);
}

// The left pane's layout by category: at most this many columns, two rows.
constexpr std::array<int, TOVNotesPaletteWindowController::CategoryCount> kLeftColumns = {10, 3, 4};
// Each left category fills two rows: 20 normal items in 10 columns, 6 double-dotted items in 3,
// and 7 tuplets in 4, which leaves the last cell of the second row empty.
constexpr int kRows = 2;
// The right pane's eight symbols fill four columns by two rows.
constexpr int kRightColumns = 4;
// Button titles in tag order, localized for display and used unlocalized as each button's object
// name.
constexpr std::array<const char*, TOVNotesPaletteWindowController::CategoryCount> kCategoryTitles = {
    "Normal", "Double-dotted", "Tuplets"};

} // namespace

// The function-local mutex guards both the null check and the creation, so concurrent first calls
// make only one controller; the instance is never deleted.
TOVNotesPaletteWindowController* TOVNotesPaletteWindowController::singletonInstance() {
    static std::mutex lock;
    static TOVNotesPaletteWindowController* instance = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (instance == nullptr) {
        instance = new TOVNotesPaletteWindowController();
    }
    return instance;
}

TOVNotesPaletteWindowController::TOVNotesPaletteWindowController()
    : TOVPaletteWindowController("TOVNotesPaletteWindowController", "Notes Palette", "notesPalettePosition") {
    // The item vectors must exist before any grid below is pointed at them.
    createPaletteItems();

    auto* buttonRow = new QHBoxLayout;
    // Buttons in one QButtonGroup are exclusive by default, so only one category is checked at a
    // time; each button's id is its category tag.
    categoryButtons_ = new QButtonGroup(content());
    for (std::size_t tag = 0; tag < CategoryCount; ++tag) {
        auto* button =
            new QRadioButton(QString::fromStdString(platform::localized(kCategoryTitles[tag])), content());
        button->setObjectName(QString::fromUtf8(kCategoryTitles[tag]));
        // The document window keeps the keyboard also when a category is chosen.
        button->setFocusPolicy(Qt::NoFocus);
        categoryButtons_->addButton(button, static_cast<int>(tag));
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    // content() is the connection's context object, so the lambda is disconnected when the content
    // widget goes.
    QObject::connect(categoryButtons_, &QButtonGroup::idClicked, content(),
                     [this](int tag) { categoryItemSelected(tag); });
    column()->addLayout(buttonRow);

    auto* panes = new QHBoxLayout;
    // The left grid is sized once for the widest category, ten columns, so the narrower categories
    // fit without resizing the window.
    collectionViewLeft_ = makeCollectionView("collectionViewLeft", kLeftColumns[NormalAndDotted], kRows);
    collectionViewRight_ = makeCollectionView("collectionViewRight", kRightColumns, kRows);
    for (TOVPaletteCollectionView* grid : {collectionViewLeft_, collectionViewRight_}) {
        // A new selection in a grid and that grid becoming first responder both refresh the label
        // and hint, so they follow whichever pane was used last.
        grid->setSelectionHandler(
            [this, grid](const platform::CellGrid::IndexSet&) { showSelectionOf(grid); });
        grid->setFirstResponderHandler([this, grid] { showSelectionOf(grid); });
        // The picture is that of the first selected index; a grid without items, an empty set or
        // an index past the end of the list gives no picture.
        grid->setDragImageProvider(
            [grid](const platform::CellGrid::IndexSet& indexes) -> std::optional<platform::Image> {
                const TOVPaletteItems* items = grid->items();
                if (items == nullptr || indexes.empty() || *indexes.begin() >= items->size()) {
                    return std::nullopt;
                }
                return draggingImageForItem((*items)[*indexes.begin()]);
            });
        panes->addWidget(grid, 0, Qt::AlignTop);
    }
    panes->addStretch(1);
    column()->addLayout(panes);
    addLabelAndHint();

    // The window is loaded: the right pane's items, then the first category, its first item selected.
    collectionViewRight_->setItems(&paletteItemsRight_);
    // This runs after addLabelAndHint, so the selection handler finds the fields and shows the
    // text at once.
    collectionViewRight_->setSelectionIndexes({0});
    categoryButtons_->button(NormalAndDotted)->setChecked(true);
    // changeCategory also selects item 0 of the left pane; since this comes last, the left item's
    // label and hint are the ones left showing.
    changeCategory(NormalAndDotted);
    // Sized to its content and hidden; the window first appears through showUp.
    finishLoading();
}

// The handlers capture this; emptying them stops the grids, which are children of the content
// widget, from calling back into a controller that is being destroyed.
TOVNotesPaletteWindowController::~TOVNotesPaletteWindowController() {
    for (TOVPaletteCollectionView* grid : {collectionViewLeft_, collectionViewRight_}) {
        grid->setSelectionHandler({});
        grid->setFirstResponderHandler({});
        grid->setDragImageProvider({});
    }
}

void TOVNotesPaletteWindowController::categoryItemSelected(int tag) {
    // A negative id is ignored; ids past the last category are left to the range check in
    // changeCategory.
    if (tag >= 0) {
        changeCategory(static_cast<std::size_t>(tag));
    }
}

void TOVNotesPaletteWindowController::changeCategory(std::size_t tag) {
    // Tags index the three-entry vector that createPaletteItems builds.
    if (tag >= paletteItemsLeftArray_.size()) {
        return;
    }
    category_ = tag;
    // Checking the button here keeps it in step when the category is changed from code rather than
    // by a click.
    if (QAbstractButton* button = categoryButtons_->button(static_cast<int>(tag))) {
        button->setChecked(true);
    }
    // The column count is set before the items so they are laid out in it: for tag 1, the six
    // double-dotted items fall as three notes over three rests.
    collectionViewLeft_->setMaxColumns(kLeftColumns[tag]);
    collectionViewLeft_->setItems(&paletteItemsLeftArray_[tag]);
    // Back to the top and to the first item, whose selection updates the label and hint through
    // the selection handler.
    collectionViewLeft_->scrollToItem(0);
    collectionViewLeft_->setSelectionIndexes({0});
}

void TOVNotesPaletteWindowController::showSelectionOf(const TOVPaletteCollectionView* grid) {
    // The left list follows the current category; any other grid is taken to be the right pane.
    const TOVPaletteItems& items = grid == collectionViewLeft_ ? paletteItemsLeft() : paletteItemsRight_;
    showLabelAndHintOf(items, grid->selectionIndexes());
}

std::optional<platform::Image>
TOVNotesPaletteWindowController::draggingImageForItem(const TOVPaletteItem& item) {
    // An item without a type code has nothing to draw.
    if (!item.itemType) {
        return std::nullopt;
    }
    return TOVNoteViewFactory::singletonInstance()->imageForNotePaletteDraggingPreviewWithTypeFontID(
        static_cast<std::uint32_t>(*item.itemType), kDefaultFontID);
}

void TOVNotesPaletteWindowController::createPaletteItems() {
    // The order must match the Category enum, since a tag indexes this vector, kLeftColumns and
    // kCategoryTitles alike.
    paletteItemsLeftArray_ = {createItemsForNormalAndDotted(), createItemsForDoubleDotted(),
                              createItemsForTriplet()};
    paletteItemsRight_ = createItemsForSymbol();
}

// Ten notes from whole to 32nd, then ten rests of the same lengths in the same order, so in ten
// columns each rest sits under its note.
TOVPaletteItems TOVNotesPaletteWindowController::createItemsForNormalAndDotted() {
    // Notes in the first row, rests in the second.
    return onBars({{"Whole note", "OnpuZen", note(TOVLengthWhole)},
                   {"Dotted 2nd note", "Onpu2H", note(TOVLengthDottedHalf)},
                   {"2nd note", "Onpu2", note(TOVLengthHalf)},
                   {"Dotted 4th note", "Onpu4H", note(TOVLengthDottedQuarter)},
                   {"4th note", "Onpu4", note(TOVLengthQuarter)},
                   {"Dotted 8th note", "Onpu8H", note(TOVLengthDotted8th)},
                   {"8th note", "Onpu8", note(TOVLength8th)},
                   {"Dotted 16th note", "Onpu16H", note(TOVLengthDotted16th)},
                   {"16th note", "Onpu16", note(TOVLength16th)},
                   {"32th note", "Onpu32", note(TOVLength32nd)},
                   {"Whole rest", "KyuuhuZen", rest(TOVLengthWhole)},
                   {"Dotted 2nd rest", "Kyuuhu2H", rest(TOVLengthDottedHalf)},
                   {"2nd rest", "Kyuuhu2", rest(TOVLengthHalf)},
                   {"Dotted 4th rest", "Kyuuhu4H", rest(TOVLengthDottedQuarter)},
                   {"4th rest", "Kyuuhu4", rest(TOVLengthQuarter)},
                   {"Dotted 8th rest", "Kyuuhu8H", rest(TOVLengthDotted8th)},
                   {"8th rest", "Kyuuhu8", rest(TOVLength8th)},
                   {"Dotted 16th rest", "Kyuuhu16H", rest(TOVLengthDotted16th)},
                   {"16th rest", "Kyuuhu16", rest(TOVLength16th)},
                   {"32th rest", "Kyuuhu32", rest(TOVLength32nd)}});
}

TOVPaletteItems TOVNotesPaletteWindowController::createItemsForDoubleDotted() {
    // Three notes, then three rests, which the three columns set one above the other.
    return onBars({{"Double-dotted 2nd note", "Onpu2HH", note(TOVLengthDoubleDottedHalf)},
                   {"Double-dotted 4th note", "Onpu4HH", note(TOVLengthDoubleDottedQuarter)},
                   {"Double-dotted 8th note", "Onpu8HH", note(TOVLengthDoubleDotted8th)},
                   {"Double-dotted 2nd rest", "Kyuuhu2HH", rest(TOVLengthDoubleDottedHalf)},
                   {"Double-dotted 4th rest", "Kyuuhu4HH", rest(TOVLengthDoubleDottedQuarter)},
                   {"Double-dotted 8th rest", "Kyuuhu8HH", rest(TOVLengthDoubleDotted8th)}});
}

// Four triplet spans from whole to eighth, then three sextuplet spans from whole to quarter, so
// the four-column grid puts the sextuplets on the second row.
TOVPaletteItems TOVNotesPaletteWindowController::createItemsForTriplet() {
    // The code's length is the span of the whole group; the drop divides it into three or six units.
    return onBars({{"Triplet", "OnpuTripleZen", TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthWhole)},
                   {"Triplet", "OnpuTriple2", TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthHalf)},
                   {"Triplet", "OnpuTriple4", TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthQuarter)},
                   {"Triplet", "OnpuTriple8", TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLength8th)},
                   {"Sextuplet", "OnpuSextupleZen", TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthWhole)},
                   {"Sextuplet", "OnpuSextuple2", TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthHalf)},
                   {"Sextuplet", "OnpuSextuple4", TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthQuarter)}});
}

TOVPaletteItems TOVNotesPaletteWindowController::createItemsForSymbol() {
    // Unlike Row, each entry names its own drop type and hint; type refers to one of the two type
    // strings bound below.
    struct SymbolRow {
        const char* label;
        const char* icon;
        std::uint32_t code;
        const std::string& type;
        const char* hint;
    };
    const std::string& onNote = TOVPaletteTypes::NoteForNoteView;
    const std::string& onBar = TOVPaletteTypes::NoteForBarView;
    // Sharps over flats, in four columns.
    const SymbolRow rows[] = {
        {"Sharp", "HenkaSharpX1", TOVNoteItemSharp, onNote, kHint},
        {"Double sharp", "HenkaSharpX2", TOVNoteItemDoubleSharp, onNote, kHint},
        {"Tie", "OnpuTie", TOVNoteItemTie, onNote,
         "Drag and drop it on a left side of existing note to connect 2 continuous tones."},
        // The harmony tone is dropped over a note, yet a bar view takes it: the bar finds the note.
        {"Harmony", "OnpuHarmony", TOVNoteItemHarmonyTone, onBar,
         "Drag and drop it on an existing note to add a harmony tone."},
        {"Flat", "HenkaFlatX1", TOVNoteItemFlat, onNote, kHint},
        {"Double flat", "HenkaFlatX2", TOVNoteItemDoubleFlat, onNote, kHint},
        {"Natural", "HenkaNatural", TOVNoteItemNatural, onNote, kHint},
        {"Rhythm slash for 1 beat", "Slash1haku", TOVNoteItemBeatSlash, onBar, kHint},
    };
    // The items keep the array's order, which four columns split into the two rows.
    TOVPaletteItems items;
    for (const SymbolRow& row : rows) {
        items.push_back(TOVPaletteItem::make(row.icon, row.label, row.hint,
                                             static_cast<std::int32_t>(row.code), row.type));
    }
    return items;
}
