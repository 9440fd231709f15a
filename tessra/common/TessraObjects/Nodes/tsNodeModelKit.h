#pragma once
// What the node models share: property adjustments, their ports, the port presets of the
// add-network-item wizard, picture files and click regions, and the model-name rules.
// User-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Object/kbProperty.h"

class kbEnumProperty;
class tsBasePortProperty;
class tsBidirectionalPortProperty;
class tsInputPortProperty;
class tsOutputPortProperty;
class tsClickRegionList;
class tsVEKNode;

namespace tsNodeModelKit
{
/// Hidden in the grid, left out of the show file, kept as a list column.
constexpr std::uint32_t IdHiddenFlags = kbPROP_HIDDEN | kbPROP_NO_XML | kbPROP_COLUMN;
/// Editable, a list column, and its edits are programmed into the device.
constexpr std::uint32_t DeviceSettingFlags = kbPROP_TELL_OWNER | kbPROP_COLUMN;

/// Takes the property out of the grid; it is no longer a device setting.
void Hide(kbProperty& property);

/// The preset names of a preset set (bit n offers preset n), in bit order.
void GetPortPresetNames(int presetMask, wxArrayString& names);
wxString PresetName(int preset);
/// The universe text a port shortcut reads back as that universe: "s5" sACN; Art-Net 15 as
/// "af" with the ArtNetHex setting, else "a16" (counted from 1); "n5" Veldcast; empty for any
/// other type.
wxString FormatPortUniverseText(int number, int type);

/// Initialises a port of the model (its edits are programmed into the device), adds it to the
/// object's properties in the current category and to the device's port list.
void AddPort(tsVEKNode& node, tsBidirectionalPortProperty& port, const wxString& label,
             int generation, int deviceIndex);
void AddPort(tsVEKNode& node, tsOutputPortProperty& port, const wxString& label, int generation,
             int deviceIndex);
/// Input-only ports take no device index.
void AddPort(tsVEKNode& node, tsInputPortProperty& port, const wxString& label, int generation);
/// "<prefix> <first>", "<prefix> <first + 1>", ...; device indices from firstIndex.
template <class Ports>
void AddPorts(tsVEKNode& node, Ports& ports, const wxString& prefix, int first, int generation,
              int firstIndex)
{
    int n = first;
    for (auto& port : ports)
    {
        AddPort(node, port, wxString::Format("%s %d", prefix, n), generation,
                firstIndex + n - first);
        ++n;
    }
}
template <class Ports>
void AddInputs(tsVEKNode& node, Ports& ports, const wxString& prefix, int first, int generation)
{
    int n = first;
    for (auto& port : ports)
    {
        AddPort(node, port, wxString::Format("%s %d", prefix, n++), generation);
    }
}
/// The port property at a port index, or null.
tsBasePortProperty* PortAt(const tsVEKNode& node, int index);
void SetLumoraOffered(tsVEKNode& node, bool offered);

// Port presets (a model's rule, tsVEKNodePorts::SetPresetRule): one shortcut text per port in
// port order; an empty text leaves that port unchanged, an empty list leaves every port
// unchanged.
using Shortcuts = std::vector<wxString>;
Shortcuts OnePortPreset(int preset, int u, int type, bool presetThreeIsInput);
Shortcuts TwoPortPreset(int preset, int u, int type);
Shortcuts ThreePortPreset(int preset, int u, int type);
/// n bidirectional ports; preset 3 makes the first `inputs` ports inputs.
Shortcuts BidirectionalPreset(int ports, int inputs, int preset, int u, int type);
/// The third generation's six presets over n bidirectional ports (half inputs, half outputs;
/// preset 5 splits port 1's input to the rest); the refused preset changes nothing.
Shortcuts ZelPreset(int ports, int preset, int u, int type, int refused);
/// Eight bidirectional ports and two inputs.
Shortcuts EightPlusTwoPreset(int preset, int u, int type);
/// Four inputs, then four outputs.
Shortcuts FourInFourOutPreset(int preset, int u, int type);
/// Two inputs, then two outputs; preset 4 changes nothing.
Shortcuts TwoInTwoOutPreset(int preset, int u, int type);

// Pictures: SVG files under Resources/Nodes/, read once.
/// The text of Resources/Nodes/<fileName>; empty when the file is missing.
wxString LoadPicture(const wxString& fileName);
/// Regions at x = x0 + step * i (i from 0) for the ports in port order.
void AddPortRegions(tsVEKNode& node, tsClickRegionList& regions, int side, int x0, int step,
                    int width, int height);
void AddDeviceRegion(tsVEKNode& node, tsClickRegionList& regions, int x, int y, int width,
                     int height);

// Model names
/// From the twelfth character to the first blank, then before the last "x"; case kept.
wxString NameBeforeLastX(const wxString& type);
/// From the twelfth character to the first blank, then before the last "/" (empty without
/// one); case kept.
wxString NameBeforeSlash(const wxString& type);
} // namespace tsNodeModelKit
