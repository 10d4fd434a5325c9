// A bar whose band found no room for its chords or signs, in a working window: a click on it names it in the
// window's message line with what is crowded and what helps; a click on a bar where everything fits says
// nothing of the kind. An edit that leaves its bar crowded says so at once, and the bar's mark on screen
// stands inside its own start. After edits the band stands where the saved song, opened again, puts it.
#include "DocumentAppFixture.h"
#include "ModalWindowRun.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVMovableView.h"
#include "input/TOVChord1StepViewController.h"
#include "input/TOVChordCollectionView.h"
#include "input/TOVChordDiatonicViewController.h"
#include "input/TOVChordWindowController.h"
#include "input/TOVPaletteItem.h"
#include "input/TOVSymbolsPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorRefresher.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Symbol.h"
#include "model/TOVSymbolTypes.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/RealDrag.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using platform::Point;

const std::filesystem::path kRender = std::filesystem::path(TOVRIN_TEST_FIXTURES) / "render";
// Bars of that song which fit as it stands: one whose chord row is full and leaves no room for a tempo mark.
constexpr std::uint64_t kFullRowBar = 22;
// A bar under a line of high notes whose chords leave no room for a rehearsal mark.
constexpr std::uint64_t kCrowdedByAMark = 9;

class CrowdedBarMessageTest : public docapp::SongWindowAppFixture {
protected:
    // The song of the render corpus opened from a copy in a window of its own, shown and active.
    void openCopyOf(const std::string& name, const std::string& copyName = {}) {
        const std::filesystem::path path = dir / (copyName.empty() ? name : copyName);
        docapp::writeBytes(path, docapp::readBytes(kRender / name));
        openCopyOfFile(path);
    }
    // The song of the file opened in a window of its own, shown and active.
    void openCopyOfFile(const std::filesystem::path& path) {
        song = dynamic_cast<TOVPersistentDocument*>(controller->openDocumentWithContentsOfURL(path, true));
        ASSERT_NE(song, nullptr);
        docapp::settle();
        windowController = song->windowController();
        window = windowController->window();
        window->setMenuModel(menu);
        window->move(20, 20);
        window->resize(900, 900);
        windowController->showWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        editor = windowController->editorController();
        host = editor->host();
        docapp::settle();
    }
    // The first bar view in sight that is crowded (or not), or null.
    TOVEditorBarView* firstBarInSight(bool crowded) {
        for (const auto& pageView : editor->editorView()->pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    if (barView->crowding().any() == crowded &&
                        QRectF(host->rect()).contains(middleOf(*barView))) {
                        return barView.get();
                    }
                }
            }
        }
        return nullptr;
    }
    // The middle of the bar's staff, in the window's view host.
    QPointF middleOf(const TOVEditorBarView& barView) {
        const Point at = barView.convertPointToView(
            Point{barView.bounds().width() / 2,
                  barView.posY5LinesTop() + TOVEditorLineView::kStaffOuterHeight / 2},
            nullptr);
        return QPointF(at.x, at.y);
    }
    void clickOn(const TOVEditorBarView& barView) {
        uitest::WindowEvents(*host).click(middleOf(barView), time += 5000);
        docapp::settle();
    }
    std::string shownTitle() {
        return windowController->navigationWindowController()->labelTitle()->text().toStdString();
    }
    std::string shownMessage() {
        return windowController->navigationWindowController()->labelMessage()->text().toStdString();
    }

    // The bar view of the bar numbered so (from 0) in the song's upper rows.
    TOVEditorBarView* barNumbered(std::uint64_t num) {
        return editor->editorView()->barViewFromNumberInLower(num, false);
    }
    // A point of the bar, given from its staff's top line, in the window's view host, brought into sight.
    QPointF inHost(TOVEditorBarView& barView, double x, double aboveStaff) {
        barView.scrollRectToVisible(
            platform::Rect(x - 40, barView.posY5LinesTop() - aboveStaff - 60, 80, 120));
        docapp::settle();
        const Point at = barView.convertPointToView(Point{x, barView.posY5LinesTop() - aboveStaff}, nullptr);
        return QPointF(std::round(at.x), std::round(at.y));
    }

    // The symbols palette, shown beside the window (Ctrl+2 in it) on the category given; null if it never
    // showed.
    TOVSymbolsPaletteWindowController* paletteOn(std::size_t category, const char* identifier) {
        using Palette = TOVSymbolsPaletteWindowController;
        QTest::keyClick(window->windowHandle(), Qt::Key_2, Qt::ControlModifier);
        docapp::settle();
        Palette* palette = Palette::singletonInstance();
        platform::Window* paletteWindow = palette->window();
        if (!paletteWindow->isVisible() || !QTest::qWaitForWindowExposed(paletteWindow)) {
            return nullptr;
        }
        paletteWindow->move(window->frameGeometry().right() + 20, 20);
        docapp::settle();
        platform::Toolbar* bar = palette->toolbar();
        auto* button = qobject_cast<QToolButton*>(bar->widgetForItem(bar->itemWithIdentifier(identifier)));
        if (button == nullptr) {
            return nullptr;
        }
        uitest::WindowEvents(*button).click(button->rect().center(), time += 5000);
        return palette->category() == category ? palette : nullptr;
    }
    // Drags the palette's item of the type onto the point of the host and lets it go there.
    void dropFromPalette(TOVSymbolsPaletteWindowController& palette, int type, QPointF to) {
        const TOVPaletteItems& items = palette.paletteItems();
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.itemType == type; });
        ASSERT_NE(item, items.end());
        TOVPaletteCollectionView* grid = palette.collectionView();
        const QPoint from = grid->viewportCenterOfItem(static_cast<std::size_t>(item - items.begin()));
        uitest::RealDrag drag;
        drag.dragAlong({grid->viewport(), from},
                       {grid->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0)},
                       {{host, to + QPointF(-3, 0)}, {host, to}});
        docapp::settle();
    }

    // Edits the song of the render corpus in its window (a sign dropped into a full chord row and, with
    // chordEdits, a chord dragged and another changed), saves it and opens the saved file again in a window
    // of its own: every chord and sign of the band is drawn where the reopened song draws it.
    // With undoRedo, the edits are undone and made again (Ctrl+Z, Ctrl+Shift+Z) before the song is saved.
    void editSaveAndReopen(bool chordEdits, bool undoRedo = false);

    ulong time = 100000;
};

