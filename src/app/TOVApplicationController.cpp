#include "app/TOVApplicationController.h"

#include "app/TOVAboutWindowController.h"
#include "app/TOVDocumentController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVPreferencesWindowController.h"
#include "app/TOVWindowController.h"
#include "document/SSZipArchive.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorView.h"
#include "model/Document.h"
#include "model/TOVChordMeasuring.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLockFile>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

using platform::Menu;
using platform::MenuItem;

namespace {

std::vector<TOVPlugInFontDefinition>& fontList() {
    static std::vector<TOVPlugInFontDefinition> fonts{TOVPlugInFontDefinition::builtInFont()};
    return fonts;
}

bool isChordNotationKey(const std::string& key) {
    return key == "notationChordMajor" || key == "notationChordMinor" || key == "notationChordDiminished" ||
           key == "notationChordAugment" || key == "notationChordOn" || key == "notationChordSharpFlat";
}

// Menu titles are compared as the program writes them.
bool titled(const Menu& menu, const char* title) {
    return menu.title() == title;
}

void setStates(Menu& menu, std::uint64_t current) {
    for (const auto& item : menu.items()) {
        if (!item->isSeparatorItem()) {
            item->setState(item->tag() >= 0 && static_cast<std::uint64_t>(item->tag()) == current
                               ? MenuItem::OnState
                               : MenuItem::OffState);
        }
    }
}

// Every document window's controller, when it is exactly a TOVWindowController.
std::vector<TOVWindowController*> documentWindowControllers() {
    std::vector<TOVWindowController*> controllers;
    platform::Application* application = platform::Application::shared();
    if (application == nullptr) {
        return controllers;
    }
    for (platform::Window* window : application->windows()) {
        platform::WindowController* controller = window->windowController();
        if (controller != nullptr && typeid(*controller) == typeid(TOVWindowController)) {
            controllers.push_back(static_cast<TOVWindowController*>(controller));
        }
    }
    return controllers;
}

} // namespace

TOVApplicationController::TOVApplicationController() {
    registerDefaultsAndServices();
    mainMenu_ = TOVMainMenu::makeMainMenu(this);
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
    fontMenu_ = TOVMainMenu::fontMenuItem(*mainMenu_);
    addActionHandler("showPreferencesWindow:", [this](MenuItem*) { showPreferencesWindow(); });
    addActionHandler("showAboutWindow:", [this](MenuItem*) { showAboutWindow(); });
    addActionHandler("showHelpByBrowser:", [this](MenuItem*) { showHelpByBrowser(); });
    addActionHandler("terminate:", [this](MenuItem*) { terminate(); });
    addActionHandler("openRecentDocument:", [](MenuItem* sender) {
        platform::Application* application = platform::Application::shared();
        platform::DocumentController* documents =
            application != nullptr ? application->documentController() : nullptr;
        if (sender == nullptr || documents == nullptr) {
            return;
        }
        const auto& recent = documents->recentDocumentURLs();
        if (sender->tag() >= 0 && static_cast<std::size_t>(sender->tag()) < recent.size()) {
            const std::filesystem::path url = recent[static_cast<std::size_t>(sender->tag())];
            documents->openDocumentWithContentsOfURL(url, true);
        }
    });
}

namespace {
// Menus outlive their delegate in the window's menu bars; they must not call it afterwards.
void forgetDelegate(Menu& menu, const platform::MenuDelegate* delegate, const platform::Responder* target) {
    if (menu.delegate() == delegate) {
        menu.setDelegate(nullptr);
    }
    for (const auto& item : menu.items()) {
        if (item->submenu()) {
            forgetDelegate(*item->submenu(), delegate, target);
        }
        if (item->target() == target) {
            item->setTarget(nullptr);
        }
    }
}
} // namespace

TOVApplicationController::~TOVApplicationController() {
    forgetDelegate(*mainMenu_, this, this);
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    for (platform::UserDefaults::ObserverId id : observations_) {
        platform::UserDefaults::standard().removeObserver(id);
    }
    if (platform::Application* application = platform::Application::shared();
        application != nullptr && application->delegate() == this) {
        application->setDelegate(nullptr);
    }
}

// MARK: defaults and services

