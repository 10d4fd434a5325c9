// After an edit, its undo and its redo, the editor rebuilds only some of its views. Whatever it rebuilt, the
// song must look exactly as an editor newly bound to the same document draws it.
#include "EditorControllerFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPasteSetting.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorRefresher.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/SymbolAccidental.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/WindowEvents.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using apptest::EditorControllerFixture;
using apptest::singleLines;
using tovtest::findBar;

constexpr TOVChordElems kFMinor{5, 7, 3, 17, false};

// Everything the editor draws, one line a call, sorted: a rebuilt view lies above the views built before
// it, so only the order of overlapping drawings may differ from a fresh build, and that order is not what
// is compared here. Drawn a page at a time, as the window and printing draw it: a page is drawn from the
// views its band of the column holds, so a view moved without its band knowing goes missing here.
std::vector<std::string> callsOf(const platform::RecordingGraphicsContext& ctx);

std::vector<std::string> drawingOf(TOVEditorViewController& controller) {
    TOVEditorView& editor = *controller.editorView();
    // The whole song, as printing draws it: what waits is built first.
    editor.refresher().buildEverything();
    editor.clearSelection();
    platform::RecordingGraphicsContext ctx;
    for (const auto& pageView : editor.pageViewArray()) {
        editor.drawTree(pageView->frame(), ctx);
    }
    return callsOf(ctx);
}

// The calls of a drawing, one line each, sorted as drawingOf sorts them.
std::vector<std::string> callsOf(const platform::RecordingGraphicsContext& ctx) {
    const auto r = [](double v) { return std::lround(v * 100); };
    std::vector<std::string> lines;
    for (const platform::DrawingCall& call : ctx.calls()) {
        std::ostringstream out;
        const platform::Rect& b = call.deviceBounds;
        out << static_cast<int>(call.kind) << ' ' << r(b.origin.x) << ',' << r(b.origin.y) << ' '
            << r(b.size.width) << 'x' << r(b.size.height) << " c" << r(call.color.r) << ',' << r(call.color.g)
            << ',' << r(call.color.b) << ',' << r(call.color.a) << " w" << r(call.lineWidth) << ' '
            << call.text.toStdString() << ' ' << call.imagePath.toStdString();
        if (call.font) {
            out << ' ' << call.font->fontName().toStdString() << ' ' << r(call.font->pointSize());
        }
        lines.push_back(out.str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The drawing calls that only one of the two drawings holds, "-" for the first and "+" for the second;
// empty when they hold the same.
std::string differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> onlyA;
    std::vector<std::string> onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::string out;
    for (const auto& line : onlyA) {
        out += "- " + line + "\n";
    }
    for (const auto& line : onlyB) {
        out += "+ " + line + "\n";
    }
    return out;
}

// The page tree as lookups, selection and printing meet it: each page view with its frame, each line view
// with its frame and the numbers of its bars, each bar view with its frame and how many chord and note
// views it lists. A view kept where it should have been rebuilt (or moved where it should not) shows here
// even where it draws nothing.
std::string treeOf(TOVEditorView& editor) {
    std::ostringstream out;
    const auto r = [](double v) { return std::lround(v * 100); };
    const auto rect = [&](const platform::Rect& f) {
        return std::to_string(r(f.x())) + "," + std::to_string(r(f.y())) + " " +
               std::to_string(r(f.width())) + "x" + std::to_string(r(f.height()));
    };
    for (const auto& pageView : editor.pageViewArray()) {
        out << "page " << rect(pageView->frame()) << (pageView->songView() != nullptr ? " header" : "")
            << "\n";
        for (const auto& lineView : pageView->lineViewArray()) {
            out << "  line " << rect(lineView->frame()) << (lineView->isLowerPart() ? " lower" : "")
                << (lineView->multiLineBraceView() ? " brace" : "") << " barlines "
                << lineView->barLineViewArray().size() << "\n";
            for (const auto& barView : lineView->barViewArray()) {
                out << "    bar " << (barView->bar() != nullptr ? std::to_string(barView->bar()->num()) : "-")
                    << " " << rect(barView->frame()) << " chords " << barView->chords().size() << " notes "
                    << barView->noteViewArray().size() << "\n";
            }
        }
    }
    return out.str();
}

// What the lookups get wrong: a bar of the song without its view, or with a view outside the tree, and
// object views left on the editor view for bar views that have left the tree.
std::string lookupFaults(TOVEditorViewController& controller, Document* document) {
    TOVEditorView& editor = *controller.editorView();
    std::string out;
    for (Page* page : document->pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Line* each : {line, line->lower()}) {
                if (each == nullptr) {
                    continue;
                }
                for (Bar* bar : each->barArray()) {
                    TOVEditorBarView* view = controller.barViewFromBar(bar);
                    if (view == nullptr || !view->isDescendantOf(&editor)) {
                        out += "no view in the tree for bar " + std::to_string(bar->num()) +
                               (each->isLowerOfDoublePart() ? " lower\n" : "\n");
                    }
                }
            }
        }
    }
    std::size_t strays = 0;
    for (const auto& subview : editor.subviews()) {
        const auto* objectView = dynamic_cast<const TOVObjectView*>(subview.get());
        TOVObjectViewOwner* owner = objectView != nullptr ? objectView->barViewBelongTo() : nullptr;
        if (owner != nullptr && !owner->ownerView()->isDescendantOf(&editor)) {
            ++strays;
        }
    }
    if (strays != 0) {
        out += std::to_string(strays) + " object views of bar views that left the tree\n";
    }
    return out;
}

// The shape of a song the edits run on: how it is laid out and where its landmarks are.
struct SongShape {
    std::vector<tovtest::PageSpec> pages;
    std::uint64_t bars = 0;
    // The first bar of the last page; deleting from it to the last bar leaves that page without lines.
    std::uint64_t firstBarOfLastPage = 0;
    bool doubleRows = false;
};

// Three pages of single lines of four bars: nine, nine and two lines.
SongShape singleRowSong() {
    return SongShape{singleLines(20, 9), 80, 72, false};
}

// Three pages of double lines of four bars: four, four and two double lines.
SongShape doubleRowSong() {
    std::vector<tovtest::PageSpec> pages;
    for (int i = 0; i < 10; ++i) {
        if (i % 4 == 0) {
            pages.push_back(tovtest::PageSpec{10, {}});
        }
        pages.back().lines.push_back(tovtest::LineSpec{4, 4, true});
    }
    return SongShape{pages, 40, 32, true};
}

