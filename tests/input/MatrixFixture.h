#pragma once

#include "input/TOVMatrixInputEditor.h"
#include "input/TOVMatrixRhythmView.h"
#include "input/TOVMatrixWindowController.h"
#include "layout/AllGlyphs.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/SongBuilder.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace inputtest {

// An editor of a new song (nine lines of four 4/4 bars) as the matrix window sees it: a current bar that
// the bar buttons move, and every operation written down as it arrives ("slash 1 720 480": kind, index of
// the bar, start, length; "delete-unit 1 0": the unit's bar and tick). The input operations also change
// the song where they fit inside their bar, so that the grid shows what was entered.
class FakeMatrixEditor : public TOVMatrixInputEditor {
public:
    FakeMatrixEditor() : bars(song.document->allBarsInWalkOrder()) {}

    void matrixWindowWillStart() override { ++started; }
    void matrixWindowDidClose() override { ++closed; }
    Bar* currentBar() const override { return hasBar && current < bars.size() ? bars[current] : nullptr; }
    // Without a bar the first bar's number, as the editor view controller answers.
    std::uint64_t currentBarNumber() const override { return currentBar() != nullptr ? current + 1 : 1; }
    platform::UndoManager* undoManager() const override { return &song.context->undoManager(); }
    bool canGoNextBar() const override { return hasBar && current + 1 < bars.size(); }
    void goNextBar() override { ++current; }
    bool canGoPrevBar() const override { return hasBar && current > 0; }
    void goPrevBar() override { --current; }

    std::vector<Note*> inputSlashOnBarFromLengthSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                       bool select) override {
        record("slash", bar, from, length, select);
        return fits(bar, from, length) ? std::vector<Note*>{bar->createNewSingleSlashFromLength(from, length)}
                                       : std::vector<Note*>{};
    }
    std::vector<Note*> inputRestOnBarFromLengthSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                      bool select) override {
        record("rest", bar, from, length, select);
        return fits(bar, from, length) ? std::vector<Note*>{bar->createNewSingleRestFromLength(from, length)}
                                       : std::vector<Note*>{};
    }
    Note* inputTripletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                     std::int64_t level, int kind, bool select) override {
        record(kind == 2 ? "triplet-slash" : "triplet-rest", bar, from, length, select || level != -1);
        return bar->createNewTripletFromLengthUnitsLevelKind(from, std::vector<std::uint64_t>(3, length / 3),
                                                             level, kind);
    }
    Note* inputSextupletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                       std::int64_t level, int kind, bool select) override {
        record(kind == 2 ? "sextuplet-slash" : "sextuplet-rest", bar, from, length, select || level != -1);
        return bar->createNewSextupletFromLengthUnitsLevelKind(
            from, std::vector<std::uint64_t>(6, length / 6), level, kind);
    }
    void deleteNote(Note* note) override {
        recordAt("delete-note", note->bar(), note->timing());
        note->bar()->removeNote(note);
    }
    void deleteNoteUnit(NoteUnit* unit) override {
        recordAt("delete-unit", unit->note()->bar(), unit->timing());
        unit->note()->removeUnit(unit);
    }
    void convertUnitToRest(NoteUnit* unit) override {
        recordAt("to-rest", unit->note()->bar(), unit->timing());
        unit->convertSlashToRest();
    }
    void convertUnitToSlash(NoteUnit* unit) override {
        recordAt("to-slash", unit->note()->bar(), unit->timing());
        unit->convertRestToSlash();
    }

    std::size_t indexOf(const Bar* bar) const {
        return static_cast<std::size_t>(std::find(bars.begin(), bars.end(), bar) - bars.begin());
    }

    tovtest::TestSong song;
    std::vector<Bar*> bars;
    std::size_t current = 1;
    bool hasBar = true;
    std::vector<std::string> calls;
    int started = 0;
    int closed = 0;

