// Operations on the whole song, right after a long song opens with its later pages still waiting for their
// views, do what they do once every page is built: the song holds what its drawing needs whether or not it
// has been drawn. Each case opens the same file in two windows; one is scrolled through (every page and line
// built) first. The file's chords and signs were written without sizes, places or scales, as a song whose
// views never measured them: opening the song has to work them out, not drawing it.
#include "DocumentAppFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPasteSetting.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "app/TOVZDocument.h"
#include "document/TOVDocumentDump.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorRefresher.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTools.h"
#include "model/TOVChordElems.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A page that opening leaves waiting for its views.
constexpr std::uint64_t kLaterPage = 5;

// Twelve pages of eight lines of four bars, each bar with a chord, every third with a second one and every
// fifth with a D.C. sign stored at 10 x 10 with no scale; the chords have neither place nor size. Every bar
// holds a melody of four quarters, every second bar with a sharp and a flat whose frames were never given
// (a transposition spells some tones anew and leaves others with the signs they have). A drawing tool
// stands over a bar of page 9, following no bar; `storedTool` changes what the file stores of it.
Bytes longSongFile(const std::function<void(::Document&, SymbolTools&)>& storedTool = {}) {
    const auto context = tovtest::makeSongContext();
    std::vector<tovtest::PageSpec> pages;
    pages.push_back(tovtest::PageSpec{10, {tovtest::LineSpec{0, 0, false}}});
    for (int line = 0; line < 96; ++line) {
        if (pages.back().lines.size() == 8) {
            pages.push_back(tovtest::PageSpec{10, {}});
        }
        pages.back().lines.push_back(tovtest::LineSpec{4, 4, false});
    }
    Document* document = tovtest::makeLayout(*context, pages);
    for (std::uint64_t n = 0; n < 384; ++n) {
        Bar* bar = tovtest::findBar(document, n);
        bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(static_cast<int>(n % 12), 12, 70, 17), 0);
        if (n % 3 == 0) {
            bar->createNewChordWithElemsTiming(
                TOVChordElems::fromCodes(static_cast<int>((n + 5) % 12), 7, 3, 17), 960);
        }
        if (n % 5 == 0) {
            bar->createNewSymbolRepeatWithTypeFrame(TOVSymbolDaCapo, platform::Rect(20, 4, 10, 10));
        }
        for (std::uint64_t q = 0; q < 4; ++q) {
            Note* note =
                bar->createNewSingleMeloFromLengthLevel(q * 480, 480, static_cast<std::int64_t>((n + q) % 7));
            if (n % 2 == 0 && (q == 1 || q == 2)) {
                note->firstUnit()->toneArray().front()->setThisAccidentalType(q == 1 ? TOVAccidentalSharp
                                                                                     : TOVAccidentalFlat);
            }
        }
    }
    SymbolTools* tool = document->createNewSymbolToolsWithTypeFrame(
        TOVToolArrow, platform::Rect(150, 9 * 852.0 + 200, 40, 20));
    if (storedTool && tool != nullptr) {
        storedTool(*document, *tool);
    }
    context->processPendingChanges();
    TOVDocumentParser parser;
    const auto data = parser.tovzDataFromDocument(document);
    EXPECT_TRUE(data.has_value());
    return data.value_or(Bytes{});
}

class WholeSongAfterOpeningTest : public docapp::SongWindowAppFixture {
protected:
    // The song of the file opened in a window of its own; nothing runs in later turns of the main loop, so
    // that its later pages wait.
    TOVPersistentDocument* open(const std::string& name) {
        const std::filesystem::path path = dir / name;
        docapp::writeBytes(path, file);
        auto* song =
            dynamic_cast<TOVPersistentDocument*>(controller->openDocumentWithContentsOfURL(path, false));
        EXPECT_NE(song, nullptr);
        return song;
    }
    static TOVEditorViewController& editorOf(TOVPersistentDocument* song) {
        return *song->windowController()->editorController();
    }
    static std::string dumpOf(TOVPersistentDocument* song) {
        return TOVDocumentDump::dumpDocument(song->documentData());
    }

    Bytes file = longSongFile();
};