// The message line after an edit, as the user reads it.
struct Said {
    std::string title;
    std::string message;
};

// Where an edit leaves the bar it touched crowded, the message line names that bar at once, by the number
// the page shows, with what is crowded and what helps; the user need not select the bar to learn it. A
// message the same edit gave (the hint of the sign it selected) stays, the crowded bar said under it.
TEST_F(CrowdedBarMessageTest, AnEditThatLeavesItsBarCrowdedSaysSoAtOnce) {
    struct Case {
        const char* edit;
        // The bar edited, numbered from 0.
        std::uint64_t bar;
        // Carries the edit out on the bar through the window's events.
        std::function<void(TOVEditorBarView&)> run;
        // What the edit says of itself, and the crowded bar then comes under it; null where it says nothing.
        const char* ownMessage;
    };
    const auto dropTempoText = [this](TOVEditorBarView& barView) {
        auto* palette = paletteOn(TOVSymbolsPaletteWindowController::Tempo, "Tempo");
        ASSERT_NE(palette, nullptr);
        dropFromPalette(*palette, TOVSymbolPocoAccel, inHost(barView, barView.bounds().width() / 3, 6));
        TOVSymbolsPaletteWindowController::singletonInstance()->window()->hide();
    };
    const auto dropRehearsalMark = [this](TOVEditorBarView& barView) {
        auto* palette = paletteOn(TOVSymbolsPaletteWindowController::RehearsalMarks, "Rehearsal");
        ASSERT_NE(palette, nullptr);
        dropFromPalette(*palette, TOVSymbolMarkChorus, inHost(barView, barView.bounds().width() / 3, 6));
        TOVSymbolsPaletteWindowController::singletonInstance()->window()->hide();
    };
    const Case cases[] = {
        {"a tempo mark dropped into a full chord row", kFullRowBar, dropTempoText, nullptr},
        {"a rehearsal mark dropped where the chords leave no room", kCrowdedByAMark, dropRehearsalMark,
         "Double click to edit the text and the style."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ASSERT_NO_FATAL_FAILURE(
            openCopyOf("band-above-the-staff.tovz", std::to_string(&c - cases) + "-band.tovz"));
        TOVEditorBarView* barView = barNumbered(c.bar);
        ASSERT_NE(barView, nullptr);
        ASSERT_FALSE(barView->crowding().any()) << "the bar is crowded before the edit";
        const std::uint64_t changes = song->undoManager().changeCount();
        ASSERT_NO_FATAL_FAILURE(c.run(*barView));
        ASSERT_NE(song->undoManager().changeCount(), changes) << "the edit was not made";

        // The bar views may have been built anew: the crowded one is looked up by its number.
        barView = barNumbered(c.bar);
        ASSERT_NE(barView, nullptr);
        ASSERT_TRUE(barView->crowding().any()) << "the edit left the bar room: it no longer shows the fault";
        const std::string number = std::to_string(c.bar + 1);
        const std::string crowded = barView->crowdingDescription().toStdString();
        const Said said{shownTitle(), shownMessage()};
        if (c.ownMessage == nullptr) {
            EXPECT_EQ(said.title, "Bar " + number + " is crowded");
            std::string expected = crowded + ".";
            expected[0] = static_cast<char>(std::toupper(expected[0]));
            EXPECT_EQ(said.message, expected);
        } else {
            EXPECT_EQ(said.message.rfind(c.ownMessage, 0), 0U) << said.message;
            EXPECT_NE(said.message.find("Bar " + number + " is crowded: " + crowded + "."), std::string::npos)
                << said.message;
        }
        for (const char* help : {"widen the bar by dragging its barline", "set fewer lines to the page"}) {
            EXPECT_NE(said.message.find(help), std::string::npos) << said.message;
        }
        song->close();
        docapp::settle();
    }
}

// On screen, as the window paints itself, a crowded bar's amber mark stands inside the bar, in its first
// half, clear of the barline it ends at and so of the next bar; a bar that fits shows none.
TEST_F(CrowdedBarMessageTest, TheMarkOfACrowdedBarStandsInsideItsOwnStart) {
    ASSERT_NO_FATAL_FAILURE(openCopyOf("band-above-the-staff.tovz"));
    TOVEditorBarView* crowded = firstBarInSight(true);
    ASSERT_NE(crowded, nullptr) << "no crowded bar in sight";
    const QImage shown = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto isAmber = [](QRgb c) {
        return qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 190 && qBlue(c) < 80;
    };
    // The bar's rectangle above its staff, in the host's pixels: below it the bar view may reach into the
    // next line's.
    const auto rectOf = [&](const TOVEditorBarView& barView) {
        const Point topLeft = barView.convertPointToView(Point{0, 0}, nullptr);
        const Point bottomRight =
            barView.convertPointToView(Point{barView.bounds().width(), barView.posY5LinesTop()}, nullptr);
        return QRectF(QPointF(topLeft.x, topLeft.y), QPointF(bottomRight.x, bottomRight.y));
    };
    int marked = 0;
    for (const auto& pageView : editor->editorView()->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                const QRectF bar = rectOf(*barView);
                if (!QRectF(shown.rect()).contains(bar)) {
                    continue;
                }
                SCOPED_TRACE("bar " + std::to_string(barView->bar()->num() + 1));
                int inFirstHalf = 0;
                int inSecondHalf = 0;
                for (int y = int(std::ceil(bar.top())); y < int(bar.bottom()); ++y) {
                    for (int x = int(std::ceil(bar.left())); x < int(bar.right()); ++x) {
                        if (isAmber(shown.pixel(x, y))) {
                            (x < bar.center().x() ? inFirstHalf : inSecondHalf) += 1;
                        }
                    }
                }
                if (!barView->crowding().any()) {
                    EXPECT_EQ(inFirstHalf + inSecondHalf, 0) << "a bar that fits is marked";
                    continue;
                }
                ++marked;
                EXPECT_GT(inFirstHalf, 0) << "no mark inside the bar's start";
                EXPECT_EQ(inSecondHalf, 0) << "the mark stands towards the next bar";
            }
        }
    }
    EXPECT_GT(marked, 0);
}

