// Laying a song out in the editor's view tree and printing its pages, as tovz-render and a document
// window do. The songs are the benchmark song (BenchSong.h), made when the benchmark starts or taken from
// the folder TOVRIN_SONGS names.
//
// Each case reports its time per bar.
#include "BenchSong.h"
#include "GuiBenchmarkMain.h"

#include "document/TOVDocumentParser.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVSuperviewLookup.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/TOVChordElems.h"
#include "model/TOVManagedObjectModel.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/ui/PrintRunner.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Loaded {
    std::unique_ptr<platform::ManagedObjectContext> context =
        std::make_unique<platform::ManagedObjectContext>(TOVManagedObjectModel::sharedModel());
    Document* document = nullptr;

    explicit Loaded(std::int64_t bars) {
        const std::filesystem::path path = benchsong::benchSongFile(static_cast<std::uint64_t>(bars));
        context->undoManager().disableUndoRegistration();
        document = context->insertNewObject<Document>("Document");
        context->processPendingChanges();
        if (!TOVDocumentParser().loadTOVZDocumentFromUrlToDocument(path, document)) {
            std::abort();
        }
    }
};

void perBar(benchmark::State& state) {
    state.counters["per_bar"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The page tree and the drawing tools, built anew as after every structural edit.
void BM_BuildViewTree(benchmark::State& state) {
    Loaded song(state.range(0));
    const auto editor = std::make_shared<TOVEditorView>();
    editor->setDocData(song.document);
    for (auto _ : state) {
        editor->createAllSubviews(TOVBarId{0, false});
        benchmark::DoNotOptimize(editor->pageViewArray().size());
    }
    editor->setDocData(nullptr);
    perBar(state);
}

// Every page into an A4 PDF.
void BM_PrintPdf(benchmark::State& state) {
    Loaded song(state.range(0));
    const auto editor = std::make_shared<TOVEditorView>();
    editor->setDocData(song.document);
    editor->setFrame(platform::Rect(0, 0, TOVEditorView::kPageWidth, editor->heightOfPageColumn()));
    QTemporaryDir folder;
    const QString pdf = folder.filePath("out.pdf");
    for (auto _ : state) {
        platform::PrintRunner runner(*editor);
        if (!runner.printToPdfFile(pdf)) {
            state.SkipWithError("cannot print");
            break;
        }
    }
    editor->setDocData(nullptr);
    perBar(state);
}

// The page tree of a short song whose first bar holds as many chords as the argument (more than a file may
// bring a bar: made in the model, as a paste or a legacy store could), built anew: each chord view is looked
// up by its chord and taken out again, so the cost shows how that grows with the chords of one bar.
void BM_BuildBarOfManyChords(benchmark::State& state) {
    Loaded song(16);
    Bar* bar = song.document->allBarsInWalkOrder().front();
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(static_cast<int>(i % 12),
                                                                    TOVChordPlainTriad, TOVChordNoTension,
                                                                    TOVChordNoStep),
                                           static_cast<std::uint64_t>(i % 16) * 60);
    }
    song.context->processPendingChanges();
    const auto editor = std::make_shared<TOVEditorView>();
    editor->setDocData(song.document);
    for (auto _ : state) {
        editor->createAllSubviews(TOVBarId{0, false});
        benchmark::DoNotOptimize(editor->subviews().size());
    }
    editor->setDocData(nullptr);
    state.counters["per_chord"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The page tree of a song of as many bars as the argument, each holding as many chords as a file may bring a
// bar (256, their beats spread over the bar), built anew: the band above each line is laid out over a line's
// thousand chords, so the cost shows how the band grows with what a line holds.
// Answers the views' lookups of their line, page and editor view as a document window's controller does:
// without it a bar view finds no line, and its band is laid out on its own.
using LookupController = TOVSuperviewLayoutController;

void BM_BuildLinesOfManyChords(benchmark::State& state) {
    constexpr std::int64_t chordsInBar = 256;
    Loaded song(state.range(0));
    for (Bar* bar : song.document->allBarsInWalkOrder()) {
        for (std::int64_t i = static_cast<std::int64_t>(bar->chordArray().size()); i < chordsInBar; ++i) {
            bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(static_cast<int>(i % 12),
                                                                        TOVChordPlainTriad, TOVChordNoTension,
                                                                        TOVChordNoStep),
                                               static_cast<std::uint64_t>(i * 15 / 4));
        }
    }
    song.context->processPendingChanges();
    const auto editor = std::make_shared<TOVEditorView>();
    LookupController controller(editor.get());
    editor->setDelegate(&controller);
    editor->setDocData(song.document);
    for (auto _ : state) {
        editor->createAllSubviews(TOVBarId{0, false});
        benchmark::DoNotOptimize(editor->pageViewArray().size());
    }
    editor->setDocData(nullptr);
    editor->setDelegate(nullptr);
    perBar(state);
}

BENCHMARK(BM_BuildViewTree)->Arg(16)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBarOfManyChords)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLinesOfManyChords)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdf)->Arg(16)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv);
}
