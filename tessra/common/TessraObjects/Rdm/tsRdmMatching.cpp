// Matching an RDM device with the patched fixture it drives: the link on both sides, the
// address and personality brought in line with the patch, and the automatic pairing by
// universe and start address.
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "Object/kbPropertyMessages.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// E1.20 PRODUCT_CATEGORY_POWER: the first category that is no fixture.
constexpr std::uint16_t kFirstNonFixtureCategory = 0x0600;
constexpr std::uint16_t kPidStartAddress = 0x00F0;
constexpr std::uint16_t kPidPersonality = 0x00E0;
constexpr int kPersonalitySwitchMs = 2000;

void PostPropertyChange(kbObjectWithProperties& object)
{
    object.PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
}

bool AskYes(const wxString& text)
{
    return kbShowMessage(text, "Warning", wxYES_NO) == wxYES;
}

// The number in the last "(...)" of a mode label; -1 when there is none.
long FootprintOfLabel(const wxString& label)
{
    const int open = label.Find('(', true);
    if (open == wxNOT_FOUND)
    {
        return -1;
    }
    wxString inner = label.Mid(static_cast<std::size_t>(open) + 1);
    const int close = inner.Find(')', true);
    if (close != wxNOT_FOUND)
    {
        inner = inner.Left(static_cast<std::size_t>(close));
    }
    std::size_t digits = 0;
    while (digits < inner.length() && inner[digits] >= '0' && inner[digits] <= '9')
    {
        ++digits;
    }
    long value = -1;
    if (digits == 0 || !inner.Left(digits).ToLong(&value))
    {
        return -1;
    }
    return value;
}

kbObjectWithPropertiesPool Filtered(kbPool* pool, const char* filter)
{
    kbObjectWithPropertiesPool objects;
    if (pool != nullptr)
    {
        pool->GetFilteredObjects(&objects, filter);
    }
    return objects;
}
} // namespace

bool tsRdmDevice::IsMatchEligible() const
{
    return m_TypeRecord != nullptr && m_TypeRecord->m_ProductCategory < kFirstNonFixtureCategory;
}

bool tsRdmDevice::CheckFixtureMatch(tsFixture* fixture, bool notify, bool ask, bool force)
{
    if (fixture == nullptr)
    {
        return false;
    }
    // One partner each: an earlier partner of either side is let go first, or it would keep
    // pointing at an object that no longer points back (and may be deleted).
    if (m_MatchedFixture != nullptr && m_MatchedFixture != fixture)
    {
        UnmatchFixture(false);
    }
    if (tsRdmDevice* previous = fixture->GetMatchedRdmDevice(); previous != nullptr && previous != this)
    {
        previous->UnmatchFixture(false);
    }
    m_MatchedFixture = fixture;
    fixture->SetMatchedRdmDevice(this);
    fixture->SetRdmUidText(GetUidText(), true);
    m_MatchChecked = true;
    fixture->SetRdmUid(m_UidValue);
    m_FixtureId.SetValue(fixture->GetId());
    if (notify)
    {
        PostPropertyChange(*fixture);
        PostPropertyChange(*this);
    }

    const int address = fixture->GetPatch().GetPartAddress(0);
    if (address != static_cast<int>(m_Address.GetValue()) || force)
    {
        // An unpatched first part has no address to give: nothing outside 1-512 is written.
        const bool sendable = address >= 1 && address <= 512;
        if (sendable &&
            (!ask || AskYes("The DMX address of this RDM device does not match the DMX Address "
                            "of the selected Fixture. Do you want to change the DMX Address of "
                            "this RDM device?")))
        {
            m_Address.SetValue(static_cast<unsigned>(address));
            const auto data = tsRdmParameterCodec::MakeWord(static_cast<std::uint16_t>(address));
            m_Engine.SendSetCommand(kPidStartAddress, data.data(), data.size());
            PostPropertyChange(*this);
        }
    }

    const int total = fixture->GetPatch().GetTotalSize();
    if (total != static_cast<int>(m_Footprint) || force)
    {
        if (ask && !AskYes("The Mode of this RDM device does not match the Mode of the selected "
                           "Fixture. Do you want to change the Mode of this RDM device?"))
        {
            return true;
        }
        return SetModeFromFixture(fixture);
    }
    return true;
}

bool tsRdmDevice::SetModeFromFixture(tsFixture* fixture)
{
    if (fixture == nullptr)
    {
        return false;
    }
    wxPGChoices& choices = m_Mode.GetChoices();
    if (m_PersonalityCount == 0 || m_PersonalityCount != choices.GetCount())
    {
        return false;
    }
    const int total = fixture->GetPatch().GetTotalSize();
    if (static_cast<int>(m_Footprint) == total)
    {
        return true;
    }
    for (unsigned i = 0; i < choices.GetCount(); ++i)
    {
        if (FootprintOfLabel(choices.GetLabel(i)) != total)
        {
            continue;
        }
        m_Engine.SendByteSet(kPidPersonality, choices.GetValue(i));
        m_Engine.QueueDelay(kPersonalitySwitchMs);
        PostPropertyChange(*this);
        return true;
    }
    return false;
}

