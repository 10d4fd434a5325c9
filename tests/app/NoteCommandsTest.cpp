// The Change menu's note commands and the transposition of the whole song, as the editor view controller
// carries them out: which commands a selection enables, what each does to the song and to the selection,
// and that each is one undo step whose undo gives the song back exactly.
#include "EditorControllerFixture.h"
#include "NoteDescription.h"

#include "document/TOVDocumentDump.h"
#include "glyphs/TOVChordObjectView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolTools.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using apptest::describeNotes;
using apptest::EditorControllerFixture;
using apptest::singleLines;

// The stem directions of the bar's notes ('^' flipped), which the layout also sets on its own.
std::string flips(const Bar* bar) {
    std::string text;
    for (Note* note : bar->noteArray()) {
        text += note->flip() ? '^' : '-';
    }
    return text;
}

class NoteCommandsTest : public EditorControllerFixture {
protected:
    void SetUp() override {
        EditorControllerFixture::SetUp();
        bind(singleLines(2));
    }

    Bar* bar(std::uint64_t num) { return barView(num)->bar(); }
    // The bar's note views, rebuilt from its notes.
    std::vector<TOVNoteView*> noteViewsOf(std::uint64_t num) {
        context->processPendingChanges();
        barView(num)->recreateAllNoteViews();
        std::vector<TOVNoteView*> views;
        for (const auto& view : barView(num)->noteViewArray()) {
            views.push_back(view.get());
        }
        return views;
    }
    void selectWhole(TOVNoteView* view, bool clearOthers = true) {
        ASSERT_TRUE(editor().selectAnObjectViewClearOthers(view, clearOthers));
        view->selectWholeNote();
    }
    void selectUnits(TOVNoteView* view, std::initializer_list<std::size_t> units) {
        ASSERT_TRUE(editor().selectAnObjectViewClearOthers(view, true));
        view->unselectAllCells();
        for (std::size_t i : units) {
            view->selectCell(view->unitCellArray()[i].get());
        }
    }
    void selectTone(TOVNoteView* view, std::size_t unit, std::size_t tone) {
        ASSERT_TRUE(editor().selectAnObjectViewClearOthers(view, true));
        view->unselectAllCells();
        view->selectCell(view->unitCellArray()[unit]->toneCellArray()[tone].get());
    }
    // An unbeamed triplet of three eighth-triplet slots at the start of the bar.
    Note* triplet(std::uint64_t num, int kind) {
        Note* note = bar(num)->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, 0, kind);
        context->processPendingChanges();
        note->makeBeamTupletOff(note->unitArray());
        context->processPendingChanges();
        return note;
    }

    // Which commands the controller enables, in the order Beam, Unite, Flip, Convert, Accidental Up and
    // Down, Enharmonic Up and Down, Note Head ('x' on, '.' off), then the marks of Beam and Unite.
    std::string enabling() {
        const TOVEditorViewController& c = *controller;
        const bool on[] = {c.canEnableBeamMenu(),         c.canEnableUniteMenu(),
                           c.canEnableFlipMenu(),         c.canEnableConvertNoteRestMenu(),
                           c.canEnableAccidentalUpMenu(), c.canEnableAccidentalDownMenu(),
                           c.canEnableEnharmonicUpMenu(), c.canEnableEnharmonicDownMenu(),
                           c.canEnableNoteHeadXMenu()};
        std::string text;
        for (bool b : on) {
            text += b ? 'x' : '.';
        }
        // The three note head items share one test.
        EXPECT_EQ(c.canEnableNoteHeadNormalMenu(), on[8]);
        EXPECT_EQ(c.canEnableNoteHeadNoneMenu(), on[8]);
        return text + "|" + (c.shouldCheckBeamMenu() ? 'x' : '.') + (c.shouldCheckUniteMenu() ? 'x' : '.');
    }
    // The selected note views by their note's place in the bar: "n0" a whole note, "n0:u0u1" some units,
    // "n0:t1.0" a tone (unit 1, its first tone).
    std::string selection(std::uint64_t num) {
        const std::vector<Note*> notes = bar(num)->noteArray();
        std::string text;
        for (TOVNoteView* view : controller->selectedNoteViewArray()) {
            const auto at = std::find(notes.begin(), notes.end(), view->note());
            text += (text.empty() ? "n" : " n") + std::to_string(at - notes.begin());
            if (view->isWholeNoteSelected()) {
                continue;
            }
            text += ":";
            const auto& units = view->unitCellArray();
            for (std::size_t u = 0; u < units.size(); ++u) {
                if (units[u]->selected()) {
                    text += 'u';
                    text += std::to_string(u);
                    continue;
                }
                for (std::size_t t = 0; t < units[u]->toneCellArray().size(); ++t) {
                    if (units[u]->toneCellArray()[t]->selected()) {
                        text += 't';
                        text += std::to_string(u);
                        text += '.';
                        text += std::to_string(t);
                    }
                }
            }
        }
        return text;
    }
    std::string dump() { return TOVDocumentDump::dumpDocument(document); }
};

