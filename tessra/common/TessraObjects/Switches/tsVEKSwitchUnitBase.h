#pragma once
// What the maker's gigabit switches share over both firmware generations: up to 18 network
// ports and up to 15 slave units whose DMX ports the switch shows as its own under the
// unit-coded index (unit << 4) | port (unit A = 1). The generations keep their units and
// ports themselves; this base holds the model's row, the counts, the units' headings, the list
// of the units' ports and the index scheme over them, and the units saved in a show.
// User-interface thread only.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Object/kbCategoryProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsVEKSwitchBase.h"

class tsClickRegionList;
class wxListItem;
class wxMenu;
class wxXmlNode;
struct tsZelSwitchModel;

/// "Unit A" for slot 0 ... "Unit O" for slot 14.
wxString SlaveUnitName(int slot);

class tsVEKSwitchUnitBase : public tsVEKSwitchBase<tsVEKNodeV3>
{
public:
    static constexpr int MaxNetworkPorts = 18;
    static constexpr int MaxSlaveUnits = 15;
    static constexpr std::size_t UnitStatusSize = 10;
    static constexpr int RemoveLastSlaveUnitCommandId = 6111;
    static constexpr int FirstViewOutputCommandId = 6200;

    /// The node's rules call into the units: they go before the units do.
    ~tsVEKSwitchUnitBase() override;

    int GetSlaveUnitCount() const { return m_SlaveUnitCount; }
    /// The node of a unit slot, or null.
    virtual tsVEKNode* GetSlaveUnit(int slot) const = 0;
    const std::vector<tsBasePortProperty*>& GetSlavePortList() const { return m_SlavePortList; }
    bool CanViewOutput() const { return m_SlaveUnitCount > 0; }
    /// Takes the node (also when it is refused: then it is deleted). An empty name is the
    /// slot's name. False when the switch has no room for another unit.
    virtual bool AddSlaveUnit(tsVEKNode* node, const wxString& name) = 0;
    virtual void RemoveLastSlaveUnit() = 0;
    void RemoveSlaveUnits();
    bool AllSlaveUnitsOnline() const;
    kbCategoryProperty& UnitCategory(int slot) { return m_UnitCategories[static_cast<std::size_t>(slot)]; }

    // The model's row; the generation's own when the switch was made without one.
    wxString GetModelClassName() const override;
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

    // Port index scheme (the node's port numbering: Ports().At(), Ports().Number())
    /// A network port below 16, else a unit's port under the unit-coded index; null when
    /// neither.
    virtual tsBasePortProperty* GetPortProperty(int index) const = 0;
    /// The port of the units' ports counted on from unit A's first; null past them.
    tsBasePortProperty* GetBasePortProperty(int flatIndex) const;
    int GetPortNumber(int flatIndex) const;
    static int SlavePortIndex(int slot, int port) { return tsSlaveUnitPorts::Index(slot, port); }
    int NextSlavePortIndex(int index) const;
    bool IsPortIndexInRange(int index) const;
    bool IsPortIndexValid(int index) const;
    /// The unit slot that holds the port, -1 when none does.
    int FindSlaveUnit(const tsBasePortProperty* port) const;
    int GetPortIndex(const tsBasePortProperty* port) const override;
    wxString GetPortLabel(int index) const;

    tsBasePortProperty* FindPortProperty(const wxString& key) const override;
    wxString ResolveItemName(const wxString& key) const;

    /// A heading per unit, then its ports; the ids run from firstId. The next free id.
    int AppendViewOutputMenu(wxMenu* menu, int firstId);
    /// The generic-id column shows the missing-units image while units are missing.
    void FillListItem(const wxString& columnName, wxListItem& item) override;
    /// The network ports' settings, then each unit's ports.
    void GetSettingsSummary(wxArrayString& lines) const;
    /// The units saved with the switch come back in slot order, marked as loaded from the
    /// file; the first one that cannot be made or placed ends the list.
    void LoadChildrenFromXml(wxXmlNode* element) override;

protected:
    /// What both generations' switches are: RDM capable, a port status report, status and
    /// serial LEDs, no port presets, the id in the list's column; the node's port numbering
    /// (the RDM walk's order included) and its model description are the units'.
    tsVEKSwitchUnitBase();

    static constexpr const char* LostSuffix = " - LOST -";

    /// The units made before the switch joined its show's pool take its undo steps too.
    void OnHeldBy(kbPool& pool) override;

    /// How many ports of the unit the flat index counts: the ports it was added with.
    virtual int FlatPortCount(int slot) const { return m_PortsPerUnit[static_cast<std::size_t>(slot)]; }
    /// Tells the user the switch has no room for the unit and deletes its node. False.
    bool RefuseUnit(tsVEKNode* node);
    /// The unit's heading entry (its ports under the name) for a node placed in the slot.
    void InitSlaveProperty(int slot, tsVEKNode* node, const wxString& name);
    /// The model's Item Type and OEM code; from then on its class name, pictures and regions.
    void UseModel(const tsZelSwitchModel& model);
    /// Labels and kinds onto the first network ports, one port a label, under the heading.
    template <class Port, std::size_t N>
    void InitPorts(std::array<Port, N>& ports, const wxArrayString& labels,
                   const std::vector<int>& kinds, const wxString& category)
    {
        m_NetworkPortCount = std::min<int>({static_cast<int>(labels.size()), MaxNetworkPorts,
                                            static_cast<int>(N)});
        for (int i = 0; i < m_NetworkPortCount; ++i)
        {
            Port& port = ports[static_cast<std::size_t>(i)];
            const int kind = i < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(i)] : 0;
            port.Init(this, labels[static_cast<std::size_t>(i)], kind, kbPROP_TELL_OWNER, labels);
            this->InsertPropertyInCategory(&port, category);
            port.SetDevicePortIndex(i);
        }
    }
    /// The network port, or null past the model's ports.
    template <class Port, std::size_t N>
    Port* NetworkPortAt(const std::array<Port, N>& ports, int index) const
    {
        if (index < 0 || index >= m_NetworkPortCount)
        {
            return nullptr;
        }
        return const_cast<Port*>(&ports[static_cast<std::size_t>(index)]);
    }
    /// Every own setting of the switch, the units' headings and ports left out.
    void QueueOwnProperties();
    /// "Remove Last Slave Unit" while the switch has units.
    void AppendRemoveUnitItem(wxMenu* menu);
    /// The "View Output" submenu of the units' ports, while there are units.
    void AppendViewOutputItems(wxMenu* menu);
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
    std::array<kbCategoryProperty, MaxSlaveUnits> m_UnitCategories;
    std::array<wxString, MaxSlaveUnits> m_UnitNames;
    const tsZelSwitchModel* m_ZelModel = nullptr;
};
