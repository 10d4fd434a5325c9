// Bar ranges in a document window: the range chosen by clicks on bars (through the bar-range overlay),
// the confirmations, the modes they lead to, the selection afterwards, the paste matrix, the clipboard
// across windows, the insert sheet, undo, and one run through the real toolbar pop-up and sheets.
#include "AppWindowFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVSettingSheets.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentDump.h"
#include "glyphs/TOVChordViewFactory.h"
#include "layout/TOVEditModeGrayView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/ChordHistory.h"
#include "model/ChordSnapShot.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/TOVPboardBars.h"
#include "model/TOVSnapshotObject.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/ClipboardPasteboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "support/LayoutBuilder.h"
#include "support/StructureCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable in failures.
inline void PrintTo(const TOVBarId& id, std::ostream* os) {
    *os << "{" << id.barNumber << (id.lower ? ", lower}" : "}");
}

namespace {

using apptest::settle;
using apptest::whenShown;
using platform::Alert;
using platform::Point;
using tovtest::LineSpec;
using tovtest::PageSpec;
using Mode = TOVEditorViewController::EditBarsMode;

// Lines of four bars, single (nine to a page) or double (four to a page).
std::vector<PageSpec> song(int lines, bool isDouble = false) {
    std::vector<PageSpec> pages;
    const int perPage = isDouble ? 4 : 9;
    for (int i = 0; i < lines; ++i) {
        if (i % perPage == 0) {
            pages.push_back(PageSpec{10, {}});
            if (pages.size() == 1) {
                pages.back().lines.push_back(LineSpec{0, 0, false}); // the song header's line
            }
        }
        pages.back().lines.push_back(LineSpec{4, 4, isDouble});
    }
    return pages;
}

// A document window of its own context over a song laid out as given, shown, with the main menu.
struct DocumentWindow {
    DocumentWindow(platform::Application& app, const std::shared_ptr<platform::Menu>& menu,
                   const std::vector<PageSpec>& pages) {
        document = tovtest::makeLayout(*context, pages);
        document->createNewSong();
        controller = std::make_unique<TOVWindowController>("TOVDocument");
        controller->setManagedObjectContext(context.get());
        platform::Window* window = controller->window();
        app.setMainMenu(menu);
        window->setMenuModel(menu);
        window->resize(760, 700);
        controller->updateEditorView();
        controller->showWindow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        // The document's undo as the application has it: registration on, one step per event.
        platform::UndoManager& undo = context->undoManager();
        editor().registerUndoObservation(&undo);
        if (!undo.isUndoRegistrationEnabled()) {
            undo.enableUndoRegistration();
        }
        undo.setGroupsByEvent(true);
        settle();
        undo.removeAllActions();
    }
    ~DocumentWindow() { controller.reset(); }

    TOVEditorViewController& editor() { return *controller->editorController(); }
    platform::Window* window() { return controller->window(); }
    TOVEditorBarView* barView(std::uint64_t num, bool lower = false) {
        return editor().editorView()->barViewFromNumberInLower(num, lower);
    }
    std::string dump() { return TOVDocumentDump::dumpDocument(document); }
    TOVBarId selected() { return editor().editorView()->selectedBarId(); }
    // A real left click on the bar, below its staff, scrolled into view first.
    void clickBar(std::uint64_t num, bool lower = false) {
        TOVEditorBarView* bar = barView(num, lower);
        ASSERT_NE(bar, nullptr) << num;
        bar->scrollRectToVisible(bar->bounds());
        settle();
        const Point inHost =
            bar->convertPointToView(Point{bar->bounds().width() / 2, bar->bounds().height() - 4}, nullptr);
        const QPoint at =
            editor().host()->mapTo(window(), QPoint(static_cast<int>(inHost.x), static_cast<int>(inHost.y)));
        uitest::WindowEvents(*window()).click(at, time += 5000);
        settle();
    }
    Chord* addChord(std::uint64_t num, std::uint64_t timing) {
        return apptest::addChordTo(barView(num), timing);
    }
    Note* addNote(std::uint64_t num, std::uint64_t from, std::int64_t level) {
        Note* note = barView(num)->bar()->createNewSingleMeloFromLengthLevel(from, 240, level);
        context->processPendingChanges();
        barView(num)->recreateAllSubViews();
        return note;
    }
    // The entries of the toolbar's mode pop-up that can be chosen, by tag.
    std::vector<int> enabledModeEntries() {
        QComboBox* selector = controller->editBarModeSelector();
        auto* model = qobject_cast<QStandardItemModel*>(selector->model());
        std::vector<int> tags;
        for (int row = 0; row < selector->count(); ++row) {
            if (model->item(row)->isEnabled()) {
                tags.push_back(selector->itemData(row).toInt());
            }
        }
        return tags;
    }
    bool overlayShown() { return editor().editModeGrayView()->superview() == editor().editorView(); }

