// tovz-render: loads a "tovz" file, lays its song out in the editor's view tree and prints its pages
// through the print runner: into a PDF (A4, one page per page of the song), or with --png into one PNG per
// page. A file that cannot be read or written, or glyphs that cannot be found, give one line saying why
// (exit status 1; 2 for a usage error). The plug-in fonts of the user's font folder are installed first, as
// the program does, so that a song set in one of them is drawn with its glyphs. Each bar of a printed page
// whose band found no room for everything is named on standard error, one line a bar, in the form
// "page P, bar B: no room for ...: widen the bar ..."; the page is printed all the same, and a song in which
// everything found its place says nothing.
#include "ToolStartUp.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVSongMeasures.h"
#include "layout/TOVSuperviewLookup.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/TOVManagedObjectModel.h"
#include "model/TOVUtils.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/PrintRunner.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr double kMaximumScale = 16.0;

int usage() {
    std::fprintf(stderr, "usage: tovz-render SONG.tovz OUT.pdf\n"
                         "       tovz-render SONG.tovz --png DIR [--scale S]\n");
    return 2;
}

int fail(const std::string& subject, const std::string& why) {
    std::fprintf(stderr, "tovz-render: %s: %s\n", subject.c_str(), why.c_str());
    return 1;
}

struct Arguments {
    std::string song;
    std::string pdf;
    std::string pngDirectory;
    double scale = 1.0;
};

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--png" || word == "--scale") {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            const std::string value = argv[++i];
            if (word == "--png") {
                arguments.pngDirectory = value;
                continue;
            }
            char* end = nullptr;
            arguments.scale = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !(arguments.scale > 0) ||
                arguments.scale > kMaximumScale) {
                return std::nullopt;
            }
            scaleGiven = true;
        } else if (arguments.song.empty()) {
            arguments.song = word;
        } else if (arguments.pdf.empty()) {
            arguments.pdf = word;
        } else {
            return std::nullopt;
        }
    }
    const bool png = !arguments.pngDirectory.empty();
    if (arguments.song.empty() || png == !arguments.pdf.empty() || (scaleGiven && !png)) {
        return std::nullopt;
    }
    return arguments;
}

// The editor view controller of a window that only shows the song: it answers the views' lookups (their
// page, line and editor view, which the bar views need to find their neighbours, so that ties and other
// marks reach across barlines and lines). Everything else keeps the interface's default: no grid, no zoom,
// tools where their frames put them, and every report and request ignored, as nothing is edited.
using PrintLayoutController = TOVSuperviewLayoutController;

// The editor's view tree, which names on standard error, once a page is printed, each of its bars whose
// band found no room for everything ("page 2, bar 14: no room for ..."), by the numbers the page shows.
// Printing goes on: the page is drawn as well as the layout can.
class ReportingEditorView : public TOVEditorView {
public:
    using TOVEditorView::TOVEditorView;

    void didPrintPage(long page) override {
        for (const auto& pageView : pageViewArray()) {
            if (pageView->page() == nullptr || static_cast<long>(pageView->page()->num()) + 1 != page) {
                continue;
            }
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    const QString said = barView->crowdingDescription();
                    if (!said.isEmpty() && barView->bar() != nullptr) {
                        std::fprintf(stderr, "page %ld, bar %llu: %s\n", page,
                                     static_cast<unsigned long long>(barView->bar()->num() + 1),
                                     said.toUtf8().constData());
                    }
                }
            }
        }
        TOVEditorView::didPrintPage(page);
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments) {
        return usage();
    }
    const std::filesystem::path path = arguments->song;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return fail(arguments->song, "not a readable file");
    }
    // Registered before the song is read: an old file's chords are measured as they are read.
    const std::unique_ptr<QApplication> application = startToolApplication(argc, argv);
    // Without the built-in glyphs every note, clef and symbol would print as nothing: a blank score is
    // no output to hand on as if it were the song.
    if (!TOVUtils::resourcesAreInstalled()) {
        std::fprintf(stderr, "tovz-render: cannot find Tovrin's glyphs and images; install it again or name "
                             "their folder in TOVRIN_RESOURCES\n");
        return 1;
    }
    TOVApplicationController().extractPlugInFonts();
    platform::ManagedObjectContext context(TOVManagedObjectModel::sharedModel());
    context.undoManager().disableUndoRegistration();
    auto* document = context.insertNewObject<Document>("Document");
    context.processPendingChanges();
    TOVDocumentParser parser;
    if (!parser.loadTOVZDocumentFromUrlToDocument(path, document)) {
        return fail(arguments->song, "cannot be loaded: " + parser.failureReason());
    }
    parser.completeOpenedDocument(document);
    // Measured as the document is when it is opened; the editor bound below finds it measured.
    TOVSongMeasures::measureDocument(*document);

    // The editor's view tree as a document window builds it, one column of pages, unzoomed, except that
    // each page is built as it is printed and let go of once printed: the views of a few pages are in
    // memory at a time, not those of the whole song. The controller outlives the views that ask it.
    PrintLayoutController controller;
    const auto editor = std::make_shared<ReportingEditorView>(
        platform::Rect(0, 0, TOVEditorView::kPageWidth, TOVEditorView::kPageHeight));
    controller.setEditor(editor.get());
    editor->setDelegate(&controller);
    editor->setBuildsPagesAsPrinted(true);
    editor->setDocData(document);
    long firstPage = 1;
    long pageCount = 0;
    if (!editor->knowsPageRange(firstPage, pageCount) || pageCount == 0) {
        editor->setDocData(nullptr);
        return fail(arguments->song, "the song has no page to draw");
    }
    editor->setFrame(platform::Rect(0, 0, TOVEditorView::kPageWidth, editor->heightOfPageColumn()));

    platform::PrintRunner runner(*editor);
    // The PDF is titled as the program titles a printed song: by its name, else by its file's.
    QString title;
    if (const Song* song = document->song()) {
        if (const auto name = song->name()) {
            title = name->string().simplified();
        }
    }
    runner.setDocumentTitle(title.isEmpty() ? QString::fromStdString(path.stem().string()) : title);
    int status = 0;
    if (arguments->pngDirectory.empty()) {
        if (!runner.printToPdfFile(QString::fromStdString(arguments->pdf))) {
            status = fail(arguments->pdf, "cannot be written");
        }
    } else {
        const std::filesystem::path folder = arguments->pngDirectory;
        std::filesystem::create_directories(folder, error);
        std::string failed;
        const bool drawn = runner.printToImages(arguments->scale, [&](long page, const QImage& image) {
            char name[32];
            std::snprintf(name, sizeof name, "page-%03ld.png", page);
            const std::filesystem::path file = folder / name;
            if (!image.save(QString::fromStdString(file.string()), "PNG")) {
                failed = file.string();
                return false;
            }
            return true;
        });
        if (!failed.empty()) {
            status = fail(failed, "cannot be written");
        } else if (!drawn) {
            status = fail(arguments->pngDirectory, "no page could be drawn");
        }
    }
    // Everything is written and closed: taking the view tree and the song apart would only hand memory
    // back to a process that ends here, so the tool leaves at once.
    std::fflush(nullptr);
    std::_Exit(status);
}
