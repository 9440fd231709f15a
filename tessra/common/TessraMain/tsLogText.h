#pragma once
// The texts of the application log: lines of a message, the sender columns, the time stamp
// and the export line. Pure functions; any thread.
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

/// What the log shows of a sender, read from the object before the message is handed on.
struct tsLogSender
{
    std::optional<wxString> genericName;        ///< "GenericName", when the object has it
    std::optional<wxString> genericDescription; ///< "GenericDescription", when the object has it
    std::optional<wxString> itemType;           ///< a network item's "Item Type"
};

struct tsLogRow
{
    wxString message;
    wxString sender;
    wxString type;
    wxString time;
};

class tsLogText
{
public:
    /// Lines at every line feed; a final line feed adds no empty line.
    static std::vector<wxString> SplitLines(const wxString& text);
    /// "%A, %e %B %Y at %T" with English names, whatever the process locale.
    static wxString FormatTime(const wxDateTime& time);
    static wxString SenderName(const tsLogSender& sender);
    /// The description, or for a network item its item type unless that is "Unknown".
    static wxString SenderType(const tsLogSender& sender);
    /// Message, blank, Type, " '", Sender, "' on ", Time, line feed.
    static wxString ExportLine(const tsLogRow& row);
    /// The export path: ".txt" is appended unless the path ends in exactly that.
    static wxString ExportPath(const wxString& chosen);
};
