/*
 * Turns the library tree back into library text and encodes it for the files of a save.
 * TextBuilder walks the items into lines and remembers the first thing that cannot be written;
 * Joined makes one text of the lines and EncodeFile proves that its bytes read back the same.
 * BuildFiles does this for a fresh export. BuildInPlace instead goes through the pieces of the
 * layout read earlier and copies unchanged items from their old lines. Both only fill a
 * tsAtomicFileSet; ApplyUpdate, which belongs after a successful write, moves items and layout to
 * the new positions.
 */
#include "Editor/tsLibraryText.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/strconv.h>

#include "platform/Cp1252.h"

#include "Editor/tsAtomicFileSet.h"
#include "Editor/tsFixtureLibraryTree.h"
#include "Editor/tsLostLines.h"

namespace
{
// A deque: a growing vector of wxString copies every line it holds (the string's move may
// throw), which took a tenth of writing a big library.
using Lines = std::deque<wxString>;

// Numbers by hand: the toolkit's formatting allocates a large buffer each time.
template <typename T>
wxString Num(T value)
{
    return tsLibraryText::Decimal(static_cast<long long>(value));
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// Names of the files a library folder holds besides the manufacturers' files: the main
// program reads parameter.txt and test.txt from the same folder.
const char* const kReservedFiles[] = {"fixture.txt", "fixture.lib", "parameter.txt", "test.txt"};

/// The item a refusal names ("Range 'Open' of Parameter 'Shutter' of Fixture 'Spot'"),
/// built only when one is made.
struct What
{
    const wchar_t* kind;
    // Held by reference, and the owner by address: the name and every What up the chain must
    // outlive this one.
    const wxString& name;
    const What* owner = nullptr;

    wxString Text() const
    {
        wxString text = wxString(kind) + L" '" + name + L"'";
        if (owner != nullptr)
        {
            text += L" of " + owner->Text();
        }
        return text;
    }
};

// Turns tree items into lines of library text. The methods do not stop at something that cannot be
// written: they note it in m_Error and go on, so a caller may build everything first but must ask
// Failed before it uses the lines.
class TextBuilder
{
public:
    explicit TextBuilder(const tsFixtureLibraryTree& tree) : m_Tree(tree) {}

    bool Failed() const { return !m_Error.empty(); }
    void Refuse(const wxString& message)
    {
        if (!Failed())
        {
            m_Error = message;
        }
    }
    const wxString& Error() const { return m_Error; }

    /// One line (it may hold bare line feeds, each of whose pieces must fit the tokenizer).
    void Line(Lines& lines, const wxString& text, const What& what)
    {
        size_t start = 0;
        for (;;)
        {
            const size_t end = text.find('\n', start);
            // Each piece between line feeds is measured alone, since it becomes a line of its own
            // in the file: a parameter line with "option = skip" behind it counts as two lines.
            const size_t len = (end == wxString::npos ? text.length() : end) - start;
            if (len > tsLibraryText::MaxLineLength && !Failed())
            {
                m_Error = wxString::Format(L"%s gives a line of %zu characters; a library line "
                                           L"holds at most %zu.",
                                           what.Text(), len, tsLibraryText::MaxLineLength);
            }
            if (end == wxString::npos)
            {
                break;
            }
            start = end + 1;
        }
        lines.push_back(text);
    }

    /// Appends the name as a line item: a string per name and line costs more than the rest
    /// of writing a library.
    void AppendQuoted(wxString& text, const wxString& name, const What& what)
    {
        bool quote = false;
        // NeedsQuotes answers false for a name that neither form can hold, which is refused here.
        // The bare name is still appended so that building can run on to its end.
        if (!tsLibraryText::NeedsQuotes(name, quote))
        {
            if (!Failed())
            {
                m_Error = wxString::Format(L"%s: a name with a double quote or a line break "
                                           L"cannot be written.",
                                           what.Text());
            }
            text += name;
            return;
        }
        if (quote)
        {
            text += L'"';
        }
        text += name;
        if (quote)
        {
            text += L'"';
        }
    }

    void Number(std::int32_t value, const wchar_t* field, const What& what)
    {
        // The tokenizer reads a minus sign as a word: only L"not set" may be negative.
        if (value < -1 && !Failed())
        {
            m_Error = wxString::Format(L"%s: %s %d cannot be written (values run from 0 to 255, "
                                       L"-1 for none).",
                                       what.Text(), field, value);
        }
    }

    static void Extras(Lines& lines, const FixtureLibraryTreeItem* data)
    {
        // Kept lines go out unaltered and past the length check of Line. Callers put them after an
        // item's own lines and before its children, so on reading they follow the same item again.
        if (data != nullptr)
        {
            for (const wxString& line : data->ExtraLines)
            {
                lines.push_back(line);
            }
        }
    }

    void Fixture(Lines& lines, const wxTreeItemId& item)
    {
        const auto* f = dynamic_cast<const TreeItem_Fixture*>(m_Tree.GetData(item));
        const wxString label = m_Tree.GetItemText(item);
        const What what{L"Fixture", label};
        if (f != nullptr)
        {
            wxString type = f->Type;
            wxString mode = f->Mode;
            type.Trim(true).Trim(false);
            mode.Trim(true).Trim(false);
            wxString text = L"\n\nfixture = ";
            AppendQuoted(text, type, what);
            if (!mode.empty())
            {
                text += L", ";
                AppendQuoted(text, mode, what);
            }
            Line(lines, text, what);
            Line(lines,
                 L"color = " + Num(f->DefaultColour.Red()) + L"," + Num(f->DefaultColour.Green()) +
                     L"," + Num(f->DefaultColour.Blue()),
                 what);
            Extras(lines, f);
        }
        FixtureBody(lines, item, what);
    }

    /// The fixture's groups: an empty line, its parameters, an empty line, its macros.
    void FixtureBody(Lines& lines, const wxTreeItemId& item, const What& what)
    {
        lines.push_back(wxString());
        wxTreeItemIdValue cookie;
        // The groups are found by position, 0 for parameters and 1 for macros, whatever their
        // labels say. A missing group adds no lines, but its empty line is written all the same.
        const wxTreeItemId parameters = m_Tree.GetNthChild(item, 0);
        if (parameters.IsOk())
        {
            for (wxTreeItemId p = m_Tree.GetFirstChild(parameters, cookie); p.IsOk();
                 p = m_Tree.GetNextChild(parameters, cookie))
            {
                Parameter(lines, p, what);
            }
        }
        lines.push_back(wxString());
        const wxTreeItemId macros = m_Tree.GetNthChild(item, 1);
        if (macros.IsOk())
        {
            for (wxTreeItemId m = m_Tree.GetFirstChild(macros, cookie); m.IsOk();
                 m = m_Tree.GetNextChild(macros, cookie))
            {
                Macro(lines, m, what);
            }
        }
    }

    void Parameter(Lines& lines, const wxTreeItemId& item, const What& owner)
    {
        const auto* p = dynamic_cast<const TreeItem_Parameter*>(m_Tree.GetData(item));
        if (p == nullptr)
        {
            return;
        }
        const What what{L"Parameter", p->Type, &owner};
        if (p->IsStartOfMatrix)
        {
            // The line as read goes back unaltered, its own spacing and spelling included, as long
            // as the item still has the four values that were read from it.
            const std::int32_t* read = p->MatrixLineFields;
            if (!p->MatrixLine.empty() && p->HasMatrixFields(read[0], read[1], read[2], read[3]))
            {
                lines.push_back(p->MatrixLine);
            }
            else
            {
                if (p->HorizontalCells < 0 || p->VerticalCells < 0)
                {
                    Refuse(what.Text() + L": a negative cell count cannot be written.");
                }
                static const wchar_t* const corners[] = {L"ul, ", L"ur, ", L"ll, ", L"lr, "};
                static const wchar_t* const directions[] = {L"h", L"v", L"z"};
                wxString text = L"matrix = " + Num(p->HorizontalCells) + L", " +
                                Num(p->VerticalCells) + L", ";
                // StartPoint and Direction are indexes into the two tables; a value outside them
                // adds no word instead of reading past the end. 4 by 2 cells, start point 1 and
                // direction 0 give "matrix = 4, 2, ur, h".
                if (p->StartPoint >= 0 && p->StartPoint < 4)
                {
                    text += corners[p->StartPoint];
                }
                if (p->Direction >= 0 && p->Direction < 3)
                {
                    text += directions[p->Direction];
                }
                Line(lines, text, what);
            }
        }
        wxString text = L"parameter = ";
        AppendQuoted(text, p->Type, what);
        if (p->Flags & TreeItem_Parameter::FlagFine)
        {
            text += L", fine";
        }
        if (p->Flags & TreeItem_Parameter::FlagBreak)
        {
            text += L", break";
        }
        if (p->Flags & TreeItem_Parameter::FlagSnap)
        {
            text += L", snap";
        }
        if (p->Flags & TreeItem_Parameter::FlagHtp)
        {
            text += L", htp";
        }
        if (p->Flags & TreeItem_Parameter::FlagSkip)
        {
            text += L"\noption = skip";
        }
        Line(lines, text, what);
        const struct
        {
            const wchar_t* key;
            std::int32_t value;
        } values[] = {{L"default", p->Default},
                      {L"highlight", p->Highlight},
                      {L"limit", p->Limit},
                      {L"backlight", p->Backlight}};
        for (const auto& v : values)
        {
            if (v.value != -1)
            {
                Number(v.value, v.key, what);
                // The brackets make a wxString first; without them the sum would start with two
                // plain character pointers, which cannot be added.
                lines.push_back(v.key + (L" = " + Num(v.value)));
            }
        }
        Extras(lines, p);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId r = m_Tree.GetFirstChild(item, cookie); r.IsOk();
             r = m_Tree.GetNextChild(item, cookie))
        {
            Range(lines, r, what);
        }
    }

    void Range(Lines& lines, const wxTreeItemId& item, const What& owner)
    {
        const auto* r = dynamic_cast<const TreeItem_Range*>(m_Tree.GetData(item));
        if (r == nullptr)
        {
            return;
        }
        const What what{L"Range", r->Name, &owner};
        // The values are checked before a negative one is replaced below, so that a -5 is refused
        // and not quietly turned into 0.
        Number(r->Start, L"Start", what);
        Number(r->End, L"End", what);
        // An unset start is 0 and an unset end the start, as the binary export takes them.
        const std::int32_t start = r->Start < 0 ? 0 : r->Start;
        const std::int32_t end = r->End < 0 ? start : r->End;
        // Equal ends are written as one number: start 10 with end -1 gives "range = 10, ", start
        // -1 with end 20 gives "range = 0, 20, ".
        wxString text = start == end ? L"range = " + Num(start) + L", "
                                     : L"range = " + Num(start) + L", " + Num(end) + L", ";
        AppendQuoted(text, r->Name, what);
        if (r->Flags & TreeItem_Range::FlagCentre)
        {
            text += L", centre";
        }
        if (r->Flags & TreeItem_Range::FlagNoAuto)
        {
            text += L", noauto";
        }
        Line(lines, text, what);
        Extras(lines, r);
    }

    void Macro(Lines& lines, const wxTreeItemId& item, const What& owner)
    {
        const FixtureLibraryTreeItem* m = m_Tree.GetData(item);
        const wxString label = m_Tree.GetItemText(item);
        const What what{L"Macro", label, &owner};
        wxString text = L"macro = ";
        AppendQuoted(text, label, what);
        Line(lines, text, what);
        Extras(lines, m);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId s = m_Tree.GetFirstChild(item, cookie); s.IsOk();
             s = m_Tree.GetNextChild(item, cookie))
        {
            const auto* step = dynamic_cast<const TreeItem_Step*>(m_Tree.GetData(s));
            if (step == nullptr)
            {
                continue;
            }
            const wxString stepLabel = m_Tree.GetItemText(s);
            const What stepWhat{L"Step", stepLabel, &what};
            // A step that still stands for its read line is written as that line, with no check of
            // name or length. Otherwise the action chooses the form of the line.
            if (step->KeepsReadLine())
            {
                lines.push_back(step->ReadLine);
            }
            else if (step->Action == TreeItem_Step::ActionSet)
            {
                wxString text = L"step = set, ";
                AppendQuoted(text, step->Parameter, stepWhat);
                text += L", ";
                text += Num(step->Value);
                Line(lines, text, stepWhat);
            }
            else if (step->Action == TreeItem_Step::ActionRelease)
            {
                wxString text = L"step = release, ";
                AppendQuoted(text, step->Parameter, stepWhat);
                Line(lines, text, stepWhat);
            }
            else if (step->Action == TreeItem_Step::ActionDelay)
            {
                Line(lines, L"step = delay, " + Num(step->Value), stepWhat);
            }
            Extras(lines, step);
        }
    }

