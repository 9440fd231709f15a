// The Pim switch port in the show file and in the switches' settings packets.
#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Switches/tsSwitchPortXml.h"

namespace
{
// Byte offsets inside one port's entry. The 16-byte and the 8-byte entries share the mode, type
// and value places; the value takes bytes 4 and 5, and only the 8-byte entry uses byte 6 for
// trunking.
constexpr std::size_t ModeAt = 2;
constexpr std::size_t TypeAt = 3;
constexpr std::size_t ValueAt = 4;
constexpr std::size_t TrunkingAt = 6;

/// The entry of port index i, or an empty span when the packet does not hold it whole.
template <class Byte>
std::span<Byte> EntryOf(std::span<Byte> packet, int index, std::size_t size)
{
    // The test has to come before the cast: -1 would become a huge unsigned number, and the sum
    // could wrap round to a place before the first entry.
    if (index < 0)
    {
        return {};
    }
    const std::size_t at = tsSwitchPimPortProperty::EntryOffset + size * static_cast<std::size_t>(index);
    // An entry that is cut off counts as missing. With 16-byte entries, index 2 starts 32 bytes
    // after EntryOffset, so the packet must reach 48 bytes past it.
    if (at + size > packet.size())
    {
        return {};
    }
    return packet.subspan(at, size);
}

int Value16(std::span<const std::uint8_t> entry)
{
    // Low byte first: 0x2C followed by 0x01 gives 0x2C | 0x100 = 300. The result lies between 0
    // and 65535 and is never negative.
    return entry[ValueAt] | (entry[ValueAt + 1] << 8);
}

void PutValue16(std::span<std::uint8_t> entry, int value)
{
    // Only the low 16 bits go out, so 300 becomes 0x2C, 0x01 and anything above 65535 loses its
    // upper bits.
    entry[ValueAt] = static_cast<std::uint8_t>(value & 0xFF);
    entry[ValueAt + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
} // namespace

// ---- show file -----------------------------------------------------------------------------

std::span<const tsSwitchPortXml::NamedMode> tsSwitchPimPortProperty::XmlModes() const
{
    // An IGMP port is saved as "IGMP"; "Filter" is the name older files gave it.
    static constexpr tsSwitchPortXml::NamedMode Modes[] = {
        {"Disabled", Disabled}, {"Normal", Normal}, {"Loop", TrunkLoop},
        {"IGMP", Igmp},         {"Filter", Igmp},   {"Monitor", Monitor},
        {"Link Aggregation", LinkAggregation}};
    return Modes;
}

void tsSwitchPimPortProperty::WriteModeAttributes(wxXmlNode& port) const
{
    // SaveToXml has already written the alias and the mode name, and a disabled port carries
    // nothing more, not even its type.
    if (m_Value.mode == Disabled)
    {
        return;
    }
    if ((m_Value.mode == Normal || m_Value.mode == Igmp) && !m_NoVlan)
    {
        port.AddAttribute("VLAN", wxString::Format("%d", m_Value.vlanId));
    }
    if (m_Value.mode == TrunkLoop)
    {
        // The file holds the partner as a zero-based port index, with -1 for none, while the
        // packets hold the index plus one.
        port.AddAttribute("Partner", wxString::Format("%d", m_Value.loopPartner));
    }
    port.AddAttribute("Type", wxString::Format("%d", m_Value.portType));
}

void tsSwitchPimPortProperty::ReadLeadingAttributes(const wxXmlNode& port)
{
    // Runs before the mode is looked up, so the type is taken even when the file's mode name is
    // not known.
    m_Value.portType = static_cast<int>(tsSwitchPortXml::LeadingNumber(&port, "Type", "0"));
}

void tsSwitchPimPortProperty::ReadModeAttributes(const wxXmlNode& port, const wxString& mode)
{
    if (mode == "Loop")
    {
        const long partner = tsSwitchPortXml::LeadingNumber(&port, "Partner", "1");
        // A partner that names no port of this switch is left out; the file sets this port
        // only, the partner's own element says the rest.
        const int index = partner >= 0 && partner < m_PortCount ? static_cast<int>(partner) : -1;
        // With 8 ports, partners 0 to 7 pass the range test and 8 becomes -1. A port that names
        // itself has no partner either.
        m_Value.loopPartner = index == OwnIndex() ? -1 : index;
        TellOwner();
    }
    else if (mode == "Filter")
    {
        // "Filter" and "IGMP" both set the mode to Igmp, so the name in the file, not
        // m_Value.mode, tells them apart. This branch leaves the VLAN ID as it was.
        for (const wxXmlNode* child = port.GetChildren(); child != nullptr;
             child = child->GetNext())
        {
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "Art-NetFilter")
            {
                tsSwitchPortFilter::ReadUniverseChildren(child, m_Value.legacyFilter);
            }
        }
    }
    else if (mode == "IGMP" || (mode == "Normal" && !m_NoVlan))
    {
        m_Value.vlanId = static_cast<int>(tsSwitchPortXml::LeadingNumber(&port, "VLAN", "1"));
    }
}

// ---- second-generation 8-port entry (16 bytes) ---------------------------------------------

void tsSwitchPimPortProperty::WriteEntryValues(std::span<std::uint8_t> entry) const
{
    // The packets count modes from 1, the settings from 0. Both read methods take the 1 off again
    // and both verify methods allow for it.
    entry[ModeAt] = static_cast<std::uint8_t>(m_Value.mode + 1);
    entry[TypeAt] = static_cast<std::uint8_t>(m_Value.portType);
    // In the other modes, and for a loop port without a partner, the value bytes stay as the
    // caller's packet had them. Such a loop port reads as "no partner" only if they were zero.
    if (m_Value.mode == Normal || m_Value.mode == Igmp)
    {
        PutValue16(entry, m_Value.vlanId);
    }
    else if (m_Value.mode == TrunkLoop && m_Value.loopPartner != -1)
    {
        // Adding one keeps 0 free for "no partner": port index 3 goes out as 4.
        PutValue16(entry, m_Value.loopPartner + 1);
    }
}

void tsSwitchPimPortProperty::ReadEntryValue(int value, bool noPartnerClears)
{
    // The value's meaning depends on the mode, so callers store the new mode before they call
    // this. Modes without a value ignore it.
    if (m_Value.mode == Normal || m_Value.mode == Igmp)
    {
        m_Value.vlanId = value;
    }
    else if (m_Value.mode == TrunkLoop && value == 0 && noPartnerClears)
    {
        m_Value.loopPartner = -1;
    }
    else if (m_Value.mode == TrunkLoop && value != 0 && value - 1 < m_PortCount)
    {
        // A device partner that names no port is ignored.
        m_Value.loopPartner = value - 1;
    }
}

void tsSwitchPimPortProperty::WriteConfigEntry(std::span<std::uint8_t> packet, int index) const
{
    const auto entry = EntryOf(packet, index, EntrySize);
    if (!entry.empty())
    {
        WriteEntryValues(entry);
    }
}

void tsSwitchPimPortProperty::ReadConfigEntry(std::span<const std::uint8_t> reply, int index)
{
    const auto entry = EntryOf(reply, index, EntrySize);
    if (entry.empty())
    {
        return;
    }
    // Mode first, because ReadEntryValue below chooses by it whether the value is a VLAN ID or a
    // partner.
    m_Value.mode = entry[ModeAt] - 1;
    m_Value.portType = entry[TypeAt];
    ReadEntryValue(Value16(entry), true);
}

bool tsSwitchPimPortProperty::VerifyConfigEntry(std::span<const std::uint8_t> reply,
                                                int index) const
{
    const auto entry = EntryOf(reply, index, EntrySize);
    // A reply too short to hold the entry cannot confirm the settings, so it counts as a mismatch.
    if (entry.empty())
    {
        return false;
    }
    if (entry[ModeAt] - 1 != m_Value.mode || entry[TypeAt] != m_Value.portType)
    {
        return false;
    }
    const int value = Value16(entry);
    switch (m_Value.mode)
    {
    case Normal:
        return m_NoVlan || value == m_Value.vlanId;
    case TrunkLoop:
        // A reported 0 is accepted whatever partner is set. With partner index 3, both 0 and 4
        // match; with -1, only 0 does.
        return value == 0 || value - 1 == m_Value.loopPartner;
    case Igmp:
        return value == m_Value.vlanId;
    default:
        // The remaining modes have no value to compare, so equal mode and type are enough.
        return true;
    }
}

// ---- gigabit switch entry (8 bytes) --------------------------------------------------------

void tsSwitchPimPortProperty::WriteZelConfigEntry(std::span<std::uint8_t> packet,
                                                  int index) const
{
    const auto entry = EntryOf(packet, index, ZelEntrySize);
    if (entry.empty())
    {
        return;
    }
    WriteEntryValues(entry);
    // Written after the shared values, which leave this byte alone. Reading takes only its lowest
    // bit.
    entry[TrunkingAt] = m_Value.autoTrunking;
}

void tsSwitchPimPortProperty::ReadZelConfigEntry(std::span<const std::uint8_t> reply, int index)
{
    const auto entry = EntryOf(reply, index, ZelEntrySize);
    if (entry.empty())
    {
        return;
    }
    m_Value.mode = entry[ModeAt] - 1;
    // A fixed-speed port folds types 0, 1 and 2 into 0, the Auto choice of the grid, and keeps 3
    // and above. Other ports take the type as reported.
    m_Value.portType = m_FixedSpeed && entry[TypeAt] < 3 ? 0 : entry[TypeAt];
    m_Value.autoTrunking = static_cast<std::uint8_t>(entry[TrunkingAt] & 1);
    // A partner of 0 leaves the port's own here.
    ReadEntryValue(Value16(entry), false);
}

bool tsSwitchPimPortProperty::VerifyZelConfigEntry(std::span<const std::uint8_t> reply,
                                                   int index)
{
    const auto entry = EntryOf(reply, index, ZelEntrySize);
    if (entry.empty())
    {
        return false;
    }
    // An owner of another class gives null here: nothing is queued then, but the result still
    // reports the difference.
    auto* node = dynamic_cast<tsVEKNode*>(m_Owner);
    const auto queue = [&](const char* suffix)
    {
        if (node != nullptr)
        {
            node->AddPropertyToUpdateList(GetLabel() + suffix, GetLookupName());
        }
    };
    // Mode and type differences are gathered, so one reply can queue both. A value difference
    // comes last and returns at once.
    bool equal = true;
    if (entry[ModeAt] != m_Value.mode + 1)
    {
        queue(" Mode");
        equal = false;
    }
    if (entry[TypeAt] != m_Value.portType)
    {
        queue(" Type (Speed & ");
        equal = false;
    }
    const int value = Value16(entry);
    if (m_Value.mode == Normal && !m_NoVlan && value != m_Value.vlanId)
    {
        queue(" VLAN");
        return false;
    }
    // As in VerifyConfigEntry, a reported partner of 0 is no difference.
    if (m_Value.mode == TrunkLoop && value != 0 && value != m_Value.loopPartner + 1)
    {
        queue(" Loop Partner");
        return false;
    }
    if (m_Value.mode == Igmp && value != m_Value.vlanId)
    {
        queue(" IGMP");
        return false;
    }
    return equal;
}

int tsSwitchPimPortProperty::GetLinkSpeedMbps() const
{
    return LinkSpeedMbps(4);
}
