// Values, texts, slave links, VLAN links, undo, show file and TLV block of a V2 gigabit port.
#include "TessraObjects/Switches/tsSwitchZelV2PortProperty.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "Object/kbObject.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbTlvStream.h"
#include "Protocol/tsByteReader.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Switches/tsSwitchPortXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsSwitchZelV2PortProperty, kbObject);

namespace
{
// Undo holds every value the user can change.
wxArrayString ZelV2NumberedNames(int count)
{
    wxArrayString names;
    for (int i = 0; i < count; ++i)
    {
        names.Add(wxString::Format("Port %d", i + 1));
    }
    return names;
}

int ZelV2Attribute(const wxXmlNode* element, const wxString& name, const wxString& fallback)
{
    return static_cast<int>(tsSwitchPortXml::LeadingNumber(element, name, fallback));
}
} // namespace

tsSwitchZelV2PortProperty::tsSwitchZelV2PortProperty()
{
    SetDefaults(wxString(), 0, 8);
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
    InitSubNames();
}

tsSwitchZelV2PortProperty::~tsSwitchZelV2PortProperty()
{
    ReleaseMembership(false);
}

void tsSwitchZelV2PortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                     int portKind, std::uint32_t flags,
                                     const wxArrayString& portNames)
{
    SetDefaults(label, portKind, portNames);
    kbProperty::Init(owner, label, label, flags);
    InitSubNames();
}

void tsSwitchZelV2PortProperty::SetDefaults(const wxString& label, int portKind, int portCount)
{
    SetDefaults(label, portKind, ZelV2NumberedNames(portCount));
}

void tsSwitchZelV2PortProperty::SetDefaults(const wxString& label, int portKind,
                                            const wxArrayString& portNames)
{
    m_PortLabel = label;
    m_Value.alias.clear();
    ReleaseMembership(false);
    SetPortKind(portKind);
    m_Value.mode = Auto;
    m_Value.vlanId = 1;
    m_Value.linkSpeed = 0;
    m_Value.filterMode = FilterDisabled;
    m_Value.filterStart = 1;
    m_Value.filterCount = 1;
    m_Value.trunk.fill(0);
    m_PortNames = portNames;
}

void tsSwitchZelV2PortProperty::InitSubNames()
{
    m_SubNames.Clear();
    m_SubNames.Add("Mode");
    m_SubNames.Add("VLAN");
    m_SubNames.Add("Link Speed");
    m_SubNames.Add("Filter");
    m_SubNames.Add("Filter.Filter Mode");
    m_SubNames.Add("Filter.Start Universe");
    m_SubNames.Add("Filter.Number of Universes");
    m_SubNames.Add("Trunk VLANs");
    m_SubNames.Add("Trunk VLANs.Untagged");
    for (int n = 1; n < TrunkEntries; ++n)
    {
        m_SubNames.Add(wxString::Format("Trunk VLANs.Tagged %d", n));
    }
    m_SubNames.Add("Alias");
}

void tsSwitchZelV2PortProperty::SetFilter(int mode, int startUniverse, int count)
{
    m_Value.filterMode = mode;
    m_Value.filterStart = startUniverse;
    m_Value.filterCount = count;
}

void tsSwitchZelV2PortProperty::SetTrunkVlan(int entry, int vlan)
{
    if (entry >= 0 && entry < TrunkEntries)
    {
        m_Value.trunk[static_cast<std::size_t>(entry)] = vlan;
    }
}

// ---- texts ---------------------------------------------------------------------------------

wxString tsSwitchZelV2PortProperty::ModeText(int mode)
{
    // Link aggregation has no text of its own here.
    static const char* const texts[] = {"Disabled", "Auto", "Fixed VLAN", "Fixed Trunk",
                                        "Third Party Link"};
    return mode >= Disabled && mode <= ThirdPartyLink ? wxGetTranslation(texts[mode])
                                                      : wxString();
}