    void Fixtures(Lines& lines, const wxTreeItemId& manufacturer)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId f = m_Tree.GetFirstChild(manufacturer, cookie); f.IsOk();
             f = m_Tree.GetNextChild(manufacturer, cookie))
        {
            Fixture(lines, f);
        }
    }

    void ManufacturerLine(Lines& lines, const wxTreeItemId& manufacturer)
    {
        const wxString label = m_Tree.GetItemText(manufacturer);
        const What what{L"Manufacturer", label};
        wxString text = L"manufacturer = ";
        AppendQuoted(text, label, what);
        Line(lines, text, what);
        Extras(lines, m_Tree.GetData(manufacturer));
    }

private:
    const tsFixtureLibraryTree& m_Tree;
    wxString m_Error;
};

/// Appends the line as UTF-8; false, with nothing appended, for a character UTF-8 has no
/// form for (a surrogate or above U+10FFFF), which the toolkit's converter handles.
bool AppendUtf8(std::string& out, const wxString& line)
{
    // The length before this line, to which the string is cut back when a character fails, so that
    // a caller never finds half a line.
    const std::size_t start = out.size();
    for (const wchar_t wide : line.ToStdWstring())
    {
        const auto c = static_cast<std::uint32_t>(wide);
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            // Six bits go into each following byte and the rest into the first: U+00E9 gives 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF))
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c >= 0x10000 && c <= 0x10FFFF)
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // With a 16-bit wchar_t this is also the way of any character above U+FFFF, since it
            // arrives as two surrogates. Encode then has the toolkit convert the whole text.
            out.resize(start);
            return false;
        }
    }
    return true;
}

