#pragma once

#include <functional>

namespace platform {

// The application's main event loop, as far as code outside the window layer needs it.
class MainLoop {
public:
    // Runs the call once on the main thread, after the event being handled now has returned (in the
    // next turn of whichever event loop runs then, a nested modal one included). Safe to call from any
    // thread. Needs the application object; without one the call is dropped, as no loop would run it.
    static void defer(std::function<void()> call);
    // Runs the call once on the main thread when the event loop has handled what was pending when it was
    // asked (window-system events and paints included): a chain of such calls lets the window answer
    // between its links. Without an application object the call is dropped.
    static void deferAfterPendingEvents(std::function<void()> call);
};

} // namespace platform
