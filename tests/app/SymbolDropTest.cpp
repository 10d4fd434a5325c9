// Symbols dropped from the symbols palette onto bars, tones and the page, through the views' drop entry
// and the editor view controller: what each family stores and selects, what it replaces, Fine ending the
// song, and the question asked after the drop as an undo step of its own.
#include "AnsweringDelegate.h"
#include "EditorControllerFixture.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVTextHostView.h"
#include "glyphs/TOVTextView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Symbol.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/TOVChordElems.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteView.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/InPlaceTextEditor.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using apptest::AnsweringDelegate;
using apptest::EditorControllerFixture;
using apptest::singleLines;
using platform::Point;
using platform::Rect;
using tovtest::findBar;

// The drag a symbols-palette cell starts, written as the palette writes it, the pointer given in window
// coordinates.
platform::DraggingInfo symbolDrag(const std::string& type, int item, Point inWindow) {
    // dragOfItem writes the drag exactly as a palette cell would, and only the pointer is added.
    // The receiving view converts the location from window coordinates back into its own, so
    // callers must pass window coordinates.
    platform::DraggingInfo info = TOVPaletteTypes::dragOfItem(type, item);
    info.setDraggingLocation(inWindow);
    return info;
}

// Returns the bar's symbols of one type, in the bar's own order, or an empty vector when there are
// none. Tests count the result, so a drop that adds instead of replacing shows up as a size of
// two.
std::vector<Symbol*> symbolsOfType(const Bar* bar, int type) {
    std::vector<Symbol*> found;
    for (Symbol* symbol : bar->symbols()) {
        if (symbol->type() == type) {
            found.push_back(symbol);
        }
    }
    return found;
}

class SymbolDropTest : public EditorControllerFixture {
protected:
    // The delegate is installed after the fixture's own setup, so every question a drop queues
    // reaches the AnsweringDelegate, which records it in asked and answers from the fields a test
    // sets.
    void SetUp() override {
        EditorControllerFixture::SetUp();
        controller->setDelegate(&delegate);
    }

    // Drops the item on the bar view at the point of the bar view, as one undo step.
    void dropOnBar(std::uint64_t num, int item, Point inBar = {30, 10}) {
        // ASSERT_NE inside a void helper only returns from the helper; the calling test goes on
        // and fails at its own next check.
        TOVEditorBarView* view = barView(num);
        ASSERT_NE(view, nullptr);
        // The point is given in the bar view's coordinates and converted to window coordinates,
        // which is what symbolDrag expects; the default (30, 10) lies inside the bar.
        const auto info =
            symbolDrag(TOVPaletteTypes::SymbolForBarView, item, view->convertPointToView(inBar, nullptr));
        step([&] { view->performDragOperation(info); });
    }
    void dropOnTone(NoteTone* tone, int item) {
        TOVNoteToneCell* cell = toneCell(tone);
        ASSERT_NE(cell, nullptr);
        // The drag carries no location: the tone cell and item are handed straight to the
        // controller's insertion entry instead of going through a view's drop entry.
        const auto info = symbolDrag(TOVPaletteTypes::SymbolForNoteView, item, {});
        step([&] { controller->layoutViewRequireInsertSymbolObjectDraggingInfo(cell, item, info); });
    }
    // Lets the questions queued by the drop run, undo grouped by event as in the application.
    void runQueued() {
        // Undo stays enabled only for this scope. Grouping by event makes each queued question's
        // changes a group of its own, as the application does. Three rounds of event processing
        // also let a question queued by another one run. A grouping level of zero afterwards shows
        // no group was left open. Turning event grouping off again returns grouping to the test's
        // explicit steps.
        tovtest::UndoEnabled enabled(*context);
        undo().setGroupsByEvent(true);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(undo().groupingLevel(), 0);
        undo().setGroupsByEvent(false);
    }
    // The one selected view, or null.
    TOVObjectView* selectedAlone() {
        // An empty selection and a selection of two or more views both give null, so a check
        // against it fails unless exactly one view is selected.
        const auto& set = editor().selectedObjectViewSet();
        return set.size() == 1 ? set.front().get() : nullptr;
    }
    TOVNoteToneCell* toneCell(NoteTone* tone) {
        // Walks from the tone to its note, the note's bar number, that bar view, its note view and
        // the tone's cell. Any missing link, such as a bar with no view or a note with no view
        // yet, yields null.
        TOVEditorBarView* view = barView(tone->note()->bar()->num());
        auto noteView = view != nullptr ? view->noteViewFromData(tone->note()) : nullptr;
        return noteView ? noteView->toneCellOfData(tone) : nullptr;
    }
    NoteTone* writeTone(std::uint64_t num) {
        // The note is made at the start of the bar. Pending changes are processed and the bar's
        // subviews are rebuilt, so the bar view has a note view for it; without that rebuild,
        // toneCell would find nothing. The first tone of the note's first unit is returned.
        Note* note = findBar(document, num)->createNewSingleMeloFromLengthLevel(0, 480, 4);
        context->processPendingChanges();
        barView(num)->recreateAllSubViews();
        return note->firstUnit()->toneArray().front();
    }

    // Answers are set per test through volta, times, passes, speed and longRest; a
    // default-constructed delegate stands for a cancelled question. asked lists each question as
    // text, and windowActive is read after the free-text drop.
    AnsweringDelegate delegate;
};

