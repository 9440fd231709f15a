#pragma once
// What the maker's gigabit switches share over both firmware generations: up to 18 network
// ports and up to 15 slave units whose DMX ports the switch shows as its own under the
// unit-coded index (unit << 4) | port (unit A = 1). The generations keep their units and
// ports themselves; this base holds the counts, the list of the units' ports and the index
// scheme over them. User-interface thread only.
#include <array>
#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsVEKSwitchBase.h"

class kbCategoryProperty;
class wxListItem;
class wxMenu;

class tsVEKSwitchUnitBase : public tsVEKSwitchBase<tsVEKNodeV3>
{
public:
    static constexpr int MaxNetworkPorts = 18;
    static constexpr int MaxSlaveUnits = 15;
    static constexpr std::size_t UnitStatusSize = 10;
    static constexpr int RemoveLastSlaveUnitCommandId = 6111;
    static constexpr int FirstViewOutputCommandId = 6200;

    /// Fills the node's port numbering with the unit-coded scheme and its model description
    /// with the units and the summary; the gigabit switches take no port presets.
    tsVEKSwitchUnitBase();
    /// The node's rules call into the units: they go before the units do.
    ~tsVEKSwitchUnitBase() override;

    int GetSlaveUnitCount() const { return m_SlaveUnitCount; }
    /// The node of a unit slot, or null.
    virtual tsVEKNode* GetSlaveUnit(int slot) const = 0;
    virtual void RemoveSlaveUnits() = 0;
    /// The network ports' settings, then each unit's ports.
    virtual void GetSettingsSummary(wxArrayString& lines) const = 0;
    const std::vector<tsBasePortProperty*>& GetSlavePortList() const { return m_SlavePortList; }
    bool CanViewOutput() const { return m_SlaveUnitCount > 0; }

    // Port index scheme (the node's port numbering: Ports().At(), Ports().Number())
    /// A network port below 16, else a unit's port under the unit-coded index; null when
    /// neither.
    virtual tsBasePortProperty* GetPortProperty(int index) const = 0;
    /// The unit-coded index of the port at a position of the units' ports counted on from
    /// unit A's first; 0 past them.
    virtual int GetPortNumber(int flatIndex) const = 0;
    static int SlavePortIndex(int slot, int port) { return tsSlaveUnitPorts::Index(slot, port); }
    int NextSlavePortIndex(int index) const;
    bool IsPortIndexInRange(int index) const;
    bool IsPortIndexValid(int index) const;
    /// The unit slot that holds the port, -1 when none does.
    int FindSlaveUnit(const tsBasePortProperty* port) const;
    int GetPortIndex(const tsBasePortProperty* port) const override;
    wxString GetPortLabel(int index) const;
    int GetNextPortIndex(int index) const;

    tsBasePortProperty* FindPortProperty(const wxString& key) const override;
    wxString ResolveItemName(const wxString& key) const;

    /// A heading per unit, then its ports; the ids run from firstId. The next free id.
    int AppendViewOutputMenu(wxMenu* menu, int firstId);
    /// The generic-id column shows the missing-units image while units are missing.
    void FillListItem(const wxString& columnName, wxListItem& item) override;

protected:
    /// Lists the ports of the units in slot order, and makes the node's port array the
    /// network ports given (written only when it changes: the take-over thread reads it).
    void RebuildPortLists(std::vector<tsBasePortProperty*> networkPorts);
    void NotifyChanged();
    /// A unit's edit is queued under its port, in the form the write looks up. False for a
    /// key that is not a unit's.
    bool QueueUnitEdit(const wxString& key, const wxString& lookupName);
    /// Labels a unit's category after its node's status: its name while online, the name
    /// and the lost suffix while lost; other states keep the label. True when it changed.
    static bool RelabelUnit(kbCategoryProperty& category, const tsVEKNode& node,
                            const wxString& name, const wxString& lostSuffix);
    /// Online again once every unit is; units missing when one is not (from online only,
    /// or from any other status). True when the status changed.
    bool FollowUnits(bool allOnline, bool missingFromOnlineOnly);

    int m_NetworkPortCount = 0;
    int m_SlaveUnitCount = 0;
    std::array<int, 16> m_PortsPerUnit{};
    std::vector<tsBasePortProperty*> m_SlavePortList;
    std::array<tsSlaveNodeProperty, MaxSlaveUnits> m_Slaves;
};
