// Real drags from the notes palette onto bar views in a window: the grid of an empty bar, the empty
// stretches of a bar with notes, the note-head preview, harmony tones and what each drop asks of the
// controller.

#include "AllGlyphs.h"
#include "BoundEditorFixture.h"
#include "EditorInWindow.h"
#include "EditorViewLookups.h"
#include "FakeLayoutController.h"

#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNotePreview.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/ViewHost.h"
#include "support/LayoutBuilder.h"
#include "support/RealDrag.h"
#include "support/SongBuilder.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

using platform::Point;
using platform::Rect;
using tovtest::LineSpec;
using tovtest::PageSpec;

namespace {

// Each drag item is a rhythm group joined to a length by TOVUnitTypeOf, and the controller log
// names items by their decimal value, so expectations build their strings with std::to_string of
// these constants.
constexpr std::int32_t kQuarter = TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthQuarter);
constexpr std::int32_t kEighth = TOVUnitTypeOf(TOVUnitGroupNote, TOVLength8th);
constexpr std::int32_t kHalf = TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthHalf);
constexpr std::int32_t kQuarterRest = TOVUnitTypeOf(TOVUnitGroupRest, TOVLengthQuarter);
// The two tuplet items carry a quarter's length: their requests below ask for 240 ticks, the same
// as a quarter note.
constexpr std::int32_t kTripletOfEighths = TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthQuarter);
constexpr std::int32_t kSextupletOfSixteenths = TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthQuarter);
// The harmony tone and the beat slash are plain note items, not built from a group and a length.
constexpr std::int32_t kHarmonyTone = TOVNoteItemHarmonyTone;
constexpr std::int32_t kBeatSlash = TOVNoteItemBeatSlash;

// What a bar view showed right after the drag entered it: the controller hears of the drag only then.
struct Hover {
    // The bar view that took the drag; every other field is read from it at that moment.
    TOVEditorBarView* bar = nullptr;
    // Copies, not references: once the drag leaves or drops, the bar empties these arrays, and the
    // tests read them afterwards.
    std::vector<TOVNoteGridCell> grid;
    std::vector<TOVNoteDropAreaCell> areas;
    std::optional<TOVNoteDropAreaCell> harmonyArea;
    // Index into grid, or empty when no column took the item; it is set only when the hovering
    // item is accepted there.
    std::optional<std::size_t> activeGrid;
    std::optional<std::size_t> activeArea;
    bool preview = false;
    bool previewInEditor = false;
    // Preview fields stay at their defaults when the bar showed no head.
    std::int64_t previewLevel = 0;
    std::uint64_t previewX = 0;
    // The preview's frame moved from editor coordinates into the bar view's, with its size
    // unchanged.
    Rect previewFrameInBar;
    bool dropTarget = false;
    // No other bar view still shows an aid.
    bool othersClear = true;
};

// Takes a snapshot of a bar view the moment a palette drag enters it, since by the time the drag
// ends the bar has cleared every aid.
class HoverRecordingController : public layouttest::FakeLayoutController {
public:
    std::vector<Hover> hovers;
    // Runs after the snapshot is stored, so a caller can grab the window while the aids are still
    // drawn.
    std::function<void(TOVEditorBarView*)> whenEntered;
    // What the bars said of the hovering item, in order.
    std::vector<TOVNoteDropRefusal> refusals;

    // Appends each refusal as it is reported, so a path that crosses several places yields one
    // entry per reported change, in order.
    void layoutViewNotePaletteDragRefusalDidChange(platform::View*, std::int32_t,
                                                   TOVNoteDropRefusal refusal) override {
        refusals.push_back(refusal);
    }

    void layoutViewNotePaletteDragEnteredDraggingInfo(platform::View* view, std::int32_t item,
                                                      const platform::DraggingInfo& info) override {
        // The fake's own handling runs before anything else, so what it keeps of the entry is
        // there whether or not the view is a bar.
        FakeLayoutController::layoutViewNotePaletteDragEnteredDraggingInfo(view, item, info);
        // Only bar views are recorded; an entry reported by any other view leaves hovers
        // unchanged.
        auto* bar = dynamic_cast<TOVEditorBarView*>(view);
        if (bar == nullptr) {
            return;
        }
        Hover h;
        h.bar = bar;
        h.grid = bar->gridCellArray();
        h.areas = bar->noteDropAreaCellArray();
        h.harmonyArea = bar->harmonyDropAreaCell();
        // The active cell is a pointer into the bar's own array, so its offset from data() is its
        // index: a pointer to the fifth cell gives 4. This holds only while the array is
        // unchanged, which is why it is taken here.
        if (bar->activeGridCell() != nullptr) {
            h.activeGrid = static_cast<std::size_t>(bar->activeGridCell() - bar->gridCellArray().data());
        }
        if (bar->activeNoteDropAreaCell() != nullptr) {
            h.activeArea =
                static_cast<std::size_t>(bar->activeNoteDropAreaCell() - bar->noteDropAreaCellArray().data());
        }
        // The preview counts only if it is a direct subview of the editor view itself.
        if (const auto& preview = bar->notePreview()) {
            h.preview = true;
            h.previewInEditor = preview->superview() == editor;
            h.previewLevel = preview->level();
            h.previewX = preview->x();
            h.previewFrameInBar =
                Rect(bar->convertPointFromView(preview->frame().origin, editor), preview->frame().size);
        }
        h.dropTarget = bar->dropTarget();
        // Walks every bar view of every line of every page; one still holding grid cells, drop
        // areas or a preview marks the snapshot as not clear.
        for (const auto& page : editor->pageViewArray()) {
            for (const auto& line : page->lineViewArray()) {
                for (const auto& other : line->barViewArray()) {
                    if (other.get() != bar &&
                        (!other->gridCellArray().empty() || !other->noteDropAreaCellArray().empty() ||
                         other->notePreview())) {
                        h.othersClear = false;
                    }
                }
            }
        }
        hovers.push_back(h);
        // Called after push_back, so the hook already finds this entry at the back of hovers.
        if (whenEntered) {
            whenEntered(bar);
        }
    }
};

