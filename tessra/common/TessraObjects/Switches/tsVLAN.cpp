#include "TessraObjects/Switches/tsVLAN.h"

#include <algorithm>
#include <climits>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbPoolKindIndex.h"
#include "Object/kbPoolTypeIndex.h"
#include "Settings/tsGlobals.h"
#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVLAN, tsCanvasObjectClassBase);

tsVLAN::tsVLAN(kbPool* pool) : m_Members(std::make_unique<kbPool>(INT_MAX))
{
    m_Members->SetMemberList();
    SetElementName(ElementName);
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    // Unique only among the VLANs of a pool: one made without (a list's prototype, made by
    // class name) has none to step past, and a check without one is a fault.
    m_VlanId.Init(this, _("VLAN"), "GenericVLAN",
                  pool != nullptr ? kbPROP_COLUMN | kbPROP_UNIQUE : kbPROP_COLUMN, 1);
    m_VlanId.SetRange(MinId, MaxId);
    m_VlanId.SetPool(pool);
    AddProperty(&m_VlanId);
    m_VlanId.SetName("GenericVLAN");
    m_NameProperty.Init(this, _("Name"), wxString(), kbPROP_COLUMN, "New VLAN");
    m_NameProperty.SetMaxLength(MaxNameLength);
    AddProperty(&m_NameProperty);
    m_DescriptionProperty.Init(this, _("Description"), wxString(), kbPROP_DISABLED,
                               DescriptionText);
    AddProperty(&m_DescriptionProperty);
    m_ColourProperty.Init(this, _("Color"), wxString(), kbPROP_COLUMN, GetDefaultItemColour());
    AddProperty(&m_ColourProperty);
    m_PositionProperty.Init(this, _("Position"), false, kbPROP_HIDDEN | kbPROP_NO_XML);
    AddProperty(&m_PositionProperty);
    ClearChangedFlags();
}

tsVLAN::~tsVLAN()
{
    // Members drop their links first; a member removes itself from the pool as it does.
    const kbObjectWithPropertiesPool members = m_Members->GetObjects();
    for (kbObjectWithProperties* member : members)
    {
        if (auto* switchMember = dynamic_cast<tsVlanMember*>(member))
        {
            switchMember->RemoveVlan(this);
        }
    }
    m_Members->Clear(false, false, false);
}

int tsVLAN::SetVlanId(int id)
{
    return static_cast<int>(m_VlanId.SetValue(static_cast<std::uint32_t>(id)));
}

void tsVLAN::AddMember(kbObjectWithProperties* member, bool notify)
{
    if (member == nullptr)
    {
        return;
    }
    m_Members->Add(member, true, false);
    if (notify)
    {
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    }
}

void tsVLAN::RemoveMember(kbObjectWithProperties* member, bool notify)
{
    m_Members->Remove(member, true, true, false);
    if (notify)
    {
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    }
}

bool tsVLAN::HasMember(const kbObjectWithProperties* member) const
{
    return m_Members->Contains(member);
}

const kbObjectWithPropertiesPool& tsVLAN::GetMembers() const
{
    return m_Members->GetObjects();
}

int tsVLAN::Compare(kbObjectWithProperties* other)
{
    const auto* vlan = dynamic_cast<const tsVLAN*>(other);
    if (vlan == nullptr)
    {
        return 0;
    }
    const int a = GetVlanId();
    const int b = vlan->GetVlanId();
    return a < b ? -1 : (a > b ? 1 : 0);
}

wxString tsVLAN::GetTreeLabel()
{
    return wxString::Format("%d - ", GetVlanId()) + GetName();
}

kbObjectWithPropertiesPool tsVLAN::PoolVlans(kbPool* pool)
{
    // From an index of the class that follows the pool: the VLAN list goes out every five
    // seconds, and a filter read the kind text of every RDM device and fixture of the show.
    static kbPoolTypeIndex<tsVLAN> vlans;
    vlans.SetPool(pool);
    kbObjectWithPropertiesPool list;
    // Only objects of this class that the filter passes: another kind that calls itself
    // "VLAN" has no ID to read.
    for (tsVLAN* vlan : vlans.Get())
    {
        if (kbPoolKindIndex::KindOf(vlan) == DescriptionText)
        {
            list.push_back(vlan);
        }
    }
    return list;
}

int tsVLAN::NextFreeId(kbPool* pool)
{
    int highest = 0;
    for (kbObjectWithProperties* object : PoolVlans(pool))
    {
        highest = std::max(highest, static_cast<tsVLAN*>(object)->GetVlanId());
    }
    return highest == 0 || highest >= MaxId ? 1 : highest + 1;
}

void AttachVlanToPorts(tsVLAN* vlan, kbPool* pool)
{
    if (vlan == nullptr || pool == nullptr)
    {
        return;
    }
    const std::vector<tsVlanMember*> members = kbPoolObjectsOf<tsVlanMember>(pool);
    for (tsVlanMember* member : members)
    {
        member->LinkVlanToPorts(vlan);
    }
}

void LoadVlans(const wxXmlNode* section, kbPool* pool)
{
    if (pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool loaded;
    for (wxXmlNode* child = section != nullptr ? section->GetChildren() : nullptr;
         child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != tsVLAN::ElementName)
        {
            continue;
        }
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        auto* vlan = new tsVLAN(pool);
        vlan->LoadFromXml(child);
        if (!pool->Add(vlan, false, false))
        {
            delete vlan;
            continue;
        }
        loaded.push_back(vlan);
    }
    // The switches are chosen by class, so every family that links ports gets the list.
    const std::vector<tsVlanMember*> members = kbPoolObjectsOf<tsVlanMember>(pool);
    for (tsVlanMember* member : members)
    {
        member->SetVlanList(&loaded);
    }
}
