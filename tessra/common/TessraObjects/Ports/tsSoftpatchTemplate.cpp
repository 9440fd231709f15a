/*
 * Turns softpatch tables into template text and back. Both readers work row by row: a CSV line or
 * a "config" element is first parsed as a whole, and a row with a bad channel or source entry
 * changes nothing while the rows around it still apply. A source entry is one int, either a
 * zero-based channel index or the NoSource bit joined with a fixed level. ReadCsvText feeds
 * ReadCsvLine, ReadXml walks its elements itself, and both report a row through the callback once
 * the tables hold it, so the callback may read the new values.
 */
#include "TessraObjects/Ports/tsSoftpatchTemplate.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "Devices/tsSoftpatchTables.h"

namespace
{
// Marks an entry as a fixed level instead of a channel index: ReadEntry sets it and EntryWord
// tests it.
constexpr int NoSource = tsSoftpatchTables::NoSource;
constexpr int Channels = tsSoftpatchTables::Channels;

// Digits from the start of text; nothing when there are none or the number is absurdly long.
// With whole set, anything after the digits refuses the text.
std::optional<long> ReadNumber(const wxString& text, bool whole)
{
    long value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        // A seventh digit refuses the text, which keeps value below 1000000 and clear of overflow.
        // The count includes leading zeros: "000512" gives 512, "0000512" gives nothing.
        if (i >= 6)
        {
            return std::nullopt;
        }
        value = value * 10 + (static_cast<long>(text[i].GetValue()) - '0');
    }
    // No digit at all covers the empty text and a sign, so "-1" is refused here and callers need
    // no test for negative numbers.
    if (i == 0 || (whole && i != text.size()))
    {
        return std::nullopt;
    }
    return value;
}

void Touch(const tsSoftpatchTemplate::RowChanged& changed, int row)
{
    // An empty std::function throws when called, so a caller that shows no rows may pass none.
    if (changed)
    {
        changed(row);
    }
}

// Attribute numbers: leading blanks skipped, reading stops at the first non-digit.
std::optional<long> AttributeNumber(const wxString& text)
{
    wxString rest = text;
    // Trim works in place, hence the copy. " 12abc" gives 12.
    rest.Trim(false);
    return ReadNumber(rest, false);
}
} // namespace