// Two lines of two bars each (bars 0 and 1, then 2 and 3) in a window, with the built-in note glyphs.
class BarNotePaletteDropTest : public ::testing::Test {
protected:
    // Binds the document to the editor view through the recording controller, then shows the
    // editor in the host window.
    void SetUp() override {
        document = layouttest::bindEditor(*editor, controller, *context,
                                          {PageSpec{10, {LineSpec{2, 2, false}, LineSpec{2, 2, false}}}});
        ASSERT_TRUE(layouttest::showInHost(host, editor, 600, 480));
        // Emptied so that what binding and showing reported does not open every test's expected
        // log.
        controller.log.clear();
    }
    void TearDown() override {
        // The document is detached before the services are replaced by an empty set, so the editor
        // view no longer asks for glyphs when they are gone.
        editor->setDocData(nullptr);
        TOVUtils::registerServices({});
    }

    TOVEditorBarView* barView(std::uint64_t num) const { return layouttest::barViewNumbered(*editor, num); }
    // Notes written into the bar and shown, as the controller does after an edit.
    Note* melo(std::uint64_t num, std::uint64_t from, std::uint64_t length, std::int64_t level = 0) {
        // Writes the note into the model, then shows it; level is the head's staff level and
        // defaults to 0.
        return shown(
            num, tovtest::findBar(document, num)->createNewSingleMeloFromLengthLevel(from, length, level));
    }
    Note* rest(std::uint64_t num, std::uint64_t from, std::uint64_t length) {
        return shown(num, tovtest::findBar(document, num)->createNewSingleRestFromLength(from, length));
    }
    Note* slash(std::uint64_t num, std::uint64_t from, std::uint64_t length) {
        return shown(num, tovtest::findBar(document, num)->createNewSingleSlashFromLength(from, length));
    }
    // Pending changes are processed before the note views are rebuilt, so the bar view builds from
    // the model with the new note in it; the note is handed back for further use.
    Note* shown(std::uint64_t num, Note* note) {
        context->processPendingChanges();
        barView(num)->recreateAllNoteViews();
        return note;
    }

    // Where the pointer really is when sent to the point of the bar view: the window takes whole pixels.
    uitest::PointerAt pointerAt(const TOVEditorBarView* bar, Point inBar) {
        // A null view converts into the host's coordinates; rounding there gives the point the
        // window will really report, which inBar turns back into the bar view's coordinates.
        const Point inHost = bar->convertPointToView(inBar, nullptr);
        return {&host, QPointF(std::round(inHost.x), std::round(inHost.y))};
    }
    static Point inBar(const TOVEditorBarView* bar, const uitest::PointerAt& p) {
        return bar->convertPointFromView(Point{p.at.x(), p.at.y()}, nullptr);
    }
    // The y of the level's line or space in the bar view: a pointer rounded to whole pixels stays on it.
    double yAtLevel(const TOVEditorBarView* bar, std::int64_t level) const {
        return bar->posYFromToneLevel(level);
    }
    // The level of the line or space nearest to the point: the step a head held there stands on.
    static std::int64_t stepNearest(const TOVEditorBarView* bar, const uitest::PointerAt& p) {
        // Scans levels -40 to 40 for the one whose y lies closest to the pointer, starting from 0;
        // on a tie the level found first stays, and a point beyond the scanned range reports the
        // nearest end of it.
        const double y = inBar(bar, p).y;
        std::int64_t best = 0;
        for (std::int64_t level = -40; level <= 40; ++level) {
            if (std::abs(bar->posYFromToneLevel(level) - y) < std::abs(bar->posYFromToneLevel(best) - y)) {
                best = level;
            }
        }
        return best;
    }

