// Plug-in font bundles: unpacked at launch into the cache, listed, installed into the three glyph
// factories, the cache removed again; hostile bundles refused whole; two instances started together.
#include "PlugInFontsFixture.h"

#include "app/TOVApplicationController.h"
#include "document/SSZipArchive.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "support/ZipMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Font = TOVPlugInFontDefinition;

std::string fontdefs(const std::string& id, const std::string& name, const std::string& extra = {}) {
    std::string text = "<fontdefs>";
    if (!id.empty()) {
        text += "<id>" + id + "</id>";
    }
    if (!name.empty()) {
        text += "<displayname>" + name + "</displayname>";
    }
    return text + extra + "</fontdefs>";
}

// A font folder with its definitions and one glyph of its own (a square for the root C).
std::vector<ZipEntry> fontFolder(const std::string& folder, const std::string& definitions) {
    return {{.name = folder + "/fontdefs.xml", .data = definitions},
            {.name = folder + "/chordC.svg", .data = R"(<svg><path d="M0,0L9,0L9,9L0,9Z"/></svg>)"}};
}

// A font whose folder also holds files of 16 MiB each (glyph files by their names, never drawn).
std::vector<ZipEntry> heavyFont(const std::string& id, int heavyFiles) {
    std::vector<ZipEntry> entries = fontFolder(id, fontdefs(id, id));
    for (int i = 0; i < heavyFiles; ++i) {
        entries.push_back({.name = id + "/heavy" + std::to_string(i) + ".svg",
                           .data = std::string(SSZipArchive::maxEntryBytes, ' ')});
    }
    return entries;
}

// A name of that many characters, each of three bytes in UTF-8 (an eighth note).
std::string longName(std::size_t characters) {
    std::string name;
    for (std::size_t i = 0; i < characters; ++i) {
        name += "\xE2\x99\xAA";
    }
    return name;
}

std::vector<ZipEntry> plus(std::vector<ZipEntry> entries, const ZipEntry& more) {
    entries.push_back(more);
    return entries;
}

struct Bundle {
    std::string fileName;
    std::vector<ZipEntry> entries;
};

struct ListCase {
    const char* title;
    std::vector<Bundle> bundles;
    // Fixture bundles copied in as they are.
    std::vector<std::string> fixtures;
    std::vector<Font> expected;
    // What the launch says it left out.
    std::vector<std::string> notices = {};
};

const Font kDefault = Font::builtInFont();
const Font kBlocks{"Blocks", "Blocks", "1.0", "Tovrin tests"};
const Font kDiamonds{"Diamonds", "Diamonds", "1.0", "Tovrin tests"};

class PlugInFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::UserDefaults::replaceStandard(
            std::make_unique<platform::UserDefaults>(std::make_unique<platform::MemoryDefaultsStore>()));
    }
    void TearDown() override { platform::UserDefaults::replaceStandard(std::move(previous)); }

    // Starts the application's delegate as the launch does; answers the Font menu's items as
    // (title, tag) pairs.
    std::vector<std::pair<std::string, int>> launch() {
        alerts.clear();
        platform::Alert::setAnswerHook([this](const platform::Alert& alert) {
            alerts.push_back(alert.messageText());
            return std::optional<int>(platform::Alert::DefaultReturn);
        });
        TOVApplicationController delegate;
        delegate.applicationWillFinishLaunching();
        // What the launch says comes once control is back in the event loop.
        QCoreApplication::sendPostedEvents();
        platform::Alert::setAnswerHook({});
        std::vector<std::pair<std::string, int>> items;
        for (const auto& item : delegate.fontMenu()->submenu()->items()) {
            items.emplace_back(item->title(), item->tag());
            EXPECT_EQ(item->action(), "changePlugInFont:");
        }
        return items;
    }
    void writeBundle(const Bundle& bundle) {
        ASSERT_TRUE(ZipMaker::write(fonts.fontsFolder() / bundle.fileName, bundle.entries));
    }

    // The expected notices said in one alert after the launch, or no alert without any.
    void expectSaid(const std::vector<std::string>& notices) {
        EXPECT_EQ(TOVApplicationController::plugInFontNotices(), notices);
        if (notices.empty()) {
            EXPECT_TRUE(alerts.empty());
            return;
        }
        ASSERT_EQ(alerts.size(), 1u);
        for (const std::string& notice : notices) {
            EXPECT_NE(alerts[0].find(notice), std::string::npos) << alerts[0];
        }
    }

    std::unique_ptr<platform::UserDefaults> previous;
    PlugInFontsFolder fonts;
    std::vector<std::string> alerts;
};