TEST_F(SymbolDropTest, EachFamilyStoresItsFrameSelectsItsViewAndAsksItsQuestion) {
    bind(singleLines(2));
    struct Case {
        const char* name;
        int item;
        Point drop;
        // The stored origin; the bar view's width and staff top given.
        std::function<Point(double w, double top)> origin;
        const char* question; // "" for none
    };
    // Builds an origin function that ignores width and staff top and always gives the same fixed
    // point.
    const auto at = [](double x, double y) { return [x, y](double, double) { return Point{x, y}; }; };
    // Where the origin equals the drop point (dynamics, tempo, repeat, simile), the sign is placed
    // freely at the pointer. Crescendo and decrescendo keep the dropped y but start at x 0. Mark,
    // octave, speed and the coda family get fixed places. D.C. and D.S. are measured from the
    // bar's right edge and staff top, whatever the drop point: D.S. dropped at (3, 7) lands at the
    // same place as D.C. dropped at (33, 57).
    const std::vector<Case> cases = {
        {"mark", TOVSymbolMarkA, {30, 10}, at(0, -15.0), ""},
        {"dynamics", TOVSymbolDynamicsF, {33, 57}, at(33, 57), ""},
        {"crescendo", TOVSymbolCrescendo, {33, 57}, at(0, 57), ""},
        {"decrescendo", TOVSymbolDecrescendo, {41, 12}, at(0, 12), ""},
        {"octave", TOVSymbolOctave8va, {33, 57}, at(0, 0), ""},
        {"tempo", TOVSymbolRit, {25, 5}, at(25, 5), ""},
        {"speed", TOVSymbolTempoSpeed, {33, 57}, at(0, -20.0), "speed 0"},
        {"D.C.",
         TOVSymbolDaCapo,
         {33, 57},
         [](double w, double top) {
             // With a bar width of 100 and a staff top of 20, this gives (75, 44.8).
             return Point{w - 25.0, top + 24.8};
         },
         "passes 00000000"},
        {"D.S.",
         TOVSymbolDalSegno,
         {3, 7},
         [](double w, double top) {
             return Point{w - 25.0, top + 24.8};
         },
         "passes 00000000"},
        {"To Coda", TOVSymbolToCoda, {33, 57}, at(-20.0, 0), "passes 00000000"},
        {"Coda", TOVSymbolCoda, {33, 57}, at(-5.0, 0), "passes 00000000"},
        {"Segno", TOVSymbolSegno, {33, 57}, at(-5.0, 0), "passes 00000000"},
        {"repeat", TOVSymbolRepeatTimes, {44, 6}, at(44, 6), "times 2"},
        {"simile", TOVSymbolSimile, {44, 6}, at(44, 6), ""},
    };
    // Fourteen cases over eight bars give bars 1 to 7, then 0, then 1 to 6. A reused bar starts
    // empty because every case removes its bar's symbols at the end.
    std::uint64_t num = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar for each, cycling through the song.
        num = (num + 1) % 8;
        TOVEditorBarView* view = barView(num);
        // Width and staff top are read before the drop, because the expected origins are expressed
        // from them.
        const double w = view->bounds().width();
        const double top = view->posY5LinesTop();
        // Cleared so that only this case's question is compared below.
        delegate.asked.clear();
        dropOnBar(num, c.item, c.drop);
        const auto stored = symbolsOfType(findBar(document, num), c.item);
        // Exactly one stored sign of the dropped type; a second would mean the drop added beside
        // one instead of placing it.
        ASSERT_EQ(stored.size(), 1u);
        const Point expected = c.origin(w, top);
        EXPECT_NEAR(stored[0]->frame().origin.x, expected.x, 1e-9);
        EXPECT_NEAR(stored[0]->frame().origin.y, expected.y, 1e-9);
        ASSERT_NE(selectedAlone(), nullptr);
        EXPECT_EQ(selectedAlone()->symbol(), stored[0]);
        // The question waits for the drop to have returned.
        EXPECT_TRUE(delegate.asked.empty());
        runQueued();
        // A case with an empty question expects no question at all; any other expects exactly that
        // one text.
        EXPECT_EQ(delegate.asked,
                  c.question[0] != '\0' ? std::vector<std::string>{c.question} : std::vector<std::string>{});
        // The selection is cleared first. Then every symbol of the bar is removed and the bar's
        // views are rebuilt, so a later case that reuses this bar starts from an empty bar.
        controller->editorView()->clearSelection();
        for (Symbol* symbol : findBar(document, num)->symbols()) {
            findBar(document, num)->removeSymbol(symbol);
        }
        view->recreateAllSubViews();
    }
}