    // Drags the palette item from a palette window beside this one along the points; the button comes up at
    // the last, or, with leave, the drag ends outside every window. Answers what the palette heard.
    platform::DragOperation dragAlong(std::int32_t item, std::vector<uitest::PointerAt> path,
                                      bool leave = false) {
        // The drag carries two types: the marker that bar views accept from the notes palette, and
        // the item number archived into bytes.
        platform::DraggingInfo info;
        info.addType(TOVPaletteTypes::NoteForBarView);
        const auto bytes = platform::KeyedArchiver::archivedDataWithRootNumber(item);
        info.addType(TOVPaletteTypes::ItemType, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<qsizetype>(bytes.size())));
        // A last point 40 pixels left of the host lies outside every window, so the drag is
        // dropped nowhere and the palette hears no operation.
        if (leave) {
            path.push_back({&host, QPointF(-40, 50)});
        }
        // The palette window stands 20 pixels right of the host; the drag starts at its middle and
        // first moves past the drag distance so a drag really begins.
        uitest::DragSourceWindow palette(info, QPoint(host.frameGeometry().right() + 20, 40));
        drag.dragAlong(palette.middle(), palette.pastDragDistance(), std::move(path));
        // Exactly one drag per call; the returned value is the operation reported back to the
        // palette's view.
        EXPECT_EQ(palette.view->drags, 1);
        return palette.view->result;
    }
    std::vector<TOVNotePreview*> previewsInEditor() const {
        return layouttest::viewsInEditor<TOVNotePreview>(*editor);
    }
    // The middle of the grid column at the tick, at the level.
    uitest::PointerAt atGridTick(TOVEditorBarView* bar, std::uint64_t tick, std::int64_t level) {
        // One column per 30 ticks: a 4/4 bar of 960 ticks gives 32 columns, a 6/8 bar of 720 ticks
        // 24, and the pointer goes to the middle of the tick's column.
        const double column =
            bar->rectangleNotesArea().width() / static_cast<double>(bar->totalRhythmLength() / 30);
        return pointerAt(bar, {bar->posXFromNoteX(tick) + column / 2, yAtLevel(bar, level)});
    }
    // After any drag, dropped or left, the bar must hold no grid, stretch, harmony area, harmony
    // target, preview or active cell, and the editor view must hold no preview.
    void expectNoAidsLeft(TOVEditorBarView* bar) {
        EXPECT_TRUE(bar->gridCellArray().empty());
        EXPECT_TRUE(bar->noteDropAreaCellArray().empty());
        EXPECT_FALSE(bar->harmonyDropAreaCell());
        EXPECT_EQ(bar->harmonyDropTargetUnitCell(), nullptr);
        EXPECT_EQ(bar->notePreview(), nullptr);
        EXPECT_EQ(bar->activeGridCell(), nullptr);
        EXPECT_EQ(bar->activeNoteDropAreaCell(), nullptr);
        EXPECT_FALSE(bar->dropTarget());
        EXPECT_TRUE(previewsInEditor().empty());
    }

    // Members are destroyed in reverse order: the host and drag first, then the editor view, then
    // the controller and context, and the glyphs last.
    layouttest::NoteGlyphs glyphs;
    std::unique_ptr<platform::ManagedObjectContext> context = tovtest::makeSongContext();
    HoverRecordingController controller;
    std::shared_ptr<TOVEditorView> editor = std::make_shared<TOVEditorView>(Rect(0, 0, 595, 900));
    Document* document = nullptr;
    platform::ViewHost host;
    uitest::RealDrag drag;
};

TEST_F(BarNotePaletteDropTest, AnEmptyBarShowsAColumnPer30TicksMarkedByItsBeat) {
    // Bar 3 becomes 6/8, and its views are rebuilt so the grid below follows the new length.
    TOVEditorBarView* sixEight = barView(3);
    sixEight->bar()->setTimeType(TOVSymbolTime6_8);
    sixEight->recreateAllSubViews();
    // Columns default to 10 high; with odd every odd column gets that height; then at15 and at20
    // are applied, so 20 wins where both name a column.
    auto heights = [](std::size_t n, std::vector<std::size_t> at20, std::vector<std::size_t> at15,
                      std::optional<double> odd) {
        std::vector<double> h(n, 10.0);
        for (std::size_t i = 1; odd && i < n; i += 2) {
            h[i] = *odd;
        }
        for (std::size_t i : at15) {
            h[i] = 15.0;
        }
        for (std::size_t i : at20) {
            h[i] = 20.0;
        }
        return h;
    };
    struct Case {
        std::uint64_t bar;
        std::vector<double> heights;
    };
    // In 4/4, columns 0, 8, 16 and 24 (ticks 0, 240, 480, 720) stand 20 high and those at 120,
    // 360, 600 and 840 ticks 15; 6/8 has three of each and 8-high odd columns.
    const Case cases[] = {
        {1, heights(32, {0, 8, 16, 24}, {4, 12, 20, 28}, std::nullopt)},
        {3, heights(24, {0, 8, 16}, {4, 12, 20}, 8.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        controller.hovers.clear();
        TOVEditorBarView* bar = barView(c.bar);
        // The drag enters at column 0 and then leaves the window, so nothing is dropped and the
        // snapshot alone holds the grid.
        EXPECT_EQ(dragAlong(kQuarter, {atGridTick(bar, 0, 0)}, true), platform::DragOperationNone);
        ASSERT_EQ(controller.hovers.size(), 1u);
        const Hover& h = controller.hovers.front();
        ASSERT_EQ(h.grid.size(), c.heights.size());
        const Rect notes = bar->rectangleNotesArea();
        // Columns share the notes area evenly, each reaching from the bar's top through its full
        // height.
        const double width = notes.width() / static_cast<double>(c.heights.size());
        for (std::size_t i = 0; i < h.grid.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(h.grid[i].gridHeight(), c.heights[i]);
            // A column's x is its start in ticks, 30 per column.
            EXPECT_EQ(h.grid[i].x(), 30 * i);
            EXPECT_NEAR(h.grid[i].frame().x(), notes.x() + static_cast<double>(i) * width, 1e-9);
            EXPECT_NEAR(h.grid[i].frame().width(), width, 1e-9);
            EXPECT_DOUBLE_EQ(h.grid[i].frame().y(), 0.0);
            EXPECT_DOUBLE_EQ(h.grid[i].frame().height(), bar->frame().height());
            EXPECT_EQ(h.grid[i].barView(), bar);
        }
        // The first column took the quarter; the drag then left the window and took the grid along.
        EXPECT_EQ(h.activeGrid, std::optional<std::size_t>(0));
        EXPECT_TRUE(h.grid[0].active());
        expectNoAidsLeft(bar);
    }
}

TEST_F(BarNotePaletteDropTest, ABarWithNotesOffersItsEmptyStretches) {
    // Notes at 0 to 240 and 480 to 720 leave two stretches of 240 ticks: 240 to 480 and 720 to
    // 960.
    melo(1, 0, 240);
    melo(1, 480, 240);
    TOVEditorBarView* bar = barView(1);
    const double pitch = bar->xPitchPerLength();
    const double midY = bar->posYLevel0();
    // The pointer is on tick 840, inside the second stretch, at the level-0 y.
    EXPECT_EQ(dragAlong(kQuarter, {pointerAt(bar, {bar->posXFromNoteX(840), midY})}, true),
              platform::DragOperationNone);
    ASSERT_EQ(controller.hovers.size(), 1u);
    const Hover& h = controller.hovers.front();
    EXPECT_TRUE(h.grid.empty());
    ASSERT_EQ(h.areas.size(), 2u);
    const double height = bar->frame().height();
    const std::uint64_t starts[] = {240, 720};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.areas[i].x(), starts[i]);
        EXPECT_EQ(h.areas[i].length(), 240u);
        EXPECT_NEAR(h.areas[i].frame().x(), bar->posXFromNoteX(starts[i]), 1e-9);
        EXPECT_NEAR(h.areas[i].frame().width(), 240 * pitch, 1e-9);
        // Each stretch is inset 4 points from the bar's top and bottom.
        EXPECT_DOUBLE_EQ(h.areas[i].frame().y(), 4.0);
        EXPECT_DOUBLE_EQ(h.areas[i].frame().height(), height - 8.0);
    }
    // The pointer was over the second stretch; the head stands at its start.
    EXPECT_EQ(h.activeArea, std::optional<std::size_t>(1));
    ASSERT_TRUE(h.preview);
    EXPECT_EQ(h.previewX, 720u);
    EXPECT_NEAR(h.previewFrameInBar.x(), bar->posXFromNoteX(720), 1e-9);
    expectNoAidsLeft(bar);
}