// --- The Change menu ---

TEST_F(NoteCommandsTest, EachSelectionEnablesItsCommandsAndEachCommandIsOneUndoStep) {
    using Operation = void (TOVEditorViewController::*)();
    struct Case {
        const char* name;
        std::function<void()> make; // writes bar 1 and selects in it
        const char* enabling;
        Operation command;
        const char* notes;     // bar 1 after the command, "flipped" when the stems turned ("" when it must
                               // change nothing)
        const char* selection; // after the command
    };
    using C = TOVEditorViewController;
    const Case cases[] = {
        {"a quarter: Beam is off and changes nothing",
         [this] {
             bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
             selectWhole(noteViewsOf(1)[0]);
         },
         "..xxxxxxx|..", &C::performBeamOperation, "", "n0"},
        {"a quarter becomes a rest",
         [this] {
             bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
             selectWhole(noteViewsOf(1)[0]);
         },
         "..xxxxxxx|..", &C::performConvertNoteRestOperation, "[r240]", "n0"},
        {"two eighths are beamed into one selected note",
         [this] {
             bar(1)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             bar(1)->createNewSingleMeloFromLengthLevel(120, 120, 1);
             const auto views = noteViewsOf(1);
             selectWhole(views[1]);
             selectWhole(views[0], false);
         },
         "x........|..", &C::performBeamOperation, "beam[m120(0),m120(1)]", "n0"},
        {"a beamed note is split, every part selected",
         [this] {
             Note* a = bar(1)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             Note* b = bar(1)->createNewSingleMeloFromLengthLevel(120, 120, 1);
             context->processPendingChanges();
             bar(1)->makeBeamOn({a, b});
             selectWhole(noteViewsOf(1)[0]);
         },
         "x.x.....x|x.", &C::performBeamOperation, "[m120(0)] [m120(1)]", "n0 n1"},
        {"a beamed note's stems turn over",
         [this] {
             Note* a = bar(1)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             Note* b = bar(1)->createNewSingleMeloFromLengthLevel(120, 120, 1);
             context->processPendingChanges();
             bar(1)->makeBeamOn({a, b});
             selectWhole(noteViewsOf(1)[0]);
         },
         "x.x.....x|x.", &C::performFlipOperation, "beam[m120(0),m120(1)] flipped", "n0"},
        {"one member of a beam becomes a rest and leaves the beam",
         [this] {
             Note* a = bar(1)->createNewSingleMeloFromLengthLevel(0, 120, 0);
             Note* b = bar(1)->createNewSingleMeloFromLengthLevel(120, 120, 1);
             context->processPendingChanges();
             bar(1)->makeBeamOn({a, b});
             selectTone(noteViewsOf(1)[0], 1, 0);
         },
         "x.xxxxxxx|x.", &C::performConvertNoteRestOperation, "[m120(0)] [r120]", "n1"},
        {"a rest becomes a note on the middle line",
         [this] {
             bar(1)->createNewSingleRestFromLength(0, 240);
             selectWhole(noteViewsOf(1)[0]);
         },
         "...x.....|..", &C::performConvertNoteRestOperation, "[m240(0)]", "n0"},
        {"a one-beat slash converts to nothing",
         [this] {
             bar(1)->createNewBeatSlashFrom(0);
             selectWhole(noteViewsOf(1)[0]);
         },
         ".........|..", &C::performConvertNoteRestOperation, "", "n0"},
        {"two neighbours of a triplet are united",
         [this] {
             triplet(1, NoteUnit::KindMelody);
             selectUnits(noteViewsOf(1)[0], {0, 1});
         },
         "xxx.....x|..", &C::performUniteOperation, "tri[m160u(0),m80(0)]", "n0:u0"},
        {"a united member is divided, both halves selected",
         [this] {
             Note* note = triplet(1, NoteUnit::KindMelody);
             const auto units = note->unitArray();
             note->makeUnitedOn({units[0], units[1]});
             selectUnits(noteViewsOf(1)[0], {0});
         },
         ".xxxxxxxx|.x", &C::performUniteOperation, "tri[m80(0),m80(0),m80(0)]", "n0:u0u1"},
        {"a rest in a triplet of slashes becomes a slash",
         [this] {
             Note* note = triplet(1, NoteUnit::KindSlash);
             note->unitArray()[1]->convertSlashToRest();
             selectUnits(noteViewsOf(1)[0], {1});
         },
         "..xx.....|..", &C::performConvertNoteRestOperation, "tri[s80,s80,s80]", "n0"},
        {"a rest in a triplet of notes becomes a note",
         [this] {
             Note* note = triplet(1, NoteUnit::KindMelody);
             note->unitArray()[1]->convertMeloToRest();
             selectUnits(noteViewsOf(1)[0], {1});
         },
         "..xx.....|..", &C::performConvertNoteRestOperation, "tri[m80(0),m80(0),m80(0)]", "n0"},
        {"a double sharp goes down to a sharp",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
             context->processPendingChanges();
             note->firstUnit()->toneArray().front()->setThisAccidentalType(3);
             selectTone(noteViewsOf(1)[0], 0, 0);
         },
         "..xx.xx.x|..", &C::performAccidentalDownOperation, "[m240(-3a2)]", "n0:t0.0"},
        {"a double sharp does not go up",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
             context->processPendingChanges();
             note->firstUnit()->toneArray().front()->setThisAccidentalType(3);
             selectTone(noteViewsOf(1)[0], 0, 0);
         },
         "..xx.xx.x|..", &C::performAccidentalUpOperation, "", "n0:t0.0"},
        {"a double flat does not go down",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
             context->processPendingChanges();
             note->firstUnit()->toneArray().front()->setThisAccidentalType(5);
             selectTone(noteViewsOf(1)[0], 0, 0);
         },
         "..xxx..xx|..", &C::performAccidentalDownOperation, "", "n0:t0.0"},
        {"F double sharp has no spelling a step lower",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
             context->processPendingChanges();
             note->firstUnit()->toneArray().front()->setThisAccidentalType(3);
             selectTone(noteViewsOf(1)[0], 0, 0);
         },
         "..xx.xx.x|..", &C::performEnharmonicDownOperation, "", "n0:t0.0"},
        {"a rest takes no note head",
         [this] {
             bar(1)->createNewSingleRestFromLength(0, 240);
             selectWhole(noteViewsOf(1)[0]);
         },
         "...x.....|..", &C::performNoteHeadXOperation, "", "n0"},
        {"F sharp is spelled G flat",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
             context->processPendingChanges();
             note->firstUnit()->toneArray().front()->setThisAccidentalType(2);
             selectTone(noteViewsOf(1)[0], 0, 0);
         },
         "..xxxxxxx|..", &C::performEnharmonicUpOperation, "[m240(-2a4)]", "n0:t0.0"},
        {"two tones of a chord: no accidental, both heads X",
         [this] {
             Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
             context->processPendingChanges();
             note->firstUnit()->createNewToneWithLevel(2);
             selectWhole(noteViewsOf(1)[0]);
         },
         "..xx....x|..", &C::performNoteHeadXOperation, "[m240(2h1,0h1)]", "n0"},
        {"a note and a chord: one object is needed to flip",
         [this] {
             bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
             Chord* chord = bar(1)->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 12, 70, 17), 0);
             context->processPendingChanges();
             barView(1)->recreateAllSubViews();
             selectWhole(noteViewsOf(1)[0]);
             ASSERT_TRUE(
                 editor().selectAnObjectViewClearOthers(barView(1)->chordViewFromData(chord).get(), false));
         },
         ".........|..", &C::performFlipOperation, "", "n0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().clearSelection();
        for (Note* old : bar(1)->noteArray()) {
            bar(1)->removeNote(old);
        }
        for (Chord* old : bar(1)->chordArray()) {
            bar(1)->removeChord(old);
        }
        context->processPendingChanges();
        barView(1)->recreateAllSubViews();
        c.make();
        // What the earlier cases and the set-up deleted leaves memory before the dumps are taken: the
        // dumps count the objects in memory.
        undo().removeAllActions();
        QCoreApplication::processEvents();
        EXPECT_EQ(enabling(), c.enabling);
        const std::string notesBefore = describeNotes(bar(1));
        const std::string flipsBefore = flips(bar(1));
        const std::string before = dump();
        step([&] { (controller.get()->*c.command)(); });
        const std::string after = dump();
        if (*c.notes == '\0') {
            EXPECT_EQ(after, before);
            EXPECT_EQ(describeNotes(bar(1)), notesBefore);
        } else {
            const std::string flipsAfter = flips(bar(1));
            const bool flipped = flipsAfter.size() == flipsBefore.size() && flipsAfter != flipsBefore;
            EXPECT_EQ(describeNotes(bar(1)) + (flipped ? " flipped" : ""), c.notes);
            EXPECT_NE(after, before);
        }
        EXPECT_EQ(selection(1), c.selection);
        // The note views show the notes there are, each once.
        EXPECT_EQ(barView(1)->noteViewArray().size(), bar(1)->noteArray().size());
        undoStep();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(describeNotes(bar(1)), notesBefore);
        redoStep();
        EXPECT_EQ(dump(), after);
        undoStep();
    }
}