TEST_F(CrowdedBarMessageTest, AClickOnACrowdedBarNamesWhatIsCrowdedAndWhatHelps) {
    ASSERT_NO_FATAL_FAILURE(openCopyOf("band-above-the-staff.tovz"));
    TOVEditorBarView* crowded = firstBarInSight(true);
    ASSERT_NE(crowded, nullptr) << "no crowded bar in sight";
    TOVEditorBarView* fits = firstBarInSight(false);
    ASSERT_NE(fits, nullptr);

    clickOn(*crowded);
    ASSERT_EQ(editor->editorView()->selectedBar(), crowded);
    const std::string number = std::to_string(crowded->bar()->num() + 1);
    EXPECT_EQ(shownTitle(), "Bar " + number + " is crowded");
    const std::string message = shownMessage();
    EXPECT_EQ(message.rfind("No room for ", 0), 0U) << message;
    for (const char* help : {"widen the bar by dragging its barline", "set fewer lines to the page"}) {
        EXPECT_NE(message.find(help), std::string::npos) << message;
    }
    if (!crowded->crowding().signs.empty()) {
        EXPECT_NE(message.find("move the sign"), std::string::npos) << message;
    }

    clickOn(*fits);
    ASSERT_EQ(editor->editorView()->selectedBar(), fits);
    EXPECT_EQ(shownTitle(), "Bar " + std::to_string(fits->bar()->num() + 1) + " selected");
    EXPECT_EQ(shownMessage().find("No room"), std::string::npos);
}