/// The lines, each ended by lineEnd. A line feed inside a line text ends a line too: as it
/// is (a new library's line shapes), or as lineEnd (a read file keeps its line ends).
std::wstring Joined(const Lines& lines, const std::wstring& lineEnd = L"\r\n", bool inner = false)
{
    std::wstring out;
    for (const wxString& line : lines)
    {
        const std::wstring& text = line.ToStdWstring();
        size_t start = 0;
        // With inner false the loop body never runs and the text goes out whole. With inner true,
        // "a\nb" and the line end "\r\n" give "a\r\nb\r\n"; an empty entry gives one empty line
        // either way.
        for (size_t nl = text.find(L'\n'); inner && nl != std::wstring::npos;
             nl = text.find(L'\n', start))
        {
            out.append(text, start, nl - start);
            out += lineEnd;
            start = nl + 1;
        }
        out.append(text, start, std::wstring::npos);
        out += lineEnd;
    }
    return out;
}

const wchar_t* EncodingName(tsConfigFile::TextEncoding encoding)
{
    using E = tsConfigFile::TextEncoding;
    switch (encoding)
    {
    case E::Cp1252:
        return L"Windows-1252";
    case E::Utf8:
    case E::Utf8Bom:
        return L"UTF-8";
    case E::Utf16LE:
    case E::Utf16BE:
        return L"UTF-16";
    default:
        return L"UTF-32";
    }
}
} // namespace