// A damaged file may hold notes that overlap: they leave no stretch between them, and a note lying inside
// an earlier one does not open one there either.
TEST_F(BarNotePaletteDropTest, OverlappingNotesOpenNoStretch) {
    // The second note is made at 480 and then moved to 120, so it lies inside the first note (0 to
    // 480); the third covers 600 to 720.
    melo(1, 0, 480);
    Note* inside = melo(1, 480, 120);
    melo(1, 600, 120);
    inside->firstUnit()->setTiming(120);
    // The moved timing is processed before the note views are rebuilt from it.
    context->processPendingChanges();
    TOVEditorBarView* bar = barView(1);
    bar->recreateAllNoteViews();
    EXPECT_EQ(dragAlong(kQuarter, {pointerAt(bar, {bar->posXFromNoteX(840), yAtLevel(bar, -4)})}, true),
              platform::DragOperationNone);
    ASSERT_EQ(controller.hovers.size(), 1u);
    const Hover& h = controller.hovers.front();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> stretches;
    for (const TOVNoteDropAreaCell& area : h.areas) {
        stretches.emplace_back(area.x(), area.length());
        // Every stretch stays within the notes area, whatever the overlap.
        EXPECT_GE(area.frame().x(), bar->rectangleNotesArea().x());
        EXPECT_LE(area.frame().maxX(), bar->rectangleNotesArea().maxX() + 1e-9);
    }
    // Open are only 480 to 600 between the first note's end and the third note, and 720 to the
    // bar's end at 960.
    EXPECT_EQ(stretches, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{480, 120}, {720, 240}}));
}

