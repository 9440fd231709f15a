#pragma once
// Reading and writing softpatch templates: the XML ".stp" files (read only) and the CSV files
// (read and written). Works on a port's tables; the editor shows the rows it is told about.
// Entries outside the two written forms (channel 1-512, "F" and a level 0-511) are refused, so a
// bad file can never put undefined entries into a node. Plain code, any single thread.
#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

class tsSoftpatchTables;
class wxInputStream;

namespace tsSoftpatchTemplate
{
/// Flex options as a generation-2 port keeps them.
struct FlexOptions
{
    int mode = -1;
    int number = -1;
    int type = -1;
    int channel = 1;
};

/// Called with the row index of every channel a template changed, in reading order.
using RowChanged = std::function<void(int)>;

/// The fields of a text split at separator, each trimmed; empty fields between separators
/// stay, a trailing separator gives no empty last field.
wxArrayString SplitFields(const wxString& separator, const wxString& text);

/// A source entry text: a channel number 1-512 gives its index, "F" and a level 0-511 gives the
/// fixed entry. Nothing for any other text. With prefix on (XML attributes), reading stops at
/// the first character after the digits; otherwise the whole text must be read.
std::optional<int> ReadEntry(const wxString& text, bool prefix);
/// The text a stored entry is written as: "F" and the level for a fixed entry, else channel.
wxString EntryWord(int entry);

/// The merge code of a mode word: the generation-3 column (used by every CSV file) when
/// generation3, else the column of generations 1 and 2. -1 for a word not in the column.
int ModeCode(const wxString& word, bool generation3);
/// The word of a generation-3 code 0-6, empty for any other.
wxString ModeWord(int code);

/// A flex universe text: "s5", "a5", "n5" give type and number; a bare number takes the
/// default type. Otherwise number -1 and the type stays.
void ReadFlexUniverse(const wxString& text, int defaultType, int& type, int& number);

/// Applies one CSV line to the tables; the row index it changed, or -1 when the line is
/// ignored. Generation 3 reads the tertiary field; the others skip it.
int ReadCsvLine(const wxString& line, tsSoftpatchTables& tables, int generation);
/// Every line of a CSV text, first to last.
void ReadCsvText(const wxString& text, tsSoftpatchTables& tables, int generation,
                 const RowChanged& changed);

/// Reads an XML template. flex is set (and true returned in flexRead) only for a
/// generation-2 editor outside Dual Custom. False when the file is refused as a whole.
bool ReadXml(wxInputStream& in, tsSoftpatchTables& tables, int generation, bool dualCustom,
             FlexOptions& flex, bool& flexRead, wxString& flexUniverseText,
             const RowChanged& changed);

/// The whole CSV template of generation-3 tables, lines ending in a line feed.
wxString WriteCsv(const tsSoftpatchTables& tables);
} // namespace tsSoftpatchTemplate
