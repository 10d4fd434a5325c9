#include "DocumentAppFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentDump.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "model/Tie.h"
#include "notation/TOVNotePreview.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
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

    // Ctrl+1 in the document window: the palette, shown beside the window with its normal values; null
    // when it never showed.
    Palette* showPaletteBeside() {
        QTest::keyClick(window->windowHandle(), Qt::Key_1, Qt::ControlModifier);
        docapp::settle();
        Palette* palette = Palette::singletonInstance();
        platform::Window* paletteWindow = palette->window();
        if (!paletteWindow->isVisible() || !QTest::qWaitForWindowExposed(paletteWindow)) {
            return nullptr;
        }
        paletteWindow->move(window->frameGeometry().right() + 20, 20);
        docapp::settle();
        palette->changeCategory(Palette::NormalAndDotted);
        return palette;
    }
    void zoomTo(int percent) {
        windowController->setIsDisplaySizeAuto(false);
        windowController->setDisplaySize(percent);
        windowController->updateDisplaySize();
        docapp::settle();
    }
    TOVEditorBarView* barView(std::uint64_t num) const {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    }
    // The point of the bar view in the score window, in whole pixels, as the pointer reaches it.
    QPointF inHost(const TOVEditorBarView* bar, Point inBar) const {
        const Point at = bar->convertPointToView(inBar, nullptr);
        return {std::round(at.x), std::round(at.y)};
    }
    // Whether the point of the score window is in the part the window shows.
    bool inSight(QPointF at) const {
        const QWidget* viewport = host->parentWidget();
        return viewport != nullptr && viewport->rect().contains(host->mapTo(viewport, at.toPoint()));
    }
    // The text of the message line.
    std::string shownMessage() const {
        return windowController->navigationWindowController()->labelMessage()->text().toStdString();
    }
    // Drags the cell of the palette's left pane to the points of the score window, the button coming up
    // at the last; answers the pointer's shape at each point.
    std::vector<Qt::CursorShape> dragCell(Palette& palette, std::size_t index, std::vector<QPointF> path,
                                          uitest::RealDrag& drag) {
        return dragCellOf(palette.collectionViewLeft(), index, std::move(path), drag);
    }
    std::vector<Qt::CursorShape> dragCellOf(TOVPaletteCollectionView* grid, std::size_t index,
                                            std::vector<QPointF> path, uitest::RealDrag& drag) {
        const QPoint cell = grid->viewportCenterOfItem(index);
        std::vector<uitest::PointerAt> points;
        for (const QPointF& at : path) {
            points.push_back({host, at});
        }
        const int drags = drag.dragsStarted();
        drag.dragAlong({grid->viewport(), cell},
                       {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                       std::move(points));
        docapp::settle();
        EXPECT_EQ(drag.dragsStarted(), drags + 1);
        return drag.cursorsDuringDrag();
    }
    void undo() {
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
    }
};

// The rows of the image holding ink: the first and one past the last.
std::pair<int, int> inkRows(const QImage& image) {
    int top = image.height();
    int bottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 127) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    return {top, bottom};
}

// The level of the staff step whose line or space is nearest to y, in the bar view's coordinates.
std::int64_t stepNearest(const TOVEditorBarView& bar, double y) {
    std::int64_t best = 0;
    for (std::int64_t level = -40; level <= 40; ++level) {
        if (std::abs(bar.posYFromToneLevel(level) - y) < std::abs(bar.posYFromToneLevel(best) - y)) {
            best = level;
        }
    }
    return best;
}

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

