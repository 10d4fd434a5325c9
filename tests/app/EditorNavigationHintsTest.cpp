/*
 * Checks every hint the editor view controller sends its delegate, in four groups: the bar-range
 * modes, a selected symbol, the bar hint with selected notes, and drags from the symbol and note
 * palettes. Each test binds two single lines of four bars, bar views 0 to 7, below the header
 * line, with a HintRecorder as the delegate. Before the action under test, the test clears the
 * recorded hints. It then compares the message, title and priority of the last hint, or counts the
 * hints. Bar views are numbered from 0 in the code, while every title counts bars from one, so bar
 * view 2 shows as "Bar 3".
 */
#include "EditorControllerFixture.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVObjectView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/WindowEvents.h"

#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "platform/foundation/Resources.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// One delegate call. The priority of -1 appears only in the empty Hint that last() returns, since
// every recorded priority here is 0 or 1.
struct Hint {
    QString message;
    QString title;
    int priority = -1;
};

// What the controller hands to its window: every hint, in order.
class HintRecorder : public TOVEditorViewControllerDelegate {
public:
    // Keeps each call in arrival order and ignores the controller argument, because each test
    // drives a single controller.
    void editorRequireShowNavigationMessageTitlePriority(TOVEditorViewController*, const QString& message,
                                                         const QString& title, int priority) override {
        hints.push_back({message, title, priority});
    }
    // Returns an empty Hint when nothing was recorded, so a test that expected a hint fails on the
    // compared text instead of reading past the end of the vector.
    Hint last() const { return hints.empty() ? Hint{} : hints.back(); }
    std::vector<Hint> hints;
};

// An object view that stands for a symbol of the given type.
class TypedView : public TOVObjectView {
public:
    // Has a fixed 20 by 20 frame at the origin and no model object; only symbolType() tells the
    // controller which hint to choose.
    explicit TypedView(int type) : TOVObjectView(Rect(0, 0, 20, 20)), type_(type) {}
    int symbolType() const override { return type_; }

private:
    int type_;
};

// These are the expected hint texts, compared character for character with what the controller
// sends, so any change of wording there must be made here too.
const QString kBeam = QStringLiteral("To beam notes, Menu > \"Change\" --> \"Beam\".");
const QString kUnite = QStringLiteral("To comibine notes, Menu > \"Change\" --> \"Unite\".");
const QString kBeamAndUnite = QStringLiteral(
    "To beam notes, Menu > \"Change\" --> \"Beam\".\nTo comibine notes, Menu > \"Change\" --> \"Unite\"");
const QString kA = QStringLiteral("Drop it on a bar to create a new symbol.");
const QString kAPlus = QStringLiteral(
    "Drop it on a bar to create a new symbol. \nThe previously created symbol will be replaced by new one.");
const QString kC = QStringLiteral("Can not create the symbol on that bar because there is already another "
                                  "symbol or a note which conflicts.");
const QString kB = QStringLiteral("Drop it on a existing barline object to replace with it.");
// A bar refuses a barline item, and says so.
const QString kBarlineNotOnBar = QStringLiteral("Can not drop a barline symbol on a bar. \nDrop it on the "
                                                "existing barline object which it will replace.");
const QString kG = QStringLiteral("Can not drop a great double line on the top of a line.");
const QString kN = QStringLiteral("Drop it on a existing note to create a new symbol.");
const QString kNPlus = QStringLiteral("Drop it on a existing note to create a new symbol. \nThe previously "
                                      "created symbol will be replaced by new one.");
const QString kF = QStringLiteral("Drop it on any position to create a new symbol.");
const QString kSymbol = QStringLiteral("Dragging a symbol");
const QString kBarline = QStringLiteral("Dragging a barline symbol");