// Where the band stands each of its chords and signs: by bar, type and stored place, the frame the view is
// drawn in (in its bar's coordinates), how far the layout moved it, its scale and whether it is cut out.
using BandPlaces = std::map<std::tuple<std::uint64_t, int, long, long>, std::string>;

BandPlaces bandPlacesOf(TOVEditorView& editor) {
    editor.refresher().buildEverything();
    const auto r = [](double v) { return std::lround(v * 100); };
    BandPlaces places;
    for (const auto& view : editor.subviews()) {
        auto* movable = dynamic_cast<TOVMovableView*>(view.get());
        const auto* barView =
            movable != nullptr ? dynamic_cast<const TOVEditorBarView*>(movable->barViewBelongTo()) : nullptr;
        if (barView == nullptr || movable->symbol() == nullptr || barView->bar() == nullptr) {
            continue;
        }
        const platform::Rect stored = movable->symbol()->frame();
        platform::Rect frame(barView->convertPointFromView(movable->frame().origin, movable->superview()),
                             movable->frame().size);
        double scale = movable->drawingScale();
        if (const auto* chord = dynamic_cast<const TOVChordObjectView*>(movable)) {
            frame =
                platform::Rect(barView->convertPointFromView(chord->drawnFrame().origin, chord->superview()),
                               chord->drawnFrame().size);
            scale = chord->drawScale();
        }
        std::ostringstream place;
        place << "frame " << r(frame.x()) << ',' << r(frame.y()) << ' ' << r(frame.width()) << 'x'
              << r(frame.height()) << " moved " << r(movable->drawingOffset().x) << ','
              << r(movable->drawingOffset().y) << " scale " << r(scale)
              << (movable->knockout() ? " cut out" : "");
        places[{barView->bar()->num(), movable->symbol()->type(), r(stored.x()), r(stored.y())}] =
            place.str();
    }
    return places;
}

