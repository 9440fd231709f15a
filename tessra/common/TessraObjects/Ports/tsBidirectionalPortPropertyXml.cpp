// The show-file element of a bidirectional port. Elements are prepended to their parent, so a
// file lists them in the reverse order of writing.
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include "Object/kbLoadNotes.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Ports/tsSoftpatchSettingsXml.h"
#include "Settings/tsSettings.h"

namespace
{
// Indexed by the input mode, 0 to 2. The same words are the Mode attribute in the file and are
// compared literally in ReadPortElement, so neither order nor spelling can change on its own.
const char* const InputModeNames[] = {"Disabled", "Normal", "Backup"};

wxString Number(int value)
{
    return wxString::Format("%d", value);
}

// The fallback is text because it goes through the same parsing as the attribute. It applies when
// the attribute is missing; one that is present but empty is parsed as it stands.
int Integer(const wxXmlNode* element, const wxString& name, const wxString& fallback)
{
    return static_cast<int>(LeadingInteger(element->GetAttribute(name, fallback)));
}

// Skips nodes such as text and comments, and returns null when the parent has no element at all.
wxXmlNode* FirstElement(const wxXmlNode* parent)
{
    wxXmlNode* child = parent->GetChildren();
    while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE)
    {
        child = child->GetNext();
    }
    return child;
}

// Looks at direct children and returns the first match, or null; deeper levels are not searched.
wxXmlNode* FindChild(const wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            return child;
        }
    }
    return nullptr;
}

/// "(r,g,b)": the components the text holds, 0 where there are none.
wxColour ParseColour(const wxString& text)
{
    // The brackets are optional, so "10,20,30" and "(10,20,30)" give the same colour.
    wxString inner = text.Contains("(") ? text.AfterFirst('(') : text;
    if (inner.Contains(")"))
    {
        inner = inner.BeforeFirst(')');
    }
    int rgb[3] = {0, 0, 0};
    // Empty parts are kept as tokens so that later components stay in place: in "(10,,30)" the 30
    // remains blue instead of moving up to green.
    wxStringTokenizer parts(inner, ",", wxTOKEN_RET_EMPTY_ALL);
    for (int& component : rgb)
    {
        if (!parts.HasMoreTokens())
        {
            break;
        }
        const long value = LeadingInteger(parts.GetNextToken());
        // Each component is limited to 0 to 255 before the cast to unsigned char, which would
        // otherwise wrap. "(300,20)" gives 255, 20 and, for the absent third part, 0.
        component = static_cast<int>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
    return wxColour(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                    static_cast<unsigned char>(rgb[2]), 255);
}
} // namespace

