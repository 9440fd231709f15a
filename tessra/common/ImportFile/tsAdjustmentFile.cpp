/*
 * Turns an import adjustment into an XML file and back, for the csv, xml and mvr import kinds.
 * Reading runs from a path to bytes, to a parsed document, to one small reader per section, and
 * each stage can end with a status other than Read. Writing builds the whole tree in memory,
 * formats it to UTF-8 text and hands that to the file replacement. Both directions share the
 * section names, the kind names and the size limits: the writer stops a list at the limit and the
 * reader refuses a list beyond it. The import entry point at the end adds the message boxes around
 * the reading.
 */
#include "ImportFile/tsAdjustmentFile.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <climits>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"

namespace
{
// Written as the root element and compared exactly on reading, so changing it makes existing files
// Unreadable.
const char* const kRoot = "Tessrav4_Adjustment_File";

// Section names in the order of the fields.
const char* const kColumnSections[kCsvFieldCount] = {
    "ID_Columns",       "Manufacturer_Columns", "Type_Columns",  "Mode_Columns",
    "Universe_Columns", "Address_Columns",      "Name_Columns",  "Location_Columns",
    "Note_Columns",     "XPos_Columns",         "YPos_Columns",
};
// The position is the index into the adjustment's locations, so reordering the names would send a
// section's entries to another field.
const char* const kAttributeSections[kXmlFieldCount] = {
    "ID_Attributes",       "Manufacturer_Attributes", "Type_Attributes",
    "Mode_Attributes",     "Universe_Attributes",     "Address_Attributes",
    "Name_Attributes",     "Location_Attributes",     "Info_Attributes",
};

// Takes every child element as an alias whatever its tag is; a missing attribute gives an empty
// string. False means that one entry too many was met; the list then still holds the earlier ones,
// and ReadDocument throws them away.
bool ReadAliases(const wxXmlNode* section, tsImportAliasList& into)
{
    for (const wxXmlNode* entry = section->GetChildren(); entry != nullptr; entry = entry->GetNext())
    {
        if (entry->GetType() == wxXML_ELEMENT_NODE)
        {
            if (into.size() >= tsAdjustmentFile::MaxAliases)
            {
                return false;
            }
            into.push_back({entry->GetAttribute("Import_Name", wxString()),
                            entry->GetAttribute("Tessra_Name", wxString())});
        }
    }
    return true;
}

// Keeps entries whose two numbers parse completely and whose Tessra_ID lies in 1 to 65535. A
// Tessra_ID of 70000 or 0 is skipped without failing the file, and as the limit is checked
// afterwards, skipped entries don't count towards it.
bool ReadIds(const wxXmlNode* section, tsImportIdMap& into)
{
    for (const wxXmlNode* entry = section->GetChildren(); entry != nullptr; entry = entry->GetNext())
    {
        if (entry->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        long importId = 0;
        unsigned long tessraId = 0;
        // An entry without both numbers names no fixture: left out.
        if (!entry->GetAttribute("Import_ID", wxString()).ToLong(&importId) ||
            !entry->GetAttribute("Tessra_ID", wxString()).ToULong(&tessraId) || tessraId == 0 ||
            tessraId > 0xFFFFu)
        {
            continue;
        }
        if (into.size() >= tsAdjustmentFile::MaxAliases)
        {
            return false;
        }
        into.push_back({importId, static_cast<unsigned>(tessraId),
                        entry->GetAttribute("MVR_UID", wxString()),
                        entry->GetAttribute("Name", wxString())});
    }
    return true;
}

// Collects column indexes in file order, duplicates included. An ID of " 7" gives 7 and "3x" gives
// 3, while "-1", "+3" and an empty ID are skipped.
bool ReadColumns(const wxXmlNode* section, std::vector<int>& into)
{
    for (const wxXmlNode* entry = section->GetChildren(); entry != nullptr; entry = entry->GetNext())
    {
        if (entry->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        wxString text = entry->GetAttribute("ID", wxString());
        text.Trim(false);
        // Only a column index counts: a negative or missing number would name no column.
        if (text.empty() || text[0] < '0' || text[0] > '9')
        {
            continue;
        }
        if (into.size() >= tsAdjustmentFile::MaxColumns)
        {
            return false;
        }
        // The cast loses nothing: the text starts with a digit, and the parser stops at INT_MAX.
        into.push_back(static_cast<int>(tsAdjustmentFile::ParseLeadingInt(text)));
    }
    return true;
}

// An element without Attribute_Location still adds an empty string, so the list has one item per
// element.
bool ReadLocations(const wxXmlNode* section, std::vector<wxString>& into)
{
    for (const wxXmlNode* entry = section->GetChildren(); entry != nullptr; entry = entry->GetNext())
    {
        if (entry->GetType() == wxXML_ELEMENT_NODE)
        {
            if (into.size() >= tsAdjustmentFile::MaxColumns)
            {
                return false;
            }
            into.push_back(entry->GetAttribute("Attribute_Location", wxString()));
        }
    }
    return true;
}

// Checks the root name and version before the type, so WrongType is reported only for a file that
// is otherwise recognised as an adjustment file. Sections may come in any order and unknown ones
// are skipped. List entries are appended to what the adjustment already holds, so a repeated
// section extends its list, while a repeated Separator or Skip_Info replaces the earlier values.
tsAdjustmentRead ReadDocument(const wxXmlDocument& document, tsImportKind kind,
                              tsAdjustment& into)
{
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetName() != kRoot)
    {
        return tsAdjustmentRead::Unreadable;
    }
    wxString version;
    if (!root->GetAttribute("version", &version) || version != "1.0")
    {
        return tsAdjustmentRead::Unreadable;
    }
    // A missing type reads as "-", which matches none of the three kinds and so ends as WrongType.
    if (root->GetAttribute("type", "-") != tsAdjustmentFile::KindName(kind))
    {
        return tsAdjustmentRead::WrongType;
    }
    const bool csv = kind == tsImportKind::Csv;
    const bool xml = kind == tsImportKind::Xml;
    bool fits = true;
    for (const wxXmlNode* section = root->GetChildren(); section != nullptr;
         section = section->GetNext())
    {
        if (section->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const wxString& name = section->GetName();
        if (name == "Fixture_Aliases")
        {
            // Once a list has overflowed, the short circuit keeps the remaining lists from being
            // read.
            fits = fits && ReadAliases(section, into.fixtureAliases);
            continue;
        }
        if (name == "Fixture_IDs")
        {
            fits = fits && ReadIds(section, into.fixtureIds);
            continue;
        }
        // An mvr adjustment is written without this section; if one turns up in such a file, it is
        // passed over.
        if (name == "Universe_Aliases" && (csv || xml))
        {
            fits = fits && ReadAliases(section, into.universeAliases);
            continue;
        }
        if (csv && name == "Separator")
        {
            // The code may be stored as a signed byte, and the mask brings it back to 0 to 255:
            // "-61" becomes 195. Without the attribute the separator is 44, the comma.
            const long code = tsAdjustmentFile::ParseLeadingInt(section->GetAttribute("Char", "44"));
            into.separator = static_cast<int>(static_cast<unsigned long>(code) & 0xFFu);
            // Tells a separator that came from the file apart from the value the field started
            // with.
            into.separatorRead = true;
            continue;
        }
        if (csv && name == "Skip_Info")
        {
            into.skipFirst =
                static_cast<int>(tsAdjustmentFile::ParseLeadingInt(section->GetAttribute("skip_first", "0")));
            into.skipLast =
                static_cast<int>(tsAdjustmentFile::ParseLeadingInt(section->GetAttribute("skip_last", "0")));
            continue;
        }
        // The kind test in the loop condition makes the loop run zero times for the other kinds.
        for (int f = 0; csv && f < kCsvFieldCount; ++f)
        {
            if (name == kColumnSections[f])
            {
                fits = fits && ReadColumns(section, into.columns[static_cast<size_t>(f)]);
            }
        }
        for (int f = 0; xml && f < kXmlFieldCount; ++f)
        {
            if (name == kAttributeSections[f])
            {
                fits = fits && ReadLocations(section, into.locations[static_cast<size_t>(f)]);
            }
        }
    }
    if (!fits)
    {
        // Drops everything, also the sections that did fit and whatever the adjustment held before
        // the call, so that no half-read lists are left behind.
        into = tsAdjustment();
        return tsAdjustmentRead::Unreadable;
    }
    return tsAdjustmentRead::Read;
}

// Sections are made in creation order and each goes in front of the earlier ones, so the
// file holds them in reverse; entries keep their list order.
void Prepend(wxXmlNode* parent, wxXmlNode* child)
{
    if (parent->GetChildren() == nullptr)
    {
        parent->AddChild(child);
    }
    else
    {
        parent->InsertChild(child, parent->GetChildren());
    }
}

// wxXmlNode::AddChild walks every earlier child: entries go in behind the last one instead.
class Appender
{
public:
    explicit Appender(wxXmlNode* parent) : m_Parent(parent) {}
    // Between two calls nothing else may be added behind the last child: the next link is set
    // directly and would cut such a node off.
    void Add(wxXmlNode* child)
    {
        if (m_Last == nullptr)
        {
            m_Parent->AddChild(child);
        }
        else
        {
            // SetNext only links the siblings; AddChild would have set the parent as well, so it
            // is done by hand here.
            child->SetParent(m_Parent);
            m_Last->SetNext(child);
        }
        m_Last = child;
    }

private:
    wxXmlNode* m_Parent;
    wxXmlNode* m_Last = nullptr;
};

// The new node belongs to the root's tree; the returned pointer is only for filling it. As each
// section goes to the front, the one made last stands first in the file.
wxXmlNode* Section(wxXmlNode* root, const char* name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    Prepend(root, node);
    return node;
}

// An empty list still produces its section. Entries past MaxAliases are not written, because
// ReadAliases would reject the whole file for them.
void WriteAliases(wxXmlNode* root, const char* name, const tsImportAliasList& aliases)
{
    Appender section(Section(root, name));
    const std::size_t count = std::min(aliases.size(), tsAdjustmentFile::MaxAliases);
    for (std::size_t i = 0; i < count; ++i)
    {
        const tsImportAlias& alias = aliases[i];
        auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "Alias");
        section.Add(entry);
        entry->AddAttribute("Import_Name", alias.key);
        entry->AddAttribute("Tessra_Name", alias.target);
    }
}
} // namespace

namespace tsAdjustmentFile
{
// Gives the value of the root's type attribute, used for both writing and checking; "-" stands for
// a value outside the enumeration.
wxString KindName(tsImportKind kind)
{
    switch (kind)
    {
    case tsImportKind::Csv:
        return "csv";
    case tsImportKind::Xml:
        return "xml";
    case tsImportKind::Mvr:
        return "mvr";
    }
    return "-";
}

// The kind is that of the running import, not the one named in the file.
wxString WrongTypeMessage(tsImportKind kind)
{
    switch (kind)
    {
    case tsImportKind::Csv:
        return "This adjustment file is not compatible with the .csv patch files. Please create a new one.";
    case tsImportKind::Xml:
        return "This adjustment file is not compatible the .xml patch files. Please create a new one.";
    case tsImportKind::Mvr:
        return "This adjustment file is not compatible with the .mvr patch files. Please create a new one.";
    }
    return wxString();
}

// Reads an optional sign and the digits after leading blanks and ignores the rest: " 12abc" gives
// 12, "-5" gives -5 and "abc" gives 0. The result stays between -INT_MAX and INT_MAX, which is why
// callers may cast it to int.
long ParseLeadingInt(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
    {
        ++i;
    }
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (static_cast<int>(text[i].GetValue()) - '0');
        if (value > INT_MAX)
        {
            // Clamping at every digit keeps the next multiplication by ten well inside long long,
            // however many digits follow.
            value = INT_MAX;
        }
    }
    return static_cast<long>(negative ? -value : value);
}

// Empty input is Ignored, not Unreadable, and leaves the adjustment untouched.
tsAdjustmentRead ReadBytes(std::span<const std::uint8_t> bytes, tsImportKind kind,
                           tsAdjustment& into)
{
    wxLogNull quiet; // a broken file is ignored, not reported by the XML library
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument document;
    if (bytes.empty())
    {
        return tsAdjustmentRead::Ignored;
    }
    if (!document.Load(in, "UTF-8"))
    {
        return tsAdjustmentRead::Unreadable;
    }
    return ReadDocument(document, kind, into);
}

// Ignored means there is nothing to read: no path, no such file or a file of zero length. A file
// that exists but can't be opened, measured or read in full is Unreadable.
tsAdjustmentRead Read(const wxString& path, tsImportKind kind, tsAdjustment& into)
{
    if (path.empty())
    {
        return tsAdjustmentRead::Ignored;
    }
    wxLogNull quiet;
    // A name picked for a new file: nothing to read, nothing to keep.
    if (!wxFileName::Exists(path))
    {
        return tsAdjustmentRead::Ignored;
    }
    wxFFile file(path, "rb");
    if (!file.IsOpened())
    {
        return tsAdjustmentRead::Unreadable;
    }
    std::vector<std::uint8_t> bytes;
    const wxFileOffset length = file.Length();
    if (length == 0)
    {
        return tsAdjustmentRead::Ignored;
    }
    // An adjustment file is a few kilobytes; anything past 64 MiB is not one.
    if (length < 0 || length > (64 << 20))
    {
        return tsAdjustmentRead::Unreadable;
    }
    // The length check has to come first: it bounds the allocation and keeps out a negative
    // length, which the cast would turn into a huge size.
    bytes.resize(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    {
        // A short read stops here, so a partly read document never reaches the parser.
        return tsAdjustmentRead::Unreadable;
    }
    return ReadBytes(bytes, kind, into);
}

// Sections come out in reverse order of creation, with Fixture_IDs last. A csv file thus starts
// with Universe_Aliases and Fixture_Aliases, runs from YPos_Columns back to ID_Columns, and then
// has Skip_Info and Separator.
std::string Format(const tsAdjustment& adjustment, tsImportKind kind)
{
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, kRoot);
    root->AddAttribute("version", "1.0");
    root->AddAttribute("type", KindName(kind));
    if (kind == tsImportKind::Csv)
    {
        // Written as a signed byte: 59 stays "59" and 195 becomes "-61", which the mask in
        // ReadDocument turns back into 195.
        Section(root, "Separator")
            ->AddAttribute("Char", wxString::Format("%d", static_cast<int>(
                                                              static_cast<std::int8_t>(adjustment.separator & 0xFF))));
        wxXmlNode* skip = Section(root, "Skip_Info");
        skip->AddAttribute("skip_first", wxString::Format("%d", adjustment.skipFirst));
        skip->AddAttribute("skip_last", wxString::Format("%d", adjustment.skipLast));
        for (int f = 0; f < kCsvFieldCount; ++f)
        {
            // Made for every field, even one without columns; the list is cut at the limit that
            // ReadColumns enforces.
            Appender section(Section(root, kColumnSections[f]));
            const auto& columns = adjustment.columns[static_cast<size_t>(f)];
            for (std::size_t i = 0; i < std::min(columns.size(), tsAdjustmentFile::MaxColumns); ++i)
            {
                auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "Column");
                section.Add(entry);
                entry->AddAttribute("ID", wxString::Format("%d", columns[i]));
            }
        }
    }
    if (kind == tsImportKind::Xml)
    {
        for (int f = 0; f < kXmlFieldCount; ++f)
        {
            Appender section(Section(root, kAttributeSections[f]));
            const auto& locations = adjustment.locations[static_cast<size_t>(f)];
            for (std::size_t i = 0; i < std::min(locations.size(), tsAdjustmentFile::MaxColumns);
                 ++i)
            {
                auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "Attributes");
                section.Add(entry);
                entry->AddAttribute("Attribute_Location", locations[i]);
            }
        }
    }
    WriteAliases(root, "Fixture_Aliases", adjustment.fixtureAliases);
    if (kind != tsImportKind::Mvr)
    {
        WriteAliases(root, "Universe_Aliases", adjustment.universeAliases);
    }
    if (!adjustment.fixtureIds.empty())
    {
        // Behind every other section: a file without renumbered fixtures reads as before.
        auto* ids = new wxXmlNode(wxXML_ELEMENT_NODE, "Fixture_IDs");
        // The root has at least the Fixture_Aliases section by now, so the search ends on a real
        // node. This block must therefore stay behind the WriteAliases call.
        wxXmlNode* last = root->GetChildren();
        while (last != nullptr && last->GetNext() != nullptr)
        {
            last = last->GetNext();
        }
        ids->SetParent(root);
        last->SetNext(ids);
        Appender section(ids);
        const std::size_t count =
            std::min(adjustment.fixtureIds.size(), tsAdjustmentFile::MaxAliases);
        for (std::size_t i = 0; i < count; ++i)
        {
            const tsImportIdMapping& mapping = adjustment.fixtureIds[i];
            auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "Fixture");
            section.Add(entry);
            entry->AddAttribute("Import_ID", wxString::Format("%ld", mapping.importId));
            entry->AddAttribute("Tessra_ID", wxString::Format("%u", mapping.tessraId));
            entry->AddAttribute("MVR_UID", mapping.uid);
            entry->AddAttribute("Name", mapping.name);
        }
    }
    wxXmlDocument document;
    document.SetVersion("1.0");
    document.SetFileEncoding("UTF-8");
    // The document takes ownership of the root and frees the whole tree when it goes out of scope.
    document.SetRoot(root);
    wxMemoryOutputStream out;
    document.Save(out, 2);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// Formats the whole text before the file is replaced; false for an empty path or a failed
