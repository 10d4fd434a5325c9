#include "platform/foundation/MainLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace platform {

void MainLoop::defer(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !call) {
        return;
    }
    // A queued call on the application object runs in its (the main) thread once control is back in
    // an event loop.
    QMetaObject::invokeMethod(
        application, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void MainLoop::deferAfterPendingEvents(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !call) {
        return;
    }
    // A zero timer fires only once the loop has gone through the events waiting for it.
    QTimer::singleShot(0, application, [call = std::move(call)] { call(); });
}

} // namespace platform
