#pragma once
// The main window's 5 s RDM match check (tsFixture::UpdateRdmMatchState for every fixture that
// holds an RDM UID) from indexes kept across passes: the fixtures that hold a UID text and the
// devices by UID number. A pass of an unchanged show looks at those fixtures alone, whatever
// the pool holds besides; the pool is read again only after it dropped objects, objects it
// appended are read alone, and the fixtures again after a UID text was given
// (tsFixture::RdmUidTextChanges). Each device is marked checked (tsRdmDevice::m_MatchChecked)
// at the first pass that has a fixture waiting for its match.
// User-interface thread only, as the pool.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Object/kbPoolTypeIndex.h"

class kbPool;
class tsFixture;
class tsRdmDevice;

class tsFixtureRdmWatch
{
public:
    void SetPool(kbPool* pool);
    /// One pass; devices count only once discovered (gRdmDevicesDiscovered).
    void Run();

    /// The fixtures and devices the last pass looked at, and how often the watched fixtures
    /// were sought afresh in the whole pool: a test sees that passes stay small.
    std::size_t LastLooked() const { return m_LastLooked; }
    std::uint64_t FixtureScans() const { return m_FixtureScans; }

private:
    void FollowFixtures();
    void FollowDevices();

    kbPool* m_Pool = nullptr;
    kbPoolTypeIndex<tsFixture> m_Fixtures;
    kbPoolTypeIndex<tsRdmDevice> m_Devices;
    /// The fixtures with an RDM UID text, in pool order.
    std::vector<tsFixture*> m_Watched;
    std::uint64_t m_FixtureRebuilds = ~std::uint64_t{0};
    std::size_t m_FixturesSeen = 0;
    std::uint64_t m_TextChanges = 0;
    std::uint64_t m_FixtureScans = 0;
    /// Devices by UID number, each list in pool order; and those not yet marked checked.
    std::unordered_map<std::uint64_t, std::vector<tsRdmDevice*>> m_ByUid;
    std::vector<tsRdmDevice*> m_Unchecked;
    std::uint64_t m_DeviceRebuilds = ~std::uint64_t{0};
    std::size_t m_DevicesSeen = 0;
    std::size_t m_LastLooked = 0;
};
