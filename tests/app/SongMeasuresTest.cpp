// The song's measures worked out with no view (TOVSongMeasures) against the views: the geometry of each bar
// is the one its built bar view lays out, a chord made in a bar whose line waits takes the place and size a
// view would have given it, and building the views then changes nothing in the song.
#include "EditorControllerFixture.h"

#include "document/TOVDocumentDump.h"
#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVChordViewFactory.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/TOVChordElems.h"
#include "model/TOVChordNotationProfile.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteViewFactory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using apptest::EditorControllerFixture;

class SongMeasuresTest : public EditorControllerFixture {};

// Bars that start with clefs, keys and times of different widths (changes to C major among them, as wide as
// the naturals they draw), heavy barlines on either side, the first bar of a double line (whose notes start
// where its partner's do), lines of three and five shares, and bars with a stored width of their own.
TEST_F(SongMeasuresTest, GeometryOfEachBarIsItsBuiltViewsGeometry) {
    bind({tovtest::PageSpec{8,
                            {tovtest::LineSpec{4, 4, true}, tovtest::LineSpec{3, 3, false},
                             tovtest::LineSpec{5, 5, false}, tovtest::LineSpec{4, 4, false}}}});
    Bar* first = tovtest::findBar(document, 0);
    first->setClefType(TOVSymbolClefG);
    first->setKeyType(TOVSymbolKeySharp2);
    first->setTimeType(TOVSymbolTime3_4);
    tovtest::findBar(document, 0, true)->setClefType(TOVSymbolClefF);
    tovtest::findBar(document, 5)->setKeyType(TOVSymbolKeyFlat3);
    tovtest::findBar(document, 5)->setBarLineType(TOVBarlineRepeatBackward);
    tovtest::findBar(document, 6)->setTimeType(TOVSymbolTime6_8);
    // Changes to C major: naturals cancelling two sharps, and three flats.
    tovtest::findBar(document, 2)->setKeyType(TOVSymbolKeyNatural);
    tovtest::findBar(document, 7)->setKeyType(TOVSymbolKeyNatural);
    tovtest::findBar(document, 9)->setBarLineType(TOVBarlineRepeatBoth);
    tovtest::findBar(document, 10)->setWidth(0);
    tovtest::findBar(document, 13)->setWidth(90);
    context->processPendingChanges();
    controller->updateBarsInheritedStates();
    controller->refreshAll();
    editor().refresher().buildEverything();

    TOVSongMeasures measures;
    int compared = 0;
    for (std::uint64_t num = 0; num < 16; ++num) {
        for (const bool lower : {false, true}) {
            TOVEditorBarView* view = barView(num, lower);
            if (view == nullptr || view->bar() == nullptr) {
                continue;
            }
            SCOPED_TRACE("bar " + std::to_string(num) + (lower ? " lower" : ""));
            const TOVBarGeometry built = view->geometry();
            const TOVBarGeometry measured = measures.geometryOfBar(*view->bar());
            EXPECT_EQ(measured.size, built.size);
            EXPECT_EQ(measured.rectangleClefKeyTimeArea(), built.rectangleClefKeyTimeArea());
            EXPECT_EQ(measured.rectangleNotesArea(), built.rectangleNotesArea());
            EXPECT_EQ(measured.chordBaseLineOffset(), built.chordBaseLineOffset());
            for (const std::uint64_t timing : {0, 480, 1000}) {
                EXPECT_EQ(measured.xPosOfChordInGridMode(timing), built.xPosOfChordInGridMode(timing));
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 20);
}

// A chord and a sign made, through the model, in bars whose lines wait for their views: they are placed and
// sized at once, as the first view of them would have, and building the lines leaves the song as it is; an
// undo and a redo give the same song back.
TEST_F(SongMeasuresTest, ChordAndSignMadeInAWaitingLineAreMeasuredAtOnce) {
    // Opened as a window opens a long song: the pages after the first ones wait for their views.
    editor().setBuildsLaterPagesLater(true);
    bind(apptest::singleLines(30));
    editor().setBuildsLaterPagesLater(false);
    ASSERT_TRUE(editor().hasWaitingPages());
    const std::uint64_t num = 100;
    Bar* bar = tovtest::findBar(document, num);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(barView(num), nullptr);

    Chord* chord = nullptr;
    SymbolRepeat* sign = nullptr;
    step([&] {
        chord = bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(2, 7, 3, 17), 960);
        sign = bar->createNewSymbolRepeatWithTypeFrame(TOVSymbolDaCapo, platform::Rect(12, 3, 10, 10));
        context->processPendingChanges();
    });
    ASSERT_NE(chord, nullptr);
    ASSERT_NE(sign, nullptr);
    const platform::Rect chordFrame = chord->frame();
    EXPECT_GT(chordFrame.width(), 0);
    EXPECT_EQ(chord->scale(), 1.0);
    EXPECT_GT(sign->scale(), 0.0);
    const std::string made = TOVDocumentDump::dumpDocument(document);

    editor().refresher().buildEverything();
    ASSERT_NE(barView(num), nullptr);
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), made);
    // The view stands where the song says, at the place a chord typed into the built bar takes.
    const TOVBarGeometry geometry = barView(num)->geometry();
    EXPECT_DOUBLE_EQ(chordFrame.x(), geometry.xPosOfChordInGridMode(960));
    std::shared_ptr<TOVChordObjectView> chordView;
    for (const auto& view : barView(num)->chords()) {
        if (view->symbol() == chord) {
            chordView = std::dynamic_pointer_cast<TOVChordObjectView>(view);
        }
    }
    ASSERT_NE(chordView, nullptr);
    EXPECT_EQ(chordView->frame().size, chordFrame.size);

    undoStep();
    redoStep();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), made);
}

