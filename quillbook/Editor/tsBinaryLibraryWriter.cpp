/*
 * Turns the library tree into one block of bytes: a header, string offsets, the text, then nested
 * records. Build walks the tree from manufacturers downwards; the Add methods reserve a record's
 * header, append what lies below it and then write lengths and counts back into that header, since
 * these are known only afterwards. Names pass through AddString, which gives an index into one
 * shared string table. The first failure stays in m_Error and makes Build return 0. CopyTo lays
 * out what the last Build left in the members, so it needs a successful Build before it.
 */
#include "Editor/tsBinaryLibraryWriter.h"

#include <cstring>

#include "Editor/tsFixtureLibraryTree.h"
#include "Object/kbObject.h"
#include "platform/Cp1252.h"

namespace
{
// The string offsets start right behind these 18 bytes. CopyTo fills in the file size at 0, the
// checksum at 7, the record offset at 8 and the string count at 16; the other bytes stay zero.
constexpr size_t kHeaderSize = 18;
// The count goes into one byte, and 250 also stays below the marker values 251, 252 and 255.
constexpr int kMaxParameters = 250;
constexpr int kMaxMacros = 250;
constexpr int kMaxSteps = 250;
constexpr int kMaxRanges = 255;
// A step's first byte is a parameter index when it sets a value, or one of the next two markers.
constexpr std::uint8_t kRelease = 251;
constexpr std::uint8_t kDelay = 252;
constexpr std::uint8_t kNoParameter = 255;

void Put32(std::uint8_t* p, size_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        p[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

std::uint8_t LowByte(std::int64_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}
} // namespace

tsBinaryLibraryWriter::tsBinaryLibraryWriter(const tsFixtureLibraryTree& tree) : m_Tree(tree)
{
    Reset();
}

// Writes the low byte first and drops anything above 16 bits, so callers must keep larger values
// out or have them rejected elsewhere.
void tsBinaryLibraryWriter::Put16(std::uint8_t* p, size_t value)
{
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Clears the results of an earlier Build. With m_Capacity at 0 no record can be allocated until
// Build sets it again.
void tsBinaryLibraryWriter::Reset()
{
    m_Records.clear();
    m_Records.shrink_to_fit();
    m_Capacity = 0;
    m_Built = false;
    m_Offsets.clear();
    m_Text.clear();
    m_Error.clear();
    m_Warnings.clear();
    // These names take the indices 0 to 6 ahead of any name from the tree. Index 0 is also what
    // AddString returns when it fails.
    for (const char* fixed : {"-", "Intensity", "Pan", "Tilt", "Cyan", "Magenta", "Yellow"})
    {
        AddString(fixed);
    }
}

// Keeps the first message: a later failure is often a result of the first and would hide the
// cause.
void tsBinaryLibraryWriter::Fail(const wxString& error)
{
    if (m_Error.empty())
    {
        m_Error = error;
    }
}

// Gives equal names one index by searching the table from the start. The comparison is made on the
// converted bytes, so two names that convert to the same bytes share an entry.
std::uint16_t tsBinaryLibraryWriter::AddString(const wxString& text)
{
    const std::string bytes = platform::Utf8ToCp1252(text.utf8_string());
    size_t offset = 0;
    for (size_t i = 0; i < m_Offsets.size(); ++i)
    {
        offset = m_Offsets[i];
        // A zero byte ends each stored text, so strlen finds its length and whole names are
        // compared: a stored "Pan" does not match "Pan Fine".
        if (m_Text.compare(offset, std::strlen(m_Text.c_str() + offset), bytes) == 0)
        {
            return static_cast<std::uint16_t>(i);
        }
    }
    if (m_Offsets.size() >= MaxStrings)
    {
        Fail(wxString::Format("Export too large: the library has more than %zu different names, "
                              "the most a binary library holds.",
                              MaxStrings));
        return 0;
    }
    // The extra 1 is the closing zero byte. As the text never passes 65536 bytes, a string starts
    // at 65535 at the latest and its offset fits 16 bits.
    if (m_Text.size() + bytes.size() + 1 > TextAreaSize)
    {
        Fail("Export too large: the names of the library do not fit the 64 KiB of text a "
             "binary library holds.");
        return 0;
    }
    m_Offsets.push_back(static_cast<std::uint16_t>(m_Text.size()));
    m_Text += bytes;
    m_Text.push_back('\0');
    return static_cast<std::uint16_t>(m_Offsets.size() - 1);
}

// Appends n zero bytes and returns their start, or null with an error set when the area is full.
// Build reserves the whole area beforehand, so the resize does not move the records.
std::uint8_t* tsBinaryLibraryWriter::AllocRecord(size_t n)
{
    if (m_Records.size() + n > m_Capacity)
    {
        Fail("Export too large: the records of the library do not fit the 512 KiB a binary "
             "library holds.");
        return nullptr;
    }
    m_Records.resize(m_Records.size() + n, 0);
    return m_Records.data() + m_Records.size() - n;
}

size_t tsBinaryLibraryWriter::Build()
{
    Reset();
    m_Capacity = RecordAreaSize;
    m_Records.reserve(m_Capacity);
    const wxTreeItemId root = m_Tree.GetRootItem();
    if (root.IsOk())
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId m = m_Tree.GetFirstChild(root, cookie); m.IsOk() && m_Error.empty();
             m = m_Tree.GetNextChild(root, cookie))
        {
            const auto* data = dynamic_cast<const TreeItem_Manufacturer*>(m_Tree.GetData(m));
            if (data != nullptr && data->IncludeInExport)
            {
                AddManufacturer(m);
            }
        }
    }
    // Four zero bytes, the size of a manufacturer header, close the list. A real block has a
    // length of at least 12, so its header is never all zero.
    AllocRecord(4);
    if (!m_Error.empty())
    {
        return 0;
    }
    m_Built = true;
    // With no manufacturer included this is 18 + 2 * 7 + 41 + 4 = 77: the header, seven offsets,
    // the fixed names with their zero bytes and the closing record.
    return kHeaderSize + 2 * m_Offsets.size() + m_Text.size() + m_Records.size();
}

// Writes a 4-byte header (name, block length), the included fixtures and a closing record. The
// header is reached by its index from start once the length is known.
void tsBinaryLibraryWriter::AddManufacturer(const wxTreeItemId& item)
{
    const size_t start = m_Records.size();
    if (AllocRecord(4) == nullptr)
    {
        return;
    }
    const wxString label = m_Tree.GetItemText(item);
    Put16(&m_Records[start], AddString(label));
    wxTreeItemIdValue cookie;
    for (wxTreeItemId f = m_Tree.GetFirstChild(item, cookie); f.IsOk() && m_Error.empty();
         f = m_Tree.GetNextChild(item, cookie))
    {
        const auto* data = dynamic_cast<const TreeItem_Fixture*>(m_Tree.GetData(f));
        if (data != nullptr && data->IncludeInExport)
        {
            AddFixture(f);
        }
    }
    // Eight zero bytes, the size of a fixture header, end the fixture list; they count towards the
    // block length.
    if (AllocRecord(8) == nullptr)
    {
        return;
    }
    const size_t length = m_Records.size() - start;
    // The length field has 16 bits. This check also covers the lengths inside the fixtures, as no
    // fixture is longer than the block around it.
    if (length > MaxManufacturerBlock)
    {
        Fail(wxString::Format("Export too large: the block of manufacturer '%s' has %zu bytes; a "
                              "binary library's block holds at most %zu.",
                              label, length, MaxManufacturerBlock));
        return;
    }
    if (length > WarnManufacturerBlock)
    {
        DebugPrint(wxString::Format("Too long: %zu\n", length));
        m_Warnings.push_back("Manufacturer '" + label + "' too long");
    }
    Put16(&m_Records[start + 2], length);
}

// The 8-byte header holds the name, the whole length at 2, the offset of the macros at 4 and the
// two counts at 6 and 7.
void tsBinaryLibraryWriter::AddFixture(const wxTreeItemId& item)
{
    const size_t start = m_Records.size();
    if (AllocRecord(8) == nullptr)
    {
        return;
    }
    Put16(&m_Records[start], AddString(m_Tree.GetItemText(item)));
    // Relies on the parameter group being child 0 and the macro group child 1. A missing child has
    // no kind, so its part is left empty.
    const wxTreeItemId parameters = m_Tree.GetNthChild(item, 0);
    const wxTreeItemId macros = m_Tree.GetNthChild(item, 1);
    int parameterCount = 0;
    wxTreeItemIdValue cookie;
    if (m_Tree.GetKind(parameters) == FixtureLibraryTreeItem::KindParameterGroup)
    {
        for (wxTreeItemId p = m_Tree.GetFirstChild(parameters, cookie);
             p.IsOk() && parameterCount < kMaxParameters && m_Error.empty();
             p = m_Tree.GetNextChild(parameters, cookie))
        {
            parameterCount += AddParameter(p) ? 1 : 0;
        }
    }
    if (!m_Error.empty())
    {
        return;
    }
    // Parameters with ranges vary in size, so the start of the macros is stored. One parameter
    // with two ranges gives 8 + 4 + 2 * 4 = 20.
    Put16(&m_Records[start + 4], m_Records.size() - start);
    int macroCount = 0;
    if (m_Tree.GetKind(macros) == FixtureLibraryTreeItem::KindMacroGroup)
    {
        for (wxTreeItemId m = m_Tree.GetFirstChild(macros, cookie);
             m.IsOk() && macroCount < kMaxMacros && m_Error.empty();
             m = m_Tree.GetNextChild(macros, cookie))
        {
            macroCount += AddMacro(m) ? 1 : 0;
        }
    }
    if (!m_Error.empty())
    {
        return;
    }
    Put16(&m_Records[start + 2], m_Records.size() - start);
    m_Records[start + 6] = static_cast<std::uint8_t>(parameterCount);
    m_Records[start + 7] = static_cast<std::uint8_t>(macroCount);
}

// Returns true only for a record that was completed, so that the caller's count matches the
// records written. Items without parameter data are passed over.
bool tsBinaryLibraryWriter::AddParameter(const wxTreeItemId& item)
{
    const auto* p = dynamic_cast<const TreeItem_Parameter*>(m_Tree.GetData(item));
    if (p == nullptr)
    {
        return false;
    }
    const size_t start = m_Records.size();
    if (AllocRecord(4) == nullptr)
    {
        return false;
    }
    // A string index is below 4096, which leaves the top bit free to mark a fine parameter: index
    // 12 becomes 0x800C.
    const size_t name =
        AddString(p->Type) | ((p->Flags & TreeItem_Parameter::FlagFine) != 0 ? 0x8000u : 0u);
    Put16(&m_Records[start], name);
    m_Records[start + 2] = p->Default < 0 ? 0 : LowByte(p->Default);
    int ranges = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId r = m_Tree.GetFirstChild(item, cookie); r.IsOk() && ranges < kMaxRanges;
         r = m_Tree.GetNextChild(item, cookie))
    {
        const auto* range = dynamic_cast<const TreeItem_Range*>(m_Tree.GetData(r));
        if (range == nullptr)
        {
            continue;
        }
        const size_t at = m_Records.size();
        if (AllocRecord(4) == nullptr)
        {
            return false;
        }
        Put16(&m_Records[at], AddString(range->Name));
        const std::uint8_t first = range->Start < 0 ? 0 : LowByte(range->Start);
        m_Records[at + 2] = first;
        // A range without an end covers its start alone: start 10 and end -1 are written as 10,
        // 10.
        m_Records[at + 3] = range->End < 0 ? first : LowByte(range->End);
        ++ranges;
    }
    m_Records[start + 3] = static_cast<std::uint8_t>(ranges);
    return true;
}

