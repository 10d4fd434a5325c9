/*
 * A welcome panel that lists recently opened documents and offers New, Open and Open Recent. One
 * instance is shared: it is created hidden on first request under a mutex and deleted by
 * releaseSingletonInstance. showUp copies the document controller's recent list into the table,
 * centres the panel when it is hidden and shows it. A change of selection updates the Open Recent
 * button and the full-path label, both of which need exactly one selected row. Opening looks the
 * row up in the controller's current list, not the copy. Closing the panel, unless hide() does it,
 * quits when no document is open.
 */
#include "app/TOVStartUpWindowController.h"

#include "app/TOVAboutWindowController.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {

// Function-local statics exist from their first use, whatever order other files' static objects
// are set up in.
std::mutex& singletonLock() {
    static std::mutex lock;
    return lock;
}

// Returned by reference, so callers can both read and replace the shared pointer under the lock.
TOVStartUpWindowController*& singleton() {
    static TOVStartUpWindowController* instance = nullptr;
    return instance;
}

// Either the application or its document controller may be absent; every caller checks the result
// for null.
platform::DocumentController* sharedDocumentController() {
    platform::Application* application = platform::Application::shared();
    return application != nullptr ? application->documentController() : nullptr;
}

// With no document controller this answers a static empty vector that lives for the whole run, so
// callers still get a list to read.
const std::vector<std::filesystem::path>& currentRecentDocumentURLs() {
    static const std::vector<std::filesystem::path> none;
    const platform::DocumentController* controller = sharedDocumentController();
    return controller != nullptr ? controller->recentDocumentURLs() : none;
}

// Local helper: looks the English text up through platform::localized and turns it into a QString.
QString text(std::string_view english) {
    return QString::fromStdString(platform::localized(english));
}

} // namespace

// The lock covers both the check and the creation, so two callers cannot build two panels. The new
// panel is hidden at once and stays out of sight until showUp.
TOVStartUpWindowController* TOVStartUpWindowController::singletonInstance() {
    const std::lock_guard<std::mutex> guard(singletonLock());
    if (singleton() == nullptr) {
        singleton() = new TOVStartUpWindowController();
        singleton()->hide();
    }
    return singleton();
}

// Deleting a null pointer does nothing, so a second call, or a call before any panel exists, is
// harmless; the next singletonInstance builds a fresh panel.
void TOVStartUpWindowController::releaseSingletonInstance() {
    const std::lock_guard<std::mutex> guard(singletonLock());
    delete singleton();
    singleton() = nullptr;
}

TOVStartUpWindowController::TOVStartUpWindowController()
    : platform::WindowController(std::make_unique<platform::Window>(platform::Window::Kind::Panel)) {
    strVersionNumber_ = QString::fromUtf8(platform::shortVersionString.data(),
                                          static_cast<qsizetype>(platform::shortVersionString.size()));
    strCopyright_ = QString::fromUtf8(platform::copyrightString.data(),
                                      static_cast<qsizetype>(platform::copyrightString.size()));
    buildWindow();
}

TOVStartUpWindowController::~TOVStartUpWindowController() = default;