TEST_F(BarNotePaletteDropTest, AValueFitsAStretchOnlyWhenItIsNoLongerAndLandsAtItsStart) {
    // A stretch of an eighth (240 to 360) and one of a half (480 to 960).
    melo(1, 0, 240);
    melo(1, 360, 120);
    TOVEditorBarView* bar = barView(1);
    struct Case {
        std::int32_t item;
        std::uint64_t from, to;
        double where; // 0 the stretch's left edge, 1 its right edge
        std::string request;
    };
    const Case cases[] = {
        {kQuarter, 240, 360, 0.5, ""},
        {kEighth, 240, 360, 0.5, "melo at 240 length 120"},
        {kQuarter, 480, 960, 0.1, "melo at 480 length 240"},
        {kQuarter, 480, 960, 0.5, "melo at 480 length 240"},
        {kQuarter, 480, 960, 0.95, "melo at 480 length 240"},
        {kQuarterRest, 240, 360, 0.5, ""},
        {kQuarterRest, 480, 960, 0.9, "rest at 480 length 240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.from << " " << c.where);
        controller.log.clear();
        controller.hovers.clear();
        // The pointer goes to the given fraction of the stretch's width: 0.95 in the half stretch
        // is 480 + 0.95 × 480 = 936 ticks, yet the quarter still lands at 480.
        const double x = bar->posXFromNoteX(c.from) +
                         c.where * static_cast<double>(c.to - c.from) * bar->xPitchPerLength();
        const uitest::PointerAt at = pointerAt(bar, {x, yAtLevel(bar, -4)});
        // The level is read from the rounded pointer, so the expected request names the level the
        // bar really sees.
        const std::int64_t level = stepNearest(bar, at);
        const bool accepted = !c.request.empty();
        // The last point is given twice: the button comes up where the pointer has already stood
        // once.
        EXPECT_EQ(dragAlong(c.item, {at, at}),
                  accepted ? platform::DragOperationCopy : platform::DragOperationNone);
        ASSERT_EQ(controller.hovers.size(), 1u);
        EXPECT_EQ(controller.hovers[0].activeArea.has_value(), accepted);
        const std::string entered = "note entered " + std::to_string(c.item);
        std::vector<std::string> expected{entered, "note exited " + std::to_string(c.item)};
        if (accepted) {
            // Only items of the note group add a level to their request; a rest's request ends at
            // its length.
            const bool melody = (c.item & TOVUnitGroupMask) == TOVUnitGroupNote;
            expected = {entered, c.request + (melody ? " level " + std::to_string(level) : ""),
                        "note performed " + std::to_string(c.item)};
        }
        EXPECT_EQ(controller.log, expected);
        expectNoAidsLeft(bar);
    }
}

TEST_F(BarNotePaletteDropTest, EveryRhythmGroupAsksTheControllerAndOtherItemsAreRefused) {
    TOVEditorBarView* bar = barView(1);
    // The middle of the column at tick 240, on level 3; the assertion checks that rounding to
    // pixels kept it there.
    const uitest::PointerAt onBeat2 = atGridTick(bar, 240, 3);
    const std::int64_t level = stepNearest(bar, onBeat2);
    ASSERT_EQ(level, 3);
    // Tick 30 is the second column, off every beat.
    const uitest::PointerAt offBeat = atGridTick(bar, 30, 3);
    struct Case {
        std::int32_t item;
        uitest::PointerAt at;
        std::string request; // empty: refused
        bool preview;
    };
    const Case cases[] = {
        {kQuarter, onBeat2, "melo at 240 length 240 level 3", true},
        {kQuarterRest, onBeat2, "rest at 240 length 240", false},
        {kTripletOfEighths, onBeat2, "triplet at 240 length 240 level 3", true},
        {kSextupletOfSixteenths, onBeat2, "sextuplet at 240 length 240 level 3", true},
        {kBeatSlash, onBeat2, "beat slash at 240", false},
        // Any value may start off the beat, a tuplet or a beat slash only on it.
        {kQuarter, offBeat, "melo at 30 length 240 level 3", true},
        {kTripletOfEighths, offBeat, "", false},
        {kBeatSlash, offBeat, "", false},
        // Groups and items the bar does not take.
        {TOVUnitTypeOf(0x40000, TOVLengthQuarter), onBeat2, "", false},
        {TOVUnitTypeOf(0x60000, TOVLengthQuarter), onBeat2, "", false},
        {TOVUnitTypeOf(0x80000, TOVLengthQuarter), onBeat2, "", false},
        {TOVNoteItemTie, onBeat2, "", false},
        {TOVNoteItemSharp, onBeat2, "", false},
        {TOVNoteItemDoubleFlat, onBeat2, "", false},
    };
    // Each case starts from an empty log and no snapshots, so every expectation covers this drag
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.item << std::dec << " " << c.request);
        controller.log.clear();
        controller.hovers.clear();
        const bool accepted = !c.request.empty();
        EXPECT_EQ(dragAlong(c.item, {c.at, c.at}),
                  accepted ? platform::DragOperationCopy : platform::DragOperationNone);
        const std::string item = std::to_string(c.item);
        const std::vector<std::string> expected =
            accepted ? std::vector<std::string>{"note entered " + item, c.request, "note performed " + item}
                     : std::vector<std::string>{"note entered " + item, "note exited " + item};
        EXPECT_EQ(controller.log, expected);
        ASSERT_EQ(controller.hovers.size(), 1u);
        const Hover& h = controller.hovers[0];
        // Only the melodic items show a head: the note and both tuplets; a rest or a beat slash
        // shows none.
        EXPECT_EQ(h.preview, c.preview);
        EXPECT_EQ(h.previewInEditor, c.preview);
        if (c.preview) {
            EXPECT_EQ(h.previewLevel, 3);
            // The head (1.0 inside the preview) stands on the active column's line; the preview keeps
            // the column's index.
            ASSERT_TRUE(h.activeGrid);
            EXPECT_NEAR(h.previewFrameInBar.x() + 1.0, h.grid[*h.activeGrid].frame().x(), 1e-9);
            EXPECT_EQ(h.previewX, *h.activeGrid);
            // From above the head down to the middle line.
            EXPECT_NEAR(h.previewFrameInBar.y(), bar->posYFromToneLevel(3) - TOVLevelPitch, 1e-9);
            EXPECT_NEAR(h.previewFrameInBar.height(), 4 * TOVLevelPitch, 1e-9);
        }
        // A column is active exactly when the item is accepted there.
        EXPECT_EQ(h.activeGrid.has_value(), accepted);
        expectNoAidsLeft(bar);
    }
}

