// The sizes and places a song keeps for its drawing, worked out with no view (TOVSongMeasures), are those a
// fully built editor stored when its views still measured the song: for every song of the render corpus,
// the song opened and measured without a single view, and the song opened in an editor with every line
// built, both dump as tests/fixtures/render/built holds. Those dumps were written by `tovz-dump --built`
// while the views still wrote their measures into the song; `tovz-dump --built` writes them again.
#include "ProgramDefaults.h"
#include "app/TOVDocument.h"
#include "app/TOVEditorViewController.h"
#include "document/TOVDocumentDump.h"
#include "document/TOVDocumentParser.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorRefresher.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Document.h"
#include "model/TOVManagedObjectModel.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/data/ManagedObjectContext.h"
#include "support/RenderCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFixtures = TOVRIN_TEST_FIXTURES;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SongMeasuresOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOVUtils::Services services;
        services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
        services.chordViewFactory = [] { return TOVChordViewFactory::singletonInstance(); };
        services.noteViewFactory = [] { return TOVNoteViewFactory::singletonInstance(); };
        TOVUtils::registerServices(services);
    }
    void TearDown() override { TOVUtils::registerServices({}); }

    // The notation the program starts with (how a minor or a slash chord is written), as the tool that
    // wrote the dumps has it.
    apptest::ProgramDefaults defaults_;

    // The song opened as the document window takes it, with the header lines tovz-dump prints.
    struct Opened {
        std::unique_ptr<platform::ManagedObjectContext> context;
        Document* document = nullptr;
        std::string header;
    };
    static Opened open(const std::filesystem::path& file) {
        Opened opened;
        opened.context =
            std::make_unique<platform::ManagedObjectContext>(TOVManagedObjectModel::sharedModel());
        opened.context->undoManager().disableUndoRegistration();
        opened.document = opened.context->insertNewObject<Document>("Document");
        opened.context->processPendingChanges();
        TOVDocumentParser parser;
        EXPECT_TRUE(parser.loadTOVZDocumentFromUrlToDocument(file, opened.document)) << file;
        parser.completeOpenedDocument(opened.document);
        TOVDocument::repairChordScales(opened.document);
        opened.context->processPendingChanges();
        opened.header = "data-struct-version: " + parser.dataVersion().value_or("-").toStdString() + "\n" +
                        "custom-font-id: " + parser.fontID().value_or("-").toStdString() + "\n" +
                        "custom-font-name: " + parser.fontName().value_or("-").toStdString() + "\n";
        return opened;
    }
};

TEST_F(SongMeasuresOracleTest, MeasuresWithoutViewsAsTheBuiltEditorDid) {
    const std::vector<std::filesystem::path> songs = tovtest::renderCorpus(kFixtures);
    ASSERT_FALSE(songs.empty());
    for (const std::filesystem::path& song : songs) {
        SCOPED_TRACE(song.string());
        std::filesystem::path expectedFile = kFixtures / "render" / "built" / song;
        expectedFile.replace_extension(".txt");
        const std::string expected = readText(expectedFile);
        ASSERT_FALSE(expected.empty()) << expectedFile;

        // No view at all: the layout functions alone.
        {
            Opened opened = open(kFixtures / song);
            TOVSongMeasures measures;
            measures.measureSong(*opened.document);
            opened.context->processPendingChanges();
            EXPECT_EQ(opened.header + TOVDocumentDump::dumpDocument(opened.document), expected);
        }
        // An editor with every line built: the views read what the song holds and add nothing.
        {
            Opened opened = open(kFixtures / song);
            TOVEditorViewController editor;
            editor.setDocData(opened.document);
            editor.editorView()->refresher().buildEverything();
            opened.context->processPendingChanges();
            EXPECT_EQ(opened.header + TOVDocumentDump::dumpDocument(opened.document), expected);
            editor.setDocData(nullptr);
        }
    }
}

} // namespace
