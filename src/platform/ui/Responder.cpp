/*
 * Keeps a responder's action handlers in a map made on first registration, so a responder that
 * registers none answers no action and ignores performAction. Registering a name again replaces
 * its handler; a handler that is registered but empty is skipped.
 */
#include "platform/ui/Responder.h"

namespace platform {

bool Responder::respondsToAction(const std::string& action) const {
    return handlers_ && handlers_->contains(action);
}

void Responder::performAction(const std::string& action, MenuItem* sender) {
    if (!handlers_) {
        return;
    }
    const auto found = handlers_->find(action);
    if (found != handlers_->end() && found->second) {
        // A copy: the handler may replace itself.
        const ActionHandler handler = found->second;
        handler(sender);
    }
}

void Responder::addActionHandler(const std::string& action, ActionHandler handler) {
    if (!handlers_) {
        handlers_ = std::make_unique<std::map<std::string, ActionHandler>>();
    }
    (*handlers_)[action] = std::move(handler);
}

void Responder::removeActionHandler(const std::string& action) {
    if (handlers_) {
        handlers_->erase(action);
    }
}

} // namespace platform