std::map<std::string, platform::DefaultsValue> TOVApplicationController::registeredDefaults() {
    using V = platform::DefaultsValue;
    return {
        {"actionNotesAreaDoubleClick", V(std::int64_t{0})},
        {"actionNotesAreaRightClick", V(std::int64_t{1})},
        {"actionChordsAreaDoubleClick", V(std::int64_t{1})},
        {"actionChordsAreaRightClick", V(std::int64_t{0})},
        {"pageBackgroundColor",
         V(platform::KeyedArchiver::archivedDataWithRootColor(platform::Color::white()))},
        {"displaySizeAuto", V(false)},
        {"displaySizeNumber", V(std::string("100%"))},
        {"divideInputNote", V(true)},
        {"notationBarline", V(std::int64_t{0})},
        {"notationChordMajor", V(std::int64_t{1})},
        {"notationChordMinor", V(std::int64_t{0})},
        {"notationChordDiminished", V(std::int64_t{0})},
        {"notationChordAugment", V(std::int64_t{0})},
        {"notationChordOn", V(std::int64_t{0})},
        {"notationChordSharpFlat", V(std::int64_t{0})},
    };
}

void TOVApplicationController::initialize() {
    platform::UserDefaults::standard().registerDefaults(registeredDefaults());
}

void TOVApplicationController::registerServices() {
    TOVUtils::Services services;
    services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
    services.chordViewFactory = []() -> TOVChordMeasuring* {
        return TOVChordViewFactory::singletonInstance();
    };
    services.noteViewFactory = [] { return TOVNoteViewFactory::singletonInstance(); };
    services.showPreferencesWindow = [] { TOVPreferencesWindowController::singletonInstance()->showUp(); };
    services.showAboutWindow = [] { TOVAboutWindowController::singletonInstance()->showUp(); };
    services.makeCursor = [](const std::string& imageName,
                             platform::Point hotSpot) -> std::shared_ptr<platform::Cursor> {
        auto path = TOVUtils::pathForResourceOfType(imageName, "png");
        if (!path) {
            return nullptr;
        }
        return std::make_shared<platform::Cursor>(platform::Cursor::fromImageFile(*path, hotSpot));
    };
    TOVUtils::registerServices(std::move(services));
    // Texts of a song name their fonts by PostScript, full or family name: they are found among the
    // machine's fonts as they are drawn, so that a style given beside a plain family is kept.
    TOVDocumentParser::setFontLookup(
        {[](const QString& name, double size) -> std::optional<platform::TextFont> {
             const std::optional<platform::Font> font = platform::Font::named(name, size);
             if (!font) {
                 return std::nullopt;
             }
             return platform::TextFont{font->fontName(), size};
         },
         [](double size) {
             return platform::TextFont{platform::Font::userFont(size).fontName(), size};
         }});
}

void TOVApplicationController::registerDefaultsAndServices() {
    initialize();
    registerServices();
}

const std::vector<std::string>& TOVApplicationController::observedDefaultsKeys() {
    static const std::vector<std::string> keys{
        "pageBackgroundColor",     "notationBarline",      "notationChordMajor", "notationChordMinor",
        "notationChordDiminished", "notationChordAugment", "notationChordOn",    "notationChordSharpFlat"};
    return keys;
}

// MARK: fonts

const std::vector<TOVPlugInFontDefinition>& TOVApplicationController::plugInFonts() {
    return fontList();
}