// An accidental that the user moved away from its head comes back beside it when it changes.
TEST_F(NoteCommandsTest, AnAccidentalThatChangesGoesBackBesideItsHead) {
    Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, -3);
    context->processPendingChanges();
    NoteTone* tone = note->firstUnit()->toneArray().front();
    tone->setThisAccidentalType(2);
    tone->accidental()->setFrame(platform::Rect(-30, 9, 0, 0));
    selectTone(noteViewsOf(1)[0], 0, 0);
    step([&] { controller->performAccidentalUpOperation(); });
    ASSERT_NE(tone->accidental(), nullptr);
    TOVNoteToneCell* cell = barView(1)->noteViewFromData(note)->toneCellOfData(tone);
    ASSERT_NE(cell, nullptr);
    const platform::Point home = SymbolAccidental::defaultPlaceOfType(tone->accidental()->type());
    // The accidental's view gives it its natural size again.
    EXPECT_EQ(tone->accidental()->frame().origin, home);
    EXPECT_NE(home, (platform::Point{-30, 9}));
}

// Flip also turns a wave drawn on the page, when it is the only thing selected.
TEST_F(NoteCommandsTest, FlipTurnsAWaveSelectedAlone) {
    SymbolTools* tool =
        document->createNewSymbolToolsWithTypeFrame(TOVToolWave, platform::Rect(-450, 60, 70, 80));
    Note* note = bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 0);
    context->processPendingChanges();
    ASSERT_EQ(editor().symbolViewArray().size(), 1u);
    TOVObjectView* wave = editor().symbolViewArray().front().get();
    TOVNoteView* noteView = noteViewsOf(1)[0];
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(wave, true));
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(noteView, false));
    EXPECT_FALSE(controller->canEnableFlipMenu());
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(wave, true));
    ASSERT_TRUE(controller->canEnableFlipMenu());
    const bool flip = tool->flip();
    const bool noteFlip = note->flip();
    const std::string before = dump();
    step([&] { controller->performFlipOperation(); });
    EXPECT_NE(tool->flip(), flip);
    EXPECT_EQ(note->flip(), noteFlip);
    undoStep();
    EXPECT_EQ(dump(), before);
}

