/*
 * Tests the note view's editing commands and the menu predicates that enable them, on real
 * TOVNoteView objects built over notes at the start of bar 1 in the fixture's editor. viewOf wires
 * each view the way the bar view would: a note-view delegate, the owning bar view, and a
 * controller that counts selection reports. Each test shapes the model first (tuplets, rests,
 * accidentals, beams) and flushes it with processPendingChanges. It then selects cells and sets
 * state 1 before calling commands, because the note-head test shows that in state 0 the commands
 * leave the tones alone.
 */
#include "CellFixture.h"

#include "model/SymbolAccidental.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteSlashCell.h"

#include <functional>

using notationtest::CellTest;
using platform::Rect;

namespace {

// The editor's controller as the note commands see it: it also counts the reports of a changed cell
// selection.
class CountingController : public glyphtest::FakeObjectController {
public:
    // Starts at zero and is never reset, so within one test it adds up the reports from every view
    // that shares this controller.
    int selectedCellsReports = 0;
    // Bumped once per report. The beam test expects exactly one per doBeamForTuplet call, even
    // when the call changes no beam.
    void noteViewDidUpdateSelectedCells(TOVSelectableView*) override { ++selectedCellsReports; }
};

// Every helper flushes pending changes before handing a note back, so a view built on that note
// sees the model as it will stay.
class NoteViewCommandsTest : public CellTest {
protected:
    // A real note view of the note in the editor view, built as the bar view builds it.
    std::shared_ptr<TOVNoteView> viewOf(Note* note) {
        // The frame starts empty. updateView runs only after the delegates, the bar view and the
        // superview are set, so the view is built with the same wiring the commands later use.
        auto view = std::make_shared<TOVNoteView>(Rect(), note);
        view->setNoteViewDelegate(&delegate);
        view->setBarViewBelongTo(barView.get());
        view->setDelegate(&counting);
        editor->addSubview(view);
        view->updateView();
        // The vector keeps each view alive for the whole test, including after MenuPredicates
        // takes it out of its superview.
        views.push_back(view);
        return view;
    }
    // A tuplet of the slot lengths at the start of bar 1, every member a tone at level 0, unbeamed.
    Note* tuplet(bool sextuplet, const std::vector<std::uint64_t>& lengths, bool beamed = false) {
        // The lengths give one entry per member in slot units, so {80, 80, 80} is three equal
        // eighth members and {160, 80} makes the first member span two slots. The zeros are the
        // start, level and kind the helper promises.
        Note* note = sextuplet ? bar()->createNewSextupletFromLengthUnitsLevelKind(0, lengths, 0, 0)
                               : bar()->createNewTripletFromLengthUnitsLevelKind(0, lengths, 0, 0);
        // The new tuplet is flushed before its units are read below.
        context.processPendingChanges();
        if (!beamed) {
            // Beaming is switched off over all units unless the caller asks for a beamed tuplet,
            // so the unbeamed cases start from no beam at all.
            note->makeBeamTupletOff(note->unitArray());
            context.processPendingChanges();
        }
        return note;
    }
    // A shorthand for the non-sextuplet branch of tuplet.
    Note* triplet(const std::vector<std::uint64_t>& lengths, bool beamed = false) {
        return tuplet(false, lengths, beamed);
    }
    // The member becomes a rest: it loses its tones.
    void makeRest(NoteUnit* unit) {
        // The unit keeps no tone, which is what these tests treat as a rest.
        for (NoteTone* tone : unit->toneArray()) {
            unit->removeTone(tone);
        }
        context.processPendingChanges();
    }
    // The indices go straight into operator[] with no bounds check, so each one must be below the
    // number of unit cells.
    static void selectUnits(TOVNoteView& view, std::initializer_list<std::size_t> indices) {
        for (std::size_t i : indices) {
            view.selectCell(view.unitCellArray()[i].get());
        }
        // Without state 1 the view counts as unselected and the commands have no effect, as
        // NoteHeadsChangeOnlyInTheSelectedState checks.
        view.setState(1);
    }
    static void selectTone(TOVNoteView& view, std::size_t unit, std::size_t tone) {
        // The cell is looked up by unit index, then by tone index within that unit's tone cells.
        view.selectCell(view.unitCellArray()[unit]->toneCellArray()[tone].get());
        view.setState(1);
    }

