#pragma once
// A CSV patch file read into rows and cells, as the import's grid shows it: every line end
// (LF, CR or the pair CR LF) ends a grid row, a double quote switches quoting and stays in the
// cell, the separator splits cells outside quotes, a quote still open at a line end closes
// there (the row is noted: its later separators were read as text), and reading stops after
// more than 100 blank lines in a row. The bytes are decoded by their Unicode signature, else as
// UTF-8, else as Windows-1252. No window; any thread.
#include <cstdint>
#include <span>
#include <vector>

#include <wx/string.h>

class tsCsvTable
{
public:
    /// Reading stops when a run of blank lines grows past this.
    static constexpr int kMaxBlankLines = 100;
    /// Longer files are not patch lists; they are refused unread.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    /// A show holds at most this many fixtures: a file of more rows is refused.
    static constexpr int kMaxRows = 100000;
    /// Cells are cut at this many characters (as the fixture library cuts names), and
    /// columns past the last one the grid can name are dropped.
    static constexpr std::size_t kMaxCellChars = 1024;
    static constexpr int kMaxColumns = 702;

    /// Decodes a whole file's bytes.
    static wxString Decode(std::span<const std::uint8_t> bytes);
    /// Splits decoded text; a separator code outside 1-127 never splits. False (one empty
    /// row and column, Problem says why) when the text holds more than kMaxRows rows.
    bool Parse(const wxString& text, int separator);
    /// Reads and parses the file; false (one empty row and column) when it cannot be read
    /// or is too large (Problem says why).
    bool Load(const wxString& path, int separator);
    /// Why the last Load or Parse refused the file; empty when it did not.
    const wxString& Problem() const { return m_Problem; }

    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    int GetColumnCount() const { return m_Columns; }
    /// Empty outside the table.
    const wxString& GetCell(int row, int column) const;
    /// Whether the row's line left a quote open (its cells cannot be trusted).
    bool HasOpenQuote(int row) const;
    int GetOpenQuoteCount() const { return static_cast<int>(m_OpenQuoteRows.size()); }
    /// The message naming the lines that left a quote open (counted from 1); empty when none.
    wxString OpenQuoteMessage() const;
    /// Whether the line of the row held a character (its cells may still be empty).
    bool RowHasText(int row) const;
    /// The number of rows before row that hold text.
    int TextRowsBefore(int row) const;

    /// "A" to "Z", then two letters up to index 701 ("ZZ"); empty above and below 0.
    static wxString ColumnName(int index);

private:
    std::vector<std::vector<wxString>> m_Rows;
    std::vector<int> m_TextRowsBefore; ///< one more entry than rows
    int m_Columns = 0;
    wxString m_Problem;
    std::vector<int> m_OpenQuoteRows; ///< ascending
};