    std::unique_ptr<platform::ManagedObjectContext> context = tovtest::makeSongContext();
    Document* document = nullptr;
    std::unique_ptr<TOVWindowController> controller;
    // The clock of the window-system events, shared by every window and sheet, so that it only runs on.
    inline static ulong time = 100000;
};

// A left click in the middle of a widget (or at a point of it), as the window system delivers it to the
// widget's window.
void clickOn(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    uitest::WindowEvents(*widget).click(at.value_or(widget->rect().center()), DocumentWindow::time += 5000);
    settle();
}

// Types into a field as the user does, with keys on its window: a click puts the cursor in the field,
// Ctrl+A selects its text and the keys replace it (an empty text: Backspace clears it).
void typeOnWindow(QLineEdit* field, const QString& typed) {
    clickOn(field);
    QWindow* window = field->window()->windowHandle();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    if (typed.isEmpty()) {
        QTest::keyClick(window, Qt::Key_Backspace);
    }
    for (const QChar c : typed) {
        QTest::keyClick(window, c.toLatin1());
    }
    settle();
}

// Chooses a pop-up's entry with the mouse: a click opens the list, a click on the entry chooses it.
void chooseIn(QComboBox* popUp, const QString& entry) {
    clickOn(popUp);
    QAbstractItemView* list = popUp->view();
    ASSERT_TRUE(list->isVisible());
    // The list takes no release as a choice until a double click's time has passed.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const int row = popUp->findText(entry);
    ASSERT_GE(row, 0) << entry.toStdString();
    // Scrolled to it, as the user would with the wheel, in a list longer than the pop-up shows.
    list->scrollTo(popUp->model()->index(row, 0));
    // In the middle of the entry's row as the list shows it (an entry may be wider than the list).
    const QRect entryRect = list->visualRect(popUp->model()->index(row, 0));
    clickOn(list->viewport(), QPoint(list->viewport()->width() / 2, entryRect.center().y()));
    EXPECT_FALSE(list->isVisible());
}

// A radio button takes clicks on its circle and its title, not on the rest of its row.
void clickRadio(QAbstractButton* radio) {
    clickOn(radio, QPoint(8, radio->height() / 2));
}

class BarRangeTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        apptest::registerAllViewFactories();
        QGuiApplication::clipboard()->clear();
        // Each confirmation is recorded as it comes to the front, with what the window shows then, and
        // answered as set.
        Alert::setAnswerHook([this](const Alert& alert) -> std::optional<int> {
            if (!answer) {
                return std::nullopt;
            }
            Asked asked{alert.messageText(), alert.informativeText(), alert.buttonTitles(), {}, {}, {}, {}};
            if (w != nullptr) {
                asked.start = numberOf(w->editor().editBarsStart());
                asked.end = numberOf(w->editor().editBarsEnd());
                asked.hint = w->controller->navigationWindowController()->labelTitle()->text().toStdString();
                asked.painted = paintedAsRange(12);
            }
            alerts.push_back(asked);
            return answer;
        });
    }
    void TearDown() override {
        Alert::setAnswerHook({});
        w.reset();
        QGuiApplication::clipboard()->clear();
        AppFixture::TearDown();
    }
    DocumentWindow& open(const std::vector<PageSpec>& pages) {
        w = std::make_unique<DocumentWindow>(app, mainMenu, pages);
        return *w;
    }
    static std::int64_t numberOf(const TOVEditorBarView* bar) {
        return bar != nullptr && bar->bar() != nullptr ? static_cast<std::int64_t>(bar->bar()->num()) : -1;
    }
    // The bars drawn as the chosen range.
    std::vector<std::uint64_t> drawnAsRange(std::uint64_t upTo) {
        std::vector<std::uint64_t> nums;
        for (std::uint64_t num = 0; num <= upTo; ++num) {
            if (w->editor().layoutViewInquireBarDrawMode(w->barView(num)) == 2) {
                nums.push_back(num);
            }
        }
        return nums;
    }
    // The bars that the window shows filled with the range's warm colour (sampled inside each bar, below
    // its staff, in a grab of the window as it is painted).
    std::vector<std::uint64_t> paintedAsRange(std::uint64_t upTo) {
        const QImage image = w->window()->grab().toImage();
        const double ratio = image.devicePixelRatio();
        std::vector<std::uint64_t> nums;
        for (std::uint64_t num = 0; num <= upTo; ++num) {
            TOVEditorBarView* bar = w->barView(num);
            const Point inHost = bar->convertPointToView(Point{6, bar->bounds().height() - 3}, nullptr);
            const QPoint at = w->editor().host()->mapTo(
                w->window(), QPoint(static_cast<int>(inHost.x), static_cast<int>(inHost.y)));
            const QRgb pixel =
                image.pixel(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio));
            if (qRed(pixel) > qBlue(pixel) + 25) {
                nums.push_back(num);
            }
        }
        return nums;
    }
    // Copies bars first..last through the Copy mode, confirmed; the window is left in Paste mode.
    void copyBars(DocumentWindow& window, std::uint64_t first, std::uint64_t last) {
        answer = Alert::DefaultReturn;
        window.controller->editBarsModeDidChange(Mode::Copy);
        window.clickBar(first);
        window.clickBar(last);
        ASSERT_EQ(window.editor().editBarsMode(), Mode::Paste);
    }

    struct Asked {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        std::int64_t start = -1;
        std::int64_t end = -1;
        std::string hint;
        std::vector<std::uint64_t> painted;
    };
    std::optional<int> answer;
    std::vector<Asked> alerts;
    std::shared_ptr<platform::Menu> mainMenu = TOVMainMenu::makeMainMenu(nullptr);
    std::unique_ptr<DocumentWindow> w;
};

