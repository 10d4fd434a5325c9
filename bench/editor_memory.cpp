// tovrin_editor_memory BARS [--window] [--save]: the memory of the editor with a song of BARS bars (the
// benchmark lead sheet, bench/BenchSong.h) and every page of it built, as a document window holds it once
// the turns after its opening are done. Prints, in MiB, the heap in use (malloc's count of bytes handed
// out), the freed memory the allocator keeps rather than giving it back to the system, and the resident
// memory (VmRSS) at each stage: the process with its application, the song loaded into the model, and the
// editor bound to it with every page built; with --window the editor's scroll area is also shown and
// painted, as in a window on screen; with --save the song is then written into a file twice by the parser,
// as a save writes it, and a turn of the main loop run after each (without the document's giving the freed
// memory back afterwards: kept_free_mib shows what a save leaves to the allocator). "views_heap_mib" is what
// the views add to the song. Then quits without tearing anything down (as a closing window's teardown is not
// what is measured).
//
// Build it in a Release tree (cmake -DCMAKE_BUILD_TYPE=Release); heaptrack or valgrind --tool=massif over
// it show where the memory goes.
#include "BenchSong.h"
#include "GuiServices.h"

#include "app/TOVEditorViewController.h"
#include "document/TOVDocumentParser.h"
#include "layout/TOVEditorView.h"
#include "model/Document.h"
#include "model/TOVManagedObjectModel.h"
#include "platform/data/ManagedObjectContext.h"

#include <QApplication>
#include <QScrollArea>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

double heapMiB() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double residentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// What the allocator keeps freed, for later requests, rather than giving it back to the system.
double keptFreeMiB() {
    return static_cast<double>(mallinfo2().fordblks) / (1024.0 * 1024.0);
}

void report(const char* stage) {
    std::printf("%-28s heap_mib %9.1f  kept_free_mib %9.1f  rss_mib %9.1f\n", stage, heapMiB(), keptFreeMiB(),
                residentMiB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long long bars = argc >= 2 ? std::strtoull(argv[1], &end, 10) : 0;
    bool window = false;
    bool save = false;
    bool known = true;
    for (int i = 2; i < argc; ++i) {
        window = window || std::strcmp(argv[i], "--window") == 0;
        save = save || std::strcmp(argv[i], "--save") == 0;
        known = known && (std::strcmp(argv[i], "--window") == 0 || std::strcmp(argv[i], "--save") == 0);
    }
    if (bars < 1 || *end != '\0' || !known || argc > 4) {
        std::fprintf(stderr, "usage: tovrin_editor_memory BARS [--window] [--save]\n");
        return 2;
    }
    preferOffscreenPlatform();
    QApplication application(argc, argv);
    registerBuiltInGlyphServices();
    report("start");

    auto* context = new platform::ManagedObjectContext(TOVManagedObjectModel::sharedModel());
    context->undoManager().setGroupsByEvent(false);
    context->undoManager().disableUndoRegistration();
    Document* document = benchsong::makeBenchSong(*context, bars);
    context->processPendingChanges();
    // A turn of the main loop, as the editor has before anyone sees the song: the context destroys there
    // the objects the builder deleted (the single notes it beamed), which no undo can bring back.
    QApplication::processEvents();
    const double songHeap = heapMiB();
    report("song loaded");

    auto* controller = new TOVEditorViewController();
    TOVEditorView& editor = *controller->editorView();
    editor.setBuildsLaterPagesLater(true);
    controller->setDocData(document);
    editor.setBuildsLaterPagesLater(false);
    if (window) {
        QScrollArea* scroll = controller->scrollView();
        scroll->resize(1100, 800);
        scroll->show();
        QApplication::processEvents();
        (void)scroll->viewport()->grab();
    }
    // Every page built, as the turns after the opening leave the editor.
    editor.buildWaitingPageViews();
    for (int turn = 0; turn < 100000 && (editor.hasWaitingPages() || editor.hasWorkForLaterTurns()); ++turn) {
        QApplication::processEvents();
    }
    report("every page built");
    std::printf("views_heap_mib %.1f\nviews_heap_kib_per_bar %.2f\n", heapMiB() - songHeap,
                (heapMiB() - songHeap) * 1024.0 / static_cast<double>(bars));
    std::fflush(stdout);
    if (save) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("tovrin_editor_memory_" + std::to_string(::getpid()) + ".tovz");
        for (const char* stage : {"after a save", "after a second save"}) {
            TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(file, document);
            QApplication::processEvents();
            report(stage);
        }
        std::error_code error;
        std::filesystem::remove(file, error);
    }
    _exit(0);
}