// Three full pages of single lines of four bars (the song header and nine, ten and ten lines): a line more
// on the first or second page pushes a line on to every page behind it, and a fourth page is added.
SongShape fullPagesSong() {
    std::vector<tovtest::PageSpec> pages = singleLines(9, 9);
    for (int page = 0; page < 2; ++page) {
        pages.push_back(
            tovtest::PageSpec{10, std::vector<tovtest::LineSpec>(10, tovtest::LineSpec{4, 4, false})});
    }
    return SongShape{pages, 116, 76, false};
}

class EditorRefreshTest : public EditorControllerFixture {
protected:
    void SetUp() override {
        EditorControllerFixture::SetUp();
        bindFilled(shape());
    }
    virtual SongShape shape() const { return singleRowSong(); }

    // Each edit, its undo, its redo and the undo again, each followed by a comparison with a fresh editor.
    void runEditCases();

    // Every bar holds a chord and four quarter notes (a lower bar a chord), bar 20 a 3/4. Undo registration
    // is off until a step turns it on.
    void bindFilled(const SongShape& shape) {
        bind(shape.pages);
        for (std::uint64_t n = 0; n < shape.bars; ++n) {
            Bar* bar = findBar(document, n);
            bar->createNewChordWithElemsTiming(TOVChordElems{static_cast<int>(n % 12), 12, 70, 17, false}, 0);
            for (std::uint64_t beat = 0; beat < 4; ++beat) {
                bar->createNewSingleMeloFromLengthLevel(beat * TOVLengthQuarter, TOVLengthQuarter,
                                                        static_cast<std::int64_t>(n % 7));
            }
            if (shape.doubleRows) {
                findBar(document, n, true)
                    ->createNewChordWithElemsTiming(
                        TOVChordElems{static_cast<int>((n + 5) % 12), 12, 70, 17, false}, 0);
            }
        }
        findBar(document, 20)->setTimeType(TOVSymbolTime3_4);
        context->processPendingChanges();
        controller->updateBarsInheritedStates();
        document->truncateDataByTimeSignature();
        context->processPendingChanges();
        controller->refreshAll();
    }

    // The editor draws and lays out the song as a new editor bound to the same document does, with the same
    // bar selected, and every bar of the song is found in its tree.
    void expectAsFresh(const char* when) {
        std::string tree;
        EXPECT_EQ(differences(drawingOf(*controller), freshDrawing(&tree)), "") << when;
        EXPECT_EQ(treeOf(editor()), tree) << when;
        EXPECT_EQ(lookupFaults(*controller, document), "") << when;
        // The refresh that showed the change wrote nothing into the song that it would have to show again.
        EXPECT_EQ(controller->coreDataController()->reportsTurnedAwayWhileDraining(), 0u) << when;
        EXPECT_NE(editor().selectedBar(), nullptr) << when;
        if (TOVEditorBarView* selected = editor().selectedBar()) {
            EXPECT_TRUE(selected->isDescendantOf(&editor())) << when << ": the selected bar left the tree";
        }
    }

    // The drawing of a new editor bound to the same document, with the same bar selected, and its tree.
    std::vector<std::string> freshDrawing(std::string* tree = nullptr) {
        // Outside the steps: what binding writes back into the model is no undo step of the song.
        TOVEditorViewController fresh;
        fresh.setDocData(document);
        fresh.selectBar(editor().selectedBarId());
        std::vector<std::string> drawing = drawingOf(fresh);
        if (tree != nullptr) {
            *tree = treeOf(*fresh.editorView());
        }
        fresh.setDocData(nullptr);
        // Binding gave the document the new editor's undo refresh buffer; the fixture's editor takes its
        // own back (it outlives every use of it here).
        document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(
            controller->coreDataController(), [](TOVCoreDataController*) {}));
        return drawing;
    }
};

struct EditCase {
    std::string name;
    std::function<void(TOVEditorViewController&, Document*)> edit;
};

void dropTimeSignature(TOVEditorViewController& controller, Bar* bar, int type) {
    bar->setTimeType(type);
    if (TOVEditorBarView* view = controller.barViewFromBar(bar)) {
        view->createTimeViewAndSelect(true);
    }
    controller.truncateDataByTimeSignatureForAllBars();
}

// As the new bars sheet does it when confirmed with 1.
void insertBarBehind(TOVEditorViewController& controller, TOVBarId bar) {
    controller.selectBar(bar);
    const TOVBarId selected = controller.editorView()->selectedBarId();
    ASSERT_EQ(selected.barNumber, bar.barNumber);
    controller.insertNewBarsBehindSelectedBar(1);
    EXPECT_EQ(controller.editorView()->selectedBarId(), (TOVBarId{selected.barNumber + 1, selected.lower}));
}

// As the bar-range delete does it when confirmed.
void deleteBars(TOVEditorViewController& controller, Document* document, std::uint64_t from, std::uint64_t to,
                bool lower = false) {
    TOVEditorBarView* start = controller.barViewFromBar(findBar(document, from, lower));
    TOVEditorBarView* end = controller.barViewFromBar(findBar(document, to, lower));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    controller.setEditBarsMode(TOVEditorViewController::Delete);
    controller.setEditBarsStart(start);
    controller.setEditBarsEnd(end);
    controller.sheetDidEndShouldDeleteBars(platform::Alert::DefaultReturn);
}

// As copy mode and the paste sheet do it: the bars from..to copied, then pasted once over the bars from `at`
// on (new bars where the song ends).
void pasteBars(TOVEditorViewController& controller, Document* document, std::uint64_t from, std::uint64_t to,
               std::uint64_t at, std::uint64_t times = 1) {
    controller.copyBarsFromTo(controller.barViewFromBar(findBar(document, from)),
                              controller.barViewFromBar(findBar(document, to)));
    controller.setEditBarsMode(TOVEditorViewController::Paste);
    TOVEditorBarView* start = controller.barViewFromBar(findBar(document, at));
    ASSERT_NE(start, nullptr);
    controller.setEditBarsStart(start);
    controller.sheetDidEndShouldPasteBars(TOVPasteSetting{0, 0, times});
}

