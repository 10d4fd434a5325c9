/*
 * Provides the shared fixtures and helpers for the application's end-to-end tests. Song files are
 * made by serializing a fresh test song and, when needed, rewriting attributes in its inflated
 * XML. DocumentAppFixture installs hooks that answer every alert, save panel and open panel with
 * preset answers and record what each showed. SongWindowAppFixture adds the view factories and
 * main menu on top of it, and LaunchedAppFixture adds the application delegate and launches. Each
 * TearDown undoes its own layer before calling the base one.
 */
#include "DocumentAppFixture.h"

#include "app/TOVApplicationController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVPreferencesWindowController.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "support/SongBuilder.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>

namespace docapp {

// Serializes a fresh test song with the document parser. On failure it records a non-fatal failure
// and returns empty bytes.
Bytes newSongFile() {
    tovtest::TestSong song(false);
    std::optional<Bytes> data = TOVDocumentParser().tovzDataFromDocument(song.document);
    EXPECT_TRUE(data);
    return data.value_or(Bytes{});
}

namespace {
// Edits only the first occurrence of ` name="`. With a value, the text between the quotes is
// replaced, so ` a="1"` becomes ` a="2"`. Without one, everything from the leading space through
// the closing quote is erased. When the key is absent, the assertion fails the test and returns
// from this function.
void replaceAttribute(std::string& xml, const std::string& name, const std::optional<std::string>& value) {
    const std::string key = " " + name + "=\"";
    const std::size_t start = xml.find(key);
    ASSERT_NE(start, std::string::npos) << name;
    const std::size_t end = xml.find('"', start + key.size());
    if (value) {
        xml.replace(start + key.size(), end - start - key.size(), *value);
    } else {
        xml.erase(start, end + 1 - start);
    }
}
} // namespace

Bytes songFileWith(const std::string& version, const std::optional<std::string>& fontID,
                   const std::optional<std::string>& fontName) {
    // Inflation is capped at 1 << 24 bytes, which is 16,777,216.
    const Bytes plain = *platform::gzipInflate(newSongFile(), 1 << 24);
    std::string xml(plain.begin(), plain.end());
    // All three attributes must already be in the written file for each replacement to take place.
    replaceAttribute(xml, "data-struct-version", version);
    replaceAttribute(xml, "custom-font-id", fontID);
    replaceAttribute(xml, "custom-font-name", fontName);
    // Recompresses the edited XML text as raw bytes.
    return *platform::gzipDeflate(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable path leaves the stream failed, so the iterators meet at once and the result is
    // empty.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path legacySongFixture() {
    // Resolved against the parent of the test resources folder.
    return std::filesystem::path(TOVRIN_TEST_RESOURCES).parent_path() / "fuzz" / "corpus" / "legacy_store" /
           "song.tovr";
}

void settle() {
    // Runs five rounds of posting and processing, each processing pass limited to 20 ms, so work
    // that queues further work still gets to run.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void DocumentAppFixture::SetUp() {
    application = std::make_unique<platform::Application>();
    controller = std::make_unique<TOVDocumentController>();
    application->setDocumentController(controller.get());
    // Cleared so that each test starts with an empty recent-documents list.
    controller->clearRecentDocuments();
    // Every alert is answered with its default return, and its message is kept for the test to
    // check.
    platform::Alert::setAnswerHook([this](const platform::Alert& alert) -> std::optional<int> {
        alertMessages.push_back(alert.messageText());
        return platform::Alert::DefaultReturn;
    });
    // Records the panel's fields and whether the start-up window was visible. When the accessory
    // holds the song-name field, the hook records its text and visibility, then selects it all so
    // that the typed name replaces it.
    platform::SavePanel::setTestAnswer([this](platform::SavePanel& panel) {
        const TOVStartUpWindowController* startUp = controller->startUpWindowController();
        SavePanelRun run{panel.allowedFileTypes,
                         panel.nameFieldStringValue,
                         panel.prompt,
                         panel.message,
                         startUp->window()->isVisible(),
                         panel.accessoryView() != nullptr,
                         {}};
        if (QWidget* accessory = panel.accessoryView()) {
            if (auto* field = accessory->findChild<QLineEdit*>(QStringLiteral("songNameTextField"))) {
                run.songName = field->text().toStdString();
                run.songFormShown = field->isVisibleTo(accessory);
                field->selectAll();
                QTest::keyClicks(field, songNameToType);
            }
        }
        savePanelRuns.push_back(run);
        return saveAnswer;
    });
    // Counts each run, notes the start-up window's visibility at that moment, and returns the
    // preset answer.
    platform::OpenPanel::setTestAnswer([this](const platform::OpenPanel&) {
        ++openPanelRuns;
        startUpPanelVisibleAtOpenPanel = controller->startUpWindowController()->window()->isVisible();
        return openAnswer;
    });
}

void DocumentAppFixture::TearDown() {
    // Iterates over a copy, so the loop stays valid if closing a document changes the controller's
    // list.
    for (const auto& document : std::vector(controller->documents())) {
        document->close();
    }
    // Settles while the hooks are still set, so alerts or panels deferred by the closes are still
    // answered.
    settle();
    platform::Alert::setAnswerHook({});
    platform::SavePanel::setTestAnswer({});
    platform::OpenPanel::setTestAnswer({});
    // The application drops its pointer to the controller before the controller is destroyed, and
    // the application itself goes last.
    application->setDocumentController(nullptr);
    controller.reset();
    TOVStartUpWindowController::releaseSingletonInstance();
    application.reset();
    settle();
}

void SongWindowAppFixture::SetUp() {
    DocumentAppFixture::SetUp();
    TOVUtils::Services services;
    // Each factory is handed over as a getter of its singleton. TearDown registers an empty set in
    // their place.
    services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
    services.chordViewFactory = [] { return TOVChordViewFactory::singletonInstance(); };
    services.noteViewFactory = [] { return TOVNoteViewFactory::singletonInstance(); };
    TOVUtils::registerServices(services);
    menu = TOVMainMenu::makeMainMenu(nullptr);
    application->setMainMenu(menu);
}

void SongWindowAppFixture::openSongWindowParts() {
    song = openNewSongWindow();
    ASSERT_NE(song, nullptr);
    windowController = song->windowController();
    window = windowController->window();
    editor = windowController->editorController();
    host = editor->host();
}

TOVPersistentDocument* SongWindowAppFixture::openNewSongWindow(const std::string& fileName) {
    const std::filesystem::path path = dir / fileName;
    writeBytes(path, newSongFile());
    // The song opens without being displayed; the window is set up and shown below, once queued
    // work has run.
    auto* song = dynamic_cast<TOVPersistentDocument*>(controller->openDocumentWithContentsOfURL(path, false));
    if (song == nullptr) {
        ADD_FAILURE() << "the new song did not open";
        return nullptr;
    }
    settle();
    TOVWindowController* windowController = song->windowController();
    platform::Window* window = windowController->window();
    window->setMenuModel(menu);
    window->move(20, 20);
    windowController->showWindow();
    window->activateWindow();
    // A window that never becomes active counts as a failure, and null is returned.
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the song's window did not become active";
        return nullptr;
    }
    return song;
}

void SongWindowAppFixture::TearDown() {
    DocumentAppFixture::TearDown();
    // Services are cleared only after the base teardown has closed the documents that use them.
    TOVUtils::registerServices({});
}

void LaunchedAppFixture::SetUp() {
    SongWindowAppFixture::SetUp();
    delegate = std::make_unique<TOVApplicationController>();
    application->setDelegate(delegate.get());
    // The delegate's main menu replaces the one the song-window fixture made.
    menu = delegate->mainMenu();
    application->setMainMenu(menu);
    application->finishLaunching();
    // The chord factory is shared by every test of the program: it starts from this test's notation.
    TOVChordViewFactory::singletonInstance()->setProfile(TOVUtils::currentChordNotationProfile());
    settle();
}

void LaunchedAppFixture::TearDown() {
    // The preferences window's controls and the delegate observe the test's defaults: they go first.
    TOVPreferencesWindowController::releaseSingletonInstance();
    delegate.reset();
    // Puts a default-constructed profile back on the shared chord factory, so later tests do not
    // inherit this one.
    TOVChordViewFactory::singletonInstance()->setProfile(TOVChordNotationProfile());
    SongWindowAppFixture::TearDown();
}

} // namespace docapp
