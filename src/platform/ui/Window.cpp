#include "platform/ui/Window.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

bool isPalette(const QWindow* window) {
    return window != nullptr && window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// A window system may still activate a palette (one that ignores the hint, or has no window manager):
// the activation then goes straight back to the window that had it.
void keepActivationOffPalettes() {
    static QPointer<QWindow> keyWindow;
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    if (!isPalette(QGuiApplication::focusWindow())) {
        keyWindow = QGuiApplication::focusWindow();
    }
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* now) {
        if (now == nullptr) {
            return;
        }
        if (!isPalette(now)) {
            keyWindow = now;
        } else if (keyWindow != nullptr && keyWindow->isVisible()) {
            keyWindow->requestActivate();
        }
    });
}

// How far the window system may shift a window it shows (to fit its frame) without that counting as a
// move by the user.
constexpr int kPlacementSlack = 4;

} // namespace

void Window::giveKeyboardBackIfLost(Window* preferred) {
    // Asked a moment after the window went away, when a window manager has had its say: one that hands the
    // keyboard on (and raises what it gives it to) is left to do so; without one the keyboard would go
    // nowhere, and the window preferred (or else the main window) takes it back.
    constexpr int kWindowSystemDelayMs = 150;
    // The check belongs to the application that asked: it never hands the keyboard about for a later one.
    QObject* asker = Application::shared() != nullptr ? static_cast<QObject*>(Application::shared()) : qApp;
    QTimer::singleShot(kWindowSystemDelayMs, asker, [preferred = QPointer<Window>(preferred)] {
        const QWindow* focus = QGuiApplication::focusWindow();
        if (focus != nullptr && focus->isVisible()) {
            return;
        }
        const Application* application = Application::shared();
        Window* target = preferred != nullptr
                             ? preferred.data()
                             : (application != nullptr ? application->mainWindow() : nullptr);
        if (target != nullptr && target->isVisible() && !target->isMinimized()) {
            target->activateWindow();
        }
    });
}

Window::Window(Kind kind, QWidget* parent)
    : QMainWindow(parent), kind_(kind), closesOnEscape_(kind == Kind::Panel) {
    if (kind == Kind::Palette) {
        // A utility window that the window system never activates, also not by a click.
        setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        keepActivationOffPalettes();
    }
    Application::registerWindow(this);
}

Window::~Window() {
    Application::unregisterWindow(this);
}

bool Window::isMainWindow() const {
    const Application* application = Application::shared();
    return application != nullptr && application->mainWindow() == this;
}

bool Window::isKeyWindow() const {
    return isActiveWindow();
}

void Window::performClose() {
    close();
}

ViewHost* Window::focusedViewHost() const {
    QWidget* focus = focusWidget();
    for (QWidget* widget = focus; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        if (auto* host = qobject_cast<ViewHost*>(widget)) {
            return host;
        }
    }
    return nullptr;
}

View* Window::firstResponderView() const {
    const ViewHost* host = focusedViewHost();
    return host != nullptr ? host->firstResponder() : nullptr;
}

bool Window::makeFirstResponder(View* view) {
    if (view == nullptr) {
        ViewHost* host = focusedViewHost();
        return host == nullptr || host->makeFirstResponder(nullptr);
    }
    ViewHost* host = view->host();
    if (host == nullptr || host->window() != this) {
        return false;
    }
    host->setFocus(Qt::OtherFocusReason);
    return host->makeFirstResponder(view);
}