// The recorder becomes the delegate before the song is bound, so every hint from then on reaches
// it; tests clear it before the step they check.
class NavigationHintsTest : public apptest::EditorControllerFixture {
protected:
    void SetUp() override {
        EditorControllerFixture::SetUp();
        controller->setDelegate(&recorder);
        bind(apptest::singleLines(2));
    }

    // Returns the model bar behind upper bar view num; a number outside 0 to 7 has no bar view,
    // and this call would dereference null.
    Bar* bar(std::uint64_t num) { return barView(num)->bar(); }
    // The editor receives the shared pointer, but the local one ends here, so the returned raw
    // pointer stays valid only while the editor keeps the view. Setting the controller as the
    // view's delegate lets its selection reach the controller's hints.
    TypedView* addTypedView(int type) {
        auto view = std::make_shared<TypedView>(type);
        view->setDelegate(controller.get());
        editor().addSymbolViewBarViewBelongTo(view, nullptr);
        return view.get();
    }
    // The bar's note views, rebuilt from its notes.
    std::vector<std::shared_ptr<TOVNoteView>> noteViewsOf(std::uint64_t num) {
        // Pending model changes are processed first, so that notes created just before are the
        // ones the rebuilt note views show.
        context->processPendingChanges();
        barView(num)->recreateAllNoteViews();
        std::vector<std::shared_ptr<TOVNoteView>> views;
        for (const auto& view : barView(num)->noteViewArray()) {
            // A note view of any other class casts to null here.
            views.push_back(std::dynamic_pointer_cast<TOVNoteView>(view));
        }
        return views;
    }
    // An unbeamed quarter triplet of level-0 tones at the start of the bar.
    Note* triplet(std::uint64_t num, bool beamed) {
        // Three units of 80 each fill 240, the length the other cases use for a quarter, starting
        // at offset 0.
        Note* note = bar(num)->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, 0, 0);
        context->processPendingChanges();
        // Only when beamed is false is the beam turned off over all units; the second processing
        // lets that change reach the views before they are rebuilt.
        if (!beamed) {
            note->makeBeamTupletOff(note->unitArray());
        }
        context->processPendingChanges();
        return note;
    }
    // Selects the note view alone, then replaces its cell selection with the units given by their
    // index in unitCellArray.
    void selectUnits(TOVNoteView& view, std::initializer_list<std::size_t> units) {
        ASSERT_TRUE(editor().selectAnObjectViewClearOthers(&view, true));
        view.unselectAllCells();
        for (std::size_t i : units) {
            view.selectCell(view.unitCellArray()[i].get());
        }
        // This fails if an index was repeated, because two picks of one cell leave fewer selected
        // cells than were asked for.
        ASSERT_EQ(view.selectedUnitCells().size(), units.size());
    }

    HintRecorder recorder;
};

// --- The bar-range modes ---

