/*
 * Keeps RDM matches current by handing each watched fixture only the devices that share its UID
 * number. Run first brings the device index up to date, then the fixture list, and then calls
 * UpdateRdmMatchState per fixture. Both Follow methods remember how far they read and start over
 * when their type index was rebuilt or shrank.
 */
#include "TessraObjects/Fixtures/tsFixtureRdmWatch.h"

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

void tsFixtureRdmWatch::SetPool(kbPool* pool)
{
    if (pool != m_Pool)
    {
        m_Pool = pool;
        m_Fixtures.SetPool(pool);
        m_Devices.SetPool(pool);
        // Resetting both marks makes the next pass drop the pointers collected from the former
        // pool and read the new one from its start.
        m_FixtureRebuilds = ~std::uint64_t{0};
        m_DeviceRebuilds = ~std::uint64_t{0};
    }
}

void tsFixtureRdmWatch::FollowFixtures()
{
    const std::vector<tsFixture*>& fixtures = m_Fixtures.Get();
    std::size_t from = m_FixturesSeen;
    // A text change forces a full reread because a fixture already passed may have gained or lost
    // its text. Otherwise reading resumes: with 40 seen and 43 listed, only indexes 40 to 42 are
    // read.
    if (m_Fixtures.Rebuilds() != m_FixtureRebuilds || fixtures.size() < m_FixturesSeen ||
        tsFixture::RdmUidTextChanges() != m_TextChanges)
    {
        m_Watched.clear();
        from = 0;
        m_FixtureRebuilds = m_Fixtures.Rebuilds();
        m_TextChanges = tsFixture::RdmUidTextChanges();
        ++m_FixtureScans;
    }
    for (std::size_t i = from; i < fixtures.size(); ++i)
    {
        if (!fixtures[i]->GetRdmUidText().empty())
        {
            m_Watched.push_back(fixtures[i]);
        }
    }
    m_FixturesSeen = fixtures.size();
}

void tsFixtureRdmWatch::FollowDevices()
{
    const std::vector<tsRdmDevice*>& devices = m_Devices.Get();
    std::size_t from = m_DevicesSeen;
    if (m_Devices.Rebuilds() != m_DeviceRebuilds || devices.size() < m_DevicesSeen)
    {
        m_ByUid.clear();
        m_Unchecked.clear();
        from = 0;
        m_DeviceRebuilds = m_Devices.Rebuilds();
    }
    for (std::size_t i = from; i < devices.size(); ++i)
    {
        m_ByUid[devices[i]->GetUidNumber()].push_back(devices[i]);
        if (!devices[i]->m_MatchChecked)
        {
            m_Unchecked.push_back(devices[i]);
        }
    }
    m_DevicesSeen = devices.size();
}

void tsFixtureRdmWatch::Run()
{
    m_LastLooked = 0;
    if (!gSettings.SaveRDMMatch.Get() || m_Pool == nullptr || !gRdmDevicesDiscovered)
    {
        return;
    }
    FollowDevices();
    // Leaving before FollowFixtures loses nothing: its marks stay old, so a later pass still
    // notices the changes.
    if (m_DevicesSeen == 0)
    {
        return;
    }
    FollowFixtures();
    kbObjectWithPropertiesPool sameUid;
    bool waiting = false;
    for (tsFixture* fixture : m_Watched)
    {
        ++m_LastLooked;
        // The list is reused, so without this a fixture whose UID has no device would get the
        // previous fixture's devices. It is still updated with an empty list, since it may have to
        // give up a lost device.
        sameUid.clear();
        if (const auto it = m_ByUid.find(fixture->GetRdmUid()); it != m_ByUid.end())
        {
            sameUid.assign(it->second.begin(), it->second.end());
            m_LastLooked += sameUid.size();
        }
        // A fixture that waited, or whose device was lost, looked for its device.
        waiting = waiting || fixture->GetRdmUidText().EndsWith("*");
        fixture->UpdateRdmMatchState(sameUid);
        // Asked again after the update, which can itself add the star.
        waiting = waiting || fixture->GetRdmUidText().EndsWith("*");
    }
    if (waiting)
    {
        // Looked at for the waiting fixtures, as a walk of every device would have.
        for (tsRdmDevice* device : m_Unchecked)
        {
            device->m_MatchChecked = true;
        }
        m_LastLooked += m_Unchecked.size();
        m_Unchecked.clear();
    }
}