wxString tsSwitchZelV2PortProperty::ModeXmlText(int mode)
{
    static const char* const texts[] = {"Disabled",    "Auto",           "Fixed VLAN",
                                        "Fixed Trunk", "Third Party Link", "LAG"};
    return mode >= 0 && mode <= LinkAggregation ? wxString(texts[mode]) : wxString();
}

wxString tsSwitchZelV2PortProperty::GetLagText() const
{
    const int i = m_DevicePortIndex;
    if (i >= 1 && i <= static_cast<int>(m_PortNames.size()))
    {
        return _("Link Aggregation, bond with ") + m_PortNames[static_cast<std::size_t>(i - 1)];
    }
    return "LAG -X-";
}

wxString tsSwitchZelV2PortProperty::GetValueText(int) const
{
    switch (m_Value.mode)
    {
    case FixedVlan:
        return wxString::Format(_("Fixed VLAN %d"), m_Value.vlanId);
    case LinkAggregation:
        return GetLagText();
    default:
        return ModeText(m_Value.mode);
    }
}

wxString tsSwitchZelV2PortProperty::RootLabel() const
{
    return m_Value.alias.empty() ? GetLabel() : GetLabel() + " (" + m_Value.alias + ")";
}

// ---- the switch ----------------------------------------------------------------------------

tsZelV2PortOwner* tsSwitchZelV2PortProperty::Owner() const
{
    return dynamic_cast<tsZelV2PortOwner*>(m_Owner);
}

int tsSwitchZelV2PortProperty::ControlVlan() const
{
    const tsZelV2PortOwner* owner = Owner();
    return owner != nullptr ? owner->GetControlVlanId() : 1;
}

void tsSwitchZelV2PortProperty::SetSlaveLink(bool main)
{
    m_SlaveLink = main ? "Slave Main" : "Slave Backup";
    m_Value.mode = FixedVlan;
    m_Value.vlanId = ControlVlan();
}

void tsSwitchZelV2PortProperty::ClearSlaveLink()
{
    m_SlaveLink.clear();
    m_Value.mode = Auto;
    m_Value.vlanId = ControlVlan();
}

int tsSwitchZelV2PortProperty::GetLinkSpeedMbps() const
{
    const tsZelV2PortOwner* owner = Owner();
    switch (owner != nullptr ? owner->GetPortLinkSpeed(m_DevicePortIndex) : 0)
    {
    case 1:
        return 10;
    case 2:
        return 100;
    case 3:
        return 1000;
    default:
        return 0;
    }
}

wxColour tsSwitchZelV2PortProperty::GetPortColour() const
{
    if (m_Value.mode == FixedTrunk)
    {
        return *wxWHITE;
    }
    if (m_Value.mode == FixedVlan)
    {
        for (kbObjectWithProperties* object : tsVLAN::PoolVlans(gObjectPool))
        {
            auto* vlan = static_cast<tsVLAN*>(object);
            if (vlan->GetVlanId() == m_Value.vlanId)
            {
                return vlan->GetColour();
            }
        }
    }
    return *wxBLACK;
}

// ---- VLAN links ----------------------------------------------------------------------------

tsVLAN* tsSwitchZelV2PortProperty::FindVlan(const kbObjectWithPropertiesPool& vlans) const
{
    for (kbObjectWithProperties* object : vlans)
    {
        auto* vlan = dynamic_cast<tsVLAN*>(object);
        if (vlan != nullptr && vlan->GetVlanId() == m_Value.vlanId)
        {
            return vlan;
        }
    }
    return nullptr;
}

void tsSwitchZelV2PortProperty::ReleaseMembership(bool notify)
{
    tsVLAN* old = m_Membership;
    if (old == nullptr)
    {
        return;
    }
    m_Membership = nullptr;
    // The switch stays a member while another of its ports still links the VLAN.
    bool stillLinked = false;
    if (const tsZelV2PortOwner* owner = Owner())
    {
        for (int i = 0; i < owner->GetZelV2PortCount() && !stillLinked; ++i)
        {
            const tsSwitchZelV2PortProperty* port = owner->GetZelV2Port(i);
            stillLinked = port != nullptr && port != this && port->m_Membership == old;
        }
    }
    if (!stillLinked && m_Owner != nullptr)
    {
        old->RemoveMember(m_Owner, notify);
    }
}