// Between the notes area and a barline the pointer still means the bar's first or last place; where the
// bar has no room for the value the controller is told why, once for each change along the path.
TEST_F(BarNotePaletteDropTest, TheMarginsTakeTheBarsEndsAndARefusalSaysWhy) {
    using R = TOVNoteDropRefusal;
    TOVEditorBarView* bar = barView(1);
    // The right and left edges of the notes area; the assertions make sure points 3 right and 2
    // left of them still lie inside the bar view.
    const double right = bar->rectangleNotesArea().maxX();
    const double left = bar->rectangleNotesArea().x();
    ASSERT_LT(right + 3, bar->bounds().width());
    ASSERT_GT(left, 2.0);
    const auto at = [&](double x) { return pointerAt(bar, {x, yAtLevel(bar, 1)}); };
    // Two points right of the tick's x, so rounding the pointer to pixels does not carry it into
    // the column before.
    const auto tick = [&](std::uint64_t t) { return at(bar->posXFromNoteX(t) + 2); };
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> notes; // in bar 1: from, length
        bool noteInNextBar;
        std::int32_t item;
        std::vector<uitest::PointerAt> path;
        std::vector<R> told;
        std::string request; // empty: refused at the last point
    };
    // Worked cases: in an empty bar an eighth in the right margin starts at the last column, 930,
    // and runs on into bar 2, which is empty and so takes it; a half at 900 where bar 2 has a note
    // at 0 is refused instead.
    const Case cases[] = {
        {"a quarter in the right margin takes the last beat",
         {{0, 720}},
         false,
         kQuarter,
         {at(right + 3)},
         {},
         "melo at 720 length 240 level 1"},
        {"and in an empty bar the last column",
         {},
         false,
         kEighth,
         {at(right + 3)},
         {},
         "melo at 930 length 120 level 1"},
        {"a quarter in the left margin takes the first column",
         {},
         false,
         kQuarter,
         {at(left - 2)},
         {},
         "melo at 0 length 240 level 1"},
        {"the left margin before a note means no stretch",
         {{0, 240}},
         false,
         kQuarter,
         {at(left - 2)},
         {R::NoteInTheWay},
         ""},
        {"a half has no room on the last beat",
         {{0, 720}},
         false,
         kHalf,
         {at(right + 3)},
         {R::LongerThanSpace},
         ""},
        {"a full bar", {{0, 960}}, false, kQuarter, {tick(480)}, {R::BarFull}, ""},
        {"over a note, then a stretch, then the note",
         {{0, 240}, {480, 480}},
         false,
         kQuarter,
         {tick(600), tick(240), tick(600)},
         {R::NoteInTheWay, R::None, R::NoteInTheWay},
         ""},
        {"running on into the next bar's note", {}, true, kHalf, {tick(900)}, {R::RunsIntoNextBar}, ""},
        {"a triplet ending past the bar", {}, false, kTripletOfEighths, {tick(840)}, {R::EndsPastBar}, ""},
        {"a triplet off the beat", {}, false, kTripletOfEighths, {tick(30)}, {R::NotOnBeat}, ""},
        {"a beat slash off the beat", {}, false, kBeatSlash, {tick(120)}, {R::NotOnBeat}, ""},
    };
    // Bars 1 and 2 start each case empty: the cleanup at the end of the loop removes every note
    // the case added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [from, length] : c.notes) {
            melo(1, from, length);
        }
        if (c.noteInNextBar) {
            melo(2, 0, 240);
        }
        controller.log.clear();
        controller.refusals.clear();
        std::vector<uitest::PointerAt> path = c.path;
        // The last point repeated, so the button comes up where the pointer has already stood.
        path.push_back(path.back());
        const bool accepted = !c.request.empty();
        EXPECT_EQ(dragAlong(c.item, path),
                  accepted ? platform::DragOperationCopy : platform::DragOperationNone);
        // Along the path over a note, a stretch and the note again, the reports are the note in
        // the way, none, then the note in the way once more.
        EXPECT_EQ(controller.refusals, c.told);
        const std::string item = std::to_string(c.item);
        EXPECT_EQ(
            controller.log,
            accepted ? (std::vector<std::string>{"note entered " + item, c.request, "note performed " + item})
                     : (std::vector<std::string>{"note entered " + item, "note exited " + item}));
        expectNoAidsLeft(bar);
        for (const std::uint64_t num : {1, 2}) {
            // Notes are removed from the model of both bars and the views rebuilt, so the next
            // case sees empty bars.
            for (Note* note : tovtest::findBar(document, num)->noteArray()) {
                tovtest::findBar(document, num)->removeNote(note);
            }
            barView(num)->recreateAllNoteViews();
        }
    }
}

// The last bar of the song: a value running on past it has nowhere to go.
TEST_F(BarNotePaletteDropTest, AValueRunningPastTheSongsLastBarIsRefusedSayingSo) {
    // Bar 3 has no next bar, so a quarter at 900 would run past 960 with nowhere to continue.
    TOVEditorBarView* last = barView(3);
    ASSERT_EQ(tovtest::findBar(document, 3)->nextBar(), nullptr);
    EXPECT_EQ(dragAlong(kQuarter, {atGridTick(last, 900, 0), atGridTick(last, 900, 0)}),
              platform::DragOperationNone);
    EXPECT_EQ(controller.refusals, std::vector<TOVNoteDropRefusal>{TOVNoteDropRefusal::PastSongEnd});
    // A refused drop writes nothing into the bar.
    EXPECT_TRUE(tovtest::findBar(document, 3)->notes().empty());
}