TEST_F(BarRangeTest, ClicksChooseTheRangeAndAskForItsOperation) {
    open(song(9));
    const std::string before = w->dump();
    struct Case {
        Mode mode;
        std::vector<std::uint64_t> clicks;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
        std::int64_t start;
        std::int64_t end;
        const char* hint;
        std::vector<std::uint64_t> drawn;
    };
    const std::vector<Case> cases = {
        // A click before the start is ignored; a click on the start itself is a one-bar range.
        {Mode::Copy,
         {4, 2, 4},
         "Copy mode",
         "Copy bars from 5 to 5.",
         {"Copy", "Cancel"},
         4,
         4,
         "Copy bars from 5 to 5",
         {4}},
        {Mode::Cut,
         {2, 4},
         "Cut mode",
         "Cut bars from 3 to 5.",
         {"Cut", "Cancel"},
         2,
         4,
         "Cut bars from 3 to 5",
         {2, 3, 4}},
        {Mode::Delete,
         {6, 1, 9},
         "Delete mode",
         "Delete bars from 7 to 10.",
         {"Delete", "Cancel"},
         6,
         9,
         "Delete bars from 7 to 10",
         {6, 7, 8, 9}},
    };
    answer = Alert::AlternateReturn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        alerts.clear();
        w->controller->editBarsModeDidChange(c.mode);
        // The first click chooses the start and asks nothing yet; it is drawn as the range.
        w->clickBar(c.clicks.front());
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(numberOf(w->editor().editBarsStart()), static_cast<std::int64_t>(c.clicks.front()));
        EXPECT_EQ(drawnAsRange(12), (std::vector<std::uint64_t>{c.clicks.front()}));
        for (std::size_t i = 1; i < c.clicks.size(); ++i) {
            w->clickBar(c.clicks[i]);
        }
        ASSERT_EQ(alerts.size(), 1u);
        const Asked& asked = alerts.front();
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.message, c.message);
        EXPECT_EQ(asked.buttons, c.buttons);
        EXPECT_EQ(asked.start, c.start);
        EXPECT_EQ(asked.end, c.end);
        EXPECT_EQ(asked.hint, c.hint);
        EXPECT_EQ(asked.painted, c.drawn);
        // Cancelled: back to normal, nothing changed.
        EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
        EXPECT_EQ(w->dump(), before);
    }

    // In Paste mode one click opens the paste sheet for the bar, counted from 1, and draws it as the range.
    TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
    std::uint64_t shownFor = 0;
    std::vector<std::uint64_t> drawn;
    whenShown(sheet, [&] {
        shownFor = sheet->barBehind();
        drawn = drawnAsRange(12);
        clickOn(sheet->cancelButton());
    });
    w->controller->editBarsModeDidChange(Mode::Paste);
    w->clickBar(10);
    EXPECT_EQ(shownFor, 11u);
    EXPECT_EQ(drawn, (std::vector<std::uint64_t>{10}));
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
    EXPECT_EQ(w->dump(), before);
}

TEST_F(BarRangeTest, TheModeMovesOnAfterEachAnswerAndTheOverlayAndPopUpFollow) {
    open(song(9));
    // Chords and a note everywhere, so that the rebuild after a cut makes views that could cover the veil.
    for (std::uint64_t num = 0; num < 36; ++num) {
        w->addChord(num, 0);
    }
    w->addNote(8, 0, 0);
    struct Case {
        Mode mode;
        int answer; // for Paste: 1 the sheet accepted, 0 cancelled
        Mode after;
    };
    const std::vector<Case> cases = {
        {Mode::Copy, 1, Mode::Paste},   {Mode::Copy, 0, Mode::Normal},   {Mode::Cut, 1, Mode::Paste},
        {Mode::Cut, 0, Mode::Normal},   {Mode::Delete, 1, Mode::Normal}, {Mode::Delete, 0, Mode::Normal},
        {Mode::Paste, 1, Mode::Normal}, {Mode::Paste, 0, Mode::Normal},
    };
    // Checks the overlay and the pop-up against the editor's mode.
    const auto follows = [&](Mode mode) {
        EXPECT_EQ(w->editor().editBarsMode(), mode);
        EXPECT_EQ(w->overlayShown(), mode != Mode::Normal);
        if (mode != Mode::Normal) {
            EXPECT_EQ(w->editor().editorView()->subviews().back().get(), w->editor().editModeGrayView())
                << "the veil lies over every view of the score";
        }
        EXPECT_EQ(w->controller->editBarModeSelector()->currentData().toInt(), static_cast<int>(mode));
        std::vector<int> offered{Mode::Normal};
        if (w->editor().canEnablePasteBarMenu()) {
            offered.push_back(Mode::Paste);
        }
        if (mode == Mode::Normal) {
            offered = {Mode::Normal, Mode::Copy, Mode::Cut, Mode::Delete};
            if (w->editor().canEnablePasteBarMenu()) {
                offered.insert(offered.begin() + 2, Mode::Paste);
            }
        }
        EXPECT_EQ(w->enabledModeEntries(), offered);
    };
    // Nothing copied yet: the pop-up offers no Paste.
    follows(Mode::Normal);
    EXPECT_EQ(w->enabledModeEntries(), (std::vector<int>{Mode::Normal, Mode::Copy, Mode::Cut, Mode::Delete}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " answered " + std::to_string(c.answer));
        w->controller->editBarsModeDidChange(c.mode);
        follows(c.mode);
        if (c.mode == Mode::Paste) {
            TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
            whenShown(sheet, [&] { clickOn(c.answer == 1 ? sheet->acceptButton() : sheet->cancelButton()); });
            w->clickBar(20);
        } else {
            answer = c.answer;
            w->clickBar(1);
            w->clickBar(2);
        }
        follows(c.after);
        // Escape (the Normal item's key) leaves any mode.
        w->controller->editBarsModeDidChange(Mode::Normal);
        follows(Mode::Normal);
    }
}

