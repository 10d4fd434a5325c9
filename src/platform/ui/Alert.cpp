/*
 * Shows alerts either as application-modal boxes or as sheets queued per window, built on
 * QMessageBox. Return codes count down from DefaultReturn by button index, and Escape maps to a
 * button titled Cancel or else to the second button. Sheets wait in a static map keyed by window,
 * and each window shows one at a time: its finish lambda pops it, runs its handler, then shows the
 * next. An optional answer hook can supply answers without any box, and a sheet's answer still
 * arrives after the event that began it.
 */
#include "platform/ui/Alert.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <deque>
#include <map>

namespace platform {

// Pairs a queued alert with its handler; the shared_ptr keeps the alert alive while it waits or
// shows.
struct Alert::Sheet {
    std::shared_ptr<Alert> alert;
    std::function<void(int)> handler;
};

namespace {
// Shared by the whole process: runModal and the sheets both ask it first, and an empty answer
// falls through to a real box.
Alert::AnswerHook answerHook;

struct WindowSheets {
    // A null pointer marks an entry whose window has been destroyed.
    QPointer<Window> window;
    // True from the moment the front entry starts showing, or waits for its window or a hook
    // answer, until it finishes.
    bool showing = false;
    std::deque<std::shared_ptr<void>> waiting; // Alert::Sheet, typed in the functions below
};
// Keyed by window address, so an entry can outlive its window; the QPointer tells such entries
// apart.
std::map<const Window*, WindowSheets>& sheetQueues() {
    static std::map<const Window*, WindowSheets> queues;
    return queues;
}

// Runs the action once the window is on screen (shown, and exposed where the window system places it
// first); goes with the window.
class ShownWatcher : public QObject {
public:
    ShownWatcher(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        // The filter watches the widget for Show, then, when the window is not yet exposed, moves
        // to the native window to wait for Expose.
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == window_) {
            window_->removeEventFilter(this);
            QWindow* handle = window_->windowHandle();
            if (handle == nullptr || handle->isExposed()) {
                run();
            } else {
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && watched != window_) {
            auto* handle = static_cast<QWindow*>(watched);
            if (handle->isExposed()) {
                handle->removeEventFilter(this);
                run();
            }
        }
        // The event is never consumed, so the window still sees Show and Expose.
        return false;
    }

private:
    void run() {
        if (action_) {
            // The action runs deferred, outside the filter, and is cleared so that a second event
            // arriving before deletion cannot run it again.
            Application::performDeferred(std::move(action_));
            action_ = nullptr;
        }
        deleteLater();
    }

    QWidget* window_;
    std::function<void()> action_;
};
} // namespace

Alert::Alert() = default;

Alert::~Alert() {
    if (box_ != nullptr) {
        box_->deleteLater();
    }
}

std::shared_ptr<Alert> Alert::alertWithMessage(const std::string& message, const std::string& defaultButton,
                                               const std::string& alternateButton,
                                               const std::string& otherButton,
                                               const std::string& informativeText) {
    auto alert = std::make_shared<Alert>();
    alert->setMessageText(message);
    alert->setInformativeText(informativeText);
    // Empty titles are skipped, so later buttons move down in index and return code.
    for (const std::string* title : {&defaultButton, &alternateButton, &otherButton}) {
        if (!title->empty()) {
            alert->addButtonWithTitle(*title);
        }
    }
    return alert;
}

void Alert::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
}

int Alert::returnCodeForButtonIndex(int index) {
    return DefaultReturn - index;
}

int Alert::escapeReturnCode() const {
    // A button titled exactly "Cancel" wins; otherwise Escape answers as the second button when
    // there is more than one, else as the default.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] == "Cancel") {
            return returnCodeForButtonIndex(static_cast<int>(i));
        }
    }
    return buttons_.size() > 1 ? AlternateReturn : DefaultReturn;
}

int Alert::returnCodeFor(QAbstractButton* clicked) const {
    for (std::size_t i = 0; i < qButtons_.size(); ++i) {
        if (qButtons_[i] == clicked) {
            return returnCodeForButtonIndex(static_cast<int>(i));
        }
    }
    // When no button was clicked, because the box was closed another way, the answer is the one
    // Escape would give.
    return escapeReturnCode();
}

QMessageBox* Alert::makeMessageBox(QWidget* parent) {
    // A box with no buttons gets an OK so that it can be dismissed; buttons_ keeps it for later
    // calls too.
    if (buttons_.empty()) {
        buttons_.push_back("OK");
    }
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(QString::fromStdString(messageText_));
    box->setInformativeText(QString::fromStdString(informativeText_));
    qButtons_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // The first button accepts, the second rejects, and any further ones are destructive.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                                 : (i == 1 ? QMessageBox::RejectRole : QMessageBox::DestructiveRole);
        qButtons_.push_back(box->addButton(QString::fromStdString(buttons_[i]), role));
    }
    box->setDefaultButton(static_cast<QPushButton*>(qButtons_.front()));
    // Turns the escape return code back into a button index; when that index falls outside the
    // buttons, no escape button is set.
    const int escapeIndex = DefaultReturn - escapeReturnCode();
    if (escapeIndex >= 0 && escapeIndex < static_cast<int>(qButtons_.size())) {
        box->setEscapeButton(qButtons_[static_cast<std::size_t>(escapeIndex)]);
    }
    box_ = box;
    return box;
}

