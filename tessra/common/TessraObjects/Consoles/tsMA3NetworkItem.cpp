/*
 * Keeps a newer-protocol console item in step with its packets. One packet carries the whole
 * state, so HandleConsolePacket overwrites every field and decides afterwards which events to
 * post, by comparing the shown texts and the status before and after. The constructor adds two
 * read-only properties to those of the base class, and GetDetailLines replaces the base lines with
 * ones that suit this protocol.
 */
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"

#include <wx/intl.h>

#include "Protocol/tsConsoleCodec.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "Object/kbPeerText.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsMA3NetworkItem, tsMANetworkItem);

namespace
{
constexpr std::uint32_t ReadOnly = 0x01;
} // namespace

// NewerMode makes the base show the show name and location name and hide the session number.
tsMA3NetworkItem::tsMA3NetworkItem() : tsMANetworkItem(NewerMode)
{
    m_SessionSlot.Init(this, _("Session Slot"), wxString(), ReadOnly, wxString());
    AddProperty(&m_SessionSlot);
    m_MacAddress.Init(this, _("MAC Address"), wxString(), ReadOnly, wxString());
    AddProperty(&m_MacAddress);
}

void tsMA3NetworkItem::HandleConsolePacket(std::span<const std::uint8_t> packet)
{
    tsMA3ConsolePacket p;
    if (tsConsoleCodec::ParseMA3ConsolePacket(packet, p) != tsConsoleError::None)
    {
        return;
    }
    // The setters below run unconditionally, so this snapshot is what reveals a change. The line
    // breaks keep fields apart: name "AB" with session "C" must not look equal to "A" with "BC". A
    // property added to the packet handling belongs in both snapshots, or its change alone may
    // post nothing.
    const wxString shownBefore = GetName() + '\n' + m_SessionName.GetValue() + '\n' +
                                 m_LocationName.GetValue() + '\n' + m_ShowName.GetValue() +
                                 '\n' + m_SessionSlot.GetValue() + '\n' + GetItemType() + '\n' +
                                 m_MacAddress.GetValue();
    SetName(kbPeerTextFromUtf8(p.consoleName));
    m_SessionName.SetValue(kbPeerTextFromUtf8(p.sessionName));
    m_LocationName.SetValue(kbPeerTextFromUtf8(p.locationName));
    m_ShowName.SetValue(kbPeerTextFromUtf8(p.showName));
    RefreshSender(p.address, GetName(), m_MacLow, m_MacHigh);
    // Read after RefreshSender, so the comparison below covers only the change made by the next
    // line.
    const int statusBefore = m_Status;
    // ConsoleState is the status that GetConsoleStatusText words as "Not in session".
    m_Status = p.inSession ? tsNetworkItemStatus::Online : tsNetworkItemStatus::ConsoleState;
    m_SessionSlot.SetValue(wxString::Format("%d", static_cast<int>(p.slot)));
    SetItemType(GetConsoleDeviceType(p.slot));
    // Each byte is padded to two digits: 0x00, 0x0A, 0xFF begin the text as 00:0A:FF.
    m_MacAddress.SetValue(wxString::Format("%02X:%02X:%02X:%02X:%02X:%02X", p.mac[0], p.mac[1],
                                           p.mac[2], p.mac[3], p.mac[4], p.mac[5]));
    const wxString shownAfter = GetName() + '\n' + m_SessionName.GetValue() + '\n' +
                                m_LocationName.GetValue() + '\n' + m_ShowName.GetValue() + '\n' +
                                m_SessionSlot.GetValue() + '\n' + GetItemType() + '\n' +
                                m_MacAddress.GetValue();
    // Views also hear of a changed shown value, not only of an item marked modified.
    if (IsModified() || shownAfter != shownBefore)
    {
        PostPropertyChanged();
    }
    if (m_Status != statusBefore)
    {
        PostRefresh();
    }
}

std::vector<wxString> tsMA3NetworkItem::GetDetailLines() const
{
    // Session number and second address are left out, since this class never sets them.
    return {"Session: " + m_SessionName.GetDisplayText(),
            "Session Slot: " + m_SessionSlot.GetDisplayText(),
            "Location Name: " + m_LocationName.GetDisplayText(),
            "GrandMA Mode: " + m_GrandMaMode.GetDisplayText(),
            "Show Name: " + m_ShowName.GetDisplayText(),
            "MAC Address: " + m_MacAddress.GetDisplayText(),
            "Status: " + GetConsoleStatusText(m_Status)};
}
