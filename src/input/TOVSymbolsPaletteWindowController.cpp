/*
 * Builds the symbols palette: twelve category lists, one grid sized for the largest, a toolbar
 * whose selectable buttons pick the category, and the label and hint under the grid. A toolbar
 * click arrives through the registered "toolbarItemSelected:" action, and the item's tag becomes
 * the category that changeCategory points the grid at. Items that are dropped as signs of their
 * own get special drags. The drag writer puts the grab point at the sign's centre, and the drag
 * picture is the sign's page view drawn at the main window's content scale. Other items' drags are
 * written without a grab point and get no picture from this file's provider.
 */
#include "input/TOVSymbolsPaletteWindowController.h"

#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVPaletteTypes.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>

namespace {

constexpr const char* kHint = "Drag it on the bar.";
// Seven columns by four rows give 28 cells; the largest list, the rehearsal marks, has 25 items.
constexpr int kColumns = 7;
constexpr int kRows = 4;

// Rows whose code comes from their position in the list, for inCodeOrder.
struct Row {
    const char* label;
    const char* icon;
};

// Rows with an explicit code, for withCodes.
struct CodedRow {
    const char* label;
    const char* icon;
    std::int32_t code;
};

// Items whose codes follow their order: the n-th carries the base code plus n - 1.
TOVPaletteItems inCodeOrder(std::int32_t base, const std::string& type, std::initializer_list<Row> rows) {
    TOVPaletteItems items;
    // Worked for the clefs: the base TOVSymbolClefG gives G Clef that code and F Clef
    // TOVSymbolClefG + 1.
    std::int32_t code = base;
    for (const Row& row : rows) {
        items.push_back(TOVPaletteItem::make(row.icon, row.label, kHint, code++, type));
    }
    return items;
}

// Each row states its own code, so the order on screen is independent of the code order.
TOVPaletteItems withCodes(const std::string& type, std::initializer_list<CodedRow> rows) {
    TOVPaletteItems items;
    for (const CodedRow& row : rows) {
        items.push_back(TOVPaletteItem::make(row.icon, row.label, kHint, row.code, type));
    }
    return items;
}

// The toolbar items by tag: identifier (also the label) and the cell whose icon the button shows.
struct CategoryButton {
    const char* name;
    std::size_t cell;
};
// Indexed by category tag in the same order as createPaletteItems; every cell index lies inside
// its list, for example 7 of Rehearsal's 25 items and 6 of Barline's 8.
constexpr std::array<CategoryButton, TOVSymbolsPaletteWindowController::CategoryCount> kCategoryButtons = {{
    {"Clef", 0},
    {"Key", 1},
    {"Time", 3},
    {"Rehearsal", 7},
    {"Barline", 6},
    {"Repeat", 6},
    {"Dynamics", 3},
    {"Octave", 0},
    {"Tempo", 6},
    {"Push", 0},
    {"Articulation", 2},
    {"Tools", 1},
}};
// Toolbar icons are at least this many pixels square; see buttonImage.
constexpr int kButtonIconSize = 28;
// Room round a sign's frame in its drag picture, in points: a glyph's ink may reach a little past it.
constexpr double kSignImageMargin = 4.0;
// The glyphs a sign's drag picture is drawn with, as the palette's icons are.
constexpr const char* kBuiltInFontID = "Default";

// Whether items of the code are dropped as signs of their own, in a bar or on the page (not as a bar's
// clef, key, time or barline, nor on a note).
bool dropsAsSign(std::int32_t code) {
    // Only the category bits of the code decide; any category not listed here falls to the default
    // and is not a sign.
    switch (code & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryRehearsal:
    case TOVSymbolCategoryRepeat:
    case TOVSymbolCategoryDynamics:
    case TOVSymbolCategoryOctave:
    case TOVSymbolCategoryTempo:
    case TOVSymbolCategoryPush:
    case TOVSymbolCategoryDrawingTool:
        return true;
    default:
        return false;
    }
}

// The view the page shows for a new sign of the item, in the frame a drop gives it (natural size); null
// when the item is not dropped as a sign or there is no such view.
std::shared_ptr<TOVObjectView> signViewOfItem(const TOVPaletteItem& item) {
    // The factory may be absent; then, as for items without a code or items not dropped as signs,
    // there is no view.
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (!item.itemType || !dropsAsSign(*item.itemType) || factory == nullptr) {
        return nullptr;
    }
    std::shared_ptr<TOVObjectView> view =
        factory->symbolObjectViewWithSymbolTypeFontID(*item.itemType, kBuiltInFontID);
    if (!view) {
        return nullptr;
    }
    // A view without a positive width and height has nothing to draw or to centre on, so it is
    // refused.
    const platform::Size size = view->defaultViewSize();
    if (!(size.width > 0 && size.height > 0)) {
        return nullptr;
    }
    // The origin is at zero, so the frame's size alone gives the centre that both the grab point
    // and the drag picture use.
    view->setFrame(platform::Rect(platform::Point{0, 0}, size));
    return view;
}

// A toolbar image: the icon's drawing without its margins, as large as the button shows it.
QIcon buttonImage(const platform::Image& icon) {
    const QImage& image = icon.qImage();
    // inkBounds gives the drawn part of the image; an icon with no ink yields an empty QIcon.
    const QRect ink = inkBounds(image);
    if (ink.isEmpty()) {
        return QIcon();
    }
    // For example, ink of 20 by 12 gives a side of 28 and is drawn at (4, 8); ink of 40 by 30
    // gives a side of 40 and is drawn at (0, 5). The drawing is never scaled, so the square only
    // pads it.
    const int side = std::max({ink.width(), ink.height(), kButtonIconSize});
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage(QPoint((side - ink.width()) / 2, (side - ink.height()) / 2), image.copy(ink));
    painter.end();
    return QIcon(QPixmap::fromImage(square));
}

} // namespace