TEST_F(WholeSongAfterOpeningTest, DoesWhatItDoesWithEveryPageBuilt) {
    using Result = std::function<std::string(TOVPersistentDocument*)>;
    // The bar view of bar 2 (on the first page, built at once).
    const auto barView = [](TOVPersistentDocument* song, std::uint64_t num) {
        return editorOf(song).editorView()->barViewFromNumberInLower(num, false);
    };
    const auto bytesText = [](const std::optional<Bytes>& bytes) {
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
    };
    struct Case {
        const char* what;
        Result run;
    };
    const std::vector<Case> cases = {
        {"save",
         [&](TOVPersistentDocument* song) {
             std::string error;
             return bytesText(song->dataOfType("tovz", &error));
         }},
        {"copy of every bar",
         [&](TOVPersistentDocument* song) {
             TOVEditorViewController& editor = editorOf(song);
             editor.copyBarsFromTo(barView(song, 0), barView(song, 3));
             // The last bar's view need not stand: the range is taken from the song.
             platform::Pasteboard& board = TOVEditorViewController::generalPasteboard();
             std::string out;
             for (const std::string& type : board.types()) {
                 out += type + ":" + bytesText(board.dataForType(type)) + "\n";
             }
             return out;
         }},
        {"paste of bars copied right after opening",
         [&](TOVPersistentDocument* song) {
             TOVEditorViewController& editor = editorOf(song);
             editor.copyBarsFromTo(barView(song, 0), barView(song, 3));
             editor.setEditBarsMode(TOVEditorViewController::Paste);
             editor.setEditBarsStart(barView(song, 8));
             TOVPasteSetting setting;
             editor.sheetDidEndShouldPasteBars(setting);
             editor.setEditBarsMode(TOVEditorViewController::Normal);
             return dumpOf(song);
         }},
        {"transposition",
         [&](TOVPersistentDocument* song) {
             editorOf(song).performTransposeOperation(3);
             return dumpOf(song);
         }},
        {"transposition, then save",
         [&](TOVPersistentDocument* song) {
             editorOf(song).performTransposeOperation(3);
             std::string error;
             return bytesText(song->dataOfType("tovz", &error));
         }},
        {"Fine",
         [&](TOVPersistentDocument* song) {
             editorOf(song).terminateDocumentAtBarView(barView(song, 4));
             return dumpOf(song);
         }},
        {"grid snapping on a later page",
         [&](TOVPersistentDocument* song) {
             const platform::Point p = editorOf(song).objectViewInquireNearestGridFromPos(
                 nullptr, platform::Point{123, kLaterPage * 852.0 + 301});
             std::ostringstream out;
             out << p.x << " " << p.y;
             return out.str();
         }},
        {"a drawing tool following its bar",
         [&](TOVPersistentDocument* song) {
             SymbolTools* tool = nullptr;
             for (Symbol* symbol : song->documentData()->symbols()) {
                 tool = dynamic_cast<SymbolTools*>(symbol);
             }
             if (tool == nullptr) {
                 return std::string("no tool");
             }
             auto view = TOVObjectViewFactory::singletonInstance()->symbolObjectViewWithSymbolTypeFontID(
                 tool->type(), "Default");
             view->setFrame(tool->frame());
             view->setSymbol(tool);
             editorOf(song).objectViewFrameDidChange(view.get());
             std::ostringstream out;
             out << (tool->barFollowsTo() != nullptr ? static_cast<long long>(tool->barFollowsTo()->num())
                                                     : -1)
                 << " " << platform::stringFromRect(tool->frameRelativeToBar());
             return out.str();
         }},
    };
    int n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TOVPersistentDocument* waiting = open("waiting" + std::to_string(n) + ".tovz");
        TOVPersistentDocument* built = open("built" + std::to_string(n) + ".tovz");
        ++n;
        ASSERT_TRUE(waiting != nullptr && built != nullptr);
        // The later pages wait: the operation meets the song before they are built, the page the grid is
        // asked on among them.
        ASSERT_TRUE(editorOf(waiting).editorView()->hasWaitingPages());
        for (const auto& pageView : editorOf(waiting).editorView()->pageViewArray()) {
            ASSERT_LT(pageView->page()->num(), kLaterPage) << "opening built the page the cases ask on";
        }
        editorOf(built).editorView()->refresher().buildEverything();
        ASSERT_FALSE(editorOf(built).editorView()->hasWaitingPages());

        const std::string right = each.run(built);
        const std::string afterOpening = each.run(waiting);
        EXPECT_EQ(afterOpening, right);
        waiting->close();
        built->close();
        docapp::settle();
    }
    // The clipboard is the application's: what the cases copied does not stay for the next test.
    TOVEditorViewController::generalPasteboard().clearContents();
}

// A song saved right after it opened is the song saved after every page of it has been drawn, byte for byte.
TEST_F(WholeSongAfterOpeningTest, SavedRightAfterOpeningIsSavedAsAfterScrollingThrough) {
    TOVPersistentDocument* song = open("song.tovz");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(editorOf(song).editorView()->hasWaitingPages());
    std::string error;
    const std::optional<Bytes> first = song->dataOfType("tovz", &error);
    ASSERT_TRUE(first.has_value()) << error;
    editorOf(song).editorView()->refresher().buildEverything();
    const std::optional<Bytes> scrolled = song->dataOfType("tovz", &error);
    ASSERT_TRUE(scrolled.has_value()) << error;
    EXPECT_TRUE(*first == *scrolled);
    // And the song itself was not changed by drawing it.
    EXPECT_FALSE(song->isDocumentEdited());
    song->close();
}

