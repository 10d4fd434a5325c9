#include "DocumentAppFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentDump.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <vector>

namespace {

using platform::Point;
using Palette = TOVNotesPaletteWindowController;

class NotesPaletteEndToEndTest : public docapp::SongWindowAppFixture {
protected:
    void TearDown() override {
        Palette::singletonInstance()->window()->hide();
        SongWindowAppFixture::TearDown();
    }
};

// Ctrl+1 in the document window shows the notes palette. A half note dragged from its left pane onto the
// last beat of bar 1 enters a quarter there and a tied quarter in bar 2, selected; Delete on the document
// window takes the selected quarter away, and Ctrl+Z twice brings it back and then the bare bars. A
// quarter dropped into the rest of bar 1 meanwhile is undone on its own.
TEST_F(NotesPaletteEndToEndTest, AHalfNoteDroppedOnTheLastBeatRunsOnAndIsDeletedAndUndone) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());

    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_1, Qt::ControlModifier);
    docapp::settle();
    Palette* palette = Palette::singletonInstance();
    platform::Window* paletteWindow = palette->window();
    ASSERT_TRUE(paletteWindow->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(paletteWindow));
    paletteWindow->move(window->frameGeometry().right() + 20, 20);
    docapp::settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
    palette->changeCategory(Palette::NormalAndDotted);
    const std::size_t half = 2;
    ASSERT_EQ(palette->paletteItemsLeft().at(half).label, "2nd note");

    const auto barView = [&](std::uint64_t num) {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    };
    ASSERT_NE(barView(1), nullptr);
    ASSERT_NE(barView(2), nullptr);
    // The grid tick of the last beat of bar 1, on the middle line.
    const TOVEditorBarView* target = barView(1);
    const Point tick =
        target->convertPointToView(Point{target->posXFromNoteX(720) + 2, target->posYLevel0()}, nullptr);
    const QPointF to(tick.x, tick.y);
    const std::string before = TOVDocumentDump::dumpDocument(song->documentData());

    TOVPaletteCollectionView* grid = palette->collectionViewLeft();
    const auto dragCell = [&](std::size_t index, QPointF at) {
        uitest::RealDrag drag;
        const QPoint cell = grid->viewportCenterOfItem(index);
        const int drags = drag.dragsStarted();
        drag.dragAlong({grid->viewport(), cell},
                       {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, at + QPointF(-3, 0)}, {host, at}});
        docapp::settle();
        EXPECT_EQ(drag.dragsStarted(), drags + 1);
    };
    dragCell(half, to);

    std::vector<Note*> first = barView(1)->bar()->noteArray();
    std::vector<Note*> second = barView(2)->bar()->noteArray();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->timing(), 720u);
    EXPECT_EQ(first[0]->duration(), 240u);
    EXPECT_EQ(second[0]->timing(), 0u);
    EXPECT_EQ(second[0]->duration(), 240u);
    EXPECT_EQ(editor->selectedNoteArray(), std::vector<Note*>{second[0]});
    const std::string entered = TOVDocumentDump::dumpDocument(song->documentData());

    // A quarter into the rest of bar 1 is a step of its own: one Ctrl+Z takes it and nothing else.
    const Point gap =
        target->convertPointToView(Point{target->posXFromNoteX(240), target->posYLevel0()}, nullptr);
    dragCell(4, QPointF(gap.x, gap.y));
    ASSERT_EQ(barView(1)->bar()->noteArray().size(), 2u);
    EXPECT_EQ(barView(1)->bar()->noteArray()[0]->timing(), 0u);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), entered);
    first = barView(1)->bar()->noteArray();
    second = barView(2)->bar()->noteArray();
    ASSERT_EQ(second.size(), 1u);
    // The undo left the bar selected; the run's last note is selected again for Delete.
    barView(2)->selectMultiNoteViewFromData({second[0]});

    // The keyboard stayed with the document window.
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_EQ(focus, window->windowHandle());
    QTest::keyClick(focus, Qt::Key_Delete);
    docapp::settle();
    EXPECT_TRUE(barView(2)->bar()->noteArray().empty());
    EXPECT_EQ(barView(1)->bar()->noteArray().size(), 1u);

    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), entered);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
}