// A drag whose picture showed the sign carries the point of the sign the pointer held: a freely placed
// sign's frame goes that far up and left of the pointer, a sign with a place of its own in the bar keeps
// it. A point no palette writes (farther than any sign reaches, or no numbers) puts the frame at the
// pointer, as a drag without one does.
TEST_F(SymbolDropTest, TheHeldPointOfTheSignPlacesAFreeSignsFrameAndNothingElse) {
    bind(singleLines(2));
    struct Case {
        const char* name;
        int item;
        // The held point travels as text, "{x, y}", under its own drag type.
        QByteArray grab;
        Point origin; // dropped at (40, 30)
    };
    // With the drop at (40, 30), a free sign's origin is the pointer minus the held point:
    // dynamics gives (34, 22.5), tempo (28, 26), and simile with a negative point (43, 32).
    // Crescendo keeps its own x of 0 but its y still moves, 30 − 5 = 25. To Coda ignores the point
    // entirely. Far, far below and no number all fall back to the pointer, (40, 30).
    const std::vector<Case> cases = {
        {"dynamics", TOVSymbolDynamicsF, "{6, 7.5}", {34, 22.5}},
        {"tempo", TOVSymbolRit, "{12, 4}", {28, 26}},
        {"simile", TOVSymbolSimile, "{-3, -2}", {43, 32}},
        {"crescendo", TOVSymbolCrescendo, "{30, 5}", {0, 25}},
        {"To Coda", TOVSymbolToCoda, "{6, 7}", {-20.0, 0}},
        {"far", TOVSymbolDynamicsF, "{1e6, 0}", {40, 30}},
        {"far below", TOVSymbolDynamicsF, "{0, -5000}", {40, 30}},
        {"no number", TOVSymbolDynamicsF, "the middle", {40, 30}},
    };
    std::uint64_t num = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        num = (num + 1) % 8;
        TOVEditorBarView* view = barView(num);
        platform::DraggingInfo info = symbolDrag(TOVPaletteTypes::SymbolForBarView, c.item,
                                                 view->convertPointToView(Point{40, 30}, nullptr));
        // Added after the palette's own types, as a palette drag whose picture showed the sign
        // would carry it.
        info.addType(TOVPaletteTypes::GrabPoint, c.grab);
        step([&] { view->performDragOperation(info); });
        const auto stored = symbolsOfType(findBar(document, num), c.item);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_NEAR(stored[0]->frame().origin.x, c.origin.x, 1e-9);
        EXPECT_NEAR(stored[0]->frame().origin.y, c.origin.y, 1e-9);
        // Lets any queued question, such as To Coda's, run now so it cannot spill into the next
        // case.
        runQueued();
        controller->editorView()->clearSelection();
        for (Symbol* symbol : findBar(document, num)->symbols()) {
            findBar(document, num)->removeSymbol(symbol);
        }
        view->recreateAllSubViews();
    }
}

TEST_F(SymbolDropTest, PushStandsAtTheRightEdgeAndRepeatPreviousWhereTheBarPutsIt) {
    bind(singleLines(2));
    dropOnBar(1, TOVSymbolPush8, {5, 5});
    const auto push = symbolsOfType(findBar(document, 1), TOVSymbolPush8);
    ASSERT_EQ(push.size(), 1u);
    ASSERT_NE(selectedAlone(), nullptr);
    // A positive width keeps the right-edge check below from passing trivially with a zero-width
    // view.
    EXPECT_GT(selectedAlone()->frame().width(), 0.0);
    // The sign's right edge, its origin plus its view's width, meets the bar view's width: it
    // stands against the right edge, whatever the drop point (5, 5).
    EXPECT_NEAR(push[0]->frame().origin.x + selectedAlone()->frame().width(), barView(1)->frame().width(),
                1e-9);
    EXPECT_EQ(push[0]->frame().origin.y, 0.0);

    // Both kinds go on the same bar, one after the other; each time exactly one of its own type is
    // found, and its place comes from the bar view, never from the pointer.
    for (int item : {TOVSymbolRepeatPrevBar1, TOVSymbolRepeatPrevBar2}) {
        SCOPED_TRACE(item);
        dropOnBar(2, item, {5, 5});
        const auto stored = symbolsOfType(findBar(document, 2), item);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->frame().origin, barView(2)->positionRepeatPrevBar(item));
        EXPECT_NE(stored[0]->frame().origin, (Point{5, 5}));
    }
    // Neither push nor the repeat-previous signs ask anything.
    runQueued();
    EXPECT_TRUE(delegate.asked.empty());
}

TEST_F(SymbolDropTest, VoltaSharesItsBarAndAsksForItsText) {
    bind(singleLines(2));
    TOVEditorBarView* view = barView(1);
    Rect frame = view->frame();
    // A width of 130 makes the pieces computable: each is (130 + 4 − 20) × 0.5 = 57 wide. The
    // start is at −2 and the end at 57 + 18 = 75, the same halves that bis uses on a bar it cannot
    // reach past.
    frame.size.width = 130.0;
    view->setFrame(frame);
    // The answer the volta question will get. The question shows the current, empty text, and the
    // answer becomes the start piece's text.
    delegate.volta = QString("1.");
    dropOnBar(1, TOVSymbolVoltaBegin);
    const auto start = symbolsOfType(findBar(document, 1), TOVSymbolVoltaBegin);
    const auto end = symbolsOfType(findBar(document, 1), TOVSymbolVoltaEnd);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(start[0]->frame(), Rect(-2.0, 0, 57.0, 22.0));
    EXPECT_EQ(end[0]->frame(), Rect(75.0, 0, 57.0, 22.0));
    ASSERT_NE(selectedAlone(), nullptr);
    // Of the two pieces, the start piece is the one selected.
    EXPECT_EQ(selectedAlone()->symbol(), start[0]);
    runQueued();
    EXPECT_EQ(delegate.asked, std::vector<std::string>{"volta ''"});
    EXPECT_EQ(static_cast<SymbolRepeat*>(start[0])->repeatIDString(), "1.");
}

