// One edit and its undo in a document window's editor, on generated songs of single lines of four bars,
// each bar with a chord and four quarter notes. Each iteration makes the edit as one undo step and undoes
// it; the undo refresh buffer then rebuilds the views whose model changed. Besides the time, each case
// reports the views rebuilt per undo:
//
//   bars_rebuilt   bar views rebuilt (also those rebuilt with their line or page)
//   lines_rebuilt  line views rebuilt (also those rebuilt with their page)
//   pages_rebuilt  page views rebuilt
//   whole_rebuilds rebuilds of the whole editor
//
// BM_RefreshAll is the whole rebuild on its own, for comparison.
//
// BM_CopyPasteBarsAndUndo and BM_DeleteBarsAndUndo are the bar-range edits as their confirmations end
// them: 100 bars (numbers 100 to 199) copied to the clipboard and pasted once over the bars from 300 on,
// or deleted; each then undone and redone (and undone again, untimed). Their counters give the edit alone
// (edit_ms, the model change and the views brought up to date), its undo alone (undo_ms) and its redo alone
// (redo_ms), per iteration, in the thread's CPU time as below.
//
// BM_OpenToFirstPage binds a new editor to the song as a document window does and draws its first page into
// an image, as the window does before it shows anything; open_ms is the binding alone, paint_ms the
// drawing, rest_ms the building of the pages that the editor left for the turns of the main loop after the
// first paint (0 where it builds every page at once). BM_OpenChordSongToFirstPage does the same with the
// chord-heavy lead sheet of bench/BenchSong.h (up to four chords a bar, slash chords, tensions, a melody),
// whose chords have neither place nor size until the binding measures them.
//
// BM_Edit* make one edit the way its command does it (the views updated by the command itself), then undo
// and redo it through the undo manager (the views rebuilt by the undo refresh buffer). Their counters give
// each part on its own, per iteration: edit_ms, undo_ms, redo_ms; an untimed undo after the redo brings the
// song back for the next iteration. Where an edit changes many lines, the editor rebuilds at once only the
// lines in sight and leaves the others to the turns of the main loop that follow: each step is followed by
// those turns, and rest_ms is what they took in all, per iteration (also for the bar-range edits and the
// transposition, whose edit_ms, undo_ms and redo_ms are the action with its alert answered, its undo and its
// redo). The times are the CPU time of the benchmark's thread. The edits: a chord written at the cursor of
// the middle bar; a 6/8 dropped into the middle bar, once with a 4/4 in the bar behind it (one bar changes
// its metre) and once without (the metre of every bar behind it changes); one empty bar inserted behind the
// middle bar; the middle bar deleted.
//
// What the user waits for is more than the step: the window paints what the step changed, and the lines
// left waiting are built in the turns of the main loop that follow, before the program is idle again. So
// the editor's scroll area is on screen (kWindowWidth x kWindowHeight, the editor area of a document
// window), and edit_idle_ms, undo_idle_ms and redo_idle_ms give each step up to the moment nothing waits
// any more: the step, a paint of the whole visible area as the window paints it after the step, and every
// later turn of the main loop until the editor has no work left (thread CPU time, per iteration). The aim
// is 50 ms for each on 2,000 bars; idle_worst_ms is the largest of the three in any one iteration.
//
// BM_TransposeSongAndUndoThroughMenu is the whole song transposed by +2 as the Transpose menu does it: the
// "+2" item validated and its action sent along the document window's responder chain, the alert
// answered with its Transpose button, every bar view rebuilt; then the undo and the redo of that step.
// BM_TransposeChordSongAndUndoThroughMenu does the same with the chord-heavy lead sheet.
#include "BenchSong.h"
#include "GuiBenchmarkMain.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVPasteSetting.h"
#include "app/TOVWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVManagedObjectModel.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// The CPU time of this thread: on a machine shared with other work, wall time mostly measures the others.
class ThreadTimer {
public:
    void start() { start_ = now(); }
    double nsecsElapsed() const { return now() - start_; }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    }
    double start_ = 0;
};

constexpr int kBarsPerLine = 4;
constexpr int kLinesPerPage = 9;
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 800;

struct Song {
    std::unique_ptr<platform::ManagedObjectContext> context =
        std::make_unique<platform::ManagedObjectContext>(TOVManagedObjectModel::sharedModel());
    Document* document = nullptr;
    std::vector<Bar*> bars;

