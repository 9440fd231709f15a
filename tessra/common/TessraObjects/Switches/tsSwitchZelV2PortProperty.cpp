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

// Lets wxWidgets create the class by name at run time, which requires the default constructor
// below.
wxIMPLEMENT_DYNAMIC_CLASS(tsSwitchZelV2PortProperty, kbObject);

namespace
{
int ZelV2Attribute(const wxXmlNode* element, const wxString& name, const wxString& fallback)
{
    // The cast loses nothing, as LeadingNumber keeps its result within nine digits.
    return static_cast<int>(tsSwitchPortXml::LeadingNumber(element, name, fallback));
}
} // namespace

tsSwitchZelV2PortProperty::tsSwitchZelV2PortProperty()
{
    // Picks the overload that takes a port count, so the port starts with the names "Port 1" to
    // "Port 8" until Init supplies the switch's own.
    SetDefaults(wxString(), 0, 8);
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
    InitSubNames();
}

tsSwitchZelV2PortProperty::~tsSwitchZelV2PortProperty()
{
    // The VLAN keeps its members outside this port, so the link has to be given up before the port
    // goes. The switch remains a member if another of its ports still links the same VLAN.
    ReleaseMembership(false);
}

void tsSwitchZelV2PortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                     int portKind, std::uint32_t flags,
                                     const wxArrayString& portNames)
{
    // Has to run before the base Init receives the new owner: SetDefaults releases the old VLAN
    // link, and that release takes the current m_Owner out of the VLAN's members.
    SetDefaults(label, portKind, portNames);
    kbProperty::Init(owner, label, label, flags);
    InitSubNames();
}

void tsSwitchZelV2PortProperty::SetDefaults(const wxString& label, int portKind, int portCount)
{
    // NumberedNames gives a shared list; the other overload takes it by reference and does the
    // actual reset.
    SetDefaults(label, portKind, *NumberedNames(portCount));
}

void tsSwitchZelV2PortProperty::SetDefaults(const wxString& label, int portKind,
                                            const wxArrayString& portNames)
{
    m_PortLabel = label;
    m_Value.alias.clear();
    // Only the old link is dropped. The ID set to 1 below is not linked to a pool VLAN here; that
    // happens when AttachVlan is called.
    ReleaseMembership(false);
    SetPortKind(portKind);
    m_Value.mode = Auto;
    m_Value.vlanId = 1;
    m_Value.linkSpeed = 0;
    m_Value.filterMode = FilterDisabled;
    m_Value.filterStart = 1;
    m_Value.filterCount = 1;
    m_Value.trunk.fill(0);
    SetPortNames(portNames);
}

void tsSwitchZelV2PortProperty::InitSubNames()
{
    // The same for every port: made once and shared, as a switch makes up to 18 ports and
    // each sets them twice.
    static const kbSubNames names = [] {
        wxArrayString list;
        list.Add("Mode");
        list.Add("VLAN");
        list.Add("Link Speed");
        list.Add("Filter");
        list.Add("Filter.Filter Mode");
        list.Add("Filter.Start Universe");
        list.Add("Filter.Number of Universes");
        list.Add("Trunk VLANs");
        list.Add("Trunk VLANs.Untagged");
        // Entry 0 of the trunk array is the untagged VLAN, so the tagged names start at 1 and end
        // at TrunkEntries - 1.
        for (int n = 1; n < TrunkEntries; ++n)
        {
            list.Add(wxString::Format("Trunk VLANs.Tagged %d", n));
        }
        list.Add("Alias");
        return kbSubNames(list);
    }();
    m_SubNames = names;
}

void tsSwitchZelV2PortProperty::SetFilter(int mode, int startUniverse, int count)
{
    m_Value.filterMode = mode;
    m_Value.filterStart = startUniverse;
    m_Value.filterCount = count;
}

void tsSwitchZelV2PortProperty::SetTrunkVlan(int entry, int vlan)
{
    // An entry outside the array is ignored. Entry 0 sets the untagged VLAN and higher ones the
    // tagged VLANs.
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
    // The mode is used directly as the index, so the enumerators have to keep the order of the
    // table, with Disabled at 0. Link aggregation falls outside the range and gives an empty text;
    // GetValueText takes its text from GetLagText instead.
    return mode >= Disabled && mode <= ThirdPartyLink ? wxGetTranslation(texts[mode])
                                                      : wxString();
}

