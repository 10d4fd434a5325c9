/*
 * Implements the TOVUtils operations on top of three function-local statics: the registered
 * services, the remembered fonts folder and a folder that overrides resource lookup. Resource
 * paths come from the override folder when one is set, and from the platform bundle otherwise.
 * Plug-in font paths are built under a cache folder that sits beside the fonts folder, and every
 * name that goes into a path is first checked to be a single folder entry. Cursors, view factories
 * and windows are reached through the registered services, which answer nothing until
 * registerServices is called.
 */
#include "model/TOVUtils.h"

#include "model/TOVSymbolTypes.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Only this exact, case-sensitive ID selects the application's own resources; any other ID names a
// folder in the plug-in cache.
constexpr std::string_view kDefaultFontID = "Default";

// Built on first use, so it exists whatever order the translation units start in. Each
// std::function stays empty until registerServices is called, and every caller tests for that
// before calling.
TOVUtils::Services& services() {
    static TOVUtils::Services registered;
    return registered;
}

// Set only after pluginFontsDirectory has made the folder and checked it; cleared by
// forgetPluginFontsDirectory.
std::optional<std::string>& rememberedFontsDirectory() {
    static std::optional<std::string> folder;
    return folder;
}

// While this holds a folder, pathForResourceOfType looks in that folder alone and never falls back
// to the bundle.
std::optional<std::string>& resourceDirectoryOverride() {
    static std::optional<std::string> folder;
    return folder;
}

int integerDefault(const std::string& key) {
    // Stored numbers are 64-bit; the readers answer their low 32 bits.
    return static_cast<int>(static_cast<std::int32_t>(platform::UserDefaults::standard().integerForKey(key)));
}

// A name that stands for exactly one entry inside a folder: no separator, no NUL, not "." or "..".
bool isSingleComponent(std::string_view name) {
    // For example, "Jazz" passes, while "", "..", "a/b" and any name holding a NUL are rejected.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// "name.type" ("name" for an empty type), or none when it would not name one entry of a folder.
std::optional<std::string> fileNameOf(std::string_view name, std::string_view type) {
    std::string fileName(name);
    if (!type.empty()) {
        fileName += '.';
        fileName += type;
    }
    // Both names are checked because the type can carry a separator the name lacks: name "a" with
    // type "/x" gives "a./x", which is rejected.
    if (!isSingleComponent(name) || !isSingleComponent(fileName)) {
        return std::nullopt;
    }
    return fileName;
}

// Written as !(component > 0) so that NaN and negative values both give 0. Values above 1 clamp to
// 255, and the product is truncated: 0.5 gives 127.
int componentByte(double component) {
    if (!(component > 0)) {
        return 0;
    }
    return static_cast<int>(std::min(component, 1.0) * 255.0);
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Callers test isHexDigit first; any other character falls through to the last branch and gives a
// meaningless value.
unsigned hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    return static_cast<unsigned>(c - 'A' + 10);
}

} // namespace

// All six services are replaced together, so a later call drops any service it leaves out.
void TOVUtils::registerServices(Services registered) {
    services() = std::move(registered);
}

// MARK: resources and folders