TEST_F(SymbolDropTest, BisReachesIntoTheNextBarOnlyOnTheSameLine) {
    bind(singleLines(2));
    struct Case {
        std::uint64_t bar;
        bool spans;
    };
    // Bar 1 is inside the first line, bar 3 ends it, bar 7 ends the song.
    for (const Case& c : {Case{1, true}, Case{3, false}, Case{7, false}}) {
        SCOPED_TRACE(c.bar);
        dropOnBar(c.bar, TOVSymbolBisBegin);
        const auto start = symbolsOfType(findBar(document, c.bar), TOVSymbolBisBegin);
        const auto end = symbolsOfType(findBar(document, c.bar), TOVSymbolBisEnd);
        ASSERT_EQ(start.size(), 1u);
        ASSERT_EQ(end.size(), 1u);
        TOVEditorBarView* view = barView(c.bar);
        const double w = view->frame().width();
        if (c.spans) {
            TOVEditorBarView* next = barView(c.bar + 1);
            // The next bar's point (−2, 0), expressed in this bar's coordinates; the end piece
            // starts 24 to the right of it.
            const Point nextStart = view->convertPointFromView(Point{-2.0, 0}, next);
            EXPECT_EQ(start[0]->frame(), Rect(-2.0, 0, w - 20.0, 22.0));
            EXPECT_NEAR(end[0]->frame().origin.x, nextStart.x + 24.0, 1e-9);
            EXPECT_NEAR(end[0]->frame().width(), next->frame().width() - 20.0, 1e-9);
            // The end piece lies past this bar's right edge, inside the next bar's area.
            EXPECT_GT(end[0]->frame().origin.x, w);
        } else {
            // Split within the bar: for a width of 130, h = 57, the start is (−2, 0, 57, 22) and
            // the end is (75, 0, 57, 22).
            const double h = (w + 4.0 - 20.0) * 0.5;
            EXPECT_EQ(start[0]->frame(), Rect(-2.0, 0, h, 22.0));
            EXPECT_EQ(end[0]->frame(), Rect(h + 18.0, 0, h, 22.0));
        }
        // The end piece carries no text, and no bis question is asked below.
        EXPECT_EQ(static_cast<SymbolRepeat*>(end[0])->repeatIDString(), "");
    }
    runQueued();
    EXPECT_TRUE(delegate.asked.empty());
}

TEST_F(SymbolDropTest, LongRestSetsTheBarAtOnceAndAsksForItsLength) {
    bind(singleLines(2));
    // The answer the long-rest question will get.
    delegate.longRest = 8;
    dropOnBar(2, TOVSymbolLongRest);
    Bar* bar = findBar(document, 2);
    // The drop sets a long rest of 1 at once, stores no sign, and the bar view shows a long-rest
    // view; the question then shows that 1 and the answer replaces it with 8.
    EXPECT_EQ(bar->longRest(), 1u);
    EXPECT_TRUE(bar->symbols().empty());
    EXPECT_NE(barView(2)->longRestView(), nullptr);
    runQueued();
    EXPECT_EQ(delegate.asked, std::vector<std::string>{"long rest 1"});
    EXPECT_EQ(bar->longRest(), 8u);
}

TEST_F(SymbolDropTest, ReplacingTakesTheOldSignOutAndKeepsTheOthers) {
    bind(singleLines(2));
    // Mark on mark: one mark, the new one, selected.
    dropOnBar(1, TOVSymbolMarkA);
    dropOnBar(1, TOVSymbolMarkB);
    EXPECT_TRUE(symbolsOfType(findBar(document, 1), TOVSymbolMarkA).empty());
    ASSERT_EQ(symbolsOfType(findBar(document, 1), TOVSymbolMarkB).size(), 1u);
    ASSERT_NE(selectedAlone(), nullptr);
    EXPECT_EQ(selectedAlone()->symbol(), symbolsOfType(findBar(document, 1), TOVSymbolMarkB)[0]);
    // The bar's mark view (the name is spelled as in the code) shows the new mark, so the old
    // mark's view is gone too.
    EXPECT_EQ(barView(1)->reharsalMarkView()->symbol(), selectedAlone()->symbol());

    // Octave on octave: replaced.
    dropOnBar(2, TOVSymbolOctave8va);
    dropOnBar(2, TOVSymbolOctave15ma);
    EXPECT_TRUE(symbolsOfType(findBar(document, 2), TOVSymbolOctave8va).empty());
    EXPECT_EQ(symbolsOfType(findBar(document, 2), TOVSymbolOctave15ma).size(), 1u);

    // Dynamics stand side by side.
    dropOnBar(3, TOVSymbolDynamicsF, {10, 50});
    dropOnBar(3, TOVSymbolDynamicsP, {40, 50});
    dropOnBar(3, TOVSymbolDynamicsF, {70, 50});
    EXPECT_EQ(findBar(document, 3)->symbols().size(), 3u);

    // A volta on a bis: the old start and end pieces both go, with their views.
    dropOnBar(5, TOVSymbolBisBegin);
    dropOnBar(5, TOVSymbolVoltaBegin);
    Bar* five = findBar(document, 5);
    EXPECT_TRUE(symbolsOfType(five, TOVSymbolBisBegin).empty());
    EXPECT_TRUE(symbolsOfType(five, TOVSymbolBisEnd).empty());
    EXPECT_EQ(symbolsOfType(five, TOVSymbolVoltaBegin).size(), 1u);
    EXPECT_EQ(symbolsOfType(five, TOVSymbolVoltaEnd).size(), 1u);
    // Two views left means the bis pieces' views went with their symbols and only the volta's
    // pieces are drawn.
    EXPECT_EQ(barView(5)->symbolViewArray().size(), 2u);
    // And a volta on a volta.
    dropOnBar(5, TOVSymbolVoltaBegin);
    // A second volta replaces both pieces of the first: still two symbols and two views.
    EXPECT_EQ(five->symbols().size(), 2u);
    EXPECT_EQ(barView(5)->symbolViewArray().size(), 2u);
}

