#include "DocumentAppFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVSettingSheets.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentDump.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVTextField.h"
#include "glyphs/TOVTextHostView.h"
#include "glyphs/TOVTextView.h"
#include "input/TOVSymbolsPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Symbol.h"
#include "model/SymbolTempo.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/InPlaceTextEditor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

using platform::Point;
using Palette = TOVSymbolsPaletteWindowController;

// Logs the keys that reach a widget.
class KeyLog : public QObject {
public:
    std::vector<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        }
        return QObject::eventFilter(watched, event);
    }
};

// Turns down the question a road-map sign's drop asks (Escape in its sheet) as soon as the sheet shows.
class QuestionTurnedDown {
public:
    explicit QuestionTurnedDown(TOVDaCapoSettingWindowController& sheet) : sheet_(sheet) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (sheet_.window()->isVisible()) {
                poll_.stop();
                QTest::keyClick(sheet_.window()->windowHandle(), Qt::Key_Escape);
            }
        });
        poll_.start();
    }
    // Waits, three seconds at the most, for the sheet to have been answered and closed.
    void waitUntilAnswered() {
        for (int i = 0; i < 300 && (poll_.isActive() || sheet_.window()->isVisible()); ++i) {
            QTest::qWait(10);
        }
        poll_.stop();
    }

private:
    TOVDaCapoSettingWindowController& sheet_;
    QTimer poll_;
};

class SymbolsPaletteEndToEndTest : public docapp::SongWindowAppFixture {
protected:
    void TearDown() override {
        Palette::singletonInstance()->window()->hide();
        SongWindowAppFixture::TearDown();
    }
    // Ctrl+2 in the document window: the palette, shown and put beside the window; null if it never showed.
    static Palette* showPaletteBeside(const platform::Window& window) {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_2, Qt::ControlModifier);
        docapp::settle();
        Palette* palette = Palette::singletonInstance();
        platform::Window* paletteWindow = palette->window();
        if (!paletteWindow->isVisible() || !QTest::qWaitForWindowExposed(paletteWindow)) {
            return nullptr;
        }
        paletteWindow->move(window.frameGeometry().right() + 20, 20);
        docapp::settle();
        return palette;
    }
    // A click on the toolbar button of a category; whether the palette then shows that category.
    static bool chooseCategory(Palette& palette, const char* identifier, std::size_t category) {
        platform::Toolbar* bar = palette.toolbar();
        auto* button = qobject_cast<QToolButton*>(bar->widgetForItem(bar->itemWithIdentifier(identifier)));
        if (button == nullptr) {
            return false;
        }
        uitest::WindowEvents(*button).click(button->rect().center(), 1000);
        return palette.category() == category;
    }
};

