#pragma once

#include "ProgramDefaults.h"
#include "app/TOVDocumentController.h"
#include "app/TOVStartUpWindowController.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Document;
class TOVApplicationController;
class TOVEditorViewController;
class TOVPersistentDocument;
class TOVWindowController;

namespace platform {
class Menu;
class UserDefaults;
class ViewHost;
} // namespace platform

namespace docapp {

using Bytes = std::vector<std::uint8_t>;

// The interchange file of a new single-row song with its default layout, as this program writes it.
Bytes newSongFile();
// The same with the data version and the plug-in font the file names replaced (none leaves them out).
Bytes songFileWith(const std::string& version, const std::optional<std::string>& fontID,
                   const std::optional<std::string>& fontName);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes readBytes(const std::filesystem::path& path);
// The legacy store of a short song with three chords, from the importer's seed corpus.
std::filesystem::path legacySongFixture();

// Lets queued and deferred work run (deferred blocks, alerts waiting to show).
void settle();

// An application with the song document controller as its shared one, answers for every alert, open
// panel and save panel (recorded), and an empty recent-documents list. The start-up panel singleton is let
// go at the end, so that each test makes its own. The user defaults are in memory, with the program's own
// registered (a test's settings stay in the test).
class DocumentAppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    apptest::ProgramDefaults programDefaults;

    // The messages of the alerts answered so far.
    std::vector<std::string> alertMessages;
    // What the next save panel answers (no value: Cancel); each panel run is recorded.
    std::optional<std::filesystem::path> saveAnswer;
    struct SavePanelRun {
        std::vector<std::string> allowedFileTypes;
        std::string nameFieldStringValue;
        std::string prompt;
        std::string message;
        bool startUpPanelVisible = false;
        bool hadAccessory = false;
        // The song name the form showed; the hook types songNameToType over it.
        std::string songName;
        // Whether the form shows in the panel.
        bool songFormShown = false;
    };
    std::vector<SavePanelRun> savePanelRuns;
    QString songNameToType = QStringLiteral("Blue Tune");
    std::optional<std::vector<std::filesystem::path>> openAnswer;
    int openPanelRuns = 0;
    bool startUpPanelVisibleAtOpenPanel = true;

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<TOVDocumentController> controller;
};

// A document application whose songs open in working windows: the shared view factories registered and the
// main menu given to the application;
// a test gives the menu to each window it shows. `dir` is a fresh folder for the test's files.
class SongWindowAppFixture : public DocumentAppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new song from a file of that name in `dir` and shows its window near the screen's top left,
    // with the main menu, as the active window; null (with a failure) when it cannot.
    TOVPersistentDocument* openNewSongWindow(const std::string& fileName = "Song.tovz");

    // Opens a new song's window as openNewSongWindow does and keeps it, with the parts of it the end-to-end
    // tests drive, below (fails the test when it cannot).
    void openSongWindowParts();
    TOVPersistentDocument* song = nullptr;
    TOVWindowController* windowController = nullptr;
    platform::Window* window = nullptr;
    TOVEditorViewController* editor = nullptr;
    platform::ViewHost* host = nullptr;

    std::shared_ptr<platform::Menu> menu;
    TempDir dir;
};

// The application as main() starts it: the song windows' fixture with the application delegate, launched
// (its user-default observations and the font list in place, the Font menu built) and its main menu given
// to every window the test opens. The preferences window goes with the test.
class LaunchedAppFixture : public SongWindowAppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TOVApplicationController> delegate;
};

} // namespace docapp