// Accidentals and articulations put on a tone of a bar whose line waits stand at once at the size of their
// glyphs, as the tone cell's views show them (a slur at the size it was given); building the line then
// changes nothing in the song.
TEST_F(SongMeasuresTest, SignsPutOnTonesInAWaitingLineStandAtTheirGlyphsSizeAtOnce) {
    TOVNoteViewFactory* factory = TOVNoteViewFactory::singletonInstance();
    const auto accidentalSize = [factory](int type) {
        return factory->accidentalViewWithSymbolTypeFontID(type, "Default")->defaultViewSize();
    };
    const auto articulationSize = [factory](int type) {
        return factory->articulationViewWithSymbolTypeFontID(type, "Default")->defaultViewSize();
    };
    struct Case {
        const char* name;
        std::function<Symbol*(NoteTone&)> put;
        platform::Size size;
    };
    const Case cases[] = {
        {"a sharp",
         [](NoteTone& tone) {
             tone.setThisAccidentalType(TOVAccidentalSharp);
             return tone.accidental();
         },
         accidentalSize(TOVSymbolSharp)},
        {"a sharp turned into a flat",
         [](NoteTone& tone) {
             tone.setThisAccidentalType(TOVAccidentalSharp);
             tone.setThisAccidentalType(TOVAccidentalFlat);
             return tone.accidental();
         },
         accidentalSize(TOVSymbolFlat)},
        {"a fermata",
         [](NoteTone& tone) {
             return tone.createNewArticulationWithTypeFrame(TOVSymbolFermata,
                                                            platform::Rect(-1.5, -20, 0, 0));
         },
         articulationSize(TOVSymbolFermata)},
        {"a slur keeps its size",
         [](NoteTone& tone) {
             return tone.createNewArticulationWithTypeFrame(TOVSymbolSlur, platform::Rect(2, 5, 60, 8));
         },
         platform::Size{60, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().setBuildsLaterPagesLater(true);
        bind(apptest::singleLines(30));
        editor().setBuildsLaterPagesLater(false);
        const std::uint64_t num = 100;
        Bar* bar = tovtest::findBar(document, num);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(barView(num), nullptr);
        Symbol* sign = nullptr;
        step([&] {
            Note* note = bar->createNewSingleMeloFromLengthLevel(0, 240, -3);
            context->processPendingChanges();
            sign = c.put(*note->firstUnit()->toneArray().front());
            context->processPendingChanges();
        });
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->frame().size, c.size);
        const std::string made = TOVDocumentDump::dumpDocument(document);
        editor().refresher().buildEverything();
        ASSERT_NE(barView(num), nullptr);
        EXPECT_EQ(TOVDocumentDump::dumpDocument(document), made);
        controller->setDocData(nullptr);
    }
}

// The song's first bar keeps room for its clef, key and time: a key of seven sharps given to it in a line of
// six bars widens it at the cost of the bar behind it, in the song, before any view is drawn again. An undo
// gives back the song as it was, widths and all; a redo the widened bar.
TEST_F(SongMeasuresTest, TheFirstBarWidensForItsKeyAndAnUndoGivesItsWidthBack) {
    bind({tovtest::PageSpec{10, {tovtest::LineSpec{6, 6, false}, tovtest::LineSpec{4, 4, false}}}});
    Bar* first = tovtest::findBar(document, 0);
    Bar* second = tovtest::findBar(document, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    const double share = first->width();
    ASSERT_DOUBLE_EQ(second->width(), share);
    const std::string before = TOVDocumentDump::dumpDocument(document);

    // As an edit of the window: the refresh drains once the key is set.
    step([&] {
        TOVCoreDataController& buffer = *controller->coreDataController();
        buffer.willEdit();
        first->setKeyType(TOVSymbolKeySharp7);
        context->processPendingChanges();
        buffer.didEdit();
    });
    const double widened = first->width();
    EXPECT_GT(widened, share);
    EXPECT_FLOAT_EQ(widened + second->width(), 2 * share);
    // The room is the clef, key and time the bar's view shows, and the minimum bar width behind them.
    ASSERT_NE(barView(0), nullptr);
    EXPECT_FLOAT_EQ(widened, barView(0)->rectangleClefKeyTimeArea().maxX() + TOVEditorLineView::kMinBarWidth);
    EXPECT_FLOAT_EQ(barView(0)->frame().width(), widened);
    EXPECT_FLOAT_EQ(barView(1)->frame().width(), second->width());
    const std::string after = TOVDocumentDump::dumpDocument(document);
    TOVSongMeasures().measureSong(*document);
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), after);

    undoStep();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), before);
    redoStep();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), after);
}