// Writes just what the current type and mode use, so settings of an inactive type are not saved. A
// new attribute or child needs its counterpart in ReadPortElement or ReadOutputChildren.
void tsBidirectionalPortProperty::WriteElement(wxXmlNode* element)
{
    const tsBidirectionalPortSettings& v = m_Value;
    // Each port type that has a status LED calls this before its other children. The address is
    // written for LED mode 2 and the colour for mode 1; for mode 3 LEDMode stands alone.
    auto statusLed = [&]
    {
        if (!m_OfferStatusLed)
        {
            return;
        }
        // The constructor links the new node into its parent, which then owns it, so nothing here
        // deletes it.
        auto* led = new wxXmlNode(element, wxXML_ELEMENT_NODE, "StatusLED");
        led->AddAttribute("LEDMode", Number(v.led.mode));
        if (v.led.mode == 2)
        {
            led->AddAttribute("LEDAddress", Number(v.led.address));
        }
        else if (v.led.mode == 1)
        {
            const wxColour c = v.led.colour.IsOk() ? v.led.colour : *wxBLACK;
            led->AddAttribute("LEDColour",
                              wxString::Format("(%d,%d,%d)", c.Red(), c.Green(), c.Blue()));
        }
    };
    auto withOffset = [&](const wxString& name, int slot, int offset)
    {
        const auto i = static_cast<size_t>(slot);
        wxXmlNode* child = tsPortUniverseCells::WriteUniverseElement(element, name, v.number[i], v.type[i]);
        // The port type is tested as well because v.mode can still hold DualCustom from an earlier
        // time as an output, and a serial LED port must not write offsets then.
        if (v.portType == TypeOutput && v.mode == DualCustom)
        {
            child->AddAttribute("Offset", Number(offset));
        }
    };
    switch (v.portType)
    {
    case TypeInput:
    {
        // Must come before the universe is written. Elements are prepended, so InputUniverse ends
        // up in front of StatusLED, and ReadPortElement accepts it only as the first element.
        statusLed();
        element->AddAttribute("Type", "Input");
        // A mode outside 0 to 2 would index past the name table, so it is written as "Disabled"
        // and without a universe.
        const bool known = v.input.mode >= 0 && v.input.mode <= 2;
        element->AddAttribute("Mode", InputModeNames[known ? v.input.mode : 0]);
        if (known && v.input.mode != 0)
        {
            wxXmlNode* universe =
                tsPortUniverseCells::WriteUniverseElement(element, "InputUniverse", v.input.number, v.input.type);
            universe->AddAttribute("UniversePriority", Number(v.input.priority));
            universe->AddAttribute("UnicastIP", m_UnicastAddress);
        }
        break;
    }
    case TypeOutput:
        statusLed();
        element->AddAttribute("Type", "Output");
        element->AddAttribute("Mode", tsOutputPortProperty::ModeXmlName(v.mode));
        // A disabled output, or a mode outside the enumeration, is complete with its type, mode
        // and LED. The test relies on Disabled being the lowest usable mode and Softpatch the
        // highest.
        if (v.mode <= Disabled || v.mode > Softpatch)
        {
            break;
        }
        // A false result ends the output here, so no universe elements follow.
        if (!tsSoftpatchSettingsXml::WriteOutputSettings(element, v, m_SoftpatchName,
                                                         m_SoftpatchGeneration, Rdm().GetMode()))
        {
            break;
        }
        withOffset("Primary", 0, v.primaryOffset);
        if (m_OfferRedundantBackup)
        {
            element->AddAttribute("RedundantDmxBackup", Number(v.redundant ? 1 : 0));
        }
        if (v.mode >= Priority)
        {
            withOffset("Secondary", 1, v.secondaryOffset);
            // Flex settings are written for generation 2 softpatch ports with flex mode 2 or 3;
            // otherwise the element is left out and a reading port keeps its own flex values.
            if (v.mode == Softpatch && (v.flexMode == 2 || v.flexMode == 3) &&
                m_SoftpatchGeneration == 2)
            {
                wxXmlNode* flex =
                    tsPortUniverseCells::WriteUniverseElement(element, "FlexSettings", v.flexNumber, v.flexType);
                flex->AddAttribute("Channel", Number(v.flexChannel));
                flex->AddAttribute("Mode", Number(v.flexMode));
            }
            if (m_SoftpatchGeneration == 3)
            {
                withOffset("Tertiary", 2, 0);
            }
        }
        break;
    case TypeLumora:
        element->AddAttribute("Type", "Lumora");
        element->AddAttribute("GroupID", Number(v.areaId));
        break;
    case TypeSerialLed:
        statusLed();
        element->AddAttribute("Type", "SerialLED");
        // An unknown serial mode writes no attribute, and the reader then keeps the mode it
        // already has.
        if (v.serialMode == 1 || v.serialMode == 2)
        {
            element->AddAttribute("SerialMode", v.serialMode == 1 ? "3Universes" : "512Chnl");
        }
        // Because of the prepending, Tertiary comes before Secondary and Primary in the file.
        // ReadOutputChildren goes by element name, so the order does not matter for these.
        withOffset("Primary", 0, 0);
        withOffset("Secondary", 1, 0);
        withOffset("Tertiary", 2, 0);
        if (v.serialMode == 2)
        {
            tsSoftpatchSettingsXml::WriteChannelSettings(element, v.tables, m_SoftpatchName,
                                                         m_SoftpatchGeneration);
        }
        break;
    default:
        element->AddAttribute("Type", "Disabled");
        break;
    }
}

// ReadPortElement returns from many places; publishing the output state here covers each of those
// ways out, including a disabled port or an unknown mode.
void tsBidirectionalPortProperty::ReadElement(wxXmlNode* element)
{
    ReadPortElement(element);
    PublishOutputActive();
}