TEST_F(PlugInFontsTest, TheFontFolderGivesTheFontListAndTheFontMenuAndTheCacheIsGoneAfterwards) {
    const ZipEntry traversal{.name = "../../outside.svg", .data = "<svg/>"};
    const ZipEntry link{.name = "Linked/chordD.svg",
                        .data = "/etc/passwd",
                        .externalAttributes = ZipEntry::unixLinkAttributes,
                        .versionMadeBy = ZipEntry::unixVersionMadeBy};
    const ZipEntry oversize{
        .name = "Big/chordD.svg", .data = "x", .method = 0, .declaredSize = SSZipArchive::maxEntryBytes + 1};
    const std::vector<ListCase> cases = {
        {"an empty folder", {}, {}, {kDefault}},
        {"extensions other than exactly \"tovfont\" are not read",
         {{"Upper.TOVFONT", fontFolder("Upper", fontdefs("Upper", "Upper"))},
          {"Zip.zip", fontFolder("Zip", fontdefs("Zip", "Zip"))},
          {"tovfont", fontFolder("Bare", fontdefs("Bare", "Bare"))}},
         {},
         {kDefault}},
        {"no display name, no id, empty id, unreadable definitions, no definitions: skipped",
         {{"a.tovfont", fontFolder("NoName", fontdefs("NoName", ""))},
          {"b.tovfont", fontFolder("NoId", fontdefs("", "No Id"))},
          {"c.tovfont", fontFolder("EmptyId", "<fontdefs><id></id><displayname>E</displayname></fontdefs>")},
          {"d.tovfont", fontFolder("Broken", "\x01\x02 not xml")},
          {"e.tovfont", {{.name = "Bare/chordC.svg", .data = "<svg/>"}}},
          {"f.tovfont", {{.name = "fontdefs.xml", .data = fontdefs("Top", "Top")}}}},
         {},
         {kDefault}},
        {"no version or author: installed with empty fields; only the first element of a name counts",
         {{"plain.tovfont",
           fontFolder("Plain", fontdefs("Plain", "Plain", "<displayname>Second</displayname>"))}},
         {},
         {kDefault, {"Plain", "Plain", "", ""}}},
        {"two bundles declaring one id: both listed",
         {{"one.tovfont", fontFolder("SameA", fontdefs("Same", "Same One"))},
          {"two.tovfont", fontFolder("SameB", fontdefs("Same", "Same Two"))}},
         {},
         {kDefault, {"Same", "Same One", "", ""}, {"Same", "Same Two", "", ""}}},
        {"names with control characters, the built-in font's id and names past the length cap are refused, "
         "each said by its bundle's file",
         {{"a-esc.tovfont", fontFolder("Esc", fontdefs("Esc", "Swing\x1B[2J"))},
          {"b-esc-reference.tovfont", fontFolder("EscRef", fontdefs("EscRef", "Swing&#27;[2J"))},
          {"c-nul.tovfont", fontFolder("Nul", fontdefs("Nul", std::string("Swing\0Ballad", 12)))},
          {"d-nul-reference.tovfont", fontFolder("NulRef", fontdefs("NulRef", "Swing&#0;Ballad"))},
          {"e-again.tovfont", fontFolder("Default", fontdefs("Default", "Default"))},
          {"f-long.tovfont", fontFolder("Long", fontdefs("Long", std::string(200'000, 'W')))},
          {"g-long-letters.tovfont", fontFolder("LongLetters", fontdefs("LongLetters", longName(256)))},
          // Alike but harmless: a name as long as the cap (in characters, not bytes), an id that only
          // begins as the built-in font's.
          {"h-fine.tovfont", fontFolder("Defaults", fontdefs("Defaults", longName(255)))}},
         {},
         {kDefault, {"Defaults", longName(255), "", ""}},
         {"The font bundle \"e-again.tovfont\" was left out: its font id is \"Default\", the built-in "
          "font's.",
          "The font bundle \"a-esc.tovfont\" was left out: its definitions hold control characters.",
          "The font bundle \"b-esc-reference.tovfont\" was left out: its definitions hold control "
          "characters.",
          "The font bundle \"f-long.tovfont\" was left out: its name is longer than 255 characters.",
          "The font bundle \"g-long-letters.tovfont\" was left out: its name is longer than 255 "
          "characters.",
          "The font bundle \"c-nul.tovfont\" was left out: its definitions hold control characters.",
          "The font bundle \"d-nul-reference.tovfont\" was left out: its definitions hold control "
          "characters."}},
        {"hostile bundles are refused whole, the others still install",
         {{"a-traversal.tovfont", plus(fontFolder("Evil", fontdefs("Evil", "Evil")), traversal)},
          {"b-link.tovfont", plus(fontFolder("Linked", fontdefs("Linked", "Linked")), link)},
          {"c-big.tovfont", plus(fontFolder("Big", fontdefs("Big", "Big")), oversize)},
          {"d-notzip.tovfont", {}}},
         {"Blocks.tovfont"},
         {kDefault, kBlocks}},
        {"only a font's own files are unpacked: a damaged file beside them is never read",
         {{"padded.tovfont", plus(fontFolder("Padded", fontdefs("Padded", "Padded")),
                                  {.name = "Padded/notes.txt", .data = "x", .crc = 1})}},
         {},
         {kDefault, {"Padded", "Padded", "", ""}}},
        {"the bundles together unpack no more than the cap: one that would pass it is left out",
         {{"a.tovfont", heavyFont("Heavy", 3)}, {"b.tovfont", heavyFont("Heavier", 2)}},
         {"Blocks.tovfont"},
         {kDefault, kBlocks, {"Heavy", "Heavy", "", ""}}},
        {"ids that are paths and names or ids that hide or turn characters are refused, each said by its "
         "bundle's file",
         {{"a-up.tovfont", fontFolder("Up", fontdefs("../../../etc", "Etc"))},
          {"b-dots.tovfont", fontFolder("Dots", fontdefs("..", "Dots"))},
          {"c-back.tovfont", fontFolder("Back", fontdefs("a\\b", "Back"))},
          {"d-turned.tovfont", fontFolder("Turned", fontdefs("Turned", "Swing \xE2\x80\xAEtxt.exe"))},
          {"e-tab.tovfont", fontFolder("Tab", fontdefs("Tab", "Two\tWords"))},
          {"f-id.tovfont", fontFolder("Id", fontdefs("Id\xE2\x81\xA6", "Id"))},
          {"g-\xE2\x80\xAEsneaky.tovfont", fontFolder("Sneaky", fontdefs("../Sneaky", "Sneaky"))},
          // Alike but harmless: a dot inside an id, a slash inside a name, letters of a right-to-left
          // script.
          {"h-fine.tovfont", fontFolder("Fine", fontdefs("v1.2", "Jazz 1/2 \xD7\xA9"))}},
         {"Blocks.tovfont"},
         {kDefault, kBlocks, {"v1.2", "Jazz 1/2 \xD7\xA9", "", ""}},
         {"The font bundle \"c-back.tovfont\" was left out: its font id is a path to a folder, not a name.",
          "The font bundle \"b-dots.tovfont\" was left out: its font id is a path to a folder, not a name.",
          "The font bundle \"f-id.tovfont\" was left out: its font id holds control characters or "
          "characters that turn the direction of text.",
          "The font bundle \"g-\xEF\xBF\xBDsneaky.tovfont\" was left out: its font id is a path to a folder, "
          "not a name.",
          "The font bundle \"e-tab.tovfont\" was left out: its name holds control characters or characters "
          "that turn the direction of text.",
          "The font bundle \"d-turned.tovfont\" was left out: its name holds control characters or "
          "characters that turn the direction of text.",
          "The font bundle \"a-up.tovfont\" was left out: its font id is a path to a folder, not a name."}},
        {"fonts in the order of the names the menu shows, letter case aside, whatever their files and "
         "folders are called",
         {{"1.tovfont", fontFolder("A1", fontdefs("A1", "Swing"))},
          {"2.tovfont", fontFolder("B2", fontdefs("B2", "ballad"))}},
         {"Diamonds.tovfont", "Blocks.tovfont"},
         {kDefault, {"B2", "ballad", "", ""}, kBlocks, kDiamonds, {"A1", "Swing", "", ""}}},
    };
    for (const ListCase& test : cases) {
        SCOPED_TRACE(test.title);
        fonts.clearDataFolder();
        for (const Bundle& bundle : test.bundles) {
            if (bundle.entries.empty()) {
                std::ofstream(fonts.fontsFolder() / bundle.fileName) << "not a zip";
            } else {
                writeBundle(bundle);
            }
        }
        for (const std::string& fixture : test.fixtures) {
            fonts.copyFixture(fixture);
        }
        const std::set<std::string> before = fonts.dataFolderTree();

        const auto items = launch();

        EXPECT_EQ(TOVApplicationController::plugInFonts(), test.expected);
        std::vector<std::pair<std::string, int>> expectedItems;
        for (std::size_t i = 0; i < test.expected.size(); ++i) {
            expectedItems.emplace_back(test.expected[i].displayName, static_cast<int>(i));
        }
        EXPECT_EQ(items, expectedItems);
        expectSaid(test.notices);
        // Nothing is left behind: no cache, no lock, nothing a bundle wrote anywhere else.
        EXPECT_EQ(fonts.dataFolderTree(), before);
    }
}

// Every glyph file is read while the cache exists; the fonts still draw once it is gone. A glyph the font
// lacks comes from "Default", glyph by glyph, as does every glyph of a font whose folder is not named by
// its id. A bundle that calls itself "Default" is refused, and "Default" keeps drawing the built-in glyphs.
TEST_F(PlugInFontsTest, InstalledFontsDrawTheirOwnGlyphsAfterTheCacheIsGoneAndFallBackGlyphByGlyph) {
    TOVChordViewFactory& chords = *TOVChordViewFactory::singletonInstance();
    const auto root = [&chords](int code, const std::string& font) {
        return chords.bezierPathForStep1FontID(code, font);
    };
    const int c = PlugInFontsFolder::rootCode(chords, "chordC");
    const auto builtInC = root(c, "Default");
    fonts.copyFixture("Blocks.tovfont");
    fonts.copyFixture("Diamonds.tovfont");
    writeBundle({"other.tovfont", fontFolder("Elsewhere", fontdefs("Other", "Other"))});
    writeBundle({"impostor.tovfont", fontFolder("Default", fontdefs("Default", "Impostor"))});
    launch();
    ASSERT_EQ(TOVApplicationController::plugInFonts().size(), 4u);
    ASSERT_FALSE(fs::exists(fonts.path() / "Tovrin2" / "cache"));
    ASSERT_TRUE(builtInC);
    EXPECT_EQ(root(c, "Default"), builtInC);

    const int g = PlugInFontsFolder::rootCode(chords, "chordG");
    const int cSharp = PlugInFontsFolder::rootCode(chords, "chordCSharp");
    ASSERT_TRUE(root(c, "Default"));
    EXPECT_NE(root(c, "Blocks"), root(c, "Default"));
    EXPECT_NE(root(c, "Diamonds"), root(c, "Default"));
    EXPECT_NE(root(c, "Diamonds"), root(c, "Blocks"));
    EXPECT_NE(root(g, "Blocks"), root(g, "Default"));
    // Neither font has C sharp; Diamonds has no G.
    EXPECT_EQ(root(cSharp, "Blocks"), root(cSharp, "Default"));
    EXPECT_EQ(root(g, "Diamonds"), root(g, "Default"));
    // The folder "Elsewhere" holds the glyphs of "Other": none is found under the id.
    EXPECT_EQ(root(c, "Other"), root(c, "Default"));

    TOVObjectViewFactory& objects = *TOVObjectViewFactory::singletonInstance();
    ASSERT_TRUE(objects.symbolObjectPathWithSymbolTypeFontID(TOVSymbolTime4_4, "Default"));
    EXPECT_NE(objects.symbolObjectPathWithSymbolTypeFontID(TOVSymbolTime4_4, "Blocks"),
              objects.symbolObjectPathWithSymbolTypeFontID(TOVSymbolTime4_4, "Default"));
    EXPECT_EQ(objects.symbolObjectPathWithSymbolTypeFontID(TOVSymbolTime3_4, "Blocks"),
              objects.symbolObjectPathWithSymbolTypeFontID(TOVSymbolTime3_4, "Default"));

    TOVNoteViewFactory& notes = *TOVNoteViewFactory::singletonInstance();
    const std::uint64_t quarter = 120;
    ASSERT_TRUE(notes.bezierPathFromUnitLengthFontID(nullptr, quarter, "Default"));
    EXPECT_NE(notes.bezierPathFromUnitLengthFontID(nullptr, quarter, "Blocks"),
              notes.bezierPathFromUnitLengthFontID(nullptr, quarter, "Default"));
}

// Past the count cap no further bundle is unpacked: the first ones by file name are installed, and the
// launch says which were left out, naming a few of them.
TEST_F(PlugInFontsTest, NoMoreBundlesThanTheCapAreInstalledAndTheOthersAreSaid) {
    const std::size_t cap = TOVApplicationController::kPluginFontsMaxBundles;
    const auto idOf = [](std::size_t i) {
        return "F" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    };
    const std::pair<std::size_t, std::string> cases[] = {
        {cap, ""},
        {cap + 1,
         "The font bundle \"F064.tovfont\" was left out: no more than 64 font bundles are read, in the order "
         "of their file names."},
        {cap + 12,
         "12 font bundles (\"F064.tovfont\", \"F065.tovfont\", \"F066.tovfont\", \"F067.tovfont\", "
         "\"F068.tovfont\", \"F069.tovfont\", \"F070.tovfont\", \"F071.tovfont\", \"F072.tovfont\", "
         "\"F073.tovfont\" and 2 more) were left out: no more than 64 font bundles are read, in the order of "
         "their file names."},
    };
    for (const auto& [bundles, notice] : cases) {
        SCOPED_TRACE(bundles);
        fonts.clearDataFolder();
        std::vector<Font> expected{kDefault};
        for (std::size_t i = 0; i < bundles; ++i) {
            writeBundle({idOf(i) + ".tovfont", fontFolder(idOf(i), fontdefs(idOf(i), idOf(i)))});
            if (i < cap) {
                expected.push_back({idOf(i), idOf(i), "", ""});
            }
        }
        launch();
        EXPECT_EQ(TOVApplicationController::plugInFonts(), expected);
        expectSaid(notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{notice});
    }
}

// An instance that died while it held the lock leaves the lock file behind: the next start takes it over
// at once and installs every font, and nothing is left behind.
TEST_F(PlugInFontsTest, ALockLeftByAnInstanceThatDiedIsTakenOver) {
    fonts.copyFixture("Blocks.tovfont");
    const std::string cache = fs::path(fonts.path() / "Tovrin2" / "cache").string();
    const QString lockPath =
        QString::fromStdString(TOVApplicationController::pluginFontsCacheLockPath(cache));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Takes the lock and dies without letting it go.
        QLockFile lock(lockPath);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    QElapsedTimer clock;
    clock.start();
    launch();
    EXPECT_LT(clock.elapsed(), TOVApplicationController::kPluginFontsLockTimeoutMs);
    EXPECT_EQ(TOVApplicationController::plugInFonts(), (std::vector<Font>{kDefault, kBlocks}));
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_FALSE(fs::exists(cache));
}

// Two instances started at the same moment share the cache: each ends with every font, drawn with its own
// glyphs, and the cache is gone when both are done.
TEST_F(PlugInFontsTest, TwoInstancesStartedTogetherBothEndWithCompleteFontLists) {
    // Enough fonts that unpacking and installing takes a while.
    std::vector<std::string> expected{"Default"};
    for (int i = 0; i < 40; ++i) {
        const std::string id = "Font" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        writeBundle({id + ".tovfont", fontFolder(id, fontdefs(id, id))});
        expected.push_back(id + " own");
    }
    fonts.copyFixture("Blocks.tovfont");
    expected.insert(expected.begin() + 1, "Blocks own");

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(fonts.path().string()));
        std::vector<std::unique_ptr<QProcess>> instances;
        for (int i = 0; i < 2; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->setProgram(QStringLiteral(TOVRIN_FONT_LIST_PROBE));
            instances.push_back(std::move(process));
        }
        for (auto& process : instances) {
            process->start();
        }
        for (auto& process : instances) {
            ASSERT_TRUE(process->waitForFinished(120000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            const QStringList lines =
                QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            std::vector<std::string> listed;
            for (const QString& line : lines) {
                listed.push_back(line.toStdString());
            }
            EXPECT_EQ(listed, expected);
        }
        EXPECT_FALSE(fs::exists(fonts.path() / "Tovrin2" / "cache"));
    }
}

} // namespace