// An operation that builds the editor's views anew (Fine, the bars of a line, the rows of a line) leaves the
// pages after the first ones waiting for their views: the song they hold is measured all the same, as
// measuring it anew from itself finds it.
TEST_F(WholeSongAfterOpeningTest, RebuildingEveryViewLeavesTheWaitingPagesMeasured) {
    struct Case {
        const char* what;
        std::function<void(TOVEditorViewController&)> run;
    };
    const std::vector<Case> cases = {
        // The Fine bar's line loses the bars behind it and lies on a page that waits after the rebuild.
        {"Fine on a bar of a later page",
         [](TOVEditorViewController& editor) {
             editor.terminateDocumentAtBarView(editor.editorView()->barViewFromNumberInLower(321, false));
         }},
        // Every bar of the song is laid out anew.
        {"the bars of a line",
         [](TOVEditorViewController& editor) {
             editor.editorView()->selectBar(TOVBarId{8, false});
             editor.setNumberOfBarsInSelectedLine(3);
         }},
    };
    int n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TOVPersistentDocument* song = open("rebuilt" + std::to_string(n++) + ".tovz");
        ASSERT_NE(song, nullptr);
        TOVEditorViewController& editor = editorOf(song);
        editor.editorView()->refresher().buildEverything();
        each.run(editor);
        const std::string held = dumpOf(song);
        TOVSongMeasures fresh;
        fresh.measureSong(*song->documentData());
        EXPECT_EQ(dumpOf(song), held);
        song->close();
        docapp::settle();
    }
}

// The document owns its measures: a song read with no window and no editor (as a tool reads it) holds what
// its drawing needs at once, a chord made in it then is measured as it is made, and an editor shown the song
// afterwards finds nothing left to measure.
TEST_F(WholeSongAfterOpeningTest, ReadWithoutAnyEditorIsMeasuredAsAnEditorShowsIt) {
    TOVZDocument read;
    std::string error;
    ASSERT_TRUE(read.readFromData(file, "tovz", &error)) << error;
    ::Document* document = read.documentData();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(read.windowController(), nullptr);
    const std::string asRead = TOVDocumentDump::dumpDocument(document);

    // A chord made on a later page of the song, which no view has ever shown: placed on its bar's grid, at
    // its glyph's size, with the scale its frame gives.
    Bar* bar = tovtest::findBar(document, 300);
    ASSERT_NE(bar, nullptr);
    Chord* chord = bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(2, 7, 3, 17), 1440);
    document->managedObjectContext()->processPendingChanges();
    ASSERT_NE(chord, nullptr);
    EXPECT_GT(chord->initialSize().width, 0);
    EXPECT_GT(chord->frame().width(), 0);
    EXPECT_GT(chord->scale(), 0);
    const std::string measured = TOVDocumentDump::dumpDocument(document);

    // An editor bound to it, every page built, changes nothing of it; nor does measuring it anew.
    const auto editorView = std::make_shared<TOVEditorView>(
        platform::Rect(0, 0, TOVEditorView::kPageWidth, TOVEditorView::kPageHeight));
    editorView->setDocData(document);
    editorView->refresher().buildEverything();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), measured);
    editorView->setDocData(nullptr);
    TOVSongMeasures fresh;
    fresh.measureSong(*document);
    EXPECT_EQ(TOVDocumentDump::dumpDocument(document), measured);

    // The same file opened in a window and scrolled through holds the song as it was read, its drawing tool
    // following the same bar.
    TOVPersistentDocument* shown = open("shown.tovz");
    ASSERT_NE(shown, nullptr);
    editorOf(shown).editorView()->refresher().buildEverything();
    EXPECT_EQ(dumpOf(shown), asRead);
    shown->close();
    docapp::settle();
}