// A song bound to an editor again is measured again where anything changed since it was last measured as a
// whole, or where its chords would now be set otherwise; bound again unchanged, it stays as it was.
TEST_F(SongMeasuresTest, ASongBoundAgainIsMeasuredAgainWhereItOrItsGlyphsChanged) {
    bind(apptest::singleLines(3));
    const auto bindAgain = [this] {
        controller = std::make_unique<TOVEditorViewController>();
        controller->registerUndoObservation(&context->undoManager());
        controller->setDocData(document);
    };
    const std::string opened = TOVDocumentDump::dumpDocument(document);
    controller.reset();
    bindAgain();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), opened);

    // Made while no editor shows the song: the document measures it all the same, at once, and an editor
    // bound then finds it as it would have measured it.
    controller.reset();
    Chord* chord = tovtest::findBar(document, 5)
                       ->createNewChordWithElemsTiming(TOVChordElems::fromCodes(2, 7, 3, 17), 960);
    context->processPendingChanges();
    ASSERT_NE(chord, nullptr);
    EXPECT_GT(chord->frame().width(), 0);
    EXPECT_GT(chord->initialSize().width, 0);
    const std::string withChord = TOVDocumentDump::dumpDocument(document);
    bindAgain();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), withChord);

    // The same chord set under another notation profile has another size: the song bound again counts the
    // chord's scale from it.
    TOVChordViewFactory* factory = TOVChordViewFactory::singletonInstance();
    const TOVChordNotationProfile before = factory->profile();
    const platform::Size sizeBefore = chord->initialSize();
    controller.reset();
    TOVChordNotationProfile other = before;
    other.major = before.major == 0 ? 1 : 0;
    other.minor = before.minor == 0 ? 1 : 0;
    factory->setProfile(other);
    const std::optional<platform::Size> otherSize =
        factory->boundsSizeOfChordFontID(chord->chordElems(), chord->plugInFontIDText());
    bindAgain();
    factory->setProfile(before);
    ASSERT_TRUE(otherSize.has_value());
    ASSERT_NE(*otherSize, sizeBefore);
    EXPECT_EQ(chord->initialSize(), *otherSize);
}

// A value that chooses a glyph (a metronome mark's speed, a chord's elements) changed in a measured song: the
// size the scale counts from is that of the new glyph at once, as measuring the song anew finds it, and an
// undo gives the old one back.
TEST_F(SongMeasuresTest, AValueThatChoosesTheGlyphChangedIsMeasuredAtOnce) {
    struct Case {
        const char* what;
        std::function<Symbol*(Bar&)> make;
        std::function<void(Symbol&)> change;
    };
    const std::vector<Case> cases = {
        {"a metronome mark's speed",
         [](Bar& bar) {
             SymbolTempo* tempo =
                 bar.createNewSymbolTempoWithTypeFrame(TOVSymbolTempoSpeed, platform::Rect{});
             tempo->setSpeed(8);
             return static_cast<Symbol*>(tempo);
         },
         [](Symbol& symbol) { dynamic_cast<SymbolTempo&>(symbol).setSpeed(144); }},
        {"a chord's elements",
         [](Bar& bar) {
             return static_cast<Symbol*>(
                 bar.createNewChordWithElemsTiming(TOVChordElems::fromCodes(2, 0, 0, 17), 0));
         },
         [](Symbol& symbol) {
             dynamic_cast<Chord&>(symbol).setChordElems(TOVChordElems::fromCodes(9, 7, 3, 17));
         }},
    };
    bind(apptest::singleLines(3));
    std::uint64_t num = 1;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        Bar* bar = tovtest::findBar(document, num++);
        ASSERT_NE(bar, nullptr);
        Symbol* symbol = nullptr;
        step([&] {
            symbol = each.make(*bar);
            context->processPendingChanges();
        });
        ASSERT_NE(symbol, nullptr);
        const platform::Size before = symbol->initialSize();
        const std::string made = TOVDocumentDump::dumpDocument(document);

        step([&] {
            each.change(*symbol);
            context->processPendingChanges();
        });
        EXPECT_NE(symbol->initialSize(), before) << "the case changes no glyph";
        const std::string changed = TOVDocumentDump::dumpDocument(document);
        TOVSongMeasures fresh;
        fresh.measureSong(*document);
        EXPECT_EQ(TOVDocumentDump::dumpDocument(document), changed);

        undoStep();
        EXPECT_EQ(symbol->initialSize(), before);
        EXPECT_EQ(TOVDocumentDump::dumpDocument(document), made);
    }
}

} // namespace