TEST_F(BarRangeTest, TheSelectionAfterACutOrDeleteKeepsItsBarOrTheNearestAndItsRow) {
    // The rule alone, in signed numbers.
    struct Rule {
        std::int64_t selected, first, last, maxBar, expected;
    };
    for (const Rule& r : {Rule{9, 2, 4, 35, 6}, Rule{1, 2, 4, 35, 1}, Rule{3, 2, 4, 35, 3},
                          Rule{34, 30, 35, 35, 29}, Rule{5, 0, 35, 35, 0}, Rule{0, 0, 0, 0, 0}}) {
        EXPECT_EQ(
            TOVEditorViewController::selectionNumberAfterRemovingBars(r.selected, r.first, r.last, r.maxBar),
            r.expected)
            << r.selected << " " << r.first << ".." << r.last;
    }

    struct Case {
        const char* name;
        bool isDouble;
        TOVBarId selected;
        std::uint64_t first, last;
        Mode mode;
        TOVBarId after;
        std::uint64_t barsLeft; // in the upper or single rows
    };
    const std::vector<Case> cases = {
        {"behind the range", false, {9, false}, 2, 4, Mode::Delete, {6, false}, 33},
        {"in the range, lower row kept", true, {3, true}, 2, 4, Mode::Delete, {3, true}, 33},
        {"in the range at the end", false, {34, false}, 30, 35, Mode::Cut, {29, false}, 30},
        {"before the range", false, {1, false}, 2, 4, Mode::Cut, {1, false}, 33},
        {"everything, single rows", false, {5, false}, 0, 35, Mode::Delete, {0, false}, 1},
        {"everything, double rows", true, {5, true}, 0, 35, Mode::Cut, {0, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(song(9, c.isDouble));
        w->clickBar(static_cast<std::uint64_t>(c.selected.barNumber), c.selected.lower);
        ASSERT_EQ(w->selected(), c.selected);
        answer = Alert::DefaultReturn;
        w->controller->editBarsModeDidChange(c.mode);
        w->clickBar(c.first);
        w->clickBar(c.last);
        if (c.mode == Mode::Cut) {
            EXPECT_EQ(w->editor().editBarsMode(), Mode::Paste);
            w->controller->editBarsModeDidChange(Mode::Normal);
        }
        EXPECT_EQ(w->selected(), c.after);
        EXPECT_EQ(w->document->maxBarNumber() + 1, c.barsLeft);
        // The song keeps a first line with a bar, on the first page.
        TOVEditorPageView* firstPage = w->editor().editorView()->firstPageView();
        ASSERT_NE(firstPage, nullptr);
        EXPECT_NE(firstPage->firstBarViewOfLower(false), nullptr);
        EXPECT_NE(w->editor().editorView()->selectedBar(), nullptr);
    }
}

TEST_F(BarRangeTest, PastedBarsFollowTheTypeTranspositionAndTimes) {
    struct Case {
        std::uint64_t type;
        std::int64_t transpose;
        std::uint64_t times;
        bool chords;
        bool notes;
        int chordStep;      // the written chord's root step
        std::int64_t level; // the written note's staff step
        int firstKey;       // the key of the first written bar
    };
    std::vector<Case> cases;
    for (std::uint64_t times : {1u, 3u}) {
        for (std::uint64_t type : {0u, 1u, 2u}) {
            const bool chords = type < 2;
            const bool notes = type != 1;
            cases.push_back({type, 0, times, chords, notes, 0, 0, 0});
            // The octaves move notes only.
            cases.push_back({type, 12, times, chords, notes, 0, 7, 0});
            cases.push_back({type, -12, times, chords, notes, 0, -7, 0});
            // Any other width moves chords, notes and keys; the first written bar gets the key.
            cases.push_back({type, 2, times, chords, notes, 3, 1, TOVSymbolKeySharp2});
        }
    }
    open(song(9));
    w->addChord(0, 0);
    w->addNote(1, 0, 0);
    w->addNote(1, 720, 0);
    // Three beats from bar 19 on: the note on the fourth beat of a written bar no longer fits.
    w->barView(19)->bar()->setTimeType(TOVSymbolTime3_4);
    w->context->processPendingChanges();
    w->editor().updateBarsInheritedStates();
    copyBars(*w, 0, 1);
    w->controller->editBarsModeDidChange(Mode::Normal);
    settle();
    platform::UndoManager& undo = w->context->undoManager();
    undo.removeAllActions();
    const std::string before = w->dump();
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " transpose " + std::to_string(c.transpose) +
                     " times " + std::to_string(c.times));
        const std::size_t historyBefore = w->document->chordHistoryArray().size();
        w->controller->editBarsModeDidChange(Mode::Paste);
        w->editor().setEditBarsStart(w->barView(20));
        w->editor().sheetDidEndShouldPasteBars(TOVPasteSetting{c.type, c.transpose, c.times});
        settle();
        EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
        // The last written bar is selected.
        EXPECT_EQ(w->selected(), (TOVBarId{static_cast<std::int64_t>(20 + 2 * c.times - 1), false}));
        for (std::uint64_t copy = 0; copy < c.times; ++copy) {
            Bar* chordBar = tovtest::findBar(w->document, 20 + 2 * copy);
            Bar* noteBar = tovtest::findBar(w->document, 21 + 2 * copy);
            ASSERT_NE(chordBar, nullptr);
            ASSERT_NE(noteBar, nullptr);
            ASSERT_EQ(chordBar->chordArray().size(), c.chords ? 1u : 0u);
            if (c.chords) {
                EXPECT_EQ(chordBar->chordArray().front()->elemStep1(), c.chordStep);
            }
            ASSERT_EQ(noteBar->noteArray().size(), c.notes ? 1u : 0u) << "the fourth beat is trimmed";
            if (c.notes) {
                EXPECT_EQ(noteBar->noteArray().front()->unitArray().front()->toneArray().front()->level(),
                          c.level);
            }
        }
        EXPECT_EQ(tovtest::findBar(w->document, 20)->keyType(), c.firstKey);
        // Every pasted chord enters the chord history; nothing else does.
        if (!c.chords) {
            EXPECT_EQ(w->document->chordHistoryArray().size(), historyBefore);
        } else {
            bool found = false;
            for (ChordHistory* entry : w->document->chordHistoryArray()) {
                found = found || entry->chordElems().elemStep1 == c.chordStep;
            }
            EXPECT_TRUE(found);
        }
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        settle();
        EXPECT_EQ(w->dump(), before);
        EXPECT_FALSE(undo.canUndo()) << "one step";
    }

    // An empty clipboard or one of another program writes nothing and selects the first bar.
    for (const std::function<void()>& clipboard :
         std::vector<std::function<void()>>{[] { QGuiApplication::clipboard()->clear(); },
                                            [] { QGuiApplication::clipboard()->setText("bars 1-8"); }}) {
        clipboard();
        settle();
        EXPECT_FALSE(w->editor().canEnablePasteBarMenu());
        w->controller->editBarsModeDidChange(Mode::Paste);
        w->editor().setEditBarsStart(w->barView(20));
        w->editor().sheetDidEndShouldPasteBars(TOVPasteSetting{0, 0, 2});
        settle();
        EXPECT_EQ(w->dump(), before);
        EXPECT_EQ(w->selected(), (TOVBarId{0, false}));
        EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
    }
}

