/*
 * Turns older-protocol packets into property values on one console item. Each packet handler
 * parses first and returns with the item untouched when that fails, then writes what changed,
 * posts a property change and passes the address and name to RefreshSender. The session number and
 * the session name arrive in different packets, so a name is only taken by an item whose number
 * already matches.
 */
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"

#include "Protocol/tsConsoleCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "Object/kbPeerText.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsMA2NetworkItem, tsMANetworkItem);

void tsMA2NetworkItem::HandleConsolePacket(std::span<const std::uint8_t> packet)
{
    tsMA2ConsolePacket p;
    if (tsConsoleCodec::ParseMA2ConsolePacket(packet, p) != tsConsoleError::None)
    {
        return;
    }
    if (p.sessionByte != tsConsoleCodec::MA2NoSession)
    {
        // Stored one higher than sent, because 0 in the property means no session: byte 4 is
        // stored as 5.
        const unsigned session = p.sessionByte + 1u;
        if (m_SessionNumber.GetValue() != session)
        {
            m_SessionNumber.SetValue(session);
            PostPropertyChanged();
        }
    }
    else if (m_SessionNumber.GetValue() != 0)
    {
        m_SessionNumber.SetValue(0);
        // The name goes with the number, or the item would still show the session it left.
        m_SessionName.SetValue(wxString());
        PostPropertyChanged();
    }
    SetName(kbPeerTextFromUtf8(p.name));
    RefreshSender(p.address, GetName(), m_MacLow, m_MacHigh);
}

void tsMA2NetworkItem::HandleConsoleStatus(std::span<const std::uint8_t> packet)
{
    tsMA2ConsoleStatus p;
    if (tsConsoleCodec::ParseMA2ConsoleStatus(packet, p) != tsConsoleError::None)
    {
        return;
    }
    const wxString second = FormatIpAddress(p.secondAddress);
    if (second != m_Ethercon2Ip.GetValue())
    {
        m_Ethercon2Ip.SetValue(second);
        PostPropertyChanged();
    }
    RefreshSender(p.address, GetName(), m_MacLow, m_MacHigh);
}

bool tsMA2NetworkItem::ApplySessionName(std::uint8_t sessionByte, const wxString& name)
{
    // The sum is unsigned and at least 1 (byte 255 gives 256), so an item outside a session, at 0,
    // never takes a name.
    if (m_SessionNumber.GetValue() != sessionByte + 1u || m_SessionName.GetValue() == name)
    {
        return false;
    }
    m_SessionName.SetValue(name);
    // The listener's rule asks for a refresh, the item's for a property change: views
    // listen for either.
    PostPropertyChanged();
    PostRefresh();
    return true;
}