bool tsBinaryLibraryWriter::AddMacro(const wxTreeItemId& item)
{
    if (m_Tree.GetKind(item) != FixtureLibraryTreeItem::KindMacro)
    {
        return false;
    }
    const size_t start = m_Records.size();
    if (AllocRecord(4) == nullptr)
    {
        return false;
    }
    Put16(&m_Records[start], AddString(m_Tree.GetItemText(item)));
    int steps = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId s = m_Tree.GetFirstChild(item, cookie); s.IsOk() && steps < kMaxSteps;
         s = m_Tree.GetNextChild(item, cookie))
    {
        const auto* step = dynamic_cast<const TreeItem_Step*>(m_Tree.GetData(s));
        // An action outside the known ones gets no record and is not counted, which keeps the
        // count in step with the 2-byte records.
        if (step == nullptr || step->Action < TreeItem_Step::ActionSet ||
            step->Action > TreeItem_Step::ActionDelay)
        {
            continue;
        }
        const size_t at = m_Records.size();
        if (AllocRecord(2) == nullptr)
        {
            return false;
        }
        std::uint8_t* rec = &m_Records[at];
        switch (step->Action)
        {
        case TreeItem_Step::ActionSet:
            rec[0] = static_cast<std::uint8_t>(FindParameterIndex(s, step->Parameter));
            rec[1] = LowByte(step->Value);
            break;
        case TreeItem_Step::ActionRelease:
            rec[0] = kRelease;
            // Releasing "all" and releasing a name the fixture does not have both give 255 here.
            rec[1] = step->Parameter == "all"
                         ? kNoParameter
                         : static_cast<std::uint8_t>(FindParameterIndex(s, step->Parameter));
            break;
        default:
            rec[0] = kDelay;
            // Delays are capped: 100 stays 100, while 900 becomes 250.
            rec[1] = static_cast<std::uint8_t>(step->Value < 250 ? step->Value : 250);
            break;
        }
        ++steps;
    }
    m_Records[start + 2] = static_cast<std::uint8_t>(steps);
    return true;
}

