#pragma once
// The unit-coded port index of switches with slave units: (unit << 4) | port, unit A = 1, so
// index 0x10 is the first port of unit A. Also the walks over the units' ports and keys that
// every such switch does the same way. Plain functions over the switch's own unit data.
#include <functional>
#include <span>

#include <wx/arrstr.h>
#include <wx/string.h>

class kbProperty;
class tsBasePortProperty;
class tsSlaveNodeProperty;
class tsVEKNode;
class wxMenu;

class tsSlaveUnitPorts
{
public:
    struct Spot
    {
        int unit = -1; ///< -1: no unit holds the flat index
        int port = 0;
    };

    static int Index(int slot, int port) { return ((slot + 1) << 4) + port; }
    static int UnitOf(int index) { return ((index >> 4) & 0x0F) - 1; }
    static int PortOf(int index) { return index & 0x0F; }

    /// The index after a given one over the units' ports: -1 starts, -1 ends.
    static int Next(int index, int unitCount, std::span<const int> portsPerUnit);
    static bool InRange(int index, int unitCount, std::span<const int> portsPerUnit);
    /// "Port A-1" for 0x10.
    static wxString Label(int index);

    /// The unit and port of a flat index that counts the units' ports in order.
    template <class PortCount> static Spot Locate(int flatIndex, int unitCount, PortCount portCount)
    {
        int before = 0;
        for (int u = 0; u < unitCount && flatIndex >= 0; ++u)
        {
            const int count = portCount(u);
            if (flatIndex < before + count)
            {
                return {u, flatIndex - before};
            }
            before += count;
        }
        return {};
    }

    /// The next index after a given one whose port outputs with RDM on; -1 at the end or at
    /// a missing port, -2 stays -2.
    template <class PortAt>
    static int NextRdmOutput(int index, int unitCount, std::span<const int> portsPerUnit,
                             PortAt portAt)
    {
        if (index == -2)
        {
            return -2;
        }
        for (int i = Next(index, unitCount, portsPerUnit); i != -1;
             i = Next(i, unitCount, portsPerUnit))
        {
            const tsBasePortProperty* port = portAt(i);
            if (port == nullptr)
            {
                return -1;
            }
            if (IsRdmOutput(*port))
            {
                return i;
            }
        }
        return -1;
    }

    /// The unit whose node holds the port, or -1.
    static int FindUnit(std::span<const tsSlaveNodeProperty> units, int unitCount,
                        const tsBasePortProperty* port);
    /// The port a key names: a unit's key ends in its port number.
    static tsBasePortProperty* PortOfKey(kbProperty* found, const wxString& key);
    /// The update-list key of the unit's port changed in the grid ("Unit APort 2"), taken
    /// off the unit; empty without one.
    static wxString TakeChangedPortKey(kbProperty* found);
    /// A unit's key stands for its port changed in the grid, when there is one.
    static wxString ResolveUnitKey(kbProperty* found, const wxString& key);

    using UnitAt = std::function<const tsVEKNode*(int)>;
    /// The units' ports under a disabled "Slave %c" entry each; the next free command id.
    static int AppendViewOutputMenu(wxMenu* menu, int firstId, int unitCount,
                                    std::span<const int> portsPerUnit, const UnitAt& unitAt,
                                    const std::function<wxString(int)>& labelOf);
    /// Each unit's own summary under a "- Unit %c -" line.
    static void AppendUnitSummaries(wxArrayString& lines, int unitCount, const UnitAt& unitAt);

private:
    static bool IsRdmOutput(const tsBasePortProperty& port);
};