// The function-local mutex guards both the null check and the creation, so concurrent first calls
// make only one controller; the instance is never deleted.
TOVSymbolsPaletteWindowController* TOVSymbolsPaletteWindowController::singletonInstance() {
    static std::mutex lock;
    static TOVSymbolsPaletteWindowController* instance = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (instance == nullptr) {
        instance = new TOVSymbolsPaletteWindowController();
    }
    return instance;
}

TOVSymbolsPaletteWindowController::TOVSymbolsPaletteWindowController()
    : TOVPaletteWindowController("TOVSymbolsPaletteWindowController", "Symbols Palette",
                                 "symbolsPalettePosition") {
    // Items come first, because the toolbar images below read cells of these lists.
    createPaletteItems();
    // Registered under the same name that each toolbar item sets as its action, with this
    // controller as the items' target.
    addActionHandler("toolbarItemSelected:",
                     [this](platform::MenuItem* sender) { toolbarItemSelected(sender); });

    platform::Window* palette = window();
    // Room for the largest category.
    collectionView_ = makeCollectionView("collectionView", kColumns, kRows);
    // The label and hint read the current category's list, so they stay right after a category
    // change.
    collectionView_->setSelectionHandler([this](const platform::CellGrid::IndexSet& selection) {
        showLabelAndHintOf(paletteItems(), selection);
    });
    // A sign drags its own picture at the page's zoom, so that it lands where that picture stood.
    collectionView_->setDragWriter([this](const platform::CellGrid::IndexSet& indexes) {
        return collectionViewWriteItemsAtIndexes(indexes);
    });
    // This is asked at drag time, so the scale is the main window's scale when the drag starts;
    // non-sign items and out-of-range indexes give no picture.
    collectionView_->setDragImageProvider(
        [this](const platform::CellGrid::IndexSet& indexes) -> std::optional<platform::Image> {
            const TOVPaletteItems& items = paletteItems();
            if (indexes.empty() || *indexes.begin() >= items.size()) {
                return std::nullopt;
            }
            std::optional<SignDragImage> sign =
                signDragImageForItem(items[*indexes.begin()], dragImageScale());
            // Only the image is passed on; the centre point the sign also carries is set as the
            // grab point by the drag writer instead.
            return sign ? std::optional<platform::Image>(std::move(sign->image)) : std::nullopt;
        });
    column()->addWidget(collectionView_, 0, Qt::AlignHCenter);
    addLabelAndHint();

    // The toolbar belongs to the palette window; each item's tag is its category index, which
    // toolbarItemSelected reads back.
    toolbar_ = new platform::Toolbar("TOVSymbolsPaletteToolbar", *palette);
    toolbar_->setDisplayMode(platform::Toolbar::DisplayMode::IconOnly);
    for (std::size_t tag = 0; tag < CategoryCount; ++tag) {
        const CategoryButton& button = kCategoryButtons[tag];
        auto item = std::make_shared<platform::ToolbarItem>(button.name);
        item->setLabel(platform::localized(button.name));
        // The tool tip repeats the localized name, since the buttons show icons only.
        item->setToolTip(item->label());
        item->setTag(static_cast<int>(tag));
        item->setAction("toolbarItemSelected:");
        item->setTarget(this);
        // Selectable items keep the chosen category's button marked.
        item->setSelectable(true);
        // The icon is one cell of the category's own list, cropped and padded by buttonImage.
        item->setImage(buttonImage(paletteItemsArray_[tag][button.cell].icon));
        toolbar_->addItem(std::move(item));
    }
    toolbar_->toolBar()->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    // Every category's button shows, none in an overflow menu.
    palette->setMinimumWidth(toolbar_->toolBar()->sizeHint().width());

    // The window is loaded: the clefs, with the first selected, until the user chooses.
    if (toolbar_->selectedItemIdentifier().empty()) {
        // With no button selected yet, Clef is marked and the grid shows the clefs.
        toolbar_->setSelectedItemIdentifier("Clef");
        changeCategory(Clefs);
    }
    finishLoading();
}

