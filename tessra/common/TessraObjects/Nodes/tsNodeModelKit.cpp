/*
 * Gives the node models their common building blocks: joining ports, port preset texts, pictures
 * and click regions. A preset rule takes a preset number, a first universe and a protocol type and
 * returns one shortcut text per port in port order, or an empty list for a preset it does not
 * have. In those texts "-" stands for a disabled port, and "i," or "o," sets the direction where a
 * port can be either. Ports must be joined before regions are made or the Lumora offer is set, as
 * both walk the node's port list.
 */
#include "TessraObjects/Nodes/tsNodeModelKit.h"

#include <map>
#include <memory>

#include <wx/ffile.h>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "platform/ResourceLocator.h"

namespace tsNodeModelKit
{
namespace
{
// The position is the preset number that the rules switch on and the bit number in a preset mask,
// so the order must stay; PresetCount has to match the length.
const char* const PresetNames[] = {
    "All Ports Disabled",      "All Ports Input", "All Ports Output",
    "Half Input, Half Output", "All Same Output", "Splitter Mode: Port 1 Input, Rest Output",
};
constexpr int PresetCount = 6;

wxString In(int u, int type)
{
    return "i," + FormatPortUniverseText(u, type);
}
wxString Out(int u, int type)
{
    return "o," + FormatPortUniverseText(u, type);
}
} // namespace

void Hide(kbProperty& property)
{
    // Also clears the tell-owner and disabled flags; the other flags of the property are kept.
    property.m_Flags = (property.m_Flags & ~(kbPROP_TELL_OWNER | kbPROP_DISABLED)) | kbPROP_HIDDEN;
}

wxString PresetName(int preset)
{
    return preset >= 0 && preset < PresetCount ? wxString(PresetNames[preset]) : wxString();
}

void GetPortPresetNames(int presetMask, wxArrayString& names)
{
    names.clear();
    for (int i = 0; i < PresetCount; ++i)
    {
        // Positions in the result are not preset numbers when the mask has gaps: mask 11 (bits 0,
        // 1 and 3) puts preset 3 in position 2.
        if ((presetMask & (1 << i)) != 0)
        {
            names.push_back(PresetNames[i]);
        }
    }
}

wxString FormatPortUniverseText(int number, int type)
{
    // Written in the form the ports' shortcut parser reads back as the same universe: a
    // decimal Art-Net text counts from 1 there, and a leading "S" would mean sACN.
    switch (type)
    {
    case 0:
        return wxString::Format("s%d", number);
    case 1:
        // Universe 15 becomes "af" in hexadecimal and "a16" in decimal; only the decimal form is
        // shifted by one.
        return gSettings.ArtNetHex ? wxString::Format("a%x", number)
                                   : wxString::Format("a%d", number + 1);
    case 2:
        return wxString::Format("n%d", number);
    default:
        return wxString();
    }
}

namespace
{
void Join(tsVEKNode& node, tsBasePortProperty& port)
{
    // The node is given the port's address, not a copy, so the port must live as long as the node
    // uses it. The order of joining is the order that PortAt and the preset texts go by.
    node.AddProperty(&port);
    node.Ports().Add(port);
}
} // namespace

void AddPort(tsVEKNode& node, tsBidirectionalPortProperty& port, const wxString& label,
             int generation, int deviceIndex)
{
    port.Init(&node, label, wxString(), generation, kbPROP_TELL_OWNER, true, deviceIndex);
    Join(node, port);
}

void AddPort(tsVEKNode& node, tsOutputPortProperty& port, const wxString& label, int generation,
             int deviceIndex)
{
    port.Init(&node, label, wxString(), generation, kbPROP_TELL_OWNER, true, deviceIndex);
    Join(node, port);
}

void AddPort(tsVEKNode& node, tsInputPortProperty& port, const wxString& label, int generation)
{
    // Unlike the other two kinds, an input port is given no device index.
    port.Init(&node, label, wxString(), generation, kbPROP_TELL_OWNER);
    Join(node, port);
}

tsBasePortProperty* PortAt(const tsVEKNode& node, int index)
{
    return node.Ports().At(index);
}

void SetLumoraOffered(tsVEKNode& node, bool offered)
{
    for (tsBasePortProperty* port : node.Ports().List())
    {
        port->m_OfferLumora = offered;
    }
}

Shortcuts OnePortPreset(int preset, int u, int type, bool presetThreeIsInput)
{
    switch (preset)
    {
    case 0:
        return {"-"};
    case 1:
        return {In(u, type)};
    case 2:
    // With a single port, "All Ports Output" and "All Same Output" come to the same thing.
    case 4:
        return {Out(u, type)};
    case 3:
        return presetThreeIsInput ? Shortcuts{In(u, type)} : Shortcuts{};
    default:
        return {};
    }
}

Shortcuts TwoPortPreset(int preset, int u, int type)
{
    switch (preset)
    {
    case 0:
        return {"-", "-"};
    case 1:
        return {In(u, type), In(u + 1, type)};
    case 2:
        return {Out(u, type), Out(u + 1, type)};
    case 3:
        // Both halves start at the same universe, so the input and the output share u.
        return {In(u, type), Out(u, type)};
    case 4:
        return {Out(u, type), Out(u, type)};
    default:
        return {};
    }
}

Shortcuts ThreePortPreset(int preset, int u, int type)
{
    if (preset == 3)
    {
        // Two inputs and one output: from universe 1, inputs 1 and 2, then output 1.
        return {In(u, type), In(u + 1, type), Out(u, type)};
    }
    // The 0 for the inputs has no effect, as only preset 3 reads it and that is handled above.
    return BidirectionalPreset(3, 0, preset, u, type);
}

Shortcuts BidirectionalPreset(int ports, int inputs, int preset, int u, int type)
{
    Shortcuts texts;
    for (int k = 0; k < ports; ++k)
    {
        switch (preset)
        {
        case 0:
            texts.push_back("-");
            break;
        case 1:
            texts.push_back(In(u + k, type));
            break;
        case 2:
            texts.push_back(Out(u + k, type));
            break;
        case 3:
            // The outputs start again at u: with 5 ports, 3 inputs and u = 1, ports 4 and 5 become
            // outputs 1 and 2.
            texts.push_back(k < inputs ? In(u + k, type) : Out(u + k - inputs, type));
            break;
        case 4:
            texts.push_back(Out(u, type));
            break;
        default:
            // An unknown preset leaves at the first port, so no partly filled list is returned.
            return {};
        }
    }
    return texts;
}

Shortcuts ZelPreset(int ports, int preset, int u, int type, int refused)
{
    // Tested first, so that a model can refuse any preset, the splitter included.
    if (preset == refused)
    {
        return {};
    }
    if (preset == 5)
    {
        // Every port is made an output of u, then the first is turned into the input: four ports
        // from universe 1 give input 1 and three times output 1.
        Shortcuts texts(static_cast<std::size_t>(ports), Out(u, type));
        if (!texts.empty())
        {
            texts[0] = In(u, type);
        }
        return texts;
    }
    // An odd count gives the extra port to the outputs: 5 ports make 2 inputs and 3 outputs.
    return BidirectionalPreset(ports, ports / 2, preset, u, type);
}

Shortcuts EightPlusTwoPreset(int preset, int u, int type)
{
    Shortcuts texts;
    switch (preset)
    {
    case 0:
        return Shortcuts(10, "-");
    case 1:
        texts = BidirectionalPreset(8, 0, 1, u, type);
        // The last two ports take a bare universe without a direction prefix and carry on the
        // count, so the ten ports cover u to u + 9.
        texts.push_back(FormatPortUniverseText(u + 8, type));
        texts.push_back(FormatPortUniverseText(u + 9, type));
        return texts;
    case 2:
    case 4:
        texts = BidirectionalPreset(8, 0, preset, u, type);
        // The last two ports are disabled in both output presets.
        texts.insert(texts.end(), {"-", "-"});
        return texts;
    case 3:
        // Five outputs on u to u + 4, then three inputs on u to u + 2; the last two ports add u +
        // 3 and u + 4, so both halves cover the same five universes.
        for (int k = 0; k < 5; ++k)
        {
            texts.push_back(Out(u + k, type));
        }
        for (int k = 0; k < 3; ++k)
        {
            texts.push_back(In(u + k, type));
        }
        texts.push_back(FormatPortUniverseText(u + 3, type));
        texts.push_back(FormatPortUniverseText(u + 4, type));
        return texts;
    default:
        return {};
    }
}

Shortcuts FourInFourOutPreset(int preset, int u, int type)
{
    if (preset < 0 || preset > 4)
    {
        return {};
    }
    // The first four texts are for the inputs and the last four for the outputs, so position gives
    // the direction and no prefix is written.
    Shortcuts texts;
    const bool inputs = preset == 1 || preset == 3;
    const bool outputs = preset == 2 || preset == 3;
    for (int k = 0; k < 4; ++k)
    {
        texts.push_back(inputs ? FormatPortUniverseText(u + k, type) : wxString("-"));
    }
    for (int k = 0; k < 4; ++k)
    {
        if (preset == 4)
        {
            // All four outputs send u while the inputs stay disabled, since preset 4 does not set
            // the inputs flag.
            texts.push_back(FormatPortUniverseText(u, type));
        }
        else
        {
            texts.push_back(outputs ? FormatPortUniverseText(u + k, type) : wxString("-"));
        }
    }
    return texts;
}

Shortcuts TwoInTwoOutPreset(int preset, int u, int type)
{
    if (preset < 0 || preset > 3)
    {
        return {};
    }
    const bool inputs = preset == 1 || preset == 3;
    const bool outputs = preset == 2 || preset == 3;
    const wxString first = FormatPortUniverseText(u, type);
    const wxString second = FormatPortUniverseText(u + 1, type);
    // Preset 3 from sACN universe 5 gives s5, s6, s5, s6: inputs and outputs use the same pair.
    return {inputs ? first : "-", inputs ? second : "-", outputs ? first : "-",
            outputs ? second : "-"};
}

wxString LoadPicture(const wxString& fileName)
{
    // Kept until the program ends and shared by all calls without a lock, so calls must stay on
    // one thread.
    static std::map<wxString, wxString> cache;
    const auto found = cache.find(fileName);
    if (found != cache.end())
    {
        return found->second;
    }
    wxString text;
    wxFFile file(wxString::FromUTF8(platform::ResourceDir()) + "/Nodes/" + fileName, "rb");
    if (file.IsOpened())
    {
        file.ReadAll(&text, wxConvUTF8);
    }
    // A file that could not be opened is stored as empty text too, so it is not tried again.
    cache[fileName] = text;
    return text;
}

void AddPortRegions(tsVEKNode& node, tsClickRegionList& regions, int side, int x0, int step,
                    int width, int height)
{
    for (int i = 0; i < node.Ports().Count(); ++i)
    {
        regions.Append(
            std::make_unique<tsClickRegion>(&node, wxRect(x0 + step * i, 0, width, height), i + 1,
                                            PortAt(node, i), tsClickRegion::NodePort, side));
    }
}

void AddDeviceRegion(tsVEKNode& node, tsClickRegionList& regions, int x, int y, int width,
                     int height)
{
    regions.Append(std::make_unique<tsClickRegion>(
        &node, wxRect(x, y, width, height), tsClickRegion::DeviceNumber, nullptr,
        tsClickRegion::WholeDevice, tsClickRegion::Front));
}

namespace
{
wxString FirstWord(const wxString& type)
{
    // Skips a fixed 11 characters, the length of "NRK Corvan ", and takes the text up to the next
    // blank: "NRK Corvan Gorran/Ledwin" gives "Gorran/Ledwin". A type of 11 characters or fewer
    // gives nothing.
    return type.length() <= 11 ? wxString() : type.Mid(11).BeforeFirst(' ');
}
} // namespace

wxString NameBeforeLastX(const wxString& type)
{
    const wxString word = FirstWord(type);
    // Searches from the end, so an earlier x stays in the name: "Maxi4x8" is cut to "Maxi4". A
    // word without an x is returned whole.
    const int at = word.Find('x', true);
    return at == wxNOT_FOUND ? word : word.Left(static_cast<std::size_t>(at));
}

wxString NameBeforeSlash(const wxString& type)
{
    const wxString word = FirstWord(type);
    const int at = word.Find('/', true);
    // Without a slash the result is empty, not the whole word as above: "Gorran/Ledwin" gives
    // "Gorran", "Vireo" gives nothing.
    return at == wxNOT_FOUND ? wxString() : word.Left(static_cast<std::size_t>(at));
}
} // namespace tsNodeModelKit