TEST_F(BarNotePaletteDropTest, AHarmonyToneJoinsOnlyAUnitWithTones) {
    // A melody at level 2 from 0, a rest at 240 and a slash at 480, so each kind of unit sits
    // under its own tick.
    Note* melody = melo(1, 0, 240, 2);
    rest(1, 240, 240);
    slash(1, 480, 240);
    TOVEditorBarView* bar = barView(1);
    ASSERT_EQ(bar->noteViewArray().size(), 3u);
    // A point of the bar below every note view (the note views hand a drag on only in later work) at the
    // x of the unit starting at the tick.
    auto belowUnit = [&](std::uint64_t tick) -> std::optional<uitest::PointerAt> {
        // Finds the note view starting at the tick and takes the middle of its first unit cell's
        // width, in bar coordinates.
        for (const auto& view : bar->noteViewArray()) {
            if (view->note()->timing() != tick) {
                continue;
            }
            const TOVNoteUnitCell* cell = view->unitCellArray().front().get();
            const Rect inBarFrame(bar->convertPointFromView(view->frame().origin, view->superview()),
                                  view->frame().size);
            const double x =
                view->convertPointToView(cell->frame().origin, bar).x + cell->frame().width() / 2;
            // Two points below the note view's bottom, rounded up to a whole point; no point is
            // given if that lies within 1 point of the bar's bottom.
            const double y = std::ceil(inBarFrame.maxY()) + 2;
            if (y >= bar->bounds().height() - 1) {
                return std::nullopt;
            }
            return pointerAt(bar, {x, y});
        }
        return std::nullopt;
    };
    struct Case {
        std::uint64_t tick;
        bool accepted;
    };
    // The rest and the slash come first, so they are refused before the melody gains a tone.
    for (const Case& c : {Case{240, false}, Case{480, false}, Case{0, true}}) {
        SCOPED_TRACE(c.tick);
        controller.log.clear();
        controller.hovers.clear();
        const std::optional<uitest::PointerAt> at = belowUnit(c.tick);
        ASSERT_TRUE(at) << "no room below the note view";
        // Taken before the drag, so a refused drop can be checked to leave the melody's tones as
        // they were.
        const std::size_t tonesBefore = melody->firstUnit()->tones().size();
        EXPECT_EQ(dragAlong(kHarmonyTone, {*at, *at}),
                  c.accepted ? platform::DragOperationCopy : platform::DragOperationNone);
        ASSERT_EQ(controller.hovers.size(), 1u);
        const Hover& h = controller.hovers[0];
        EXPECT_EQ(h.preview, c.accepted);
        // Accepted exactly when the bar made itself the drop target and showed the harmony area
        // and a head.
        EXPECT_EQ(h.dropTarget, c.accepted);
        EXPECT_EQ(h.harmonyArea.has_value(), c.accepted);
        EXPECT_TRUE(h.grid.empty());
        EXPECT_TRUE(h.areas.empty());
        const std::string item = std::to_string(kHarmonyTone);
        if (!c.accepted) {
            EXPECT_EQ(melody->firstUnit()->tones().size(), tonesBefore);
            EXPECT_EQ(controller.log,
                      (std::vector<std::string>{"note entered " + item, "note exited " + item}));
            expectNoAidsLeft(bar);
            continue;
        }
        // The stretch over the unit, and the head at its left edge at the pointer's level.
        const std::shared_ptr<TOVNoteView> view = bar->noteViewFromData(melody);
        // The pointer lies below the note view, so its nearest step is under level -2.
        const std::int64_t level = stepNearest(bar, *at);
        EXPECT_EQ(h.previewLevel, level);
        EXPECT_LT(level, -2);
        // No request line stands between entered and performed, yet the unit gains the tone, as
        // levels shows next.
        EXPECT_EQ(controller.log,
                  (std::vector<std::string>{"note entered " + item, "note performed " + item}));
        std::vector<std::int64_t> levels;
        for (const NoteTone* tone : melody->firstUnit()->toneArray()) {
            levels.push_back(tone->level());
        }
        // The new tone follows the melody's own level 2.
        EXPECT_EQ(levels, (std::vector<std::int64_t>{2, level}));
        // The note view shows both heads now.
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->unitCellArray().size(), 1u);
        EXPECT_EQ(view->unitCellArray().front()->toneCellArray().size(), 2u);
        const double cellLeft =
            view->convertPointToView(view->unitCellArray().front()->frame().origin, bar).x;
        ASSERT_TRUE(h.harmonyArea);
        // The harmony area starts at the unit cell's left edge and, like a stretch, is inset 4
        // points from the bar's top and bottom.
        EXPECT_NEAR(h.harmonyArea->frame().x(), cellLeft, 1e-9);
        EXPECT_DOUBLE_EQ(h.harmonyArea->frame().y(), 4.0);
        EXPECT_DOUBLE_EQ(h.harmonyArea->frame().height(), bar->frame().height() - 8.0);
        EXPECT_TRUE(h.harmonyArea->active());
        EXPECT_NEAR(h.previewFrameInBar.x(), cellLeft, 1e-9);
        expectNoAidsLeft(bar);
    }
}

TEST_F(BarNotePaletteDropTest, AHarmonyToneOnALevelTheUnitHoldsIsRefused) {
    // A half at level 2 that also holds a tone at -4, so the drop below aims at a level the unit
    // already has.
    Note* melody = melo(1, 0, 480, 2);
    melody->firstUnit()->createNewToneWithLevel(-4);
    TOVEditorBarView* bar = barView(1);
    // Rebuilt after the tone was added, so the note view shows both heads before the drag.
    bar->recreateAllSubViews();
    const std::shared_ptr<TOVNoteView> view = bar->noteViewFromData(melody);
    ASSERT_NE(view, nullptr);
    const TOVNoteUnitCell* cell = view->unitCellArray().front().get();
    const double x = view->convertPointToView(cell->frame().origin, bar).x + cell->frame().width() / 2;
    const uitest::PointerAt at = pointerAt(bar, {x, yAtLevel(bar, -4)});
    // Checks that rounding the pointer left it on level -4 before relying on it.
    ASSERT_EQ(stepNearest(bar, at), -4);
    dragAlong(kHarmonyTone, {at, at});
    ASSERT_EQ(controller.hovers.size(), 1u);
    ASSERT_EQ(controller.hovers[0].previewLevel, -4);
    std::vector<std::int64_t> levels;
    for (const NoteTone* tone : melody->firstUnit()->toneArray()) {
        levels.push_back(tone->level());
    }
    // The unit keeps its two tones, with no second tone at -4.
    EXPECT_EQ(levels, (std::vector<std::int64_t>{2, -4}));
    EXPECT_EQ(bar->noteViewFromData(melody)->unitCellArray().front()->toneCellArray().size(), 2u);
    expectNoAidsLeft(bar);
}