TEST_F(SymbolDropTest, TonesTakeArticulationsAtTheirPlacesAndReplaceOnlyTheSameKind) {
    bind(singleLines(1));
    NoteTone* tone = writeTone(1);
    ASSERT_NE(toneCell(tone), nullptr);
    struct Case {
        int item;
        platform::Size size;
    };
    // Only the slur has a fixed size to check; the zero sizes skip the size check.
    for (const Case& c :
         {Case{TOVSymbolTenuto, {0, 0}}, Case{TOVSymbolStaccato, {0, 0}}, Case{TOVSymbolSlur, {60.0, 8.0}}}) {
        SCOPED_TRACE(c.item);
        dropOnTone(tone, c.item);
        // Keeps the last articulation of the dropped type, if any.
        SymbolInNote* made = nullptr;
        for (SymbolInNote* a : tone->articulations()) {
            if (a->type() == c.item) {
                made = a;
            }
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->frame().origin, toneCell(tone)->defaultPosOfArticulationView(c.item));
        if (c.size.width != 0) {
            EXPECT_EQ(made->frame().size, c.size);
        }
        ASSERT_NE(selectedAlone(), nullptr);
        EXPECT_EQ(selectedAlone()->symbol(), made);
    }
    const auto staccato = [&] {
        std::vector<SymbolInNote*> found;
        for (SymbolInNote* a : tone->articulations()) {
            if (a->type() == TOVSymbolStaccato) {
                found.push_back(a);
            }
        }
        return found;
    };
    // The first staccato is remembered, so the second drop can be shown to replace it with a new
    // object instead of keeping it.
    SymbolInNote* first = staccato().at(0);
    dropOnTone(tone, TOVSymbolStaccato);
    ASSERT_EQ(staccato().size(), 1u);
    EXPECT_NE(staccato()[0], first);
    // Tenuto, the new staccato and slur: replacing changed nothing else.
    EXPECT_EQ(tone->articulations().size(), 3u);

    // A tone has one accidental slot, so the flat replaces the sharp and takes the flat's default
    // place.
    dropOnTone(tone, TOVSymbolSharp);
    dropOnTone(tone, TOVSymbolFlat);
    ASSERT_NE(tone->accidental(), nullptr);
    EXPECT_EQ(tone->accidental()->type(), TOVSymbolFlat);
    EXPECT_EQ(tone->accidental()->frame().origin, SymbolAccidental::defaultPlaceOfType(TOVSymbolFlat));
}