bool tsLibraryText::NeedsQuotes(const wxString& name, bool& quote)
{
    // Bare, a leading digit starts a number, "/" a comment, a comma ends the item and outer
    // blanks are dropped; an empty name would be no item at all.
    const std::wstring& text = name.ToStdWstring();
    quote = text.empty() || IsDigit(text.front()) || text.front() == L'/' || text.front() == L' ' ||
            text.back() == L' ';
    for (const wchar_t c : text)
    {
        if (c == L'"' || c == L'\r' || c == L'\n')
        {
            // Quotes cannot help here: the name would end at its own double quote, or the line at
            // the break. quote may already be set at this point and means nothing when the answer
            // is false.
            return false;
        }
        quote = quote || c == L',';
    }
    return true;
}

bool tsLibraryText::QuoteName(const wxString& name, wxString& out)
{
    bool quote = false;
    if (!NeedsQuotes(name, quote))
    {
        out = name;
        return false;
    }
    out = quote ? L"\"" + name + L"\"" : name;
    return true;
}

bool tsLibraryText::FileNameOfLabel(const wxString& label, wxString& fileName, wxString& error)
{
    // These are characters Windows does not allow in a file name. The label is refused, not
    // altered, so a file's name without ".txt" is the label itself.
    if (label.empty() || label == "." || label == ".." ||
        label.find_first_of("/\\:*?\"<>|") != wxString::npos)
    {
        error = "The manufacturer '" + label +
                "' cannot name a file: a manufacturer's name holds no \\ / : * ? \" < > | and is "
                "not empty, \".\" or \"..\".";
        return false;
    }
    for (wxUniChar c : label)
    {
        if (c < 32)
        {
            error = "The manufacturer '" + label + "' cannot name a file: it holds a control "
                                                   "character.";
            return false;
        }
    }
    fileName = label + ".txt";
    for (const char* reserved : kReservedFiles)
    {
        // Compared in lower case, as the names in the table are: "Test" gives "Test.txt", which is
        // refused as test.txt.
        if (fileName.Lower() == reserved)
        {
            error = "The manufacturer '" + label + "' would be written to " + fileName +
                    ", a file of the library itself (" + reserved + ").";
            return false;
        }
    }
    return true;
}

// Builds a fresh set of files, either all into the one file at path or, with path as a folder,
// fixture.lib, fixture.txt and a file per manufacturer. fixture.lib includes fixture.txt, which
// holds Generic's fixtures and then the includes. files is touched only when everything has been
// built and encoded, so after false it is as it was.
bool tsLibraryText::BuildFiles(const tsFixtureLibraryTree& tree, const wxString& path, bool single,
                               tsAtomicFileSet& files, wxString& error)
{
    TextBuilder b(tree);
    const wxTreeItemId root = tree.GetRootItem();
    // Told apart by label alone: an item labelled Generic goes into the main file without a
    // manufacturer line, so renaming an item to or from Generic changes where it is written.
    std::vector<wxTreeItemId> generic;
    std::vector<wxTreeItemId> others;
    if (root.IsOk())
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId m = tree.GetFirstChild(root, cookie); m.IsOk();
             m = tree.GetNextChild(root, cookie))
        {
            (tree.GetItemText(m) == "Generic" ? generic : others).push_back(m);
        }
    }
    Lines main;
    // The fixtures before the first include of fixture.txt are the ones read back under Generic.
    for (const wxTreeItemId& m : generic)
    {
        TextBuilder::Extras(main, tree.GetData(m));
        b.Fixtures(main, m);
    }
    if (single)
    {
        if (others.size() > 1)
        {
            error = wxString::Format("One file holds one manufacturer; this library has %zu. "
                                     "Export it to a folder.",
                                     others.size());
            return false;
        }
        if (!others.empty())
        {
            b.ManufacturerLine(main, others.front());
            b.Fixtures(main, others.front());
        }
        if (b.Failed())
        {
            error = b.Error();
            return false;
        }
        std::string bytes;
        if (!EncodeFile(path, Joined(main), tsConfigFile::TextEncoding::Cp1252, bytes, error))
        {
            return false;
        }
        files.Add(path, std::move(bytes));
        return true;
    }

    std::map<wxString, wxString> labelOfFile; // lower-case file name -> label
    std::vector<std::pair<wxString, std::wstring>> makers;
    for (const wxTreeItemId& m : others)
    {
        const wxString label = tree.GetItemText(m);
        wxString fileName;
        if (!FileNameOfLabel(label, fileName, error))
        {
            return false;
        }
        // The key is in lower case because a Windows folder normally takes names that differ only
        // in case as one file: "Alpha" and "ALPHA" both give alpha.txt, and the second is refused
        // with the label of the first.
        const auto [it, added] = labelOfFile.emplace(fileName.Lower(), label);
        if (!added)
        {
            error = "The manufacturers '" + it->second + "' and '" + label +
                    "' would both be written to " + fileName + ".";
            return false;
        }
        // The name needs no quoting test here, as FileNameOfLabel has already refused double
        // quotes and line breaks; only the length is still checked.
        b.Line(main, "#include = \"" + fileName + "\"", What{L"Manufacturer", label});
        Lines lines;
        b.ManufacturerLine(lines, m);
        b.Fixtures(lines, m);
        makers.emplace_back(fileName, Joined(lines));
    }
    if (b.Failed())
    {
        error = b.Error();
        return false;
    }
    makers.emplace(makers.begin(), "fixture.txt", Joined(main));
    makers.emplace(makers.begin(), "fixture.lib", Joined({"#include = fixture.txt"}));
    // Encoded into a list of its own first: were files filled in this loop, a failure at the third
    // file would leave two in it.
    std::vector<std::pair<wxString, std::string>> encoded;
    for (const auto& [name, text] : makers)
    {
        const wxString full = wxFileName(path, name).GetFullPath();
        std::string bytes;
        if (!EncodeFile(full, text, tsConfigFile::TextEncoding::Cp1252, bytes, error))
        {
            return false;
        }
        encoded.emplace_back(full, std::move(bytes));
    }
    for (auto& [full, bytes] : encoded)
    {
        files.Add(full, std::move(bytes));
    }
    return true;
}