// Several bars at once, as the new bars sheet confirmed with the count.
void insertBarsBehind(TOVEditorViewController& controller, TOVBarId bar, std::int64_t count) {
    controller.selectBar(bar);
    controller.insertNewBarsBehindSelectedBar(count);
}

// The edits of bars and their metres, where a rebuild of only some views can miss one: in a line, at its
// start, behind its end, at the song's last bar, and a delete that leaves the last page without lines.
std::vector<EditCase> editCases(const SongShape& shape) {
    const std::uint64_t last = shape.bars - 1;
    const std::uint64_t lastPage = shape.firstBarOfLastPage;
    std::vector<EditCase> cases = {
        {"a chord written at the cursor",
         [](TOVEditorViewController& c, Document*) {
             c.selectBar(TOVBarId{9, false});
             c.insertChordAtCursor(kFMinor);
         }},
        {"a 6/8 dropped into a bar",
         [](TOVEditorViewController& c, Document* d) {
             dropTimeSignature(c, findBar(d, 9), TOVSymbolTime6_8);
         }},
        {"a 2/4 dropped into the first bar of a line",
         [](TOVEditorViewController& c, Document* d) {
             dropTimeSignature(c, findBar(d, 12), TOVSymbolTime2_4);
         }},
        {"a 4/4 dropped onto a 3/4",
         [](TOVEditorViewController& c, Document* d) {
             dropTimeSignature(c, findBar(d, 20), TOVSymbolTime4_4);
         }},
        {"a time signature taken out",
         [](TOVEditorViewController& c, Document* d) {
             TOVEditorBarView* view = c.barViewFromBar(findBar(d, 20));
             ASSERT_NE(view, nullptr);
             ASSERT_NE(view->timeView(), nullptr);
             view->removeObjectView(view->timeView().get());
             c.truncateDataByTimeSignatureForAllBars();
         }},
        {"a bar inserted inside a line",
         [](TOVEditorViewController& c, Document*) {
             insertBarBehind(c, TOVBarId{13, false});
         }},
        {"a bar inserted behind the first bar of a line",
         [](TOVEditorViewController& c, Document*) {
             insertBarBehind(c, TOVBarId{12, false});
         }},
        {"a bar inserted behind the last bar of a line",
         [](TOVEditorViewController& c, Document*) {
             insertBarBehind(c, TOVBarId{11, false});
         }},
        {"a bar inserted behind the last bar of the song",
         [last](TOVEditorViewController& c, Document*) {
             insertBarBehind(c, TOVBarId{static_cast<std::int64_t>(last), false});
         }},
        {"a bar deleted inside a line",
         [](TOVEditorViewController& c, Document* d) { deleteBars(c, d, 13, 13); }},
        {"the first bar of a line deleted",
         [](TOVEditorViewController& c, Document* d) { deleteBars(c, d, 12, 12); }},
        {"the last bar of the song deleted",
         [last](TOVEditorViewController& c, Document* d) { deleteBars(c, d, last, last); }},
        {"nine bars inserted inside a line",
         [](TOVEditorViewController& c, Document*) {
             insertBarsBehind(c, TOVBarId{13, false}, 9);
         }},
        {"bars deleted across a page break",
         [lastPage](TOVEditorViewController& c, Document* d) {
             deleteBars(c, d, lastPage - 10, lastPage + 1);
         }},
        {"the first two lines deleted",
         [](TOVEditorViewController& c, Document* d) { deleteBars(c, d, 0, 7); }},
        {"a 6/8 dropped into a bar, in force to the end of the song",
         [](TOVEditorViewController& c, Document* d) {
             dropTimeSignature(c, findBar(d, 26), TOVSymbolTime6_8);
         }},
        {"twenty bars pasted over bars on a later page",
         [lastPage](TOVEditorViewController& c, Document* d) { pasteBars(c, d, 2, 21, lastPage - 3); }},
        {"bars pasted over the last bars and past the end of the song",
         [last](TOVEditorViewController& c, Document* d) { pasteBars(c, d, 5, 14, last - 2); }},
        {"bars pasted three times over, from the middle of a line to past the end of the song",
         [last](TOVEditorViewController& c, Document* d) { pasteBars(c, d, 17, 22, last - 13, 3); }},
        {"the bars of the last page deleted",
         [last, lastPage](TOVEditorViewController& c, Document* d) {
             const std::size_t pages = d->pageArray().size();
             deleteBars(c, d, lastPage, last);
             EXPECT_LT(d->pageArray().size(), pages) << "the last page kept its place";
         }},
    };
    // Every note of the song moves, so the chords of every line stand at another height; undoing it must
    // bring them back down, not only the notes.
    cases.push_back({"the whole song transposed a tone up",
                     [](TOVEditorViewController& c, Document*) { c.performTransposeOperation(2); }});
    cases.push_back({"the whole song an octave up",
                     [](TOVEditorViewController& c, Document*) { c.performTransposeOctaveUp(); }});
    if (shape.doubleRows) {
        cases.push_back({"a bar inserted behind a lower bar", [](TOVEditorViewController& c, Document*) {
                             insertBarBehind(c, TOVBarId{13, true});
                         }});
        cases.push_back({"a lower bar deleted",
                         [](TOVEditorViewController& c, Document* d) { deleteBars(c, d, 13, 13, true); }});
    }
    return cases;
}