TEST_F(NavigationHintsTest, EachRangeModeAsksForItsNextClickAndNamesTheRangeCountedFromOne) {
    struct Case {
        int mode;
        // How far the range was chosen before the hint is asked for.
        int clicks; // 0 none, 1 start, 2 start and end
        const char* message;
        const char* title;
    };
    // A shown viewport lets repaint() clear needsDisplay, so the check after the hint shows that
    // the hint itself marked the view for drawing.
    showWithViewport(700, 500);
    // Modes 1 to 4 are the Copy, Paste, Cut and Delete range modes, as their texts show. The start
    // is always bar view 2 and the end bar view 5, so the titles read 3 and 6. Paste takes only a
    // start.
    const Case cases[] = {
        {1, 0, "Click the first bar which the Copy operation will start from. \nOr press ESC to cancel.",
         "Copy bars from ? to ?"},
        {1, 1, "Click the last bar which the Copy operation will end at. \nOr press ESC to cancel.",
         "Copy bars from 3 to ?"},
        {1, 2, "Click the last bar which the Copy operation will end at. \nOr press ESC to cancel.",
         "Copy bars from 3 to 6"},
        {2, 0, "Click the bar which the Paste operation will perform on. \nOr press ESC to cancel.",
         "Paste bars on the bar ?"},
        {2, 1, "Click the bar which the Paste operation will perform on. \nOr press ESC to cancel.",
         "Paste bars on the bar 3"},
        {3, 0, "Click the first bar which the Cut operation will start from. \nOr press ESC to cancel.",
         "Cut bars from ? to ?"},
        {3, 1, "Click the last bar which the Cut operation will end at. \nOr press ESC to cancel.",
         "Cut bars from 3 to ?"},
        {3, 2, "Click the last bar which the Cut operation will end at. \nOr press ESC to cancel.",
         "Cut bars from 3 to 6"},
        {4, 0, "Click the first bar which the Delete operation will start from. \nOr press ESC to cancel.",
         "Delete bars from ? to ?"},
        {4, 1, "Click the last bar which the Delete operation will end at. \nOr press ESC to cancel.",
         "Delete bars from 3 to ?"},
        {4, 2, "Click the last bar which the Delete operation will end at. \nOr press ESC to cancel.",
         "Delete bars from 3 to 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Going back to Normal first makes the next line a real change of mode. The hints are
        // cleared after that, so the Normal mode's own hint is not counted.
        controller->setEditBarsMode(TOVEditorViewController::Normal);
        recorder.hints.clear();
        // Entering the mode shows its first-click hint at once.
        controller->setEditBarsMode(c.mode);
        // Exactly one hint, the first-click hint, is sent on entering the mode.
        ASSERT_EQ(recorder.hints.size(), 1u);
        if (c.clicks >= 1) {
            controller->setEditBarsStart(barView(2));
        }
        if (c.clicks >= 2) {
            controller->setEditBarsEnd(barView(5));
        }
        controller->host()->repaint();
        ASSERT_FALSE(editor().needsDisplay());
        // This second hint, asked for explicitly, is the one the last() checks read.
        controller->showNavigationMessageForEditBarsMode();
        EXPECT_EQ(recorder.last().message, QString::fromUtf8(c.message));
        EXPECT_EQ(recorder.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(recorder.last().priority, 0);
        // The chosen range is drawn anew.
        EXPECT_TRUE(editor().needsDisplay());
    }
}

// While a range mode is active, asking for the normal hint sends nothing. Leaving the mode with
// bar view 4 selected sends the bar hint with an empty message, since no note is selected.
TEST_F(NavigationHintsTest, LeavingARangeModeShowsTheNormalHintAndNothingIsShownInARangeMode) {
    controller->setEditBarsMode(TOVEditorViewController::Copy);
    recorder.hints.clear();
    controller->showNavigationMessageForNormalMode();
    EXPECT_TRUE(recorder.hints.empty());
    editor().setSelectedBar(barView(4));
    controller->setEditBarsMode(TOVEditorViewController::Normal);
    ASSERT_FALSE(recorder.hints.empty());
    EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 5 selected"));
    EXPECT_EQ(recorder.last().message, QString());
}

// The recorder is detached first, then each call that would send a hint is made; the test passes
// when none reaches the recorder and none of the calls fails without a delegate.
TEST_F(NavigationHintsTest, WithoutADelegateNothingIsShown) {
    controller->setDelegate(nullptr);
    recorder.hints.clear();
    controller->setEditBarsMode(TOVEditorViewController::Cut);
    controller->showNavigationMessageForDraggingSymbolActiveView(TOVSymbolClefG, barView(0));
    controller->showNavigationMessageForDraggingNoteActiveView(TOVUnitGroupNote, barView(0));
    controller->setEditBarsMode(TOVEditorViewController::Normal);
    EXPECT_TRUE(recorder.hints.empty());
}

// --- The selected symbol ---

TEST_F(NavigationHintsTest, ASingleSelectedSymbolTellsWhatADoubleClickEdits) {
    struct Case {
        int type;
        // A null message means the case expects the bar hint. Such types offer no double-click
        // edit, so the selected bar is named instead.
        const char* message; // null: the bar hint
        const char* title;
    };
    const char* index = "Double click to edit the index.";
    const Case cases[] = {
        {TOVSymbolMarkIntro, "Double click to edit the text and the style.", "Rehearsal mark"},
        {TOVSymbolCategoryRehearsal + 0x1A, "Double click to edit the text and the style.", "Rehearsal mark"},
        {TOVSymbolCategoryRehearsal + 0x1B, nullptr, nullptr},
        {TOVSymbolDaCapo, index, "Da Capo symbol"},
        {TOVSymbolDalSegno, index, "Dal Segno symbol"},
        {TOVSymbolToCoda, index, "To Coda symbol"},
        {TOVSymbolCoda, index, "Coda symbol"},
        {TOVSymbolSegno, index, "Segno symbol"},
        {TOVSymbolFine, nullptr, nullptr},
        {TOVSymbolVoltaBegin, index, "Volta (start) symbol"},
        {TOVSymbolVoltaEnd, nullptr, nullptr},
        {TOVSymbolBisBegin, nullptr, nullptr},
        {TOVSymbolBisEnd, index, "Bis (end) symbol"},
        {TOVSymbolRepeatTimes, "Double click to edit the number of times to repeat.", "Repeat symbol"},
        {TOVSymbolLongRest, "Double click to edit the number of times to rest.", "Long rest symbol"},
        {TOVSymbolTempoSpeed, "Double click to edit the speed number.", "Tempo speed symbol"},
        {TOVToolFreeText, "Double click to edit the text and the style.", "Free text"},
        {TOVBarlineGreatDouble, nullptr, nullptr},
    };
    // Bar view 1 is selected, so every case that falls back to the bar hint reads "Bar 2
    // selected".
    editor().setSelectedBar(barView(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        // Each case adds a new view. Views of earlier cases stay on the editor, but clearSelection
        // at the end of each case leaves them unselected.
        TypedView* view = addTypedView(c.type);
        recorder.hints.clear();
        // Selecting reports the new selection, which shows the hint.
        ASSERT_TRUE(editor().selectAnObjectViewClearOthers(view, true));
        ASSERT_FALSE(recorder.hints.empty());
        const Hint hint = recorder.last();
        if (c.message != nullptr) {
            EXPECT_EQ(hint.message, QString::fromUtf8(c.message));
            EXPECT_EQ(hint.title, QString::fromUtf8(c.title));
        } else {
            EXPECT_EQ(hint.title, QStringLiteral("Bar 2 selected"));
        }
        EXPECT_EQ(hint.priority, 0);
        editor().clearSelection();
    }
}

// With two symbols selected, even a Da Capo among them gives the bar hint with an empty message.
// Passing false adds the second view to the selection instead of replacing it.
TEST_F(NavigationHintsTest, ADaCapoSymbolTogetherWithAnotherSymbolShowsTheBarHint) {
    editor().setSelectedBar(barView(1));
    TypedView* daCapo = addTypedView(TOVSymbolDaCapo);
    TypedView* segno = addTypedView(TOVSymbolSegno);
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(daCapo, true));
    EXPECT_EQ(recorder.last().title, QStringLiteral("Da Capo symbol"));
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(segno, false));
    ASSERT_EQ(editor().selectedObjectViewSet().size(), 2u);
    EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 2 selected"));
    EXPECT_EQ(recorder.last().message, QString());
}

// --- The bar hint with selected notes ---

TEST_F(NavigationHintsTest, BarHintNamesTheNoteCommandsThatApply) {
    struct Case {
        const char* name;
        std::function<void()> select;
        QString message;
    };
    // Each case builds its own notes in bar view 2. The expected message lists Beam and Unite, one
    // of them, or none, depending on beaming, pitch and which units are neighbours.
    const Case cases[] = {
        {"nothing selected", [&] { editor().setSelectedBar(barView(2)); }, QString()},
        {"tuplet, two neighbours of one pitch: beam and unite",
         [&] {
             triplet(2, false);
             selectUnits(*noteViewsOf(2).front(), {0, 1});
         },
         kBeamAndUnite},
        {"tuplet, two neighbours of different pitches: beam only",
         [&] {
             Note* note = triplet(2, false);
             // Moving the middle unit to level 2 gives neighbours of different pitches, which can
             // be beamed but not united.
             note->unitArray()[1]->toneArray().front()->setLevel(2);
             selectUnits(*noteViewsOf(2).front(), {0, 1});
         },
         kBeam},
        {"beamed tuplet, two neighbours of one pitch: unite only",
         [&] {
             Note* note = triplet(2, false);
             note->makeBeamTupletOn(note->unitArray());
             context->processPendingChanges();
             selectUnits(*noteViewsOf(2).front(), {0, 1});
         },
         kUnite},
        {"tuplet, first and last: neither",
         [&] {
             triplet(2, false);
             // Units 0 and 2 are not neighbours, so neither command applies to them.
             selectUnits(*noteViewsOf(2).front(), {0, 2});
         },
         QString()},
        {"one beamed note alone: neither, although Beam would divide it",
         [&] {
             Note* first = bar(2)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             Note* second = bar(2)->createNewSingleMeloFromLengthLevel(120, 120, 0);
             // The beam joins the two eighths into one note view, which the size check proves.
             bar(2)->makeBeamOn({first, second});
             auto views = noteViewsOf(2);
             ASSERT_EQ(views.size(), 1u);
             ASSERT_TRUE(editor().selectAnObjectViewClearOthers(views.front().get(), true));
         },
         QString()},
        {"two eighths that can be beamed",
         [&] {
             bar(2)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             bar(2)->createNewSingleMeloFromLengthLevel(120, 120, 0);
             auto views = noteViewsOf(2);
             ASSERT_EQ(views.size(), 2u);
             // The second eighth is selected alone first, then the first is added to the
             // selection.
             ASSERT_TRUE(editor().selectAnObjectViewClearOthers(views[1].get(), true));
             ASSERT_TRUE(editor().selectAnObjectViewClearOthers(views[0].get(), false));
         },
         kBeam},
        {"two quarters, which are never beamed",
         [&] {
             bar(2)->createNewSingleMeloFromLengthLevel(0, 240, 0);
             bar(2)->createNewSingleMeloFromLengthLevel(240, 240, 0);
             auto views = noteViewsOf(2);
             ASSERT_EQ(views.size(), 2u);
             ASSERT_TRUE(editor().selectAnObjectViewClearOthers(views[0].get(), true));
             ASSERT_TRUE(editor().selectAnObjectViewClearOthers(views[1].get(), false));
         },
         QString()},
    };
    // Bar view 2 is emptied of notes and its note views are rebuilt, so no case sees the notes or
    // views of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().clearSelection();
        for (Note* old : bar(2)->noteArray()) {
            bar(2)->removeNote(old);
        }
        context->processPendingChanges();
        barView(2)->recreateAllNoteViews();
        c.select();
        recorder.hints.clear();
        // The hint is asked for explicitly after the selection, and exactly one must follow.
        controller->showNavigationMessageForNormalMode();
        ASSERT_EQ(recorder.hints.size(), 1u);
        EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 3 selected"));
        EXPECT_EQ(recorder.last().message, c.message);
        EXPECT_EQ(recorder.last().priority, 0);
    }
}