wxString tsLibraryText::Decimal(long long value)
{
    // A long long needs at most 20 characters, 19 digits and a sign. to_chars writes no ending
    // zero, so the text is made from the two pointers.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::wstring text(static_cast<const char*>(digits), end);
    return wxString(text);
}

std::string tsLibraryText::Encode(const std::wstring& text, tsConfigFile::TextEncoding encoding)
{
    using E = tsConfigFile::TextEncoding;
    std::string utf8;
    utf8.reserve(text.size());
    const wxString wide(text);
    // On false utf8 is still empty, as AppendUtf8 takes back what it added, and the toolkit's
    // conversion fills it.
    if (!AppendUtf8(utf8, wide))
    {
        utf8 = wide.utf8_string();
    }
    // The signature comes with its length because those of UTF-32 hold zero bytes, at which a
    // plain character pointer would be taken to end.
    auto viaWx = [&text](const char* signature, size_t signatureLength, const wxMBConv& conv)
    {
        std::string out(signature, signatureLength);
        const wxCharBuffer buffer = wxString(text).mb_str(conv);
        out.append(buffer.data(), buffer.length());
        return out;
    };
    switch (encoding)
    {
    case E::Cp1252:
        return platform::Utf8ToCp1252(utf8);
    case E::Utf8:
        return utf8;
    case E::Utf8Bom:
        return "\xEF\xBB\xBF" + utf8;
    case E::Utf16LE:
        return viaWx("\xFF\xFE", 2, wxMBConvUTF16LE());
    case E::Utf16BE:
        return viaWx("\xFE\xFF", 2, wxMBConvUTF16BE());
    case E::Utf32LE:
        return viaWx("\xFF\xFE\0\0", 4, wxMBConvUTF32LE());
    case E::Utf32BE:
        return viaWx("\0\0\xFE\xFF", 4, wxMBConvUTF32BE());
    }
    return utf8;
}

// Encodes text for the file at path and accepts the bytes only if the reader's own decoding gives
// the same text again. On false, error names the file, the encoding and the first line that
// differs, while bytes still holds the rejected encoding.
bool tsLibraryText::EncodeFile(const wxString& path, const std::wstring& text,
                               tsConfigFile::TextEncoding encoding, std::string& bytes,
                               wxString& error)
{
    using E = tsConfigFile::TextEncoding;
    if ((encoding == E::Cp1252 || encoding == E::Utf8) &&
        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
    {
        bytes.assign(text.begin(), text.end()); // ASCII reads back the same in either
        return true;
    }
    bytes = Encode(text, encoding);
    // Read back as the reader reads it: a character the encoding has no room for, or bytes
    // the reader would take for another encoding, must not reach the file.
    tsConfigFile::TextEncoding found{};
    const std::wstring back = tsConfigFile::DecodeText(bytes, &found);
    if (back == text)
    {
        return true;
    }
    size_t at = 0;
    while (at < back.size() && at < text.size() && back[at] == text[at])
    {
        ++at;
    }
    const size_t lineStart = text.find_last_of(L"\r\n", at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::wstring::npos || at == 0 ? 0 : lineStart + 1;
    const size_t to = text.find_first_of(L"\r\n", from);
    const std::wstring line =
        text.substr(from, to == std::wstring::npos ? wxString::npos : to - from);
    const long lineNumber =
        static_cast<long>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(from), L'\n')) +
        1;
    error = wxString::Format(L"%s is written in %s, which cannot hold line %ld as it is: \"%s\".",
                             path, EncodingName(encoding), lineNumber, wxString(line));
    return false;
}

// A print of the fixture's body for comparing, the same whatever line end its file has, because
// inner and outer breaks both become a line feed. The fixture's own line and colour are not in it;
// Unchanged compares those by themselves. What the builder refuses is not reported here.
std::wstring tsLibraryText::FixtureBodyText(const tsFixtureLibraryTree& tree,
                                            const wxTreeItemId& fixture)
{
    TextBuilder b(tree);
    Lines lines;
    const wxString label = tree.GetItemText(fixture);
    b.FixtureBody(lines, fixture, What{L"Fixture", label});
    return Joined(lines, L"\n", true);
}

namespace
{
/// The lines of one file being written in place, each with its end.
class FileLines
{
public:
    explicit FileLines(std::wstring lineEnd) : m_LineEnd(std::move(lineEnd)) {}

    size_t Size() const { return m_Lines.size(); }
    const std::vector<std::wstring>& Lines() const { return m_Lines; }
    const std::wstring& LineEnd() const { return m_LineEnd; }

