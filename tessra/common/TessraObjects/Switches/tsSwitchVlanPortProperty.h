#pragma once
// What the switch port kinds with a VLAN share (the Pim ports and the V2 gigabit ports): the
// link to the pool VLAN of the port's VLAN ID, which makes the switch one of the VLAN's
// members while any of its ports links it, the VLAN cell, the port's colour and link speed in
// the device pictures, and the switch's other ports by index. Owned by its switch's port
// list; user-interface thread only.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/propgrid/advprops.h>

#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Switches/tsSwitchPortKind.h"
#include "TessraObjects/Switches/tsVLAN.h"

/// The one list equal to names that any port still holds, else a new one: a switch's ports
/// each hold the names of all its ports.
inline std::shared_ptr<const wxArrayString> tsSharedPortNames(const wxArrayString& names)
{
    static std::mutex lock;
    static std::vector<std::weak_ptr<const wxArrayString>> lists;
    const std::lock_guard<std::mutex> guard(lock);
    std::erase_if(lists,
                  [](const std::weak_ptr<const wxArrayString>& list) { return list.expired(); });
    for (const auto& weak : lists)
    {
        if (auto list = weak.lock(); list != nullptr && *list == names)
        {
            return list;
        }
    }
    auto list = std::make_shared<const wxArrayString>(names);
    lists.push_back(list);
    return list;
}

/// What a port needs of its switch: its sibling ports by index and their link speeds.
template <class Port> class tsSwitchPortOwner
{
public:
    virtual ~tsSwitchPortOwner() = default;
    virtual Port* GetSwitchPortProperty(int index) const = 0;
    virtual int GetSwitchPortCount() const = 0;
    /// The link-speed code the switch last reported for a port (1 10, 2 100, 3 1000,
    /// 4 2500 Mbit/s).
    virtual int GetPortLinkSpeed(int index) const = 0;
};

template <class Port, class Settings>
class tsSwitchVlanPortProperty : public tsSwitchPortKind<Settings>
{
public:
    tsVLAN* GetVlanMembership() const { return m_Membership; }
    /// False for a port the switch keeps out of its VLANs.
    virtual bool HasVlans() const { return true; }

    /// The VLAN of the list with the port's VLAN ID; null without one.
    tsVLAN* FindVlan(const kbObjectWithPropertiesPool& vlans) const
    {
        for (kbObjectWithProperties* object : vlans)
        {
            auto* vlan = dynamic_cast<tsVLAN*>(object);
            if (vlan != nullptr && vlan->GetVlanId() == this->m_Value.vlanId)
            {
                return vlan;
            }
        }
        return nullptr;
    }
    /// The pool of the switch that owns the port (null: none), whose VLANs the port joins.
    kbPool* OwnerPool() const
    {
        auto* item = dynamic_cast<tsNetworkItem*>(this->m_Owner);
        return item != nullptr ? item->GetPool() : nullptr;
    }
    /// Renews the membership from the list (null: the owner's pool's VLANs).
    void AttachVlan(const kbObjectWithPropertiesPool* vlans)
    {
        ReleaseMembership(true);
        if (!HasVlans())
        {
            return;
        }
        const kbObjectWithPropertiesPool poolVlans =
            vlans == nullptr ? tsVLAN::PoolVlans(OwnerPool()) : kbObjectWithPropertiesPool();
        tsVLAN* vlan = FindVlan(vlans != nullptr ? *vlans : poolVlans);
        if (vlan == nullptr)
        {
            // The port shows its VLAN ID without a name, not the name of the VLAN it had.
            VlanNamed(wxString());
        }
        LinkVlan(vlan);
    }
    /// Links the port, and so its switch, to the VLAN.
    void LinkVlan(tsVLAN* vlan)
    {
        if (vlan == nullptr || !HasVlans())
        {
            return;
        }
        if (m_Membership != vlan)
        {
            ReleaseMembership(true);
        }
        m_Membership = vlan;
        VlanNamed(vlan->GetName());
        if (this->m_Owner != nullptr)
        {
            vlan->AddMember(this->m_Owner, true);
        }
    }

    // Undo
    void DeleteValueCopy(kbValueCopy* copy) override
    {
        DebugPrint("Delete Undo Property\n");
        delete copy;
    }

    /// The port's own index among the switch's ports.
    int OwnIndex() const { return this->m_DevicePortIndex; }

protected:
    tsSwitchVlanPortProperty() = default;
    ~tsSwitchVlanPortProperty() override = default;

    tsSwitchPortOwner<Port>* Owner() const
    {
        return dynamic_cast<tsSwitchPortOwner<Port>*>(this->m_Owner);
    }
    /// Another port of the switch; null for an index that names none.
    Port* Sibling(int index) const
    {
        tsSwitchPortOwner<Port>* owner = Owner();
        return owner != nullptr && index >= 0 ? owner->GetSwitchPortProperty(index) : nullptr;
    }
    /// Tells the switch that the port changed.
    void TellOwner()
    {
        if (this->m_Owner != nullptr)
        {
            this->m_Owner->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
        }
    }

