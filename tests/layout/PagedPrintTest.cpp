// Printing a song with each page's views built just before the page is printed and let go of once it is
// printed (what tovz-render does), against printing the whole tree built at once.
#include "AllGlyphs.h"
#include "FakeLayoutController.h"

#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolText.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/ui/PrintRunner.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using platform::Rect;
using tovtest::LineSpec;
using tovtest::PageSpec;

namespace {

constexpr int kPages = 5;
constexpr std::uint64_t kBarLength = 960;

// A text mark of a bar on the first page set so far below its bar that it shows on the second page, one
// of a bar on the third page set so far above its bar that it shows on the second page too.
constexpr std::uint64_t kBarReachingDown = 2;
constexpr std::uint64_t kBarReachingUp = 9;

// Five pages of two lines of two 4/4 bars (bars 0 to 19, four to a page), a whole note in each bar, tied
// across the page breaks after bars 3 and 11 and across the line break after bar 5; the two text marks that
// reach into the second page, and a drawing tool on the third page (printed before the last page is built).
Document* makeSong(platform::ManagedObjectContext& context) {
    Document* document = tovtest::makeLayout(
        context, std::vector<PageSpec>(kPages, PageSpec{10, {LineSpec{4, 2}, LineSpec{4, 2}}}));
    const std::int64_t levels[] = {0, 1, 2, 3, 3, 2, 2, 1, 0, 1, 2, 4, 4, 3, 2, 1, 0, -1, -2, 0};
    for (std::uint64_t num = 0; num < 4 * kPages; ++num) {
        tovtest::findBar(document, num)->createNewSingleMeloFromLengthLevel(0, kBarLength, levels[num]);
    }
    context.processPendingChanges();
    for (std::uint64_t num : {3, 5, 11}) {
        Note* note = tovtest::findBar(document, num)->noteArray().front();
        EXPECT_NE(note->firstUnit()->toneArray().front()->createNewTie(), nullptr) << num;
    }
    tovtest::findBar(document, kBarReachingDown)
        ->createNewSymbolTextWithTypeFrame(TOVSymbolMarkA, Rect(60, 800, 0, 0));
    tovtest::findBar(document, kBarReachingUp)
        ->createNewSymbolTextWithTypeFrame(TOVSymbolMarkB, Rect(60, -700, 0, 0));
    document->createNewSymbolToolsWithTypeFrame(TOVToolArrow, Rect(100, 2 * 852 + 120, 80, 12));
    context.processPendingChanges();
    return document;
}

class PagedPrintTest : public ::testing::Test {
protected:
    // An editor view bound to a new copy of the song, built whole or page by page as printed.
    struct Bound {
        std::unique_ptr<platform::ManagedObjectContext> context = tovtest::makeSongContext();
        layouttest::FakeLayoutController controller;
        std::shared_ptr<TOVEditorView> editor = std::make_shared<TOVEditorView>(Rect(0, 0, 595, 842));

        explicit Bound(bool pageByPage) {
            context->undoManager().disableUndoRegistration();
            Document* document = makeSong(*context);
            controller.editor = editor.get();
            editor->setDelegate(&controller);
            editor->setBuildsPagesAsPrinted(pageByPage);
            editor->setDocData(document);
            editor->setFrame(Rect(0, 0, 595, editor->heightOfPageColumn()));
        }
        ~Bound() { editor->setDocData(nullptr); }
    };

    // What each page puts on paper, one line per call (kind, where, colour, text), drawn as the print runner
    // draws a page: the view told of it before and after, its rectangle at the paper's origin, clipped to it.
    static std::vector<std::vector<std::string>> printedPages(TOVEditorView& editor) {
        long first = 0;
        long count = 0;
        EXPECT_TRUE(editor.knowsPageRange(first, count));
        std::vector<std::vector<std::string>> pages;
        for (long page = first; page < first + count; ++page) {
            editor.willPrintPage(page);
            const Rect rect = editor.rectForPage(page);
            platform::RecordingGraphicsContext ctx(/*drawingToScreen=*/false);
            ctx.concatTransform(platform::AffineTransform::translation(-rect.x(), -rect.y()));
            ctx.clipToRect(rect);
            editor.drawTree(rect, ctx);
            editor.didPrintPage(page);
            std::vector<std::string> calls;
            for (const auto& call : ctx.calls()) {
                const Rect b = call.deviceBounds;
                char line[200];
                std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %.3f %.3f %.3f %.3f ",
                              static_cast<int>(call.kind), b.x(), b.y(), b.width(), b.height(), call.color.r,
                              call.color.g, call.color.b);
                calls.push_back(line + call.text.toStdString());
            }
            pages.push_back(std::move(calls));
        }
        return pages;
    }

