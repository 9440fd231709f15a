// The fixture's side of its RDM match: the "RDM UID" text, the periodic re-link of a
// remembered match, and the two menu commands on the matched device.
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

namespace
{
// One count for all fixtures, raised by SetRdmUidText. tsFixtureRdmWatch compares it with the
// count it last saw to learn that its list of fixtures with a text may be stale.
std::uint64_t gRdmUidTextChanges = 0;
} // namespace

std::uint64_t tsFixture::RdmUidTextChanges()
{
    return gRdmUidTextChanges;
}

void tsFixture::SetRdmUidText(const wxString& text, bool shown)
{
    ++gRdmUidTextChanges;
    m_RdmUidText.SetValue(text);
    // An empty text stays hidden even when shown is true.
    if (shown && !text.empty())
    {
        m_RdmUidText.m_Flags &= ~static_cast<std::uint32_t>(kbPROP_HIDDEN);
    }
    else
    {
        m_RdmUidText.m_Flags |= kbPROP_HIDDEN;
    }
}

bool tsFixture::IsRdmUidShown() const
{
    return (m_RdmUidText.m_Flags & kbPROP_HIDDEN) == 0;
}

void tsFixture::UpdateRdmMatchState(const kbObjectWithPropertiesPool& devices)
{
    // A copy taken before a star is added, and the later star test reads this copy. A fixture with
    // text "X" whose device is no longer online becomes "X*" but returns at that test, so it looks
    // for a device only on the next call.
    const wxString text = m_RdmUidText.GetValue();
    if (text.empty())
    {
        return;
    }
    if (m_MatchedRdmDevice != nullptr &&
        m_MatchedRdmDevice->GetStatusValue() != tsRdmDevice::Online)
    {
        // The match is remembered, not confirmed, until the device answers again.
        if (!text.EndsWith("*"))
        {
            // Set directly, leaving gRdmUidTextChanges alone: a star on a non-empty text does not
            // change which fixtures hold a text, so no rescan is needed.
            m_RdmUidText.SetValue(text + "*");
        }
        // Both ends of the link are cleared, since the search below accepts only a device without
        // a matched fixture.
        m_MatchedRdmDevice->SetMatchedFixture(nullptr);
        m_MatchedRdmDevice = nullptr;
    }
    if (!gRdmDevicesDiscovered || !text.EndsWith("*"))
    {
        return;
    }
    // Walked from the end, so among several fitting devices the last one is tried, and the search
    // stops there whatever CheckFixtureMatch decides.
    for (auto it = devices.rbegin(); it != devices.rend(); ++it)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(*it);
        if (device == nullptr)
        {
            continue;
        }
        device->m_MatchChecked = true;
        if (device->GetUidNumber() == m_RdmUidValue &&
            device->GetStatusValue() == tsRdmDevice::Online &&
            device->GetMatchedFixture() == nullptr)
        {
            device->CheckFixtureMatch(this, false, true, false);
            return;
        }
    }
}

void tsFixture::SelectMatchedRdmDevice()
{
    if (m_MatchedRdmDevice == nullptr)
    {
        return;
    }
    SetSelected(false);
    m_MatchedRdmDevice->SetSelected(true);
}

void tsFixture::RemoveSelectedRdmMatches()
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    for (kbObjectWithProperties* object : selected)
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture == nullptr)
        {
            continue;
        }
        if (tsRdmDevice* device = fixture->m_MatchedRdmDevice)
        {
            device->UnmatchFixture(true);
            device->PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
        }
        else
        {
            // Without a linked device only the remembered UID is left. Emptying the text ends the
            // re-linking, because UpdateRdmMatchState returns at once on an empty text.
            fixture->SetRdmUidText(wxString(), false);
            fixture->m_RdmUidValue = 0;
        }
        fixture->PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    }
}
