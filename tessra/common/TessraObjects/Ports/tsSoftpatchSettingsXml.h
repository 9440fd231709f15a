#pragma once
// The show-file form of a port's softpatch tables, the "Channel_Settings" element.
// User-interface thread (show loading and saving).
#include <wx/string.h>

struct tsOutputSettings;
class tsSoftpatchTables;
class wxXmlNode;

class tsSoftpatchSettingsXml
{
public:
    /// Writes "Channel_Settings" as the first child of portElement. Source entries are written
    /// in every mode, also Dual Custom, so a save and load keeps tables a later mode uses.
    static void WriteChannelSettings(wxXmlNode* portElement, const tsSoftpatchTables& tables,
                                     const wxString& name, int generation);
    /// Reads an element written by WriteChannelSettings. An absent source attribute leaves the
    /// entry unchanged; hasTertiary tells whether any "Output" carried "Tertiary".
    static void ReadChannelSettings(const wxXmlNode* element, tsSoftpatchTables& tables,
                                    wxString& name, bool& hasTertiary);

    /// What output and bidirectional ports write alike of an output: the channel settings in
    /// Dual Custom and Softpatch mode, from generation 2 rate, hold and RDM mode (-1 none),
    /// then the resend universe. False, with nothing after the rate, for an Out Zero output
    /// with a rate: nothing more of it goes to the wire.
    static bool WriteOutputSettings(wxXmlNode* portElement, const tsOutputSettings& output,
                                    const wxString& softpatchName, int generation, int rdmMode);

    /// "F%d" of a fixed level, else "%d" of the channel + 1.
    static wxString EntryText(int entry);
    /// False for a text that is neither; entry then unchanged.
    static bool ParseEntry(const wxString& text, int& entry);
    static wxString MergeName(int mode, int generation);
    /// -1 for a name outside the generation's table.
    static int MergeValue(const wxString& name, bool generation3);
};