    explicit Song(std::int64_t barCount) {
        platform::UndoManager& undo = context->undoManager();
        undo.setGroupsByEvent(false);
        undo.disableUndoRegistration();
        document = context->insertNewObject<Document>("Document");
        document->createNewSong();
        Page* page = nullptr;
        Line* line = nullptr;
        int linesOnPage = 0;
        for (std::int64_t n = 0; n < barCount; ++n) {
            if (n % kBarsPerLine == 0) {
                if (page == nullptr || linesOnPage == kLinesPerPage) {
                    page = document->createNewPageWithNumberAPage(document->pages().size(), 10);
                    linesOnPage = 0;
                    if (document->pages().size() == 1) {
                        // The bar-less line of the song header.
                        page->createNewLineWithPartitionFirstBarlineType(0, 0);
                        ++linesOnPage;
                    }
                }
                line = page->createNewLineWithPartitionFirstBarlineType(kBarsPerLine, TOVBarlineSingle);
                ++linesOnPage;
            }
            Bar* bar = line->createNewBarWithNumberWidthBarlineType(static_cast<std::uint64_t>(n), 130.0,
                                                                    TOVBarlineSingle);
            bar->createNewChordWithElemsTiming(TOVChordElems{static_cast<int>(n % 12), 12, 70, 17, false}, 0);
            for (std::uint64_t beat = 0; beat < 4; ++beat) {
                bar->createNewSingleMeloFromLengthLevel(beat * TOVLengthQuarter, TOVLengthQuarter,
                                                        static_cast<std::int64_t>(n % 7));
            }
            bars.push_back(bar);
        }
        context->processPendingChanges();
        undo.enableUndoRegistration();
        undo.removeAllActions();
    }
    // The chord-heavy lead sheet (bench/BenchSong.h).
    struct ChordHeavy {};
    Song(std::int64_t barCount, ChordHeavy) {
        platform::UndoManager& undo = context->undoManager();
        undo.setGroupsByEvent(false);
        undo.disableUndoRegistration();
        document = benchsong::makeChordSong(*context, static_cast<std::uint64_t>(barCount));
        for (Page* page : document->pageArray()) {
            for (Line* line : page->lineArray()) {
                for (Bar* bar : line->sortedBars()) {
                    bars.push_back(bar);
                }
            }
        }
        context->processPendingChanges();
        undo.enableUndoRegistration();
        undo.removeAllActions();
    }
};

// A song bound to an editor view controller that follows its undo manager.
struct Window {
    explicit Window(std::int64_t bars, const std::function<void(Song&)>& prepare = {}) : song(bars) {
        if (prepare) {
            song.context->undoManager().disableUndoRegistration();
            prepare(song);
            song.context->processPendingChanges();
            song.context->undoManager().enableUndoRegistration();
        }
        // Binding writes the bar views' frames back into the bars, as opening a document does before its
        // undo stack is cleared; none of that is part of the timed edit.
        platform::UndoManager& undo = song.context->undoManager();
        undo.disableUndoRegistration();
        controller.setDocData(song.document);
        song.context->processPendingChanges();
        undo.enableUndoRegistration();
        undo.removeAllActions();
        controller.registerUndoObservation(&undo);
        showOnScreen(controller);
    }
    ~Window() { controller.registerUndoObservation(nullptr); }

    // The editor's scroll area shown and painted as in a document window on screen, its first page in
    // sight; whatever it left for later built.
    static void showOnScreen(TOVEditorViewController& controller) {
        QScrollArea* scroll = controller.scrollView();
        // In a document window the scroll area fills the window's editor area: the window is shown.
        QWidget* top = scroll->window();
        top->resize(kWindowWidth, kWindowHeight);
        top->show();
        QCoreApplication::processEvents();
        (void)scroll->viewport()->grab();
        controller.editorView()->buildWaitingPageViews();
    }

    Song song;
    TOVEditorViewController controller;
};

// Whether the editor has lines waiting for their rebuild, or views of lines to let go (older trees have
// none).
template <typename View>
bool hasWaitingLines(const View& view) {
    if constexpr (requires { view.hasWorkForLaterTurns(); }) {
        return view.hasWorkForLaterTurns();
    } else {
        return false;
    }
}

// Runs the turns of the main loop that build what the editor left for later, until none is left; the
// thread's CPU time they took.
double runLaterTurns(TOVEditorView& view) {
    ThreadTimer timer;
    timer.start();
    while (hasWaitingLines(view)) {
        QCoreApplication::processEvents();
    }
    return timer.nsecsElapsed();
}