void EditorRefreshTest::runEditCases() {
    for (const EditCase& c : editCases(shape())) {
        SCOPED_TRACE(c.name);
        step([&] { c.edit(*controller, document); });
        expectAsFresh("after the edit");
        undoStep();
        expectAsFresh("after its undo");
        redoStep();
        expectAsFresh("after its redo");
        undoStep();
        expectAsFresh("after the second undo");
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(EditorRefreshTest, EachEditItsUndoAndRedoDrawTheSongAsAFreshEditorDoes) {
    runEditCases();
}

class EditorRefreshDoubleRowTest : public EditorRefreshTest {
protected:
    SongShape shape() const override { return doubleRowSong(); }
};

TEST_F(EditorRefreshDoubleRowTest, EachEditItsUndoAndRedoDrawTheSongAsAFreshEditorDoes) {
    runEditCases();
}

class EditorRefreshFullPagesTest : public EditorRefreshTest {
protected:
    SongShape shape() const override { return fullPagesSong(); }
};

TEST_F(EditorRefreshFullPagesTest, EachEditItsUndoAndRedoDrawTheSongAsAFreshEditorDoes) {
    runEditCases();
}

// A bar of sextuplets of sixteenths is drawn smaller and spaced for its accidentals. Accidentals put on many
// of its notes in one step move every note of the bar, not only those changed; so do their undo and redo:
// each note stands where a fresh editor puts it once the refresh has brought all of them up to date.
TEST_F(EditorRefreshTest, AccidentalsPutOnAndTakenOffManyNotesOfADenseBarRespaceAllOfThem) {
    constexpr std::uint64_t kDense = 5;
    constexpr std::uint64_t kSixteenthOfSextuplet = TOVLengthQuarter / 6;
    Bar* bar = findBar(document, kDense);
    for (Note* note : bar->noteArray()) {
        bar->removeNote(note);
    }
    for (std::uint64_t beat = 0; beat < 4; ++beat) {
        Note* group = bar->createNewSextupletFromLengthUnitsLevelKind(
            beat * TOVLengthQuarter, std::vector<std::uint64_t>(6, kSixteenthOfSextuplet), 0, 0);
        ASSERT_NE(group, nullptr);
        const std::vector<NoteUnit*> units = group->unitArray();
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i]->toneArray().front()->setLevel(static_cast<std::int64_t>(i % 3));
        }
    }
    context->processPendingChanges();
    controller->refreshAll();
    expectAsFresh("before the edit");
    // Where each unit of the bar stands in the editor, and its size.
    const auto places = [this, bar] {
        std::vector<std::pair<double, double>> out;
        TOVEditorBarView* barView = controller->barViewFromBar(bar);
        EXPECT_NE(barView, nullptr);
        for (const Note* note : bar->noteArray()) {
            const auto view = barView != nullptr ? barView->noteViewFromData(note) : nullptr;
            EXPECT_NE(view, nullptr);
            if (view == nullptr) {
                continue;
            }
            for (const auto& unit : view->unitCellArray()) {
                out.emplace_back(view->convertPointToView(unit->frame().origin, &editor()).x,
                                 view->headScale());
            }
        }
        return out;
    };
    const auto plain = places();
    ASSERT_EQ(plain.size(), 24u);
    EXPECT_LT(plain.front().second, 1.0) << "the bar is not drawn smaller";

    // Every second unit sharpened, where a drop from the palette puts the sign.
    step([&] {
        TOVEditorBarView* barView = controller->barViewFromBar(bar);
        ASSERT_NE(barView, nullptr);
        for (const Note* note : bar->noteArray()) {
            const auto view = barView->noteViewFromData(note);
            ASSERT_NE(view, nullptr);
            for (std::size_t i = 1; i < view->unitCellArray().size(); i += 2) {
                const TOVNoteToneCell& cell = *view->unitCellArray()[i]->toneCellArray().front();
                cell.tone()->createNewAccidentalWithTypeFrame(
                    TOVSymbolSharp, platform::Rect(SymbolAccidental::defaultPlaceOfType(TOVSymbolSharp), {}));
            }
        }
    });
    // A drop lays its bar out again itself; the undo and the redo are the refresh's, which brings the notes
    // changed up to date one by one.
    controller->refreshAll();
    expectAsFresh("after the accidentals were put on");
    const auto sharpened = places();
    EXPECT_NE(sharpened, plain) << "the accidentals made no room: the case shows nothing";
    undoStep();
    expectAsFresh("after its undo");
    EXPECT_EQ(places(), plain);
    redoStep();
    expectAsFresh("after its redo");
    EXPECT_EQ(places(), sharpened);
}

// A window opening a long song builds its first pages at once and the others later; the controller's lookup
// of a bar and the drawing still meet the whole song, whether the lookup or the main loop built the rest.
TEST_F(EditorRefreshTest, ASongOpenedWithItsLaterPagesLeftForLaterIsWholeOnceAskedAndOnceTheLoopRan) {
    const std::vector<std::string> whole = drawingOf(*controller);
    const double height = editor().heightOfPageColumn();
    ASSERT_GT(document->pageArray().size(), TOVEditorView::kPagesBuiltFirst);
    for (const bool byLookup : {true, false}) {
        SCOPED_TRACE(byLookup ? "built by a lookup" : "built by the main loop");
        TOVEditorViewController opened;
        TOVEditorView& view = *opened.editorView();
        view.setBuildsLaterPagesLater(true);
        opened.setDocData(document);
        view.setBuildsLaterPagesLater(false);
        ASSERT_TRUE(view.hasWaitingPages());
        const auto pagesInTree = [&view] {
            return std::count_if(view.subviews().begin(), view.subviews().end(), [](const auto& sub) {
                return dynamic_cast<const TOVEditorPageView*>(sub.get()) != nullptr;
            });
        };
        EXPECT_EQ(pagesInTree(), static_cast<std::ptrdiff_t>(TOVEditorView::kPagesBuiltFirst));
        // The scroll area reaches down to the last page from the start: the editor view's frame is fitted
        // once its build ends, though not after each line and bar the build makes.
        EXPECT_DOUBLE_EQ(view.heightOfPageColumn(), height);
        EXPECT_DOUBLE_EQ(view.frame().height(), height);
        if (byLookup) {
            EXPECT_NE(opened.barViewFromBar(findBar(document, 79)), nullptr);
        } else {
            for (int turn = 0; turn < 100 && view.hasWaitingPages(); ++turn) {
                QCoreApplication::processEvents();
            }
        }
        EXPECT_FALSE(view.hasWaitingPages());
        EXPECT_DOUBLE_EQ(view.frame().height(), height);
        EXPECT_EQ(pagesInTree(), static_cast<std::ptrdiff_t>(document->pageArray().size()));
        EXPECT_EQ(differences(drawingOf(opened), whole), "");
        opened.setDocData(nullptr);
    }
    document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(controller->coreDataController(),
                                                                           [](TOVCoreDataController*) {}));
}

// Edits that change many lines rebuild only the lines in sight (and that of the selected bar) at once; the
// others wait for the later turns of the main loop, a drawing, a click or a lookup. Whichever builds them,
// the song must then be the one a fresh editor shows, and nothing may meet a waiting line's old views.
class EditorWaitingLinesTest : public EditorRefreshTest {
protected:
    // A window showing the top of the first page: most lines of the song are out of sight.
    void SetUp() override {
        EditorRefreshTest::SetUp();
        showWithViewport(700, 300);
    }