// replacement.
bool Write(const tsAdjustment& adjustment, tsImportKind kind, const wxString& path)
{
    if (path.empty())
    {
        return false;
    }
    return platform::ReplaceFile(std::string(path.fn_str()), Format(adjustment, kind));
}
// True only when an adjustment was read. Ignored leaves the path alone, so a name picked for a new
// file is kept; an unreadable or mismatched file is reported and its path cleared.
bool ReadForImport(wxString& path, tsImportKind kind, tsAdjustment& into)
{
    switch (Read(path, kind, into))
    {
    case tsAdjustmentRead::Ignored:
        return false;
    case tsAdjustmentRead::Unreadable:
        kbShowMessage(wxString::Format("The adjustment file %s cannot be read: it is no "
                                       "adjustment file, it is damaged or it is too large. It "
                                       "is left as it is; pick another one or save a new one.",
                                       path),
                      "Message", wxOK | wxCENTRE);
        // Cleared only after the message, which still shows the path.
        path.clear();
        return false;
    case tsAdjustmentRead::WrongType:
        kbShowMessage(WrongTypeMessage(kind), "Message", wxOK | wxCENTRE);
        path.clear();
        return false;
    case tsAdjustmentRead::Read:
        break;
    }
    return true;
}
} // namespace tsAdjustmentFile