// The paint of the visible area that follows a step in the window; its thread CPU time.
double paintWindow(TOVEditorViewController& controller) {
    ThreadTimer timer;
    timer.start();
    (void)controller.scrollView()->viewport()->grab();
    return timer.nsecsElapsed();
}

// The time of each step up to the moment nothing waits any more (see the top of the file), summed over the
// iterations, and the largest of any one iteration.
struct IdleTimes {
    double edit = 0;
    double undo = 0;
    double redo = 0;
    double worst = 0;

    void add(double e, double u, double r) {
        edit += e;
        undo += u;
        redo += r;
        worst = std::max({worst, e, u, r});
    }
    void report(benchmark::State& state) const {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["edit_idle_ms"] = benchmark::Counter(edit / 1e6 / iterations);
        state.counters["undo_idle_ms"] = benchmark::Counter(undo / 1e6 / iterations);
        state.counters["redo_idle_ms"] = benchmark::Counter(redo / 1e6 / iterations);
        state.counters["idle_worst_ms"] = benchmark::Counter(worst / 1e6);
    }
};

void reportRebuilds(benchmark::State& state, const TOVEditorViewController& controller) {
    const auto& counts = controller.rebuildCounts();
    const auto perUndo = [&](std::uint64_t count) {
        return benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
    };
    state.counters["bars_rebuilt"] = perUndo(counts.barViews);
    state.counters["lines_rebuilt"] = perUndo(counts.lineViews);
    state.counters["pages_rebuilt"] = perUndo(counts.pageViews);
    state.counters["whole_rebuilds"] = perUndo(counts.refreshAll);
}

// Runs the edit as one undo step and undoes it, in every iteration.
void editAndUndo(benchmark::State& state, const std::function<void(Song&)>& edit) {
    Window window(state.range(0));
    platform::UndoManager& undo = window.song.context->undoManager();
    window.controller.resetRebuildCounts();
    for (auto _ : state) {
        undo.beginUndoGrouping();
        edit(window.song);
        undo.endUndoGrouping();
        undo.undo();
    }
    reportRebuilds(state, window.controller);
}

Bar* middleBar(Song& song) {
    return song.bars[song.bars.size() / 2];
}

// A chord written into one bar: the undo rebuilds that bar view.
void BM_UndoChordInOneBar(benchmark::State& state) {
    editAndUndo(state, [](Song& song) {
        middleBar(song)->createNewChordWithElemsTiming(TOVChordElems{5, 7, 3, 17, false}, 960);
    });
}

// One bar made wider: the undo rebuilds the bar's line view.
void BM_UndoWidthOfOneBar(benchmark::State& state) {
    editAndUndo(state, [](Song& song) { middleBar(song)->setWidth(160.0); });
}

// A time signature set in one bar without its trimming: the undo rebuilds the line of the bar.
void BM_UndoTimeSignature(benchmark::State& state) {
    editAndUndo(state, [](Song& song) { middleBar(song)->setTimeType(TOVSymbolTime6_8); });
}