// Ctrl+2 in the document window shows the palette and leaves the keyboard there. From the barlines a
// single barline dragged onto a bar is refused; a double barline dragged onto the barline after bar 1
// is taken. The keys go on reaching the document window without a click: Delete and the arrows reach the
// editor, and Ctrl+Z takes the barline back.
TEST_F(SymbolsPaletteEndToEndTest, DragsFromThePaletteAndTheDocumentWindowKeepsTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    // The score has the keyboard, not a control of the toolbar.
    ASSERT_EQ(QApplication::focusWidget(), host);

    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    platform::Window* paletteWindow = palette->window();
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());

    // The barlines, chosen by a click on their toolbar button.
    ASSERT_TRUE(chooseCategory(*palette, "Barline", Palette::Barlines));

    TOVEditorBarView* first = editor->editorView()->barViewFromNumberInLower(0, false);
    TOVEditorBarView* second = editor->editorView()->barViewFromNumberInLower(1, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TOVBarLineView* afterFirst = first->lineView()->rightBarLineViewOfBarView(first);
    ASSERT_NE(afterFirst, nullptr);
    const auto inHost = [](const platform::View& view) {
        const Point p =
            view.convertPointToView(Point{view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
        return QPointF(p.x, p.y);
    };
    const std::string before = TOVDocumentDump::dumpDocument(song->documentData());
    TOVPaletteCollectionView* grid = palette->collectionView();
    const auto dragCell = [&](std::size_t index, QPointF to) {
        uitest::RealDrag drag;
        const QPoint cell = grid->viewportCenterOfItem(index);
        const int drags = drag.dragsStarted();
        drag.dragAlong({grid->viewport(), cell},
                       {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
        EXPECT_EQ(drag.dragsStarted(), drags + 1);
        return drag.cursorsDuringDrag();
    };

    // A single barline over a bar: refused there, nothing written.
    const std::vector<Qt::CursorShape> overBar = dragCell(0, inHost(*second));
    ASSERT_FALSE(overBar.empty());
    EXPECT_EQ(overBar.back(), Qt::ForbiddenCursor);
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);

    // A double barline on a barline: taken.
    dragCell(3, inHost(*afterFirst));
    EXPECT_EQ(first->bar()->barLineType(), TOVBarlineDouble);
    EXPECT_EQ(palette->strLabel(), "Double Bar");

    // The keyboard stayed with the document window and its editor.
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_EQ(focus, window->windowHandle());
    EXPECT_FALSE(paletteWindow->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), host);
    KeyLog log;
    host->installEventFilter(&log);
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(focus, key);
    }
    host->removeEventFilter(&log);
    EXPECT_EQ(log.keys,
              (std::vector<int>{Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}));
    // Not a control of the toolbar: the arrows chose no bar-range mode.
    EXPECT_EQ(editor->editBarsMode(), TOVEditorViewController::Normal);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(editor->editorView()->barViewFromNumberInLower(0, false)->bar()->barLineType(),
              TOVBarlineSingle);
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
}

// A start repeat dragged slowly from the palette onto the first barline of a line, right of the clef, key
// and time dropped on the song's first bar where the line holds that bar, is taken there: the line's first
// barline becomes a start repeat, for the song's first line and for any other. Undone, each first barline
// shows its kind from before again, and takes a start repeat once more, here at another zoom.
TEST_F(SymbolsPaletteEndToEndTest, AStartRepeatDroppedOnALinesFirstBarlineIsTaken) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    TOVPaletteCollectionView* grid = palette->collectionView();
    const auto dragCell = [&](std::size_t index, std::vector<uitest::PointerAt> path) {
        uitest::RealDrag drag;
        const QPoint cell = grid->viewportCenterOfItem(index);
        drag.dragAlong({grid->viewport(), cell},
                       {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                       std::move(path));
        docapp::settle();
        return drag.cursorsDuringDrag();
    };
    const auto barView = [&](std::uint64_t num) {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    };
    // The song starts with a clef, a key and a time, dropped on its first bar.
    struct Sign {
        const char* category;
        std::size_t tag;
        std::size_t cell;
    };
    for (const Sign sign : {Sign{"Clef", Palette::Clefs, 0}, Sign{"Key", Palette::KeySignatures, 2},
                            Sign{"Time", Palette::TimeSignatures, 3}}) {
        ASSERT_TRUE(chooseCategory(*palette, sign.category, sign.tag));
        const Point middle = barView(0)->convertPointToView(
            Point{barView(0)->bounds().width() / 2, barView(0)->posYLevel0()}, nullptr);
        const QPointF at(std::round(middle.x), std::round(middle.y));
        dragCell(sign.cell, {{host, at + QPointF(-3, 0)}, {host, at}});
    }
    ASSERT_NE(barView(0)->bar()->clefType(), 0);
    ASSERT_EQ(barView(0)->bar()->keyType(), TOVSymbolKeySharp2);
    ASSERT_EQ(barView(0)->bar()->timeType(), TOVSymbolTime4_4);
    ASSERT_GT(barView(0)->rectangleClefKeyTimeArea().width(), 20.0);

    ASSERT_TRUE(chooseCategory(*palette, "Barline", Palette::Barlines));
    const std::size_t startRepeat = 4;
    ASSERT_EQ(palette->paletteItems().at(startRepeat).itemType, TOVBarlineRepeatForward);
    // The first bars of the first two lines.
    const std::uint64_t firstBars[] = {0, 4};
    const std::string before = TOVDocumentDump::dumpDocument(song->documentData());

    for (const int zoom : {200, 100}) {
        windowController->setIsDisplaySizeAuto(false);
        windowController->setDisplaySize(zoom);
        windowController->updateDisplaySize();
        docapp::settle();
        std::vector<int> kinds;
        for (const std::uint64_t firstBar : firstBars) {
            SCOPED_TRACE(testing::Message() << zoom << " % line of bar " << firstBar);
            ASSERT_NE(barView(firstBar), nullptr);
            TOVEditorLineView* lineView = barView(firstBar)->lineView();
            ASSERT_EQ(lineView->firstBarView(), barView(firstBar));
            barView(firstBar)->scrollRectToVisible(barView(firstBar)->bounds());
            docapp::settle();
            const int kind = barView(firstBar)->bar()->line()->firstBarLineType();
            ASSERT_NE(kind, TOVBarlineRepeatForward);
            ASSERT_EQ(lineView->firstBarLineView()->barLineType(), kind);
            kinds.push_back(kind);
            // On the barline, at the staff's middle line.
            const double x = lineView->xPosForFirstBarlineView();
            const double y =
                barView(firstBar)->convertPointToView(Point{0, barView(firstBar)->posYLevel0()}, lineView).y;
            const Point on = lineView->convertPointToView(Point{x, y}, nullptr);
            if (firstBar == 0) {
                // Right of the clef, key and time.
                EXPECT_GT(x, barView(0)->frame().x() + barView(0)->rectangleClefKeyTimeArea().maxX() - 1);
            }
            // Slowly, a pixel at a time, from the left.
            std::vector<uitest::PointerAt> path;
            for (int dx = -8; dx <= 0; ++dx) {
                path.push_back({host, QPointF(std::round(on.x) + dx, std::round(on.y))});
            }
            const std::vector<Qt::CursorShape> cursors = dragCell(startRepeat, path);
            ASSERT_FALSE(cursors.empty());
            EXPECT_NE(cursors.back(), Qt::ForbiddenCursor);
            EXPECT_EQ(barView(firstBar)->bar()->line()->firstBarLineType(), TOVBarlineRepeatForward);
            EXPECT_EQ(barView(firstBar)->lineView()->firstBarLineView()->barLineType(),
                      TOVBarlineRepeatForward);
        }
        // Each drop is a step of its own.
        for (std::size_t i = 0; i < std::size(firstBars); ++i) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            docapp::settle();
        }
        EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
        for (std::size_t i = 0; i < std::size(firstBars); ++i) {
            EXPECT_EQ(barView(firstBars[i])->lineView()->firstBarLineView()->barLineType(), kinds[i]);
        }
    }
}