    // A single controller is shared by every view this fixture builds.
    CountingController counting;
    std::vector<std::shared_ptr<TOVNoteView>> views;
};

// Every menu predicate of the note view for a set of notes and selections.
TEST_F(NoteViewCommandsTest, MenuPredicates) {
    // The thirteen flags are filled by position in each case's brace list, so their order here
    // must match the order of the values written below. heads covers all three note-head menus.
    struct Expect {
        bool del, convert, uniteMake, uniteDivide, beamCheck, beamMake, beamDivide, accUp, accDown, enhUp,
            enhDown, flip, heads;
    };
    struct Case {
        const char* name;
        // Each lambda captures the fixture by reference, so it can build notes and flush the
        // context when it runs inside the loop.
        std::function<std::shared_ptr<TOVNoteView>()> make;
        Expect expect;
    };
    const Case cases[] = {
        {"quarter, whole note",
         [&] {
             auto v = viewOf(melo({0}));
             v->selectWholeNote();
             return v;
         },
         {true, true, false, false, false, false, false, true, true, true, true, true, true}},
        {"quarter with a double sharp, its tone",
         [&] {
             Note* n = melo({0});
             // The case name calls type 3 a double sharp. Nothing can go higher, so accidental up
             // and enharmonic down are expected off while down and enharmonic up stay on.
             n->firstUnit()->toneArray().front()->setThisAccidentalType(3);
             context.processPendingChanges();
             auto v = viewOf(n);
             selectTone(*v, 0, 0);
             return v;
         },
         {true, true, false, false, false, false, false, false, true, true, false, true, true}},
        {"quarter with a double flat, its tone",
         [&] {
             Note* n = melo({0});
             n->firstUnit()->toneArray().front()->setThisAccidentalType(5);
             // Type 5 is the mirror image of the double sharp above: accidental down and
             // enharmonic up are expected off.
             context.processPendingChanges();
             auto v = viewOf(n);
             selectTone(*v, 0, 0);
             return v;
         },
         {true, true, false, false, false, false, false, true, false, false, true, true, true}},
        {"chord of two, both tones but not the unit",
         [&] {
             auto v = viewOf(melo({0, 2}));
             selectTone(*v, 0, 0);
             selectTone(*v, 0, 1);
             return v;
         },
         {true, true, false, false, false, false, false, false, false, false, false, true, true}},
        {"rest, whole",
         [&] {
             auto v = viewOf(rest(240));
             v->selectWholeNote();
             return v;
         },
         {true, true, false, false, false, false, false, false, false, false, false, false, false}},
        {"one-beat slash, whole",
         [&] {
             // A slash can be deleted but offers no other menu, not even note/rest conversion.
             Note* n = bar()->createNewBeatSlashFrom(0);
             context.processPendingChanges();
             auto v = viewOf(n);
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, false, false, false, false, false, false, false, false}},
        {"beamed triplet of eighths, first member",
         [&] {
             // With the tuplet beamed, one member alone can't be deleted but can divide the beam.
             // This is the only case where beamDivide is true.
             auto v = viewOf(triplet({80, 80, 80}, true));
             selectUnits(*v, {0});
             return v;
         },
         {false, true, false, false, true, false, true, true, true, true, true, true, true}},
        {"unbeamed triplet of eighths, whole",
         [&] {
             auto v = viewOf(triplet({80, 80, 80}));
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, true, false, false, false, false, false, true, true}},
        {"unbeamed triplet, first two members",
         [&] {
             auto v = viewOf(triplet({80, 80, 80}));
             selectUnits(*v, {0, 1});
             return v;
         },
         {false, false, true, false, false, true, false, false, false, false, false, true, true}},
        {"unbeamed triplet, first two members of different pitches",
         [&] {
             Note* n = triplet({80, 80, 80});
             n->unitArray()[1]->toneArray().front()->setLevel(2);
             context.processPendingChanges();
             auto v = viewOf(n);
             selectUnits(*v, {0, 1});
             return v;
         },
         {false, false, false, false, false, true, false, false, false, false, false, true, true}},
        {"unbeamed triplet, first and last members (not neighbours)",
         [&] {
             auto v = viewOf(triplet({80, 80, 80}));
             selectUnits(*v, {0, 2});
             return v;
         },
         {false, false, false, false, false, false, false, false, false, false, false, true, true}},
        {"unbeamed triplet, first member a rest, whole",
         [&] {
             Note* n = triplet({80, 80, 80});
             // A rest at the start blocks making a beam. The same rest in the middle (next case)
             // still allows it.
             makeRest(n->unitArray()[0]);
             auto v = viewOf(n);
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, false, false, false, false, false, false, true, true}},
        {"unbeamed triplet, rest in the middle, whole",
         [&] {
             Note* n = triplet({80, 80, 80});
             makeRest(n->unitArray()[1]);
             auto v = viewOf(n);
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, true, false, false, false, false, false, true, true}},
        {"unbeamed triplet, a rest and a tone side by side",
         [&] {
             Note* n = triplet({80, 80, 80});
             makeRest(n->unitArray()[0]);
             auto v = viewOf(n);
             selectUnits(*v, {0, 1});
             return v;
         },
         {false, false, false, false, false, false, false, true, true, true, true, true, true}},
        {"triplet with a united member, that member alone",
         [&] {
             // The first member spans two slots, so it can be divided back into single slots but
             // not united further.
             auto v = viewOf(triplet({160, 80}));
             selectUnits(*v, {0});
             return v;
         },
         {false, true, false, true, false, false, false, true, true, true, true, true, true}},
        {"triplet with a united member, whole: the quarter never joins a beam",
         [&] {
             auto v = viewOf(triplet({80, 160}));
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, false, false, false, false, false, false, true, true}},
        {"quarter triplet, whole",
         [&] {
             auto v = viewOf(triplet({160, 160, 160}));
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, false, false, false, false, false, false, true, true}},
        {"triplet, one tone of a two-tone member",
         [&] {
             Note* n = triplet({80, 80, 80});
             n->unitArray()[1]->createNewToneWithLevel(4);
             context.processPendingChanges();
             auto v = viewOf(n);
             selectTone(*v, 1, 0);
             return v;
         },
         {true, true, false, false, false, false, false, true, true, true, true, true, true}},
        {"triplet, the only tone of a member",
         [&] {
             auto v = viewOf(triplet({80, 80, 80}));
             selectTone(*v, 1, 0);
             return v;
         },
         {false, true, false, false, false, false, false, true, true, true, true, true, true}},
        {"unbeamed sextuplet of sixteenths, first two members",
         [&] {
             auto v = viewOf(tuplet(true, {40, 40, 40, 40, 40, 40}));
             selectUnits(*v, {0, 1});
             return v;
         },
         {false, false, true, false, false, true, false, false, false, false, false, true, true}},
        {"unbeamed sextuplet with an eighth-long member, whole",
         [&] {
             auto v = viewOf(tuplet(true, {80, 160}));
             v->selectWholeNote();
             return v;
         },
         {true, false, false, false, false, false, false, false, false, false, false, true, true}},
        {"two beamed eighths, nothing selected",
         [&] {
             // Two separate single-tone notes joined by makeBeamOn. With nothing selected, the
             // beam menu shows checked and the note-head menus are off.
             Note* first = melo({0}, 120, 0);
             Note* second = melo({0}, 120, 120);
             Note* beamed = bar()->makeBeamOn({first, second});
             context.processPendingChanges();
             return viewOf(beamed);
         },
         {true, false, false, false, true, false, false, false, false, false, false, true, false}},
    };
    // Cases run one after another in the same fixture, so each one has to undo the previous one's
    // notes and view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is emptied so that each case's view sees only its own note.
        for (Note* old : bar()->noteArray()) {
            bar()->removeNote(old);
        }
        context.processPendingChanges();
        const auto view = c.make();
        // Using ASSERT here stops the whole test, not just this case, when a view ends up with no
        // unit cells.
        ASSERT_FALSE(view->unitCellArray().empty());
        const Expect& e = c.expect;
        EXPECT_EQ(view->canEnableDeleteMenu(), e.del);
        EXPECT_EQ(view->canEnableConvertNoteRestMenu(), e.convert);
        EXPECT_EQ(view->canMakeUnite(), e.uniteMake);
        EXPECT_EQ(view->canDivideUnite(), e.uniteDivide);
        // The combined unite menu is checked against the OR of its two parts; the beam menu below
        // follows the same rule.
        EXPECT_EQ(view->canEnableUniteMenu(), e.uniteMake || e.uniteDivide);
        EXPECT_EQ(view->shouldCheckBeamMenu(), e.beamCheck);
        EXPECT_EQ(view->canMakeBeamForTuplet(), e.beamMake);
        EXPECT_EQ(view->canDivideBeamForTuplet(), e.beamDivide);
        EXPECT_EQ(view->canEnableBeamMenuForTuplet(), e.beamMake || e.beamDivide);
        EXPECT_EQ(view->canEnableAccidentalUpMenu(), e.accUp);
        EXPECT_EQ(view->canEnableAccidentalDownMenu(), e.accDown);
        EXPECT_EQ(view->canEnableEnharmonicUpMenu(), e.enhUp);
        EXPECT_EQ(view->canEnableEnharmonicDownMenu(), e.enhDown);
        EXPECT_EQ(view->canEnableFlipMenu(), e.flip);
        EXPECT_EQ(view->canEnableNoteHeadNormalMenu(), e.heads);
        EXPECT_EQ(view->canEnableNoteHeadXMenu(), e.heads);
        EXPECT_EQ(view->canEnableNoteHeadNoneMenu(), e.heads);
        // The view leaves the editor so the next case starts with only its own view as a subview;
        // the views vector still owns it.
        view->removeFromSuperview();
    }
}