// Every object view of the editor, where it is drawn, at what scale and whether cut out, in the editor
// view's coordinates, one line each, sorted: what a page shows, view by view.
std::vector<std::string> drawnObjects(TOVEditorView& editor) {
    std::vector<std::string> lines;
    // Rounds to hundredths as integers, so floating differences below half a hundredth do not
    // change a line; 12.3 becomes 1230.
    const auto r = [](double v) { return std::lround(v * 100); };
    // A depth-first walk with an explicit stack; the visiting order does not matter, because the
    // lines are sorted at the end.
    std::vector<const platform::View*> pending{&editor};
    while (!pending.empty()) {
        const platform::View* view = pending.back();
        pending.pop_back();
        for (const auto& sub : view->subviews()) {
            pending.push_back(sub.get());
        }
        const auto* object = dynamic_cast<const TOVObjectView*>(view);
        // Views that are not object views, or that hold no symbol, are skipped, but their subviews
        // were already pushed and are still visited.
        if (object == nullptr || object->symbol() == nullptr) {
            continue;
        }
        // The view's bounds in the editor view's coordinates, so views in different bars compare
        // on one scale.
        const Rect f = editor.convertRectFromView(object->bounds(), object);
        std::ostringstream out;
        // Symbol type in hex, then origin and size in hundredths, then a marker when the view is
        // cut out.
        out << std::hex << object->symbol()->type() << std::dec << ' ' << r(f.x()) << ',' << r(f.y()) << ' '
            << r(f.width()) << 'x' << r(f.height()) << (object->knockout() ? " cut out" : "");
        lines.push_back(out.str());
    }
    // Sorted so the comparison does not depend on the order of the view tree.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A fermata dropped onto the slash under a bar's last chord (a long one, over the slash's head), in a line's
// last bar and inside a line: the page shows the chords, notes and signs at once as it shows them once the
// saved song is opened again, not only after reopening.
TEST_F(SymbolDropTest, AFermataDroppedOnAChordsSlashIsDrawnAsTheSongReopened) {
    struct Case {
        const char* name;
        std::uint64_t bar;
    };
    for (const Case& c : {Case{"the last bar of the line", 3}, Case{"a bar inside the line", 1}}) {
        SCOPED_TRACE(c.name);
        // Bound inside the loop, so each case starts from a fresh document.
        bind(singleLines(1));
        Bar* bar = findBar(document, c.bar);
        bar->createNewChordWithElemsTiming(TOVChordElems{7, 12, 70, 17, false}, 0);
        // A chord with a long tension, standing over the slash's head.
        bar->createNewChordWithElemsTiming(TOVChordElems{0, 6, 16, 17, false}, 2 * TOVLengthQuarter);
        Note* slash = bar->createNewSingleSlashFromLength(2 * TOVLengthQuarter, 2 * TOVLengthQuarter);
        ASSERT_NE(slash, nullptr);
        // Changes are processed and every view refreshed, so the slash's tone cell exists before
        // the drop.
        context->processPendingChanges();
        controller->refreshAll();
        NoteTone* tone = slash->firstUnit()->toneArray().front();
        dropOnTone(tone, TOVSymbolFermata);
        runQueued();
        ASSERT_FALSE(tone->articulations().empty());
        // Cleared so the comparison does not depend on a selected view.
        editor().clearSelection();
        const std::vector<std::string> dropped = drawnObjects(editor());

        TOVDocumentParser parser;
        // The song is saved, loaded into a new document in a new context, completed as an opened
        // document, and shown by a second controller; that page is the one the dropped page must
        // match.
        const auto saved = parser.tovzDataFromDocument(document);
        ASSERT_TRUE(saved.has_value());
        const auto reopenedContext = tovtest::makeSongContext();
        auto* reopened = reopenedContext->insertNewObject<Document>("Document");
        reopenedContext->processPendingChanges();
        ASSERT_TRUE(parser.loadTOVZDocumentFromDataToDocument(*saved, reopened));
        parser.completeOpenedDocument(reopened);
        TOVEditorViewController fresh;
        fresh.setDocData(reopened);
        EXPECT_EQ(dropped, drawnObjects(*fresh.editorView()));
        // Both controllers are detached from their documents before the next case binds a new one.
        fresh.setDocData(nullptr);
        controller->setDocData(nullptr);
    }
}

TEST_F(SymbolDropTest, FreeTextOnThePageIsSelectedAloneEditedAndBringsTheWindowForward) {
    bind(singleLines(1));
    TOVEditorView& page = editor();
    // The drop goes to the editor view itself, not to a bar view, so the stored origin is the
    // point in editor coordinates.
    const Point inEditor{120, 300};
    const auto info = symbolDrag(TOVPaletteTypes::SymbolForBarView, TOVToolFreeText,
                                 page.convertPointToView(inEditor, nullptr));
    step([&] { page.performDragOperation(info); });
    // A free text on the page belongs to the document's own symbol list.
    std::vector<Symbol*> tools = document->symbols();
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0]->type(), TOVToolFreeText);
    EXPECT_EQ(tools[0]->frame().origin, inEditor);
    TOVObjectView* view = selectedAlone();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->symbol(), tools[0]);
    // The selected view hosts a text view that is already editing when the drop returns.
    auto* host = dynamic_cast<TOVTextHostView*>(view);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->textView(), nullptr);
    EXPECT_TRUE(host->textView()->editing());
    EXPECT_EQ(delegate.windowActive, 1);

    // It shows the tool's default text from the start, selected, so that typing replaces it; what is typed
    // is its text when the edit ends.
    const auto* text = dynamic_cast<const SymbolText*>(tools[0]);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->text().has_value());
    EXPECT_EQ(text->text()->string(), QStringLiteral("Free Text"));
    // The in-place editor's widget holds the default text selected, so the typed "Intro" replaces
    // it.
    const platform::InPlaceTextEditor* editing = host->textView()->textField()->currentEditor();
    ASSERT_NE(editing, nullptr);
    ASSERT_NE(editing->textWidget(), nullptr);
    EXPECT_EQ(editing->textWidget()->textCursor().selectedText(), QStringLiteral("Free Text"));
    QTest::keyClicks(editing->textWidget(), QStringLiteral("Intro"));
    // Ending the edit writes the typed text into the symbol.
    host->textView()->setEditing(false);
    ASSERT_TRUE(text->text().has_value());
    EXPECT_EQ(text->text()->string(), QStringLiteral("Intro"));
}