void TOVStartUpWindowController::buildWindow() {
    platform::Window* panel = window();
    // Without this handler, closing the panel would not reach windowDidClose, and closing with no
    // document open would leave the application running with no window.
    panel->setWindowTitle(text("Welcome to Tovrin"));
    // Escape hides the panel like its close button; neither ends the run while a document is open.
    panel->setWillCloseHandler([this] { windowDidClose(); });

    auto* content = new QWidget(panel);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Tovrin"), content);
    QFont titleFont = title->font();
    // The title is 1.8 times the default point size, in bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    auto* about = new QVBoxLayout();
    versionLabel_ = new QLabel(TOVAboutWindowController::versionText(), content);
    versionLabel_->setAlignment(Qt::AlignRight);
    copyrightLabel_ = new QLabel(strCopyright_, content);
    copyrightLabel_->setAlignment(Qt::AlignRight);
    about->addWidget(versionLabel_);
    about->addWidget(copyrightLabel_);
    header->addLayout(about);
    layout->addLayout(header);

    auto* recentTitle = new QLabel(text("Recent Documents"), content);
    layout->addWidget(recentTitle);

    // Two columns, file name and folder; it has no rows until reloadTable fills it from showUp.
    tableView_ = new QTableWidget(0, 2, content);
    tableView_->setHorizontalHeaderLabels({text("Name"), text("Folder")});
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->horizontalHeader()->resizeSection(0, 200);
    tableView_->verticalHeader()->hide();
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected, but the buttons and label act only on exactly one, through
    // singleSelectedRow.
    tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setShowGrid(false);
    tableView_->setAlternatingRowColors(true);
    tableView_->setWordWrap(false);
    // Every change of selection refreshes the Open Recent button and the path label together.
    QObject::connect(tableView_, &QTableWidget::itemSelectionChanged, tableView_,
                     [this] { tableViewAction(); });
    // A double click on a row (or Return on it) opens that song, as Open Recent does.
    QObject::connect(tableView_, &QTableWidget::activated, tableView_,
                     [this](const QModelIndex&) { openRecentUsedFile(); });
    layout->addWidget(tableView_, 1);

    fullPathLabel_ = new QLabel(content);
    fullPathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fullPathLabel_->setMinimumHeight(fullPathLabel_->fontMetrics().height());
    layout->addWidget(fullPathLabel_);

    auto* buttons = new QHBoxLayout();
    buttonNewFile_ = new QPushButton(text("New"), content);
    buttonOpenAnotherFile_ = new QPushButton(text("Open..."), content);
    buttonOpenRecentUsedFile_ = new QPushButton(text("Open Recent"), content);
    // Open Recent is drawn as the default button; it starts disabled until one row is picked.
    buttonOpenRecentUsedFile_->setDefault(true);
    QObject::connect(buttonNewFile_, &QPushButton::clicked, buttonNewFile_, [this] { createNew(); });
    QObject::connect(buttonOpenAnotherFile_, &QPushButton::clicked, buttonOpenAnotherFile_,
                     [this] { openAnotherFile(); });
    QObject::connect(buttonOpenRecentUsedFile_, &QPushButton::clicked, buttonOpenRecentUsedFile_,
                     [this] { openRecentUsedFile(); });
    buttons->addWidget(buttonNewFile_);
    buttons->addWidget(buttonOpenAnotherFile_);
    buttons->addStretch(1);
    buttons->addWidget(buttonOpenRecentUsedFile_);
    layout->addLayout(buttons);

    panel->setCentralWidget(content);
    panel->resize(560, 380);
    // The panel carries no menu bar; Quit still reaches the application from it, by the menus' own key.
    // (The standard Quit key comes from the platform theme: Qt's plain theme, which the offscreen platform
    // uses, has the Windows keyboard scheme, where it is empty.)
    auto* quit = new QAction(panel);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // A window shortcut: it fires only while the panel is the active window.
    quit->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(quit, &QAction::triggered, panel, [] {
        platform::Application* application = platform::Application::shared();
        // The terminate: action goes through the application first; when there is no application
        // object or nothing handles the action, the event loop is asked to quit directly.
        if (application == nullptr || !application->sendAction("terminate:")) {
            QCoreApplication::quit();
        }
    });
    panel->addAction(quit);
    // Run once here with an empty table, leaving Open Recent disabled and the path label blank.
    updateButton();
    updateFullPathLabel();
}

void TOVStartUpWindowController::reloadTable() {
    // Signals are blocked while the table is rebuilt, so clearing the selection and replacing the
    // items does not call tableViewAction for each step; showUp updates the button and label
    // itself afterwards.
    const QSignalBlocker blocker(tableView_);
    tableView_->clearSelection();
    // The row count follows the list; each row gets fresh items, which the table owns. A path
    // "/music/songs/tune.tov" shows "tune.tov" under Name and "/music/songs" under Folder, and
    // both cells carry the whole path as tooltip.
    tableView_->setRowCount(static_cast<int>(recentFilesArray_.size()));
    for (std::size_t i = 0; i < recentFilesArray_.size(); ++i) {
        const std::filesystem::path& url = recentFilesArray_[i];
        auto* name = new QTableWidgetItem(QString::fromStdString(url.filename().string()));
        auto* folder = new QTableWidgetItem(QString::fromStdString(url.parent_path().string()));
        name->setToolTip(QString::fromStdString(url.string()));
        folder->setToolTip(name->toolTip());
        tableView_->setItem(static_cast<int>(i), 0, name);
        tableView_->setItem(static_cast<int>(i), 1, folder);
    }
}

