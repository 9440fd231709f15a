/*
 * Writes a port's output settings and softpatch tables to the show file's XML and reads the tables
 * back. Table entries and merge modes are stored as text, each with a pair of functions that
 * convert in the two directions. Channels count from 0 in the tables and from 1 in the file. Merge
 * names depend on the softpatch generation; the reader chooses between the two name lists by
 * whether a row has a "Tertiary" attribute.
 */
#include "TessraObjects/Ports/tsSoftpatchSettingsXml.h"

#include <array>

#include <wx/xml/xml.h>

#include "Devices/tsPortSettings.h"
#include "Devices/tsSoftpatchTables.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"

namespace
{
// The position in the list is the stored merge mode, so the order must not change. The same name
// can differ by generation: "HTP" is 2 here and 3 in MergeNames3.
const std::array<const char*, 4> MergeNames12 = {"Primary", "Secondary", "HTP", "LTP_Flex"};
const std::array<const char*, 7> MergeNames3 = {"Primary", "Secondary", "Tertiary", "HTP",
                                                "HTP_Max", "Control",   "Fade"};
} // namespace

// An entry with the NoSource bit keeps its low nine bits unchanged after an "F", so NoSource + 255
// becomes "F255". Otherwise they are a channel counted from 0, so 0 becomes "1" and 511 becomes
// "512".
wxString tsSoftpatchSettingsXml::EntryText(int entry)
{
    if ((entry & tsSoftpatchTables::NoSource) != 0)
    {
        return wxString::Format("F%d", entry & 0x1FF);
    }
    return wxString::Format("%d", (entry & 0x1FF) + 1);
}

// Reverses EntryText: "F255" gives NoSource + 255 and "512" gives 511, while "0", "513" and "F512"
// are rejected. The entry is assigned only on success; ReadChannelSettings ignores the result and
// relies on a bad text leaving the table as it was.
bool tsSoftpatchSettingsXml::ParseEntry(const wxString& text, int& entry)
{
    long value = 0;
    const int fixed = text.Find('F');
    if (fixed != wxNOT_FOUND)
    {
        if (!text.Mid(static_cast<size_t>(fixed) + 1).ToLong(&value) || value < 0 || value > 0x1FF)
        {
            return false;
        }
        entry = static_cast<int>(value) + tsSoftpatchTables::NoSource;
        return true;
    }
    if (!text.ToLong(&value) || value < 1 || value > tsSoftpatchTables::Channels)
    {
        return false;
    }
    entry = static_cast<int>(value) - 1;
    return true;
}

// A mode outside the generation's list is written as "Primary", so the file always gets a name
// that MergeValue can read.
wxString tsSoftpatchSettingsXml::MergeName(int mode, int generation)
{
    if (generation == 3)
    {
        return mode >= 0 && mode < static_cast<int>(MergeNames3.size())
                   ? MergeNames3[static_cast<size_t>(mode)]
                   : "Primary";
    }
    return mode >= 0 && mode < static_cast<int>(MergeNames12.size())
               ? MergeNames12[static_cast<size_t>(mode)]
               : "Primary";
}