TEST_F(SymbolDropTest, FineEndsTheSongAtItsBarInOneUndoStep) {
    bind(singleLines(9));
    // Nine lines of four bars give 36 bars, numbered 0 to 35.
    ASSERT_EQ(document->allBarsInWalkOrder().size(), 36u);
    // Fine on bar 4, the fifth bar: bars 5 to 35 go, leaving five. Bar 4 gets the great double
    // barline, the Fine stands 20 left of its right edge, and bar 5's view is gone.
    dropOnBar(4, TOVSymbolFine);
    EXPECT_EQ(document->allBarsInWalkOrder().size(), 5u);
    Bar* fifth = findBar(document, 4);
    EXPECT_EQ(fifth->barLineType(), TOVBarlineGreatDouble);
    int fines = 0;
    for (Bar* bar : document->allBarsInWalkOrder()) {
        fines += static_cast<int>(symbolsOfType(bar, TOVSymbolFine).size());
    }
    EXPECT_EQ(fines, 1);
    ASSERT_EQ(symbolsOfType(fifth, TOVSymbolFine).size(), 1u);
    EXPECT_EQ(symbolsOfType(fifth, TOVSymbolFine)[0]->frame().origin.x, barView(4)->bounds().width() - 20.0);
    EXPECT_EQ(barView(5), nullptr);

    // One undo step restores all 36 bars and takes the Fine away, so the drop was a single step.
    undoStep();
    EXPECT_EQ(document->allBarsInWalkOrder().size(), 36u);
    EXPECT_TRUE(symbolsOfType(findBar(document, 4), TOVSymbolFine).empty());
    EXPECT_NE(barView(35), nullptr);

    // On the last bar there is nothing to remove: 36 bars stay and only the barline and the Fine
    // are added.
    dropOnBar(35, TOVSymbolFine);
    EXPECT_EQ(document->allBarsInWalkOrder().size(), 36u);
    EXPECT_EQ(findBar(document, 35)->barLineType(), TOVBarlineGreatDouble);
    EXPECT_EQ(symbolsOfType(findBar(document, 35), TOVSymbolFine).size(), 1u);
}

// Fine dropped on bar 5 of 36, in a double line: the upper bar gets the great double barline, the song
// holds one Fine, where it was dropped (no second one on the twin), the later bars and their twins go, and
// one undo brings them all back.
TEST_F(SymbolDropTest, FineInADoubleLineEndsTheSongWithOneFine) {
    // The third field marks a line of two rows; the second line, bars 4 to 7, has lower twins.
    // Seven lines plus two lines of four bars give bars 0 to 35.
    const tovtest::LineSpec single{4, 4, false};
    const tovtest::LineSpec twoRows{4, 4, true};
    // Bound inside the loop, so the lower case and the upper case each start from a fresh
    // document.
    for (const bool lower : {true, false}) {
        SCOPED_TRACE(lower ? "on the lower twin" : "on the upper bar");
        bind({tovtest::PageSpec{10, {single, twoRows, single, single, single, single, single}},
              tovtest::PageSpec{10, {single, single}}});
        ASSERT_EQ(document->maxBarNumber(), 35u);
        ASSERT_NE(findBar(document, 7, true), nullptr);
        // One entry per Fine found, on either row of any bar, so a Fine copied onto the twin would
        // show up as a second entry.
        const auto fines = [&] {
            std::vector<std::string> found;
            for (std::uint64_t num = 0; num <= document->maxBarNumber(); ++num) {
                for (const bool twin : {false, true}) {
                    const Bar* bar = findBar(document, num, twin);
                    for (std::size_t i = 0; bar != nullptr && i < symbolsOfType(bar, TOVSymbolFine).size();
                         ++i) {
                        found.push_back(std::to_string(num) + (twin ? " lower" : " upper"));
                    }
                }
            }
            return found;
        };
        TOVEditorBarView* view = barView(4, lower);
        ASSERT_NE(view, nullptr);
        const auto info = symbolDrag(TOVPaletteTypes::SymbolForBarView, TOVSymbolFine,
                                     view->convertPointToView({30, 10}, nullptr));
        step([&] { view->performDragOperation(info); });

        EXPECT_EQ(document->maxBarNumber(), 4u);
        EXPECT_EQ(findBar(document, 4)->barLineType(), TOVBarlineGreatDouble);
        EXPECT_EQ(fines(), std::vector<std::string>{lower ? "4 lower" : "4 upper"});
        for (const bool twin : {false, true}) {
            EXPECT_EQ(findBar(document, 5, twin), nullptr);
            EXPECT_EQ(barView(5, twin), nullptr);
        }
        // The dropped bar's lower twin and its view stay; only later bars go.
        EXPECT_NE(barView(4, true), nullptr);

        undoStep();
        EXPECT_EQ(document->maxBarNumber(), 35u);
        EXPECT_TRUE(fines().empty());
        EXPECT_EQ(findBar(document, 4)->barLineType(), TOVBarlineSingle);
        for (std::uint64_t num = 5; num <= 7; ++num) {
            EXPECT_NE(findBar(document, num, true), nullptr) << num;
            EXPECT_NE(barView(num, true), nullptr) << num;
        }
        // The last bar stands on a line the undo let wait: the controller's lookup builds it.
        EXPECT_NE(controller->barViewFromBar(findBar(document, 35)), nullptr);
    }
}

