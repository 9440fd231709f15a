#include "platform/HookSlot.h"

#include <algorithm>
#include <mutex>

namespace
{
struct Registry
{
    std::mutex lock;
    std::vector<const platform::HookSlot*> slots;
};

// Made on first use, so it exists before the first slot of any translation unit registers
// and outlives the last one.
Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

namespace platform
{
HookSlot::HookSlot(std::string name, std::function<bool()> isSet, Lifetime lifetime)
    : m_Name(std::move(name)), m_IsSet(std::move(isSet)), m_Lifetime(lifetime)
{
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    registry.slots.push_back(this);
}

HookSlot::~HookSlot()
{
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    std::erase(registry.slots, this);
}

std::vector<HookSlot::State> HookSlot::All()
{
    std::vector<const HookSlot*> slots;
    {
        Registry& registry = GetRegistry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        slots = registry.slots;
    }
    // The probes run outside the lock: one may read a slot that registers another.
    std::vector<State> states;
    states.reserve(slots.size());
    for (const HookSlot* slot : slots)
    {
        states.push_back({slot->m_Name, slot->m_IsSet && slot->m_IsSet(), slot->m_Lifetime});
    }
    std::stable_sort(states.begin(), states.end(),
                     [](const State& a, const State& b) { return a.name < b.name; });
    return states;
}
} // namespace platform
