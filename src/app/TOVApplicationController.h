#pragma once

#include "app/TOVPlugInFontDefinition.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/MenuDelegate.h"

#include <QUrl>

#include <functional>

#include <QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TOVWindowController;

namespace platform {
class Menu;
class MenuItem;
class Window;
} // namespace platform

// The application delegate: it registers the user defaults and the services that the lower layers reach
// through TOVUtils, makes the view factories, follows the preferences that change how open documents look,
// builds the Font menu, never opens an untitled document (the start-up panel shows instead) and keeps the
// state of several menus in step with the front document window while they open. It holds no document
// state of its own: everything that depends on the front document is read from its window controller.
// Every document window gets the main menu when it first shows.
class TOVApplicationController : public QObject,
                                 public platform::ApplicationDelegate,
                                 public platform::MenuDelegate {
    Q_OBJECT
public:
    // Registers the defaults and the services, and builds the main menu.
    TOVApplicationController();
    ~TOVApplicationController() override;

    // The registered values of the user defaults, and their registration (a value the user has stored
    // always wins). Safe to call again: the same values are registered.
    static std::map<std::string, platform::DefaultsValue> registeredDefaults();
    static void initialize();
    // Hands the view factories, windows and cursors of the layers above the model to TOVUtils, and the
    // machine's fonts to the reader of formatted texts.
    static void registerServices();
    // Both registrations: what the program does at start-up, and what the tools that read and draw songs
    // do before they read one, so that they read and draw as the program does.
    static void registerDefaultsAndServices();
    // The keys whose changes reach open documents, in the order they are observed.
    static const std::vector<std::string>& observedDefaultsKeys();

    // The installed notation fonts; entry 0 is always "Default".
    static const std::vector<TOVPlugInFontDefinition>& plugInFonts();
    // Rebuilds the font list: "Default", then the fonts of the "tovfont" bundles in the plug-in font
    // folder, unpacked into the cache and listed in the order of their display names (letter case
    // aside); each is installed into the three view factories, in the name order of their folders, and
    // the cache is removed again. Only the files a font is read from are unpacked (each font folder's
    // "fontdefs.xml" and glyph files), within the caps below. A bundle that cannot be unpacked whole or
    // would pass the caps, and a folder without a readable "fontdefs.xml" naming an id and a display name,
    // are left out; nothing stops the launch.
    void extractPlugInFonts();
    // What the last extractPlugInFonts left out and says at launch, each in a sentence naming the bundle's
    // file: the bundles past the count cap, and fonts whose id or display name could mislead (an id that
    // is a path or the built-in font's, control characters or direction overrides in either, a name longer
    // than kPluginFontMaxNameCharacters); empty when none was.
    static const std::vector<std::string>& plugInFontNotices();
    // The lock file that keeps instances starting together out of each other's cache.
    static std::string pluginFontsCacheLockPath(const std::string& cacheFolder);
    static constexpr int kPluginFontsLockTimeoutMs = 30000;
    // What a launch unpacks of all bundles together. A font is a few hundred glyph files of a few
    // kilobytes (the built-in one 400 KB): the caps leave room for dozens of fonts. Each font costs its
    // glyph look-ups at every launch, so the count of bundles read is capped as well.
    static constexpr std::uint64_t kPluginFontsMaxUnpackedBytes = 64ull * 1024 * 1024;
    static constexpr std::size_t kPluginFontsMaxBundles = 64;
    // The longest display name a font is listed by, in characters: that of the longest file name most file
    // systems hold (255), which bounds the font's id as well, as the name of its folder.
    static constexpr std::size_t kPluginFontMaxNameCharacters = 255;

    // Shows the start-up panel when no document is open.
    static void runStartUpPanel();
    // The window controller of the front document: the main window's controller when it is exactly a
    // TOVWindowController, else null.
    TOVWindowController* windowController() const;

    const std::shared_ptr<platform::Menu>& mainMenu() const { return mainMenu_; }
    platform::MenuItem* fontMenu() const { return fontMenu_; }

    // Files named on the command line, opened at launch instead of showing the start-up panel.
    void setFilesToOpenAtLaunch(std::vector<std::filesystem::path> files) { filesToOpen_ = std::move(files); }

    // --- Application delegate ---
    void applicationWillFinishLaunching() override;
    bool applicationShouldOpenUntitledFile() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // --- Menu delegate ---
    void menuNeedsUpdate(platform::Menu& menu) override;
    void menuWillOpen(platform::Menu& menu) override;
    void menuDidClose(platform::Menu& menu) override {}

    // A change of an observed user default.
    void observeValueForKeyPath(const std::string& key);

    // --- Actions ---
    void showPreferencesWindow();
    void showAboutWindow();
    void showHelpByBrowser();
    // Closes every document (each asks to save when edited), then quits; a cancelled question stops it.
    void terminate();
    bool validateMenuItem(platform::MenuItem& item) override;

    // The address of the product's support pages.
    static const char* supportPageAddress();
    // Opens a web address in the user's browser; answers whether a browser took it. The platform's
    // desktop services unless replaced (a test, a run without a desktop).
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFontMenu();
    void enableEditingMenu(platform::Menu& menu);
    void fillOpenRecentMenu(platform::Menu& menu);
    void openFilesToOpen();
    void closeNextDocumentThenQuit();

    std::shared_ptr<platform::Menu> mainMenu_;
    platform::MenuItem* fontMenu_ = nullptr;
    std::vector<platform::UserDefaults::ObserverId> observations_;
    std::vector<std::filesystem::path> filesToOpen_;
};
