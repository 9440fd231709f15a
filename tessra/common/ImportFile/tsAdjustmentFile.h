#pragma once
// The adjustment file (".adj", XML): what one import learnt about a layout of patch file,
// for one import kind named in its root (csv, xml or mvr): the CSV separator, skip counts and
// field columns, the XML attribute locations, and the aliases from imported keys to targets.
// A file that cannot be used leaves everything empty and is reported, so that it is never
// written over; writing replaces the file atomically. User-interface thread only (the XML library is not thread-safe).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <wx/string.h>

/// One learnt match: an imported key and its target (empty: left unmatched).
struct tsImportAlias
{
    wxString key;
    wxString target;
    bool operator==(const tsImportAlias&) const = default;
};
using tsImportAliasList = std::vector<tsImportAlias>;

/// A fixture an import made or took over: the ID its file gave, the ID it holds in the show,
/// and what tells it from another fixture of that file ID (its MVR UID, which may be empty,
/// and its name). A re-import updates that fixture instead of making a renumbered copy.
struct tsImportIdMapping
{
    long importId = 0;
    unsigned tessraId = 0;
    wxString uid;
    wxString name;
    bool operator==(const tsImportIdMapping&) const = default;
};
using tsImportIdMap = std::vector<tsImportIdMapping>;

enum class tsImportKind
{
    Csv,
    Xml,
    Mvr,
};

/// The CSV fields, in the order of their Learn buttons and of the file's column sections.
enum class tsCsvField : int
{
    Id,
    Manufacturer,
    Type,
    Mode,
    Universe,
    Address,
    Name,
    Location,
    Info,
    XPos,
    YPos,
};
inline constexpr int kCsvFieldCount = 11;
/// The XML fields, in the order of the file's attribute sections.
inline constexpr int kXmlFieldCount = 9;

struct tsAdjustment
{
    /// The separator's 8-bit code; "," until a file says otherwise.
    int separator = ',';
    bool separatorRead = false;
    int skipFirst = 0;
    int skipLast = 0;
    std::array<std::vector<int>, kCsvFieldCount> columns;
    std::array<std::vector<wxString>, kXmlFieldCount> locations;
    tsImportAliasList fixtureAliases;
    tsImportAliasList universeAliases;
    /// "Fixture_IDs": written after the other sections and only when it holds entries, so
    /// files without it read as before and older readers skip it.
    tsImportIdMap fixtureIds;
};

enum class tsAdjustmentRead
{
    Ignored,    ///< no path, no such file or an empty one: a new file, nothing read
    Unreadable, ///< not XML, another root or version, too large: nothing read, the caller says so
    WrongType, ///< a file of another import kind: nothing read, the caller says so
    Read,
};

namespace tsAdjustmentFile
{
/// Entries a file may hold per column or location section, and aliases per list; a file with
/// more is no adjustment file, and writing stops there.
inline constexpr std::size_t MaxColumns = 4096;
inline constexpr std::size_t MaxAliases = 200000;

/// The root's "type" value of a kind.
wxString KindName(tsImportKind kind);
/// The message for a file of another kind, as the reader's kind words it.
wxString WrongTypeMessage(tsImportKind kind);

/// Appends what the file holds for kind to into (see tsAdjustmentRead).
tsAdjustmentRead Read(const wxString& path, tsImportKind kind, tsAdjustment& into);
/// Read for an import: a file of another kind or one that cannot be read is refused with a
/// "Message" box and path is emptied, so the next save asks for a new file instead of writing
/// over the refused one.
/// True when into holds the file's values.
bool ReadForImport(wxString& path, tsImportKind kind, tsAdjustment& into);
/// The same from bytes in memory (the fuzz entry and tests).
tsAdjustmentRead ReadBytes(std::span<const std::uint8_t> bytes, tsImportKind kind,
                           tsAdjustment& into);

/// The document text for kind (UTF-8), sections in the file's order.
std::string Format(const tsAdjustment& adjustment, tsImportKind kind);
/// Writes through a temporary file beside path and renames it over path; false when
/// nothing was written (the old file, if any, is left as it was).
bool Write(const tsAdjustment& adjustment, tsImportKind kind, const wxString& path);

/// The decimal reading of the file's numbers: leading blanks and a sign, digits up to the
/// first other character; 0 without digits; held within int.
long ParseLeadingInt(const wxString& text);
} // namespace tsAdjustmentFile
