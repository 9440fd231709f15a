/*
 * Turns the raw bytes of a CSV patch file into rows of decoded cells and answers questions about
 * them. Load reads the file, Decode picks the character set, and Parse walks the text character by
 * character, filling the rows, the running count of text rows and the list of rows with an open
 * quote. The lookups depend on these staying in step: the running count holds one entry more than
 * there are rows. A refused file leaves one empty row, so the lookups need no special case for it.
 */
#include "ImportFile/tsCsvTable.h"

#include <algorithm>
#include <string>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "platform/Cp1252.h"

namespace
{
// One shared empty string, so that GetCell can return a reference for a cell that is not stored.
const wxString& EmptyCell()
{
    static const wxString empty;
    return empty;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> sig)
{
    if (bytes.size() < sig.size())
    {
        return false;
    }
    size_t i = 0;
    for (std::uint8_t b : sig)
    {
        if (bytes[i++] != b)
        {
            return false;
        }
    }
    return true;
}

// A failed conversion gives an empty string, which is how Decode learns that the bytes are not
// UTF-8.
wxString DecodeWith(const wxMBConv& conv, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
    {
        return wxString();
    }
    return wxString(reinterpret_cast<const char*>(bytes.data()), conv, bytes.size());
}
} // namespace

wxString tsCsvTable::Decode(std::span<const std::uint8_t> bytes)
{
    // The four-byte signatures go first: FF FE 00 00 begins with the UTF-16 signature FF FE and
    // would otherwise be read as UTF-16.
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
    {
        return DecodeWith(wxMBConvUTF32BE(), bytes.subspan(4));
    }
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
    {
        return DecodeWith(wxMBConvUTF32LE(), bytes.subspan(4));
    }
    // Only the signature is dropped here; the bytes go on to the UTF-8 check below, and to the
    // 8-bit fallback if they fail it.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
    {
        bytes = bytes.subspan(3);
    }
    else if (StartsWith(bytes, {0xFE, 0xFF}))
    {
        return DecodeWith(wxMBConvUTF16BE(), bytes.subspan(2));
    }
    else if (StartsWith(bytes, {0xFF, 0xFE}))
    {
        return DecodeWith(wxMBConvUTF16LE(), bytes.subspan(2));
    }
    // Settled before the UTF-8 attempt, where an empty result means failure.
    if (bytes.empty())
    {
        return wxString();
    }
    // Strict UTF-8 (no lone surrogates, no overlong forms); any failure means an 8-bit file.
    const wxString utf8 = DecodeWith(wxMBConvStrictUTF8(), bytes);
    if (!utf8.empty())
    {
        return utf8;
    }
    const std::string converted = platform::Cp1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return wxString::FromUTF8(converted.data(), converted.size());
}

// One pass that carries the cell being built, its column, whether a quote is open and whether the
// line held a character. The last line has no line end, so the steps after the loop close it. The
// text "a,b", a line end and "c" give the rows {a, b} and {c}, the running count 0, 1, 2 and two
// columns.
bool tsCsvTable::Parse(const wxString& text, int separator)
{
    m_Problem.clear();
    m_OpenQuoteRows.clear();
    m_Rows.assign(1, {});
    m_TextRowsBefore.assign(1, 0);
    m_Columns = 1;
    // Compared as a signed 8-bit code, as the file stores it: only 1-127 split.
    const int sep = static_cast<std::int8_t>(separator & 0xFF);
    int column = 0;
    wxString cell;
    bool inQuotes = false;
    bool lineHasText = false;
    int blankRun = 0;
    // Puts the finished cell into the last row. Empty cells are not stored, so a row may be
    // shorter than the table is wide; GetCell fills the gap.
    auto store = [&]
    {
        if (cell.empty())
        {
            return;
        }
        std::vector<wxString>& row = m_Rows.back();
        if (column >= kMaxColumns)
        {
            cell.clear();
            return;
        }
        if (static_cast<int>(row.size()) <= column)
        {
            row.resize(static_cast<size_t>(column) + 1);
        }
        row[static_cast<size_t>(column)] = std::move(cell);
        cell.clear();
    };
    // Read through the wide buffer: the toolkit's iterator costs several times as much a
    // character, which a file of one huge cell makes felt.
    const wchar_t* const chars = text.wc_str();
    const std::size_t length = text.length();
    for (std::size_t at = 0; at < length; ++at)
    {
        const wchar_t c = chars[at];
        const wxUint32 code = static_cast<wxUint32>(c);
        // The quote flips the state and then falls through into the cell. A doubled quote flips it
        // twice and so changes nothing.
        if (code == '"')
        {
            inQuotes = !inQuotes;
        }
        // A line end ends the row even inside quotes, and the quote with it: a quote left
        // open would make every separator of the file's later lines part of one cell. A
        // carriage return and line feed pair is one line end.
        if (code == '\n' || code == '\r')
        {
            if (code == '\r' && at + 1 < length && chars[at + 1] == L'\n')
            {
                ++at;
            }
            if (inQuotes)
            {
                m_OpenQuoteRows.push_back(static_cast<int>(m_Rows.size()) - 1);
                inQuotes = false;
            }
            // Stored before the next row is added, because store writes into the last row.
            store();
            m_TextRowsBefore.push_back(m_TextRowsBefore.back() + (lineHasText ? 1 : 0));
            if (m_TextRowsBefore.back() > kMaxRows)
            {
                break; // refused below: no need to read on
            }
            m_Rows.emplace_back();
            column = 0;
            blankRun = lineHasText ? 0 : blankRun + 1;
            lineHasText = false;
            if (blankRun > kMaxBlankLines)
            {
                break;
            }
            continue;
        }
        // A separator does not mark the line as having text, so a line of bare separators counts
        // as blank. Code 200 became -56 above and fails the test for sep > 0.
        if (!inQuotes && sep > 0 && code == static_cast<wxUint32>(sep))
        {
            store();
            cell.clear();
            ++column;
            if (column >= m_Columns && column < kMaxColumns)
            {
                m_Columns = column + 1;
            }
            continue;
        }
        if (cell.length() < kMaxCellChars)
        {
            cell += c;
        }
        lineHasText = true;
    }
    if (inQuotes)
    {
        m_OpenQuoteRows.push_back(static_cast<int>(m_Rows.size()) - 1);
    }
    store();
    m_TextRowsBefore.push_back(m_TextRowsBefore.back() + (lineHasText ? 1 : 0));
    // The limit counts rows with text, so blank lines do not use it up. On refusal the lists go
    // back to what an empty text gives.
    if (m_TextRowsBefore.back() > kMaxRows)
    {
        m_OpenQuoteRows.clear();
        m_Rows.assign(1, {});
        m_TextRowsBefore.assign(2, 0);
        m_Columns = 1;
        m_Problem = wxString::Format("It holds more than %d rows, more fixtures than a show "
                                     "can hold.",
                                     kMaxRows);
        return false;
    }
    return true;
}