TOVSymbolsPaletteWindowController::~TOVSymbolsPaletteWindowController() {
    // The handlers capture this; emptying them stops the grid from calling back into a controller
    // that is being destroyed.
    collectionView_->setSelectionHandler({});
    collectionView_->setDragWriter({});
    collectionView_->setDragImageProvider({});
}

void TOVSymbolsPaletteWindowController::toolbarItemSelected(platform::MenuItem* sender) {
    // Senders that are not toolbar items, or that have a negative tag, are ignored; tags of 12 or
    // more stop at the range check in changeCategory.
    if (sender == nullptr || sender->toolbarItem() == nullptr || sender->tag() < 0) {
        return;
    }
    changeCategory(static_cast<std::size_t>(sender->tag()));
}

void TOVSymbolsPaletteWindowController::changeCategory(std::size_t tag) {
    if (tag >= paletteItemsArray_.size()) {
        return;
    }
    category_ = tag;
    // The grid is given the address of a list inside paletteItemsArray_.
    collectionView_->setItems(&paletteItemsArray_[tag]);
    collectionView_->scrollToItem(0);
    // New content selects its first item, as the label and hint then say.
    collectionView_->setSelectionIndexes({0});
}

std::optional<platform::DraggingInfo> TOVSymbolsPaletteWindowController::collectionViewWriteItemsAtIndexes(
    const platform::CellGrid::IndexSet& indexes) const {
    std::optional<platform::DraggingInfo> drag = writeItemsAtIndexes(paletteItems(), indexes);
    if (drag) {
        // Only a sign adds a grab point, the centre of its natural frame: a 40 by 20 sign is held
        // at (20, 10), the same point signDragImageForItem centres its picture on.
        if (const std::shared_ptr<TOVObjectView> sign = signViewOfItem(paletteItems()[*indexes.begin()])) {
            const platform::Size size = sign->frame().size;
            TOVPaletteTypes::setGrabPoint(*drag, platform::Point{size.width / 2, size.height / 2});
        }
    }
    return drag;
}

std::optional<TOVSymbolsPaletteWindowController::SignDragImage>
TOVSymbolsPaletteWindowController::signDragImageForItem(const TOVPaletteItem& item, double scale) {
    const std::shared_ptr<TOVObjectView> view = signViewOfItem(item);
    // A NaN or non-positive scale fails this test and gives no picture.
    if (!view || !(scale > 0)) {
        return std::nullopt;
    }
    const platform::Size size = view->frame().size;
    // Even sides, so that the middle the pointer holds is a whole pixel.
    const auto side = [scale](double extent) {
        return 2.0 * std::ceil((extent / 2 + kSignImageMargin) * scale);
    };
    platform::Image image(platform::Size{side(size.width), side(size.height)});
    {
        // The context lives only in this block, so drawing is finished before the image is moved
        // out.
        platform::QPainterGraphicsContext context(image);
        // The last transform added applies first: the view's transform to its superview places its
        // bounds in its frame, the frame's centre moves to the origin, is scaled, and then moves
        // to the image's centre.
        context.concatTransform(
            platform::AffineTransform::translation(image.size().width / 2, image.size().height / 2));
        context.concatTransform(platform::AffineTransform::scaling(scale, scale));
        context.concatTransform(platform::AffineTransform::translation(-size.width / 2, -size.height / 2));
        context.concatTransform(view->transformToSuperview());
        view->drawTree(view->bounds(), context);
    }
    // The point is in unscaled view units: half the natural size.
    return SignDragImage{std::move(image), platform::Point{size.width / 2, size.height / 2}};
}