namespace {

constexpr std::size_t kQuarterCell = 4;
constexpr std::size_t kHalfCell = 2;

// The drag image of a note is a black head that the pointer holds by its middle. At 100, 200 and 400 %,
// over every staff step from two ledger lines below the staff to two above, let go with the image's head
// a little above and a little below the step's middle, a quarter note stores the step under the head, and
// the head shown in the bar at the release stood on that step.
TEST_F(NotesPaletteEndToEndTest, ADroppedNoteTakesTheStepUnderTheDragImagesHeadAtEveryZoom) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->paletteItemsLeft().at(kQuarterCell).label, "4th note");
    // Where the image's head is drawn from the pointer, learnt from a drag let go outside every window;
    // each drop below is judged by the image that drag really carried.
    std::optional<double> headFromPointer;
    {
        uitest::RealDrag drag;
        dragCell(*palette, kQuarterCell, {QPointF(-40, 50)}, drag);
        const auto [top, bottom] = inkRows(drag.lastImage());
        ASSERT_LT(top, bottom) << "the drag image holds no ink";
        headFromPointer = (top + bottom) / 2.0 - drag.lastHotSpot().y();
        ASSERT_TRUE(barView(1)->bar()->notes().empty());
    }

    for (const int zoom : {100, 200, 400}) {
        zoomTo(zoom);
        barView(1)->scrollRectToVisible(barView(1)->bounds());
        docapp::settle();
        ASSERT_NE(barView(1), nullptr);
        ASSERT_TRUE(barView(1)->bar()->notes().empty());
        // The middle of the first grid column, where the quarter lands; the bar's views are made anew by
        // each edit, so it is asked for each time.
        const double x = barView(1)->posXFromNoteX(0) + barView(1)->xPitchPerLength() * 15;
        const auto hostY = [&](std::int64_t level) {
            const TOVEditorBarView* bar = barView(1);
            return bar->convertPointToView(Point{x, bar->posYFromToneLevel(level)}, nullptr).y;
        };
        const double stepInPixels = hostY(0) - hostY(1);
        ASSERT_NEAR(stepInPixels, 2.95 * zoom / 100.0, 1e-6);

        for (std::int64_t level = -8; level <= 8; ++level) {
            const double middle = hostY(level);
            // The first and the last whole pixel row for the pointer that put the head within 0.4 of a step
            // of the middle: above and below it.
            const double shift = *headFromPointer;
            const double top = std::ceil(middle - 0.4 * stepInPixels - shift);
            const double bottom = std::floor(middle + 0.4 * stepInPixels - shift);
            ASSERT_LT(top, bottom);
            const std::vector<double> rows{top, bottom};
            for (const double row : rows) {
                SCOPED_TRACE(testing::Message() << zoom << " % level " << level << " row " << row);
                const QPointF at(std::round(barView(1)->convertPointToView(Point{x, 0}, nullptr).x), row);
                ASSERT_TRUE(inSight(at));
                uitest::RealDrag drag;
                std::optional<std::int64_t> shown;
                drag.setAtEachPoint([&](std::size_t i) {
                    if (i == 1) {
                        const auto& preview = barView(1)->notePreview();
                        shown = preview ? std::optional(preview->level()) : std::nullopt;
                    }
                });
                dragCell(*palette, kQuarterCell, {at + QPointF(0, -2), at}, drag);

                const QImage image = drag.lastImage();
                const auto [top, bottom] = inkRows(image);
                ASSERT_LT(top, bottom) << "the drag image holds no ink";
                headFromPointer = (top + bottom) / 2.0 - drag.lastHotSpot().y();
                const double head = row + *headFromPointer;
                const TOVEditorBarView* after = barView(1);
                const std::int64_t under =
                    stepNearest(*after, after->convertPointFromView(Point{at.x(), head}, nullptr).y);
                // The pointer rows were chosen well inside a step.
                ASSERT_LT(std::abs(head - hostY(under)), 0.45 * stepInPixels);

                const std::vector<Note*> notes = after->bar()->noteArray();
                ASSERT_EQ(notes.size(), 1u);
                EXPECT_EQ(notes[0]->timing(), 0u);
                EXPECT_EQ(notes[0]->firstUnit()->toneArray().front()->level(), under);
                EXPECT_EQ(shown, std::optional(under));
                undo();
                ASSERT_TRUE(barView(1)->bar()->notes().empty());
            }
        }
    }
}