namespace {

// The names in a folder, in name order: the order of the Font menu does not depend on the file system.
// A folder that cannot be listed has none.
std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool isRegularFileNotLink(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

// The text of the root's first child element of that name; none when there is no such element or it holds
// no text (an empty id names no folder, an empty name gives no menu item).
std::optional<std::string> firstText(const platform::XmlElement& root, std::string_view name) {
    const platform::XmlElement* element = root.firstChild(name);
    if (element == nullptr) {
        return std::nullopt;
    }
    std::string text = element->stringValue();
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

// What a font folder's "fontdefs.xml" is read as: the font it describes, or why a font it describes is
// refused, or neither (the file is missing, unreadable or lacks the id or the display name).
struct ReadFontDefinition {
    std::optional<TOVPlugInFontDefinition> font;
    std::optional<std::string> refusal;
};

// The font described by an unpacked folder's "fontdefs.xml". Definitions holding characters that XML
// leaves out of a text (ESC, NUL and the other control characters, as they stand or as references)
// are refused: the font's name would be listed otherwise than it is written.
ReadFontDefinition readFontDefinition(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::symlink_status(folder, error).type() != std::filesystem::file_type::directory) {
        return {};
    }
    const std::filesystem::path definitions = folder / "fontdefs.xml";
    if (!isRegularFileNotLink(definitions)) {
        return {};
    }
    const std::optional<std::vector<std::uint8_t>> bytes =
        platform::readFile(definitions, platform::XmlDocument::defaultMaxFileBytes);
    if (!bytes) {
        return {};
    }
    platform::XmlDocument::ParseReport parsed;
    const std::optional<platform::XmlDocument> xml = platform::XmlDocument::parse(*bytes, &parsed);
    if (parsed.invalidCharacters) {
        return {.font = std::nullopt, .refusal = "its definitions hold control characters"};
    }
    if (!xml) {
        return {};
    }
    const platform::XmlElement& root = xml->rootElement();
    const std::optional<std::string> fontID = firstText(root, "id");
    const std::optional<std::string> displayName = firstText(root, "displayname");
    if (!fontID || !displayName) {
        return {};
    }
    const platform::XmlElement* version = root.firstChild("version");
    const platform::XmlElement* author = root.firstChild("author");
    return {.font = TOVPlugInFontDefinition{*fontID, *displayName,
                                            version != nullptr ? version->stringValue() : "",
                                            author != nullptr ? author->stringValue() : ""},
            .refusal = std::nullopt};
}

// Characters that a name can hold without being shown as they are: control characters, and the marks,
// embeddings, overrides and isolates that turn the direction of the text around them (a name holding a
// right-to-left override reads, in the menu and in messages, otherwise than it is written).
bool isHiddenOrTurningCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool holdsHiddenOrTurningCharacter(const std::string& text) {
    const std::u32string characters = QString::fromStdString(text).toStdU32String();
    return std::any_of(characters.begin(), characters.end(), isHiddenOrTurningCharacter);
}

// Why a font's id or display name could mislead, as the end of a sentence; none when neither could. The
// id names the font's folder wherever its glyph files are looked up, so it is one folder's name and no
// path, and not the built-in font's, which documents and factories take for the built-in glyphs; neither
// is shown otherwise than it is written; the name is a menu item's title, no longer than a file's name.
std::optional<std::string> misleadingFontFault(const TOVPlugInFontDefinition& font) {
    const std::string& id = font.fontID;
    if (id == "." || id == ".." || id.find_first_of("/\\") != std::string::npos) {
        return "its font id is a path to a folder, not a name";
    }
    if (id == TOVPlugInFontDefinition::builtInFont().fontID) {
        return "its font id is \"" + id + "\", the built-in font's";
    }
    if (holdsHiddenOrTurningCharacter(id)) {
        return "its font id holds control characters or characters that turn the direction of text";
    }
    if (holdsHiddenOrTurningCharacter(font.displayName)) {
        return "its name holds control characters or characters that turn the direction of text";
    }
    if (QString::fromStdString(font.displayName).toStdU32String().size() >
        TOVApplicationController::kPluginFontMaxNameCharacters) {
        return "its name is longer than " +
               std::to_string(TOVApplicationController::kPluginFontMaxNameCharacters) + " characters";
    }
    return std::nullopt;
}

// A bundle's file name as a message shows it: what could not be shown as it is stands as U+FFFD.
std::string shownBundleName(const std::filesystem::path& bundle) {
    std::u32string characters = QString::fromStdString(bundle.filename().string()).toStdU32String();
    std::replace_if(characters.begin(), characters.end(), isHiddenOrTurningCharacter, U'\uFFFD');
    // Appended: a "+" that puts the quote before the name makes GCC 12 at -O2 and above warn falsely of a
    // copy of 2^63 bytes (-Wrestrict).
    std::string shown = "\"";
    shown += QString::fromStdU32String(characters).toStdString();
    shown += '"';
    return shown;
}

std::vector<std::string>& fontNotices() {
    static std::vector<std::string> notices;
    return notices;
}

// Whether a bundle's entry is one that installing a font reads: a font folder, or the "fontdefs.xml" or a
// glyph file right inside one. Everything else in a bundle would be unpacked only to be deleted unread.
bool isFontFileEntry(const std::string& path, bool folder) {
    const std::size_t slash = path.find('/');
    if (folder) {
        return slash == std::string::npos;
    }
    if (slash == std::string::npos || path.find('/', slash + 1) != std::string::npos) {
        return false;
    }
    const std::string_view name = std::string_view(path).substr(slash + 1);
    constexpr std::string_view glyphExtension = ".svg";
    return name == "fontdefs.xml" || (name.size() > glyphExtension.size() && name.ends_with(glyphExtension));
}

} // namespace

std::string TOVApplicationController::pluginFontsCacheLockPath(const std::string& cacheFolder) {
    return cacheFolder + ".lock";
}

const std::vector<std::string>& TOVApplicationController::plugInFontNotices() {
    return fontNotices();
}

void TOVApplicationController::extractPlugInFonts() {
    fontList() = {TOVPlugInFontDefinition::builtInFont()};
    fontNotices().clear();
    const std::optional<std::string> fontsFolder = TOVUtils::pluginFontsDirectory();
    const std::optional<std::string> cacheFolder = TOVUtils::pluginFontsCacheDirectory();
    if (!fontsFolder || !cacheFolder) {
        return;
    }
    // Another instance starting at the same moment unpacks into the same cache and removes it when done:
    // the lock beside the cache keeps the two from removing each other's fonts half way. A lock whose
    // holder has died is taken over; one that stays held for long gives the built-in font only.
    QLockFile lock(QString::fromStdString(pluginFontsCacheLockPath(*cacheFolder)));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kPluginFontsLockTimeoutMs)) {
        return;
    }
    const std::filesystem::path cache(*cacheFolder);
    std::error_code error;
    std::filesystem::remove_all(cache, error);
    error.clear();
    std::filesystem::create_directories(cache, error);
    if (error ||
        std::filesystem::symlink_status(cache, error).type() != std::filesystem::file_type::directory) {
        return;
    }
    // A bundle is unpacked whole or not at all (a hostile one is refused before anything is written);
    // only bundles themselves are read, never what a link in the folder points to. Of a bundle only the
    // font files are unpacked, and all bundles together unpack no more than the launch can afford: a
    // bundle that would pass the cap is left out, and past the count cap no more bundles are looked at.
    std::uint64_t unpackBudget = kPluginFontsMaxUnpackedBytes;
    std::size_t bundles = 0;
    std::vector<std::string> pastCap;
    // The bundle each font folder was last unpacked from, so that a font refused later is said by its file.
    std::map<std::string, std::filesystem::path> bundleOfFolder;
    for (const std::filesystem::path& bundle : sortedEntries(*fontsFolder)) {
        if (bundle.extension() != ".tovfont" || !isRegularFileNotLink(bundle)) {
            continue;
        }
        if (++bundles > kPluginFontsMaxBundles) {
            pastCap.push_back(shownBundleName(bundle));
            continue;
        }
        std::set<std::string> folders;
        const auto wanted = [&folders](const std::string& path, bool folder) {
            if (!isFontFileEntry(path, folder)) {
                return false;
            }
            folders.insert(path.substr(0, path.find('/')));
            return true;
        };
        SSZipArchive::Selection selection{wanted, unpackBudget};
        std::uint64_t unpacked = 0;
        if (SSZipArchive::unzipFileAtPathToDestinationSelection(bundle.string(), cache.string(), selection,
                                                                &unpacked)) {
            unpackBudget -= std::min(unpacked, unpackBudget);
            for (const std::string& folder : folders) {
                bundleOfFolder[folder] = bundle;
            }
        }
    }
    TOVChordViewFactory* chords = TOVChordViewFactory::singletonInstance();
    TOVObjectViewFactory* objects = TOVObjectViewFactory::singletonInstance();
    TOVNoteViewFactory* notes = TOVNoteViewFactory::singletonInstance();
    for (const std::filesystem::path& folder : sortedEntries(cache)) {
        ReadFontDefinition read = readFontDefinition(folder);
        std::optional<TOVPlugInFontDefinition>& font = read.font;
        if (!font && !read.refusal) {
            continue;
        }
        if (const std::optional<std::string> fault = font ? misleadingFontFault(*font) : read.refusal) {
            const auto from = bundleOfFolder.find(folder.filename().string());
            const std::string bundle =
                from != bundleOfFolder.end() ? shownBundleName(from->second) : std::string("a font bundle");
            fontNotices().push_back("The font bundle " + bundle + " was left out: " + *fault + ".");
            continue;
        }
        // Each factory reads every glyph file of the font now: the cache goes below.
        chords->installPluginFontID(font->fontID);
        objects->installPluginFontID(font->fontID);
        notes->installPluginFontID(font->fontID);
        fontList().push_back(std::move(*font));
    }
    std::filesystem::remove_all(cache, error);
    if (!pastCap.empty()) {
        // Named a few at a time: a folder may hold any number of bundles. Appended, as the bundle's name is.
        constexpr std::size_t named = 10;
        std::string notice = pastCap.size() == 1 ? "The font bundle " : std::to_string(pastCap.size());
        notice += pastCap.size() == 1 ? "" : " font bundles (";
        for (std::size_t i = 0; i < std::min(named, pastCap.size()); ++i) {
            notice += i == 0 ? "" : ", ";
            notice += pastCap[i];
        }
        if (pastCap.size() > named) {
            notice += " and ";
            notice += std::to_string(pastCap.size() - named);
            notice += " more";
        }
        notice += pastCap.size() == 1 ? " was" : ") were";
        notice += " left out: no more than ";
        notice += std::to_string(kPluginFontsMaxBundles);
        notice += " font bundles are read, in the order of their file names.";
        fontNotices().push_back(std::move(notice));
    }
    // The Font menu lists the fonts by the names it shows, whatever their folders are called; fonts of
    // one name keep the order of their folders. "Default" stays first.
    std::stable_sort(fontList().begin() + 1, fontList().end(),
                     [](const TOVPlugInFontDefinition& a, const TOVPlugInFontDefinition& b) {
                         const QString first = QString::fromStdString(a.displayName);
                         const QString second = QString::fromStdString(b.displayName);
                         const int folded = first.compare(second, Qt::CaseInsensitive);
                         return folded != 0 ? folded < 0 : first < second;
                     });
}

