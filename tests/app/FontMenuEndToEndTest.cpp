// The Font menu as the user meets it: the application started with a data folder holding the test font
// bundles, a song open, the font chosen with a click in the real menu and taken back with Ctrl+Z.
#include "DocumentAppFixture.h"
#include "PlugInFontsFixture.h"

#include "app/TOVApplicationController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "support/LayoutBuilder.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::BezierPath;

class FontMenuEndToEndTest : public docapp::LaunchedAppFixture {
protected:
    void SetUp() override {
        fonts.copyFixture("Blocks.tovfont");
        fonts.copyFixture("Diamonds.tovfont");
        LaunchedAppFixture::SetUp();
    }

    platform::Menu& fontMenu() { return *delegate->fontMenu()->submenu(); }

    // Chooses the font as the user does: a click on "Layout" in the window's menu bar, one on its "Font"
    // item, and one on the font's item in the submenu that opens.
    void choose(platform::Window* window, const std::string& title) {
        platform::ApplicationMenuBar* bar = window->applicationMenuBar();
        ASSERT_NE(bar, nullptr);
        QMenuBar* menuBar = bar->menuBar();
        QMenu* layout = bar->qMenuFor(delegate->mainMenu()->submenuWithTitle("Layout"));
        ASSERT_NE(layout, nullptr);
        QTest::mouseClick(menuBar, Qt::LeftButton, {},
                          menuBar->actionGeometry(layout->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(layout));
        QMenu* shown = bar->qMenuFor(&fontMenu());
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->menuAction()->isEnabled());
        QTest::mouseClick(layout, Qt::LeftButton, {}, layout->actionGeometry(shown->menuAction()).center());
        // The submenu opens after the menu's short delay.
        ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isVisible(); }));
        platform::MenuItem* item = fontMenu().itemWithTitle(title);
        ASSERT_NE(item, nullptr) << title;
        QAction* action = bar->qActionFor(item);
        ASSERT_TRUE(action->isEnabled()) << title;
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(action).center());
        docapp::settle();
        EXPECT_FALSE(shown->isVisible());
        EXPECT_FALSE(layout->isVisible());
    }
    // The titles of the checked items when the Font menu opens.
    std::vector<std::string> checkedFonts(platform::Window* window) {
        QMenu* shown = window->applicationMenuBar()->qMenuFor(&fontMenu());
        shown->popup(window->mapToGlobal(QPoint(40, 40)));
        docapp::settle();
        std::vector<std::string> titles;
        for (const auto& item : fontMenu().items()) {
            if (window->applicationMenuBar()->qActionFor(item.get())->isChecked()) {
                titles.push_back(item->title());
            }
        }
        shown->hide();
        docapp::settle();
        return titles;
    }

    PlugInFontsFolder fonts;
};

// The outlines of the chord views of bar 0, in the bar's order.
std::vector<std::optional<BezierPath>> chordOutlines(TOVEditorViewController& editor) {
    std::vector<std::optional<BezierPath>> outlines;
    for (const auto& view : editor.editorView()->barViewFromNumberInLower(0, false)->chords()) {
        outlines.push_back(view->bezierPath());
    }
    return outlines;
}

QImage drawn(TOVEditorViewController& editor) {
    return editor.host()->grab().toImage();
}

TEST_F(FontMenuEndToEndTest, ChoosingAFontRedrawsTheSongWithItsGlyphsAsOneUndoStep) {
    ASSERT_EQ(TOVApplicationController::plugInFonts().size(), 3u);
    std::vector<std::string> titles;
    for (const auto& item : fontMenu().items()) {
        titles.push_back(item->title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Default", "Blocks", "Diamonds"}));

    TOVPersistentDocument* song = openNewSongWindow();
    ASSERT_NE(song, nullptr);
    TOVWindowController* windowController = song->windowController();
    platform::Window* window = windowController->window();
    TOVEditorViewController& editor = *windowController->editorController();
    Document* document = song->documentData();
    // C, G and Gm in bar 0: the test fonts have C, Diamonds has no G, both have the minor sign.
    TOVChordViewFactory& chords = *TOVChordViewFactory::singletonInstance();
    const int c = PlugInFontsFolder::rootCode(chords, "chordC");
    const int g = PlugInFontsFolder::rootCode(chords, "chordG");
    Bar* bar = tovtest::findBar(document, 0);
    ASSERT_NE(bar, nullptr);
    bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(c, 12, 70, 17), 0);
    bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(g, 12, 70, 17), 240);
    bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(g, 1, 70, 17), 480);
    editor.refreshAll();
    song->undoManager().removeAllActions();
    docapp::settle();
    const auto inDefault = chordOutlines(editor);
    ASSERT_EQ(inDefault.size(), 3u);
    const QImage pageInDefault = drawn(editor);
    EXPECT_EQ(checkedFonts(window), std::vector<std::string>{"Default"});

    choose(window, "Blocks");
    EXPECT_EQ(document->plugInFontID().toStdString(), "Blocks");
    EXPECT_EQ(document->plugInFontName().toStdString(), "Blocks");
    EXPECT_EQ(checkedFonts(window), std::vector<std::string>{"Blocks"});
    const auto inBlocks = chordOutlines(editor);
    ASSERT_EQ(inBlocks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(inBlocks[i], inDefault[i]) << i;
    }
    EXPECT_NE(drawn(editor), pageInDefault);

    // One step back: the font and the drawing as they were.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(document->plugInFontID().toStdString(), "Default");
    EXPECT_EQ(document->plugInFontName().toStdString(), "Default");
    EXPECT_FALSE(song->undoManager().canUndo());
    EXPECT_EQ(chordOutlines(editor), inDefault);
    EXPECT_EQ(drawn(editor), pageInDefault);
    EXPECT_EQ(checkedFonts(window), std::vector<std::string>{"Default"});

    // Glyph by glyph: Diamonds draws C itself, takes G from "Default" and sets its own minor sign beside
    // it.
    choose(window, "Diamonds");
    EXPECT_EQ(document->plugInFontID().toStdString(), "Diamonds");
    const auto inDiamonds = chordOutlines(editor);
    ASSERT_EQ(inDiamonds.size(), 3u);
    EXPECT_NE(inDiamonds[0], inDefault[0]);
    EXPECT_NE(inDiamonds[0], inBlocks[0]);
    EXPECT_EQ(inDiamonds[1], inDefault[1]);
    EXPECT_NE(inDiamonds[2], inDefault[2]);
    EXPECT_NE(inDiamonds[2], inBlocks[2]);

    // Each choice is a step of its own: Blocks after Diamonds goes back to Diamonds, then to Default.
    choose(window, "Blocks");
    EXPECT_EQ(chordOutlines(editor), inBlocks);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    struct Back {
        const char* font;
        std::vector<std::optional<BezierPath>> outlines;
    };
    for (const Back& back : {Back{"Diamonds", inDiamonds}, Back{"Default", inDefault}}) {
        SCOPED_TRACE(back.font);
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
        EXPECT_EQ(document->plugInFontID().toStdString(), back.font);
        EXPECT_EQ(chordOutlines(editor), back.outlines);
        EXPECT_EQ(checkedFonts(window), std::vector<std::string>{back.font});
    }
    EXPECT_FALSE(song->undoManager().canUndo());
}

} // namespace