bool Window::placeBeside(const QWidget* owner, const QRect& avoid, QSize largest) {
    const std::vector<QRect> screens = WindowPlacement::screenAreas();
    QSize size = frameGeometry().size();
    // Never shown, the window has no frame yet: the window system will give it one like the owner's.
    if (size == this->size() && owner != nullptr) {
        size += owner->frameGeometry().size() - owner->size();
    }
    if (largest.isValid()) {
        size += largest.expandedTo(this->size()) - this->size();
    }
    const auto reachable = [&](QPoint corner) {
        return WindowPlacement::isReachable(QRect(corner, size), screens);
    };
    // The window's own place: where the user put it, else where it was first put.
    std::optional<QPoint> own;
    if (!positionKey_.empty()) {
        // What the settings file holds is read as anything from outside: a place that is no place, or one
        // off every screen (a screen since removed), is not used.
        if (const std::optional<std::string> text = UserDefaults::standard().stringForKey(positionKey_)) {
            if (const std::optional<QPoint> saved = WindowPlacement::parsePosition(*text);
                saved && reachable(*saved)) {
                own = saved;
            }
        }
    }
    if (!own && firstPlace_ && reachable(*firstPlace_)) {
        own = firstPlace_;
    }
    // The other tool windows up (palettes, input windows) and the owner's parts always in sight (its
    // message line) are left uncovered where the room allows, as the part in use is.
    std::vector<QRect> others;
    if (Application* app = Application::shared()) {
        for (const Window* each : app->windows()) {
            if (each != this && each->isVisible() && each->servedWindow() != nullptr) {
                others.push_back(each->frameGeometry());
            }
        }
    }
    const auto* ownerWindow = owner != nullptr ? qobject_cast<const Window*>(owner->window()) : nullptr;
    const std::vector<QRect> keepClear =
        ownerWindow != nullptr ? ownerWindow->partsKeptInSightOnScreen() : std::vector<QRect>();
    const auto leavesClear = [&](QPoint corner) {
        const QRect frame(corner, size);
        const auto covers = [&frame](const QRect& part) { return frame.intersects(part); };
        return !frame.intersects(avoid) && std::none_of(keepClear.begin(), keepClear.end(), covers) &&
               std::none_of(others.begin(), others.end(), covers);
    };
    std::optional<QPoint> place;
    if (own && leavesClear(*own)) {
        place = own;
    } else if (owner != nullptr && !screens.empty()) {
        // Stepping aside (or the first time): the own place stays what it was, for the next time.
        place = WindowPlacement::besideOwner(size, owner->frameGeometry(), avoid, screens, others, keepClear);
    } else {
        place = own;
    }
    if (!place) {
        return false;
    }
    // Wholly on a screen: a place kept from a larger window, or one that only its top edge reaches.
    place = WindowPlacement::ontoScreen(QRect(*place, size), screens);
    move(*place);
    placedAt_ = *place;
    if (!firstPlace_) {
        firstPlace_ = *place;
    }
    return true;
}

void Window::addPartKeptInSight(const QWidget* part) {
    if (part != nullptr) {
        keptInSight_.emplace_back(part);
    }
}

std::vector<QRect> Window::partsKeptInSightOnScreen() const {
    std::vector<QRect> parts;
    for (const QPointer<const QWidget>& part : keptInSight_) {
        if (part != nullptr && part->isVisible()) {
            parts.emplace_back(part->mapToGlobal(QPoint(0, 0)), part->size());
        }
    }
    return parts;
}

void Window::keepOnScreen() {
    if (kind_ == Kind::Document || !isWindow() || !isVisible() || isMinimized() || keepingOnScreen_) {
        return;
    }
    const QRect frame = frameGeometry();
    const QPoint corner = WindowPlacement::ontoScreen(frame, WindowPlacement::screenAreas());
    if (corner == frame.topLeft()) {
        return;
    }
    // Not a place the user chose: it is not kept as one.
    keepingOnScreen_ = true;
    placedAt_ = corner;
    move(corner);
    keepingOnScreen_ = false;
}

void Window::setServedWindow(const QWidget* served) {
    const QWidget* top = served != nullptr ? served->window() : nullptr;
    served_ = top != this ? top : nullptr;
    applyServedWindow(true);
}