// A head of a quarter in bar 1 grabbed at its middle, a little above it and a little below it, and
// dragged up or down by whole pixels, at 100, 200 and 400 %: the head shown while dragging moves by the
// whole steps nearest to the pointer's way, and the tone stores, at the release, the step that head showed.
TEST_F(NotesPaletteEndToEndTest, ADraggedHeadLandsOnTheStepItsPreviewShowedAtEveryZoom) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    // Each press long after the one before: no two make a double click.
    unsigned long time = 100000;
    for (const int zoom : {100, 200, 400}) {
        zoomTo(zoom);
        barView(1)->scrollRectToVisible(barView(1)->bounds());
        docapp::settle();
        const double stepInPixels = 2.95 * zoom / 100.0;
        struct Case {
            double grab;   // where the head is grabbed, in steps above its middle
            double pixels; // how far the pointer goes up (negative: down)
        };
        const std::vector<Case> cases = {
            {0, 6},     {0, -6},  {0.4, 6},  {-0.4, 6}, {0.4, -6},   {0, 3},    {0, 12},
            {-0.4, 12}, {0, -20}, {0.3, 25}, {0, 24},   {-0.4, -36}, {0.4, 47},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << zoom << " % grabbed " << c.grab << " moved " << c.pixels);
            ASSERT_EQ(editor->inputMeloOnBarFromLengthLevelSelect(barView(1)->bar(), 0, 240, 0, false).size(),
                      1u);
            barView(1)->recreateAllNoteViews();
            docapp::settle();
            const TOVEditorBarView* bar = barView(1);
            ASSERT_EQ(bar->noteViewArray().size(), 1u);
            const TOVNoteView& view = *bar->noteViewArray().front();
            const platform::Rect head = view.unitCellArray()[0]->toneCellArray().front()->frame();
            const Point middle = view.convertPointToView({head.midX(), head.midY()}, nullptr);
            const QPointF from(std::round(middle.x), std::round(middle.y - c.grab * stepInPixels));
            ASSERT_TRUE(inSight(from));
            ASSERT_TRUE(inSight(from - QPointF(0, c.pixels)));
            uitest::WindowEvents input(*host);
            input.press(from, Qt::LeftButton, time += 5000);
            // Up to the end a pixel at a time, as a hand moves.
            const int count = static_cast<int>(std::abs(c.pixels));
            for (int i = 1; i <= count; ++i) {
                input.move(from - QPointF(0, c.pixels > 0 ? i : -i), time += 16);
            }
            QApplication::processEvents();
            // A move shorter than a step (in the page's points) is no drag: the tone stays where it was.
            const bool drags = std::abs(c.pixels) * 100.0 / zoom > 2.95;
            const auto& preview = barView(1)->notePreview();
            ASSERT_EQ(preview != nullptr, drags);
            const std::int64_t shown = preview != nullptr ? preview->level() : 0;
            input.release(from - QPointF(0, c.pixels), Qt::LeftButton, time += 16);
            docapp::settle();
            if (drags) {
                EXPECT_EQ(shown, std::llround(c.pixels / stepInPixels));
            }
            const std::vector<Note*> notes = barView(1)->bar()->noteArray();
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0]->firstUnit()->toneArray().front()->level(), shown);
            editor->editorView()->clearSelection();
            editor->deleteNote(notes[0]);
            barView(1)->recreateAllNoteViews();
            docapp::settle();
        }
    }
}

// In E flat major, an E with a natural and the E after it (an E flat by the key) are two pitches: the tie
// dragged from the palette onto the first head is not made, and the message line says why, naming both.
// With a natural on the second E as well the same drag ties them.
TEST_F(NotesPaletteEndToEndTest, ATieRefusedBetweenTwoPitchesSaysWhyAndNamesThem) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside();
    ASSERT_NE(palette, nullptr);
    constexpr std::size_t kTieCell = 2;
    ASSERT_EQ(palette->paletteItemsRight().at(kTieCell).label, "Tie");
    zoomTo(200);
    // The last quarter of bar 1 and the first of bar 2: a natural holds only in its own bar.
    barView(1)->bar()->setKeyType(TOVSymbolKeyFlat3);
    barView(2)->bar()->setKeyType(TOVSymbolKeyFlat3);
    const std::int64_t e = 3; // the top space of the treble staff
    Note* first = editor->inputMeloOnBarFromLengthLevelSelect(barView(1)->bar(), 720, 240, e, false).at(0);
    Note* second = editor->inputMeloOnBarFromLengthLevelSelect(barView(2)->bar(), 0, 240, e, false).at(0);
    NoteTone* from = first->firstUnit()->toneArray().front();
    NoteTone* to = second->firstUnit()->toneArray().front();
    from->setThisAccidentalType(TOVAccidentalNatural);
    editor->refreshAll();
    docapp::settle();
    barView(1)->scrollRectToVisible(barView(1)->bounds());
    docapp::settle();
    const auto dropTieOnFirstHead = [&] {
        const TOVEditorBarView* view = barView(1);
        const auto noteView = view->noteViewFromData(first);
        ASSERT_NE(noteView, nullptr);
        const platform::Rect head = noteView->unitCellArray()[0]->toneCellArray().front()->frame();
        const Point middle = noteView->convertPointToView({head.midX(), head.midY()}, nullptr);
        const QPointF at(std::round(middle.x), std::round(middle.y));
        ASSERT_TRUE(inSight(at));
        uitest::RealDrag drag;
        dragCellOf(palette->collectionViewRight(), kTieCell, {at + QPointF(-2, 0), at}, drag);
    };
    ASSERT_NO_FATAL_FAILURE(dropTieOnFirstHead());
    EXPECT_EQ(from->tieRight(), nullptr);
    const std::string said = shownMessage();
    EXPECT_NE(said.find("E\u266E"), std::string::npos) << said;
    EXPECT_NE(said.find("E\u266D"), std::string::npos) << said;
    EXPECT_NE(said.find("same pitch"), std::string::npos) << said;

    to->setThisAccidentalType(TOVAccidentalNatural);
    editor->refreshAll();
    docapp::settle();
    ASSERT_NO_FATAL_FAILURE(dropTieOnFirstHead());
    ASSERT_NE(from->tieRight(), nullptr);
    EXPECT_EQ(from->tieRight()->toneRight(), to);
    EXPECT_EQ(shownMessage().find("same pitch"), std::string::npos) << shownMessage();
}