TEST_F(SymbolDropTest, EachAnswerIsAnUndoStepOfItsOwnAndCancelKeepsTheStartValues) {
    bind(singleLines(2));
    struct Case {
        const char* name;
        int item;
        std::function<void(AnsweringDelegate&)> answer;
        // What the sign (or bar) shows: after the drop, and after the answer.
        std::function<std::string(Bar*)> shown;
        std::string start, answered;
    };
    // The first sign of the type, seen as a repeat sign, or null when the bar has none.
    const auto first = [](Bar* bar, int type) -> SymbolRepeat* {
        const auto found = symbolsOfType(bar, type);
        return found.empty() ? nullptr : static_cast<SymbolRepeat*>(found[0]);
    };
    // start is what the sign shows right after the drop, answered what it shows after the answer.
    // D.S. starts with an empty text and a state of 0 at index 1; answering with state 1 at index
    // 1 yields the text "2" and state 1.
    const std::vector<Case> cases = {
        {"volta", TOVSymbolVoltaBegin, [](AnsweringDelegate& d) { d.volta = QString("2."); },
         [&](Bar* bar) {
             SymbolRepeat* s = first(bar, TOVSymbolVoltaBegin);
             if (s == nullptr) {
                 return std::string("none");
             }
             std::string quoted = "'";
             quoted += s->repeatIDString().toStdString();
             quoted += '\'';
             return quoted;
         },
         "''", "'2.'"},
        {"repeat", TOVSymbolRepeatTimes, [](AnsweringDelegate& d) { d.times = 3; },
         [&](Bar* bar) {
             SymbolRepeat* s = first(bar, TOVSymbolRepeatTimes);
             return s ? std::to_string(s->repeatIDNumber()) : std::string("none");
         },
         "2", "3"},
        {"D.S.", TOVSymbolDalSegno,
         [](AnsweringDelegate& d) {
             TOVRepeatNumberStates states;
             states[1] = 1;
             d.passes = states;
         },
         [&](Bar* bar) {
             SymbolRepeat* s = first(bar, TOVSymbolDalSegno);
             return s ? s->repeatIDString().toStdString() + "|" + std::to_string(s->repeatNumberStates()[1])
                      : std::string("none");
         },
         "|0", "2|1"},
        {"speed", TOVSymbolTempoSpeed, [](AnsweringDelegate& d) { d.speed = 120; },
         [](Bar* bar) {
             const auto found = symbolsOfType(bar, TOVSymbolTempoSpeed);
             return found.empty() ? std::string("none")
                                  : std::to_string(static_cast<SymbolTempo*>(found[0])->speed());
         },
         "0", "120"},
        {"long rest", TOVSymbolLongRest, [](AnsweringDelegate& d) { d.longRest = 4; },
         [](Bar* bar) { return std::to_string(bar->longRest()); }, "1", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bar 2 serves every case, because both paths undo back to the state read into before.
        Bar* bar = findBar(document, 2);
        const std::string before = c.shown(bar);
        // Answered: undo once takes the answer back, twice the sign.
        delegate = AnsweringDelegate{};
        c.answer(delegate);
        dropOnBar(2, c.item);
        EXPECT_EQ(c.shown(bar), c.start);
        runQueued();
        ASSERT_EQ(delegate.asked.size(), 1u);
        EXPECT_EQ(c.shown(bar), c.answered);
        undoStep();
        EXPECT_EQ(c.shown(bar), c.start);
        undoStep();
        EXPECT_EQ(c.shown(bar), before);
        // The drop and the answer were the only undo steps.
        EXPECT_FALSE(undo().canUndo());

        // Cancelled: the start values stay, and nothing was written (one undo takes the sign).
        delegate = AnsweringDelegate{};
        dropOnBar(2, c.item);
        runQueued();
        ASSERT_EQ(delegate.asked.size(), 1u);
        EXPECT_EQ(c.shown(bar), c.start);
        undoStep();
        EXPECT_EQ(c.shown(bar), before);
        // Only the drop was recorded: cancelling wrote nothing.
        EXPECT_FALSE(undo().canUndo());
    }
}

TEST_F(SymbolDropTest, AQuestionWhoseSignOrWindowIsGoneIsNotAsked) {
    bind(singleLines(2));
    // The sign deleted before its question runs.
    dropOnBar(1, TOVSymbolTempoSpeed);
    const auto speed = symbolsOfType(findBar(document, 1), TOVSymbolTempoSpeed);
    ASSERT_EQ(speed.size(), 1u);
    controller->editorView()->clearSelection();
    // The sign is removed as a step of its own before its question runs; the unchanged change
    // count then shows the queued question wrote nothing.
    step([&] { findBar(document, 1)->removeSymbol(speed[0]); });
    context->processPendingChanges();
    const std::uint64_t count = undo().changeCount();
    runQueued();
    EXPECT_TRUE(delegate.asked.empty());
    EXPECT_EQ(undo().changeCount(), count);

    // The bar of a long rest deleted with it.
    dropOnBar(7, TOVSymbolLongRest);
    // Bars 6 and 7 are deleted together, taking the long rest's bar with them before its question
    // runs.
    step([&] { controller->deleteBarsFromTo(barView(6), barView(7)); });
    runQueued();
    EXPECT_TRUE(delegate.asked.empty());

    // The window (and its controller) closed.
    dropOnBar(2, TOVSymbolRepeatTimes);
    // Destroying the controller, as closing the window does, drops the repeat question it had
    // queued.
    controller.reset();
    runQueued();
    EXPECT_TRUE(delegate.asked.empty());
}

} // namespace
