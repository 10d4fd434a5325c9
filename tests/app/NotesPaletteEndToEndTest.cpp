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
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "support/RealDrag.h"

#include <QGuiApplication>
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
    TOVPersistentDocument* song = openNewSongWindow();
    ASSERT_NE(song, nullptr);
    TOVWindowController* windowController = song->windowController();
    platform::Window* window = windowController->window();
    TOVEditorViewController* editor = windowController->editorController();
    platform::ViewHost* host = editor->host();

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

} // namespace
