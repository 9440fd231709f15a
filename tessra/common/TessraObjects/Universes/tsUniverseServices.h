#pragma once
// What universes need of the rest of the program, injected once by the main window before
// the receive threads start (tests install their own): the log, the network item of an
// address, the hand-off of overrides to the maker's nodes, the network side and the clock.
// Every member may be empty; a universe then skips that step.
#include <cstdint>
#include <functional>

#include <wx/string.h>

class kbObjectWithProperties;
class kbPool;
class tsUniverse;
class tsUniverseNetworkLink;
struct tsUniverseOverrideFrame;

namespace platform
{
class Clock;
}

struct tsUniverseServices
{
    /// A log row (text, sending object, alert); user-interface thread.
    std::function<void(const wxString&, const kbObjectWithProperties*, bool)> log;
    /// The network item with that IPv4 address (host order), or null; user-interface thread.
    std::function<kbObjectWithProperties*(std::uint32_t)> findNetworkItem;
    /// Hands changed overrides to every maker's node; user-interface thread.
    std::function<void(const tsUniverseOverrideFrame&)> handOffOverrides;
    /// Not owned.
    tsUniverseNetworkLink* network = nullptr;
    /// The millisecond clock that stamps frames; read by receive threads. Not owned; null
    /// means the steady system clock.
    const platform::Clock* clock = nullptr;

    // What FindOrCreate needs (user-interface thread).
    /// The document's object pool (not owned); without one nothing is created.
    kbPool* pool = nullptr;
    /// Gives a new universe its plan-view position.
    std::function<void(tsUniverse*)> placeNewObject;
    /// Appends a universe to the show's universe list under the list's lock; false when it
    /// was listed already.
    std::function<bool(tsUniverse*)> appendToUniverseList;
    /// A universe that slept (IsAsleep) has work again; any thread.
    std::function<void(tsUniverse*)> wakeUniverse;
    /// A universe's values moved since its views were last told: once until the main timer
    /// asks it again (tsUniverse::TakeNewValuesAsk); any thread.
    std::function<void(tsUniverse*)> showNewValues;
    /// The program-wide palette counter of new universes: returns it and counts on.
    std::function<int()> nextPaletteIndex;
};