// Lays the element over the current settings instead of resetting them first. An unknown Type
// leaves the port type alone, though a StatusLED child is still read. Some missing attributes keep
// the old value and others take a default, so check each one before changing it.
void tsBidirectionalPortProperty::ReadPortElement(wxXmlNode* element)
{
    tsBidirectionalPortSettings& v = m_Value;
    const wxString type = element->GetAttribute("Type", "");
    if (type == "Disabled")
    {
        v.portType = TypeDisabled;
        return;
    }
    if (const wxXmlNode* led = FindChild(element, "StatusLED"))
    {
        // A missing attribute keeps the setting rather than turning it into 0.
        if (led->HasAttribute("LEDMode"))
        {
            v.led.mode = Integer(led, "LEDMode", "0");
        }
        // The LED mode just read, or the one kept, decides whether the colour or the address is
        // looked at.
        if (v.led.mode == 1 && led->HasAttribute("LEDColour"))
        {
            v.led.colour = ParseColour(led->GetAttribute("LEDColour"));
        }
        else if (v.led.mode == 2 && led->HasAttribute("LEDAddress"))
        {
            v.led.address = Integer(led, "LEDAddress", "1");
        }
    }
    if (type == "Input")
    {
        v.portType = TypeInput;
        const wxString mode = element->GetAttribute("Mode", "");
        if (mode == "Disabled")
        {
            v.input.mode = 0;
            return;
        }
        if (mode != "Normal" && mode != "Backup")
        {
            return;
        }
        v.input.mode = mode == "Normal" ? 1 : 2;
        // Just the first element is examined, which is why WriteElement adds the universe last. If
        // another element stands there, the new mode applies but universe, priority and address
        // stay as they were.
        const wxXmlNode* universe = FirstElement(element);
        if (universe == nullptr || universe->GetName() != "InputUniverse")
        {
            return;
        }
        // Leave needs the old number and type, which the read overwrites, and Join needs the new
        // ones, so the three calls cannot be reordered.
        UniverseLink().Leave(v.input.number, v.input.type);
        tsPortUniverseCells::ReadUniverseElement(universe, v.input.number, v.input.type);
        UniverseLink().Join(v.input.number, v.input.type);
        v.input.priority = Integer(universe, "UniversePriority", "100");
        m_UnicastAddress = universe->GetAttribute("UnicastIP", "0.0.0.0");
        if (!IsIpv4Text(m_UnicastAddress))
        {
            // The note quotes the refused text, so it has to be added before the address is reset.
            // Unlike a typed address, which keeps the previous one, a bad address in the file ends
            // as 0.0.0.0.
            kbLoadNotes::Add(m_Owner, wxString::Format(_("%s: Unicast IP Address \"%s\" is no "
                                                         "IPv4 address; it is not read."),
                                                       GetLabel(), m_UnicastAddress));
            m_UnicastAddress = "0.0.0.0";
        }
        return;
    }
    if (type == "Output")
    {
        const int mode = tsOutputPortProperty::ModeFromXmlName(element->GetAttribute("Mode", ""));
        v.portType = TypeOutput;
        if (mode == Disabled)
        {
            v.mode = Disabled;
            return;
        }
        // A negative value means the name was not recognised. Dual Custom is accepted for
        // generation 1 alone, as in the grid's mode list. In both cases the port has already
        // become an output but keeps its earlier output mode and settings.
        if (mode < 0 || (mode == DualCustom && m_SoftpatchGeneration != 1))
        {
            return;
        }
        v.mode = mode;
        // A missing Rate or Hold becomes 0 and does not keep the old value, whereas a missing RDM
        // attribute takes the mode from the application settings.
        v.rate = Integer(element, "Rate", "0");
        v.hold = Integer(element, "Hold", "0");
        Rdm().SetMode(Integer(element, "RDM", Number(gSettings.RdmMode2)));
        if (m_OfferRedundantBackup)
        {
            v.redundant = Integer(element, "RedundantDmxBackup", "0") != 0;
        }
        ReadOutputChildren(element);
        return;
    }
    if (type == "SerialLED")
    {
        v.portType = TypeSerialLed;
        const wxString mode = element->GetAttribute("SerialMode", "");
        if (mode == "512Chnl")
        {
            v.serialMode = 2;
        }
        else if (mode == "3Universes")
        {
            v.serialMode = 1;
        }
        ReadOutputChildren(element);
        return;
    }
    if (type == "Lumora")
    {
        v.portType = TypeLumora;
        const wxString group = element->GetAttribute("GroupID", "");
        // An absent or empty GroupID keeps the current area instead of turning it into 0.
        if (!group.empty())
        {
            v.areaId = static_cast<int>(LeadingInteger(group));
        }
    }
}

// Reads the children shared by output and serial LED ports, by name and in any order. A universe
// without an element keeps its number and membership. If a name occurs twice the later element
// wins, and the universe joined for the first is left again.
void tsBidirectionalPortProperty::ReadOutputChildren(wxXmlNode* element)
{
    tsBidirectionalPortSettings& v = m_Value;
    // The old universe is left before the new one is joined, so a template or a second load
    // leaves no stale membership behind.
    auto universe = [&](const wxXmlNode* child, int& number, int& type)
    {
        UniverseLink().Leave(number, type);
        tsPortUniverseCells::ReadUniverseElement(child, number, type);
        UniverseLink().Join(number, type);
    };
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const wxString name = child->GetName();
        if (name == "Primary" || name == "Secondary" || name == "Tertiary")
        {
            const size_t i = name == "Primary" ? 0 : (name == "Secondary" ? 1 : 2);
            universe(child, v.number[i], v.type[i]);
            if (i == 0)
            {
                // WriteElement stores an offset just for Dual Custom outputs, so in other modes
                // the attribute is normally absent and the offset becomes 0. Tertiary has no
                // offset setting.
                v.primaryOffset = Integer(child, "Offset", "0");
            }
            else if (i == 1)
            {
                v.secondaryOffset = Integer(child, "Offset", "0");
            }
        }
        else if (name == "Resend")
        {
            universe(child, v.resendNumber, v.resendType);
        }
        else if (name == "FlexSettings")
        {
            universe(child, v.flexNumber, v.flexType);
            // Without its attributes a flex element gives -1 for both values. A mode of -1 is
            // neither 2 nor 3, so WriteElement would not write the flex settings out again.
            v.flexChannel = Integer(child, "Channel", "-1");
            v.flexMode = Integer(child, "Mode", "-1");
        }
        else if (name == "Channel_Settings")
        {
            // The port keeps its device's generation; entries the element does not carry
            // (Dual Custom writes them too) keep their values.
            bool hasTertiary = false;
            tsSoftpatchSettingsXml::ReadChannelSettings(child, v.tables, m_SoftpatchName,
                                                        hasTertiary);
        }
    }
}
