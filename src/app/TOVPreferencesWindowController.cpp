#include "app/TOVPreferencesWindowController.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPreferencesColorViewController.h"
#include "app/TOVPreferencesGeneralViewController.h"
#include "app/TOVPreferencesNotationViewController.h"
#include "app/TOVWindowController.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <mutex>

namespace {

std::mutex& singletonLock() {
    static std::mutex lock;
    return lock;
}

TOVPreferencesWindowController*& singleton() {
    static TOVPreferencesWindowController* instance = nullptr;
    return instance;
}

} // namespace

TOVPreferencesWindowController* TOVPreferencesWindowController::singletonInstance() {
    const std::lock_guard<std::mutex> guard(singletonLock());
    if (singleton() == nullptr) {
        singleton() = new TOVPreferencesWindowController();
    }
    return singleton();
}

void TOVPreferencesWindowController::releaseSingletonInstance() {
    const std::lock_guard<std::mutex> guard(singletonLock());
    delete singleton();
    singleton() = nullptr;
}

TOVPreferencesWindowController::TOVPreferencesWindowController()
    : platform::WindowController(std::make_unique<platform::Window>(platform::Window::Kind::Panel)) {
    platform::Window* panel = window();
    panel->setPositionDefaultsKey("preferencesWindowPosition");
    toolbar_ = new QToolBar(panel);
    toolbar_->setObjectName(QStringLiteral("preferencesToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->toggleViewAction()->setEnabled(false);
    panel->addToolBar(toolbar_);
    auto* items = new QActionGroup(toolbar_);
    int tag = 0;
    for (const char* label : {"General", "Color", "Notation"}) {
        QAction* item = toolbar_->addAction(QString::fromStdString(platform::localized(label)));
        item->setData(tag++);
        item->setCheckable(true);
        items->addAction(item);
        QObject::connect(item, &QAction::triggered, toolbar_, [this, item] { toolbarItemSelected(item); });
    }
    mainView_ = new QWidget(panel);
    mainView_->setObjectName(QStringLiteral("mainView"));
    panel->setCentralWidget(mainView_);
    general_ = std::make_unique<TOVPreferencesGeneralViewController>(mainView_);
    color_ = std::make_unique<TOVPreferencesColorViewController>(mainView_);
    notation_ = std::make_unique<TOVPreferencesNotationViewController>(mainView_);
    for (QWidget* pane : {general_->view(), color_->view(), notation_->view()}) {
        pane->hide();
    }
    currentView_ = general_->view();
    title_ = toolbarItem(0)->text();
    toolbarItem(0)->setChecked(true);
    panel->setWindowTitle(title_);
    changeCategory(0);
    panel->hide();
}

TOVPreferencesWindowController::~TOVPreferencesWindowController() {
    // The panes' controls end their bindings with their widgets, which the window deletes; the notation
    // pane's own observations end with its controller.
    notation_.reset();
}

QAction* TOVPreferencesWindowController::toolbarItem(int tag) const {
    for (QAction* item : toolbar_->actions()) {
        if (item->data().toInt() == tag) {
            return item;
        }
    }
    return nullptr;
}

void TOVPreferencesWindowController::toolbarItemSelected(QAction* sender) {
    int index = 0;
    if (sender != nullptr && sender->data().isValid()) {
        title_ = sender->text();
        index = sender->data().toInt();
        window()->setWindowTitle(title_);
    }
    changeCategory(index);
}

void TOVPreferencesWindowController::changeCategory(int index) {
    platform::Window* panel = window();
    currentView_->hide();
    switch (index) {
    case 0:
        currentView_ = general_->view();
        break;
    case 1:
        currentView_ = color_->view();
        break;
    case 2:
        currentView_ = notation_->view();
        break;
    default:
        break;
    }
    if (QAction* item = toolbarItem(index)) {
        item->setChecked(true);
    }
    // The pane's size plus what the window adds around the content (the toolbar); the top left corner
    // stays, so the window grows or shrinks at its bottom edge.
    const QRect frame = panel->geometry();
    // Before the window was first laid out, the toolbar is all there is around the content.
    const int around =
        panel->isVisible() ? frame.height() - mainView_->height() : toolbar_->sizeHint().height();
    const QSize size(currentView_->width(), currentView_->height() + around);
    panel->setFixedSize(size);
    // A larger pane that would reach past the screen's bottom edge moves the window up onto it.
    panel->keepOnScreen();
    currentView_->move(0, 0);
    currentView_->show();
}

void TOVPreferencesWindowController::showUp() {
    platform::Window* panel = window();
    if (!panel->isVisible()) {
        // Beside the song in front, clear of its selected bar, so that a change shows on the page at once;
        // or where the user last put the window.
        const platform::Application* application = platform::Application::shared();
        const platform::Window* front = application != nullptr ? application->mainWindow() : nullptr;
        const auto* controller =
            front != nullptr ? dynamic_cast<const TOVWindowController*>(front->windowController()) : nullptr;
        const QRect selectedBar = controller != nullptr && controller->editorController() != nullptr
                                      ? controller->editorController()->selectedBarAreaOnScreen()
                                      : QRect();
        const bool placed =
            panel->placeBeside(front != nullptr && front->isVisible() ? front : nullptr, selectedBar);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!placed && screen != nullptr) {
            // No song open: near the top of the screen.
            const QRect room = screen->availableGeometry();
            panel->move(room.center().x() - panel->width() / 2, room.top() + room.height() / 8);
        }
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}