    /// Drops the link to the VLAN (all links with null); false when the port did not link it.
    bool LeaveVlan(const tsVLAN* vlan)
    {
        if (m_Membership == nullptr || (vlan != nullptr && m_Membership != vlan))
        {
            return false;
        }
        ReleaseMembership(false);
        return true;
    }
    /// Leaves the current membership; the switch stays a member while another of its ports
    /// still links the VLAN.
    void ReleaseMembership(bool notify)
    {
        tsVLAN* old = m_Membership;
        if (old == nullptr)
        {
            return;
        }
        m_Membership = nullptr;
        bool stillLinked = false;
        if (const tsSwitchPortOwner<Port>* owner = Owner())
        {
            for (int i = 0; i < owner->GetSwitchPortCount() && !stillLinked; ++i)
            {
                const Port* port = owner->GetSwitchPortProperty(i);
                stillLinked = port != nullptr && port != this && port->GetVlanMembership() == old;
            }
        }
        if (!stillLinked && this->m_Owner != nullptr)
        {
            old->RemoveMember(this->m_Owner, notify);
        }
    }
    /// The name of the VLAN the port now links; empty when its ID names none.
    virtual void VlanNamed(const wxString&) {}

    // Grid
    /// The VLAN cell, offering the show's VLANs; gives those VLANs in their order.
    std::vector<tsVLAN*> AppendVlanCell(wxPGProperty* root) const
    {
        std::vector<tsVLAN*> offered;
        wxPGChoices vlans;
        for (kbObjectWithProperties* object : tsVLAN::PoolVlans(OwnerPool()))
        {
            auto* vlan = static_cast<tsVLAN*>(object);
            offered.push_back(vlan);
            vlans.Add(vlan->GetName(), vlan->GetVlanId());
        }
        tsSwitchPortKind<Settings>::AppendCell(
            root, new wxEditEnumProperty("VLAN", "VLAN", vlans, "1"), _("Setup the VLAN"));
        return offered;
    }
    /// Takes an edit of the VLAN cell; false for another cell.
    bool TakeVlanCell(wxPGProperty* cell, const wxString& sub)
    {
        if (sub != "VLAN")
        {
            return false;
        }
        this->m_Value.vlanId = tsPortUniverseCells::CellInt(cell);
        AttachVlan(nullptr);
        return true;
    }

    // Device pictures
    /// White for a trunk, the colour of the pool VLAN of the port's ID where the mode shows
    /// one, black otherwise.
    wxColour ColourOf(bool trunk, bool vlanColoured) const
    {
        if (trunk)
        {
            return *wxWHITE;
        }
        if (vlanColoured)
        {
            for (kbObjectWithProperties* object : tsVLAN::PoolVlans(OwnerPool()))
            {
                auto* vlan = static_cast<tsVLAN*>(object);
                if (vlan->GetVlanId() == this->m_Value.vlanId)
                {
                    return vlan->GetColour();
                }
            }
        }
        return *wxBLACK;
    }
    /// The port's link speed in Mbit/s as the switch last reported it; 0 for no link or a
    /// code above highestCode.
    int LinkSpeedMbps(int highestCode) const
    {
        static constexpr int Speeds[] = {0, 10, 100, 1000, 2500};
        const tsSwitchPortOwner<Port>* owner = Owner();
        const int code = owner != nullptr ? owner->GetPortLinkSpeed(this->m_DevicePortIndex) : 0;
        return code >= 1 && code <= highestCode ? Speeds[static_cast<std::size_t>(code)] : 0;
    }

    /// "Port 1" ... one per port, shared by every port that asks for the same count.
    static std::shared_ptr<const wxArrayString> NumberedNames(int count)
    {
        // Formatted once: every port of every switch asks for them.
        static const std::vector<std::shared_ptr<const wxArrayString>> cached = []
        {
            std::vector<std::shared_ptr<const wxArrayString>> lists;
            wxArrayString list;
            lists.push_back(std::make_shared<const wxArrayString>(list));
            for (int i = 0; i < 64; ++i)
            {
                list.Add(wxString::Format("Port %d", i + 1));
                lists.push_back(std::make_shared<const wxArrayString>(list));
            }
            return lists;
        }();
        if (count >= 0 && static_cast<std::size_t>(count) < cached.size())
        {
            return cached[static_cast<std::size_t>(count)];
        }
        auto names = std::make_shared<wxArrayString>(*cached.back());
        for (int i = static_cast<int>(names->size()); i < count; ++i)
        {
            names->Add(wxString::Format("Port %d", i + 1));
        }
        return names;
    }
    const wxArrayString& PortNames() const { return *m_PortNames; }
    void SetPortNames(std::shared_ptr<const wxArrayString> names)
    {
        m_PortNames = std::move(names);
    }
    /// Every port of a switch holds the names of all its ports: one list for them all.
    void SetPortNames(const wxArrayString& names) { m_PortNames = tsSharedPortNames(names); }

private:
    std::shared_ptr<const wxArrayString> m_PortNames = NumberedNames(0);

protected:
    tsVLAN* m_Membership = nullptr;
};