std::optional<std::string> TOVUtils::pathForResourceOfType(std::string_view name, std::string_view type) {
    if (const auto& folder = resourceDirectoryOverride()) {
        auto fileName = fileNameOf(name, type);
        if (!fileName) {
            return std::nullopt;
        }
        const std::filesystem::path candidate = std::filesystem::path(*folder) / *fileName;
        std::error_code error;
        // The error_code overload makes an unreadable folder answer "not a file" instead of
        // throwing.
        if (!std::filesystem::is_regular_file(candidate, error)) {
            return std::nullopt;
        }
        return candidate.string();
    }
    std::string path = platform::pathForResource(name, type);
    // The platform reports a missing resource as an empty path.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

bool TOVUtils::resourcesAreInstalled() {
    // One SVG glyph and one PNG cursor image are probed, so both kinds of resource have to be
    // present.
    return pathForResourceOfType("ArticulationSlur", "svg").has_value() &&
           pathForResourceOfType("cursorRotate", "png").has_value();
}

std::optional<std::string> TOVUtils::pathForResourceOfTypeFontID(std::string_view name, std::string_view type,
                                                                 std::string_view fontID) {
    if (fontID == kDefaultFontID) {
        return pathForResourceOfType(name, type);
    }
    // A font ID or file name that could step out of the font's own folder names nothing; the glyphs
    // then come from "Default".
    auto fileName = fileNameOf(name, type);
    if (!isSingleComponent(fontID) || !fileName) {
        return std::nullopt;
    }
    // The file is not checked for existence here; a missing one shows up only when the caller
    // opens it. For example, font "Jazz" with "ClefG"/"svg" gives "<cache>/Jazz/ClefG.svg".
    auto cache = pluginFontsCacheDirectory();
    if (!cache) {
        return std::nullopt;
    }
    return (std::filesystem::path(*cache) / std::string(fontID) / *fileName).string();
}

std::optional<std::string> TOVUtils::pluginFontsDirectory() {
    // Once a folder is remembered, later calls do not check that it still exists.
    if (const auto& remembered = rememberedFontsDirectory()) {
        return remembered;
    }
    const std::string support = platform::applicationSupportDirectory();
    if (support.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(support) / "Tovrin2" / "fonts";
    std::error_code error;
    // create_directories reports no error when the folder already exists; the is_directory test
    // catches a plain file sitting at that path.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        // Not remembered: the next call tries again.
        return std::nullopt;
    }
    rememberedFontsDirectory() = folder.string();
    return rememberedFontsDirectory();
}

std::optional<std::string> TOVUtils::pluginFontsCacheDirectory() {
    auto fonts = pluginFontsDirectory();
    if (!fonts) {
        return std::nullopt;
    }
    // "fonts/../cache", written without the ".." so the path never depends on what "fonts" links to.
    return (std::filesystem::path(*fonts).parent_path() / "cache").string();
}

void TOVUtils::forgetPluginFontsDirectory() {
    rememberedFontsDirectory().reset();
}

void TOVUtils::overrideResourceDirectory(std::optional<std::string> folder) {
    resourceDirectoryOverride() = std::move(folder);
}

// MARK: colours

platform::Color TOVUtils::pageBackgroundColor() {
    // The default is stored as archived colour data, not as hex text.
    if (auto data = platform::UserDefaults::standard().dataForKey("pageBackgroundColor")) {
        if (auto color = platform::KeyedUnarchiver::unarchivedColor(*data)) {
            return *color;
        }
    }
    return platform::Color::white();
}

platform::Color TOVUtils::barViewEditTargetColor() {
    return platform::Color::barViewEditTarget();
}
platform::Color TOVUtils::barViewSelectedFrameColor() {
    return platform::Color::barViewSelectedFrame();
}
platform::Color TOVUtils::barViewDropTargetFrameColor() {
    return platform::Color::barViewDropTargetFrame();
}
platform::Color TOVUtils::objectNormalColor() {
    return platform::Color::black();
}
platform::Color TOVUtils::objectTargetColor() {
    return platform::Color::red();
}
platform::Color TOVUtils::objectSelectedColor() {
    return platform::Color::orange();
}
platform::Color TOVUtils::noteCellDropTargetColor() {
    return platform::Color::orange();
}
platform::Color TOVUtils::noteCellSelectedColor() {
    return platform::Color::orange();
}
platform::Color TOVUtils::noteGridTargetColor() {
    return platform::Color::barViewSelectedFrame();
}
platform::Color TOVUtils::noteGridNormalColor() {
    return platform::Color::darkGray();
}
platform::Color TOVUtils::notePreviewColor() {
    return platform::Color::barViewSelectedFrame();
}
platform::Color TOVUtils::noteDropAreaFillColor() {
    return platform::Color::noteDropAreaFill();
}
platform::Color TOVUtils::noteDropAreaFrameColor() {
    return platform::Color::noteDropAreaFrame();
}
platform::Color TOVUtils::multiSelectAreaFillColor() {
    return platform::Color::multiSelectAreaFill();
}
platform::Color TOVUtils::multiSelectAreaFrameColor() {
    return platform::Color::multiSelectAreaFrame();
}
platform::Color TOVUtils::matrixCellHoverColor() {
    return platform::Color::blue();
}
platform::Color TOVUtils::matrixCellDraggingColor() {
    return platform::Color::orange();
}

// MARK: cursors

std::shared_ptr<platform::Cursor> TOVUtils::cursorForResizeHandle(int handleType) {
    const char* image = nullptr;
    // Handle types come in pairs that share an image: 0/2 and 1/3 use the two diagonals, 4/6
    // vertical, 5/7 horizontal, and 8/9 rotate.
    switch (handleType) {
    case 0:
    case 2:
        image = "cursorRightDown";
        break;
    case 1:
    case 3:
        image = "cursorRightUp";
        break;
    case 4:
    case 6:
        image = "cursorUpDown";
        break;
    case 5:
    case 7:
        image = "cursorLeftRight";
        break;
    case 8:
    case 9:
        image = "cursorRotate";
        break;
    default:
        return nullptr;
    }
    // Keyed by image name, so two handle types that share an image also share one cursor object. A
    // cursor that fails to be made is not stored, so it is tried again on the next call.
    static std::map<std::string, std::shared_ptr<platform::Cursor>> made;
    auto found = made.find(image);
    if (found != made.end()) {
        return found->second;
    }
    if (!services().makeCursor) {
        return nullptr;
    }
    // Every cursor gets the same hot spot, (7, 7).
    auto cursor = services().makeCursor(image, platform::Point{7, 7});
    if (cursor) {
        made.emplace(image, cursor);
    }
    return cursor;
}

// MARK: symbols

int TOVUtils::symbolGroupOf(int symbolType) {
    // Works on the category byte alone. For example, TOVSymbolCrescendo 0x70C masks to 0x700
    // (dynamics) and gives 1; in tempo, TOVSymbolRit 0x900 gives 1 but TOVSymbolTempoSpeed 0x906
    // gives 0.
    switch (symbolType & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryDynamics:
    case TOVSymbolCategoryOctave:
    case TOVSymbolCategoryPush:
    case TOVSymbolCategoryArticulation:
        return 1;
    case TOVSymbolCategoryTempo:
        return symbolType == TOVSymbolTempoSpeed ? 0 : 1;
    default:
        return 0;
    }
}

// MARK: user defaults

int TOVUtils::actionTypeDoubleClickNotesArea() {
    return integerDefault("actionNotesAreaDoubleClick");
}
int TOVUtils::actionTypeRightClickNotesArea() {
    return integerDefault("actionNotesAreaRightClick");
}
int TOVUtils::actionTypeDoubleClickChordsArea() {
    return integerDefault("actionChordsAreaDoubleClick");
}
int TOVUtils::actionTypeRightClickChordsArea() {
    return integerDefault("actionChordsAreaRightClick");
}
int TOVUtils::notationTypeBarline() {
    return integerDefault("notationBarline");
}
bool TOVUtils::divideInputNote() {
    return platform::UserDefaults::standard().boolForKey("divideInputNote");
}

TOVChordNotationProfile TOVUtils::currentChordNotationProfile() {
    // Aggregate initialisation is positional, so these six keys must stay in the member order of
    // TOVChordNotationProfile.
    return TOVChordNotationProfile{
        integerDefault("notationChordMajor"),      integerDefault("notationChordMinor"),
        integerDefault("notationChordDiminished"), integerDefault("notationChordAugment"),
        integerDefault("notationChordOn"),         integerDefault("notationChordSharpFlat")};
}

TOVChordNotationProfile TOVUtils::defaultChordNotationProfile() {
    // Same field order as currentChordNotationProfile; only the first field is 1.
    return TOVChordNotationProfile{1, 0, 0, 0, 0, 0};
}

// MARK: factories and windows

TOVObjectViewFactory* TOVUtils::objectViewFactory() {
    // Each factory answers null while its service is unregistered.
    return services().objectViewFactory ? services().objectViewFactory() : nullptr;
}

TOVChordMeasuring* TOVUtils::chordViewFactory() {
    return services().chordViewFactory ? services().chordViewFactory() : nullptr;
}

TOVNoteViewFactory* TOVUtils::noteViewFactory() {
    return services().noteViewFactory ? services().noteViewFactory() : nullptr;
}

void TOVUtils::showPreferencesWindow() {
    if (services().showPreferencesWindow) {
        services().showPreferencesWindow();
    }
}

void TOVUtils::showAboutWindow() {
    if (services().showAboutWindow) {
        services().showAboutWindow();
    }
}

// MARK: versions

std::string TOVUtils::tovrinVersionString() {
    return std::string(platform::shortVersionString);
}

std::string TOVUtils::systemVersionString() {
    return platform::systemVersionString();
}

bool TOVUtils::isSystemVersionOlderThan109() {
    // The question is whether the host predates the desktop release that brought document-modal sheets
    // with completion handlers. Every supported Linux desktop has them, and distribution version
    // numbers say nothing about that release.
    return false;
}

// MARK: colours as text

std::string TOVUtils::hexStringFromColor(const platform::Color& color) {
    char text[16];
    // "#FF", six digits and the NUL take 10 bytes. componentByte keeps each value at 255 or below,
    // so every %02X writes exactly two digits. For example, (1, 0.5, 0) gives "#FFFF7F00".
    std::snprintf(text, sizeof text, "#FF%02X%02X%02X", componentByte(color.r), componentByte(color.g),
                  componentByte(color.b));
    return text;
}

platform::Color TOVUtils::colorFromHexString(const std::optional<std::string_view>& text) {
    if (!text) {
        return platform::Color::black();
    }
    std::string_view rest = *text;
    // Prefixes are stripped in a fixed order: '#', then whitespace, then "0x". So "# 0x12" parses,
    // but " #12" stops at '#' and gives black.
    if (!rest.empty() && rest.front() == '#') {
        rest.remove_prefix(1);
    }
    while (!rest.empty() &&
           (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' || rest.front() == '\r')) {
        rest.remove_prefix(1);
    }
    // "0x" is stripped only when a hex digit follows. A bare "0x" parses as the digit 0 and gives
    // black.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && isHexDigit(rest[2])) {
        rest.remove_prefix(2);
    }
    // One hexadecimal integer of 32 bits; more digits than fit saturate, as a scanner would.
    std::uint64_t value = 0;
    bool any = false;
    for (char c : rest) {
        if (!isHexDigit(c)) {
            break;
        }
        any = true;
        // Nine digits such as "123456789" saturate at 0xFFFFFFFF, which gives white.
        value = std::min<std::uint64_t>(value * 16 + hexDigitValue(c), 0xFFFFFFFFu);
    }
    if (!any) {
        return platform::Color::black();
    }
    // For example, "#FF336699" gives 0xFF336699: red 0x33/255 = 0.2, green 0.4, blue 0.6. The top
    // byte is dropped. Short text counts from the right: "FFF" gives red 0, green 0x0F/255, blue
    // 1.
    const auto byte = [&](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    return platform::Color::fromRGB(byte(16), byte(8), byte(0), 1.0);
}