void tsSwitchZelV2PortProperty::AttachVlan(const kbObjectWithPropertiesPool* vlans)
{
    ReleaseMembership(true);
    const kbObjectWithPropertiesPool poolVlans =
        vlans == nullptr ? tsVLAN::PoolVlans(gObjectPool) : kbObjectWithPropertiesPool();
    m_Membership = FindVlan(vlans != nullptr ? *vlans : poolVlans);
    if (m_Membership != nullptr && m_Owner != nullptr)
    {
        m_Membership->AddMember(m_Owner, true);
    }
}

void tsSwitchZelV2PortProperty::DropVlan(tsVLAN* vlan)
{
    if (m_Membership != nullptr && (vlan == nullptr || m_Membership == vlan))
    {
        ReleaseMembership(false);
    }
    std::erase_if(m_KnownVlans, [vlan](tsVLAN* v) { return vlan == nullptr || v == vlan; });
}

// ---- undo ----------------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::DeleteValueCopy(kbValueCopy* copy)
{
    DebugPrint("Delete Undo Property\n");
    delete copy;
}

// ---- show file -----------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::SaveToXml(wxXmlNode* element)
{
    wxXmlNode* port = tsSwitchPortXml::AddPortElement(element, ToXmlName(m_PortLabel), m_Value.alias);
    if (port == nullptr)
    {
        return;
    }
    port->AddAttribute("Speed", wxString::Format("%d", m_Value.linkSpeed));
    const wxString mode = ModeXmlText(m_Value.mode);
    if (mode.empty())
    {
        return;
    }
    port->AddAttribute("Mode", mode);
    if (m_Value.mode == FixedVlan)
    {
        port->AddAttribute("VLAN", wxString::Format("%d", m_Value.vlanId));
        if (m_Value.filterMode != FilterDisabled)
        {
            auto* filter = new wxXmlNode(port, wxXML_ELEMENT_NODE, "Filter");
            filter->AddAttribute("Mode", wxString::Format("%d", m_Value.filterMode));
            if (m_Value.filterMode == FilterArtNet || m_Value.filterMode == FilterSacn)
            {
                filter->AddAttribute("StartUniverse", wxString::Format("%d", m_Value.filterStart));
                filter->AddAttribute("Size", wxString::Format("%d", m_Value.filterCount));
            }
        }
    }
    else if (m_Value.mode == ThirdPartyLink)
    {
        port->AddAttribute("Untagged", wxString::Format("%d", m_Value.trunk[0]));
        for (int n = 1; n < TrunkEntries; ++n)
        {
            port->AddAttribute(wxString::Format("Tagged_%d", n),
                               wxString::Format("%d", m_Value.trunk[static_cast<std::size_t>(n)]));
        }
    }
}