// At 200 %, 8 and 10 pixels before a bar's right barline: past the place the notes are spaced over, yet in
// the bar. A value the bar has room for there is taken at the last empty place; one it has no room for
// shows the refusing pointer, and the message line says why, also when the drop is let go there. Moving
// back onto a place that takes it says again what a drop does.
TEST_F(NotesPaletteEndToEndTest, NearTheBarlineAValueIsTakenOrRefusedWithTheReasonSaid) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->paletteItemsLeft().at(kHalfCell).label, "2nd note");
    zoomTo(200);
    const std::uint64_t lastBar = song->documentData()->maxBarNumber();
    ASSERT_GT(lastBar, 2u);

    const std::string dropHint = "Drop it on a bar to create a new note.";
    const std::string longer =
        "It is longer than the empty part here. Drop it on a longer empty part, or choose a shorter value.";
    const std::string pastEnd = "From here it would run on past the end of the song.";
    struct Case {
        std::uint64_t bar;
        bool threeQuarters; // the bar holds quarters on its first three beats
        std::size_t cell;
        double beforeBarline; // pixels
        std::string refusal;  // empty: taken
    };
    const Case cases[] = {
        {1, true, kQuarterCell, 8, ""},
        {1, true, kQuarterCell, 10, ""},
        {1, true, kHalfCell, 8, longer},
        {lastBar, false, kQuarterCell, 10, pastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.bar << " cell " << c.cell << " " << c.beforeBarline);
        barView(c.bar)->scrollRectToVisible(barView(c.bar)->bounds());
        docapp::settle();
        const auto onBeat = [&](std::uint64_t tick) {
            const TOVEditorBarView* bar = barView(c.bar);
            return inHost(bar, Point{bar->posXFromNoteX(tick) + 2, bar->posYLevel0()});
        };
        if (c.threeQuarters) {
            for (const std::uint64_t tick : {0, 240, 480}) {
                uitest::RealDrag drag;
                dragCell(*palette, kQuarterCell, {onBeat(tick) + QPointF(-3, 0), onBeat(tick)}, drag);
            }
            ASSERT_EQ(barView(c.bar)->bar()->noteArray().size(), 3u);
        }
        const std::string before = TOVDocumentDump::dumpDocument(song->documentData());
        const TOVEditorBarView* bar = barView(c.bar);
        const QPointF barline = inHost(bar, Point{bar->bounds().width(), bar->posYLevel0()});
        const QPointF near = barline - QPointF(c.beforeBarline, 0);
        ASSERT_TRUE(inSight(near));
        // The point lies right of the notes area, in the bar.
        const Point nearInBar = bar->convertPointFromView(Point{near.x(), near.y()}, nullptr);
        ASSERT_GT(nearInBar.x, bar->rectangleNotesArea().maxX());
        ASSERT_LT(nearInBar.x, bar->bounds().width());

        uitest::RealDrag drag;
        std::vector<std::string> messages;
        drag.setAtEachPoint([&](std::size_t) { messages.push_back(shownMessage()); });
        // Near the barline, back in the bar's first beat, near the barline again and let go.
        const std::vector<Qt::CursorShape> cursors =
            dragCell(*palette, c.cell, {near, onBeat(c.threeQuarters ? 720 : 0), near}, drag);
        ASSERT_EQ(cursors.size(), 3u);
        ASSERT_EQ(messages.size(), 3u);
        const std::vector<Note*> notes = barView(c.bar)->bar()->noteArray();
        if (c.refusal.empty()) {
            EXPECT_NE(cursors[0], Qt::ForbiddenCursor);
            EXPECT_NE(cursors[2], Qt::ForbiddenCursor);
            EXPECT_EQ(messages, std::vector<std::string>(3, dropHint));
            ASSERT_EQ(notes.size(), 4u);
            EXPECT_EQ(notes[3]->timing(), 720u);
            EXPECT_EQ(notes[3]->duration(), 240u);
        } else {
            EXPECT_EQ(cursors[0], Qt::ForbiddenCursor);
            EXPECT_EQ(cursors[2], Qt::ForbiddenCursor);
            EXPECT_EQ(messages[0], c.refusal);
            EXPECT_EQ(messages[2], c.refusal);
            // The message stays once the drop is let go.
            EXPECT_EQ(shownMessage(), c.refusal);
            EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
        }
        // The first beat of the bar takes the value, or, in a bar with a quarter left, a quarter only.
        const bool backTaken = c.refusal.empty() || !c.threeQuarters;
        EXPECT_EQ(cursors[1] != Qt::ForbiddenCursor, backTaken);
        EXPECT_EQ(messages[1], backTaken ? dropHint : c.refusal);
        while (!barView(c.bar)->bar()->notes().empty()) {
            undo();
        }
    }
}
} // namespace
