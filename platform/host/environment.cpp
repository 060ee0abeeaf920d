#include "platform/environment.h"

#include <cstdlib>

#include "platform/host/machine/machine_state.h"

// The virtual PC's card, announced when the host says nothing about one.
static constexpr const char* kDefaultBlaster = "A220 I7 D1 T4";

const char* EnvironmentLookup(const char* name)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    const std::string key = name;
    if (const auto found = machine.environment.find(key); found != machine.environment.end()) {
        if (!found->second)
            return nullptr;
        // Kept in the machine, so that the pointer stays valid as DOS's environment does.
        std::string& stored = machine.environmentValues[key];
        stored = *found->second;
        return stored.c_str();
    }
    if (const char* value = std::getenv(name))
        return value;
    return key == "BLASTER" ? kDefaultBlaster : nullptr;
}