TEST_F(BarRangeTest, ThePasteSheetFirstOffersBothOnceUntransposedAndKeepsTheLastChoice) {
    open(song(9));
    w->addChord(0, 0);
    w->addNote(1, 0, 0);
    copyBars(*w, 0, 1);
    w->controller->editBarsModeDidChange(Mode::Normal);
    settle();
    const std::string before = w->dump();
    TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
    struct Shown {
        int type = -1;
        int transpose = -99;
        int times = -1;
    };
    const auto shownNow = [sheet] {
        return Shown{sheet->typeMatrix()->checkedId(), sheet->transposeButton()->currentData().toInt(),
                     sheet->timesButton()->currentData().toInt()};
    };

    // The first run offers chords and notes, no transposition, once; a choice made and cancelled
    // writes nothing.
    Shown first;
    whenShown(sheet, [&] {
        first = shownNow();
        clickRadio(sheet->typeMatrix()->button(1));
        chooseIn(sheet->transposeButton(), QStringLiteral("-3"));
        chooseIn(sheet->timesButton(), QStringLiteral("×3"));
        clickOn(sheet->cancelButton());
    });
    w->controller->editBarsModeDidChange(Mode::Paste);
    w->clickBar(20);
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(first.transpose, 0);
    EXPECT_EQ(first.times, 1);
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
    EXPECT_EQ(w->dump(), before);

    // The next run shows the last choice, and accepting it pastes the chords alone, three times, down
    // three semitones: C becomes A (roots are counted in spellings, C, C#, Db, D, ..., Ab, A).
    constexpr int kA = 13;
    Shown second;
    whenShown(sheet, [&] {
        second = shownNow();
        clickOn(sheet->acceptButton());
    });
    w->controller->editBarsModeDidChange(Mode::Paste);
    w->clickBar(20);
    EXPECT_EQ(second.type, 1);
    EXPECT_EQ(second.transpose, -3);
    EXPECT_EQ(second.times, 3);
    for (std::uint64_t num : {20u, 22u, 24u}) {
        ASSERT_EQ(tovtest::findBar(w->document, num)->chordArray().size(), 1u) << num;
        EXPECT_EQ(tovtest::findBar(w->document, num)->chordArray().front()->elemStep1(), kA) << num;
        EXPECT_TRUE(tovtest::findBar(w->document, num + 1)->noteArray().empty()) << num + 1;
    }
    EXPECT_EQ(w->selected(), (TOVBarId{25, false}));
}