    layouttest::AllGlyphs glyphs;
};

TEST_F(PagedPrintTest, EveryPageDrawsWhatThePrintOfTheWholeTreeDraws) {
    Bound whole(false);
    // What the song is meant to show: ties at both page breaks, the marks on the second page, the tool.
    std::size_t ties = 0;
    for (const auto& view : whole.editor->subviews()) {
        ties += dynamic_cast<TOVNoteTieView*>(view.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(ties, 6u);
    const Rect second = whole.editor->rectForPage(2);
    for (std::uint64_t num : {kBarReachingDown, kBarReachingUp}) {
        Bar* bar = tovtest::findBar(whole.editor->docData(), num);
        const auto mark =
            whole.editor->barViewFromNumberInLower(num, false)->objectViewFromData(bar->symbols().front());
        ASSERT_TRUE(mark) << num;
        EXPECT_TRUE(mark->frame().intersects(second)) << num;
        EXPECT_FALSE(mark->frame().intersects(whole.editor->pageViewFromPage(bar->line()->page())->frame()))
            << num;
    }
    const std::vector<std::vector<std::string>> expected = printedPages(*whole.editor);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPages));

    // Printed twice: the second print builds the pages let go of by the first again.
    Bound paged(true);
    for (const char* run : {"first print", "second print"}) {
        SCOPED_TRACE(run);
        const std::vector<std::vector<std::string>> printed = printedPages(*paged.editor);
        ASSERT_EQ(printed.size(), expected.size());
        for (std::size_t page = 0; page < expected.size(); ++page) {
            EXPECT_EQ(printed[page], expected[page]) << "page " << page + 1;
        }
    }
}

TEST_F(PagedPrintTest, ThePagesPrintedLetGoOfTheirViews) {
    Bound paged(true);
    platform::PrintRunner runner(*paged.editor);
    // Each page view and each view of a bar that the tree holds while a page is printed.
    std::vector<std::weak_ptr<platform::View>> seen;
    std::vector<std::size_t> pageViewsAlive;
    ASSERT_TRUE(runner.printToImages(0.25, [&](long, const QImage&) {
        std::size_t pageViews = 0;
        for (const auto& view : paged.editor->subviews()) {
            pageViews += dynamic_cast<TOVEditorPageView*>(view.get()) != nullptr ? 1 : 0;
            seen.push_back(view);
        }
        pageViewsAlive.push_back(pageViews);
        return true;
    }));
    EXPECT_EQ(runner.pagesPrinted(), kPages);
    // Never more than the page printed and the one after it: the first page, whose mark reaches the second,
    // stays until the second is printed too.
    ASSERT_EQ(pageViewsAlive.size(), static_cast<std::size_t>(kPages));
    for (std::size_t page = 0; page < pageViewsAlive.size(); ++page) {
        EXPECT_LE(pageViewsAlive[page], 2u) << "page " << page + 1;
    }
    // Once printed, nothing of the pages is kept alive, only the drawing tool the editor view owns.
    std::size_t kept = 0;
    for (const auto& weak : seen) {
        const auto view = weak.lock();
        if (view && view.get() != paged.editor->symbolViewArray().front().get()) {
            ++kept;
        }
    }
    EXPECT_EQ(kept, 0u);
}

// Letting printed pages go leaves the pages still to print as they were: a note view removed afterwards still
// takes the tie of the note before it away.
TEST_F(PagedPrintTest, ANoteViewRemovedAfterPagesWereLetGoTakesTheTieOfTheNoteBefore) {
    Bound paged(true);
    for (long page = 1; page <= 2; ++page) {
        paged.editor->willPrintPage(page);
        paged.editor->didPrintPage(page);
    }
    paged.editor->willPrintPage(3);
    EXPECT_EQ(paged.editor->barViewFromNumberInLower(0, false), nullptr) << "the first page is let go";
    // The tie across the break between the third and the fourth page, both still built.
    Document* document = paged.editor->docData();
    Note* left = tovtest::findBar(document, 11)->noteArray().front();
    Note* right = tovtest::findBar(document, 12)->noteArray().front();
    TOVEditorBarView* leftBar = paged.editor->barViewFromNumberInLower(11, false);
    TOVEditorBarView* rightBar = paged.editor->barViewFromNumberInLower(12, false);
    ASSERT_NE(leftBar, nullptr);
    ASSERT_NE(rightBar, nullptr);
    const auto tieOfLeft = [&] {
        return leftBar->noteViewFromData(left)->unitCellArray().front()->toneCellArray().front()->tieView();
    };
    ASSERT_TRUE(tieOfLeft());
    rightBar->removeObjectView(rightBar->noteViewFromData(right).get());
    EXPECT_FALSE(tieOfLeft());
}

} // namespace