void Window::applyServedWindow(bool shown) {
    QWindow* handle = windowHandle();
    // Without a window of the system yet, it is told when the window shows.
    if (handle == nullptr) {
        return;
    }
    QWindow* owner = served_ != nullptr ? served_->windowHandle() : nullptr;
    if (handle->transientParent() == owner) {
        return;
    }
    handle->setTransientParent(owner);
    // A window system (X11) reads whom a window belongs to only when the window is shown: one already
    // shown is shown again, where it stands.
    if (shown && isVisible() && !isMinimized()) {
        hide();
        show();
    }
}

void Window::rememberPosition() {
    if (positionKey_.empty() || !isVisible()) {
        return;
    }
    const QPoint now = pos();
    if (placedAt_ && (now - *placedAt_).manhattanLength() <= kPlacementSlack) {
        return;
    }
    if (!placedAt_) {
        // Shown without being put anywhere: where it first stands is its starting place.
        placedAt_ = now;
        return;
    }
    placedAt_ = now;
    UserDefaults::standard().setString(positionKey_, WindowPlacement::positionText(now));
}

void Window::setMenuModel(std::shared_ptr<Menu> model) {
    delete menuBar_;
    menuBar_ = nullptr;
    if (model) {
        menuBar_ = new ApplicationMenuBar(std::move(model), *this);
    } else {
        setMenuBar(nullptr);
    }
}

bool Window::respondsToAction(const std::string& action) const {
    return action == "performClose:" || Responder::respondsToAction(action);
}

void Window::performAction(const std::string& action, MenuItem* sender) {
    if (action == "performClose:") {
        performClose();
        return;
    }
    Responder::performAction(action, sender);
}

void Window::closeEvent(QCloseEvent* event) {
    if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (closedSinceShown_) {
        return;
    }
    closedSinceShown_ = true;
    // A copy: the handler may replace itself or let the controller go.
    const std::function<void()> willClose = willClose_;
    if (willClose) {
        willClose();
    }
    if (Application* application = Application::shared()) {
        application->windowDidClose(this);
    }
}

void Window::showEvent(QShowEvent* event) {
    closedSinceShown_ = false;
    // Before the window system shows the window, so that it knows from the start whom it belongs to.
    applyServedWindow(false);
    QMainWindow::showEvent(event);
    shownAt_.start();
    shownFrameExtent_ = frameGeometry().size() - size();
    // Once the window system has had its say on the frame.
    QTimer::singleShot(0, this, [this] { keepOnScreen(); });
}

void Window::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && defaultButton_ != nullptr &&
        (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier) {
        // The control with the keyboard let the key through: a push button that has it presses itself, as in
        // a dialog; otherwise the default button is pressed.
        QPushButton* pressed = qobject_cast<QPushButton*>(focusWidget());
        if (pressed == nullptr || !pressed->isEnabled() || !pressed->isVisible()) {
            pressed = defaultButton_;
        }
        if (pressed->isEnabled() && pressed->isVisible()) {
            event->accept();
            pressed->click();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        (closesOnEscape_ ||
         (Application::shared() != nullptr && Application::shared()->modalWindow() == this))) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Window::changeEvent(QEvent* event) {
    // A palette that the window system activated all the same hands the activation straight back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && kind_ != Kind::Palette) {
        if (Application* application = Application::shared()) {
            application->windowDidBecomeKey(this);
        }
    }
    QMainWindow::changeEvent(event);
}

void Window::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A window minimised by the user keeps things as the window system leaves them.
    if (kind_ != Kind::Document && !event->spontaneous()) {
        giveKeyboardBackIfLost(nullptr);
    }
}

void Window::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // While the window system frames and places the window it has just shown (its own moves, not those
    // the program asks for).
    constexpr qint64 kSettlingMs = 1000;
    // Only a move that comes with a new frame is the window system's framing: a move by the user (or by
    // the program) leaves the window where it was put.
    if (event->spontaneous() && shownAt_.isValid() && !shownAt_.hasExpired(kSettlingMs) &&
        frameGeometry().size() - size() != shownFrameExtent_) {
        shownFrameExtent_ = frameGeometry().size() - size();
        keepOnScreen();
    }
    rememberPosition();
}

} // namespace platform