// A speed sign dragged from the shown palette onto a bar of the shown document window, at zoom 200%: its
// sheet opens once the drop is over, starting from 0, and takes a typed 132 and a click on its button. The
// arrow key on the document window then nudges the sign by the zoom's step, Delete takes it away, and
// Ctrl+Z, pressed again and again, brings back the sign, its place, its speed 0 and finally the bare bar,
// one step at a time.
TEST_F(SymbolsPaletteEndToEndTest, ADroppedSpeedSignIsAnsweredNudgedDeletedAndUndoneStepByStep) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    windowController->setIsDisplaySizeAuto(false);
    windowController->setDisplaySize(200);
    windowController->updateDisplaySize();
    docapp::settle();

    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    platform::Window* paletteWindow = palette->window();
    ASSERT_TRUE(chooseCategory(*palette, "Tempo", Palette::Tempo));
    const std::size_t speedCell = 6;
    ASSERT_EQ(palette->paletteItems().at(speedCell).itemType, TOVSymbolTempoSpeed);

    const auto barModel = [&] { return editor->editorView()->barViewFromNumberInLower(0, false)->bar(); };
    const auto speedSigns = [&] {
        std::vector<SymbolTempo*> found;
        for (Symbol* symbol : barModel()->symbols()) {
            if (symbol->type() == TOVSymbolTempoSpeed) {
                found.push_back(static_cast<SymbolTempo*>(symbol));
            }
        }
        return found;
    };
    TOVEditorBarView* target = editor->editorView()->barViewFromNumberInLower(0, false);
    ASSERT_NE(target, nullptr);
    const Point inTarget = target->convertPointToView(
        Point{target->bounds().width() / 2, target->posY5LinesTop() + 10.0}, nullptr);
    const QPointF to(inTarget.x, inTarget.y);
    ASSERT_TRUE(QRectF(host->rect()).contains(to)) << "the bar is not in sight at this zoom";
    const std::string before = TOVDocumentDump::dumpDocument(song->documentData());

    // The user in the sheet: a click into the field, all of it chosen, 132 typed, the button clicked.
    TOVSpeedSettingWindowController* sheet = windowController->speedSettingWindowController();
    QString shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answered || !sheet->window()->isVisible()) {
            return;
        }
        answered = true;
        poll.stop();
        shown = sheet->textField()->text();
        QLineEdit* field = sheet->textField();
        uitest::WindowEvents(*field).click(field->rect().center(), 2000);
        QWindow* sheetWindow = sheet->window()->windowHandle();
        QTest::keyClick(sheetWindow, Qt::Key_A, Qt::ControlModifier);
        for (const char digit : {'1', '3', '2'}) {
            QTest::keyClick(sheetWindow, digit);
        }
        QPushButton* accept = sheet->acceptButton();
        uitest::WindowEvents(*accept).click(accept->rect().center(), 3000);
    });
    poll.start();

    uitest::RealDrag drag;
    TOVPaletteCollectionView* grid = palette->collectionView();
    const QPoint cell = grid->viewportCenterOfItem(speedCell);
    const int drags = drag.dragsStarted();
    drag.dragAlong({grid->viewport(), cell},
                   {grid->viewport(), cell + QPoint(QApplication::startDragDistance() + 2, 0)},
                   {{host, to + QPointF(-3, 0)}, {host, to}});
    for (int i = 0; i < 300 && !(answered && !sheet->window()->isVisible()); ++i) {
        QTest::qWait(10);
    }
    docapp::settle();
    poll.stop();
    EXPECT_EQ(drag.dragsStarted(), drags + 1);
    ASSERT_TRUE(answered) << "the speed sheet did not show";
    EXPECT_EQ(shown, QStringLiteral("0"));
    ASSERT_EQ(speedSigns().size(), 1u);
    EXPECT_EQ(speedSigns().front()->speed(), 132u);
    EXPECT_EQ(speedSigns().front()->frame().origin, (Point{0, -20.0}));
    ASSERT_EQ(editor->editorView()->selectedObjectViewSet().size(), 1u);
    EXPECT_EQ(editor->editorView()->selectedObjectViewSet().front()->symbol(), speedSigns().front());

    // The keys go to the document window again, not to the palette or the closed sheet.
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_EQ(focus, window->windowHandle());
    EXPECT_FALSE(paletteWindow->isActiveWindow());
    EXPECT_EQ(editor->diffMovingByArrowKey(), 1.0);
    QTest::keyClick(focus, Qt::Key_Right);
    docapp::settle();
    ASSERT_EQ(speedSigns().size(), 1u);
    EXPECT_EQ(speedSigns().front()->frame().origin, (Point{1.0, -20.0}));

    QTest::keyClick(focus, Qt::Key_Delete);
    docapp::settle();
    EXPECT_TRUE(speedSigns().empty());
    EXPECT_TRUE(editor->editorView()->selectedObjectViewSet().empty());

    struct Step {
        std::size_t signs;
        std::uint64_t speed;
        double x;
    };
    for (const Step& s : {Step{1, 132, 1.0}, Step{1, 132, 0.0}, Step{1, 0, 0.0}, Step{0, 0, 0.0}}) {
        SCOPED_TRACE(s.signs == 0 ? "the drop undone" : "speed " + std::to_string(s.speed));
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
        ASSERT_EQ(speedSigns().size(), s.signs);
        if (s.signs != 0) {
            EXPECT_EQ(speedSigns().front()->speed(), s.speed);
            EXPECT_EQ(speedSigns().front()->frame().origin, (Point{s.x, -20.0}));
        }
    }
    EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
}