// --- Transposition ---

// Treble clef: level 0 is B4. Bar 0 inherits C major, bar 1 inherits from it, bar 2 has F major of its
// own. Each bar holds a chord and notes; bar 0 an F sharp whose accidental the user moved away.
class TransposeTest : public NoteCommandsTest {
protected:
    void SetUp() override {
        NoteCommandsTest::SetUp();
        const auto chord = [this](std::uint64_t num, int root) {
            bar(num)->createNewChordWithElemsTiming(TOVChordElems::fromCodes(root, 12, 70, 17), 0);
        };
        chord(0, 0);  // C
        chord(1, 7);  // F
        chord(2, 15); // Bb
        bar(2)->setKeyType(TOVSymbolKeyFlat1);
        bar(0)->createNewSingleMeloFromLengthLevel(0, 240, 0);
        Note* sharp = bar(0)->createNewSingleMeloFromLengthLevel(240, 240, -3);
        bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 1);
        bar(2)->createNewSingleMeloFromLengthLevel(0, 240, 0);
        context->processPendingChanges();
        fSharp = sharp->firstUnit()->toneArray().front();
        fSharp->setThisAccidentalType(2);
        // Moved away from its head, at the size the song measured for it.
        fSharp->accidental()->setFrame(platform::Rect({-30, 9}, fSharp->accidental()->frame().size));
        context->processPendingChanges();
        controller->refreshAll();
    }

    // Per bar: its own key signature (0 none), the chord's root, the notes.
    std::string song() {
        std::string text;
        for (std::uint64_t num = 0; num < 3; ++num) {
            text += (num ? " | " : "") + std::string("key ") + std::to_string(bar(num)->keyType()) +
                    " root " + std::to_string(bar(num)->chordArray().front()->chordElems().elemStep1) + " " +
                    describeNotes(bar(num));
        }
        return text;
    }

    // What the bar views show: per note view its place and the place of each head, and each bar's key
    // signature view.
    std::string shown() {
        std::ostringstream out;
        for (std::uint64_t num = 0; num < 3; ++num) {
            out << "bar " << num << (barView(num)->keySignatureView() ? " key" : "");
            for (const auto& view : barView(num)->noteViewArray()) {
                out << " note " << view->frame().x() << "," << view->frame().y();
                for (const auto& unit : view->unitCellArray()) {
                    for (const auto& tone : unit->toneCellArray()) {
                        out << " head " << tone->frame().y();
                    }
                }
            }
            out << "\n";
        }
        return out.str();
    }

    NoteTone* fSharp = nullptr;
};