TEST_F(BarRangeTest, BarsCopiedInOneWindowArePastedInAnother) {
    DocumentWindow& first = open(song(9));
    DocumentWindow second(app, mainMenu, song(3));
    platform::MenuItem* pasteBars = mainMenu->submenuWithTitle("Edit Bars")->itemWithTitle("Paste Bars");
    ASSERT_NE(pasteBars, nullptr);
    EXPECT_FALSE(second.controller->validateMenuItem(*pasteBars));

    first.addChord(2, 0);
    first.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(first.window());
    copyBars(first, 2, 3);
    first.controller->editBarsModeDidChange(Mode::Normal);

    second.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(second.window());
    EXPECT_TRUE(second.controller->validateMenuItem(*pasteBars));
    EXPECT_EQ(second.enabledModeEntries(),
              (std::vector<int>{Mode::Normal, Mode::Copy, Mode::Paste, Mode::Cut, Mode::Delete}));
    TOVPasteSettingWindowController* sheet = second.controller->pasteSettingWindowController();
    whenShown(sheet, [&] { clickOn(sheet->acceptButton()); });
    second.controller->editBarsModeDidChange(Mode::Paste);
    second.clickBar(5);
    ASSERT_EQ(tovtest::findBar(second.document, 5)->chordArray().size(), 1u);
    EXPECT_EQ(tovtest::findBar(second.document, 5)->chordArray().front()->elemStep1(), 0);
    EXPECT_EQ(second.selected(), (TOVBarId{6, false}));
}

// Copied bars that another program put on the clipboard, in the copied-bars format with crafted values,
// go through the paste as the user starts it (Paste mode, a click on a bar, the sheet accepted): they are
// pasted whole, with the song whole and drawn and one undo giving it back, or refused whole.
TEST_F(BarRangeTest, CraftedBarsOnTheClipboardArePastedWholeOrRefusedWhole) {
    using Craft = std::function<void(TOVPboardBars&)>;
    const auto firstChord = [](TOVPboardBars& bars) {
        return bars.upperBars().front()->chordArray().front().get();
    };
    const auto everyBar = [](const std::function<void(BarSnapShot&)>& change) {
        return [change](TOVPboardBars& bars) {
            for (const auto& bar : bars.upperBars()) {
                change(*bar);
            }
        };
    };
    struct Case {
        const char* title;
        Craft craft;
        // Bytes put on the clipboard as they stand instead of the crafted archive.
        std::optional<std::string> raw;
        bool pasted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"the copy as it is", {}, {}, true},
        {"bytes that are no archive", {}, std::string("not an archive at all"), false},
        {"an archive cut in half", {}, std::string("half"), false},
        {"a chord frame of NaN",
         [&](TOVPboardBars& b) {
             firstChord(b)->setFrame({nan, 0, 30, 15});
         },
         {},
         false},
        {"chord codes out of every range",
         [&](TOVPboardBars& b) {
             auto* chord = dynamic_cast<ChordSnapShot*>(firstChord(b));
             chord->setElemStep1(100000);
             chord->setElemStep2(-7);
             chord->setElemStep3(1 << 30);
             chord->setElemStepBase(-100000);
         },
         {},
         true},
        {"a chord timing past every bar",
         [&](TOVPboardBars& b) {
             dynamic_cast<ChordSnapShot*>(firstChord(b))->setTiming(std::uint64_t(1) << 63);
         },
         {},
         true},
        {"a chord of an unknown symbol type",
         [&](TOVPboardBars& b) { firstChord(b)->setType(0x7FFFFFFF); },
         {},
         true},
        {"clef, key, time and barline codes out of range",
         everyBar([](BarSnapShot& bar) {
             bar.setClefType(999);
             bar.setKeyType(-3);
             bar.setTimeType(1 << 20);
             bar.setBarLineTypeLeft(-1);
             bar.setBarLineTypeRight(0x7FFFFFFF);
         }),
         {},
         true},
        {"a long rest of 2^63 bars",
         everyBar([](BarSnapShot& bar) { bar.setLongRest(std::uint64_t(1) << 63); }),
         {},
         true},
        {"bar numbers of 2^64 - 1",
         everyBar([](BarSnapShot& bar) { bar.setNum(~std::uint64_t(0)); }),
         {},
         true},
        {"a negative bar width", everyBar([](BarSnapShot& bar) { bar.setWidth(-10); }), {}, false},
        {"a bar width of 10^30", everyBar([](BarSnapShot& bar) { bar.setWidth(1e30); }), {}, true},
    };
    const QString format = platform::ClipboardPasteboard::mimeTypeForType(Document::CopiedBarsDataType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        open(song(9));
        w->addChord(0, 0);
        w->addNote(1, 0, 0);
        copyBars(*w, 0, 1);
        w->controller->editBarsModeDidChange(Mode::Normal);
        const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(format);
        ASSERT_FALSE(copied.isEmpty());
        QByteArray crafted = copied;
        if (c.raw) {
            crafted = *c.raw == "half" ? copied.left(copied.size() / 2) : QByteArray::fromStdString(*c.raw);
        } else if (c.craft) {
            TOVSnapshotObject::registerArchiveClasses();
            const auto bars = platform::KeyedUnarchiver::unarchivedObjectOfClass<TOVPboardBars>(
                std::vector<std::uint8_t>(copied.begin(), copied.end()));
            ASSERT_NE(bars, nullptr);
            c.craft(*bars);
            const std::vector<std::uint8_t> bytes =
                platform::KeyedArchiver::archivedDataWithRootObject(*bars);
            crafted =
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        }
        // As another program puts them there: a new clipboard content holding only that format.
        auto* mime = new QMimeData;
        mime->setData(platform::ClipboardPasteboard::mimeTypeForType(Document::CopiedBarsType), QByteArray());
        mime->setData(format, crafted);
        QGuiApplication::clipboard()->setMimeData(mime);
        settle();
        platform::UndoManager& undo = w->context->undoManager();
        undo.removeAllActions();
        const std::string before = w->dump();

        TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
        whenShown(sheet, [sheet] { clickOn(sheet->acceptButton()); });
        w->controller->editBarsModeDidChange(Mode::Paste);
        w->clickBar(6);
        settle();
        EXPECT_EQ(tovtest::structureFaults(w->document), "");
        // The window draws what it now shows.
        EXPECT_FALSE(w->window()->grab().isNull());
        if (!c.pasted) {
            EXPECT_EQ(w->dump(), before);
            EXPECT_FALSE(undo.canUndo());
            continue;
        }
        EXPECT_NE(w->dump(), before);
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        settle();
        EXPECT_EQ(w->dump(), before);
    }
}