void TOVApplicationController::buildFontMenu() {
    if (fontMenu_ == nullptr || !fontMenu_->submenu()) {
        return;
    }
    Menu& menu = *fontMenu_->submenu();
    menu.removeAllItems();
    const auto& fonts = plugInFonts();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        menu.addItem(
            std::make_shared<MenuItem>(fonts[i].displayName, "changePlugInFont:", "", static_cast<int>(i)));
    }
}

// MARK: launch

void TOVApplicationController::applicationWillFinishLaunching() {
    TOVUtils::objectViewFactory();
    TOVUtils::noteViewFactory();
    TOVUtils::chordViewFactory();
    for (const std::string& key : observedDefaultsKeys()) {
        observations_.push_back(platform::UserDefaults::standard().addObserver(
            key, [this](const std::string& changed) { observeValueForKeyPath(changed); }));
    }
    extractPlugInFonts();
    buildFontMenu();
    if (!plugInFontNotices().empty()) {
        // Said once the launch is done, over whatever it opens; the launch goes on meanwhile.
        std::string message = platform::localized("Tovrin started without some of the plug-in fonts.");
        for (const std::string& notice : plugInFontNotices()) {
            message += " " + notice;
        }
        platform::Alert::alertWithMessage(message, platform::localized("OK"))
            ->beginSheetModalForWindow(nullptr, {});
    }
    openFilesToOpen();
}

