#pragma once

#include "platform/ui/Responder.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ApplicationMenuBar;
class Menu;
class View;
class ViewHost;
class WindowController;

// A top-level window: a document window, a panel (preferences, input windows, sheets), which never
// becomes the main window, or a palette, a panel that never becomes the key window either: showing it
// or clicking into it leaves the keyboard with the window that had it, so that keys and shortcuts go on
// reaching the document after a drag out of the palette. Every way the window closes (its close button,
// close(), performClose:, Escape where it closes the window, the end of a modal run by closing) goes through
// the one close event: the should-close handler may refuse, and the will-close handler then runs once.
// A panel or palette that goes away while no window has the keyboard (no window manager hands it on)
// gives it to the main window.
class Window : public QMainWindow, public Responder {
    Q_OBJECT
public:
    enum class Kind { Document, Panel, Palette };

    explicit Window(Kind kind = Kind::Document, QWidget* parent = nullptr);
    ~Window() override;

    Kind kind() const { return kind_; }
    bool canBecomeMain() const { return kind_ == Kind::Document; }
    bool isMainWindow() const;
    bool isKeyWindow() const;

    // Not owning; the controller owns the window.
    WindowController* windowController() const { return windowController_; }
    void setWindowController(WindowController* controller) { windowController_ = controller; }

    // Asked before the window closes; false keeps it open (it may close it later, after a sheet).
    void setShouldCloseHandler(std::function<bool()> handler) { shouldClose_ = std::move(handler); }
    // Runs once each time the window closes, however it closes.
    void setWillCloseHandler(std::function<void()> handler) { willClose_ = std::move(handler); }
    // Escape closes the window (the default for panels).
    bool closesOnEscape() const { return closesOnEscape_; }
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    // Closes the window as its close button does.
    void performClose();

    // The view that first gets keys and actions: the first responder of the view host that has (or last
    // had) the keyboard focus in the window, or null.
    View* firstResponderView() const;
    ViewHost* focusedViewHost() const;
    // Makes a view of one of the window's hosts the first responder (and gives its host the focus); null
    // makes the window itself the first responder, so that actions start at the window. False when the
    // view is not in the window or a responder refuses.
    bool makeFirstResponder(View* view);

    // --- Where the window opens ---
    // The user default that keeps the place the user moved the window to (empty: no place is kept). A
    // place is stored when the window, shown, stands more than a few points away from where it was put.
    const std::string& positionDefaultsKey() const { return positionKey_; }
    void setPositionDefaultsKey(std::string key) { positionKey_ = std::move(key); }
    // Puts the window, before it shows, at its own place: where the user last put it, else where it was
    // first put in this run, while that place can still be reached on a screen. There it stays, each time
    // it opens, unless it would cover `avoid` (screen coordinates, the part of the owner being worked on):
    // only then does it step aside, beside `owner` where a screen has room and never over `avoid` where that
    // can be helped (WindowPlacement::besideOwner); its own place is kept for the next time. Without a place
    // of its own the window goes beside `owner`. `largest` is the largest size (without the frame) the
    // window takes while it shows, when that is more than its size now: the place leaves room for it.
    // Without an owner and a usable place the window stays where it is and the answer is false.
    bool placeBeside(const QWidget* owner, const QRect& avoid, QSize largest = QSize());
    // Parts of this window that the windows working for it leave in sight where the room allows (its
    // message line): placeBeside keeps clear of those shown, as of the other windows working for the owner.
    void addPartKeptInSight(const QWidget* part);
    std::vector<QRect> partsKeptInSightOnScreen() const;
    // Moves the window, shown, as little as can be so that it lies wholly on the screen it covers most: done
    // as it shows (the window system's frame included), and by its owner after it made it larger. A
    // document window is left as it is.
    void keepOnScreen();

    // --- The window it works for ---
    // A panel or palette that works for a document window stays above that window, and above no other
    // program's, as a desktop's tool windows do: the window system is told that it belongs to (is transient
    // for) the window it serves. Null serves no window. A palette serves the main window (Application).
    void setServedWindow(const QWidget* served);
    const QWidget* servedWindow() const { return served_; }

    // --- Keys ---
    // The button that Return and Enter press when the control that has the keyboard does not take them (a
    // push button that has it presses itself); a disabled or hidden button is not pressed. None by default.
    QPushButton* defaultButton() const { return defaultButton_; }
    void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

    // Without a window manager no one hands the keyboard on when the window that had it goes away: a
    // moment later, when still no shown window has it, the preferred window (else the main window) takes it.
    static void giveKeyboardBackIfLost(Window* preferred);

    // Gives the window a menu bar built from the model.
    void setMenuModel(std::shared_ptr<Menu> model);
    ApplicationMenuBar* applicationMenuBar() const { return menuBar_; }

    // Answers performClose:.
    bool respondsToAction(const std::string& action) const override;
    void performAction(const std::string& action, MenuItem* sender) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Stores the window's place when the user has moved it away from where it was put.
    void rememberPosition();

    Kind kind_;
    WindowController* windowController_ = nullptr;
    std::function<bool()> shouldClose_;
    std::function<void()> willClose_;
    bool closesOnEscape_;
    bool closedSinceShown_ = false;
    ApplicationMenuBar* menuBar_ = nullptr;
    std::string positionKey_;
    // Tells the window system which window this one belongs to; `shown`: the window system may have
    // shown the window already.
    void applyServedWindow(bool shown);

    // Where the window was last put (or last stored); moves within a few points of it are the window
    // system's own adjustments, not the user's.
    std::optional<QPoint> placedAt_;
    // Where the window was first put in this run, its place until the user moves it.
    std::optional<QPoint> firstPlace_;
    QPointer<const QWidget> served_;
    std::vector<QPointer<const QWidget>> keptInSight_;
    // Since the window last showed: while the window system still frames and places it, each move is
    // checked to leave the window on its screen.
    QElapsedTimer shownAt_;
    QSize shownFrameExtent_;
    bool keepingOnScreen_ = false;
    QPointer<QPushButton> defaultButton_;
};

} // namespace platform