TEST_F(BarRangeTest, InsertBarsAsksForOneTo200AndRemembersTheLastNumber) {
    open(song(9));
    w->clickBar(5);
    TOVCreateNewBarsWindowController* sheet = w->controller->createNewBarsWindowController();
    platform::MenuItem* insert = mainMenu->submenuWithTitle("Edit Bars")->itemWithTitle("Insert Bars…");
    ASSERT_NE(insert, nullptr);
    EXPECT_TRUE(w->controller->validateMenuItem(*insert));

    struct Step {
        const char* typed;
        bool create;
    };
    QString shown;
    std::vector<std::string> seen;
    whenShown(sheet, [&] {
        shown = sheet->textField()->text();
        for (const Step& s :
             {Step{"", false}, Step{"0", false}, Step{"201", false}, Step{"200", true}, Step{"8", true}}) {
            typeOnWindow(sheet->textField(), QString::fromLatin1(s.typed));
            EXPECT_EQ(sheet->buttonCreate()->isEnabled(), s.create) << s.typed;
        }
        EXPECT_EQ(sheet->buttonCreate()->text(), QStringLiteral("Create"));
        clickOn(sheet->buttonCreate());
    });
    ASSERT_TRUE(app.sendAction("requireCreateNewBars:", insert, w->window()));
    settle();
    EXPECT_EQ(shown, QStringLiteral("1"));
    EXPECT_EQ(w->document->maxBarNumber(), 35u + 8u);
    EXPECT_EQ(w->selected(), (TOVBarId{13, false}));
    for (std::uint64_t num = 6; num < 14; ++num) {
        EXPECT_TRUE(tovtest::findBar(w->document, num)->chordArray().empty());
    }

    // The next run starts with 8; the stepper stops at 200; Cancel inserts nothing.
    whenShown(sheet, [&] {
        shown = sheet->textField()->text();
        typeOnWindow(sheet->textField(), QStringLiteral("200"));
        clickOn(sheet->stepper().upButton());
        seen.push_back(sheet->textField()->text().toStdString());
        clickOn(sheet->cancelButton());
    });
    ASSERT_TRUE(app.sendAction("requireCreateNewBars:", insert, w->window()));
    EXPECT_EQ(shown, QStringLiteral("8"));
    EXPECT_EQ(seen, (std::vector<std::string>{"200"}));
    EXPECT_EQ(w->document->maxBarNumber(), 43u);

    // In a bar-range mode the item is off.
    w->controller->editBarsModeDidChange(Mode::Copy);
    EXPECT_FALSE(w->controller->validateMenuItem(*insert));
}

