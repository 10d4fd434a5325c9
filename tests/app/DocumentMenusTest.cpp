// The items of the File and Edit menus that reach the document and the document controller, as the user
// meets them with a song open: on only when they would do something, and a look at a menu changes
// nothing.
#include "DocumentAppFixture.h"

#include "app/TOVApplicationController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "glyphs/TOVChordObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "support/LayoutBuilder.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Menu;
using platform::MenuItem;

class DocumentMenusTest : public docapp::LaunchedAppFixture {
protected:
    void SetUp() override {
        LaunchedAppFixture::SetUp();
        song = openNewSongWindow();
        ASSERT_NE(song, nullptr);
        window = song->windowController()->window();
    }

    Menu& menuAt(const std::vector<std::string>& titles) {
        Menu* found = menu.get();
        for (const std::string& title : titles) {
            found = found != nullptr ? found->submenuWithTitle(title) : nullptr;
        }
        EXPECT_NE(found, nullptr) << titles.back();
        return found != nullptr ? *found : *menu;
    }
    // Opens the menu as a click on its title does, so that its hooks and validation run, and closes it.
    void look(Menu& shown) {
        // A menu whose items are made as it opens has the bar built anew: the menu shown may go.
        const QPointer<QMenu> qMenu = window->applicationMenuBar()->qMenuFor(&shown);
        ASSERT_NE(qMenu, nullptr) << shown.title();
        qMenu->popup(window->mapToGlobal(QPoint(40, 40)));
        docapp::settle();
        if (qMenu != nullptr) {
            qMenu->hide();
        }
        docapp::settle();
    }
    QAction* shownAction(MenuItem* item) {
        EXPECT_NE(item, nullptr);
        return item != nullptr ? window->applicationMenuBar()->qActionFor(item) : nullptr;
    }

    TOVPersistentDocument* song = nullptr;
    platform::Window* window = nullptr;
};

// Undo and Redo are on only with a step to take; the step is the one a menu command made.
TEST_F(DocumentMenusTest, UndoAndRedoAreOnOnlyWithAStepToTake) {
    Menu& edit = menuAt({"Edit"});
    // Their titles change as they are validated: the items are taken once, by their first titles.
    MenuItem* undo = edit.itemWithTitle("Undo");
    MenuItem* redo = edit.itemWithTitle("Redo");
    ASSERT_FALSE(song->undoManager().canUndo());
    look(edit);
    EXPECT_FALSE(shownAction(undo)->isEnabled());
    EXPECT_FALSE(shownAction(redo)->isEnabled());

    Menu& barNumbers = menuAt({"Layout", "Bar Number"});
    look(barNumbers);
    shownAction(barNumbers.itemWithTitle("At Each Bar"))->trigger();
    docapp::settle();
    ASSERT_EQ(song->documentData()->barNumberShow(), 2u);
    look(edit);
    EXPECT_TRUE(shownAction(undo)->isEnabled());
    EXPECT_FALSE(shownAction(redo)->isEnabled());

    shownAction(undo)->trigger();
    docapp::settle();
    EXPECT_EQ(song->documentData()->barNumberShow(), 0u);
    look(edit);
    EXPECT_FALSE(shownAction(undo)->isEnabled());
    EXPECT_TRUE(shownAction(redo)->isEnabled());
}

// Looking at the File menu asks whether the song can be printed, and nothing more: the zoom and the
// selected chord stay as they were.
TEST_F(DocumentMenusTest, LookingAtTheFileMenuKeepsTheZoomAndTheSelection) {
    TOVWindowController& controller = *song->windowController();
    TOVEditorViewController& editor = *controller.editorController();
    controller.displaySizeSelector()->setEditText(QStringLiteral("150%"));
    controller.displaySizeDidChange();
    Bar* bar = tovtest::findBar(song->documentData(), 0);
    ASSERT_NE(bar, nullptr);
    Chord* chord = bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 12, 70, 17), 0);
    editor.refreshAll();
    TOVEditorBarView* barView = editor.editorView()->barViewFromNumberInLower(0, false);
    ASSERT_TRUE(
        editor.editorView()->selectAnObjectViewClearOthers(barView->chordViewFromData(chord).get(), true));
    ASSERT_EQ(editor.editorView()->selectedObjectViewSet().size(), 1u);

    Menu& file = menuAt({"File"});
    look(file);
    EXPECT_TRUE(shownAction(file.itemWithTitle("Print…"))->isEnabled());
    EXPECT_EQ(controller.displaySize(), 150.0);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("displaySizeNumber"), "150%");
    EXPECT_EQ(editor.editorView()->selectedObjectViewSet().size(), 1u);
}

// The recent songs are listed as Open Recent opens from the File menu, which stays open with it; a click on
// one opens it.
TEST_F(DocumentMenusTest, ASongChosenInOpenRecentOpens) {
    const std::filesystem::path other = dir / "Other.tovz";
    docapp::writeBytes(other, docapp::newSongFile());
    controller->noteNewRecentDocumentURL(other);
    platform::ApplicationMenuBar& bar = *window->applicationMenuBar();
    QMenuBar* menuBar = bar.menuBar();
    // Held weakly: a menu bar built anew while the menus open would take them away.
    const QPointer<QMenu> file = bar.qMenuFor(&menuAt({"File"}));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const QPointer<QMenu> recent = bar.qMenuFor(&menuAt({"File", "Open Recent"}));
    ASSERT_NE(recent, nullptr);
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(recent->menuAction()).center());
    // The submenu opens after the menu's short delay.
    ASSERT_TRUE(QTest::qWaitFor([&recent] { return recent != nullptr && recent->isVisible(); }));
    docapp::settle();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isVisible());
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(recent->isVisible());
    std::vector<std::string> titles;
    QAction* otherSong = nullptr;
    for (QAction* action : recent->actions()) {
        titles.push_back(action->text().toStdString());
        if (action->text() == QStringLiteral("Other.tovz")) {
            otherSong = action;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Other.tovz", "Song.tovz", "", "Clear Menu"}));
    ASSERT_NE(otherSong, nullptr);
    ASSERT_TRUE(otherSong->isEnabled());
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(otherSong).center());
    docapp::settle();
    ASSERT_EQ(controller->documents().size(), 2u);
    EXPECT_EQ(controller->documents().back()->fileURL(), other);
}

// Clear Menu is on only while the list of recent songs holds one, and empties it.
TEST_F(DocumentMenusTest, ClearMenuIsOnOnlyWithRecentSongs) {
    Menu& recent = menuAt({"File", "Open Recent"});
    controller->clearRecentDocuments();
    look(recent);
    EXPECT_FALSE(shownAction(recent.itemWithTitle("Clear Menu"))->isEnabled());

    controller->noteNewRecentDocumentURL(dir / "Song.tovz");
    look(recent);
    QAction* clear = shownAction(recent.itemWithTitle("Clear Menu"));
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    docapp::settle();
    EXPECT_TRUE(controller->recentDocumentURLs().empty());
}

} // namespace