void TOVStartUpWindowController::showUp() {
    // A copy: the table shows the list as it is now, and later changes to the controller's list
    // appear only at the next showUp.
    recentFilesArray_ = currentRecentDocumentURLs();
    reloadTable();
    updateButton();
    updateFullPathLabel();
    // In the middle of the screen each time it opens: not where the window system would put it next, such
    // as where the last song window stood.
    platform::Window* panel = window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Centred only while hidden: a panel already on screen stays where it is. The frame geometry
    // includes the window decoration, so the whole frame lands in the middle of the available
    // area.
    if (panel->isHidden() && screen != nullptr) {
        QRect frame = panel->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    showWindow();
}

void TOVStartUpWindowController::hide() {
    // hiding_ marks a hide made by the program, so windowDidClose, reached through the close
    // handler, does not take it for the user closing the panel and quit.
    hiding_ = true;
    window()->hide();
    hiding_ = false;
}

void TOVStartUpWindowController::windowDidClose() {
    // Hides made by hide() never quit.
    if (hiding_) {
        return;
    }
    // No dock keeps the application running without windows: closing the panel while no document is
    // open ends the run.
    const platform::DocumentController* controller = sharedDocumentController();
    // Also quits when there is no document controller at all.
    if (controller == nullptr || controller->documents().empty()) {
        QCoreApplication::quit();
    }
}

void TOVStartUpWindowController::createNew() {
    if (platform::DocumentController* controller = sharedDocumentController()) {
        controller->newDocument();
    }
}

void TOVStartUpWindowController::openAnotherFile() {
    if (platform::DocumentController* controller = sharedDocumentController()) {
        controller->openDocument();
    }
}

// A row only when exactly one row is selected; none or several give nullopt, which switches Open
// Recent off and blanks the path label.
std::optional<int> TOVStartUpWindowController::singleSelectedRow() const {
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        return std::nullopt;
    }
    return rows.front().row();
}

void TOVStartUpWindowController::openRecentUsedFile() {
    const std::optional<int> row = singleSelectedRow();
    if (!row) {
        return;
    }
    // The list may have changed since the panel was shown; the row is looked up in the current one.
    const std::vector<std::filesystem::path> recent = currentRecentDocumentURLs();
    platform::DocumentController* controller = sharedDocumentController();
    // The bounds check covers a list that shrank: if the table showed five rows and the list now
    // holds three, picking the fifth row opens nothing.
    if (controller == nullptr || *row < 0 || static_cast<std::size_t>(*row) >= recent.size()) {
        return;
    }
    controller->openDocumentWithContentsOfURL(recent[static_cast<std::size_t>(*row)], true);
}

// The one handler of selection changes, also used by buildWindow and showUp.
void TOVStartUpWindowController::tableViewAction() {
    updateButton();
    updateFullPathLabel();
}

void TOVStartUpWindowController::updateButton() {
    buttonOpenRecentUsedFile_->setEnabled(singleSelectedRow().has_value());
}

void TOVStartUpWindowController::updateFullPathLabel() {
    // Cleared first, so a lost or ambiguous selection leaves the label empty.
    selectedURLString_.reset();
    if (const std::optional<int> row = singleSelectedRow()) {
        // Read from the current list rather than the copy the table shows, so the label names what
        // Open Recent would open.
        const std::vector<std::filesystem::path>& recent = currentRecentDocumentURLs();
        if (*row >= 0 && static_cast<std::size_t>(*row) < recent.size()) {
            selectedURLString_ = QString::fromStdString(recent[static_cast<std::size_t>(*row)].string());
        }
    }
    fullPathLabel_->setText(selectedURLString_.value_or(QString()));
}