    void Push(std::wstring line)
    {
        // A last line read without an end gets one when more follow.
        if (!m_Lines.empty())
        {
            std::wstring& back = m_Lines.back();
            if (back.empty() || (back.back() != L'\n' && back.back() != L'\r'))
            {
                // Only the text of the last line grows, not the number of lines, so positions
                // taken from Size earlier stay right.
                back += m_LineEnd;
            }
        }
        m_Lines.push_back(std::move(line));
    }
    /// The lines as read, without those the editor does not keep.
    void Verbatim(const tsLibrarySpan& span)
    {
        // One buffer serves all lines, and Push takes a copy of it. A line for which KeptPart
        // answers false is left out, so the new span can be shorter than the old one.
        std::wstring kept;
        for (size_t i = span.first; i < span.last; ++i)
        {
            if (tsLostLines::KeptPart(span.file->Line(i), kept))
            {
                Push(kept);
            }
        }
    }
    /// Lines built by the writer, ended by this file's line end.
    void Written(const ::Lines& lines)
    {
        // Joined ends each entry with m_LineEnd and changes inner line feeds to it as well, so
        // every search below finds an end and no remainder is left. "\n\nfixture = x" is pushed as
        // three lines, which keeps Size equal to the number of lines in the file.
        const std::wstring text = Joined(lines, m_LineEnd, true);
        size_t start = 0;
        while (start < text.size())
        {
            const size_t end = text.find(m_LineEnd, start);
            Push(text.substr(start, end - start + m_LineEnd.size()));
            start = end + m_LineEnd.size();
        }
    }
    std::wstring Text() const
    {
        std::wstring text;
        for (const std::wstring& line : m_Lines)
        {
            text += line;
        }
        return text;
    }

private:
    std::wstring m_LineEnd;
    std::vector<std::wstring> m_Lines;
};

// Whether the fixture's old lines can be copied back: type, mode and colour must be those last
// read or saved, and the body too. A fixture whose children still wait to be put into the tree
// cannot have an edited body; testing that first also spares the printing, which would walk the
// children and so fill them in. A filled fixture without a stored print counts as changed and is
// written anew.
bool Unchanged(const tsFixtureLibraryTree& tree, const wxTreeItemId& item,
               const TreeItem_Fixture& f)
{
    if (!f.Source.IsSet() || f.Type != f.ReadType || f.Mode != f.ReadMode ||
        f.DefaultColour != f.ReadColour)
    {
        return false;
    }
    return f.Pending.IsWaiting() ||
           (f.BodyPrinted && tsLibraryText::FixtureBodyText(tree, item) == f.BodyPrint);
}

wxString NameOf(const std::shared_ptr<const tsLibrarySource>& file)
{
    return wxFileName(file->path).GetFullName();
}
} // namespace