// A few edits made in the window (a sign dropped into a full chord row, a chord dragged along its bar, a
// chord changed in the chord window) leave every chord and sign of the band drawn where the song saved and
// opened again in a window of its own draws it, and so where the printed page, drawn from the same views,
// has it.
void CrowdedBarMessageTest::editSaveAndReopen(bool chordEdits, bool undoRedo) {
    platform::UserDefaults::standard().setInteger("actionChordsAreaRightClick", 1);
    ASSERT_NO_FATAL_FAILURE(openCopyOf("band-above-the-staff.tovz", "edited.tovz"));
    TOVPersistentDocument* edited = song;
    TOVEditorViewController* editedEditor = editor;
    const std::uint64_t changes = edited->undoManager().changeCount();

    // A tempo mark dropped into the full chord row.
    TOVEditorBarView* barView = barNumbered(kFullRowBar);
    ASSERT_NE(barView, nullptr);
    auto* palette = paletteOn(TOVSymbolsPaletteWindowController::Tempo, "Tempo");
    ASSERT_NE(palette, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        dropFromPalette(*palette, TOVSymbolPocoAccel, inHost(*barView, barView->bounds().width() / 3, 6)));
    TOVSymbolsPaletteWindowController::singletonInstance()->window()->hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::uint64_t afterDrop = edited->undoManager().changeCount();
    ASSERT_NE(afterDrop, changes) << "the sign was not dropped";

    if (chordEdits) {
        // The first chord of the next bar dragged a little to the right and up, by the mouse.
        barView = barNumbered(kFullRowBar + 1);
        ASSERT_NE(barView, nullptr);
        ASSERT_FALSE(barView->chordViewArray().empty());
        const auto* chord = dynamic_cast<const TOVChordObjectView*>(barView->chordViewArray().front().get());
        ASSERT_NE(chord, nullptr);
        const platform::Rect drawn = chord->drawnFrame();
        const Point grip = chord->superview()->convertPointToView(
            Point{drawn.x() + drawn.width() / 2, drawn.y() + drawn.height() / 2}, nullptr);
        const QPointF from(std::round(grip.x), std::round(grip.y));
        uitest::WindowEvents mouse(*host);
        mouse.press(from, Qt::LeftButton, time += 5000);
        for (int step = 1; step <= 4; ++step) {
            mouse.move(from + QPointF(3 * step, -step), time += 50);
        }
        mouse.release(from + QPointF(12, -4), Qt::LeftButton, time += 50);
        docapp::settle();
        ASSERT_NE(edited->undoManager().changeCount(), afterDrop) << "the chord was not moved";
        const std::uint64_t afterMove = edited->undoManager().changeCount();

        // The first chord of the bar after it changed: a right click on it, another chord of the window's
        // page.
        barView = barNumbered(kFullRowBar + 2);
        ASSERT_NE(barView, nullptr);
        ASSERT_FALSE(barView->chordViewArray().empty());
        chord = dynamic_cast<const TOVChordObjectView*>(barView->chordViewArray().front().get());
        ASSERT_NE(chord, nullptr);
        const platform::Rect other = chord->drawnFrame();
        const Point onChord = chord->superview()->convertPointToView(
            Point{other.x() + other.width() / 2, other.y() + other.height() / 2}, nullptr);
        TOVChordWindowController* chordWindow = windowController->chordWindowController();
        ASSERT_NE(chordWindow, nullptr);
        ChordWindowRun run(chordWindow, [&](platform::Window* panel) {
            TOVChordCollectionView* diatonic =
                chordWindow->viewCtrler1Step()->diatonicViewController()->collectionView();
            uitest::WindowEvents(*panel).click(
                diatonic->viewport()->mapTo(panel, diatonic->viewportCenterOfItem(4)), time += 5000);
            QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
            QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
        });
        mouse.click(QPointF(std::round(onChord.x), std::round(onChord.y)), time += 5000, Qt::RightButton);
        docapp::settle();
        ASSERT_TRUE(run.ran()) << "the right click did not open the chord window";
        ASSERT_NE(edited->undoManager().changeCount(), afterMove) << "the chord was not changed";
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    if (undoRedo) {
        const std::uint64_t edits = edited->undoManager().changeCount();
        const int steps = chordEdits ? 3 : 1;
        const auto press = [&](Qt::KeyboardModifiers modifiers) {
            for (int step = 0; step < steps; ++step) {
                QTest::keyClick(window->windowHandle(), Qt::Key_Z, modifiers);
                docapp::settle();
            }
        };
        press(Qt::ControlModifier);
        ASSERT_NE(edited->undoManager().changeCount(), edits) << "nothing was undone";
        press(Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(edited->undoManager().changeCount(), edits) << "the edits were not made again";
    }

    // Saved with Ctrl+S, and the file opened again, as a copy, in a window of its own.
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    docapp::settle();
    ASSERT_FALSE(edited->isDocumentEdited()) << "the song was not saved";
    const BandPlaces onScreen = bandPlacesOf(*editedEditor->editorView());
    std::filesystem::copy_file(dir / "edited.tovz", dir / "reopened.tovz");
    ASSERT_NO_FATAL_FAILURE(openCopyOfFile(dir / "reopened.tovz"));
    const BandPlaces reopened = bandPlacesOf(*editor->editorView());

    ASSERT_EQ(onScreen.size(), reopened.size());
    for (const auto& [key, place] : reopened) {
        const auto found = onScreen.find(key);
        ASSERT_NE(found, onScreen.end()) << "bar " << std::get<0>(key) + 1 << " type 0x" << std::hex
                                         << std::get<1>(key) << " is not on screen";
        EXPECT_EQ(found->second, place)
            << "bar " << std::get<0>(key) + 1 << " type 0x" << std::hex << std::get<1>(key);
    }
}

TEST_F(CrowdedBarMessageTest, AfterADropTheBandStandsWhereTheSavedSongOpenedAgainPutsIt) {
    editSaveAndReopen(false);
}

// A chord let go after a drag is laid out with its line's band from where it now stands: the other chords of
// its bar and line take the size and height the saved song opened again gives them.
TEST_F(CrowdedBarMessageTest, AfterChordEditsTheBandStandsWhereTheSavedSongOpenedAgainPutsIt) {
    editSaveAndReopen(true);
}

// The same edits undone and made again with the keyboard leave the band as the saved song opened again has
// it.
TEST_F(CrowdedBarMessageTest, AfterChordEditsUndoneAndRedoneTheBandStandsWhereTheSavedSongOpenedAgainPutsIt) {
    editSaveAndReopen(true, true);
}

} // namespace