QAbstractButton* Alert::buttonWithTitle(const std::string& title) const {
    // Finds nothing until makeMessageBox has filled qButtons_.
    for (std::size_t i = 0; i < buttons_.size() && i < qButtons_.size(); ++i) {
        if (buttons_[i] == title) {
            return qButtons_[i];
        }
    }
    return nullptr;
}

void Alert::setAnswerHook(AnswerHook hook) {
    answerHook = std::move(hook);
}

int Alert::runModal() {
    if (answerHook) {
        if (const std::optional<int> answer = answerHook(*this)) {
            return *answer;
        }
    }
    QMessageBox* box = makeMessageBox(nullptr);
    box->exec();
    const int code = returnCodeFor(box->clickedButton());
    // Cleared before deletion so that box_ never names a box that is going away.
    box_ = nullptr;
    box->deleteLater();
    return code;
}

void Alert::beginSheetModalForWindow(Window* window, std::function<void(int)> handler) {
    if (window == nullptr) {
        // Without a window the alert runs later as a modal box from the event loop; self keeps the
        // alert alive until then.
        auto self = shared_from_this();
        Application::performDeferred([self, handler = std::move(handler)] {
            const int code = self->runModal();
            if (handler) {
                handler(code);
            }
        });
        return;
    }
    WindowSheets& sheets = sheetQueues()[window];
    if (sheets.window == nullptr) {
        // What is left from a window that went away at this address waits for nothing any more.
        sheets = WindowSheets{};
    }
    // Every sheet is queued first, and it shows at once only when nothing is showing on this
    // window; otherwise it waits for the current one to finish.
    sheets.window = window;
    sheets.waiting.push_back(std::make_shared<Sheet>(Sheet{shared_from_this(), std::move(handler)}));
    if (!sheets.showing) {
        showNextSheet(window);
    }
}

void Alert::showNextSheet(Window* window) {
    auto& queues = sheetQueues();
    const auto found = queues.find(window);
    if (found == queues.end()) {
        return;
    }
    WindowSheets& sheets = found->second;
    // An empty queue or a destroyed window removes the entry, so the map does not keep it.
    if (sheets.waiting.empty() || sheets.window == nullptr) {
        queues.erase(found);
        return;
    }
    sheets.showing = true;
    auto sheet = std::static_pointer_cast<Sheet>(sheets.waiting.front());
    // Ends the front sheet: the handler runs, then the next sheet of the window shows.
    auto finish = [window, sheet](int code) {
        auto& all = sheetQueues();
        const auto it = all.find(window);
        // Pops only when this sheet is still the front, so a queue reset for a new window at the
        // same address is left alone.
        if (it != all.end() && !it->second.waiting.empty() && it->second.waiting.front() == sheet) {
            it->second.waiting.pop_front();
            it->second.showing = false;
        }
        if (QMessageBox* box = sheet->alert->box_) {
            sheet->alert->box_ = nullptr;
            box->deleteLater();
        }
        // The handler runs after the sheet is popped and showing is cleared, so it can begin
        // another sheet on this window, which then shows at once.
        if (sheet->handler) {
            sheet->handler(code);
        }
        const auto again = all.find(window);
        // Skipped when the handler has already shown the next sheet.
        if (again != all.end() && !again->second.showing) {
            showNextSheet(window);
        }
    };
    if (answerHook) {
        if (const std::optional<int> answer = answerHook(*sheet->alert)) {
            // Answered like a real sheet: after the event that began it.
            Application::performDeferred([finish, code = *answer] { finish(code); });
            return;
        }
    }
    if (!window->isVisible()) {
        // A box opened before its window is on screen gets no window to stand on: it shows apart, where
        // the window system likes, and can fall behind the window it blocks. It waits for the window.
        new ShownWatcher(window, [window] {
            auto& all = sheetQueues();
            const auto it = all.find(window);
            if (it != all.end() && it->second.window != nullptr) {
                // Clears showing so that showNextSheet starts the same front sheet over now that
                // the window is visible.
                it->second.showing = false;
                showNextSheet(window);
            }
        });
        return;
    }
    QMessageBox* box = sheet->alert->makeMessageBox(window);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QDialog::finished, box, [sheet, finish, owner = QPointer<Window>(window)](int) {
        QMessageBox* shown = sheet->alert->box_;
        // Reads the clicked button while box_ still holds the box, before finish releases it.
        const int code = sheet->alert->returnCodeFor(shown != nullptr ? shown->clickedButton() : nullptr);
        // The keys go back to the window the alert stood on, as they went to it before: without a window
        // manager to hand them back they would go nowhere. This comes before the answer is acted on, which
        // may open a window of its own.
        if (owner != nullptr && owner->isVisible()) {
            owner->activateWindow();
        }
        finish(code);
    });
    // open() returns at once; the answer arrives through finished.
    box->open();
}

Alert* Alert::sheetOnWindow(const Window* window) {
    const auto& queues = sheetQueues();
    const auto found = queues.find(window);
    // Only the front sheet counts, and only while showing; since showing is set early, a sheet
    // still waiting for its window or a hook answer also counts.
    if (found == queues.end() || !found->second.showing || found->second.waiting.empty()) {
        return nullptr;
    }
    return std::static_pointer_cast<Sheet>(found->second.waiting.front())->alert.get();
}

int Alert::waitingSheetCount(const Window* window) {
    const auto& queues = sheetQueues();
    const auto found = queues.find(window);
    if (found == queues.end()) {
        return 0;
    }
    const int count = static_cast<int>(found->second.waiting.size());
    // The front entry is the one showing, so it is not counted as waiting.
    return found->second.showing ? count - 1 : count;
}

} // namespace platform
