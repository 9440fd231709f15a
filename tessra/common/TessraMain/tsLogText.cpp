/*
 * Turns message text and sender properties into the strings a log row shows, and rows into export
 * lines. The functions share only two constant name tables and never call one another, so they
 * need no order.
 */
#include "TessraMain/tsLogText.h"

namespace
{
// Indexed by wxDateTime's weekday, which counts from Sunday as 0; reordering would mislabel days.
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
} // namespace

std::vector<wxString> tsLogText::SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString current;
    for (const wxUniChar c : text)
    {
        if (c == '\n')
        {
            lines.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    // Only a non-empty rest counts: "a\n\nb" gives "a", "" and "b", while an empty text gives no
    // lines.
    if (!current.empty())
    {
        lines.push_back(current);
    }
    return lines;
}

wxString tsLogText::FormatTime(const wxDateTime& time)
{
    // Built by hand: strftime would follow the user's locale, the log reads English.
    const wxDateTime::Tm tm = time.GetTm(wxDateTime::Local);
    // The time must be valid, as weekday and month index the tables unchecked.
    const int weekday = static_cast<int>(time.GetWeekDay(wxDateTime::Local));
    return wxString::Format("%s, %2d %s %04d at %02d:%02d:%02d", kWeekdays[weekday],
                            static_cast<int>(tm.mday), kMonths[static_cast<int>(tm.mon)],
                            tm.year, static_cast<int>(tm.hour), static_cast<int>(tm.min),
                            static_cast<int>(tm.sec));
}

wxString tsLogText::SenderName(const tsLogSender& sender)
{
    return sender.genericName.value_or(wxString());
}

wxString tsLogText::SenderType(const tsLogSender& sender)
{
    if (!sender.genericDescription)
    {
        return {};
    }
    const wxString& d = *sender.genericDescription;
    // A missing or "Unknown" item type falls through to the description "Network Item" itself.
    if (d == "Network Item" && sender.itemType && *sender.itemType != "Unknown")
    {
        return *sender.itemType;
    }
    return d;
}

wxString tsLogText::ExportLine(const tsLogRow& row)
{
    return row.message + " " + row.type + " '" + row.sender + "' on " + row.time + "\n";
}

wxString tsLogText::ExportPath(const wxString& chosen)
{
    // The comparison is case-sensitive: "log.TXT" becomes "log.TXT.txt".
    return chosen.EndsWith(".txt") ? chosen : chosen + ".txt";
}