double TOVSymbolsPaletteWindowController::dragImageScale() {
    // Each missing link (no application, no main window or no controller) falls back to a scale of
    // 1.
    const platform::Application* application = platform::Application::shared();
    const platform::Window* main = application != nullptr ? application->mainWindow() : nullptr;
    const platform::WindowController* controller = main != nullptr ? main->windowController() : nullptr;
    const double scale = controller != nullptr ? controller->contentScale() : 1.0;
    // Clamped to the range 0.25 to 16: 20 gives 16, 0.1 gives 0.25, and infinity or NaN give 1.
    return std::isfinite(scale) ? std::clamp(scale, 0.25, 16.0) : 1.0;
}

void TOVSymbolsPaletteWindowController::createPaletteItems() {
    // The order is the tag order of kCategoryButtons, whose names and cell indexes assume it.
    paletteItemsArray_ = {
        createItemsForClefs(),         createItemsForKeySignatures(), createItemsForTimeSignatures(),
        createItemsForReharsalMarks(), createItemsForBarlines(),      createItemsForRepeeats(),
        createItemsForDynamics(),      createItemsForOctave(),        createItemsForTempo(),
        createItemsForPush(),          createItemsForArticulation(),  createItemsForDrawingTools()};
}

// Two consecutive codes from TOVSymbolClefG, dropped on a bar view.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForClefs() {
    return inCodeOrder(TOVSymbolClefG, TOVPaletteTypes::SymbolForBarView,
                       {{"G Clef", "clefToon"}, {"F Clef", "clefHeon"}});
}

// Each key states its code, so the order shown need not follow the code order.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForKeySignatures() {
    // C major (a key change that cancels the key before it), the sharp keys, then the flat keys.
    return withCodes(TOVPaletteTypes::SymbolForBarView,
                     {{"C major / A minor", "HenkaNatural", TOVSymbolKeyNatural},
                      {"G major / E minor", "keySharpX1", TOVSymbolKeySharp1},
                      {"D major / B minor", "keySharpX2", TOVSymbolKeySharp2},
                      {"A major / F# minor", "keySharpX3", TOVSymbolKeySharp3},
                      {"E major / C# minor", "keySharpX4", TOVSymbolKeySharp4},
                      {"B major / G# minor", "keySharpX5", TOVSymbolKeySharp5},
                      {"F# major / D# minor", "keySharpX6", TOVSymbolKeySharp6},
                      {"C# major / A# minor", "keySharpX7", TOVSymbolKeySharp7},
                      {"F major / D minor", "keyFlatX1", TOVSymbolKeyFlat1},
                      {"Bb major / G minor", "keyFlatX2", TOVSymbolKeyFlat2},
                      {"Eb major / C minor", "keyFlatX3", TOVSymbolKeyFlat3},
                      {"Ab major / F minor", "keyFlatX4", TOVSymbolKeyFlat4},
                      {"Db major / Bb minor", "keyFlatX5", TOVSymbolKeyFlat5},
                      {"Gb major / Eb minor", "keyFlatX6", TOVSymbolKeyFlat6},
                      {"Cb major / Ab minor", "keyFlatX7", TOVSymbolKeyFlat7}});
}

