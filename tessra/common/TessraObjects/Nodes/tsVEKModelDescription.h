#pragma once
// What the program knows of a device's model beyond its settings: the name the firmware check
// matches, the summary of its settings, whether the ports' output can be viewed, the slave
// units whose ports a switch shows as its own, and what the firmware update channel learnt of
// the device. The device
// owns it (tsVEKNode::Model()) and the model fills its rules in its constructor. User-
// interface thread only; the channel info is written and read by the update channel only.
#include <cstdint>
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class kbStringProperty;
class tsNetworkItem;
class tsVEKNodePorts;

/// What the firmware update channel learnt from the device's last info reply (UDP 6464);
/// zero and empty until the first one.
struct tsUpdateChannelInfo
{
    /// A reported 0xFFFF is kept as -1 (a device without a serial number).
    int serial = 0;
    wxString name;
    std::uint32_t mask = 0;    ///< host order
    std::uint32_t gateway = 0; ///< host order
    std::uint16_t platform = 0;
};

/// The families that the maker's socket and the switch code tell apart.
enum class tsVEKNodeFamily
{
    Node,
    SwitchDov,   ///< the first 8-port switch
    SwitchV2,    ///< second-generation 8-port switches
    SwitchV3,    ///< gigabit switches with slave units
    SwitchZelV2, ///< the V2 firmware line of the gigabit switches
};

class tsVEKModelDescription
{
public:
    /// What a model decides otherwise than the plain node; an empty rule keeps the plain
    /// answer (named in each).
    struct Rules
    {
        /// The model name from the Item Type; plain: from its twelfth character to the first
        /// blank, in lower case.
        std::function<wxString(const wxString& itemType)> name;
        /// The settings summary lines; plain: a line per port, its label, alias and shortcut.
        std::function<void(wxArrayString& lines)> summary;
        /// Plain: never.
        std::function<bool()> viewOutput;
        /// Plain: none.
        std::function<int()> slaveUnitCount;
        /// The device linked to a slave-unit entry, or null; plain: null.
        std::function<tsNetworkItem*(int index)> slaveUnit;
        /// Switches with slave units drop them before a partial file's settings come in.
        std::function<void()> removeSlaveUnits;
    };

    /// The device's Item Type, software version and ports are read at each question.
    tsVEKModelDescription(const tsNetworkItem& device, const kbStringProperty& softwareVersion,
                          const tsVEKNodePorts& ports);
    tsVEKModelDescription(const tsVEKModelDescription&) = delete;
    tsVEKModelDescription& operator=(const tsVEKModelDescription&) = delete;

    Rules& Scheme() { return m_Rules; }

    tsVEKNodeFamily Family() const { return m_Family; }
    /// Switch bases set theirs in their constructors.
    void SetFamily(tsVEKNodeFamily family) { m_Family = family; }
    /// The device answers a port status request (the switches and the third generation).
    bool HasPortStatusReport() const { return m_PortStatusReport; }
    void SetPortStatusReport(bool reports) { m_PortStatusReport = reports; }
    wxString Name() const;
    /// 1 when the firmware check lists this device: its version was never read ("-") or its
    /// model name is one of the families (whole and case-sensitive; an empty name matches
    /// none); else -1. The versions are handed along but decide nothing.
    int IsInModelList(const wxArrayString& families, const wxArrayString& versions = {}) const;
    /// The zoomed plan picture, the HTML report and the CSV export show these lines.
    void SettingsSummary(wxArrayString& lines) const;
    bool CanViewOutput() const;

    int SlaveUnitCount() const;
    tsNetworkItem* SlaveUnit(int index) const;
    void RemoveSlaveUnits() const;

    tsUpdateChannelInfo& ChannelInfo() { return m_ChannelInfo; }
    const tsUpdateChannelInfo& ChannelInfo() const { return m_ChannelInfo; }

private:
    const tsNetworkItem& m_Device;
    const kbStringProperty& m_SoftwareVersion;
    const tsVEKNodePorts& m_Ports;
    Rules m_Rules;
    tsVEKNodeFamily m_Family = tsVEKNodeFamily::Node;
    bool m_PortStatusReport = false;
    tsUpdateChannelInfo m_ChannelInfo;
};