void TOVApplicationController::openFilesToOpen() {
    platform::Application* application = platform::Application::shared();
    platform::DocumentController* documents =
        application != nullptr ? application->documentController() : nullptr;
    const std::vector<std::filesystem::path> files = std::move(filesToOpen_);
    filesToOpen_.clear();
    if (documents == nullptr) {
        return;
    }
    for (const std::filesystem::path& file : files) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        // A file that cannot be opened is reported in an alert; the others still open.
        documents->openDocumentWithContentsOfURL(error ? file : absolute, true);
    }
}

bool TOVApplicationController::applicationShouldOpenUntitledFile() {
    runStartUpPanel();
    return false;
}

bool TOVApplicationController::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) {
        return true;
    }
    runStartUpPanel();
    return false;
}

void TOVApplicationController::runStartUpPanel() {
    platform::Application* application = platform::Application::shared();
    platform::DocumentController* documents =
        application != nullptr ? application->documentController() : nullptr;
    if (documents == nullptr || !documents->documents().empty()) {
        return;
    }
    if (auto* controller = dynamic_cast<TOVDocumentController*>(documents)) {
        controller->runStartupPanel();
    }
}

// MARK: front document

TOVWindowController* TOVApplicationController::windowController() const {
    platform::Application* application = platform::Application::shared();
    platform::Window* main = application != nullptr ? application->mainWindow() : nullptr;
    platform::WindowController* controller = main != nullptr ? main->windowController() : nullptr;
    if (controller != nullptr && typeid(*controller) == typeid(TOVWindowController)) {
        return static_cast<TOVWindowController*>(controller);
    }
    return nullptr;
}