// Climbs from the step through macro and macro group to the fixture, then searches its child 0.
// The index is the position among the group's children; the first match wins when a type occurs
// twice.
int tsBinaryLibraryWriter::FindParameterIndex(const wxTreeItemId& step,
                                              const wxString& parameter) const
{
    const wxTreeItemId macro = m_Tree.GetItemParent(step);
    const wxTreeItemId group = macro.IsOk() ? m_Tree.GetItemParent(macro) : wxTreeItemId();
    const wxTreeItemId fixture = group.IsOk() ? m_Tree.GetItemParent(group) : wxTreeItemId();
    const wxTreeItemId parameters = fixture.IsOk() ? m_Tree.GetNthChild(fixture, 0) : wxTreeItemId();
    if (!parameters.IsOk())
    {
        return kNoParameter;
    }
    int index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId p = m_Tree.GetFirstChild(parameters, cookie); p.IsOk() && index < kNoParameter;
         p = m_Tree.GetNextChild(parameters, cookie), ++index)
    {
        const auto* data = dynamic_cast<const TreeItem_Parameter*>(m_Tree.GetData(p));
        if (data != nullptr && data->Type == parameter)
        {
            return index;
        }
    }
    return kNoParameter;
}

void tsBinaryLibraryWriter::CopyTo(std::uint8_t* buffer) const
{
    if (!m_Built)
    {
        return;
    }
    const size_t strings = m_Offsets.size();
    const size_t recordOffset = kHeaderSize + 2 * strings + m_Text.size();
    const size_t size = recordOffset + m_Records.size();
    // The zeroes cover the header bytes not set below, and byte 7 has to be 0 while the sum is
    // taken.
    std::memset(buffer, 0, size);
    Put32(buffer, size);
    Put32(buffer + 8, recordOffset);
    Put16(buffer + 16, strings);
    for (size_t i = 0; i < strings; ++i)
    {
        Put16(buffer + kHeaderSize + 2 * i, m_Offsets[i]);
    }
    std::memcpy(buffer + kHeaderSize + 2 * strings, m_Text.data(), m_Text.size());
    std::memcpy(buffer + recordOffset, m_Records.data(), m_Records.size());
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
    {
        sum += buffer[i];
    }
    // Brings the sum of all bytes to a multiple of 256: a sum of 0x1234 gives 0xCC, as 0x34 + 0xCC
    // = 0x100. The last mask turns 0x100 into 0 when the sum already fits.
    buffer[7] = static_cast<std::uint8_t>((0x100u - (sum & 0xFFu)) & 0xFFu);
}

std::vector<std::uint8_t> tsBinaryLibraryWriter::Bytes()
{
    const size_t size = Build();
    std::vector<std::uint8_t> bytes(size);
    if (size != 0)
    {
        CopyTo(bytes.data());
    }
    return bytes;
}