// Stepping the accidental moves it back beside the head, whatever place the user had dragged it to, and
// shows the new sign; with no accidental left nothing is moved.
TEST_F(NoteViewCommandsTest, AccidentalStepsPutTheSignBackAtItsDefaultPlace) {
    Note* note = melo({0});
    NoteTone* tone = note->firstUnit()->toneArray().front();
    // The natural starts away from its default place, as if the user had dragged it.
    tone->createNewAccidentalWithTypeFrame(TOVSymbolNatural, Rect(-30, -25, 0, 0));
    context.processPendingChanges();
    auto view = viewOf(note);
    selectTone(*view, 0, 0);
    TOVNoteToneCell* cell = view->toneCellOfData(tone);

    // Up from natural gives a sharp, which reads back as accidental type 2.
    view->accidentalUp(); // natural -> sharp
    ASSERT_EQ(tone->thisAccidentalType(), 2);
    ASSERT_NE(tone->accidental(), nullptr);
    EXPECT_EQ(tone->accidental()->type(), TOVSymbolSharp);
    // The dragged offset is dropped and the sign goes to the sharp's default origin.
    EXPECT_EQ(tone->accidental()->frame().origin, SymbolAccidental::defaultPlaceOfType(TOVSymbolSharp));
    ASSERT_NE(cell->accidentalView(), nullptr);
    EXPECT_EQ(cell->accidentalView()->symbol(), tone->accidental());

    // The sign is moved again so the step down is also checked for resetting the place.
    tone->accidental()->setFrame(Rect(-40, 12, 0, 0));
    view->accidentalDown(); // sharp -> natural
    ASSERT_EQ(tone->accidental()->type(), TOVSymbolNatural);
    EXPECT_EQ(tone->accidental()->frame().origin, SymbolAccidental::defaultPlaceOfType(TOVSymbolNatural));
    ASSERT_NE(cell->accidentalView(), nullptr);
    EXPECT_EQ(cell->accidentalView()->symbol(), tone->accidental());

    // A step down from natural removes the accidental, and the cell drops its accidental view with
    // it.
    view->accidentalDown(); // natural -> none
    EXPECT_EQ(tone->accidental(), nullptr);
    EXPECT_EQ(cell->accidentalView(), nullptr);
}