bool tsSwitchZelV2PortProperty::ReadXmlAttribute(wxXmlNode* element)
{
    wxXmlNode* port = tsSwitchPortXml::ReadPortElement(element, ToXmlName(m_PortLabel), m_Value.alias);
    if (port == nullptr)
    {
        return true;
    }
    m_Value.linkSpeed = ZelV2Attribute(port, "Speed", "0");
    const wxString mode = port->GetAttribute("Mode", wxString());
    // The modes whose element carries nothing more; an unknown mode leaves the port's.
    if (tsSwitchPortXml::ReadMode(mode,
                                  {{"Disabled", Disabled},
                                   {"Auto", Auto},
                                   {"Fixed Trunk", FixedTrunk},
                                   {"LAG", LinkAggregation}},
                                  m_Value.mode))
    {
        return true;
    }
    else if (mode == "Fixed VLAN")
    {
        m_Value.mode = FixedVlan;
        m_Value.vlanId = ZelV2Attribute(port, "VLAN", "1");
        for (wxXmlNode* child = port->GetChildren(); child != nullptr; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Filter")
            {
                continue;
            }
            m_Value.filterMode = ZelV2Attribute(child, "Mode", "0");
            if (m_Value.filterMode == FilterArtNet || m_Value.filterMode == FilterSacn)
            {
                m_Value.filterStart = ZelV2Attribute(child, "StartUniverse", "0");
                m_Value.filterCount = ZelV2Attribute(child, "Size", "0");
            }
        }
    }
    else if (mode == "Third Party Link")
    {
        m_Value.mode = ThirdPartyLink;
        m_Value.trunk[0] = ZelV2Attribute(port, "Untagged", "0");
        for (int n = 1; n < TrunkEntries; ++n)
        {
            m_Value.trunk[static_cast<std::size_t>(n)] =
                ZelV2Attribute(port, wxString::Format("Tagged_%d", n), "0");
        }
    }
    return true;
}

// ---- TLV -----------------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::WriteTlv(kbTlvStream& block)
{
    if (!block.IsWriting())
    {
        return;
    }
    kbTlvStream port = kbTlvStream::OpenNested(block, static_cast<std::uint32_t>(m_TlvId));
    port.WriteInt(TagMode, m_Value.mode);
    port.WriteInt(TagLinkSpeed, m_Value.linkSpeed);
    port.WriteInt(TagVlan, m_Value.vlanId);
    std::array<std::uint8_t, 2 * TrunkEntries> trunk{};
    for (std::size_t n = 0; n < TrunkEntries; ++n)
    {
        trunk[2 * n] = static_cast<std::uint8_t>(m_Value.trunk[n] & 0xFF);
        trunk[2 * n + 1] = static_cast<std::uint8_t>((m_Value.trunk[n] >> 8) & 0xFF);
    }
    port.WriteItem(TagTrunk, trunk);
    kbTlvStream::CloseNested(port);
}

tsSwitchZelV2PortProperty::DeviceValues
tsSwitchZelV2PortProperty::ParseBlock(const kbTlvStream& item, DeviceValues values)
{
    kbTlvStream inner = kbTlvStream::Reader(item.ItemData());
    while (inner.NextItem())
    {
        switch (inner.ItemTag())
        {
        case TagMode:
            values.mode = inner.ItemNumber();
            break;
        case TagVlan:
            values.vlanId = inner.ItemNumber();
            break;
        case TagLinkSpeed:
            values.linkSpeed = inner.ItemNumber();
            break;
        case TagTrunk:
        {
            // Little-endian 16-bit entries; an odd last byte is no entry.
            tsByteReader trunk(inner.ItemData());
            values.trunk.fill(0);
            for (std::size_t n = 0; n < TrunkEntries && trunk.Remaining() >= 2; ++n)
            {
                values.trunk[n] = trunk.U16LE();
            }
            break;
        }
        default:
            break;
        }
    }
    return values;
}

void tsSwitchZelV2PortProperty::ReadTlv(const kbTlvStream& item)
{
    const DeviceValues v = ParseBlock(item, DeviceValues{m_Value.mode, m_Value.vlanId, m_Value.linkSpeed, m_Value.trunk});
    m_Value.mode = v.mode;
    m_Value.vlanId = v.vlanId;
    m_Value.linkSpeed = v.linkSpeed;
    m_Value.trunk = v.trunk;
}

bool tsSwitchZelV2PortProperty::CompareTlv(const kbTlvStream& item) const
{
    const DeviceValues mine{m_Value.mode, m_Value.vlanId, m_Value.linkSpeed, m_Value.trunk};
    const DeviceValues v = ParseBlock(item, mine);
    return v.mode == mine.mode && v.vlanId == mine.vlanId && v.linkSpeed == mine.linkSpeed &&
           v.trunk == mine.trunk;
}