    // Note input next to lines left waiting: see the tests below.
    void inputNextToWaitingLines();

    // The turns of the main loop that follow, until they have nothing left to do.
    void runLaterTurns() {
        for (int turn = 0; turn < 1000 && editor().hasWorkForLaterTurns(); ++turn) {
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(editor().hasWorkForLaterTurns());
    }

    // The line views of the tree as it stands (no waiting line built), upper staves only.
    std::vector<TOVEditorLineView*> lineViewsAsTheyStand() {
        std::vector<TOVEditorLineView*> out;
        const TOVEditorView::WaitingLinesHold hold(editor());
        for (const auto& pageView : editor().pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                if (!lineView->isLowerPart() && lineView->line() != nullptr &&
                    !lineView->line()->barArray().empty()) {
                    out.push_back(lineView.get());
                }
            }
        }
        return out;
    }

    // The drawing of the area by a fresh editor bound to the same document.
    std::vector<std::string> freshDrawingOf(const platform::Rect& area) {
        TOVEditorViewController fresh;
        fresh.setDocData(document);
        fresh.selectBar(editor().selectedBarId());
        fresh.editorView()->clearSelection();
        platform::RecordingGraphicsContext ctx;
        fresh.editorView()->drawTree(area, ctx);
        fresh.setDocData(nullptr);
        document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(
            controller->coreDataController(), [](TOVCoreDataController*) {}));
        return callsOf(ctx);
    }
};

// The edits that change many lines at once.
std::vector<EditCase> bigEditCases() {
    return {
        {"a 6/8 dropped into a bar, in force to the end of the song",
         [](TOVEditorViewController& c, Document* d) {
             dropTimeSignature(c, findBar(d, 26), TOVSymbolTime6_8);
         }},
        {"forty bars pasted over bars of the second and third pages",
         [](TOVEditorViewController& c, Document* d) { pasteBars(c, d, 0, 39, 38); }},
        {"the whole song transposed a tone up",
         [](TOVEditorViewController& c, Document*) { c.performTransposeOperation(2); }},
        {"the whole song an octave down",
         [](TOVEditorViewController& c, Document*) { c.performTransposeOctaveDown(); }},
    };
}

// Every case: the edit built by the later turns, its undo met by lookups, a redo and an undo made while lines
// still wait, and the tree each time as a fresh editor builds it.
TEST_F(EditorWaitingLinesTest, LinesLeftWaitingAreBuiltAsAFreshEditorBuildsThem) {
    for (const EditCase& c : bigEditCases()) {
        SCOPED_TRACE(c.name);
        step([&] { c.edit(*controller, document); });
        ASSERT_TRUE(editor().hasWaitingLines()) << "the lines out of sight were rebuilt at once";
        // What is built at once is current: the line of the selected bar, and no view of a waiting line
        // stays on the editor view.
        EXPECT_FALSE(editor().selectedBar()->lineView()->waitsForRebuild());
        EXPECT_EQ(lookupFaults(*controller, document).find("object views of bar views"), std::string::npos);
        runLaterTurns();
        expectAsFresh("after the edit, its lines built by the later turns");

        undoStep();
        ASSERT_TRUE(editor().hasWaitingLines());
        // A lookup of a bar of a waiting line answers its view as the song now stands.
        Bar* last = findBar(document, shape().bars - 1);
        TOVEditorBarView* view = controller->barViewFromBar(last);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isDescendantOf(&editor()));
        EXPECT_EQ(view->bar(), last);
        EXPECT_EQ(view->noteViewArray().size(), last->noteArray().size());
        EXPECT_EQ(view->timeModeOfLayout(), last->timeMode());
        expectAsFresh("after its undo, its lines built by a lookup");

        // Undone and redone again while the lines of each step wait.
        redoStep();
        undoStep();
        redoStep();
        expectAsFresh("after a redo, an undo and a redo made while lines waited");
        undoStep();
        runLaterTurns();
        expectAsFresh("after the last undo");
        if (HasFailure()) {
            return;
        }
    }
}

// A new bar whose line waits is stored at its line's height at once, before any view of it is built. Bars
// pasted over new bars whose line still waits give them the copied bars' heights, and undoing the paste
// takes them back, from under the views that stand by then: the views and the song must agree again.
TEST_F(EditorWaitingLinesTest, BarHeightsAnUndoTakesBackFromUnderTheirViewsAreStoredAgain) {
    const auto heightFaults = [this] {
        std::string out;
        const TOVEditorView::WaitingLinesHold hold(editor());
        for (const auto& pageView : editor().pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    const Bar* bar = barView->bar();
                    if (bar != nullptr && bar->height() != barView->frame().height()) {
                        out += "bar " + std::to_string(bar->num()) + " stored " +
                               std::to_string(bar->height()) + " high, drawn " +
                               std::to_string(barView->frame().height()) + " high\n";
                    }
                }
            }
        }
        return out;
    };
    // Chords alone, from bars without chords: nothing of the bars pasted over but their sizes changes.
    for (const std::uint64_t type : {1u, 0u}) {
        SCOPED_TRACE("paste of kind " + std::to_string(type));
        // Two new bars copied; a copy builds what waits first.
        step([&] { insertBarsBehind(*controller, TOVBarId{40, false}, 2); });
        controller->copyBarsFromTo(controller->barViewFromBar(findBar(document, 41)),
                                   controller->barViewFromBar(findBar(document, 42)));
        // The lines out of sight wait after a transposition, and the lines of the new bars with them.
        step([&] { controller->performTransposeOperation(2); });
        step([&] { insertBarsBehind(*controller, TOVBarId{40, false}, 40); });
        // A new bar that begins a waiting line, behind a line of new bars.
        const Bar* first = nullptr;
        for (TOVEditorLineView* lineView : lineViewsAsTheyStand()) {
            const Bar* bar = lineView->line()->barArray().front();
            if (lineView->waitsForRebuild() && bar->num() > 44 && bar->num() < 80) {
                first = bar;
                break;
            }
        }
        ASSERT_NE(first, nullptr) << "no line of new bars waits";
        // Stored at the height its line draws it at, though no view of it was built.
        EXPECT_EQ(first->height(), findBar(document, 40)->height());
        const std::uint64_t at = first->num() - 1;
        // Pasted over the last bar of a line and the first of the next, which waits.
        step([&] {
            controller->setEditBarsMode(TOVEditorViewController::Paste);
            TOVEditorBarView* start = controller->barViewFromBar(findBar(document, at));
            ASSERT_NE(start, nullptr);
            ASSERT_EQ(editor().barViewFromNumberInLower(first->num(), false), nullptr)
                << "the waiting line was built";
            controller->setEditBarsStart(start);
            controller->sheetDidEndShouldPasteBars(TOVPasteSetting{type, 0, 1});
        });
        EXPECT_EQ(first->height(), findBar(document, 42)->height());
        runLaterTurns();
        EXPECT_EQ(heightFaults(), "") << "after the paste";
        undoStep();
        EXPECT_EQ(heightFaults(), "") << "after its undo";
        runLaterTurns();
        EXPECT_EQ(heightFaults(), "") << "after its undo, every line built";
        undoStep();
        undoStep();
        undoStep();
        runLaterTurns();
        EXPECT_EQ(heightFaults(), "") << "after every step undone";
        expectAsFresh("after every step undone");
        if (HasFailure()) {
            return;
        }
    }
}