// Builds every file of the layout anew in memory, in the order of its pieces, and adds a file for
// each new manufacturer. Items and the old layout are left as they are; what must change in them
// is gathered in update for ApplyUpdate, and what the user should be told in changes. After false,
// files, changes and update may hold a part of the save, so only a true return makes them usable.
bool tsLibraryText::BuildInPlace(const tsFixtureLibraryTree& tree, const tsLibraryLayout& layout,
                                 tsAtomicFileSet& files, std::vector<wxString>& changes,
                                 tsLibraryLayoutUpdate& update, wxString& error)
{
    if (layout.files.empty())
    {
        error = "The library has no file to be saved to.";
        return false;
    }
    TextBuilder b(tree);
    update.layout.nextSlot = layout.nextSlot;
    // The manufacturers by the place they were read from, in tree order; new ones apart.
    std::map<int, std::vector<wxTreeItemId>> bySlot;
    std::vector<wxTreeItemId> added;
    const wxTreeItemId root = tree.GetRootItem();
    if (root.IsOk())
    {
        // The slots for which a file still has a place. The -1 of plain line pieces gets in too,
        // but the test for slot >= 0 below keeps it from matching.
        std::set<int> slots;
        for (const tsLibraryLayout::File& file : layout.files)
        {
            for (const tsLibraryLayout::Piece& piece : file.pieces)
            {
                slots.insert(piece.slot);
            }
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId m = tree.GetFirstChild(root, cookie); m.IsOk();
             m = tree.GetNextChild(root, cookie))
        {
            const auto* data = dynamic_cast<const TreeItem_Manufacturer*>(tree.GetData(m));
            // An item without manufacturer data counts as slot -1 and so as new; a slot of 0 or
            // more that no piece names is treated as new as well.
            const int slot = data != nullptr ? data->Slot : -1;
            if (slot >= 0 && slots.count(slot) != 0)
            {
                bySlot[slot].push_back(m);
            }
            else if (slot != tsLibraryLayout::RepeatedSlot)
            {
                added.push_back(m);
            }
            else
            {
                changes.push_back("The manufacturer '" + tree.GetItemText(m) +
                                  "' was read a second time, through another include of its "
                                  "file: only its first reading is saved.");
            }
        }
    }

    const auto& main = layout.files.front().source;
    const wxString folder = wxFileName(main->path).GetPath();
    // New includes go into the library's fixture.txt, which the main program reads, also
    // when the library was opened through its fixture.lib.
    size_t includer = 0;
    for (size_t fi = 0; fi < layout.files.size(); ++fi)
    {
        const wxFileName name(layout.files[fi].source->path);
        if (name.GetFullName() == "fixture.txt" && name.GetPath() == folder)
        {
            includer = fi;
            break;
        }
    }
    std::vector<FileLines> written;
    // There are never more entries than this, so the vector does not move and the references taken
    // from it below, out and mainOut, stay valid while files are added.
    written.reserve(layout.files.size() + added.size());
    // An item as read, or as the writer gives it; and where it now stands.
    auto emit = [](FileLines& out, bool asRead, const tsLibrarySpan& span,
                   const std::function<void(Lines&)>& build)
    {
        // The span may lie in another file than the one being written, so an unchanged fixture
        // keeps its lines even when it has moved to another manufacturer. build is not called
        // then.
        if (asRead)
        {
            out.Verbatim(span);
            return;
        }
        Lines lines;
        build(lines);
        out.Written(lines);
    };
    auto place = [&update](TreeItem_Manufacturer* m, TreeItem_Fixture* f, size_t fileIndex,
                           size_t first, size_t last, int slot)
    {
        // The pointers are those of the live tree items, so the tree must not lose one of them
        // between this call and ApplyUpdate. first and last count lines of the new file, not of
        // the old.
        tsLibraryLayoutUpdate::Place p;
        p.manufacturer = m;
        p.fixture = f;
        p.file = fileIndex;
        p.first = first;
        p.last = last;
        p.slot = slot;
        update.places.push_back(p);
    };
    auto fixturesOf = [&](const wxTreeItemId& m, int slot, size_t fileIndex,
                          const std::shared_ptr<const tsLibrarySource>& home, FileLines& out)
    {
        const wxString maker = tree.GetItemText(m);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId f = tree.GetFirstChild(m, cookie); f.IsOk();
             f = tree.GetNextChild(m, cookie))
        {
            auto* data = dynamic_cast<TreeItem_Fixture*>(tree.GetData(f));
            const size_t first = out.Size();
            emit(out, data != nullptr && Unchanged(tree, f, *data),
                 data != nullptr ? data->Source : tsLibrarySpan(),
                 [&](Lines& lines) { b.Fixture(lines, f); });
            if (data != nullptr)
            {
                // Tells only of a fixture that stayed with its manufacturer but was read from
                // another file than the one that now takes it. A fixture moved here from another
                // manufacturer has a different ReadSlot and is not mentioned.
                if (data->Source.IsSet() && data->ReadSlot == slot && slot >= 0 &&
                    data->Source.file != home)
                {
                    changes.push_back(wxString::Format(
                        "The fixture '%s' of '%s' moves from %s to %s, beside its manufacturer.",
                        tree.GetItemText(f), maker, NameOf(data->Source.file),
                        home ? NameOf(home) : wxString("a new file")));
                }
                place(nullptr, data, fileIndex, first, out.Size(), slot);
            }
        }
    };
    auto manufacturerLine = [&](const wxTreeItemId& m, int slot, size_t fileIndex, FileLines& out)
    {
        auto* data = dynamic_cast<TreeItem_Manufacturer*>(tree.GetData(m));
        const size_t first = out.Size();
        // Only the name decides: while it is as read, the whole head span is copied, otherwise the
        // line and the extra lines are written anew.
        emit(out, data != nullptr && data->Head.IsSet() && tree.GetItemText(m) == data->ReadName,
             data != nullptr ? data->Head : tsLibrarySpan(),
             [&](Lines& lines) { b.ManufacturerLine(lines, m); });
        if (data != nullptr)
        {
            place(data, nullptr, fileIndex, first, out.Size(), slot);
        }
    };

    for (size_t fi = 0; fi < layout.files.size(); ++fi)
    {
        const tsLibraryLayout::File& file = layout.files[fi];
        // Entry fi of written belongs to entry fi of update.layout.files; both lists grow by one
        // per file here and again for the new manufacturers, and the encoding below relies on it.
        written.emplace_back(file.source->lineEnd);
        FileLines& out = written.back();
        tsLibraryLayout::File next;
        next.stoppedAt = file.stoppedAt;
        for (const tsLibraryLayout::Piece& piece : file.pieces)
        {
            // The new piece keeps kind and slot but gets an empty span, to be counted in lines of
            // the new file. Its file pointer is filled in at the very end, when the new sources
            // exist.
            tsLibraryLayout::Piece made = piece;
            made.lines = tsLibrarySpan();
            made.lines.first = out.Size();
            if (piece.kind == tsLibraryLayout::Piece::Kind::Lines)
            {
                out.Verbatim(piece.lines);
            }
            else
            {
                // The list is empty when the manufacturer was deleted: its lines vanish, but the
                // piece stays with an empty span. Several items with the same slot are written one
                // after the other in tree order.
                for (const wxTreeItemId& m : bySlot[piece.slot])
                {
                    // Generic's fixtures stand in the main file without a manufacturer line, so
                    // for that kind only the fixtures are written.
                    if (piece.kind == tsLibraryLayout::Piece::Kind::Manufacturers)
                    {
                        manufacturerLine(m, piece.slot, fi, out);
                    }
                    fixturesOf(m, piece.slot, fi, file.source, out);
                }
            }
            made.lines.last = out.Size();
            next.pieces.push_back(made);
        }
        update.layout.files.push_back(std::move(next));
    }

    // A new manufacturer gets a file of its own, included at the end of the main file.
    std::set<wxString> taken;
    for (const tsLibraryLayout::File& file : layout.files)
    {
        taken.insert(wxFileName(file.source->path).GetFullName().Lower());
    }
    std::vector<wxString> addedPaths;
    for (const wxTreeItemId& m : added)
    {
        const wxString label = tree.GetItemText(m);
        wxString fileName;
        if (!FileNameOfLabel(label, fileName, error))
        {
            return false;
        }
        const wxString full = wxFileName(folder, fileName).GetFullPath();
        // The insert claims the name as well as testing it, so two new manufacturers of one name
        // collide here. Exists looks at the folder itself, for files that are there without being
        // part of the library.
        if (!taken.insert(fileName.Lower()).second || wxFileName::Exists(full))
        {
            error = "The manufacturer '" + label + "' would be written to a file of its own, " +
                    fileName + ", but the library folder already holds a file of that name. " +
                    "Give the manufacturer another name.";
            return false;
        }
        // Reading ends at the error, so an include behind it would be lost at the next load
        // although the new file had been written.
        if (layout.files[includer].stoppedAt > 0)
        {
            error = wxString::Format(
                "The manufacturer '%s' would be included at the end of %s, but "
                "its reading stops at the syntax error on line %d: the "
                "include would not be read. Mend that line first.",
                label, NameOf(layout.files[includer].source), layout.files[includer].stoppedAt);
            return false;
        }
        FileLines& mainOut = written[includer];
        // Keeps the default kind Lines, so the next save in place copies the include line like any
        // other line that belongs to no item.
        tsLibraryLayout::Piece include;
        include.lines.first = mainOut.Size();
        Lines includeLine;
        b.Line(includeLine, "#include = \"" + fileName + "\"", What{L"Manufacturer", label});
        mainOut.Written(includeLine);
        include.lines.last = mainOut.Size();
        update.layout.files[includer].pieces.push_back(include);

        const size_t fi = written.size();
        written.emplace_back(main->lineEnd);
        FileLines& out = written.back();
        tsLibraryLayout::File next;
        tsLibraryLayout::Piece piece;
        piece.kind = tsLibraryLayout::Piece::Kind::Manufacturers;
        // Taken from the counter of the new layout; the old layout's counter does not move, so a
        // save that is given up uses no number.
        piece.slot = update.layout.nextSlot++;
        piece.lines.first = 0;
        manufacturerLine(m, piece.slot, fi, out);
        fixturesOf(m, piece.slot, fi, nullptr, out);
        piece.lines.last = out.Size();
        next.pieces.push_back(piece);
        update.layout.files.push_back(std::move(next));
        // In the same order as the new entries of written, so that an entry there finds its path
        // at its index less the number of old files: with 3 old files, entry 4 takes path 1.
        addedPaths.push_back(full);
        changes.push_back(wxString::Format("A new file %s for the manufacturer '%s', included at "
                                           "the end of %s.",
                                           fileName, label, NameOf(layout.files[includer].source)));
    }
    if (b.Failed())
    {
        error = b.Error();
        return false;
    }

    // Encoded as read (a new file: the library's own code page) and checked before anything
    // is handed over.
    for (size_t fi = 0; fi < written.size(); ++fi)
    {
        const bool old = fi < layout.files.size();
        const wxString path =
            old ? layout.files[fi].source->path : addedPaths[fi - layout.files.size()];
        const auto encoding =
            old ? layout.files[fi].source->encoding : tsConfigFile::TextEncoding::Cp1252;
        std::string bytes;
        if (!EncodeFile(path, written[fi].Text(), encoding, bytes, error))
        {
            return false;
        }
        files.Add(path, std::move(bytes));
        // The lines just built become the text that the next save copies from, so the files need
        // not be read again.
        update.layout.files[fi].source =
            tsLibrarySource::FromLines(path, encoding, written[fi].LineEnd(), written[fi].Lines());
    }
    for (tsLibraryLayout::File& file : update.layout.files)
    {
        for (tsLibraryLayout::Piece& piece : file.pieces)
        {
            // Done only now, as each file's source was made in the loop above. Every span of the
            // new layout then refers to the new text and none to the old.
            piece.lines.file = file.source;
        }
    }
    return true;
}