bool tsCsvTable::Load(const wxString& path, int separator)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    std::vector<std::uint8_t> bytes;
    bool ok = file.IsOpened();
    if (ok)
    {
        const wxFileOffset length = file.Length();
        ok = length >= 0 && static_cast<std::uint64_t>(length) <= kMaxFileBytes;
        if (ok)
        {
            bytes.resize(static_cast<size_t>(length));
            ok = bytes.empty() || file.Read(bytes.data(), bytes.size()) == bytes.size();
        }
    }
    const bool tooLarge = file.IsOpened() && !ok && file.Length() > 0 &&
                          static_cast<std::uint64_t>(file.Length()) > kMaxFileBytes;
    // Runs after a failed read too, with an empty text, so that no rows of an earlier file remain.
    // Parse clears the problem text, so the reason is set after it.
    const bool parsed = Parse(ok ? Decode(bytes) : wxString(), separator);
    if (tooLarge)
    {
        m_Problem = wxString::Format("It is larger than %zu MB, too large for a patch list.",
                                     kMaxFileBytes >> 20);
    }
    else if (!ok && m_Problem.empty())
    {
        m_Problem = "It cannot be read.";
    }
    return ok && parsed;
}

// A reference to a stored cell holds only until the next Parse.
const wxString& tsCsvTable::GetCell(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0)
    {
        return EmptyCell();
    }
    const std::vector<wxString>& cells = m_Rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                      : EmptyCell();
}

bool tsCsvTable::HasOpenQuote(int row) const
{
    // Parse adds row numbers in rising order, at most one per line, which the binary search relies
    // on.
    return std::binary_search(m_OpenQuoteRows.begin(), m_OpenQuoteRows.end(), row);
}

wxString tsCsvTable::OpenQuoteMessage() const
{
    if (m_OpenQuoteRows.empty())
    {
        return wxString();
    }
    constexpr size_t kNamed = 10;
    wxString lines;
    // Rows count from 0 and lines from 1. Of 12 such rows the first ten are named, followed by
    // "and 2 more".
    for (size_t i = 0; i < m_OpenQuoteRows.size() && i < kNamed; ++i)
    {
        lines += wxString::Format(i == 0 ? "%d" : ", %d", m_OpenQuoteRows[i] + 1);
    }
    if (m_OpenQuoteRows.size() > kNamed)
    {
        lines += wxString::Format(" and %zu more", m_OpenQuoteRows.size() - kNamed);
    }
    return wxString::Format(m_OpenQuoteRows.size() == 1
                                ? "Line %s opens a quote (\") that is not closed on that line. "
                                  "The line is left out of the import; the lines after it are "
                                  "read as they are."
                                : "Lines %s open a quote (\") that is not closed on the same "
                                  "line. These lines are left out of the import; the lines "
                                  "after them are read as they are.",
                            lines);
}

// The running count steps up by one across a row with text, so comparing two neighbours is enough.
bool tsCsvTable::RowHasText(int row) const
{
    return row >= 0 && row < GetRowCount() &&
           m_TextRowsBefore[static_cast<size_t>(row) + 1] > m_TextRowsBefore[static_cast<size_t>(row)];
}

// A row past the end gives the total for the whole table.
int tsCsvTable::TextRowsBefore(int row) const
{
    if (row <= 0)
    {
        return 0;
    }
    const size_t at = std::min(static_cast<size_t>(row), m_TextRowsBefore.size() - 1);
    return m_TextRowsBefore[at];
}

// Index 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so "AA"; index 701 gives 25 and 25, so "ZZ".
wxString tsCsvTable::ColumnName(int index)
{
    if (index < 0)
    {
        return wxString();
    }
    if (index < 26)
    {
        return wxString(wxUniChar('A' + index));
    }
    // Two letters run on to ZZ: the table of an older release stopped at ZA.
    if (index < 26 * 27)
    {
        return wxString(wxUniChar('A' + index / 26 - 1)) + wxUniChar('A' + index % 26);
    }
    return wxString();
}