namespace tsSoftpatchTemplate
{
wxArrayString SplitFields(const wxString& separator, const wxString& text)
{
    wxArrayString fields;
    wxString rest = text;
    while (!rest.empty())
    {
        // An empty separator would be found at position 0 each time and rest would not get
        // shorter. Taken as not found, it gives the whole text as one field.
        const size_t at = separator.empty() ? wxString::npos : rest.find(separator);
        wxString field = at == wxString::npos ? rest : rest.substr(0, at);
        fields.Add(field.Trim(true).Trim(false));
        rest = at == wxString::npos ? wxString() : rest.substr(at + separator.size());
    }
    return fields;
}

// "1" gives 0, "512" gives 511 and "F255" gives NoSource | 255. "F 12" is refused, since the
// digits must follow the letter directly.
std::optional<int> ReadEntry(const wxString& text, bool prefix)
{
    wxString rest = text;
    rest.Trim(false);
    if (!prefix)
    {
        rest.Trim(true);
    }
    if (rest.StartsWith("F"))
    {
        const std::optional<long> level = ReadNumber(rest.substr(1), !prefix);
        // 511 is the most that the 0x1FF mask in EntryWord keeps; a higher level would be written
        // back as another one.
        if (!level || *level > 511)
        {
            return std::nullopt;
        }
        return NoSource | static_cast<int>(*level);
    }
    const std::optional<long> channel = ReadNumber(rest, !prefix);
    if (!channel || *channel < 1 || *channel > Channels)
    {
        return std::nullopt;
    }
    return static_cast<int>(*channel) - 1;
}

wxString EntryWord(int entry)
{
    // The inverse of ReadEntry: NoSource | 12 gives "F12", a plain 12 gives "13". Bits above the
    // low nine do not reach the number.
    const int low = entry & 0x1FF;
    return (entry & NoSource) != 0 ? wxString::Format("F%d", low)
                                   : wxString::Format("%d", low + 1);
}

int ModeCode(const wxString& word, bool generation3)
{
    // The position in the list is the code, so the order is part of the format. The columns differ
    // for the same word: "htp" is 3 here and 2 in the older column below.
    static const char* const gen3[] = {"pri", "sec", "ter", "htp", "htpm", "con", "fad"};
    if (generation3)
    {
        for (int code = 0; code < 7; ++code)
        {
            if (word == gen3[code])
            {
                return code;
            }
        }
        return -1;
    }
    if (word == "pri")
    {
        return 0;
    }
    if (word == "sec")
    {
        return 1;
    }
    if (word == "htp")
    {
        return 2;
    }
    // Older templates name the fourth code by either word, or by both joined.
    if (word == "ltp" || word == "flx" || word == "ltp/flx")
    {
        return 3;
    }
    return -1;
}

wxString ModeWord(int code)
{
    // Must keep the order of the generation-3 list in ModeCode, or a written template would read
    // back with other modes.
    static const char* const words[] = {"pri", "sec", "ter", "htp", "htpm", "con", "fad"};
    return code >= 0 && code < 7 ? wxString(words[code]) : wxString();
}

void ReadFlexUniverse(const wxString& text, int defaultType, int& type, int& number)
{
    if (!text.empty())
    {
        const wxUniChar first = text[0];
        int letterType = -1;
        if (first == 's' || first == 'S')
        {
            letterType = 0;
        }
        else if (first == 'a' || first == 'A')
        {
            letterType = 1;
        }
        else if (first == 'n' || first == 'N')
        {
            letterType = 2;
        }
        if (letterType != -1)
        {
            type = letterType;
            // A letter settles the type even without a usable number: "s" alone gives type 0 and
            // number 0, "a5x" gives type 1 and number 5.
            number = static_cast<int>(ReadNumber(text.substr(1), false).value_or(0));
            return;
        }
        // Without a letter the whole text must be digits, so "5x" falls through to number -1 and
        // leaves the type as it was.
        if (const std::optional<long> whole = ReadNumber(text, true))
        {
            type = defaultType;
            number = static_cast<int>(*whole);
            return;
        }
    }
    number = -1;
}

int ReadCsvLine(const wxString& line, tsSoftpatchTables& tables, int generation)
{
    wxArrayString fields = SplitFields(",", line);
    // The field count tells which separator the file uses: "1;pri;1;1;F0" is one field by comma
    // and five by semicolon.
    if (fields.size() != 5)
    {
        fields = SplitFields(";", line);
        if (fields.size() != 5)
        {
            return -1;
        }
    }
    const std::optional<long> channel = ReadNumber(fields[0], true);
    if (!channel || *channel < 1 || *channel > Channels)
    {
        return -1;
    }
    const bool tertiary = generation == 3;
    const std::optional<int> primary = ReadEntry(fields[2], false);
    const std::optional<int> secondary = ReadEntry(fields[3], false);
    // Before generation 3 the fifth field must be there but its text is not looked at. The 0 just
    // passes the check below and is not stored.
    const std::optional<int> third = tertiary ? ReadEntry(fields[4], false) : std::optional<int>(0);
    // Everything that can refuse the line is checked before the first write, so a table row is not
    // left half changed.
    if (!primary || !secondary || !third)
    {
        return -1;
    }
    const auto i = static_cast<size_t>(*channel - 1);
    // An unknown mode word does not refuse the line: the row keeps its mode and still takes the
    // new sources. The same goes for "fad", code 6, on a generation-2 port.
    const int code = ModeCode(fields[1], true);
    // Older generations know codes 0-3 only; a higher one would reach the node as garbage.
    if (code != -1 && (tertiary || code <= 3))
    {
        tables.modes[i] = code;
    }
    tables.primary[i] = *primary;
    tables.secondary[i] = *secondary;
    if (tertiary)
    {
        tables.tertiary[i] = *third;
    }
    return static_cast<int>(i);
}

void ReadCsvText(const wxString& text, tsSoftpatchTables& tables, int generation,
                 const RowChanged& changed)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == wxString::npos)
        {
            // The last line may end without a line feed. start then becomes size + 1 and the loop
            // ends.
            end = text.size();
        }
        wxString line = text.substr(start, end - start);
        if (line.EndsWith("\r"))
        {
            // Files with CR LF line ends leave the CR on the line; it is taken off before the
            // fields are split.
            line.RemoveLast();
        }
        // Lines apply in reading order, so when a channel comes twice the later line wins and the
        // row is reported twice.
        const int row = ReadCsvLine(line, tables, generation);
        if (row >= 0)
        {
            Touch(changed, row);
        }
        start = end + 1;
    }
}