// Respelling moves the tone a step and gives it the accidental of the new spelling at its default place;
// the view is rebuilt around it.
TEST_F(NoteViewCommandsTest, EnharmonicRespellingKeepsThePitch) {
    Note* note = melo({0});
    NoteTone* tone = note->firstUnit()->toneArray().front();
    auto view = viewOf(note);
    selectTone(*view, 0, 0);
    // The MIDI number taken before respelling is the invariant: each step changes the level but
    // must keep this pitch.
    const std::int64_t pitch = tone->midiNumber();
    ASSERT_TRUE(view->canEnableEnharmonicUpMenu());

    view->enharmonicUp();
    // One step up raises the level from 0 to 1, and the new spelling needs an accidental to keep
    // the pitch.
    EXPECT_EQ(tone->level(), 1);
    EXPECT_EQ(tone->midiNumber(), pitch);
    ASSERT_NE(tone->accidental(), nullptr);
    // The cell is fetched after the command because the view is rebuilt around the tone.
    TOVNoteToneCell* cell = view->toneCellOfData(tone);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(tone->accidental()->frame().origin,
              SymbolAccidental::defaultPlaceOfType(tone->accidental()->type()));
    ASSERT_NE(cell->accidentalView(), nullptr);
    // The selection is kept across the rebuild, so the way back is open.
    ASSERT_TRUE(view->canEnableEnharmonicDownMenu());
    view->enharmonicDown();
    EXPECT_EQ(tone->level(), 0);
    EXPECT_EQ(tone->midiNumber(), pitch);
}

