#pragma once

#include "input/TOVChordWindowController.h"
#include "input/TOVMatrixWindowController.h"
#include "platform/ui/Window.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

// The chord window and the rhythm matrix run modally: the click or key that opens one returns only once it
// closes. This runs `body` on the window, once, as soon as its modal loop runs (from a timer polled in that
// loop), and closes a window still open after 20 s as a failure, so a test that never closes it ends
// instead of hanging. Made before what opens the window; `ran()` tells afterwards whether it opened.
template <typename Controller>
class ModalWindowRun {
public:
    ModalWindowRun(Controller* controller, std::function<void(platform::Window* panel)> body)
        : controller_(controller), body_(std::move(body)) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (ran_ || !controller_->running()) {
                return;
            }
            ran_ = true;
            poll_.stop();
            platform::Window* panel = controller_->window();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
            body_(panel);
        });
        poll_.start();
        // Tied to the poll timer: it ends with the run and never fires in a later test.
        QTimer::singleShot(20000, &poll_, [this] {
            if (controller_->running()) {
                ADD_FAILURE() << "the modal window was left open";
                controller_->close();
            }
        });
    }
    bool ran() const { return ran_; }

private:
    Controller* controller_;
    std::function<void(platform::Window*)> body_;
    QTimer poll_;
    bool ran_ = false;
};

using ChordWindowRun = ModalWindowRun<TOVChordWindowController>;
using MatrixRun = ModalWindowRun<TOVMatrixWindowController>;