int tsSoftpatchSettingsXml::MergeValue(const wxString& name, bool generation3)
{
    if (generation3)
    {
        for (size_t i = 0; i < MergeNames3.size(); ++i)
        {
            if (name == MergeNames3[i])
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    for (size_t i = 0; i < MergeNames12.size(); ++i)
    {
        if (name == MergeNames12[i])
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void tsSoftpatchSettingsXml::WriteChannelSettings(wxXmlNode* portElement,
                                                  const tsSoftpatchTables& tables,
                                                  const wxString& name, int generation)
{
    auto* settings = new wxXmlNode(portElement, wxXML_ELEMENT_NODE, "Channel_Settings");
    settings->AddAttribute("Name", name);
    // Children are prepended, so the channels are written from the last to stand in order.
    for (int c = tsSoftpatchTables::Channels - 1; c >= 0; --c)
    {
        const auto i = static_cast<size_t>(c);
        auto* output = new wxXmlNode(settings, wxXML_ELEMENT_NODE, "Output");
        output->AddAttribute("Channel", wxString::Format("%d", c + 1));
        output->AddAttribute("Primary", EntryText(tables.primary[i]));
        output->AddAttribute("Secondary", EntryText(tables.secondary[i]));
        if (generation == 3)
        {
            output->AddAttribute("Tertiary", EntryText(tables.tertiary[i]));
        }
        output->AddAttribute("Merge", MergeName(tables.modes[i], generation));
    }
}

// Changes only what the element states: channels without a row, missing attributes and unreadable
// texts keep the values already in the tables. A caller that wants defaults for them must set
// these beforehand. If a channel occurs twice, the later row wins for the attributes it has.
void tsSoftpatchSettingsXml::ReadChannelSettings(const wxXmlNode* element,
                                                 tsSoftpatchTables& tables, wxString& name,
                                                 bool& hasTertiary)
{
    // Becomes true as soon as one row has a "Tertiary" attribute, even if its text does not parse.
    hasTertiary = false;
    name = element->GetAttribute("Name", "");
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        long channel = -1;
        // The range check protects the table index computed below; a row without a usable channel
        // is skipped and the rest are still read.
        if (!child->GetAttribute("Channel", "-1").ToLong(&channel) || channel < 1 ||
            channel > tsSoftpatchTables::Channels)
        {
            continue;
        }
        const auto i = static_cast<size_t>(channel - 1);
        wxString text;
        if (child->GetAttribute("Primary", &text))
        {
            ParseEntry(text, tables.primary[i]);
        }
        if (child->GetAttribute("Secondary", &text))
        {
            ParseEntry(text, tables.secondary[i]);
        }
        const bool tertiary = child->GetAttribute("Tertiary", &text);
        if (tertiary)
        {
            hasTertiary = true;
            ParseEntry(text, tables.tertiary[i]);
        }
        if (child->GetAttribute("Merge", &text))
        {
            // Chosen row by row, matching the writer, which adds "Tertiary" for generation 3 only.
            // "HTP" thus reads as 3 in a row with that attribute and as 2 in one without.
            const int mode = MergeValue(text, tertiary);
            if (mode >= 0)
            {
                tables.modes[i] = mode;
            }
        }
    }
}

// Returns false only for generation 2 or later with a non-zero rate in OutZero mode. Hold, RDM and
// the resend universe are then left out, with just the rate added. In other cases, settings at
// their neutral value (rate or hold 0, RDM -1, resend unset) are omitted.
bool tsSoftpatchSettingsXml::WriteOutputSettings(wxXmlNode* portElement,
                                                 const tsOutputSettings& output,
                                                 const wxString& softpatchName, int generation,
                                                 int rdmMode)
{
    const tsOutputSettings& v = output;
    if (v.mode == tsOutputSettings::DualCustom || v.mode == tsOutputSettings::Softpatch)
    {
        WriteChannelSettings(portElement, v.tables, softpatchName, generation);
    }
    if (generation >= 2)
    {
        if (v.rate != 0)
        {
            portElement->AddAttribute("Rate", wxString::Format("%d", v.rate));
            // The file's form of such a port reads back as it was written.
            if (v.mode == tsOutputSettings::OutZero)
            {
                return false;
            }
        }
        if (v.hold != 0)
        {
            portElement->AddAttribute("Hold", wxString::Format("%d", v.hold));
        }
        if (rdmMode != -1)
        {
            portElement->AddAttribute("RDM", wxString::Format("%d", rdmMode));
        }
    }
    if (v.resendNumber != -1 && v.resendType != -1)
    {
        tsPortUniverseCells::WriteUniverseElement(portElement, "Resend", v.resendNumber,
                                                  v.resendType);
    }
    return true;
}