void tsRdmDevice::UnmatchFixture(bool clearStored)
{
    tsFixture* fixture = m_MatchedFixture;
    if (fixture == nullptr)
    {
        return;
    }
    fixture->SetMatchedRdmDevice(nullptr);
    if (clearStored || !gSettings.SaveRDMMatch.Get())
    {
        fixture->SetRdmUid(0);
        fixture->SetRdmUidText(wxString(), false);
    }
    m_MatchedFixture = nullptr;
    m_FixtureId.SetValue(0);
}

void tsRdmDevice::MatchFixtureById(unsigned fixtureId)
{
    // The old fixture forgets the device altogether: it is no longer this device's fixture.
    UnmatchFixture(true);
    if (fixtureId == 0)
    {
        return;
    }
    // The first fixture of that ID only: one device, one fixture.
    for (kbObjectWithProperties* object : Filtered(GetHoldingPool(), "GenericDescription==Fixture"))
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture == nullptr || fixture->GetId() != fixtureId)
        {
            continue;
        }
        if (tsRdmDevice* previous = fixture->GetMatchedRdmDevice())
        {
            previous->UnmatchFixture(false);
            previous->PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
        }
        CheckFixtureMatch(fixture, false, true, false);
        return;
    }
    m_FixtureId.SetValue(0);
}

bool tsRdmDevice::RefusesFixtureId(unsigned fixtureId) const
{
    if (fixtureId == 0)
    {
        return false;
    }
    for (kbObjectWithProperties* object : Filtered(GetHoldingPool(), "GenericDescription==Fixture"))
    {
        const auto* fixture = dynamic_cast<const tsFixture*>(object);
        if (fixture != nullptr && fixture->GetId() == fixtureId)
        {
            return false;
        }
    }
    kbPropertyMessage(wxString::Format(_("%s %u: no fixture has this ID; it stays %u."),
                                       m_FixtureId.GetLabel(), fixtureId, m_FixtureId.GetValue()),
                      _("Warning"));
    return true;
}

void UnmatchAllRdmDevices(kbPool* pool)
{
    for (kbObjectWithProperties* object : Filtered(pool, "GenericDescription==RDM Device"))
    {
        if (auto* device = dynamic_cast<tsRdmDevice*>(object))
        {
            device->UnmatchFixture(false);
        }
    }
}

namespace
{
// The first free fixture of the list patched at the device's address.
bool MatchToFirstFreeFixture(const kbObjectWithPropertiesPool& fixtures, tsRdmDevice& device)
{
    for (kbObjectWithProperties* object : fixtures)
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture == nullptr || !fixture->GetRdmUidText().empty() ||
            fixture->GetMatchedRdmDevice() != nullptr ||
            fixture->GetPatch().GetPartAddress(0) != static_cast<int>(device.GetAddress()))
        {
            continue;
        }
        fixture->SetMatchedRdmDevice(&device);
        fixture->SetRdmUidText(device.GetUidText(), true);
        // The number goes with the text, so the periodic check links this UID again.
        fixture->SetRdmUid(device.GetUidNumber());
        PostPropertyChange(*fixture);
        device.SetMatchedFixture(fixture);
        device.SetFixtureId(fixture->GetId());
        PostPropertyChange(device);
        return true;
    }
    return false;
}
} // namespace

bool RdmMatchFixtures(kbPool* pool, bool removeAll)
{
    if (pool == nullptr)
    {
        return true;
    }
    if (removeAll)
    {
        for (kbObjectWithProperties* object : pool->GetObjects())
        {
            if (auto* fixture = dynamic_cast<tsFixture*>(object))
            {
                fixture->SetMatchedRdmDevice(nullptr);
                fixture->SetRdmUidText(wxString(), false);
                // Without the number the 5 s check has nothing to bring back.
                fixture->SetRdmUid(0);
                PostPropertyChange(*fixture);
            }
            else if (auto* device = dynamic_cast<tsRdmDevice*>(object))
            {
                device->SetMatchedFixture(nullptr);
                device->SetFixtureId(0);
                PostPropertyChange(*device);
            }
        }
    }
    bool allMatched = true;
    // A copy: a match may change the pool.
    const std::vector<tsRdmDevice*> devices = kbPoolObjectsOf<tsRdmDevice>(pool);
    for (tsRdmDevice* device : devices)
    {
        // Devices that already have their fixture keep it: a second link would leave the
        // first fixture pointing at them.
        if (!device->IsMatchEligible() || device->GetMatchedFixture() != nullptr)
        {
            continue;
        }
        tsBasePortProperty* port = device->GetPort();
        tsUniverse* universe = port != nullptr ? port->GetUniverse(0) : nullptr;
        if (universe == nullptr)
        {
            continue;
        }
        if (!MatchToFirstFreeFixture(universe->GetFixtures(), *device))
        {
            allMatched = false;
        }
    }
    return allMatched;
}