TEST_F(BarNotePaletteDropTest, LeavingABarTakesItsAidsAlong) {
    // Bar 2 holds a note from 0 to 480, leaving one stretch; bar 1 stays empty and shows the full
    // grid.
    melo(2, 0, 480);
    TOVEditorBarView* empty = barView(1);
    TOVEditorBarView* withNotes = barView(2);
    // Over the empty bar, on to the bar with notes, then out of the window.
    EXPECT_EQ(dragAlong(kQuarter,
                        {atGridTick(empty, 480, 1),
                         pointerAt(withNotes, {withNotes->posXFromNoteX(720), withNotes->posYLevel0()})},
                        true),
              platform::DragOperationNone);
    // One snapshot per bar entered, in order.
    ASSERT_EQ(controller.hovers.size(), 2u);
    EXPECT_EQ(controller.hovers[0].bar, empty);
    EXPECT_EQ(controller.hovers[0].grid.size(), 32u);
    EXPECT_TRUE(controller.hovers[0].preview);
    EXPECT_EQ(controller.hovers[1].bar, withNotes);
    EXPECT_EQ(controller.hovers[1].areas.size(), 1u);
    EXPECT_TRUE(controller.hovers[1].preview);
    // The first bar had let go of everything before the second took the drag.
    EXPECT_TRUE(controller.hovers[1].othersClear);
    // Each bar reports its own entry and exit; since the drag ends outside, nothing is performed.
    EXPECT_EQ(controller.log, (std::vector<std::string>{"note entered " + std::to_string(kQuarter),
                                                        "note exited " + std::to_string(kQuarter),
                                                        "note entered " + std::to_string(kQuarter),
                                                        "note exited " + std::to_string(kQuarter)}));
    expectNoAidsLeft(empty);
    expectNoAidsLeft(withNotes);
}

// What a musician sees during the drag: the grid over an empty bar with the active column and the head,
// and the empty stretches of a bar with notes. Pictures go where TOVRIN_SHEET_OUT says (a path prefix).
TEST_F(BarNotePaletteDropTest, TheAidsAreDrawnInTheWindowDuringTheDrag) {
    melo(3, 0, 240, 1);
    melo(3, 480, 240, -1);
    // The editor view is made twice as large and its unit square scaled by 2, so each point of the
    // song covers two pixels of the host.
    constexpr double kZoom = 2.0;
    editor->setFrame(Rect(0, 0, 595 * kZoom, 900 * kZoom));
    editor->scaleUnitSquareToSize({kZoom, kZoom});
    struct Seen {
        QImage image;
        Rect barInHost;
    };
    std::vector<Seen> seen;
    // Grabs the host at each bar entry, together with the bar's rectangle in host pixels, since
    // the aids are gone once the drag ends.
    controller.whenEntered = [&](TOVEditorBarView* bar) {
        seen.push_back({host.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                        bar->convertRectToView(bar->bounds(), nullptr)});
    };
    TOVEditorBarView* empty = barView(2);
    TOVEditorBarView* withNotes = barView(3);
    // The bar with notes must lie wholly inside the host, or the grab would miss part of it.
    ASSERT_LT(withNotes->convertRectToView(withNotes->bounds(), nullptr).maxX(), host.width());
    dragAlong(kQuarter,
              {atGridTick(empty, 240, 6),
               pointerAt(withNotes, {withNotes->posXFromNoteX(300), yAtLevel(withNotes, 3)})},
              true);
    ASSERT_EQ(seen.size(), 2u);
    // Pictures are written only when the variable is set: each bar with a 10-pixel margin, and a
    // strip of the empty bar 80 pixels wide from 40 in, magnified four times.
    if (const char* out = std::getenv("TOVRIN_SHEET_OUT")) {
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Rect& r = seen[i].barInHost;
            seen[i]
                .image.copy(int(r.x()) - 10, int(r.y()) - 10, int(r.width()) + 20, int(r.height()) + 20)
                .save(QString::fromLocal8Bit(out) + QString::number(i) + ".png");
        }
        // The head over the empty bar, magnified.
        const Rect& r = seen[0].barInHost;
        seen[0]
            .image.copy(int(r.x()) + 40, int(r.y()), 80, int(r.height()))
            .scaled(320, int(r.height()) * 4)
            .save(QString::fromLocal8Bit(out) + "0-head.png");
    }
    // Converted points are in host pixels, the same as the grabbed image's.
    auto colourAt = [](const QImage& image, Point p) { return image.pixelColor(int(p.x), int(p.y)); };
    // The active column of the empty bar: a blue line through the whole bar, down below the staff.
    {
        const Hover& h = controller.hovers[0];
        ASSERT_TRUE(h.activeGrid);
        const Rect column = h.grid[*h.activeGrid].frame();
        // Six points below the staff's bottom line at the column's left edge: only the active
        // column reaches there.
        const Point below = empty->convertPointToView({column.x(), empty->posY5LinesBottom() + 6}, nullptr);
        const QColor line = colourAt(seen[0].image, below);
        EXPECT_GT(line.blue(), line.red() + 60) << line.name().toStdString();
        // An inactive column only marks its place above the staff: nothing below it.
        const Rect other = h.grid[(*h.activeGrid + 2) % h.grid.size()].frame();
        const Point otherBelow =
            empty->convertPointToView({other.x(), empty->posY5LinesBottom() + 6}, nullptr);
        EXPECT_GT(colourAt(seen[0].image, otherBelow).lightness(), 200);
        // Its head, with the ledger line level 6 needs, is painted.
        const Point head = empty->convertPointToView(
            {h.previewFrameInBar.x() + 1.0 + 3.0, h.previewFrameInBar.y() + TOVLevelPitch}, nullptr);
        EXPECT_LT(colourAt(seen[0].image, head).lightness(), 200);
    }
    // The stretch after the first note of the other bar: a pale green fill.
    {
        const Hover& h = controller.hovers[1];
        // Bar 3's notes at 0 to 240 and 480 to 720 leave stretches at 240 and 720; the first is
        // examined.
        ASSERT_EQ(h.areas.size(), 2u);
        const Rect area = h.areas[0].frame();
        // Two points below the stretch's top, at its middle, where no note is drawn.
        const Point inside = withNotes->convertPointToView({area.midX(), area.y() + 2}, nullptr);
        const QColor fill = colourAt(seen[1].image, inside);
        EXPECT_GT(fill.green(), fill.red()) << fill.name().toStdString();
        EXPECT_GT(fill.green(), fill.blue()) << fill.name().toStdString();
    }
}

} // namespace