// Every dynamic of the palette, dragged onto a bar above its staff, lands at its glyph's natural size, with
// the scale 1 each of them shares, and keeps both through a save (Ctrl+S) and the reopened song's views.
TEST_F(SymbolsPaletteEndToEndTest, EveryDynamicDraggedFromThePaletteLandsAtFullSizeThroughSaveAndReopen) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(chooseCategory(*palette, "Dynamics", Palette::Dynamics));
    const TOVPaletteItems items = palette->paletteItems();
    ASSERT_EQ(items.size(), 14u);
    const std::string font = song->documentData()->plugInFontID().toStdString();
    const auto naturalSize = [&](int code) {
        const auto view = TOVUtils::objectViewFactory()->symbolObjectViewWithSymbolTypeFontID(code, font);
        return view ? view->defaultViewSize() : platform::Size{};
    };

    // Each cell onto a bar of the first line, a few to a bar, where a musician writes them: above the staff.
    constexpr std::size_t kBars = 4;
    struct Dropped {
        std::string label;
        int code = 0;
        Symbol* symbol = nullptr;
    };
    std::vector<Dropped> dropped;
    TOVPaletteCollectionView* grid = palette->collectionView();
    for (std::size_t cell = 0; cell < items.size(); ++cell) {
        const int code = items[cell].itemType.value_or(0);
        SCOPED_TRACE(items[cell].label + " (cell " + std::to_string(cell) + ")");
        TOVEditorBarView* target = editor->editorView()->barViewFromNumberInLower(cell % kBars, false);
        ASSERT_NE(target, nullptr);
        const double across = 0.2 + 0.2 * static_cast<double>(cell / kBars);
        const Point inHost = target->convertPointToView(
            Point{target->bounds().width() * across, target->posY5LinesTop() - 8.0}, nullptr);
        const QPointF to(inHost.x, inHost.y);
        ASSERT_TRUE(QRectF(host->rect()).contains(to)) << "the bar is not in sight";
        const std::vector<Symbol*> before = target->bar()->symbols();
        uitest::RealDrag drag;
        const QPoint from = grid->viewportCenterOfItem(cell);
        drag.dragAlong({grid->viewport(), from},
                       {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
        std::vector<Symbol*> added;
        for (Symbol* symbol :
             editor->editorView()->barViewFromNumberInLower(cell % kBars, false)->bar()->symbols()) {
            if (std::find(before.begin(), before.end(), symbol) == before.end()) {
                added.push_back(symbol);
            }
        }
        ASSERT_EQ(added.size(), 1u) << "the drop made no sign, or more than one";
        ASSERT_EQ(added.front()->type(), code);
        dropped.push_back({items[cell].label, code, added.front()});
    }

    const auto expectFullSize = [&](const Dropped& sign, Symbol* symbol, TOVObjectView* view) {
        const platform::Size natural = naturalSize(sign.code);
        ASSERT_GT(natural.width, 0.0);
        EXPECT_EQ(symbol->scale(), 1.0);
        EXPECT_NEAR(symbol->frame().width(), natural.width, 1e-3);
        EXPECT_NEAR(symbol->frame().height(), natural.height, 1e-3);
        ASSERT_NE(view, nullptr) << "no view shows the sign";
        EXPECT_NEAR(view->frame().width(), natural.width, 1e-3);
        EXPECT_NEAR(view->frame().height(), natural.height, 1e-3);
    };
    const auto viewOf = [](TOVEditorViewController& controller, const Symbol* symbol) -> TOVObjectView* {
        for (std::size_t b = 0; b < kBars; ++b) {
            for (const auto& view :
                 controller.editorView()->barViewFromNumberInLower(b, false)->symbolViewArray()) {
                if (view->symbol() == symbol) {
                    return view.get();
                }
            }
        }
        return nullptr;
    };
    for (const Dropped& sign : dropped) {
        SCOPED_TRACE(sign.label + " as dropped");
        expectFullSize(sign, sign.symbol, viewOf(*editor, sign.symbol));
    }

    // Saved with the window's key, and the file opened again in a window of its own.
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    docapp::settle();
    ASSERT_FALSE(song->isDocumentEdited());
    const std::filesystem::path copy = dir / "Reopened.tovz";
    docapp::writeBytes(copy, docapp::readBytes(dir / "Song.tovz"));
    auto* reopened =
        dynamic_cast<TOVPersistentDocument*>(controller->openDocumentWithContentsOfURL(copy, true));
    ASSERT_NE(reopened, nullptr);
    docapp::settle();
    TOVEditorViewController* reopenedEditor = reopened->windowController()->editorController();
    for (const Dropped& sign : dropped) {
        SCOPED_TRACE(sign.label + " reopened");
        Symbol* found = nullptr;
        for (std::size_t b = 0; b < kBars && found == nullptr; ++b) {
            for (Symbol* symbol :
                 reopenedEditor->editorView()->barViewFromNumberInLower(b, false)->bar()->symbols()) {
                if (symbol->type() == sign.code) {
                    found = symbol;
                }
            }
        }
        ASSERT_NE(found, nullptr);
        expectFullSize(sign, found, viewOf(*reopenedEditor, found));
    }
}

// The black of a picture: the pixels of a sign, not the pale cell, the paper or the blue of a selection round
// it; on the page, only where it was not black before.
QRect blackBounds(const QImage& image, const QImage* before = nullptr) {
    const auto black = [](const QColor& c) {
        const int high = std::max({c.red(), c.green(), c.blue()});
        const int low = std::min({c.red(), c.green(), c.blue()});
        return c.alpha() >= 128 && high < 128 && high - low < 32;
    };
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (black(image.pixelColor(x, y)) && (before == nullptr || !black(before->pixelColor(x, y)))) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// A sign dragged from the palette into the middle of a bar lands where the drag's picture of it stood when
// the button came up, at every zoom: the sign the page then draws covers what the picture's sign covered, to
// a pixel. A glyph, a text and a resizable drawing tool; a sign the band keeps in its own bar (To Coda)
// goes to the bar the picture's sign stood over.
TEST_F(SymbolsPaletteEndToEndTest, AFreeSignLandsWhereItsDragImageStoodAtRelease) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    TOVPaletteCollectionView* grid = palette->collectionView();
    struct Sign {
        const char* category;
        std::size_t tag;
        int code;
    };
    const Sign signs[] = {{"Dynamics", Palette::Dynamics, TOVSymbolDynamicsF},
                          {"Tempo", Palette::Tempo, TOVSymbolRit},
                          {"Tools", Palette::DrawingTools, TOVToolArrow}};
    const auto barView = [&](std::uint64_t num) {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    };
    const auto cellOf = [&](int code) -> std::optional<std::size_t> {
        const TOVPaletteItems& items = palette->paletteItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].itemType == code) {
                return i;
            }
        }
        return std::nullopt;
    };
    // Drags the cell to a point of the host; the picture the drag showed and where it stood in the host.
    struct Shown {
        QImage image;
        QPointF topLeft;
    };
    const auto dragTo = [&](std::size_t cell, QPointF to) {
        uitest::RealDrag drag;
        const QPoint from = grid->viewportCenterOfItem(cell);
        const int drags = drag.dragsStarted();
        drag.dragAlong({grid->viewport(), from},
                       {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
        EXPECT_EQ(drag.dragsStarted(), drags + 1);
        return Shown{drag.lastImage(), to - QPointF(drag.lastHotSpot())};
    };

    for (const int zoom : {100, 200, 400}) {
        windowController->setIsDisplaySizeAuto(false);
        windowController->setDisplaySize(zoom);
        windowController->updateDisplaySize();
        docapp::settle();
        for (const Sign& sign : signs) {
            SCOPED_TRACE(testing::Message() << zoom << " %, sign 0x" << std::hex << sign.code);
            ASSERT_TRUE(chooseCategory(*palette, sign.category, sign.tag));
            const std::optional<std::size_t> cell = cellOf(sign.code);
            ASSERT_TRUE(cell.has_value());
            // Above the staff in the middle of the second bar, clear of everything.
            TOVEditorBarView* target = barView(1);
            ASSERT_NE(target, nullptr);
            const platform::Rect around(target->bounds().width() / 2 - 40, target->posY5LinesTop() - 55, 80,
                                        60);
            target->scrollRectToVisible(around);
            // The bar a drop goes to is selected by it: selected already, its frame is on both pictures.
            editor->editorView()->setSelectedBar(target);
            docapp::settle();
            const Point at = target->convertPointToView(
                Point{target->bounds().width() / 2, target->posY5LinesTop() - 25}, nullptr);
            const QPointF to(std::round(at.x), std::round(at.y));
            ASSERT_TRUE(QRectF(host->visibleRegion().boundingRect()).contains(to))
                << "the bar is not in sight";
            const QRect area = QRect(to.toPoint(), QSize()).adjusted(-200, -200, 200, 200) & host->rect();
            const QImage page = host->grab(area).toImage();

            const Shown shown = dragTo(*cell, to);
            const QRect pictured = blackBounds(shown.image);
            ASSERT_FALSE(pictured.isEmpty()) << "the drag showed no sign";
            ASSERT_EQ(editor->editorView()->selectedObjectViewSet().size(), 1u) << "no sign was dropped";
            // The page as drawn with the sign on it, unselected.
            editor->editorView()->clearSelection();
            docapp::settle();
            const QImage withSign = host->grab(area).toImage();
            const QRect drawn = blackBounds(withSign, &page);
            ASSERT_FALSE(drawn.isEmpty()) << "the page draws no sign";
            const QRectF stood = QRectF(pictured).translated(shown.topLeft);
            const QRectF lies = QRectF(drawn).translated(area.topLeft());
            EXPECT_NEAR(lies.left(), stood.left(), 1.5);
            EXPECT_NEAR(lies.top(), stood.top(), 1.5);
            EXPECT_NEAR(lies.right(), stood.right(), 1.5);
            EXPECT_NEAR(lies.bottom(), stood.bottom(), 1.5);

            QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            docapp::settle();
        }

        // To Coda over the start of the third bar, just right of its barline: the third bar's sign.
        SCOPED_TRACE(testing::Message() << zoom << " %, To Coda");
        ASSERT_TRUE(chooseCategory(*palette, "Repeat", Palette::Repeats));
        const std::optional<std::size_t> toCoda = cellOf(TOVSymbolToCoda);
        ASSERT_TRUE(toCoda.has_value());
        TOVEditorBarView* third = barView(2);
        third->scrollRectToVisible(platform::Rect(-40, third->posY5LinesTop() - 40, 80, 60));
        docapp::settle();
        const Point at = third->convertPointToView(Point{4, third->posY5LinesTop() - 12}, nullptr);
        const QPointF to(std::round(at.x), std::round(at.y));
        // The question that follows the drop is turned down.
        TOVDaCapoSettingWindowController* sheet = windowController->daCapoSettingWindowController();
        QuestionTurnedDown question(*sheet);
        const Shown shown = dragTo(*toCoda, to);
        question.waitUntilAnswered();
        ASSERT_FALSE(sheet->window()->isVisible());
        const QRectF stood = QRectF(blackBounds(shown.image)).translated(shown.topLeft);
        ASSERT_FALSE(stood.isEmpty());
        const Point centre =
            third->convertPointFromView(Point{stood.center().x(), stood.center().y()}, nullptr);
        ASSERT_GE(centre.x, 0.0) << "the picture's sign stood over the bar before";
        const auto toCodas = [](const Bar* bar) {
            const std::vector<Symbol*> symbols = bar->symbols();
            return std::count_if(symbols.begin(), symbols.end(),
                                 [](const Symbol* s) { return s->type() == TOVSymbolToCoda; });
        };
        EXPECT_EQ(toCodas(barView(2)->bar()), 1);
        EXPECT_EQ(toCodas(barView(1)->bar()), 0);
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
        EXPECT_EQ(toCodas(barView(2)->bar()), 0);
    }
}

// A free text dragged from the palette onto the page starts with "Free Text" selected in its editor; what
// is typed replaces it. While the edit goes on, the page as painted (a real paint of the window) shows no
// ink of the old text beside the shorter one typed: only the typed text is drawn; and the Fonts panel that
// comes up with the edit leaves the text in sight.
TEST_F(SymbolsPaletteEndToEndTest, WhileAFreeTextIsTypedTheOldTextIsNotDrawnAndTheFontsPanelLeavesItInSight) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(chooseCategory(*palette, "Tools", Palette::DrawingTools));
    const TOVPaletteItems& items = palette->paletteItems();
    std::optional<std::size_t> cell;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].itemType == TOVToolFreeText) {
            cell = i;
        }
    }
    ASSERT_TRUE(cell.has_value());
    TOVEditorBarView* target = editor->editorView()->barViewFromNumberInLower(1, false);
    ASSERT_NE(target, nullptr);
    target->scrollRectToVisible(
        platform::Rect(target->bounds().width() / 2 - 40, target->posY5LinesTop() - 55, 80, 60));
    editor->editorView()->setSelectedBar(target);
    docapp::settle();
    const Point at = target->convertPointToView(
        Point{target->bounds().width() / 2, target->posY5LinesTop() - 25}, nullptr);
    const QPointF to(std::round(at.x), std::round(at.y));
    ASSERT_TRUE(QRectF(host->visibleRegion().boundingRect()).contains(to)) << "the place is not in sight";
    TOVPaletteCollectionView* grid = palette->collectionView();
    uitest::RealDrag drag;
    const QPoint from = grid->viewportCenterOfItem(*cell);
    drag.dragAlong({grid->viewport(), from},
                   {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                   {{host, to + QPointF(-3, 0)}, {host, to}});
    docapp::settle();
    const std::vector<Symbol*> tools = song->documentData()->symbols();
    ASSERT_EQ(tools.size(), 1u) << "no free text was dropped";
    ASSERT_EQ(tools[0]->type(), TOVToolFreeText);
    auto* text = dynamic_cast<TOVTextHostView*>(editor->editorView()->objectViewFromData(tools[0]).get());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->textView(), nullptr);
    platform::InPlaceTextEditor* editing = text->textView()->textField()->currentEditor();
    ASSERT_NE(editing, nullptr);
    QTextEdit* typing = editing->textWidget();
    ASSERT_NE(typing, nullptr);
    ASSERT_EQ(typing->textCursor().selectedText(), QStringLiteral("Free Text"));
    // Where the old text stood, in the host.
    const QRect old(typing->mapTo(host, QPoint(0, 0)), typing->size());

    QTest::keyClicks(typing, QStringLiteral("I"));
    docapp::settle();
    ASSERT_EQ(typing->toPlainText(), QStringLiteral("I"));
    const QRect now(typing->mapTo(host, QPoint(0, 0)), typing->size());
    ASSERT_LT(now.right() + 12, old.right()) << "the typed text did not get narrower";
    // Right of what is typed (and of the frame around it) to the end of where the old text stood.
    const QRect freed(QPoint(now.right() + 12, old.top() + 2), QPoint(old.right(), old.bottom() - 2));
    const QImage painted = host->grab(freed).toImage();
    EXPECT_TRUE(blackBounds(painted).isEmpty())
        << "ink of the old text at " << blackBounds(painted).x() << "," << blackBounds(painted).y();

    // The Fonts panel is up for the edit, clear of the text.
    platform::FontPanel& fonts = platform::FontPanel::shared();
    ASSERT_TRUE(fonts.isVisible());
    const QRect edited(typing->mapToGlobal(QPoint(0, 0)), typing->size());
    EXPECT_FALSE(fonts.dialog()->frameGeometry().intersects(edited));
    text->textView()->setEditing(false);
    docapp::settle();
}