// With two tones of a chord selected, or a slash, the accidental and spelling commands change nothing.
TEST_F(NoteViewCommandsTest, AccidentalCommandsNeedOnePitchedTone) {
    Note* chord = melo({0, 2});
    auto view = viewOf(chord);
    selectTone(*view, 0, 0);
    selectTone(*view, 0, 1);
    // The slash is placed at 480 so it does not overlap the chord at position 0.
    Note* beat = bar()->createNewBeatSlashFrom(480);
    context.processPendingChanges();
    auto slashView = viewOf(beat);
    slashView->selectWholeNote();
    ASSERT_EQ(slashView->selectedToneCells().size(), 1u);
    // Selecting a whole slash leaves exactly one selected tone cell, and that cell is a
    // TOVNoteSlashCell.
    ASSERT_NE(dynamic_cast<TOVNoteSlashCell*>(slashView->selectedToneCells().front()), nullptr);
    for (TOVNoteView* v : {view.get(), slashView.get()}) {
        // The snapshot is level and accidental type per tone. All four commands must leave every
        // pair as it was.
        std::vector<std::pair<std::int64_t, int>> before;
        for (NoteTone* tone : v->note()->firstUnit()->toneArray()) {
            before.emplace_back(tone->level(), tone->thisAccidentalType());
        }
        v->accidentalUp();
        v->accidentalDown();
        v->enharmonicUp();
        v->enharmonicDown();
        std::vector<std::pair<std::int64_t, int>> after;
        for (NoteTone* tone : v->note()->firstUnit()->toneArray()) {
            after.emplace_back(tone->level(), tone->thisAccidentalType());
        }
        EXPECT_EQ(after, before);
        EXPECT_FALSE(v->canEnableAccidentalUpMenu());
        EXPECT_FALSE(v->canEnableEnharmonicUpMenu());
    }
}

// Beaming three unbeamed triplet eighths gives first, middle and last; dividing from any member takes the
// whole beam away. Each time the editor hears of the selection.
TEST_F(NoteViewCommandsTest, TupletBeamsMadeAndDivided) {
    Note* note = triplet({80, 80, 80});
    auto view = viewOf(note);
    selectUnits(*view, {0, 1, 2});
    // With all three members selected the beam is made. Members read back as 1, 3 and 2, meaning
    // first, middle and last.
    view->doBeamForTuplet();
    std::vector<int> beams;
    for (NoteUnit* unit : note->unitArray()) {
        beams.push_back(unit->beam());
    }
    EXPECT_EQ(beams, (std::vector<int>{1, 3, 2}));
    // One report so far, and the rebuilt view keeps all three unit cells selected.
    EXPECT_EQ(counting.selectedCellsReports, 1);
    // The rebuilt view shows the beam and keeps the selection.
    EXPECT_TRUE(view->beamPath().has_value());
    EXPECT_EQ(view->selectedUnitCells().size(), 3u);

    view->unselectAllCells();
    // Only the last member is selected, yet dividing clears the beam on all three members.
    selectUnits(*view, {2});
    view->doBeamForTuplet();
    for (NoteUnit* unit : note->unitArray()) {
        EXPECT_EQ(unit->beam(), 0);
    }
    EXPECT_EQ(counting.selectedCellsReports, 2);

    // A quarter member never joins a beam: nothing changes, the editor still hears.
    Note* longer = triplet({80, 160});
    // The {80, 160} triplet has a quarter-long member, and beaming it changes nothing.
    auto longView = viewOf(longer);
    longView->selectWholeNote();
    longView->doBeamForTuplet();
    for (NoteUnit* unit : longer->unitArray()) {
        EXPECT_EQ(unit->beam(), 0);
    }
    // The third report comes from the call that changed nothing.
    EXPECT_EQ(counting.selectedCellsReports, 3);
}

// The note-head commands act only on a selected view, on every selected tone.
TEST_F(NoteViewCommandsTest, NoteHeadsChangeOnlyInTheSelectedState) {
    Note* chord = melo({0, 2, 4});
    auto view = viewOf(chord);
    const std::vector<NoteTone*> tones = chord->firstUnit()->toneArray();
    // Two of the three tones are selected but the state stays 0, so noteHeadX must leave every
    // head at 0.
    view->selectCell(view->toneCellOfData(tones[0]));
    view->selectCell(view->toneCellOfData(tones[2]));
    ASSERT_EQ(view->state(), 0);
    view->noteHeadX();
    for (NoteTone* tone : tones) {
        EXPECT_EQ(tone->head(), 0);
    }

    view->setState(1);
    // Head values read back as 1 for X, 2 for none and 0 for normal, applied only to the selected
    // outer tones. The middle tone stays at 0.
    view->noteHeadX();
    EXPECT_EQ(tones[0]->head(), 1);
    EXPECT_EQ(tones[1]->head(), 0);
    EXPECT_EQ(tones[2]->head(), 1);
    view->noteHeadNone();
    EXPECT_EQ(tones[0]->head(), 2);
    view->noteHeadNormal();
    EXPECT_EQ(tones[0]->head(), 0);
    EXPECT_EQ(tones[2]->head(), 0);
}

} // namespace
