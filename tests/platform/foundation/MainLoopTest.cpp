#include "platform/foundation/MainLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using platform::MainLoop;

namespace {

// Runs the main thread's event loop until `done` answers true, or for at most ten seconds (a generous
// deadline: a slow or instrumented run takes its time, and a fast one does not wait for it).
bool runEventLoopUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the event loop until everything deferred so far has run: deferred calls run in the order they
// were asked for, so a marker deferred now runs after them.
bool runDeferredCalls() {
    bool marker = false;
    MainLoop::defer([&] { marker = true; });
    return runEventLoopUntil([&] { return marker; });
}

} // namespace

TEST(MainLoopTest, DeferredCallsRunOnceAfterTheCurrentEventHasReturned) {
    std::vector<std::string> order;
    QTimer::singleShot(0, [&] {
        order.push_back("event begins");
        MainLoop::defer([&] {
            order.push_back("deferred");
            MainLoop::defer([&] { order.push_back("deferred from deferred"); });
            order.push_back("deferred ends");
        });
        order.push_back("event ends");
    });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(runEventLoopUntil([&] { return order.size() >= 5; }));
    EXPECT_EQ(order, (std::vector<std::string>{"event begins", "event ends", "deferred", "deferred ends",
                                               "deferred from deferred"}));
    ASSERT_TRUE(runDeferredCalls());
    EXPECT_EQ(order.size(), 5u); // each ran once
}

TEST(MainLoopTest, CallsDeferredFromAnotherThreadRunOnTheMainThread) {
    std::thread::id ranOn;
    std::thread worker([&] { MainLoop::defer([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    ASSERT_TRUE(runEventLoopUntil([&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