void transposeSongAndUndoThroughMenu(benchmark::State& state, Song& song) {
    platform::Application application;
    platform::UndoManager& undo = song.context->undoManager();
    TOVWindowController window;
    window.setManagedObjectContext(song.context.get());
    // Opening the song writes the bar views' frames back into the bars; not part of the timed edit.
    undo.disableUndoRegistration();
    window.loadWindow();
    window.setDocumentContent(song.document);
    // The pages the window leaves for the turns after its first paint are built before the timing: the case
    // is the transposition of a song on screen, not the end of its opening.
    window.editorController()->editorView()->buildWaitingPageViews();
    song.context->processPendingChanges();
    undo.enableUndoRegistration();
    undo.removeAllActions();
    TOVEditorViewController& editor = *window.editorController();
    editor.registerUndoObservation(&undo);
    Window::showOnScreen(editor);

    const std::shared_ptr<platform::Menu> menu = TOVMainMenu::makeMainMenu(nullptr);
    platform::MenuItem* up =
        menu->submenuWithTitle("Change")->submenuWithTitle("Transpose")->itemWithTitle("+2");
    platform::Alert::setAnswerHook(
        [](const platform::Alert&) { return std::optional<int>(platform::Alert::DefaultReturn); });
    Chord* chord = song.bars.front()->chordArray().front();
    const int root = chord->chordElems().elemStep1;
    bool transposed = true;
    bool redone = true;
    double editNs = 0;
    double undoNs = 0;
    double redoNs = 0;
    double restNs = 0;
    IdleTimes idle;
    ThreadTimer timer;
    editor.resetRebuildCounts();
    for (auto _ : state) {
        timer.start();
        undo.beginUndoGrouping();
        if (!application.validateMenuItem(*up, window.window()) ||
            !application.sendAction(up->action(), up, window.window())) {
            state.SkipWithError("the +2 item does not reach the window");
            break;
        }
        // The alert is answered once the action has returned.
        QCoreApplication::processEvents();
        undo.endUndoGrouping();
        const double edit = timer.nsecsElapsed();
        editNs += edit;
        double rest = runLaterTurns(*editor.editorView());
        const double editIdle = edit + paintWindow(editor) + rest;
        restNs += rest;
        transposed = transposed && chord->chordElems().elemStep1 != root;
        timer.start();
        undo.undo();
        const double undone = timer.nsecsElapsed();
        undoNs += undone;
        timer.start();
        QCoreApplication::processEvents();
        rest = timer.nsecsElapsed() + runLaterTurns(*editor.editorView());
        const double undoIdle = undone + paintWindow(editor) + rest;
        restNs += rest;
        timer.start();
        undo.redo();
        const double redoOnly = timer.nsecsElapsed();
        redoNs += redoOnly;
        timer.start();
        QCoreApplication::processEvents();
        rest = timer.nsecsElapsed() + runLaterTurns(*editor.editorView());
        const double redoIdle = redoOnly + paintWindow(editor) + rest;
        restNs += rest;
        idle.add(editIdle, undoIdle, redoIdle);
        redone = redone && chord->chordElems().elemStep1 != root;
        // Back to the song as it was, untimed, for the next edit.
        timer.start();
        undo.undo();
        QCoreApplication::processEvents();
        restNs += timer.nsecsElapsed() + runLaterTurns(*editor.editorView());
    }
    platform::Alert::setAnswerHook({});
    if (!transposed || !redone || chord->chordElems().elemStep1 != root) {
        state.SkipWithError("the song was not transposed, undone and redone");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = benchmark::Counter(editNs / 1e6 / iterations);
    state.counters["undo_ms"] = benchmark::Counter(undoNs / 1e6 / iterations);
    state.counters["redo_ms"] = benchmark::Counter(redoNs / 1e6 / iterations);
    state.counters["rest_ms"] = benchmark::Counter(restNs / 1e6 / iterations);
    idle.report(state);
    reportRebuilds(state, editor);
    editor.registerUndoObservation(nullptr);
}

void BM_TransposeSongAndUndoThroughMenu(benchmark::State& state) {
    Song song(state.range(0));
    transposeSongAndUndoThroughMenu(state, song);
}

// The same with the chord-heavy song: every chord set anew in the transposed key is measured.
void BM_TransposeChordSongAndUndoThroughMenu(benchmark::State& state) {
    Song song(state.range(0), Song::ChordHeavy{});
    transposeSongAndUndoThroughMenu(state, song);
}

// Makes the edit as one undo step, undoes and redoes it, timing each part in the thread's CPU time; then
// undoes it again untimed. `beforeEach` runs untimed before each edit.
void timeEditUndoRedo(benchmark::State& state, Window& window, const std::function<void()>& beforeEach,
                      const std::function<void()>& edit) {
    platform::UndoManager& undo = window.song.context->undoManager();
    TOVEditorViewController& editor = window.controller;
    const std::uint64_t bars = window.song.document->maxBarNumber();
    double editNs = 0;
    double undoNs = 0;
    double redoNs = 0;
    double restNs = 0;
    IdleTimes idle;
    ThreadTimer timer;
    TOVEditorView& view = *editor.editorView();
    editor.resetRebuildCounts();
    // Each step, then the paint and the later turns that follow it; the step's time and the time until
    // nothing waits.
    const auto timed = [&](const std::function<void()>& step, double& stepNs) {
        timer.start();
        step();
        const double took = timer.nsecsElapsed();
        stepNs += took;
        const double paint = paintWindow(editor);
        const double rest = runLaterTurns(view);
        restNs += rest;
        return took + paint + rest;
    };
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        const double editIdle = timed(
            [&] {
                undo.beginUndoGrouping();
                edit();
                undo.endUndoGrouping();
            },
            editNs);
        const double undoIdle = timed([&] { undo.undo(); }, undoNs);
        const double redoIdle = timed([&] { undo.redo(); }, redoNs);
        idle.add(editIdle, undoIdle, redoIdle);
        state.PauseTiming();
        undo.undo();
        runLaterTurns(view);
        state.ResumeTiming();
    }
    if (window.song.document->maxBarNumber() != bars) {
        state.SkipWithError("the undo did not bring the song back");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = benchmark::Counter(editNs / 1e6 / iterations);
    state.counters["undo_ms"] = benchmark::Counter(undoNs / 1e6 / iterations);
    state.counters["redo_ms"] = benchmark::Counter(redoNs / 1e6 / iterations);
    state.counters["rest_ms"] = benchmark::Counter(restNs / 1e6 / iterations);
    idle.report(state);
    reportRebuilds(state, editor);
}

// A bar-range edit, timed as timeEditUndoRedo times it.
void barRangeEditAndUndo(benchmark::State& state, const std::function<void(TOVEditorViewController&)>& edit) {
    Window window(state.range(0));
    timeEditUndoRedo(state, window, {}, [&] { edit(window.controller); });
}

TOVEditorBarView* barView(TOVEditorViewController& editor, std::uint64_t num) {
    return editor.editorView()->barViewFromNumberInLower(num, false);
}

void BM_CopyPasteBarsAndUndo(benchmark::State& state) {
    barRangeEditAndUndo(state, [](TOVEditorViewController& editor) {
        editor.copyBarsFromTo(barView(editor, 100), barView(editor, 199));
        editor.setEditBarsMode(TOVEditorViewController::Paste);
        editor.setEditBarsStart(barView(editor, 300));
        editor.sheetDidEndShouldPasteBars(TOVPasteSetting{0, 0, 1});
    });
}

void BM_DeleteBarsAndUndo(benchmark::State& state) {
    barRangeEditAndUndo(state, [](TOVEditorViewController& editor) {
        editor.setEditBarsMode(TOVEditorViewController::Delete);
        editor.setEditBarsStart(barView(editor, 100));
        editor.setEditBarsEnd(barView(editor, 199));
        editor.sheetDidEndShouldDeleteBars(platform::Alert::DefaultReturn);
    });
}

// The editor's later pages, where it has them (the benchmark also builds against older trees, for
// before-and-after figures in one run).
template <typename View>
void setBuildsLaterPagesLater(View& view, bool on) {
    if constexpr (requires { view.setBuildsLaterPagesLater(on); }) {
        view.setBuildsLaterPagesLater(on);
    }
}

template <typename View>
bool hasWaitingPages(const View& view) {
    if constexpr (requires { view.hasWaitingPages(); }) {
        return view.hasWaitingPages();
    } else {
        return false;
    }
}

void openToFirstPage(benchmark::State& state, Song& song) {
    platform::UndoManager& undo = song.context->undoManager();
    double openNs = 0;
    double paintNs = 0;
    double restNs = 0;
    ThreadTimer timer;
    for (auto _ : state) {
        auto controller = std::make_unique<TOVEditorViewController>();
        undo.disableUndoRegistration();
        timer.start();
        // As the document window binds the song (where the editor can leave later pages for later).
        TOVEditorView& editor = *controller->editorView();
        setBuildsLaterPagesLater(editor, true);
        controller->setDocData(song.document);
        setBuildsLaterPagesLater(editor, false);
        openNs += timer.nsecsElapsed();
        timer.start();
        TOVEditorPageView* first = controller->editorView()->firstPageView();
        if (first == nullptr) {
            state.SkipWithError("no first page");
            break;
        }
        const platform::Rect page = first->frame();
        platform::Image image(page.size);
        {
            platform::QPainterGraphicsContext ctx(image);
            ctx.concatTransform(platform::AffineTransform::translation(-page.origin.x, -page.origin.y));
            controller->editorView()->drawTree(page, ctx);
        }
        paintNs += timer.nsecsElapsed();
        // The pages left for later, built in the turns of the main loop that follow.
        timer.start();
        while (hasWaitingPages(editor)) {
            QCoreApplication::processEvents();
        }
        restNs += timer.nsecsElapsed();
        state.PauseTiming();
        controller.reset();
        undo.enableUndoRegistration();
        undo.removeAllActions();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["open_ms"] = benchmark::Counter(openNs / 1e6 / iterations);
    state.counters["paint_ms"] = benchmark::Counter(paintNs / 1e6 / iterations);
    state.counters["rest_ms"] = benchmark::Counter(restNs / 1e6 / iterations);
}

void BM_OpenToFirstPage(benchmark::State& state) {
    Song song(state.range(0));
    openToFirstPage(state, song);
}

// The same with the chord-heavy song, whose chords are measured as the song is bound.
void BM_OpenChordSongToFirstPage(benchmark::State& state) {
    Song song(state.range(0), Song::ChordHeavy{});
    openToFirstPage(state, song);
}

// An edit of the middle bar, selected first as a user would, timed as timeEditUndoRedo times it.
void editUndoRedo(benchmark::State& state, const std::function<void(Window&, Bar*)>& edit,
                  const std::function<void(Song&)>& prepare = {}) {
    Window window(state.range(0), prepare);
    Bar* bar = middleBar(window.song);
    timeEditUndoRedo(
        state, window,
        [&] {
            window.controller.selectBar(TOVBarId{static_cast<std::int64_t>(bar->num()), false});
        },
        [&] { edit(window, bar); });
}

void BM_EditChord(benchmark::State& state) {
    editUndoRedo(state, [](Window& window, Bar*) {
        window.controller.insertChordAtCursor(TOVChordElems{5, 7, 3, 17, false});
    });
}

// As a drop of the signature from the symbols palette does it.
void dropTimeSignature(Window& window, Bar* bar) {
    bar->setTimeType(TOVSymbolTime6_8);
    if (TOVEditorBarView* view = window.controller.barViewFromBar(bar)) {
        view->createTimeViewAndSelect(true);
    }
    window.controller.truncateDataByTimeSignatureForAllBars();
}

// The bar behind the middle one holds a 4/4 of its own: the 6/8 is the metre of one bar.
void BM_EditTimeSignatureOfOneBar(benchmark::State& state) {
    editUndoRedo(
        state, [](Window& window, Bar* bar) { dropTimeSignature(window, bar); },
        [](Song& song) { song.bars[song.bars.size() / 2 + 1]->setTimeType(TOVSymbolTime4_4); });
}

// No other signature follows: every bar from the middle one to the end takes the 6/8 and loses its last
// quarter note.
void BM_EditTimeSignatureToTheEnd(benchmark::State& state) {
    editUndoRedo(state, [](Window& window, Bar* bar) { dropTimeSignature(window, bar); });
}

// As the new bars sheet does it when confirmed with the count (older trees rebuilt the whole editor).
template <typename Controller>
void insertNewBars(Controller& controller, std::int64_t count) {
    if constexpr (requires { controller.insertNewBarsBehindSelectedBar(count); }) {
        controller.insertNewBarsBehindSelectedBar(count);
    } else {
        TOVEditorView& view = *controller.editorView();
        const TOVBarId selected = view.selectedBarId();
        controller.createNewBars(count);
        view.createAllSubviews(TOVBarId{selected.barNumber + count, selected.lower});
        controller.registerSelectedBarUndo(selected, view.selectedBarId());
    }
}

void BM_EditInsertBar(benchmark::State& state) {
    editUndoRedo(state, [](Window& window, Bar*) { insertNewBars(window.controller, 1); });
}

void BM_EditDeleteBar(benchmark::State& state) {
    editUndoRedo(state, [](Window& window, Bar* bar) {
        TOVEditorViewController& editor = window.controller;
        editor.setEditBarsMode(TOVEditorViewController::Delete);
        editor.setEditBarsStart(editor.barViewFromBar(bar));
        editor.setEditBarsEnd(editor.barViewFromBar(bar));
        editor.sheetDidEndShouldDeleteBars(platform::Alert::DefaultReturn);
    });
}

void BM_RefreshAll(benchmark::State& state) {
    Window window(state.range(0));
    for (auto _ : state) {
        window.controller.refreshAll();
    }
}

BENCHMARK(BM_OpenToFirstPage)->Arg(32)->Arg(512)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChordSongToFirstPage)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditChord)->Arg(32)->Arg(512)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditTimeSignatureOfOneBar)
    ->Arg(32)
    ->Arg(512)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditTimeSignatureToTheEnd)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditInsertBar)->Arg(32)->Arg(512)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDeleteBar)->Arg(32)->Arg(512)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoChordInOneBar)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWidthOfOneBar)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoTimeSignature)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeSongAndUndoThroughMenu)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeChordSongAndUndoThroughMenu)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPasteBarsAndUndo)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteBarsAndUndo)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAll)->Arg(32)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv);
}