// --- Palette drags ---

TEST_F(NavigationHintsTest, SymbolDragHintsByFamilyTargetAndConflict) {
    // Bar 1 holds a note: no long rest there. Bar 3 is a long rest: no dynamics, octave or push there.
    bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
    // A long rest of 2 on bar view 3 makes that bar refuse the symbols that conflict with it.
    bar(3)->setLongRest(2);
    context->processPendingChanges();
    // When set as the target object view, this view makes some families answer with the "replaced
    // by new one" variant.
    TOVObjectView* target = addTypedView(TOVSymbolOctave8vaBassa);
    auto* lineView = controller->layoutViewInquireLineView(barView(0));
    ASSERT_NE(lineView, nullptr);
    // The first barline view of the line refuses a great double line, which gives the refusal case
    // at priority 1.
    TOVBarLineView* lineStart = lineView->firstBarLineView();
    ASSERT_NE(lineStart, nullptr);
    ASSERT_FALSE(lineStart->acceptGreatDoubleBar());
    TOVBarLineView* inner = nullptr;
    // Keeps the last barline view of the line other than its start, one where a great double line
    // may be dropped.
    for (const auto& view : lineView->barLineViewArray()) {
        if (view.get() != lineStart) {
            inner = view.get();
        }
    }
    ASSERT_NE(inner, nullptr);

    struct Case {
        int type;
        platform::View* over;
        bool targetSet;
        QString message;
        QString title;
        int priority;
    };
    // Four places to drag over: a bar with nothing in it, a bar with a note, the long-rest bar,
    // and the editor view itself, outside any bar.
    platform::View* free = barView(0);
    platform::View* noted = barView(1);
    platform::View* resting = barView(3);
    platform::View* outside = &editor();
    // The refusals (a great double line on a line start, a barline on a bar, and a conflict with a
    // note or long rest) come at priority 1; every other hint comes at 0. Some families ignore a
    // set target, such as Da Capo, and so does any drag outside a bar.
    const Case cases[] = {
        {TOVSymbolClefG, free, false, kA, kSymbol, 0},
        {TOVSymbolKeySharp1, free, true, kAPlus, kSymbol, 0},
        {TOVSymbolTime1_4, free, false, kA, kSymbol, 0},
        {TOVSymbolMarkVamp, free, true, kAPlus, kSymbol, 0},
        {TOVBarlineGreatDouble, lineStart, false, kG, kBarline, 1},
        {TOVBarlineGreatDouble, inner, false, kB, kBarline, 0},
        {TOVBarlineDotted, lineStart, false, kB, kBarline, 0},
        {TOVBarlineGreatDouble, free, false, kBarlineNotOnBar, kBarline, 1},
        {TOVBarlineRepeatForward, outside, false, kB, kBarline, 0},
        {TOVSymbolVoltaBegin, free, true, kAPlus, kSymbol, 0},
        {TOVSymbolBisBegin, free, false, kA, kSymbol, 0},
        {TOVSymbolLongRest, noted, false, kC, kSymbol, 1},
        {TOVSymbolLongRest, free, false, kA, kSymbol, 0},
        {TOVSymbolLongRest, outside, false, kA, kSymbol, 0},
        {TOVSymbolRepeatPrevBar1, resting, false, kA, kSymbol, 0},
        {TOVSymbolDaCapo, noted, true, kA, kSymbol, 0},
        {TOVSymbolDynamicsFFF, resting, false, kC, kSymbol, 1},
        {TOVSymbolDynamicsFFF, free, true, kA, kSymbol, 0},
        {TOVSymbolPocoAccel, resting, false, kC, kSymbol, 1},
        {TOVSymbolPush8, free, false, kA, kSymbol, 0},
        {TOVSymbolOctave8va, resting, true, kC, kSymbol, 1},
        {TOVSymbolOctave8va, free, true, kAPlus, kSymbol, 0},
        {TOVSymbolOctave8va, outside, true, kA, kSymbol, 0},
        {TOVSymbolOctave8va, free, false, kA, kSymbol, 0},
        {TOVSymbolStaccato, free, true, kNPlus, kSymbol, 0},
        {TOVSymbolStaccato, free, false, kN, kSymbol, 0},
        {TOVToolLine, outside, false, kF, kSymbol, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << " target " << c.targetSet);
        // A null target shows the plain text; the octave view shows the replacing variant where
        // the family takes it.
        editor().setTargerObjectView(c.targetSet ? target : nullptr);
        recorder.hints.clear();
        controller->showNavigationMessageForDraggingSymbolActiveView(c.type, c.over);
        ASSERT_EQ(recorder.hints.size(), 1u);
        EXPECT_EQ(recorder.last().message, c.message);
        EXPECT_EQ(recorder.last().title, c.title);
        EXPECT_EQ(recorder.last().priority, c.priority);
    }
    // Families without a hint leave the panel alone.
    for (int type : {0x000, TOVSymbolChord, 0x1000}) {
        recorder.hints.clear();
        controller->showNavigationMessageForDraggingSymbolActiveView(type, free);
        EXPECT_TRUE(recorder.hints.empty()) << type;
    }
}