// A paint of the window builds the waiting lines it shows, and only those; a click on a waiting line reaches
// the line as it now stands.
TEST_F(EditorWaitingLinesTest, PaintingAndClickingAWaitingLineBuildItFirst) {
    step([&] { dropTimeSignature(*controller, findBar(document, 26), TOVSymbolTime6_8); });
    ASSERT_TRUE(editor().hasWaitingLines());
    // The window scrolls down to the last lines of the first page, which wait.
    QScrollArea* scroll = controller->scrollView();
    platform::ViewHost* host = controller->host();
    const std::vector<TOVEditorLineView*> lines = lineViewsAsTheyStand();
    ASSERT_GE(lines.size(), 9u);
    TOVEditorLineView* target = lines[8];
    ASSERT_TRUE(target->waitsForRebuild());
    const platform::Rect inHost = target->convertRectToView(target->bounds(), nullptr);
    scroll->verticalScrollBar()->setValue(static_cast<int>(inHost.y()) - 100);
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    // Painted as the window paints, without a turn of the main loop.
    (void)scroll->viewport()->grab();
    EXPECT_FALSE(target->waitsForRebuild()) << "the painted line still waits";
    EXPECT_TRUE(editor().hasWaitingLines()) << "lines out of sight were built for the paint";
    const platform::Rect shown =
        editor().convertRectFromView(platform::Rect(0, inHost.y() - 100, 700, 300), nullptr);
    {
        platform::RecordingGraphicsContext ctx;
        editor().clearSelection();
        editor().drawTree(shown, ctx);
        EXPECT_EQ(differences(callsOf(ctx), freshDrawingOf(shown)), "");
    }

    // A click on the first bar of a line further down, still waiting, selects that bar's new view.
    TOVEditorLineView* clicked = lines[12];
    ASSERT_TRUE(clicked->waitsForRebuild());
    const platform::Rect lineInHost = clicked->convertRectToView(clicked->bounds(), nullptr);
    scroll->verticalScrollBar()->setValue(static_cast<int>(lineInHost.y()) - 100);
    const platform::Rect again = clicked->convertRectToView(clicked->bounds(), nullptr);
    // Where a click meets the first bar view itself in a line built all along (the first), at the same place
    // in the clicked line.
    TOVEditorLineView* built = lines[0];
    ASSERT_FALSE(built->waitsForRebuild());
    const platform::Rect builtInHost = built->convertRectToView(built->bounds(), nullptr);
    std::optional<double> dy;
    for (double y = 0; y < builtInHost.height() && !dy; y += 1) {
        const platform::Point p{builtInHost.x() + TOVEditorLineView::kFirstBarX + 3, builtInHost.y() + y};
        if (host->rootView()->hitTest(p) == built->firstBarView()) {
            dy = y;
        }
    }
    ASSERT_TRUE(dy.has_value());
    ASSERT_TRUE(clicked->waitsForRebuild());
    const QPointF at(again.x() + TOVEditorLineView::kFirstBarX + 3, again.y() + *dy);
    uitest::WindowEvents input(*host);
    input.click(at, 1000);
    EXPECT_FALSE(clicked->waitsForRebuild());
    TOVEditorBarView* selected = editor().selectedBar();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isDescendantOf(clicked));
    EXPECT_EQ(selected->bar(), clicked->line()->barArray().front());
    runLaterTurns();
    expectAsFresh("once the later turns built the rest");
}

// Printing while lines wait prints the song as edited; closing the window while they wait leaves nothing for
// the later turns to meet.
TEST_F(EditorWaitingLinesTest, PrintingAndClosingWhileLinesWait) {
    step([&] { controller->performTransposeOperation(2); });
    ASSERT_TRUE(editor().hasWaitingLines());
    long first = 0;
    long count = 0;
    ASSERT_TRUE(editor().knowsPageRange(first, count));
    platform::RecordingGraphicsContext printed;
    editor().clearSelection();
    for (long page = first; page < first + count; ++page) {
        editor().willPrintPage(page);
        editor().drawTree(editor().rectForPage(page), printed);
        editor().didPrintPage(page);
    }
    EXPECT_EQ(differences(callsOf(printed), freshDrawing()), "");

    undoStep();
    ASSERT_TRUE(editor().hasWaitingLines());
    controller.reset();
    // The turns scheduled for the closed window find nothing to do.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
}

// The line views with a neighbour line that waits, as the tree stands: each with whether the line before
// and the line after it wait.
struct BuiltLineNextToWaiting {
    TOVEditorLineView* line;
    bool beforeWaits;
    bool afterWaits;
};

