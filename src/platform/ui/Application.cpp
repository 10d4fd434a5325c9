/*
 * Keeps one process-wide Application that tracks every registered window, the main window and the
 * palettes serving it, and routes actions and menu validation along a responder chain built for
 * each window. Windows report becoming key and closing through windowDidBecomeKey and
 * windowDidClose, which move or hide palettes and abort modal runs whose window is gone. Each
 * modal run is a ModalRun on the stack of runModalForWindow, listed in modalRuns_ while its own
 * QEventLoop spins; stopModalWithCode and modalWindow act on the innermost run not yet stopped. An
 * event filter on the whole application validates key equivalents before Qt resolves shortcuts.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform {

namespace {
// Set by the constructor and cleared by the destructor only while it still names the object being
// destroyed, so shared() answers null before construction and after destruction.
Application* sharedApplication = nullptr;

// A function-local static, so the list exists for registerWindow even before any Application is
// built; it does not own the windows, and entries stay until unregisterWindow drops them.
std::vector<Window*>& allWindows() {
    static std::vector<Window*> windows;
    return windows;
}
} // namespace

// The QPointer turns null if the window is destroyed during the run; stopped keeps a later stop or
// close from exiting the loop twice or overwriting the code already set.
struct Application::ModalRun {
    QPointer<Window> window;
    QEventLoop loop;
    int code = ModalResponseStop;
    bool stopped = false;
};

Application::Application() {
    // QApplication must already exist, and only one Application may exist at a time.
    assert(sharedApplication == nullptr && QApplication::instance() != nullptr);
    sharedApplication = this;
    // Filtering on qApp shows this object every event of every object, which the ShortcutOverride
    // handling below needs.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Activation during launch, or while a modal window holds the input, opens nothing.
        if (state == Qt::ApplicationActive && launched_ && modalRuns_.empty()) {
            reopen();
        }
    });
}

Application::~Application() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    if (sharedApplication == this) {
        sharedApplication = nullptr;
    }
}

Application* Application::shared() {
    return sharedApplication;
}

void Application::finishLaunching() {
    if (delegate_ != nullptr) {
        delegate_->applicationWillFinishLaunching();
    }
    // Same rule as reopen: a controller, no documents yet, and a delegate that is absent or
    // agrees.
    if (documentController_ != nullptr && documentController_->documents().empty() &&
        (delegate_ == nullptr || delegate_->applicationShouldOpenUntitledFile())) {
        documentController_->newDocument();
    }
    // Set before the did-finish hook, so an activation from then on may lead to reopen.
    launched_ = true;
    if (delegate_ != nullptr) {
        delegate_->applicationDidFinishLaunching();
    }
}

int Application::run() {
    finishLaunching();
    UndoManager::mainLoopWillStart();
    return QApplication::exec();
}

bool Application::hasVisibleWindows() const {
    return std::any_of(allWindows().begin(), allWindows().end(),
                       [](const Window* w) { return w->isVisible(); });
}

// The delegate may veto first and is told whether any window is visible; e.g. one hidden document
// window gives visible false, but with a document still open nothing new opens.
void Application::reopen() {
    const bool visible = hasVisibleWindows();
    if (delegate_ != nullptr && !delegate_->applicationShouldHandleReopen(visible)) {
        return;
    }
    if (!visible && documentController_ != nullptr && documentController_->documents().empty() &&
        (delegate_ == nullptr || delegate_->applicationShouldOpenUntitledFile())) {
        documentController_->newDocument();
    }
}

Window* Application::keyWindow() const {
    // Null when no window is active or the active one is not a Window, such as a plain QWidget
    // dialog.
    return qobject_cast<Window*>(QApplication::activeWindow());
}

const std::vector<Window*>& Application::windows() const {
    return allWindows();
}

void Application::registerWindow(Window* window) {
    allWindows().push_back(window);
}

void Application::unregisterWindow(Window* window) {
    auto& windows = allWindows();
    // Erase-remove drops every copy, so a window registered twice is gone after one call.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void Application::windowDidBecomeKey(Window* window) {
    // Panels and other windows that cannot become main leave the main window and the palettes as
    // they were.
    if (window == nullptr || !window->canBecomeMain()) {
        return;
    }
    mainWindow_ = window;
    for (Window* each : allWindows()) {
        if (each->kind() == Window::Kind::Palette) {
            each->setServedWindow(window);
        }
    }
    // The waiting list is emptied before any palette shows, so a windowDidBecomeKey reached while
    // showing finds nothing to show twice; palettes destroyed while waiting are skipped.
    for (const QPointer<Window>& palette : std::exchange(palettesAwaitingDocument_, {})) {
        if (palette != nullptr) {
            palette->show();
        }
    }
}

void Application::windowDidClose(Window* window) {
    if (mainWindow_ == window) {
        mainWindow_ = nullptr;
    }
    if (window != nullptr && window->kind() == Window::Kind::Document) {
        // The palettes serve another document window still open; without one they would stand over an
        // empty screen (or over the start-up panel), serving nothing.
        Window* another = nullptr;
        for (Window* each : allWindows()) {
            // Only visible document windows count: a hidden one left open does not keep the
            // palettes up.
            if (each != window && each->kind() == Window::Kind::Document && each->isVisible()) {
                another = each;
                break;
            }
        }
        for (Window* each : allWindows()) {
            if (each->kind() != Window::Kind::Palette) {
                continue;
            }
            // With another document window, only palettes serving the closed one move to it;
            // without one, only visible palettes are remembered, so hidden ones stay hidden when a
            // document returns.
            if (another != nullptr) {
                if (each->servedWindow() == window) {
                    each->setServedWindow(another);
                }
            } else if (each->isVisible()) {
                palettesAwaitingDocument_.emplace_back(each);
                each->hide();
            }
        }
    }
    // A run whose window closed without stopping it would wait for a window that is gone.
    for (ModalRun* run : modalRuns_) {
        // A run already stopped by stopModalWithCode keeps its code even if its window closes
        // afterwards.
        if (run->window == window && !run->stopped) {
            run->stopped = true;
            run->code = ModalResponseAbort;
            run->loop.exit();
        }
    }
}

int Application::runModalForWindow(Window* window) {
    if (window == nullptr) {
        return ModalResponseAbort;
    }
    ModalRun run;
    run.window = window;
    // The window that had the keyboard gets it back when the run is over, as after a sheet.
    const QPointer<Window> before = keyWindow() != window ? keyWindow() : nullptr;
    // Qt ignores a modality change on a window that is already visible, so it is hidden first and
    // shown again below.
    if (window->isVisible() && window->windowModality() != Qt::ApplicationModal) {
        window->hide();
    }
    window->setWindowModality(Qt::ApplicationModal);
    // Listed before show, so a stop or close arriving while the window shows or activates finds
    // this run.
    modalRuns_.push_back(&run);
    window->show();
    window->raise();
    window->activateWindow();
    {
        UndoManager::NestedEventLoopScope nested;
        // If the run was stopped during show, exec is skipped: the exit came before the loop ran
        // and would be lost, leaving the loop running with nothing to end it.
        if (!run.stopped) {
            run.loop.exec(QEventLoop::DialogExec);
        }
    }
    // Nested runs started inside this one have already removed their own records.
    modalRuns_.erase(std::remove(modalRuns_.begin(), modalRuns_.end(), &run), modalRuns_.end());
    // Modality and keyboard are put back only when the window still exists and was hidden; a
    // window left showing stays application-modal.
    if (run.window != nullptr && !run.window->isVisible()) {
        run.window->setWindowModality(Qt::NonModal);
        // Without a window manager to hand the keyboard on it would go nowhere: Ctrl+S and the arrow keys
        // would reach no window.
        if (before != nullptr) {
            Window::giveKeyboardBackIfLost(before);
        }
    }
    return run.code;
}

int Application::runModalSheetForWindow(Window* sheet, Window* parent) {
    if (sheet == nullptr) {
        return ModalResponseAbort;
    }
    if (parent == nullptr) {
        return runModalForWindow(sheet);
    }
    // The sheet hangs from its parent only while it runs: it belongs to its controller, and a parent
    // that went away would otherwise take it along.
    QWidget* const oldParent = sheet->parentWidget();
    const Qt::WindowFlags oldFlags = sheet->windowFlags();
    if (sheet->isVisible()) {
        sheet->hide();
    }
    // Setting the parent hides the widget; the Sheet and Dialog flags keep it a top-level window
    // that moves with its parent.
    sheet->setParent(parent, Qt::Sheet | Qt::Dialog);
    // The sheet drops from under the window's toolbar: panels that float over the toolbar, such as the
    // hint panel, would otherwise hide the sheet's question.
    const QRect area = parent->geometry();
    const int below = parent->centralWidget() != nullptr ? parent->centralWidget()->y() : 0;
    // Centred on the parent, top edge at the central widget: parent at (100, 50), 800 wide, sheet
    // 400 wide, central widget at y 30 gives (300, 80).
    sheet->move(area.x() + (area.width() - sheet->width()) / 2, area.y() + below);
    // The nested loop may destroy the sheet or its parent, so both are watched through QPointers.
    const QPointer<Window> running = sheet;
    const QPointer<Window> owner = parent;
    const int code = runModalForWindow(sheet);
    if (running != nullptr) {
        running->hide();
        // Restores the parent and flags it had before, leaving it hidden.
        running->setParent(oldParent, oldFlags);
    }
    // The keys go back to the window the sheet hung from, as they went to it before the sheet: a sheet
    // put away after its run would otherwise keep the keyboard while hidden.
    if (owner != nullptr && owner->isVisible()) {
        owner->activateWindow();
    }
    return code;
}

void Application::stopModalWithCode(int code) {
    // Searches from the innermost run and skips stopped ones: with run A holding nested run B, a
    // first call stops B and a second in the same event stops A. Each loop exits only when control
    // returns to its exec.
    for (auto it = modalRuns_.rbegin(); it != modalRuns_.rend(); ++it) {
        if (!(*it)->stopped) {
            (*it)->stopped = true;
            (*it)->code = code;
            (*it)->loop.exit();
            return;
        }
    }
}

Window* Application::modalWindow() const {
    for (auto it = modalRuns_.rbegin(); it != modalRuns_.rend(); ++it) {
        if (!(*it)->stopped) {
            // Can be null when the run's window was destroyed.
            return (*it)->window;
        }
    }
    return nullptr;
}

void Application::performDeferred(std::function<void()> call) {
    MainLoop::defer(std::move(call));
}

// Named window first, then the key window, then the main window.
Window* Application::windowForAction(Window* window) const {
    if (window != nullptr) {
        return window;
    }
    if (Window* key = keyWindow()) {
        return key;
    }
    return mainWindow_;
}

void Application::appendWindowChain(Window* window, std::vector<Responder*>& chain) const {
    for (View* view = window->firstResponderView(); view != nullptr; view = view->superview()) {
        chain.push_back(view);
    }
    chain.push_back(window);
    if (WindowController* controller = window->windowController()) {
        chain.push_back(controller);
        if (Document* document = controller->document()) {
            chain.push_back(document);
        }
    }
}

std::vector<Responder*> Application::responderChain(Window* window) const {
    std::vector<Responder*> chain;
    window = windowForAction(window);
    if (window != nullptr) {
        appendWindowChain(window, chain);
    }
    // Added only when distinct, so from a palette that is key the chain is the palette's, then the
    // main window's, with no responder listed twice from the same window.
    if (mainWindow_ != nullptr && mainWindow_ != window) {
        appendWindowChain(mainWindow_, chain);
    }
    if (documentController_ != nullptr) {
        chain.push_back(documentController_);
    }
    if (delegate_ != nullptr) {
        chain.push_back(delegate_);
    }
    return chain;
}

Responder* Application::targetForAction(const std::string& action, Window* window) const {
    if (action.empty()) {
        return nullptr;
    }
    for (Responder* responder : responderChain(window)) {
        if (responder->respondsToAction(action)) {
            return responder;
        }
    }
    return nullptr;
}

bool Application::sendAction(const std::string& action, MenuItem* sender, Window* window) {
    // An explicit target on the sender bypasses the chain and is not asked respondsToAction.
    Responder* target =
        sender != nullptr && sender->target() != nullptr ? sender->target() : targetForAction(action, window);
    if (target == nullptr) {
        return false;
    }
    target->performAction(action, sender);
    return true;
}

bool Application::validateMenuItem(MenuItem& item, Window* window) {
    // Separators are always disabled and their state is not touched.
    if (item.isSeparatorItem()) {
        return false;
    }
    const Menu* menu = item.menu();
    if (menu != nullptr && !menu->autoenablesItems()) {
        return item.isEnabled();
    }
    bool enabled = false;
    // Items that open submenus are enabled whatever the chain answers.
    if (item.hasSubmenu()) {
        enabled = true;
    } else if (Responder* target =
                   item.target() != nullptr ? item.target() : targetForAction(item.action(), window)) {
        enabled = target->validateMenuItem(item);
    }
    item.setEnabled(enabled);
    return enabled;
}

bool Application::performMenuItem(MenuItem& item, Window* window) {
    if (!validateMenuItem(item, window)) {
        return false;
    }
    return sendAction(item.action(), &item, window);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // A key equivalent is validated before Qt looks for the shortcut, so a disabled item does not fire.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        // Only events inside a Window that has an application menu bar are handled; others pass
        // through untouched.
        auto* window = qobject_cast<Window*>(static_cast<QWidget*>(watched)->window());
        if (window != nullptr && window->applicationMenuBar() != nullptr) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The answer is ignored and the event is never consumed: validation only writes the
            // enabled state onto the QAction, which Qt then honours when matching the shortcut.
            window->applicationMenuBar()->validateKeyEquivalent(QKeySequence(key->keyCombination()));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