// MARK: preferences

void TOVApplicationController::observeValueForKeyPath(const std::string& key) {
    if (key == "pageBackgroundColor" || key == "notationBarline") {
        for (TOVWindowController* controller : documentWindowControllers()) {
            if (TOVEditorViewController* editor = controller->editorController()) {
                if (TOVEditorView* view = editor->editorView()) {
                    view->setNeedsDisplay();
                }
            }
        }
        return;
    }
    if (isChordNotationKey(key)) {
        if (TOVChordMeasuring* chords = TOVUtils::chordViewFactory()) {
            chords->setProfile(TOVUtils::currentChordNotationProfile());
        }
        for (TOVWindowController* controller : documentWindowControllers()) {
            // The window's chord views follow the new notation profile.
            controller->updateAllChordViews();
        }
    }
}

// MARK: menus

void TOVApplicationController::menuNeedsUpdate(Menu& menu) {
    if (titled(menu, "Layout") || titled(menu, "Edit") || titled(menu, "Change")) {
        enableEditingMenu(menu);
    } else if (titled(menu, "Open Recent")) {
        fillOpenRecentMenu(menu);
    }
}

void TOVApplicationController::enableEditingMenu(Menu& menu) {
    bool editing = false;
    if (TOVWindowController* controller = windowController()) {
        TOVEditorViewController* editor = controller->editorController();
        editing = editor != nullptr && editor->editBarsMode() == 0;
    }
    platform::Application* application = platform::Application::shared();
    platform::Window* window = application != nullptr ? application->mainWindow() : nullptr;
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem()) {
            continue;
        }
        if (!editing || item->hasSubmenu() || application == nullptr) {
            item->setEnabled(editing);
            continue;
        }
        // Within a menu that is on, each item is still asked of its responder, as in any other menu.
        platform::Responder* target =
            item->target() != nullptr ? item->target() : application->targetForAction(item->action(), window);
        item->setEnabled(target != nullptr && target->validateMenuItem(*item));
    }
}

void TOVApplicationController::fillOpenRecentMenu(Menu& menu) {
    menu.removeAllItems();
    platform::Application* application = platform::Application::shared();
    platform::DocumentController* documents =
        application != nullptr ? application->documentController() : nullptr;
    if (documents != nullptr) {
        const auto& recent = documents->recentDocumentURLs();
        for (std::size_t i = 0; i < recent.size(); ++i) {
            auto item = std::make_shared<MenuItem>(recent[i].filename().string(), "openRecentDocument:", "",
                                                   static_cast<int>(i));
            item->setTarget(this);
            menu.addItem(item);
        }
        if (!recent.empty()) {
            menu.addItem(MenuItem::separatorItem());
        }
    }
    menu.addItem(std::make_shared<MenuItem>("Clear Menu", "clearRecentDocuments:"));
}