TEST_F(NavigationHintsTest, NoteDragHintsByItemGroup) {
    // Only the tie and double-sharp cases set this target. The tie keeps its own text even with
    // the target set.
    TOVObjectView* target = addTypedView(TOVSymbolStaccato);
    struct Case {
        int item;
        bool targetSet;
        const char* message; // null: no hint
        const char* title;
    };
    const Case cases[] = {
        {TOVUnitTypeOf(TOVUnitGroupNote, 3), false, "Drop it on a bar to create a new note.",
         "Dragging a note"},
        {TOVUnitTypeOf(TOVUnitGroupRest, 1), false, "Drop it on a bar to create a new rest.",
         "Dragging a rest"},
        {TOVUnitTypeOf(TOVUnitGroupTriplet, 2), false, "Drop it on a bar to create a new triplet.",
         "Dragging a triplet"},
        {TOVUnitGroupSextuplet, false, "Drop it on a bar to create a new sextuplet.", "Dragging a sextuplet"},
        {TOVNoteItemTie, true, "Drop it on a left side of existing note to connect 2 continuous tones.",
         "Dragging a symbol"},
        {TOVNoteItemHarmonyTone, false, "Drop it on an existing note to add a harmony tone.",
         "Dragging a tone"},
        {TOVNoteItemBeatSlash, false, "Drag and drop it on a bar to create a new rhythm slash.",
         "Dragging a slash"},
        {TOVNoteItemDoubleSharp, true,
         "Drop it on an existing note to create a new symbol. \nThe previously created symbol will be "
         "replaced by "
         "new one.",
         "Dragging a symbol"},
        {TOVNoteItemDoubleSharp, false, "Drop it on an existing note to create a new symbol.",
         "Dragging a symbol"},
        {0x40000, false, nullptr, nullptr},
        {0x80000, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.item);
        editor().setTargerObjectView(c.targetSet ? target : nullptr);
        recorder.hints.clear();
        // Every drag is reported over bar view 0. The last two item values send nothing, which the
        // null message expects.
        controller->showNavigationMessageForDraggingNoteActiveView(c.item, barView(0));
        if (c.message == nullptr) {
            EXPECT_TRUE(recorder.hints.empty());
            continue;
        }
        ASSERT_EQ(recorder.hints.size(), 1u);
        EXPECT_EQ(recorder.last().message, QString::fromUtf8(c.message));
        EXPECT_EQ(recorder.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(recorder.last().priority, 0);
    }
}

// A drag entering the palette shows the drag hint. Both an exit onto the editor view and a note
// drop that was performed bring back the hint of the selected bar view 1.
TEST_F(NavigationHintsTest, PaletteReportsShowTheDragHintAndLeavingShowsTheNormalHintAgain) {
    editor().setSelectedBar(barView(1));
    const platform::DraggingInfo info;
    controller->layoutViewSymbolPaletteDragEnteredDraggingInfo(barView(0), TOVSymbolClefG, info);
    EXPECT_EQ(recorder.last().message, kA);
    controller->layoutViewSymbolPaletteDragExitedDraggingInfo(&editor(), TOVSymbolClefG, info);
    EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 2 selected"));
    controller->layoutViewNotePaletteDragEnteredDraggingInfo(barView(0), TOVUnitGroupRest, info);
    EXPECT_EQ(recorder.last().title, QStringLiteral("Dragging a rest"));
    controller->layoutViewNotePaletteDragPerformedDraggingInfo(barView(0), TOVUnitGroupRest, info);
    EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 2 selected"));
}

// A click that changes only the cells of the selected note (Shift on a second tone) shows the hint anew.
TEST_F(NavigationHintsTest, ChangingTheSelectedCellsOfANoteShowsTheHintAgain) {
    // Raising the middle unit to level 2 gives a single note view whose first two units differ in
    // pitch.
    Note* note = triplet(2, false);
    note->unitArray()[1]->toneArray().front()->setLevel(2);
    auto views = noteViewsOf(2);
    ASSERT_EQ(views.size(), 1u);
    TOVNoteView& view = *views.front();
    showWithViewport(900, 700);
    QWidget* window = controller->scrollView();
    uitest::WindowEvents input(*window);
    unsigned long time = 1000;
    // Clicks at the centre of the unit's first tone cell, mapped from the note view to the host
    // and then to the scroll area widget. Each press lies 5000 after the previous event and each
    // release 20 after its press.
    const auto click = [&](std::size_t unit, Qt::KeyboardModifiers held) {
        const platform::Rect head = view.unitCellArray()[unit]->toneCellArray().front()->frame();
        const platform::Point inHost = view.convertPointToView({head.midX(), head.midY()}, nullptr);
        const QPointF at = controller->host()->mapTo(window, QPointF(inHost.x, inHost.y));
        input.press(at, Qt::LeftButton, time += 5000, held);
        input.release(at, Qt::LeftButton, time += 20, held);
        QApplication::processEvents();
    };
    click(0, {});
    ASSERT_EQ(editor().selectedObjectViewSet().size(), 1u);
    ASSERT_EQ(editor().selectedObjectViewSet().front().get(), &view);
    // The first click selected the note view; clearing here keeps only the hints that the Shift
    // click sends.
    recorder.hints.clear();
    click(1, Qt::ShiftModifier);
    // The Shift click leaves one selected view and changes only its cells, yet exactly one new
    // hint must follow.
    ASSERT_EQ(editor().selectedObjectViewSet().size(), 1u);
    ASSERT_EQ(recorder.hints.size(), 1u);
    EXPECT_EQ(recorder.last().title, QStringLiteral("Bar 3 selected"));
}

// The texts go through the translation lookup; a title's number fills the translated format.
TEST_F(NavigationHintsTest, HintsAreTranslatedAndMissingTranslationsShowTheEnglishText) {
    // Only the title format with a start bar is translated here; every other text finds no
    // translation and stays English. The lookup is reset before the checks so it cannot reach
    // later tests. Bar view 6 fills the number as 7.
    platform::setLocalizationLookup([](std::string_view text) -> std::optional<std::string> {
        if (text == "Copy bars from %ld to ?") {
            return std::string("Takte %ld bis ? kopieren");
        }
        return std::nullopt;
    });
    controller->setEditBarsMode(TOVEditorViewController::Copy);
    controller->setEditBarsStart(barView(6));
    controller->showNavigationMessageForEditBarsMode();
    platform::setLocalizationLookup({});
    EXPECT_EQ(recorder.last().title, QStringLiteral("Takte 7 bis ? kopieren"));
    EXPECT_EQ(
        recorder.last().message,
        QStringLiteral("Click the last bar which the Copy operation will end at. \nOr press ESC to cancel."));
}

} // namespace