// Note input in a bar whose line stands next to a line left waiting, with ties across the line break into
// the waiting line and out of it: laying out the bar's note views asks for the tie partners across the
// break, and asking must not build the waiting line under the views that ask (a build there freed the cells
// of the very views being laid out). Every entry kind, and a rest run on into the waiting line.
void EditorWaitingLinesTest::inputNextToWaitingLines() {
    constexpr std::uint64_t kQuarter = TOVLengthQuarter;
    // Every line's last note tied into the next line's first.
    for (std::uint64_t n = 3; n + 1 < shape().bars; n += 4) {
        if (n == 19 || n == 20) {
            continue;
        }
        controller->inputMeloOnBarFromLengthLevelSelect(findBar(document, n), 3 * kQuarter, 2 * kQuarter, 2,
                                                        false);
    }
    context->processPendingChanges();
    struct Input {
        std::string name;
        std::function<void(TOVEditorViewController&, Bar*)> run;
    };
    const std::vector<Input> inputs = {
        {"a melody note", [](TOVEditorViewController& c,
                             Bar* bar) { c.inputMeloOnBarFromLengthLevelSelect(bar, 0, kQuarter, 4, true); }},
        {"a rest", [](TOVEditorViewController& c,
                      Bar* bar) { c.inputRestOnBarFromLengthSelect(bar, kQuarter, kQuarter, true); }},
        {"a slash", [](TOVEditorViewController& c,
                       Bar* bar) { c.inputSlashOnBarFromLengthSelect(bar, 2 * kQuarter, kQuarter, true); }},
        {"a triplet",
         [](TOVEditorViewController& c, Bar* bar) {
             c.inputTripletOnBarFromLengthLevelKindSelect(bar, 0, 2 * kQuarter, 1, NoteUnit::KindMelody,
                                                          true);
         }},
        {"a rest run on into the next line",
         [](TOVEditorViewController& c, Bar* bar) {
             c.inputRestOnBarFromLengthSelect(bar, 3 * kQuarter, 2 * kQuarter, true);
         }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        // A line far down is selected, so that it is rebuilt at once while the lines around it wait.
        controller->selectBar(TOVBarId{static_cast<std::int64_t>(shape().bars * 3 / 4), false});
        step([&] { controller->performTransposeOperation(2); });
        ASSERT_TRUE(editor().hasWaitingLines());
        std::vector<BuiltLineNextToWaiting> targets;
        const std::vector<TOVEditorLineView*> lines = lineViewsAsTheyStand();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool before = i > 0 && lines[i - 1]->waitsForRebuild();
            const bool after = i + 1 < lines.size() && lines[i + 1]->waitsForRebuild();
            if (!lines[i]->waitsForRebuild() && (before || after)) {
                targets.push_back(BuiltLineNextToWaiting{lines[i], before, after});
            }
        }
        ASSERT_GE(targets.size(), 2u);
        std::vector<Bar*> bars;
        std::vector<TOVEditorLineView*> waitingNeighbours;
        for (const BuiltLineNextToWaiting& target : targets) {
            if (target.beforeWaits) {
                bars.push_back(target.line->line()->barArray().front());
                waitingNeighbours.push_back(target.line->previousLineView());
            }
            if (target.afterWaits) {
                bars.push_back(target.line->line()->barArray().back());
                waitingNeighbours.push_back(target.line->nextLineView());
            }
        }
        for (Bar* bar : bars) {
            step([&] { input.run(*controller, bar); });
        }
        // Only a run on into a waiting line builds it, as an operation of its own once the notes are made
        // (its bars' views are brought up to date); the views laid out never do.
        if (input.name.find("run on") == std::string::npos) {
            for (TOVEditorLineView* neighbour : waitingNeighbours) {
                EXPECT_TRUE(neighbour->waitsForRebuild()) << "the note views laid out built a waiting line";
            }
        }
        runLaterTurns();
        expectAsFresh("after the inputs");
        for (std::size_t i = 0; i <= bars.size(); ++i) {
            undoStep();
        }
        runLaterTurns();
        expectAsFresh("after undoing the inputs and the transposition");
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(EditorWaitingLinesTest, InputNextToAWaitingLineTiedIntoItFreesNoViewUnderItsCaller) {
    inputNextToWaitingLines();
}

class EditorWaitingLinesDoubleRowTest : public EditorWaitingLinesTest {
protected:
    SongShape shape() const override { return doubleRowSong(); }
};

TEST_F(EditorWaitingLinesDoubleRowTest, InputNextToAWaitingLineTiedIntoItFreesNoViewUnderItsCaller) {
    inputNextToWaitingLines();
}

// Asking for neighbours never builds: from every bar view of the tree as it stands, the next and previous
// bar views, line views and continuous note views answer the bars and notes a fresh editor answers, or none
// where the neighbour waits; the tree is the same after the questions.
TEST_F(EditorWaitingLinesTest, NeighbourQueriesAnswerAsTheTreeStandsAndBuildNothing) {
    step([&] { controller->performTransposeOperation(2); });
    ASSERT_TRUE(editor().hasWaitingLines());
    TOVEditorViewController fresh;
    fresh.setDocData(document);
    const std::size_t waiting = editor().waitingLineCount();
    const auto barOf = [](const TOVEditorBarView* view) { return view != nullptr ? view->bar() : nullptr; };
    const auto noteOf = [](const TOVNoteView* view) { return view != nullptr ? view->note() : nullptr; };
    std::size_t asked = 0;
    std::size_t unanswered = 0;
    for (const auto& pageView : editor().pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                Bar* bar = barView->bar();
                TOVEditorBarView* other = fresh.editorView()->barViewFromNumberInLower(bar->num(), false);
                ASSERT_NE(other, nullptr);
                for (const bool next : {true, false}) {
                    TOVEditorBarView* mine = next ? barView->nextBarView() : barView->previousBarView();
                    TOVEditorBarView* theirs = next ? other->nextBarView() : other->previousBarView();
                    ++asked;
                    if (mine == nullptr && theirs != nullptr) {
                        // Only a waiting neighbour line leaves the question unanswered.
                        TOVEditorLineView* neighbour =
                            next ? lineView->nextLineView() : lineView->previousLineView();
                        ASSERT_NE(neighbour, nullptr);
                        EXPECT_TRUE(neighbour->waitsForRebuild());
                        ++unanswered;
                        continue;
                    }
                    EXPECT_EQ(barOf(mine), barOf(theirs)) << "bar " << bar->num();
                }
                for (std::size_t i = 0; i < barView->noteViewArray().size(); ++i) {
                    TOVNoteView* note = barView->noteViewArray()[i].get();
                    TOVNoteView* same = other->noteViewArray()[i].get();
                    for (TOVNoteView* mine : {barView->nextContinuousNoteViewOf(note),
                                              barView->previousContinuousNoteViewOf(note)}) {
                        if (mine != nullptr) {
                            EXPECT_TRUE(noteOf(mine) == noteOf(other->nextContinuousNoteViewOf(same)) ||
                                        noteOf(mine) == noteOf(other->previousContinuousNoteViewOf(same)));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(asked, 0u);
    EXPECT_GT(unanswered, 0u) << "no question met a waiting line";
    EXPECT_EQ(editor().waitingLineCount(), waiting) << "a question built a waiting line";
    fresh.setDocData(nullptr);
    document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(controller->coreDataController(),
                                                                           [](TOVCoreDataController*) {}));
}

// What the refresher decides for each kind of change, in a window that shows the first six lines of the
// song (bars 0-23) with bar 0 selected: what is rebuilt now, and which lines are let wait. Few lines: all
// now. More lines than one refresh rebuilds at once: those in sight now, the others wait. A view that
// waits is not rebuilt, nor is what the change took out of the song.
TEST_F(EditorWaitingLinesTest, EachKindOfChangeIsRebuiltNowOrLetWaitAsDecided) {
    controller->selectBar(TOVBarId{0, false});
    // Describes the bar's line by its first bar.
    const auto lineOf = [](const Line* line) {
        return "line " + std::to_string(line->barArray().front()->num());
    };
    const auto describe = [&](const TOVManagedObject* object) -> std::string {
        if (const auto* line = dynamic_cast<const Line*>(object)) {
            return lineOf(line);
        }
        if (const auto* bar = dynamic_cast<const Bar*>(object)) {
            return "bar " + std::to_string(bar->num());
        }
        if (const auto* symbol = dynamic_cast<const Symbol*>(object)) {
            return "object in bar " + std::to_string(symbol->bar()->num());
        }
        return "?";
    };
    // The lines of bars from..to (first bars, four bars a line), as described.
    const auto lines = [](std::uint64_t from, std::uint64_t to) {
        std::vector<std::string> out;
        for (std::uint64_t n = from; n <= to; n += 4) {
            out.push_back("line " + std::to_string(n));
        }
        return out;
    };
    struct Reported {
        bool timeStates = false;
        std::vector<Line*> lines;
        std::vector<Bar*> bars;
        std::vector<Chord*> chords;
    };
    struct Case {
        std::string name;
        std::function<Reported()> change;
        std::vector<std::string> now;
        std::vector<std::string> wait;
    };
    Document* d = document;
    const auto bar = [d](std::uint64_t n) { return findBar(d, n); };
    const auto firstBarsOfLines = [bar](std::uint64_t count) {
        std::vector<Bar*> out;
        for (std::uint64_t i = 0; i < count; ++i) {
            out.push_back(bar(4 * i));
        }
        return out;
    };
    Chord* gone = nullptr;
    std::vector<Case> cases = {
        {"a chord",
         [&] {
             return Reported{false, {}, {}, {bar(9)->chordArray().front()}};
         },
         {"object in bar 9"},
         {}},
        {"one bar",
         [&] {
             return Reported{false, {}, {bar(9)}, {}};
         },
         {"bar 9"},
         {}},
        {"two bars of one line: the line",
         [&] {
             return Reported{false, {}, {bar(9), bar(10)}, {}};
         },
         {"line 8"},
         {}},
        {"a line and a bar of it: the line once",
         [&] {
             return Reported{false, {bar(9)->line()}, {bar(9)}, {}};
         },
         {"line 8"},
         {}},
        {"a bar in each of twelve lines",
         [&] {
             return Reported{false, {}, firstBarsOfLines(12), {}};
         },
         {"bar 0", "bar 4", "bar 8", "bar 12", "bar 16", "bar 20"},
         lines(24, 44)},
        {"a chord in each of twelve lines",
         [&] {
             Reported r;
             for (Bar* each : firstBarsOfLines(12)) {
                 r.chords.push_back(each->chordArray().front());
             }
             return r;
         },
         {"object in bar 0", "object in bar 4", "object in bar 8", "object in bar 12", "object in bar 16",
          "object in bar 20"},
         lines(24, 44)},
        {"twelve lines",
         [&] {
             Reported r;
             for (Bar* each : firstBarsOfLines(12)) {
                 r.lines.push_back(each->line());
             }
             return r;
         },
         lines(0, 20), lines(24, 44)},
        {"a metre in force from a bar out of sight to the end of the song",
         [&] {
             bar(30)->setTimeType(TOVSymbolTime6_8);
             context->processPendingChanges();
             controller->updateBarsInheritedStates();
             return Reported{true, {}, {bar(30)}, {}};
         },
         {},
         lines(28, 76)},
        {"a chord taken out of the song",
         [&] {
             gone = bar(9)->chordArray().front();
             context->deleteObject(gone);
             context->processPendingChanges();
             // As an undo reports it: the bar's chords changed, and the chord.
             return Reported{false, {}, {bar(9)}, {gone}};
         },
         {"bar 9"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runLaterTurns();
        const Reported reported = c.change();
        TOVEditorRefresher::Changes changes;
        changes.timeStates = reported.timeStates;
        changes.lines = &reported.lines;
        changes.bars = &reported.bars;
        changes.chords = &reported.chords;
        std::vector<std::string> now;
        std::vector<std::string> wait;
        for (const TOVEditorRefresher::Rebuilt& each : editor().refresher().refresh(changes)) {
            (each.kind == TOVEditorRefresher::Rebuilt::LetWait ? wait : now).push_back(describe(each.object));
        }
        std::sort(now.begin(), now.end());
        std::sort(wait.begin(), wait.end());
        std::vector<std::string> expectedNow = c.now;
        std::vector<std::string> expectedWait = c.wait;
        std::sort(expectedNow.begin(), expectedNow.end());
        std::sort(expectedWait.begin(), expectedWait.end());
        EXPECT_EQ(now, expectedNow);
        EXPECT_EQ(wait, expectedWait);
        // The lines let wait are the ones waiting, and the selected bar's line is built.
        EXPECT_EQ(editor().waitingLineCount(), expectedWait.size());
        EXPECT_FALSE(editor().selectedBar()->lineView()->waitsForRebuild());
        runLaterTurns();
        expectAsFresh("once the later turns built what waited");
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