// Makes the state after a save the new state as read: each placed item gets its new span, and its
// present values become the ones to compare with. It is to be called once, after the files have
// been replaced and before an item is edited; after a failed write the spans would describe lines
// the files do not have. update gives up its layout.
void tsLibraryText::ApplyUpdate(const tsFixtureLibraryTree& tree, tsLibraryLayoutUpdate& update,
                                tsLibraryLayout& layout)
{
    for (const tsLibraryLayoutUpdate::Place& place : update.places)
    {
        tsLibrarySpan span;
        span.file = update.layout.files[place.file].source;
        span.first = place.first;
        span.last = place.last;
        if (place.manufacturer != nullptr)
        {
            place.manufacturer->Slot = place.slot;
            place.manufacturer->Head = span;
            place.manufacturer->ReadName = tree.GetItemText(place.manufacturer->GetId());
        }
        if (TreeItem_Fixture* f = place.fixture)
        {
            f->Source = span;
            f->ReadSlot = place.slot;
            f->ReadType = f->Type;
            f->ReadMode = f->Mode;
            f->ReadColour = f->DefaultColour;
            // A waiting fixture gets no print, as making one would walk its children and so put
            // them into the tree. Unchanged accepts it without a print while it waits.
            if (!f->Pending.IsWaiting())
            {
                f->BodyPrint = FixtureBodyText(tree, f->GetId());
                f->BodyPrinted = true;
            }
        }
    }
    // This comes last, because the loop above still takes the sources from update.layout.
    layout = std::move(update.layout);
}
