#pragma once

#include "app/TOVApplicationController.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"

#include <memory>

namespace apptest {

// Fresh in-memory user defaults holding the values the program registers at start-up, in place while this
// lives: tests run with what a user starts with ("divideInputNote" on, the click actions, the notations),
// and a test that needs another value sets it.
class ProgramDefaults {
public:
    ProgramDefaults()
        : previous_(platform::UserDefaults::replaceStandard(
              std::make_unique<platform::UserDefaults>(std::make_unique<platform::MemoryDefaultsStore>()))) {
        platform::UserDefaults::standard().registerDefaults(TOVApplicationController::registeredDefaults());
    }
    ~ProgramDefaults() { platform::UserDefaults::replaceStandard(std::move(previous_)); }
    ProgramDefaults(const ProgramDefaults&) = delete;
    ProgramDefaults& operator=(const ProgramDefaults&) = delete;

private:
    std::unique_ptr<platform::UserDefaults> previous_;
};

} // namespace apptest
