#pragma once
// A published show: one zip archive with the saved show file and the fixture libraries it was
// made with, so that the show opens on a computer whose library differs. No dialogs here.
//
// Archives come from other people: every entry is checked before anything is written. Absolute
// names, drive letters, ".." and links are refused, nothing lands outside the unpack folder, and
// the unpacked bytes are capped.
#include <cstdint>
#include <vector>

#include <wx/string.h>

namespace tsShowArchive
{
constexpr const char* LibraryFolder = "Fixture Library";
constexpr const char* CustomLibraryFolder = "Custom Fixture Library";
/// A published show with its libraries is a few megabytes; a gigabyte is no show.
constexpr std::uint64_t MaxUnpackedBytes = std::uint64_t{1} << 30;

/// Writes the archive through a temporary file beside it: the show file at the top level, every
/// file below each library folder under its folder name, kept with its path below the library
/// (two files of one name in different subfolders both survive). Names that begin with "." are
/// left out. An empty custom folder adds no custom entries. False, with error set, when a file
/// could not be read or the archive not written; an existing archive is then untouched.
bool Publish(const wxString& archivePath, const wxString& showFile, const wxString& libraryFolder,
             const wxString& customLibraryFolder, wxString& error);

/// The entry names Publish writes, in archive order (tests and the publish bench).
std::vector<wxString> EntryNames(const wxString& showFile, const wxString& libraryFolder,
                                 const wxString& customLibraryFolder);

/// The archive's folder plus a folder named after the archive without its extension.
wxString UnpackFolder(const wxString& archivePath);

struct Unpacked
{
    /// The last ".tsl" entry unpacked (case-sensitive), empty when none was.
    wxString showFile;
    /// "Fixture Library/fixture.txt" when the archive holds it.
    wxString libraryLocation;
    /// The custom library's fixture.txt, or the last top-level file of its folder before it.
    wxString customLibraryLocation;
    /// The messages for the user, in archive order; refused entries are skipped, the others
    /// stop the unpacking (what was unpacked stays).
    std::vector<wxString> errors;
    bool stopped = false;
};

/// Unpacks into UnpackFolder(archivePath), replacing files an earlier opening unpacked.
Unpacked Unpack(const wxString& archivePath, std::uint64_t maxBytes = MaxUnpackedBytes);

/// The entry's path below the unpack folder in the platform's form, or empty when the name is
/// absolute, has a drive letter, a ".." segment or nothing left.
wxString SafeEntryPath(const wxString& entryName);
} // namespace tsShowArchive