TEST_F(TransposeTest, TheWholeSongMovesChordsNotesAndKeysAndOctavesMoveNotesOnly) {
    using Operation = std::function<void(TOVEditorViewController&)>;
    struct Case {
        const char* name;
        Operation transpose;
        std::string song;
        bool accidentalHome; // the moved accidental is back beside its head
    };
    const std::string key = "key " + std::to_string(TOVSymbolKeyFlat1);
    const Case cases[] = {
        // D major: B4 -> C#5 needs no sign, F#4 -> G#4 keeps a sharp; bar 2 in F spells its B as Bb, which
        // goes to C5 in G major (read in G, the B would have become C#).
        {"+2", [](auto& c) { c.performTransposeOperation(2); },
         "key " + std::to_string(TOVSymbolKeySharp2) +
             " root 3 [m240(1)] [m240(-2a2)] | key 0 root 10 [m240(2)]" + " | key " +
             std::to_string(TOVSymbolKeySharp1) + " root 0 [m240(1)]",
         true},
        // Down a minor third to A major: B4 -> G#4, F#4 -> D#4 (a sharp), C5 -> A4; Bb4 in F -> G4 in D.
        {"-3", [](auto& c) { c.performTransposeOperation(-3); },
         "key " + std::to_string(TOVSymbolKeySharp3) +
             " root 13 [m240(-2)] [m240(-5a2)] | key 0 root 3 [m240(-1)]" + " | key " +
             std::to_string(TOVSymbolKeySharp2) + " root 10 [m240(-2)]",
         true},
        {"octave up", [](auto& c) { c.performTransposeOctaveUp(); },
         "key 0 root 0 [m240(7)] [m240(4a2)] | key 0 root 7 [m240(8)] | " + key + " root 15 [m240(7)]",
         false},
        {"octave down", [](auto& c) { c.performTransposeOctaveDown(); },
         "key 0 root 0 [m240(-7)] [m240(-10a2)] | key 0 root 7 [m240(-6)] | " + key + " root 15 [m240(-7)]",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = dump();
        const std::string shownBefore = shown();
        step([&] { c.transpose(*controller); });
        const std::string after = dump();
        const std::string shownAfter = shown();
        EXPECT_EQ(song(), c.song);
        EXPECT_NE(shownAfter, shownBefore);
        // Every bar view shows the transposed song: bar 0's new key, each tone's cell.
        EXPECT_EQ(barView(0)->keySignatureView() != nullptr, bar(0)->keyType() != 0);
        for (std::uint64_t num = 0; num < 3; ++num) {
            for (Note* note : bar(num)->noteArray()) {
                const auto view = barView(num)->noteViewFromData(note);
                ASSERT_NE(view, nullptr);
                EXPECT_NE(view->toneCellOfData(note->firstUnit()->toneArray().front()), nullptr);
            }
        }
        const Note* sharpNote = fSharp->unit()->note();
        TOVNoteToneCell* cell = barView(0)->noteViewFromData(sharpNote)->toneCellOfData(fSharp);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(fSharp->accidental(), nullptr);
        const platform::Point home = SymbolAccidental::defaultPlaceOfType(fSharp->accidental()->type());
        EXPECT_EQ(fSharp->accidental()->frame().origin == home, c.accidentalHome);
        // Undo and redo bring back the views with the song.
        undoStep();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(shown(), shownBefore);
        redoStep();
        EXPECT_EQ(dump(), after);
        EXPECT_EQ(shown(), shownAfter);
        undoStep();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(shown(), shownBefore);
    }
    // No width changes nothing.
    const std::string before = dump();
    controller->performTransposeOperation(0);
    EXPECT_EQ(dump(), before);
}

// Up a fifth from the menu, bar 2's F major lands on C major: it stays a key change, drawn in bar 2, and bar
// 2's tones read in C, not in the G major of the bars before it. Undo brings back F major and its view.
TEST_F(TransposeTest, AKeyChangeLandingOnCMajorStaysAndIsDrawn) {
    const std::int64_t bFlat = bar(2)->noteArray().front()->firstUnit()->toneArray().front()->midiNumber();
    const std::string before = dump();
    step([&] { controller->performTransposeOperation(7); });
    EXPECT_EQ(bar(0)->keyType(), TOVSymbolKeySharp1);
    EXPECT_EQ(bar(2)->keyType(), TOVSymbolKeyNatural);
    EXPECT_NE(barView(2)->keySignatureView(), nullptr);
    // B flat 4 down a fourth: F4, read in C.
    EXPECT_EQ(bar(2)->noteArray().front()->firstUnit()->toneArray().front()->midiNumber(), bFlat - 5);
    undoStep();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(bar(2)->keyType(), TOVSymbolKeyFlat1);
    EXPECT_NE(barView(2)->keySignatureView(), nullptr);
}

} // namespace
