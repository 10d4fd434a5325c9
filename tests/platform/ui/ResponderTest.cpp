#include "platform/ui/Responder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A responder whose handlers the test sets, as a view or window sets its own.
class Handling : public platform::Responder {
public:
    using Responder::addActionHandler;
    using Responder::removeActionHandler;
};

// Handlers are kept apart from the responder itself until the first one is added; a responder must answer
// the same before that, after it, and once its last handler is gone.
TEST(ResponderTest, ActionsAreAnsweredBeforeTheFirstHandlerWhileHandlersComeAndGoAndAfterTheLast) {
    Handling responder;
    std::vector<std::string> performed;

    // None yet: nothing responds, performing and removing do nothing.
    EXPECT_FALSE(responder.respondsToAction("copy:"));
    responder.performAction("copy:", nullptr);
    responder.removeActionHandler("copy:");
    EXPECT_TRUE(performed.empty());

    responder.addActionHandler("copy:", [&](platform::MenuItem*) { performed.push_back("copy"); });
    responder.addActionHandler("paste:", [&](platform::MenuItem*) { performed.push_back("paste"); });
    EXPECT_TRUE(responder.respondsToAction("copy:"));
    EXPECT_FALSE(responder.respondsToAction("cut:"));
    responder.performAction("paste:", nullptr);
    responder.performAction("cut:", nullptr);

    // A handler added again for one action replaces the first.
    responder.addActionHandler("copy:", [&](platform::MenuItem*) { performed.push_back("copy again"); });
    responder.performAction("copy:", nullptr);

    responder.removeActionHandler("copy:");
    EXPECT_FALSE(responder.respondsToAction("copy:"));
    EXPECT_TRUE(responder.respondsToAction("paste:"));
    responder.removeActionHandler("paste:");
    EXPECT_FALSE(responder.respondsToAction("paste:"));
    responder.performAction("paste:", nullptr);

    EXPECT_EQ(performed, (std::vector<std::string>{"paste", "copy again"}));
}

// A handler may remove or replace itself while it runs; the call that is running finishes.
TEST(ResponderTest, AHandlerThatRemovesItselfFinishesItsRun) {
    Handling responder;
    int runs = 0;
    responder.addActionHandler("once:", [&](platform::MenuItem*) {
        responder.removeActionHandler("once:");
        ++runs;
    });
    responder.performAction("once:", nullptr);
    responder.performAction("once:", nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(responder.respondsToAction("once:"));
}

} // namespace
