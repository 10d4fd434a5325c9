// The edited mark of a song's window across saves and undo: a song is edited exactly when what it shows
// differs from its file, whichever way undo and redo (by their keys on the window) walk past a save.
#include "DocumentAppFixture.h"

#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVChordElems.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"

#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

namespace {

class UndoAcrossSaveTest : public docapp::SongWindowAppFixture {};

TEST_F(UndoAcrossSaveTest, TheSongIsEditedExactlyWhenItDiffersFromItsFile) {
    TOVPersistentDocument* song = openNewSongWindow();
    ASSERT_NE(song, nullptr);
    platform::Window* window = song->windowController()->window();
    ::Document* document = song->documentData();
    Bar* bar = document->pages().front()->lines().at(1)->bars().front();
    const double width = bar->width();

    struct Step {
        const char* what;
        std::function<void()> run;
        bool edited;
    };
    const auto key = [window](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [=] { QTest::keyClick(window->windowHandle(), key, modifiers); };
    };
    const auto undo = key(Qt::Key_Z, Qt::ControlModifier);
    const auto redo = key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    const auto save = key(Qt::Key_S, Qt::ControlModifier);
    const auto narrow = [&] { bar->setWidth(width / 2); };
    // A chord, whose view stores its place in the song once it is drawn.
    const auto addChord = [&] {
        bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 12, 70, 17), 0);
    };
    const std::vector<Step> steps = {
        {"an edit", narrow, true},
        {"undone to the content read", undo, false},
        {"redone", redo, true},
        {"saved", save, false},
        {"undone past the save", undo, true},
        {"redone to the saved content", redo, false},
        {"another edit that draws", addChord, true},
        {"saved again", save, false},
        {"undone once", undo, true},
        {"undone twice", undo, true},
        {"redone once", redo, true},
        {"redone to the saved content again", redo, false},
        {"undone, then a new edit in place of the redo", undo, true},
        {"the new edit", [&] { bar->setWidth(width / 3); }, true},
        {"undone back before it, still not the file's content", undo, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        docapp::settle();
        EXPECT_EQ(song->isDocumentEdited(), step.edited);
        EXPECT_EQ(window->isWindowModified(), step.edited);
    }
}

} // namespace