// At 150 %, a bar's frame reaches below its staff into the room above the next line's staff, where that
// line's voltas, signs and chords stand. A coda whose drag picture stands there, over the start of a bar of
// the lower line, is that bar's: the bar is marked as the drop's target while the picture hovers and takes
// the sign. One whose picture stands on the upper staff stays the upper bar's.
TEST_F(SymbolsPaletteEndToEndTest, ACodaGoesToTheBarOfTheStaffItsPictureStandsAbove) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(chooseCategory(*palette, "Repeat", Palette::Repeats));
    const TOVPaletteItems& items = palette->paletteItems();
    const auto coda = std::find_if(items.begin(), items.end(),
                                   [](const auto& item) { return item.itemType == TOVSymbolCoda; });
    ASSERT_NE(coda, items.end());
    const auto cell = static_cast<std::size_t>(coda - items.begin());
    TOVPaletteCollectionView* grid = palette->collectionView();
    windowController->setIsDisplaySizeAuto(false);
    windowController->setDisplaySize(150);
    windowController->updateDisplaySize();
    docapp::settle();

    const auto barView = [&](std::uint64_t num) {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    };
    const auto codas = [](const TOVEditorBarView* bar) {
        const std::vector<Symbol*> symbols = bar->bar()->symbols();
        return std::count_if(symbols.begin(), symbols.end(),
                             [](const Symbol* s) { return s->type() == TOVSymbolCoda; });
    };
    // The second bar of the first line and the bar under it, the second of the next line.
    struct Case {
        const char* where;
        // The pointer's height in the upper bar, from its staff's bottom line.
        double belowUpperStaff;
        std::uint64_t taker;
    };
    const Case cases[] = {{"over the next line's band, in the upper bar's frame", 0, 5},
                          {"on the upper staff's lowest space", -3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TOVEditorBarView* upper = barView(1);
        TOVEditorBarView* lower = barView(5);
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        ASSERT_NE(upper->lineView(), lower->lineView());
        // In the fault the picture's middle stood two points above the end of the upper bar's frame.
        const double y = c.belowUpperStaff != 0 ? upper->posY5LinesBottom() + c.belowUpperStaff
                                                : upper->bounds().height() - 2;
        const double x = lower->convertPointToView(Point{8, 0}, upper).x;
        upper->scrollRectToVisible(platform::Rect(x - 40, y - 60, 80, 120));
        docapp::settle();
        const Point at = upper->convertPointToView(Point{x, y}, nullptr);
        const QPointF to(std::round(at.x), std::round(at.y));
        ASSERT_TRUE(QRectF(host->visibleRegion().boundingRect()).contains(to)) << "the bars are not in sight";
        // The frames as the fault had them: the point is in the upper bar's, not in the lower's.
        const Point inUpper = upper->convertPointFromView(Point{to.x(), to.y()}, nullptr);
        const Point inLower = lower->convertPointFromView(Point{to.x(), to.y()}, nullptr);
        ASSERT_TRUE(upper->bounds().containsPoint(inUpper));
        ASSERT_FALSE(lower->bounds().containsPoint(inLower));
        ASSERT_LT(inLower.y, lower->posY5LinesTop());

        // The question that follows the drop is turned down.
        TOVDaCapoSettingWindowController* sheet = windowController->daCapoSettingWindowController();
        QuestionTurnedDown question(*sheet);
        uitest::RealDrag drag;
        std::vector<const TOVEditorBarView*> marked;
        drag.setAtEachPoint([&](std::size_t) { marked.push_back(editor->editorView()->dropTargetBar()); });
        const QPoint from = grid->viewportCenterOfItem(cell);
        drag.dragAlong({grid->viewport(), from},
                       {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        question.waitUntilAnswered();
        docapp::settle();
        ASSERT_FALSE(sheet->window()->isVisible());
        // The picture's middle is where the pointer holds it, over the lower bar's column.
        const QRectF stood =
            QRectF(blackBounds(drag.lastImage())).translated(to - QPointF(drag.lastHotSpot()));
        ASSERT_FALSE(stood.isEmpty()) << "the drag showed no sign";
        EXPECT_NEAR(stood.center().x(), to.x(), 2.0);
        EXPECT_NEAR(stood.center().y(), to.y(), 2.0);

        ASSERT_EQ(marked.size(), 2u);
        EXPECT_EQ(marked.back(), barView(c.taker)) << "the marked bar is not the one that takes it";
        EXPECT_EQ(codas(barView(c.taker)), 1);
        EXPECT_EQ(codas(barView(c.taker == 1 ? 5 : 1)), 0);
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
        EXPECT_EQ(codas(barView(c.taker)), 0);
    }
}

// The barlines' repeat marks are taken by the barline they replace. Dropped on the middle of a bar's staff,
// each is refused with a warning that says so, while it hovers and once let go; no bar is marked as the
// drop's target, and the song is unchanged.
TEST_F(SymbolsPaletteEndToEndTest, ARepeatMarkDroppedOnABarsMiddleIsRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
    Palette* palette = showPaletteBeside(*window);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(chooseCategory(*palette, "Barline", Palette::Barlines));
    TOVPaletteCollectionView* grid = palette->collectionView();
    const auto shown = [&] {
        return windowController->navigationWindowController()->labelMessage()->text().toStdString();
    };
    const std::string refusal =
        "Can not drop a barline symbol on a bar. \nDrop it on the existing barline object which it will "
        "replace.";
    TOVEditorBarView* bar = editor->editorView()->barViewFromNumberInLower(1, false);
    ASSERT_NE(bar, nullptr);
    const Point middle =
        bar->convertPointToView(Point{bar->bounds().width() / 2, bar->posYLevel0()}, nullptr);
    const QPointF to(std::round(middle.x), std::round(middle.y));
    const std::string before = TOVDocumentDump::dumpDocument(song->documentData());

    for (const int code : {TOVBarlineRepeatForward, TOVBarlineRepeatBackward}) {
        SCOPED_TRACE(testing::Message() << "barline 0x" << std::hex << code);
        const TOVPaletteItems& items = palette->paletteItems();
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.itemType == code; });
        ASSERT_NE(item, items.end());
        const QPoint from = grid->viewportCenterOfItem(static_cast<std::size_t>(item - items.begin()));
        uitest::RealDrag drag;
        std::vector<std::string> messages;
        std::vector<const TOVEditorBarView*> marked;
        drag.setAtEachPoint([&](std::size_t) {
            messages.push_back(shown());
            marked.push_back(editor->editorView()->dropTargetBar());
        });
        drag.dragAlong({grid->viewport(), from},
                       {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
        const std::vector<Qt::CursorShape>& cursors = drag.cursorsDuringDrag();
        ASSERT_EQ(cursors.size(), 2u);
        EXPECT_EQ(cursors.back(), Qt::ForbiddenCursor);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages.back(), refusal);
        EXPECT_EQ(marked.back(), nullptr);
        EXPECT_EQ(shown(), refusal) << "the message went when the drop was let go";
        EXPECT_EQ(TOVDocumentDump::dumpDocument(song->documentData()), before);
    }
}

} // namespace