void TOVApplicationController::menuWillOpen(Menu& menu) {
    TOVWindowController* controller = windowController();
    // The window controller's counts are its editor's; without a front document they are 0.
    TOVEditorViewController* editor = controller != nullptr ? controller->editorController() : nullptr;
    if (titled(menu, "A Page")) {
        setStates(menu, editor != nullptr ? editor->numberOfLinesInSelectedPage() : 0);
    } else if (titled(menu, "Partition")) {
        const std::uint64_t bars = editor != nullptr ? editor->numberOfBarsInSelectedLine() : 0;
        const std::uint64_t most = editor != nullptr ? editor->maxPossibleNumberOfBarsInSelectedLine() : 0;
        setStates(menu, bars);
        for (const auto& item : menu.items()) {
            if (!item->isSeparatorItem()) {
                item->setEnabled(item->tag() >= 0 && static_cast<std::uint64_t>(item->tag()) <= most);
            }
        }
    } else if (titled(menu, "Parts")) {
        setStates(menu, editor != nullptr ? editor->numberOfRowsInSelectedLine() : 0);
    } else if (titled(menu, "Bar Number")) {
        const Document* document = controller != nullptr ? controller->docData() : nullptr;
        setStates(menu, document != nullptr ? document->barNumberShow() : 0);
    } else if (titled(menu, "Transpose")) {
        if (controller != nullptr && controller->window() != nullptr) {
            controller->window()->makeFirstResponder(nullptr);
        }
    } else if (titled(menu, "Enharmonic") || titled(menu, "Accidental") || titled(menu, "Edit Bars")) {
        if (editor != nullptr) {
            // So that the note commands of the menu reach the selected note.
            editor->makeNoteViewFirstResponder();
        }
    } else if (titled(menu, "Font")) {
        std::string name = "Default";
        if (controller != nullptr && controller->docData() != nullptr) {
            name = controller->docData()->plugInFontName().toStdString();
        }
        for (const auto& item : menu.items()) {
            item->setState(item->title() == name ? MenuItem::OnState : MenuItem::OffState);
        }
    }
}

// MARK: actions

void TOVApplicationController::showPreferencesWindow() {
    TOVUtils::showPreferencesWindow();
}

void TOVApplicationController::showAboutWindow() {
    TOVUtils::showAboutWindow();
}

const char* TOVApplicationController::supportPageAddress() {
    return "https://tovrin.org/support";
}

namespace {
TOVApplicationController::UrlOpener& urlOpener() {
    static TOVApplicationController::UrlOpener opener;
    return opener;
}
} // namespace

void TOVApplicationController::setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

void TOVApplicationController::showHelpByBrowser() {
    const QUrl address(QString::fromLatin1(supportPageAddress()));
    const bool opened = urlOpener() ? urlOpener()(address) : QDesktopServices::openUrl(address);
    if (!opened) {
        // Without a browser the command would otherwise do nothing at all.
        const std::string message = platform::localized("No web browser could be opened.");
        const std::string where = platform::localized("The Tovrin help pages are at %1.");
        platform::Alert::alertWithMessage(
            message, platform::localized("OK"), {}, {},
            QString::fromStdString(where).arg(QString::fromLatin1(supportPageAddress())).toStdString())
            ->runModal();
    }
}

bool TOVApplicationController::validateMenuItem(MenuItem&) {
    return true;
}

void TOVApplicationController::terminate() {
    closeNextDocumentThenQuit();
}

void TOVApplicationController::closeNextDocumentThenQuit() {
    platform::Application* application = platform::Application::shared();
    platform::DocumentController* documents =
        application != nullptr ? application->documentController() : nullptr;
    if (documents == nullptr || documents->documents().empty()) {
        QCoreApplication::quit();
        return;
    }
    std::weak_ptr<platform::Document> next = documents->documents().front();
    documents->documents().front()->canCloseDocument([this, next](bool mayClose) {
        auto document = next.lock();
        if (!mayClose) {
            // The user kept this document: the application stays.
            return;
        }
        if (document) {
            document->close();
        }
        platform::Application::performDeferred([this] { closeNextDocumentThenQuit(); });
    });
}

// MARK: document windows

bool TOVApplicationController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<platform::Window*>(watched);
    if (window == nullptr || window->kind() != platform::Window::Kind::Document) {
        return QObject::eventFilter(watched, event);
    }
    // Every document window carries the main menu.
    platform::Application* application = platform::Application::shared();
    if (window->applicationMenuBar() == nullptr && application != nullptr && application->mainMenu()) {
        window->setMenuModel(application->mainMenu());
    }
    return QObject::eventFilter(watched, event);
}
