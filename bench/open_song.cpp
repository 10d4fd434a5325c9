// tovrin_open_song SONG.tovz: opens a "tovz" song as the document window does before it makes any view
// (reads the file, loads it into a new document, completes the opened song) and prints how long that took
// ("open_s") and how many bytes of the heap are in use once it is open ("heap_bytes", as malloc counts
// them: what the loaded song costs, without the allocator's free memory), then quits without tearing the
// song down. Fonts are not looked up (names are taken as they
// stand), as in the reading benchmarks. Exit status 1 when the song cannot be opened, with the reason.
//
// bench/open_compare.sh builds this same file against two trees (see bench/open/CMakeLists.txt), so it
// uses only what both offer.
#include "document/TOVDocumentParser.h"
#include "model/Document.h"
#include "model/TOVManagedObjectModel.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/Files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

#include <malloc.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovrin_open_song SONG.tovz\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto bytes = platform::readFile(argv[1], 64 * 1024 * 1024, &error);
    if (!bytes) {
        std::fprintf(stderr, "tovrin_open_song: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Owned past the end of main: the song is not torn down, as the time of interest ends with the open.
    auto* context = new platform::ManagedObjectContext(TOVManagedObjectModel::sharedModel());
    context->undoManager().disableUndoRegistration();
    auto* document = context->insertNewObject<Document>("Document");
    context->processPendingChanges();
    TOVDocumentParser parser;
    if (!parser.loadTOVZDocumentFromDataToDocument(*bytes, document)) {
        std::fprintf(stderr, "tovrin_open_song: %s: %s\n", argv[1], parser.failureReason().c_str());
        return 1;
    }
    parser.completeOpenedDocument(document);
    if (getenv("COUNTS")) {
        std::map<std::string, int> counts;
        for (auto* o : context->allObjects())
            counts[o->entity().name()]++;
        for (auto& [k, v] : counts)
            std::printf("%s %d\n", k.c_str(), v);
        std::map<std::string, int> stored;
        for (auto* o : context->allObjects())
            for (auto& a : o->entity().attributes())
                if (o->hasValue(a.name))
                    stored[o->entity().name() + "." + a.name +
                           (o->primitiveValue(a.name).isString()
                                ? (o->primitiveValue(a.name).toString().size() > 15 ? "(long)" : "(short)")
                                : "")]++;
        for (auto& [k, v] : stored)
            std::printf("  %s %d\n", k.c_str(), v);
        std::printf("heap %zu\n", mallinfo2().uordblks);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("open_s %.6f\n", took.count());
    std::printf("heap_bytes %zu\n", mallinfo2().uordblks);
    std::fflush(stdout);
    _exit(0);
}