// The bar a drawing tool follows and its frame relative to it are the song's measures: a song read with no
// editor has its tool follow the bar beneath it as a window with every page built shows it, saves the same
// bytes, and building the window's views writes nothing into the song. Stored following no bar, following a
// bar elsewhere on a spot over no bar, or following the right bar at a frame its view does not show, the
// tool comes out the same; a song saved so opens and saves again unchanged.
TEST_F(WholeSongAfterOpeningTest, ADrawingToolFollowsItsBarAsReadAsInAWindow) {
    using Stored = std::function<void(::Document&, SymbolTools&)>;
    struct Case {
        const char* what;
        Stored stored;
    };
    const std::vector<Case> cases = {
        {"following no bar", {}},
        {"following a bar of the first page, its spot there over no bar",
         [](::Document& document, SymbolTools& tool) {
             tool.setBarFollowsTo(tovtest::findBar(&document, 5));
             tool.setFrameRelativeToBar(platform::Rect(10, -5000, 40, 20));
         }},
        {"following the bar beneath it at another frame",
         [](::Document& document, SymbolTools& tool) {
             const auto beneath = TOVSongMeasures::barBeneath(document, tool.frame());
             ASSERT_TRUE(beneath.has_value());
             tool.setBarFollowsTo(beneath->first);
             tool.setFrameRelativeToBar(platform::Rect(1, 2, 3, 4));
         }},
    };
    const auto toolOf = [](::Document* document) {
        SymbolTools* tool = nullptr;
        for (Symbol* symbol : document->symbols()) {
            tool = dynamic_cast<SymbolTools*>(symbol);
        }
        return tool;
    };
    int n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        file = longSongFile(each.stored);

        // Read with no editor, as a tool reads it.
        TOVZDocument read;
        std::string error;
        ASSERT_TRUE(read.readFromData(file, "tovz", &error)) << error;
        SymbolTools* tool = toolOf(read.documentData());
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->barFollowsTo(), nullptr);
        EXPECT_EQ(tool->barFollowsTo()->line()->page()->num(), 9u);
        const std::string asRead = TOVDocumentDump::dumpDocument(read.documentData());
        const std::optional<Bytes> readSaved = read.dataOfType("tovz", &error);
        ASSERT_TRUE(readSaved.has_value()) << error;

        // An editor bound to the song read, every page built: its views write nothing into it.
        {
            platform::ManagedObjectContext* context = read.documentData()->managedObjectContext();
            const std::uint64_t changes = context->changeCount();
            const std::uint64_t steps = read.undoManager().changeCount();
            TOVEditorViewController editor;
            editor.setDocData(read.documentData());
            editor.editorView()->refresher().buildEverything();
            EXPECT_EQ(context->changeCount(), changes);
            EXPECT_EQ(read.undoManager().changeCount(), steps);
            EXPECT_EQ(TOVDocumentDump::dumpDocument(read.documentData()), asRead);
            editor.setDocData(nullptr);
        }

        // Opened in a window and every page built: the views change nothing of the song.
        TOVPersistentDocument* shown = open("tool" + std::to_string(n++) + ".tovz");
        ASSERT_NE(shown, nullptr);
        platform::ManagedObjectContext* context = shown->documentData()->managedObjectContext();
        const std::uint64_t changes = context->changeCount();
        const std::uint64_t steps = shown->undoManager().changeCount();
        editorOf(shown).editorView()->refresher().buildEverything();
        EXPECT_EQ(context->changeCount(), changes);
        EXPECT_EQ(shown->undoManager().changeCount(), steps);
        EXPECT_FALSE(shown->undoManager().canUndo());
        EXPECT_FALSE(shown->isDocumentEdited());
        EXPECT_EQ(dumpOf(shown), asRead);
        const std::optional<Bytes> shownSaved = shown->dataOfType("tovz", &error);
        ASSERT_TRUE(shownSaved.has_value()) << error;
        EXPECT_TRUE(*shownSaved == *readSaved);

        // Where the window draws the tool: over its bar's view, at its frame relative to the bar.
        SymbolTools* shownTool = toolOf(shown->documentData());
        ASSERT_NE(shownTool, nullptr);
        ASSERT_NE(shownTool->barFollowsTo(), nullptr);
        const TOVEditorBarView* barView = editorOf(shown).barViewFromBar(shownTool->barFollowsTo());
        ASSERT_NE(barView, nullptr);
        const std::shared_ptr<TOVObjectView> toolView =
            editorOf(shown).editorView()->objectViewFromData(shownTool);
        ASSERT_NE(toolView, nullptr);
        const platform::Point drawnOnBar =
            barView->convertPointFromView(toolView->frame().origin, editorOf(shown).editorView());
        EXPECT_NEAR(drawnOnBar.x, shownTool->frameRelativeToBar().x(), 1e-6);
        EXPECT_NEAR(drawnOnBar.y, shownTool->frameRelativeToBar().y(), 1e-6);
        EXPECT_EQ(shownTool->frameRelativeToBar().size, toolView->frame().size);
        shown->close();
        docapp::settle();

        // Saved with its measures, the song reads and saves again byte for byte.
        TOVZDocument again;
        ASSERT_TRUE(again.readFromData(*readSaved, "tovz", &error)) << error;
        const std::optional<Bytes> savedAgain = again.dataOfType("tovz", &error);
        ASSERT_TRUE(savedAgain.has_value()) << error;
        EXPECT_TRUE(*savedAgain == *readSaved);
    }
}

} // namespace