// Two notes dragged from the palette onto bar 1 go up a tone through the Transpose menu, chosen with a
// click in the shown menu and confirmed with a click on the alert's Transpose button: the B on the middle
// line becomes a C sharp, spelled without a sign in D major, which the first bar now carries. Cancel
// changes nothing, and one Ctrl+Z on the document window gives the entered song back exactly.
TEST_F(NotesPaletteEndToEndTest, DroppedNotesGoUpAToneThroughTheTransposeMenuAndBackWithOneUndo) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());

    QTest::keyClick(window->windowHandle(), Qt::Key_1, Qt::ControlModifier);
    docapp::settle();
    Palette* palette = Palette::singletonInstance();
    platform::Window* paletteWindow = palette->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(paletteWindow));
    paletteWindow->move(window->frameGeometry().right() + 20, 20);
    docapp::settle();
    palette->changeCategory(Palette::NormalAndDotted);

    TOVEditorBarView* target = editor->editorView()->barViewFromNumberInLower(1, false);
    ASSERT_NE(target, nullptr);
    const auto tick = [&](std::uint64_t x) {
        const Point at =
            target->convertPointToView(Point{target->posXFromNoteX(x) + 2, target->posYLevel0()}, nullptr);
        return QPointF(at.x, at.y);
    };
    TOVPaletteCollectionView* grid = palette->collectionViewLeft();
    const auto dragCell = [&](std::size_t index, QPointF to) {
        uitest::RealDrag drag;
        const QPoint cell = grid->viewportCenterOfItem(index);
        drag.dragAlong({grid->viewport(), cell},
                       {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
    };
    const std::size_t quarter = 4;
    ASSERT_EQ(palette->paletteItemsLeft().at(quarter).label, "4th note");
    dragCell(quarter, tick(0));
    dragCell(quarter, tick(240));
    Bar* bar = target->bar();
    ASSERT_EQ(bar->noteArray().size(), 2u);
    const auto levels = [&] {
        std::vector<std::int64_t> found;
        for (Note* note : bar->noteArray()) {
            const NoteTone* tone = note->firstUnit()->toneArray().front();
            found.push_back(tone->level());
            EXPECT_EQ(tone->thisAccidentalType(), 0);
        }
        return found;
    };
    ASSERT_EQ(levels(), (std::vector<std::int64_t>{0, 0}));
    Bar* first = editor->editorView()->barViewFromNumberInLower(0, false)->bar();
    ASSERT_EQ(first->keyType(), 0);
    const std::string entered = TOVDocumentDump::dumpDocument(song->documentData());

    // The user's click on the item in the shown Transpose menu, then on the alert's button.
    platform::Alert::setAnswerHook({});
    platform::Menu* transposeMenu = menu->submenuWithTitle("Change")->submenuWithTitle("Transpose");
    ASSERT_NE(transposeMenu, nullptr);
    platform::ApplicationMenuBar* menuBar = window->applicationMenuBar();
    ASSERT_NE(menuBar, nullptr);
    ulong time = 100000;
    const auto choose = [&](const std::string& title, const std::string& message, const std::string& button) {
        QMenu* shown = menuBar->qMenuFor(transposeMenu);
        ASSERT_NE(shown, nullptr);
        shown->popup(window->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QAction* action = menuBar->qActionFor(transposeMenu->itemWithTitle(title));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(action).center());
        docapp::settle();
        platform::Alert* alert = platform::Alert::sheetOnWindow(window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->informativeText(), message);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert->messageBox()));
        QAbstractButton* answer = alert->buttonWithTitle(button);
        ASSERT_NE(answer, nullptr);
        uitest::WindowEvents(*answer).click(answer->rect().center(), time += 5000);
        docapp::settle();
        EXPECT_EQ(platform::Alert::sheetOnWindow(window), nullptr);
    };
    choose("+2", "Transpose key +2.", "Cancel");
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), entered);

    choose("+2", "Transpose key +2.", "Transpose");
    EXPECT_EQ(levels(), (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(first->keyType(), TOVSymbolKeySharp2);
    EXPECT_EQ(bar->keyType(), 0);
    // The views show the moved heads: each note view of the bar is one of the moved notes.
    ASSERT_EQ(target->noteViewArray().size(), 2u);
    for (const auto& view : target->noteViewArray()) {
        EXPECT_EQ(view->note()->bar(), bar);
    }

    // The keyboard is back with the document window once the alert has gone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_EQ(focus, window->windowHandle());
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), entered);
    EXPECT_EQ(levels(), (std::vector<std::int64_t>{0, 0}));
}

} // namespace
