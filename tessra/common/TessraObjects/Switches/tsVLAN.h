#pragma once
// One VLAN of the show: ID (unique in the object pool, 1-4094), name, colour and the switches
// whose ports link to it (its member pool, which only refers to them). The object pool owns
// VLANs; a VLAN that goes away first makes every member switch drop its ports' links to it.
// User-interface thread only.
#include <memory>

#include "Canvas/kbCanvasPositionProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbColorProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"

class kbPool;
class tsVLAN;
class wxXmlNode;

/// What a switch that links ports to VLANs offers the VLANs: a VLAN being deleted asks each
/// member to drop every link to it.
class tsVlanMember
{
public:
    virtual ~tsVlanMember() = default;
    /// No port of the switch may keep a link to the VLAN afterwards.
    virtual void RemoveVlan(tsVLAN* vlan) = 0;
    /// The ports renew their links from the list (null: the pool's VLANs).
    virtual void SetVlanList(const kbObjectWithPropertiesPool* vlans) = 0;
    /// Ports whose VLAN ID is the VLAN's link to it.
    virtual void LinkVlanToPorts(tsVLAN* vlan) = 0;
};

class tsVLAN : public tsObjectWithPropertiesDV
{
public:
    static constexpr const char* ElementName = "VLAN";
    static constexpr const char* DescriptionText = "VLAN";
    /// The pool filter that selects the VLANs everywhere in the program.
    static constexpr const char* PoolFilter = "GenericDescription==VLAN";
    static constexpr int MinId = 1;
    static constexpr int MaxId = 4094;
    static constexpr int MaxNameLength = 16;

    /// pool: the show's, over which the VLAN ID is kept unique (not owned; null: none).
    explicit tsVLAN(kbPool* pool = nullptr);
    ~tsVLAN() override;

    int GetVlanId() const { return static_cast<int>(m_VlanId.GetValue()); }
    /// Through the unique step: a taken ID moves on in the direction of the change.
    int SetVlanId(int id);
    wxString GetName() const { return m_NameProperty.GetValue(); }
    void SetName(const wxString& name) { m_NameProperty.SetValue(name.Left(MaxNameLength)); }
    wxColour GetColour() const { return m_ColourProperty.GetValue(); }
    void SetColour(const wxColour& colour) { m_ColourProperty.SetValue(colour); }
    wxString GetDescription() const { return m_DescriptionProperty.GetValue(); }
    void SetDescription(const wxString& text) { m_DescriptionProperty.SetValue(text); }
    kbUIntProperty& IdProperty() { return m_VlanId; }
    kbStringProperty& NameProperty() { return m_NameProperty; }

    /// Lists the switch once; with notify the VLAN tells its views.
    void AddMember(kbObjectWithProperties* member, bool notify);
    void RemoveMember(kbObjectWithProperties* member, bool notify);
    bool HasMember(const kbObjectWithProperties* member) const;
    const kbObjectWithPropertiesPool& GetMembers() const;

    /// By VLAN ID; 0 against an object of another kind.
    int Compare(kbObjectWithProperties* other) override;
    /// "<ID> - <name>".
    wxString GetTreeLabel() override;

    /// The VLANs of a pool as the program selects them (Description "VLAN").
    static kbObjectWithPropertiesPool PoolVlans(kbPool* pool);
    /// The highest ID among the pool's VLANs plus one; 1 when there is none or it is 4094 or
    /// more.
    static int NextFreeId(kbPool* pool);

private:
    kbCategoryProperty m_Generic;
    kbUIntProperty m_VlanId;
    kbStringProperty m_NameProperty;
    kbStringProperty m_DescriptionProperty;
    kbColorProperty m_ColourProperty;
    kbCanvasPositionProperty m_PositionProperty;
    std::unique_ptr<kbPool> m_Members;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVLAN);
};

/// A new VLAN links the switch ports that carry its ID (every switch family of the pool).
void AttachVlanToPorts(tsVLAN* vlan, kbPool* pool);
/// Reads the show's "VLANs" section into the pool (without notification) and hands the list
/// to the switches, which renew their ports' links from it.
void LoadVlans(const wxXmlNode* section, kbPool* pool);