private:
    static bool fits(const Bar* bar, std::uint64_t from, std::uint64_t length) {
        return bar != nullptr && from + length <= bar->totalRhythmLength();
    }
    void record(const char* what, const Bar* bar, std::uint64_t from, std::uint64_t length,
                bool selectOrLevel) {
        calls.push_back(std::string(what) + " " + std::to_string(indexOf(bar)) + " " + std::to_string(from) +
                        " " + std::to_string(length) + (selectOrLevel ? " (selects or has a level)" : ""));
    }
    void recordAt(const char* what, const Bar* bar, std::uint64_t at) {
        calls.push_back(std::string(what) + " " + std::to_string(indexOf(bar)) + " " + std::to_string(at));
    }
};

// The application, the glyphs the staff preview draws with, an editor of a new song and one matrix window.
class MatrixWindowFixture : public ::testing::Test {
public:
    MatrixWindowFixture() { renew(); }

    void renew() {
        controller_.reset();
        editor_ = std::make_unique<FakeMatrixEditor>();
        controller_ = std::make_unique<TOVMatrixWindowController>();
    }
    FakeMatrixEditor& editor() { return *editor_; }
    TOVMatrixWindowController& controller() { return *controller_; }
    TOVMatrixRhythmView& grid() { return *controller().rhythmView(); }
    Bar* bar(std::size_t index) { return editor().bars[index]; }

    // Runs the window for the editor and calls `inside` within the modal run once the window shows and is
    // active; the window is closed afterwards if `inside` left it open. Answers the run's result.
    int runWindow(const std::function<void()>& inside) {
        bool called = false;
        QTimer::singleShot(0, [&] {
            called = true;
            EXPECT_TRUE(controller().running());
            (void)QTest::qWaitForWindowExposed(window());
            controller().window()->activateWindow();
            (void)QTest::qWaitForWindowActive(window());
            inside();
            if (controller().window()->isVisible()) {
                controller().window()->close();
            }
        });
        const int result = controller().showCustomDialog(&editor());
        EXPECT_TRUE(called);
        EXPECT_FALSE(controller().running());
        return result;
    }

    QWindow* window() { return controller().window()->windowHandle(); }

    // The centre of a cell of the grid, in the matrix host's (the widget's) coordinates.
    QPoint cellCentre(std::size_t index, double dx = 0) {
        const platform::Rect frame = grid().cellsArray().at(index)->frame();
        const platform::Point point = grid().convertPointToView({frame.midX() + dx, frame.midY()}, nullptr);
        return QPoint(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // A press on one cell, moves to another and the release there, through the window system.
    void drag(std::size_t from, std::size_t to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers mods = {}) {
        uitest::WindowEvents events(*controller().matrixHost());
        clockMs_ += 2000;
        events.press(cellCentre(from), button, clockMs_, mods);
        for (std::size_t i = from; i != to; i += to > from ? 1 : -1) {
            events.move(cellCentre(i, to > from ? 2 : -2), clockMs_ + 10, mods);
        }
        events.move(cellCentre(to), clockMs_ + 20, mods);
        events.release(cellCentre(to), button, clockMs_ + 30, mods);
    }
    void click(std::size_t cell, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
        drag(cell, cell, button, mods);
    }
    void clickButton(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        uitest::WindowEvents events(*widget);
        clockMs_ += 2000;
        events.click(widget->rect().center(), clockMs_);
    }

    // Changes the song as its set-up, outside the undo history.
    void setUp(const std::function<void()>& change) {
        platform::UndoManager& undo = editor().song.context->undoManager();
        undo.disableUndoRegistration();
        change();
        undo.enableUndoRegistration();
    }

    layouttest::AllGlyphs glyphs;
    platform::Application application;

private:
    std::unique_ptr<FakeMatrixEditor> editor_;
    std::unique_ptr<TOVMatrixWindowController> controller_;
    ulong clockMs_ = 10000;
};

} // namespace inputtest