// The eighth-beat times follow the quarter-beat ones.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForTimeSignatures() {
    // Common time stands beside 4-4 time, not at the end where its code is.
    return withCodes(TOVPaletteTypes::SymbolForBarView, {{"1-4 time", "time1_4", TOVSymbolTime1_4},
                                                         {"2-4 time", "time2_4", TOVSymbolTime2_4},
                                                         {"3-4 time", "time3_4", TOVSymbolTime3_4},
                                                         {"4-4 time", "time4_4", TOVSymbolTime4_4},
                                                         {"C time", "time_c", TOVSymbolTimeCommon},
                                                         {"5-4 time", "time5_4", TOVSymbolTime5_4},
                                                         {"6-4 time", "time6_4", TOVSymbolTime6_4},
                                                         {"7-4 time", "time7_4", TOVSymbolTime7_4},
                                                         {"3-8 time", "time3_8", TOVSymbolTime3_8},
                                                         {"5-8 time", "time5_8", TOVSymbolTime5_8},
                                                         {"6-8 time", "time6_8", TOVSymbolTime6_8},
                                                         {"7-8 time", "time7_8", TOVSymbolTime7_8},
                                                         {"9-8 time", "time9_8", TOVSymbolTime9_8},
                                                         {"12-8 time", "time12_8", TOVSymbolTime12_8}});
}

// Twenty-five consecutive codes from TOVSymbolMarkIntro; this is the largest list, the one the
// grid's 28 cells are sized for.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForReharsalMarks() {
    return inCodeOrder(TOVSymbolMarkIntro, TOVPaletteTypes::SymbolForBarView,
                       {{"Rehearsal Mark - Intro", "rehearsalIntro"},
                        {"Rehearsal Mark - Inter", "rehearsalInter"},
                        {"Rehearsal Mark - Vamp", "rehearsalVamp"},
                        {"Rehearsal Mark - Solo", "rehearsalSolo"},
                        {"Rehearsal Mark - End", "rehearsalEnd"},
                        {"Rehearsal Mark - Verse", "rehearsalVerse"},
                        {"Rehearsal Mark - Chorus", "rehearsalChorus"},
                        {"Rehearsal Mark - A", "rehearsalA"},
                        {"Rehearsal Mark - B", "rehearsalB"},
                        {"Rehearsal Mark - C", "rehearsalC"},
                        {"Rehearsal Mark - D", "rehearsalD"},
                        {"Rehearsal Mark - E", "rehearsalE"},
                        {"Rehearsal Mark - F", "rehearsalF"},
                        {"Rehearsal Mark - G", "rehearsalG"},
                        {"Rehearsal Mark - H", "rehearsalH"},
                        {"Rehearsal Mark - I", "rehearsalI"},
                        {"Rehearsal Mark - J", "rehearsalJ"},
                        {"Rehearsal Mark - 1", "rehearsal1"},
                        {"Rehearsal Mark - 2", "rehearsal2"},
                        {"Rehearsal Mark - 3", "rehearsal3"},
                        {"Rehearsal Mark - 4", "rehearsal4"},
                        {"Rehearsal Mark - 5", "rehearsal5"},
                        {"Rehearsal Mark - 6", "rehearsal6"},
                        {"Rehearsal Mark - 7", "rehearsal7"},
                        {"Rehearsal Mark - 8", "rehearsal8"}});
}

// The only list dropped on a barline view: eight consecutive codes from TOVBarlineSingle.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForBarlines() {
    return inCodeOrder(TOVBarlineSingle, TOVPaletteTypes::SymbolForBarlineView,
                       {{"Single Bar", "barlinesSingle"},
                        {"Dotted Bar", "barlinesDotted"},
                        {"Grate Double Bar", "barlinesGrateDouble"},
                        {"Double Bar", "barlinesDouble"},
                        {"Repeat Mark - Left", "barlinesRepeatLeft"},
                        {"Repeat Mark - Right", "barlinesRepeatRight"},
                        {"Repeat Mark - Both", "barlinesRepeatBoth"},
                        {"Non-visible Barline", "barlinesTransparent"}});
}

TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForRepeeats() {
    // Volta and bis offer their openings only: their closings are placed with them.
    return withCodes(TOVPaletteTypes::SymbolForBarView,
                     {{"Da Capo", "repeatDaCapo", TOVSymbolDaCapo},
                      {"Dal Segno", "repeatDalSegno", TOVSymbolDalSegno},
                      {"Bis", "repeatBis", TOVSymbolBisBegin},
                      {"Fine", "repeatFine", TOVSymbolFine},
                      {"To Coda", "repeatToCoda", TOVSymbolToCoda},
                      {"Coda", "repeatCoda", TOVSymbolCoda},
                      {"Segno", "repeatSegno", TOVSymbolSegno},
                      {"Volta", "repeatVoltaSingle", TOVSymbolVoltaBegin},
                      {"Straight", "repeatStraight", TOVSymbolStraight},
                      {"Repeat", "repeatRepeat2", TOVSymbolRepeatTimes},
                      {"Simile", "repeatSimile", TOVSymbolSimile},
                      {"Tacet", "repeatTacet", TOVSymbolTacet},
                      {"Long rest", "repeatLongRests", TOVSymbolLongRest},
                      {"Repeat previous bar", "repeatPrevBar", TOVSymbolRepeatPrevBar1},
                      {"Repeat previous 2 bars", "repeatPrev2Bar", TOVSymbolRepeatPrevBar2},
                      {"Repeat previous 4 bars", "repeatPrev4Bar", TOVSymbolRepeatPrevBar4}});
}

// The two Sforzando items share a label but differ in icon and code: the first is base + 9, the
// second base + 10.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForDynamics() {
    return inCodeOrder(TOVSymbolDynamicsFFF, TOVPaletteTypes::SymbolForBarView,
                       {{"Fortississimo", "dynamicsFFF"},
                        {"Fortissimo", "dynamicsFF"},
                        {"Forte", "dynamicsF"},
                        {"Mezzo forte", "dynamicsMF"},
                        {"Pianississimo", "dynamicsPPP"},
                        {"Pianissimo", "dynamicsPP"},
                        {"Piano", "dynamicsP"},
                        {"Mezzo piano", "dynamicsMP"},
                        {"Fortepiano", "dynamicsFP"},
                        {"Sforzando", "dynamicsSF"},
                        {"Sforzando", "dynamicsSFZ"},
                        {"Forzando", "dynamicsFZ"},
                        {"Crescendo", "dynamicsCrescendo"},
                        {"Decrescendo", "dynamicsDecrescendo"}});
}

// Four consecutive codes from TOVSymbolOctave8va.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForOctave() {
    return inCodeOrder(TOVSymbolOctave8va, TOVPaletteTypes::SymbolForBarView,
                       {{"8va", "octave8va"},
                        {"8va bassa", "octave8vaBassa"},
                        {"15ma", "octave15ma"},
                        {"15ma bassa", "octave15maBassa"}});
}

// Nine consecutive codes from TOVSymbolRit, with the two shuffles last.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForTempo() {
    return inCodeOrder(TOVSymbolRit, TOVPaletteTypes::SymbolForBarView,
                       {{"Rit", "tempoRit"},
                        {"Poco rit", "tempoPocoRit"},
                        {"Accel", "tempoAccel"},
                        {"Poco accel", "tempoPocoAccel"},
                        {"A tempo", "tempoATempo"},
                        {"Rubato", "tempoRubato"},
                        {"Speed", "tempoSpeed"},
                        {"Shuffle 8th", "shuffle8"},
                        {"Shuffle 16th", "shuffle16"}});
}

// Two consecutive codes from TOVSymbolPush8.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForPush() {
    return inCodeOrder(TOVSymbolPush8, TOVPaletteTypes::SymbolForBarView,
                       {{"Push 8th", "push8"}, {"Push 16th", "push16"}});
}

// Articulations are dropped on a note view: seven consecutive codes from TOVSymbolTenuto.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForArticulation() {
    return inCodeOrder(TOVSymbolTenuto, TOVPaletteTypes::SymbolForNoteView,
                       {{"Tenuto", "ArticulationTenuto"},
                        {"Staccato", "ArticulationStaccato"},
                        {"Fermata", "ArticulationFermata"},
                        {"Accento", "ArticulationAccento"},
                        {"Marcato", "ArticulationMarcato"},
                        {"Arpeggio", "ArticulationS"},
                        {"Slur", "ArticulationSlur"}});
}

// These are also note-view items; the free text carries the base code and the line carries base +
// 3.
TOVPaletteItems TOVSymbolsPaletteWindowController::createItemsForDrawingTools() {
    return inCodeOrder(TOVToolFreeText, TOVPaletteTypes::SymbolForNoteView,
                       {{"Free text", "drawingToolsText"},
                        {"Arrow", "drawingToolsArrow"},
                        {"Wave", "drawingToolsWave"},
                        {"Line", "drawingToolsLine"}});
}