wxString tsSwitchZelV2PortProperty::GetLagText() const
{
    const int i = m_DevicePortIndex;
    // The port index counts from 0 and a port bonds with the one before it, so index 3 shows the
    // name at position 2, "Port 3" with the numbered names. Index 0 has no port before it and gets
    // the placeholder.
    if (i >= 1 && i <= static_cast<int>(PortNames().size()))
    {
        return _("Link Aggregation, bond with ") + PortNames()[static_cast<std::size_t>(i - 1)];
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

// Accepts a mode name in either case, or the fixed VLAN name followed by an ID. Nothing is stored
// before the whole text is understood, so a false return leaves the port unchanged. Link
// aggregation cannot be typed, as ModeText has no name for it.
bool tsSwitchZelV2PortProperty::ReadTypedText(const wxString& text)
{
    int mode = -1;
    for (int m = Disabled; m <= ThirdPartyLink; ++m)
    {
        if (text.IsSameAs(ModeText(m), false))
        {
            mode = m;
        }
    }
    // Starts from the current ID, so typing "Fixed VLAN" without a number changes the mode and
    // keeps the VLAN.
    int vlanId = m_Value.vlanId;
    const wxString fixed = ModeText(FixedVlan) + " ";
    if (mode < 0 && text.Lower().StartsWith(fixed.Lower()))
    {
        long id = 0;
        // IDs from 1 to 4094 are accepted: "Fixed VLAN 20" gives 20, while 0, 4095, a missing
        // number or trailing letters refuse the whole text.
        if (!text.Mid(fixed.length()).Strip(wxString::both).ToLong(&id) || id < 1 || id > 4094)
        {
            return false;
        }
        mode = FixedVlan;
        vlanId = static_cast<int>(id);
    }
    if (mode < 0)
    {
        return false;
    }
    m_Value.mode = mode;
    if (vlanId != m_Value.vlanId)
    {
        // The ID is stored first because AttachVlan looks for the pool VLAN by m_Value.vlanId.
        // With an unchanged ID the existing link is kept.
        m_Value.vlanId = vlanId;
        AttachVlan(nullptr);
    }
    // Sent last, so that whoever handles the event finds the mode, the ID and the VLAN link
    // already renewed.
    TellOwner();
    return true;
}

// ---- the switch ----------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::SetSlaveLink(bool main, int controlVlan)
{
    // Makes the port a fixed member of the control VLAN and records which of the two slave links
    // it carries. Only values change here; the VLAN link is not renewed.
    m_SlaveLink = main ? "Slave Main" : "Slave Backup";
    m_Value.mode = FixedVlan;
    m_Value.vlanId = controlVlan;
}

void tsSwitchZelV2PortProperty::ClearSlaveLink(int controlVlan)
{
    m_SlaveLink.clear();
    // The port goes back to Auto but takes the control VLAN's ID, not the ID it had before
    // SetSlaveLink.
    m_Value.mode = Auto;
    m_Value.vlanId = controlVlan;
}

int tsSwitchZelV2PortProperty::GetLinkSpeedMbps() const
{
    // 3 is the highest code counted, 1000 Mbit/s; code 4 therefore gives 0, as if there were no
    // link.
    return LinkSpeedMbps(3);
}

wxColour tsSwitchZelV2PortProperty::GetPortColour() const
{
    // A fixed trunk is white and a fixed VLAN takes its pool VLAN's colour. The other modes are
    // black, and so is a fixed VLAN whose ID is not in the pool.
    return ColourOf(m_Value.mode == FixedTrunk, m_Value.mode == FixedVlan);
}

// ---- VLAN links ----------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::DropVlan(tsVLAN* vlan)
{
    LeaveVlan(vlan);
    // Forgets the pointer as well as the link, so that m_KnownVlans does not keep the address of a
    // VLAN that is going away. Null clears the whole list, just as it drops whichever link there
    // is in LeaveVlan.
    std::erase_if(m_KnownVlans, [vlan](tsVLAN* v) { return vlan == nullptr || v == vlan; });
}

// ---- show file -----------------------------------------------------------------------------

std::span<const tsSwitchPortXml::NamedMode> tsSwitchZelV2PortProperty::XmlModes() const
{
    // Unlike ModeText, this table has a name for link aggregation, "LAG", so that mode can be
    // saved and read back. Static, because the returned span only points at it.
    static constexpr tsSwitchPortXml::NamedMode Modes[] = {
        {"Disabled", Disabled},       {"Auto", Auto},
        {"Fixed VLAN", FixedVlan},    {"Fixed Trunk", FixedTrunk},
        {"Third Party Link", ThirdPartyLink}, {"LAG", LinkAggregation}};
    return Modes;
}

void tsSwitchZelV2PortProperty::WriteLeadingAttributes(wxXmlNode& port) const
{
    port.AddAttribute("Speed", wxString::Format("%d", m_Value.linkSpeed));
}

void tsSwitchZelV2PortProperty::ReadLeadingAttributes(const wxXmlNode& port)
{
    m_Value.linkSpeed = ZelV2Attribute(&port, "Speed", "0");
}

void tsSwitchZelV2PortProperty::WriteModeAttributes(wxXmlNode& port) const
{
    // Only fixed VLAN and third party link save more than the mode. VLAN ID, filter and trunk
    // values held under another mode are not written.
    if (m_Value.mode == FixedVlan)
    {
        port.AddAttribute("VLAN", wxString::Format("%d", m_Value.vlanId));
        if (m_Value.filterMode != FilterDisabled)
        {
            auto* filter = new wxXmlNode(&port, wxXML_ELEMENT_NODE, "Filter");
            filter->AddAttribute("Mode", wxString::Format("%d", m_Value.filterMode));
            // Start and size mean something only for the Art-Net and sACN filters, so another
            // filter mode is saved by its number alone.
            if (m_Value.filterMode == FilterArtNet || m_Value.filterMode == FilterSacn)
            {
                filter->AddAttribute("StartUniverse", wxString::Format("%d", m_Value.filterStart));
                filter->AddAttribute("Size", wxString::Format("%d", m_Value.filterCount));
            }
        }
    }
    else if (m_Value.mode == ThirdPartyLink)
    {
        port.AddAttribute("Untagged", wxString::Format("%d", m_Value.trunk[0]));
        for (int n = 1; n < TrunkEntries; ++n)
        {
            port.AddAttribute(wxString::Format("Tagged_%d", n),
                              wxString::Format("%d", m_Value.trunk[static_cast<std::size_t>(n)]));
        }
    }
}

void tsSwitchZelV2PortProperty::ReadModeAttributes(const wxXmlNode& port, const wxString&)
{
    // The other modes' elements carry nothing more.
    if (m_Value.mode == FixedVlan)
    {
        m_Value.vlanId = ZelV2Attribute(&port, "VLAN", "1");
        for (wxXmlNode* child = port.GetChildren(); child != nullptr; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Filter")
            {
                continue;
            }
            m_Value.filterMode = ZelV2Attribute(child, "Mode", "0");
            // Tests the filter mode just read. For the other filter modes the start and count in
            // m_Value are kept, matching what WriteModeAttributes leaves out.
            if (m_Value.filterMode == FilterArtNet || m_Value.filterMode == FilterSacn)
            {
                m_Value.filterStart = ZelV2Attribute(child, "StartUniverse", "0");
                m_Value.filterCount = ZelV2Attribute(child, "Size", "0");
            }
        }
    }
    else if (m_Value.mode == ThirdPartyLink)
    {
        m_Value.trunk[0] = ZelV2Attribute(&port, "Untagged", "0");
        for (int n = 1; n < TrunkEntries; ++n)
        {
            // A missing attribute reads as 0, so an element with fewer tagged entries clears the
            // rest of the trunk.
            m_Value.trunk[static_cast<std::size_t>(n)] =
                ZelV2Attribute(&port, wxString::Format("Tagged_%d", n), "0");
        }
    }
}

// ---- TLV -----------------------------------------------------------------------------------

void tsSwitchZelV2PortProperty::WriteTlv(kbTlvStream& block)
{
    // A stream opened for reading is left untouched.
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
        // Each VLAN takes two bytes, low byte first: 300 is 0x012C and goes out as 2C 01.
        // ParseBlock reads the pairs back in the same order.
        trunk[2 * n] = static_cast<std::uint8_t>(m_Value.trunk[n] & 0xFF);
        trunk[2 * n + 1] = static_cast<std::uint8_t>((m_Value.trunk[n] >> 8) & 0xFF);
    }
    port.WriteItem(TagTrunk, trunk);
    // The nested block is closed only after its last item has been written.
    kbTlvStream::CloseNested(port);
}

// Overlays the items found in the block on the values passed in. An item the block lacks keeps its
// incoming value, and unknown tags are skipped. It changes no member, so ReadTlv and CompareTlv
// can share it.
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
            // Cleared first, so a short list leaves zeros and not old entries: five bytes give two
            // VLANs and the rest are 0.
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
    // Starts from the port's own values, so a block with only some of the items changes only
    // those. Filter and alias are not part of the block, and the VLAN link is not renewed here.
    const DeviceValues v = ParseBlock(item, DeviceValues{m_Value.mode, m_Value.vlanId, m_Value.linkSpeed, m_Value.trunk});
    m_Value.mode = v.mode;
    m_Value.vlanId = v.vlanId;
    m_Value.linkSpeed = v.linkSpeed;
    m_Value.trunk = v.trunk;
}

bool tsSwitchZelV2PortProperty::CompareTlv(const kbTlvStream& item) const
{
    const DeviceValues mine{m_Value.mode, m_Value.vlanId, m_Value.linkSpeed, m_Value.trunk};
    // Parsing on top of the port's own values makes an absent item count as equal, so only items
    // the device really sent can differ.
    const DeviceValues v = ParseBlock(item, mine);
    return v.mode == mine.mode && v.vlanId == mine.vlanId && v.linkSpeed == mine.linkSpeed &&
           v.trunk == mine.trunk;
}
