/*
 * Runs the rhythm matrix as a modal tool panel over a document window: a bar box with previous and
 * next buttons, a box of unit radio buttons, the grid stacked over the staff preview, and Notes
 * Palette and Close buttons. showCustomDialog binds an editor, fits the grid to its current bar
 * and blocks in the application's modal loop until the panel closes, then returns which button
 * closed it. As the grid's delegate, the controller runs each request as an editor call inside
 * commit: a fresh undo group, the edit, a rebuild of the grid from the model, then
 * didFinishCommit. The grid's width sets the width of everything else through updateWindowSize.
 */
#include "input/TOVMatrixWindowController.h"

#include "input/TOVMatrixBarView.h"
#include "input/TOVMatrixInputEditor.h"
#include "input/TOVMatrixRhythmView.h"
#include "input/TOVMatrixView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVSymbolTypes.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

#include <QHBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Looks the English text up in the localized resources and wraps the result for Qt.
QString tr(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// The level that slashes and rests carry (they have no staff position), and the tuplet kinds.
constexpr std::int64_t kNoLevel = -1;
constexpr int kKindRest = 1;
constexpr int kKindSlash = 2;

// The window's rows from the top: the bar box, the unit box, the grid over the staff, the buttons.
constexpr int kMargin = 12;
constexpr int kBoxHeight = 58;
constexpr int kBarBoxWidth = 300;
constexpr int kUnitBoxWidth = 460;
constexpr double kGridHeight = 100.0;
constexpr double kStaffHeight = 70.0;
constexpr int kButtonHeight = 32;
// Worked: 12 + 2 * 58 + 2 * 12 = 152, so the panel starts 12 below the unit box, which spans 82 to
// 140. The buttons then sit at 152 + 170 + 12 = 334, and the window is 334 + 32 + 12 = 378 high.
constexpr int kPanelTop = kMargin + 2 * kBoxHeight + 2 * kMargin;
constexpr int kButtonsTop = kPanelTop + static_cast<int>(kGridHeight + kStaffHeight) + kMargin;
constexpr int kWindowHeight = kButtonsTop + kButtonHeight + kMargin;

// The buttons take no keyboard focus and are not auto-default buttons, so focus stays off them.
QPushButton* makeButton(QWidget* parent, const char* title, const char* name) {
    auto* button = new QPushButton(tr(title), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The grid fills the top 100 units of the matrix view and the staff preview fills the 70 below it;
// both start at the least grid width and later follow the grid's width.
TOVMatrixWindowController::TOVMatrixWindowController()
    : platform::WindowController(std::make_unique<platform::Window>(platform::Window::Kind::Panel)),
      matrixView_(
          std::make_shared<TOVMatrixView>(platform::Rect(0, 0, kLeastGridWidth, kGridHeight + kStaffHeight))),
      rhythmView_(std::make_shared<TOVMatrixRhythmView>(platform::Rect(0, 0, kLeastGridWidth, kGridHeight))),
      barView_(
          std::make_shared<TOVMatrixBarView>(platform::Rect(0, kGridHeight, kLeastGridWidth, kStaffHeight))) {
    platform::Window* panel = window();
    panel->setObjectName(QStringLiteral("TOVMatrixWindowController"));
    panel->setPositionDefaultsKey("matrixWindowPosition");
    panel->setWindowTitle(tr("Rhythm Matrix"));
    // A tool window of the document window it writes into (showCustomDialog), kept above that window.
    panel->setWindowFlags(Qt::Tool);
    // Every child is placed by absolute geometry inside this widget; only the two boxes lay out
    // their own rows.
    content_ = new QWidget;

    boxBarNumber_ = new QGroupBox(tr("Bar"), content_);
    boxBarNumber_->setObjectName(QStringLiteral("boxBarNumber"));
    auto* barRow = new QHBoxLayout(boxBarNumber_);
    buttonPrevBar_ = makeButton(boxBarNumber_, "Previous Bar", "buttonPrevBar");
    barNumberLabel_ = new QLabel(boxBarNumber_);
    barNumberLabel_->setObjectName(QStringLiteral("barNumber"));
    barNumberLabel_->setAlignment(Qt::AlignCenter);
    barNumberLabel_->setMinimumWidth(48);
    buttonNextBar_ = makeButton(boxBarNumber_, "Next Bar", "buttonNextBar");
    barRow->addWidget(buttonPrevBar_);
    barRow->addWidget(barNumberLabel_, 1);
    barRow->addWidget(buttonNextBar_);
    boxBarNumber_->setGeometry(0, kMargin, kBarBoxWidth, kBoxHeight);

    boxRhythmUnit_ = new QGroupBox(tr("Rhythm Unit"), content_);
    boxRhythmUnit_->setObjectName(QStringLiteral("boxRhythmUnit"));
    auto* unitRow = new QHBoxLayout(boxRhythmUnit_);
    rhythmUnitMatrix_ = new QButtonGroup(content_);
    // Each radio button's id is the grid's unit value, so checkedId() can be passed to the grid
    // unchanged.
    const std::array<std::pair<int, const char*>, 4> units = {
        {{TOVMatrixRhythmView::Unit16th, "16th"},
         {TOVMatrixRhythmView::Unit32nd, "32nd"},
         {TOVMatrixRhythmView::UnitTriplet, "Triplet"},
         {TOVMatrixRhythmView::UnitSextuplet, "Sextuplet"}}};
    for (const auto& [tag, title] : units) {
        auto* cell = new QRadioButton(tr(title), boxRhythmUnit_);
        cell->setObjectName(QStringLiteral("unit%1").arg(tag));
        cell->setFocusPolicy(Qt::NoFocus);
        rhythmUnitMatrix_->addButton(cell, tag);
        unitRow->addWidget(cell);
    }
    // Kept so that it can be enabled or disabled according to the bar's time signature.
    rhythmUnitSextuplet_ =
        qobject_cast<QRadioButton*>(rhythmUnitMatrix_->button(TOVMatrixRhythmView::UnitSextuplet));
    // Chosen only here, so that the user's unit stays from one run to the next.
    rhythmUnitMatrix_->button(TOVMatrixRhythmView::Unit16th)->setChecked(true);
    boxRhythmUnit_->setGeometry(0, kMargin + kBoxHeight + kMargin, kUnitBoxWidth, kBoxHeight);

    matrixHost_ = new platform::ViewHost(content_);
    matrixHost_->setObjectName(QStringLiteral("matrixHost"));
    matrixHost_->setFocusPolicy(Qt::NoFocus);
    matrixView_->addSubview(rhythmView_);
    matrixView_->addSubview(barView_);
    matrixHost_->setRootView(matrixView_);
    matrixHost_->move(0, kPanelTop);

    buttonPaletteMode_ = makeButton(content_, "Notes Palette", "buttonPaletteMode");
    buttonClose_ = makeButton(content_, "Close", "buttonClose");
    panel->setCentralWidget(content_);

    // Set-up: the staff follows the grid, the grid reports here.
    barView_->setRhythmView(rhythmView_.get());
    rhythmView_->setBarView(barView_.get());
    rhythmView_->setDelegate(this);

    QObject::connect(buttonPrevBar_, &QPushButton::clicked, [this] { goPrevBar(); });
    QObject::connect(buttonNextBar_, &QPushButton::clicked, [this] { goNextBar(); });
    QObject::connect(buttonClose_, &QPushButton::clicked, [this] { close(); });
    QObject::connect(buttonPaletteMode_, &QPushButton::clicked, [this] { toPaletteMode(); });
    // Any click on a unit, even the one already chosen, reapplies the unit and resizes the window.
    QObject::connect(rhythmUnitMatrix_, &QButtonGroup::idClicked, [this](int) { rhythmUnitDidChange(); });
    // Escape closes the panel as Close does and leaves the result that showCustomDialog set.
    panel->setClosesOnEscape(true);
    panel->setWillCloseHandler([this] { windowWillClose(); });
    updateWindowSize();
}

TOVMatrixWindowController::~TOVMatrixWindowController() {
    // Detaches the close handler and the pointers between controller, grid and staff, so that none
    // of them points into this controller afterwards.
    if (window() != nullptr) {
        window()->setWillCloseHandler(nullptr);
    }
    rhythmView_->setDelegate(nullptr);
    rhythmView_->setBarView(nullptr);
    barView_->setRhythmView(nullptr);
}

bool TOVMatrixWindowController::isEighthBeatBar(const Bar* bar) {
    if (bar == nullptr) {
        return false;
    }
    // Relies on the time modes from 3/8 to 12/8 forming one contiguous range of values; a null bar
    // counts as not eighth-beat.
    const int mode = bar->timeMode();
    return mode >= TOVSymbolTime3_8 && mode <= TOVSymbolTime12_8;
}

int TOVMatrixWindowController::showCustomDialog(TOVMatrixInputEditor* editor) {
    platform::Application* application = platform::Application::shared();
    // With no editor, a dialog already running or no application, returns Close without showing
    // anything.
    if (editor == nullptr || running_ || application == nullptr) {
        return ResultClose;
    }
    result_ = ResultClose;
    // Always rebuilt from the editor's bar; without one the grid stays empty and takes no input.
    rhythmView_->setBar(nullptr);
    editor_ = editor;
    // The editor is told before its current bar is read.
    editor->matrixWindowWillStart();
    rhythmView_->setBar(editor->currentBar());
    // Runs before the unit is applied, so a sextuplet choice in a bar of eighth beats is first
    // replaced by 16th.
    updateEnableSextuplet();
    rhythmUnitDidChange();
    // Rebuilt here explicitly, since setting the same unit as last time rebuilds nothing.
    rhythmView_->updateAll();
    updateBarNumber();
    // Above the document window it writes into; at its own place unless it would cover the bar being
    // entered.
    window()->setServedWindow(editor->documentWindow());
    window()->placeBeside(editor->documentWindow(), editor->selectedBarAreaOnScreen());
    running_ = true;
    // Blocks until windowWillClose stops the loop; close and toPaletteMode set result_ before
    // closing, and Escape leaves the Close value set above.
    application->runModalForWindow(window());
    running_ = false;
    return result_;
}

void TOVMatrixWindowController::close() {
    // The result must be set before performClose, which ends the modal loop through
    // windowWillClose.
    result_ = ResultClose;
    window()->performClose();
}

void TOVMatrixWindowController::toPaletteMode() {
    result_ = ResultPaletteMode;
    window()->performClose();
}

void TOVMatrixWindowController::windowWillClose() {
    // Calls stopModal only while this panel's loop is running.
    if (platform::Application* application = platform::Application::shared();
        application != nullptr && running_) {
        application->stopModal();
    }
    if (editor_ != nullptr) {
        editor_->matrixWindowDidClose();
    }
    // With the editor dropped, navigation and delegate requests do nothing until the next
    // showCustomDialog.
    editor_ = nullptr;
}

void TOVMatrixWindowController::rhythmUnitDidChange() {
    // The grid's width depends on the unit, so the window is resized after the unit is set.
    rhythmView_->setRhythmUnit(rhythmUnitMatrix_->checkedId());
    updateWindowSize();
}

void TOVMatrixWindowController::takeCurrentBar() {
    // Called only after the editor has been checked to be set. The sextuplet check may change the
    // unit, and the resize refreshes the navigation buttons for the new bar.
    rhythmView_->setBar(editor_->currentBar());
    updateEnableSextuplet();
    updateWindowSize();
    updateBarNumber();
}

void TOVMatrixWindowController::goNextBar() {
    if (editor_ == nullptr || !editor_->canGoNextBar()) {
        return;
    }
    editor_->goNextBar();
    takeCurrentBar();
}

void TOVMatrixWindowController::goPrevBar() {
    if (editor_ == nullptr || !editor_->canGoPrevBar()) {
        return;
    }
    editor_->goPrevBar();
    takeCurrentBar();
}

void TOVMatrixWindowController::updateEnableSextuplet() {
    const bool eighthBeat = isEighthBeatBar(rhythmView_->bar());
    if (eighthBeat && rhythmUnitMatrix_->checkedId() == TOVMatrixRhythmView::UnitSextuplet) {
        // The sextuplet grid is not offered in eighth-beat time: the choice falls back to 16th and
        // is applied at once.
        rhythmUnitMatrix_->button(TOVMatrixRhythmView::Unit16th)->setChecked(true);
        rhythmUnitDidChange();
    }
    rhythmUnitSextuplet_->setEnabled(!eighthBeat);
}

void TOVMatrixWindowController::updateBarNumber() {
    // Without a bar the grid is empty, and so is the box (the editor counts such a bar as the first).
    const bool shown = editor_ != nullptr && editor_->currentBar() != nullptr;
    barNumberLabel_->setText(shown ? QString::number(editor_->currentBarNumber()) : QString());
}

void TOVMatrixWindowController::updateWindowSize() {
    const double w = rhythmView_->frame().width();
    barView_->setFrameSize({w, barView_->frame().height()});
    matrixView_->setFrameSize({w, matrixView_->frame().height()});
    // Worked: a grid 500 wide gives a window 600 wide, the matrix at x 50, the bar box at 150, the
    // unit box at 70 and Close at 600 - 24 - 140 = 436. A grid narrower than the least grid width
    // gets the fixed least window width instead.
    const double windowWidth = w < kLeastGridWidth ? kLeastWidth : w + 100.0;
    const auto centred = [windowWidth](double width) {
        return static_cast<int>(std::lround((windowWidth - width) * 0.5));
    };
    matrixHost_->move(centred(w), kPanelTop);
    boxBarNumber_->move(centred(kBarBoxWidth), boxBarNumber_->y());
    boxRhythmUnit_->move(centred(kUnitBoxWidth), boxRhythmUnit_->y());
    const int width = static_cast<int>(std::lround(windowWidth));
    const int buttonWidth = 140;
    buttonPaletteMode_->setGeometry(kMargin * 2, kButtonsTop, buttonWidth, kButtonHeight);
    buttonClose_->setGeometry(width - kMargin * 2 - buttonWidth, kButtonsTop, buttonWidth, kButtonHeight);
    content_->setFixedSize(width, kWindowHeight);
    window()->setFixedSize(width, kWindowHeight);
    matrixView_->setNeedsDisplay();
    // Every bar change and unit change passes through here, so the navigation buttons are
    // refreshed here.
    buttonNextBar_->setEnabled(editor_ != nullptr && editor_->canGoNextBar());
    buttonPrevBar_->setEnabled(editor_ != nullptr && editor_->canGoPrevBar());
}

void TOVMatrixWindowController::willStartCommit() {
    platform::UndoManager* undo = editor_ != nullptr ? editor_->undoManager() : nullptr;
    if (undo == nullptr) {
        return;
    }
    // Any group still open is closed first, so each gesture's edits form their own undo group.
    if (undo->groupingLevel() > 0) {
        undo->endUndoGrouping();
    }
    undo->beginUndoGrouping();
}

template <typename Operation>
void TOVMatrixWindowController::commit(Operation&& operation) {
    if (editor_ == nullptr) {
        return;
    }
    willStartCommit();
    // The grid is rebuilt only after the edit, from the changed model, which replaces the cells
    // the gesture used; the grid holds its own start cell until its commit ends.
    operation(*editor_);
    rhythmView_->updateAll();
    didFinishCommit();
}

void TOVMatrixWindowController::shouldInputSlashOnBarFromLength(Bar* bar, std::uint64_t from,
                                                                std::uint64_t length) {
    // Capturing by reference is enough, because commit runs the operation before it returns.
    commit([&](TOVMatrixInputEditor& e) { e.inputSlashOnBarFromLengthSelect(bar, from, length, false); });
}

void TOVMatrixWindowController::shouldInputRestOnBarFromLength(Bar* bar, std::uint64_t from,
                                                               std::uint64_t length) {
    commit([&](TOVMatrixInputEditor& e) { e.inputRestOnBarFromLengthSelect(bar, from, length, false); });
}

void TOVMatrixWindowController::shouldInputTripleSlashOnBarFromLength(Bar* bar, std::uint64_t from,
                                                                      std::uint64_t length) {
    commit([&](TOVMatrixInputEditor& e) {
        // Slashes and rests carry no level; the kind constant tells the editor which of the two to
        // enter.
        e.inputTripletOnBarFromLengthLevelKindSelect(bar, from, length, kNoLevel, kKindSlash, false);
    });
}

void TOVMatrixWindowController::shouldInputTripleRestOnBarFromLength(Bar* bar, std::uint64_t from,
                                                                     std::uint64_t length) {
    commit([&](TOVMatrixInputEditor& e) {
        e.inputTripletOnBarFromLengthLevelKindSelect(bar, from, length, kNoLevel, kKindRest, false);
    });
}

void TOVMatrixWindowController::shouldInputSextupleSlashOnBarFromLength(Bar* bar, std::uint64_t from,
                                                                        std::uint64_t length) {
    commit([&](TOVMatrixInputEditor& e) {
        e.inputSextupletOnBarFromLengthLevelKindSelect(bar, from, length, kNoLevel, kKindSlash, false);
    });
}

void TOVMatrixWindowController::shouldInputSextupleRestOnBarFromLength(Bar* bar, std::uint64_t from,
                                                                       std::uint64_t length) {
    commit([&](TOVMatrixInputEditor& e) {
        e.inputSextupletOnBarFromLengthLevelKindSelect(bar, from, length, kNoLevel, kKindRest, false);
    });
}

void TOVMatrixWindowController::shouldDeleteUnit(NoteUnit* unit) {
    commit([unit](TOVMatrixInputEditor& e) {
        // A null unit still opens an undo group and rebuilds the grid, but changes nothing.
        if (unit == nullptr) {
            return;
        }
        // A tuplet goes as a whole.
        if (unit->group() == NoteUnit::GroupTriplet || unit->group() == NoteUnit::GroupSextuplet) {
            e.deleteNote(unit->note());
        } else {
            e.deleteNoteUnit(unit);
        }
    });
}

void TOVMatrixWindowController::shouldConvertUnitToSlashOrRest(NoteUnit* unit) {
    commit([unit](TOVMatrixInputEditor& e) {
        if (unit == nullptr) {
            return;
        }
        // A unit of any other kind is left as it is.
        if (unit->kind() == NoteUnit::KindRest) {
            e.convertUnitToSlash(unit);
        } else if (unit->kind() == NoteUnit::KindSlash) {
            e.convertUnitToRest(unit);
        }
    });
}
