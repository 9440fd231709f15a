#pragma once
// The ports of one device of the maker: the list the configuration walk, the take-over
// thread and the views go over, the stand-ins it owns, how the model numbers and names its
// ports, and the port presets the add-network-item wizard offers. The device owns it
// (tsVEKNode::Ports()). The list is written on the user-interface thread only; the take-over
// thread reads it with the network-item list locked, so it is replaced only when it changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <wx/string.h>

class tsBasePortProperty;
struct tsUniverseOverrideFrame;

class tsVEKNodePorts
{
public:
    using RdmSender = std::function<void(std::span<const std::uint8_t> packet)>;
    /// One shortcut text per port in port order; an empty text leaves that port unchanged.
    using Shortcuts = std::vector<wxString>;

    /// How a model numbers its ports otherwise than by list position (the gigabit switches
    /// show their slave units' ports under a unit-coded index). An empty hook keeps the
    /// plain scheme: the list position is the index and the device's number, "Port n+1" the
    /// label, the list's size the reported count.
    struct Numbering
    {
        std::function<tsBasePortProperty*(int index)> at;
        std::function<int(int index)> number;
        std::function<wxString(int portNumber)> label;
        /// The next index after i whose port is an output with RDM on; -1 when none.
        std::function<int(int i)> nextRdmOutput;
        std::function<int()> reportedCount;
    };
    /// The shortcut texts of a port preset (0 disabled ... 5 splitter) from a first universe
    /// of a type (0 sACN, 1 Art-Net, 2 Veldcast).
    using PresetRule = std::function<Shortcuts(int preset, int firstUniverse, int universeType)>;

    /// Each port's RDM turn hands its request to the sender.
    explicit tsVEKNodePorts(RdmSender rdmSender);
    tsVEKNodePorts(const tsVEKNodePorts&) = delete;
    tsVEKNodePorts& operator=(const tsVEKNodePorts&) = delete;
    ~tsVEKNodePorts();

    /// A port the device owns (a stand-in).
    void Add(std::unique_ptr<tsBasePortProperty> port);
    /// A port property member of a model, owned by the model.
    void Add(tsBasePortProperty& port);
    /// Makes the list those ports; left alone when it holds them already.
    void Assign(std::vector<tsBasePortProperty*> ports);

    const std::vector<tsBasePortProperty*>& List() const { return m_List; }
    int Count() const { return static_cast<int>(m_List.size()); }
    /// The port at an index of the model's scheme, or null.
    tsBasePortProperty* At(int index) const;
    /// The device's number of the port at an index.
    int Number(int index) const;
    /// The text naming a device port number.
    wxString Label(int portNumber) const;
    /// Next index after i whose port is an output with RDM on; -2 stays -2; -1 when none.
    int NextRdmOutput(int i) const;
    /// The port count the device reports of itself (a gigabit switch's network ports).
    int ReportedCount() const;
    Numbering& Scheme() { return m_Numbering; }

    /// Bit n: the wizard offers preset n.
    int PresetMask() const { return m_PresetMask; }
    void SetPresetMask(int mask) { m_PresetMask = mask; }
    /// Models without a rule change nothing on a preset.
    void SetPresetRule(PresetRule rule) { m_PresetRule = std::move(rule); }
    void ApplyPreset(int preset, int firstUniverse, int universeType) const;
    /// Sets each port from its text.
    void ApplyShortcuts(const Shortcuts& texts) const;

    /// Hands one universe's channel overrides to every port's output preview; each port takes
    /// only the universes it outputs.
    void UpdateOutputs(const tsUniverseOverrideFrame& frame) const;

private:
    RdmSender m_RdmSender;
    std::vector<std::unique_ptr<tsBasePortProperty>> m_Owned;
    std::vector<tsBasePortProperty*> m_List;
    Numbering m_Numbering;
    int m_PresetMask = 15;
    PresetRule m_PresetRule;
};
