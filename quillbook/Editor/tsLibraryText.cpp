#include "Editor/tsLibraryText.h"

#include <charconv>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "Editor/tsAtomicFileSet.h"
#include "Editor/tsFixtureLibraryTree.h"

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
        lines.push_back(wxString());
        wxTreeItemIdValue cookie;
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
        Number(r->Start, L"Start", what);
        Number(r->End, L"End", what);
        // An unset start is 0 and an unset end the start, as the binary export takes them.
        const std::int32_t start = r->Start < 0 ? 0 : r->Start;
        const std::int32_t end = r->End < 0 ? start : r->End;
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
            out.resize(start);
            return false;
        }
    }
    return true;
}

std::string Utf8(const Lines& lines)
{
    std::string out;
    for (const wxString& line : lines)
    {
        // Encoded here: the toolkit's converter makes two passes and a string per line.
        if (!AppendUtf8(out, line))
        {
            out += line.utf8_string();
        }
        out += "\r\n";
    }
    return out;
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
        if (fileName.Lower() == reserved)
        {
            error = "The manufacturer '" + label + "' would be written to " + fileName +
                    ", a file of the library itself (" + reserved + ").";
            return false;
        }
    }
    return true;
}

bool tsLibraryText::BuildFiles(const tsFixtureLibraryTree& tree, const wxString& path, bool single,
                               tsAtomicFileSet& files, wxString& error)
{
    TextBuilder b(tree);
    const wxTreeItemId root = tree.GetRootItem();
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
        files.Add(path, Utf8(main));
        return true;
    }

    std::map<wxString, wxString> labelOfFile; // lower-case file name -> label
    std::vector<std::pair<wxString, std::string>> makers;
    for (const wxTreeItemId& m : others)
    {
        const wxString label = tree.GetItemText(m);
        wxString fileName;
        if (!FileNameOfLabel(label, fileName, error))
        {
            return false;
        }
        const auto [it, added] = labelOfFile.emplace(fileName.Lower(), label);
        if (!added)
        {
            error = "The manufacturers '" + it->second + "' and '" + label +
                    "' would both be written to " + fileName + ".";
            return false;
        }
        b.Line(main, "#include = \"" + fileName + "\"", What{L"Manufacturer", label});
        Lines lines;
        b.ManufacturerLine(lines, m);
        b.Fixtures(lines, m);
        makers.emplace_back(fileName, Utf8(lines));
    }
    if (b.Failed())
    {
        error = b.Error();
        return false;
    }
    files.Add(wxFileName(path, "fixture.lib").GetFullPath(), Utf8({"#include = fixture.txt"}));
    files.Add(wxFileName(path, "fixture.txt").GetFullPath(), Utf8(main));
    for (auto& [name, bytes] : makers)
    {
        files.Add(wxFileName(path, name).GetFullPath(), std::move(bytes));
    }
    return true;
}

wxString tsLibraryText::Decimal(long long value)
{
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::wstring text(static_cast<const char*>(digits), end);
    return wxString(text);
}