bool ReadXml(wxInputStream& in, tsSoftpatchTables& tables, int generation, bool dualCustom,
             FlexOptions& flex, bool& flexRead, wxString& flexUniverseText,
             const RowChanged& changed)
{
    // Set before anything can fail, so a refused file also reports that no flex options were read.
    flexRead = false;
    // Keeps the XML parser's messages out of the wxWidgets log while this object lives; the caller
    // learns of a bad file from the result.
    wxLogNull quiet;
    wxXmlDocument document;
    if (!document.Load(in, "UTF-8"))
    {
        return false;
    }
    const wxXmlNode* root = document.GetRoot();
    wxString version;
    if (root == nullptr || root->GetName() != "softpatch_template" ||
        !root->GetAttribute("version", &version) || (version != "4.0" && version != "4.1"))
    {
        return false;
    }
    // Skip text and comments: the first element decides about the flex options.
    const wxXmlNode* child = root->GetChildren();
    while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE)
    {
        child = child->GetNext();
    }
    if (child != nullptr && child->GetName() == "flex_options")
    {
        // On other ports, and in Dual Custom, the element is stepped over and flex stays
        // untouched.
        if (generation == 2 && !dualCustom)
        {
            static const char* const words[] = {"ltp", "max", "ctr", "xfd"};
            const wxString mode = child->GetAttribute("flex_mode", wxString());
            // An unknown or absent flex_mode matches no word and leaves flex.mode as the caller
            // set it.
            for (int k = 0; k < 4; ++k)
            {
                if (mode == words[k])
                {
                    flex.mode = k;
                }
            }
            const long channel = AttributeNumber(child->GetAttribute("channel", "1")).value_or(1);
            // Out of range is pulled to the nearest end here, where a config row would be skipped:
            // "0" gives 1 and "600" gives 512.
            flex.channel = static_cast<int>(std::clamp(channel, 1L, static_cast<long>(Channels)));
            // Handed out as text, because ReadFlexUniverse needs a default type that this method
            // is not given.
            flexUniverseText = child->GetAttribute("universe", "1");
            flexRead = true;
        }
        child = child->GetNext();
    }
    const bool tertiary = generation == 3 && !dualCustom;
    for (; child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "config")
        {
            continue;
        }
        // An absent channel attribute counts as channel 1; one that is there but has no leading
        // digits skips the row.
        const std::optional<long> channel = AttributeNumber(child->GetAttribute("channel", "1"));
        if (!channel || *channel < 1 || *channel > Channels)
        {
            continue;
        }
        const std::optional<int> primary = ReadEntry(child->GetAttribute("pri", "1"), true);
        const std::optional<int> secondary = ReadEntry(child->GetAttribute("sec", "1"), true);
        const std::optional<int> third =
            tertiary ? ReadEntry(child->GetAttribute("ter", "F000"), true) : std::optional<int>(0);
        // Checked in Dual Custom too: a row with an unreadable source is skipped there, although
        // just its mode would be stored.
        if (!primary || !secondary || !third)
        {
            continue;
        }
        const auto i = static_cast<size_t>(*channel - 1);
        const int code = ModeCode(child->GetAttribute("mode", wxString()), tertiary);
        if (code != -1)
        {
            tables.modes[i] = code;
        }
        if (!dualCustom)
        {
            tables.primary[i] = *primary;
            tables.secondary[i] = *secondary;
            if (tertiary)
            {
                tables.tertiary[i] = *third;
            }
        }
        Touch(changed, static_cast<int>(i));
    }
    return true;
}

wxString WriteCsv(const tsSoftpatchTables& tables)
{
    // Both heading lines are ignored when read back: the first has one field, and the second has
    // five but "Channel" is not a number.
    wxString out = "Tessra v4 Softpatch CSV version 1.0\n"
                   "Channel,Mode,Primary channel,Secondary channel,Tertiary channel\n";
    for (size_t i = 0; i < static_cast<size_t>(Channels); ++i)
    {
        out += wxString::Format("%d,", static_cast<int>(i) + 1);
        const wxString word = ModeWord(tables.modes[i]);
        if (!word.empty())
        {
            out += word + ",";
        }
        out += EntryWord(tables.primary[i]) + "," + EntryWord(tables.secondary[i]) + "," +
               EntryWord(tables.tertiary[i]) + "\n";
    }
    return out;
}
} // namespace tsSoftpatchTemplate