TEST_F(BarRangeTest, EachBarRangeEditIsOneUndoStepThatBringsBackTheSongAndTheSelectedBar) {
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const auto confirmRange = [this](Mode mode, std::uint64_t first, std::uint64_t last) {
        return [=, this] {
            answer = Alert::DefaultReturn;
            w->controller->editBarsModeDidChange(mode);
            w->clickBar(first);
            w->clickBar(last);
            w->controller->editBarsModeDidChange(Mode::Normal);
        };
    };
    const std::vector<Case> cases = {
        {"cut", confirmRange(Mode::Cut, 2, 4)},
        {"delete", confirmRange(Mode::Delete, 2, 4)},
        {"delete everything", confirmRange(Mode::Delete, 0, 35)},
        {"paste",
         [this] {
             TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
             whenShown(sheet, [sheet] { clickOn(sheet->acceptButton()); });
             w->controller->editBarsModeDidChange(Mode::Paste);
             w->clickBar(33);
         }},
        {"insert",
         [this] {
             TOVCreateNewBarsWindowController* sheet = w->controller->createNewBarsWindowController();
             whenShown(sheet, [sheet] {
                 typeOnWindow(sheet->textField(), QStringLiteral("6"));
                 clickOn(sheet->buttonCreate());
             });
             app.sendAction("requireCreateNewBars:",
                            mainMenu->submenuWithTitle("Edit Bars")->itemWithTitle("Insert Bars…"),
                            w->window());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(song(9));
        w->addChord(3, 0);
        w->addNote(9, 0, 2);
        copyBars(*w, 2, 3);
        w->controller->editBarsModeDidChange(Mode::Normal);
        w->clickBar(9);
        platform::UndoManager& undo = w->context->undoManager();
        settle();
        undo.removeAllActions();
        const std::string before = w->dump();
        const TOVBarId selectedBefore = w->selected();

        c.edit();
        settle();
        const std::string after = w->dump();
        const TOVBarId selectedAfter = w->selected();
        ASSERT_NE(after, before);
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        settle();
        EXPECT_EQ(w->dump(), before);
        EXPECT_EQ(w->selected(), selectedBefore);
        EXPECT_FALSE(undo.canUndo()) << "one step";
        undo.redo();
        settle();
        EXPECT_EQ(w->dump(), after);
        EXPECT_EQ(w->selected(), selectedAfter);
    }
}

TEST_F(BarRangeTest, AUserCopiesBarsInThePopUpsModeAndPastesThemTwiceTransposedThroughTheSheet) {
    open(song(9));
    w->addChord(0, 0);
    w->addNote(1, 0, 0);
    platform::Window* window = w->window();
    QComboBox* selector = w->controller->editBarModeSelector();
    const auto choose = [&](const char* entry) { chooseIn(selector, QString::fromLatin1(entry)); };
    // Answers the alert on the window with a click on its button.
    const auto answerWith = [&](const std::string& button) {
        platform::Alert* alert = platform::Alert::sheetOnWindow(window);
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert->messageBox()));
        EXPECT_EQ(alert->messageBox()->windowModality(), Qt::WindowModal);
        QAbstractButton* clicked = alert->buttonWithTitle(button);
        ASSERT_NE(clicked, nullptr);
        clickOn(clicked);
    };
    answer.reset(); // the alerts show

    choose("Copy Bars");
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Copy);
    w->clickBar(0);
    w->clickBar(1);
    {
        platform::Alert* alert = platform::Alert::sheetOnWindow(window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->informativeText(), "Copy bars from 1 to 2.");
    }
    answerWith("Copy");
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Paste);
    EXPECT_EQ(selector->currentText(), QStringLiteral("Paste Bars"));
    // The keys come back to the window once the alert has gone, also where no window manager hands them
    // back: Escape (the Normal item's shortcut) leaves Paste mode.
    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());

    TOVPasteSettingWindowController* sheet = w->controller->pasteSettingWindowController();
    whenShown(sheet, [&] {
        // Chords only is clicked and back to both; +2 and twice are chosen from their pop-ups.
        QAbstractButton* chordsOnly = sheet->typeMatrix()->button(1);
        QAbstractButton* both = sheet->typeMatrix()->button(0);
        clickRadio(chordsOnly);
        EXPECT_TRUE(chordsOnly->isChecked());
        clickRadio(both);
        EXPECT_TRUE(both->isChecked());
        chooseIn(sheet->transposeButton(), QStringLiteral("+2"));
        chooseIn(sheet->timesButton(), QStringLiteral("×2"));
        EXPECT_EQ(sheet->transposeButton()->currentData().toInt(), 2);
        EXPECT_EQ(sheet->timesButton()->currentData().toInt(), 2);
        clickOn(sheet->acceptButton());
    });
    w->clickBar(24);
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
    EXPECT_EQ(selector->currentText(), QStringLiteral("Normal"));
    for (std::uint64_t num : {24u, 26u}) {
        ASSERT_EQ(tovtest::findBar(w->document, num)->chordArray().size(), 1u);
        EXPECT_EQ(tovtest::findBar(w->document, num)->chordArray().front()->elemStep1(), 3);
        ASSERT_EQ(tovtest::findBar(w->document, num + 1)->noteArray().size(), 1u);
    }
    EXPECT_EQ(tovtest::findBar(w->document, 24)->keyType(), TOVSymbolKeySharp2);
    EXPECT_EQ(w->selected(), (TOVBarId{27, false}));
    EXPECT_FALSE(w->overlayShown());

    // Escape on the window leaves a bar-range mode.
    choose("Delete Bars");
    EXPECT_TRUE(w->overlayShown());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(w->editor().editBarsMode(), Mode::Normal);
    EXPECT_EQ(selector->currentText(), QStringLiteral("Normal"));
    EXPECT_FALSE(w->overlayShown());
}

} // namespace
