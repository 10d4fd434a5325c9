// After an edit, its undo and its redo, the editor rebuilds only some of its views. Whatever it rebuilt, the
// song must look exactly as an editor newly bound to the same document draws it.
#include "EditorControllerFixture.h"

#include "app/TOVEditorViewController.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Line.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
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
// is compared here.
std::vector<std::string> drawingOf(TOVEditorViewController& controller) {
    TOVEditorView& editor = *controller.editorView();
    editor.clearSelection();
    platform::RecordingGraphicsContext ctx;
    editor.drawTree(editor.bounds(), ctx);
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

class EditorRefreshTest : public EditorControllerFixture {
protected:
    void SetUp() override {
        EditorControllerFixture::SetUp();
        // Three pages of single lines; every bar holds a chord and four quarter notes, bar 20 a 3/4.
        // Undo registration is off until a step turns it on.
        bind(singleLines(20, 9));
        for (std::uint64_t n = 0; n < 80; ++n) {
            Bar* bar = findBar(document, n);
            bar->createNewChordWithElemsTiming(TOVChordElems{static_cast<int>(n % 12), 12, 70, 17, false}, 0);
            for (std::uint64_t beat = 0; beat < 4; ++beat) {
                bar->createNewSingleMeloFromLengthLevel(beat * TOVLengthQuarter, TOVLengthQuarter,
                                                        static_cast<std::int64_t>(n % 7));
            }
        }
        findBar(document, 20)->setTimeType(TOVSymbolTime3_4);
        context->processPendingChanges();
        controller->updateBarsInheritedStates();
        document->truncateDataByTimeSignature();
        context->processPendingChanges();
        controller->refreshAll();
    }

    // The drawing of a new editor bound to the same document, with the same bar selected.
    std::vector<std::string> freshDrawing() {
        // Outside the steps: what binding writes back into the model is no undo step of the song.
        TOVEditorViewController fresh;
        fresh.setDocData(document);
        fresh.selectBar(editor().selectedBarId());
        std::vector<std::string> drawing = drawingOf(fresh);
        fresh.setDocData(nullptr);
        // Binding gave the document the new editor's undo refresh buffer; the fixture's editor takes its
        // own back (it outlives every use of it here).
        document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(
            controller->coreDataController(), [](TOVCoreDataController*) {}));
        return drawing;
    }
};

struct EditCase {
    const char* name;
    std::function<void(TOVEditorViewController&, Document*)> edit;
};

void dropTimeSignature(TOVEditorViewController& controller, Bar* bar, int type) {
    bar->setTimeType(type);
    if (TOVEditorBarView* view = controller.barViewFromBar(bar)) {
        view->createTimeViewAndSelect(true);
    }
    controller.truncateDataByTimeSignatureForAllBars();
}

TEST_F(EditorRefreshTest, EachEditItsUndoAndRedoDrawTheSongAsAFreshEditorDoes) {
    const std::vector<EditCase> cases = {
        {"a chord written at the cursor",
         [](TOVEditorViewController& c, Document* d) {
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
        {"a bar inserted",
         [](TOVEditorViewController& c, Document*) {
             c.selectBar(TOVBarId{13, false});
             const TOVBarId selected = c.editorView()->selectedBarId();
             c.createNewBars(1);
             c.editorView()->createAllSubviews(TOVBarId{selected.barNumber + 1, selected.lower});
             c.registerSelectedBarUndo(selected, c.editorView()->selectedBarId());
         }},
        {"a bar deleted",
         [](TOVEditorViewController& c, Document* d) {
             c.setEditBarsMode(TOVEditorViewController::Delete);
             c.setEditBarsStart(c.barViewFromBar(findBar(d, 13)));
             c.setEditBarsEnd(c.barViewFromBar(findBar(d, 13)));
             c.sheetDidEndShouldDeleteBars(platform::Alert::DefaultReturn);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        step([&] { c.edit(*controller, document); });
        EXPECT_EQ(differences(drawingOf(*controller), freshDrawing()), "") << "after the edit";
        undoStep();
        EXPECT_EQ(differences(drawingOf(*controller), freshDrawing()), "") << "after its undo";
        redoStep();
        EXPECT_EQ(differences(drawingOf(*controller), freshDrawing()), "") << "after its redo";
        undoStep();
        EXPECT_EQ(differences(drawingOf(*controller), freshDrawing()), "") << "after the second undo";
        if (HasFailure()) {
            return;
        }
    }
}

// A window opening a long song builds its first pages at once and the others later; every lookup and the
// drawing still meet the whole song, whether a lookup or the main loop built the rest.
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
        // The scroll area reaches down to the last page from the start.
        EXPECT_DOUBLE_EQ(view.heightOfPageColumn(), height);
        if (byLookup) {
            EXPECT_NE(view.barViewFromNumberInLower(79, false), nullptr);
        } else {
            for (int turn = 0; turn < 100 && view.hasWaitingPages(); ++turn) {
                QCoreApplication::processEvents();
            }
        }
        EXPECT_FALSE(view.hasWaitingPages());
        EXPECT_EQ(pagesInTree(), static_cast<std::ptrdiff_t>(document->pageArray().size()));
        EXPECT_EQ(differences(drawingOf(opened), whole), "");
        opened.setDocData(nullptr);
    }
    document->setCoreDataController(std::shared_ptr<TOVCoreDataController>(controller->coreDataController(),
                                                                           [](TOVCoreDataController*) {}));
}

} // namespace
