/*
 * Packs a show file and its fixture libraries into one zip, and unpacks such an archive into a
 * folder beside it. Sources lists what goes in; Publish and EntryNames both draw on that list, so
 * the names reported match the names written. On the way back, Unpack first learns from
 * LinkEntries which entries are links, then passes each name through SafeEntryPath and creates
 * parent folders with MakeFolders before it writes a file. LinkEntries runs names through
 * SafeEntryPath too, because the two sets of paths are compared as text. Both directions hold
 * contents in memory and write through platform::ReplaceFile.
 */
#include "Show/tsShowArchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform/FileWrite.h"

namespace
{
struct Source
{
    wxString entry; ///< name inside the archive, '/' separated
    wxString file;  ///< path on disk
};

/// Every file below folder, sorted, with its path below the folder; names that begin with "."
/// are left out. Links to folders are not followed, so a loop cannot run forever.
std::vector<Source> LibraryFiles(const wxString& folder, const wxString& entryFolder)
{
    // An empty or missing folder gives an empty list, not an error, so a show without that library
    // can still be published.
    std::vector<Source> sources;
    if (folder.empty() || !wxDir::Exists(folder))
    {
        return sources;
    }
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString,
                       wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    // Sorting by full path makes the archive order independent of the order in which the file
    // system lists the folder.
    files.Sort();
    for (const wxString& file : files)
    {
        wxFileName name(file);
        if (name.GetFullName().StartsWith("."))
        {
            continue;
        }
        // With folder "/lib" and file "/lib/a/b.txt" the name becomes "a/b.txt" and the entry
        // "Fixture Library/a/b.txt". The subfolder stays in the entry, so equal file names in
        // different subfolders do not collide.
        name.MakeRelativeTo(folder);
        sources.push_back({wxString(entryFolder) + "/" + name.GetFullPath(wxPATH_UNIX), file});
    }
    return sources;
}

// The order here is the archive order: the show file under its bare name, then the library, then
// the custom library. An empty custom folder is skipped.
std::vector<Source> Sources(const wxString& showFile, const wxString& libraryFolder,
                            const wxString& customLibraryFolder)
{
    std::vector<Source> sources{{wxFileName(showFile).GetFullName(), showFile}};
    for (Source& s : LibraryFiles(libraryFolder, tsShowArchive::LibraryFolder))
    {
        sources.push_back(std::move(s));
    }
    if (!customLibraryFolder.empty())
    {
        for (Source& s : LibraryFiles(customLibraryFolder, tsShowArchive::CustomLibraryFolder))
        {
            sources.push_back(std::move(s));
        }
    }
    return sources;
}

// Reads a little-endian number of up to four bytes, highest byte first: 50 4b 05 06 grows through
// 0x06, 0x0605 and 0x06054b to 0x06054b50. There is no bounds check, so the caller must make sure
// that at + bytes lies within b.
std::uint32_t ReadLe(const std::vector<unsigned char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
    {
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    }
    return v;
}

/// The names of the entries that are symbolic links, from the archive's central directory:
/// the toolkit's reader reports every entry as a plain file or folder.
std::set<wxString> LinkEntries(const wxString& archivePath)
{
    std::set<wxString> links;
    wxFFile file(archivePath, "rb");
    const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
    // The end record alone takes 22 bytes. A shorter file cannot hold one, and the subtraction of
    // 22 further down relies on this check.
    if (length < 22)
    {
        return links;
    }
    // The end record lies in the last 22 bytes plus at most a 64 KiB comment.
    const wxFileOffset tailLength = std::min<wxFileOffset>(length, 22 + 65535);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailLength));
    if (!file.Seek(length - tailLength) || file.Read(tail.data(), tail.size()) != tail.size())
    {
        return links;
    }
    // Starts one past the last place where a whole record fits, because the loop lowers end before
    // its body runs. For a tail of 22 bytes end is 1 and only position 0 is tried. Going backwards
    // finds the record nearest the end of the file. When nothing matches, the last decrement wraps
    // end to the largest value, which the test after the loop looks for.
    std::size_t end = tail.size() - 22 + 1;
    while (end-- > 0)
    {
        if (ReadLe(tail, end, 4) == 0x06054b50)
        {
            break;
        }
    }
    if (end == static_cast<std::size_t>(-1))
    {
        return links;
    }
    // Both fields lie inside the tail, since end is at most tail.size() - 22 and the later one
    // stops at end + 20.
    const std::uint32_t size = ReadLe(tail, end + 12, 4);
    const std::uint32_t offset = ReadLe(tail, end + 16, 4);
    // A directory beyond the file or larger than any show's is not looked at.
    if (size > (64u << 20) || static_cast<wxFileOffset>(offset) + size > length)
    {
        return links;
    }
    // The size was held to 64 MiB and to the file's length above, so a number taken from the
    // archive cannot ask for an arbitrary amount of memory. The sum in that check is done in the
    // wider file offset type, where two 32-bit values cannot wrap.
    std::vector<unsigned char> directory(size);
    if (!file.Seek(offset) || file.Read(directory.data(), size) != size)
    {
        return links;
    }
    // Each record has 46 fixed bytes followed by the name, the extra field and the comment. The
    // loop condition covers the fixed part, which makes the ReadLe calls below valid; the name
    // needs its own check once its length is known.
    for (std::size_t at = 0; at + 46 <= directory.size();)
    {
        if (ReadLe(directory, at, 4) != 0x02014b50)
        {
            break;
        }
        const std::uint32_t madeBy = ReadLe(directory, at + 4, 2);
        const std::size_t nameLength = ReadLe(directory, at + 28, 2);
        const std::size_t extraLength = ReadLe(directory, at + 30, 2);
        const std::size_t commentLength = ReadLe(directory, at + 32, 2);
        const std::uint32_t external = ReadLe(directory, at + 38, 4);
        if (at + 46 + nameLength > directory.size())
        {
            break;
        }
        // In the zip format a high byte of 3 in the "made by" field means Unix, and the file mode
        // then sits in the upper 16 bits of the external attributes. For example 0xA1FF0000 >> 16
        // is 0120777 in octal, a symbolic link.
        if ((madeBy >> 8) == 3 && S_ISLNK(static_cast<mode_t>(external >> 16)))
        {
            const char* name = reinterpret_cast<const char*>(directory.data() + at + 46);
            wxString text = wxString::FromUTF8(name, nameLength);
            // FromUTF8 gives an empty string for bytes that are not valid UTF-8; the name is then
            // read as Latin-1, which accepts every byte.
            if (text.empty())
            {
                text = wxString(name, wxConvISO8859_1, nameLength);
            }
            // Stored in the cleaned form that Unpack looks up, so "a//b" and "a/b" are the same
            // key.
            links.insert(tsShowArchive::SafeEntryPath(text));
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return links;
}

// Resolves links and dots to the absolute path on disk. The path must exist; an empty result means
// that it could not be resolved, and callers treat that as a failure.
wxString RealPath(const wxString& path)
{
    std::array<char, PATH_MAX> resolved{};
    if (realpath(path.fn_str(), resolved.data()) == nullptr)
    {
        return wxString();
    }
    return wxString(resolved.data(), wxConvFile);
}

enum class Made
{
    Ok,
    Refused, ///< a link on the way
    Failed,
};

/// Creates the folders of relative below root one by one; a link on the way is never followed.
Made MakeFolders(const wxString& root, const wxString& relative)
{
    // For "a/b" this visits root/a and then root/a/b. The root itself is not checked or created,
    // so it must exist already.
    wxString path = root;
    wxStringTokenizer segments(relative, "/", wxTOKEN_STRTOK);
    while (segments.HasMoreTokens())
    {
        path += "/" + segments.GetNextToken();
        struct stat st
        {
        };
        // lstat looks at the link itself; stat would follow it and report the folder behind it as
        // an ordinary one. A failed lstat is taken as a missing folder, and if something else was
        // wrong mkdir fails and reports it.
        if (lstat(path.fn_str(), &st) != 0)
        {
            if (mkdir(path.fn_str(), 0777) != 0)
            {
                return Made::Failed;
            }
            continue;
        }
        if (S_ISLNK(st.st_mode))
        {
            return Made::Refused;
        }
        if (!S_ISDIR(st.st_mode))
        {
            return Made::Failed;
        }
    }
    return Made::Ok;
}

bool Inside(const wxString& path, const wxString& root)
{
    // The added slash keeps siblings apart: "/x/show2" begins with "/x/show" but is not inside it.
    return path == root || path.StartsWith(root + "/");
}
} // namespace

namespace tsShowArchive
{
std::vector<wxString> EntryNames(const wxString& showFile, const wxString& libraryFolder,
                                 const wxString& customLibraryFolder)
{
    std::vector<wxString> names;
    for (const Source& s : Sources(showFile, libraryFolder, customLibraryFolder))
    {
        names.push_back(s.entry);
    }
    return names;
}

bool Publish(const wxString& archivePath, const wxString& showFile, const wxString& libraryFolder,
             const wxString& customLibraryFolder, wxString& error)
{
    // Sets the message and returns false, so each failing step below can report and leave in one
    // statement.
    const auto fail = [&error](const wxString& path, bool reading)
    {
        error = wxString::Format(
            reading ? _("%s could not be read.") : _("%s could not be written."), path);
        return false;
    };
    // One time for all entries, so the files of one archive carry the same stamp.
    const wxDateTime now = wxDateTime::Now();
    // Made in memory, then written at once: the zip writer hands on small pieces and seeks
    // back for every header, each a system call on a file.
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        std::vector<char> bytes;
        for (const Source& s : Sources(showFile, libraryFolder, customLibraryFolder))
        {
            // Whole files in one write: deflate is several times slower fed in small pieces.
            wxFFile in(s.file, "rb");
            const wxFileOffset length = in.IsOpened() ? in.Length() : -1;
            // Covers both a file that did not open and one whose length could not be found.
            if (length < 0)
            {
                return fail(s.file, true);
            }
            bytes.resize(static_cast<std::size_t>(length));
            if (in.Read(bytes.data(), bytes.size()) != bytes.size())
            {
                return fail(s.file, true);
            }
            // PutNextEntry takes ownership of the entry, which is why it is created with a plain
            // new and not deleted here.
            auto* entry = new wxZipEntry();
            entry->SetName(s.entry, wxPATH_UNIX);
            entry->SetDateTime(now);
            if (!zip.PutNextEntry(entry) || !zip.Write(bytes.data(), bytes.size()).IsOk())
            {
                return fail(archivePath, false);
            }
        }
        // Close writes the central directory. It has to succeed before the memory is handed on, as
        // an archive without a directory is incomplete.
        if (!zip.Close())
        {
            return fail(archivePath, false);
        }
    }
    // The buffer belongs to the memory stream. The write position after Close gives the archive's
    // length.
    const wxStreamBuffer* made = memory.GetOutputStreamBuffer();
    // Through the checked writer: a full disk leaves the old archive as it was.
    if (!platform::ReplaceFile(std::string(archivePath.fn_str()),
                               std::string_view(static_cast<const char*>(made->GetBufferStart()),
                                                static_cast<std::size_t>(made->GetIntPosition()))))
    {
        return fail(archivePath, false);
    }
    return true;
}

wxString UnpackFolder(const wxString& archivePath)
{
    // "/shows/gala.zip" unpacks into "/shows/gala". Only the last extension goes, so "gala.1.zip"
    // gives "gala.1".
    const wxFileName archive(archivePath);
    return archive.GetPathWithSep() + archive.GetName();
}

wxString SafeEntryPath(const wxString& entryName)
{
    // The name is rebuilt segment by segment: "lib\.\a//b.txt" becomes "lib/a/b.txt". Empty
    // segments vanish in the tokenizer and "." is dropped, but a ".." rejects the whole name, even
    // where it would stay inside the folder, as in "a/../b".
    wxString name = entryName;
    // Archives made on other systems may separate with backslashes.
    name.Replace("\\", "/");
    if (name.StartsWith("/"))
    {
        return wxString();
    }
    wxString path;
    bool first = true;
    wxStringTokenizer segments(name, "/", wxTOKEN_STRTOK);
    while (segments.HasMoreTokens())
    {
        const wxString segment = segments.GetNextToken();
        // Only the first segment can be a drive, so "C:/x" and "C:x" are rejected while a colon
        // further down the path is left alone.
        if (first && segment.length() >= 2 && segment[1] == ':' && wxIsalpha(segment[0]))
        {
            return wxString();
        }
        first = false;
        if (segment == "..")
        {
            return wxString();
        }
        if (segment == ".")
        {
            continue;
        }
        if (!path.empty())
        {
            path += "/";
        }
        path += segment;
    }
    return path;
}

Unpacked Unpack(const wxString& archivePath, std::uint64_t maxBytes)
{
    Unpacked result;
    // Ends the unpacking with a message. It returns a copy of the result, so the caller still gets
    // the locations and errors gathered so far.
    const auto stop = [&result](const wxString& message)
    {
        result.errors.push_back(message);
        result.stopped = true;
        return result;
    };
    wxFFileInputStream file(archivePath);
    if (!file.IsOk())
    {
        return stop(_("Cannot open ZIP"));
    }
    wxZipInputStream zip(file);
    if (!zip.IsOk())
    {
        return stop(_("Cannot open ZIP"));
    }
    const wxString folder = UnpackFolder(archivePath);
    if (!wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
    {
        return stop(wxString::Format(_("Can not create file '%s'."), folder));
    }
    // The folder exists now, so its real path can be found. Writing and checking use root; the
    // paths given back to the caller use folder, the form the archive was named in.
    const wxString root = RealPath(folder);
    if (root.empty())
    {
        return stop(wxString::Format(_("Can not create file '%s'."), folder));
    }
    // Collected before the first entry, since the stream reader below would show a link as an
    // ordinary file holding the link's target as its text.
    const std::set<wxString> links = LinkEntries(archivePath);
    const wxString customFixtureFile = wxString(CustomLibraryFolder) + "/fixture.txt";
    bool customFixtureMet = false;
    bool anyEntry = false;
    // Counts across all entries, so many small files reach the limit just as one large file does.
    std::uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry != nullptr;
         entry.reset(zip.GetNextEntry()))
    {
        anyEntry = true;
        const wxString name = entry->GetInternalName();
        const wxString relative = SafeEntryPath(name);
        const auto refuse = [&result, &name, &folder]
        {
            result.errors.push_back(wxString::Format(
                _("Refused zip entry '%s': it would be written outside %s."), name, folder));
        };
        // This comes before the link lookup and the path building, which both need a name that is
        // not empty.
        if (relative.empty())
        {
            refuse();
            continue;
        }
        if (links.count(relative) != 0)
        {
            result.errors.push_back(
                wxString::Format(_("Refused zip entry '%s': links are not unpacked."), name));
            continue;
        }
        // Only a link on the way is reported here. If the folder could not be made for another
        // reason, a file entry below it meets the same failure in MakeFolders and stops the
        // unpacking.
        if (entry->IsDir())
        {
            if (MakeFolders(root, relative) == Made::Refused)
            {
                refuse();
            }
            continue;
        }
        if (!zip.OpenEntry(*entry))
        {
            return stop(wxString::Format(_("Can not read zip entry '%s'."), name));
        }
        // Splits at the last slash: "Fixture Library/a/x.txt" has the parent "Fixture Library/a".
        // A file at the top level has an empty parent and goes straight into root, which exists.
        const int slash = relative.Find('/', true);
        const wxString parent = slash == wxNOT_FOUND ? wxString() : relative.Left(slash);
        const wxString target = folder + "/" + relative;
        if (!parent.empty())
        {
            const Made made = MakeFolders(root, parent);
            if (made == Made::Refused)
            {
                refuse();
                continue;
            }
            // The folders are resolved once more after they were made. An empty real path is not
            // inside root either, so a failed lookup also stops here.
            if (made == Made::Failed || !Inside(RealPath(root + "/" + parent), root))
            {
                return stop(wxString::Format(_("Can not create file '%s'."), target));
            }
        }
        if (relative == wxString(LibraryFolder) + "/fixture.txt")
        {
            result.libraryLocation = target;
        }
        // Files directly in the custom folder overwrite one another as candidates until
        // fixture.txt appears, which then stays. With a.txt, fixture.txt and z.txt the result is
        // fixture.txt; without it, z.txt.
        if (parent == CustomLibraryFolder && !customFixtureMet)
        {
            result.customLibraryLocation = target;
            customFixtureMet = relative == customFixtureFile;
        }
        const wxString real = root + "/" + relative;
        struct stat st
        {
        };
        // A link an earlier archive could not have left is replaced, never written through.
        if (lstat(real.fn_str(), &st) == 0 && S_ISLNK(st.st_mode))
        {
            unlink(real.fn_str());
        }
        // The entry is read whole, then written through the checked writer: a full disk
        // leaves the file an earlier opening unpacked as it was, and nothing half written.
        std::string bytes;
        bool failed = false;
        bool tooLarge = false;
        while (!zip.Eof())
        {
            zip.Read(buffer.data(), buffer.size());
            const std::size_t got = zip.LastRead();
            // Nothing read is the normal end of an entry when the stream reports the end, and an
            // error in any other state.
            if (got == 0)
            {
                failed = zip.GetLastError() != wxSTREAM_EOF;
                break;
            }
            // Counts the bytes that really came out of the decompression, not the size the archive
            // states. The test comes before the append, so the string never grows past the limit.
            total += got;
            if (total > maxBytes)
            {
                tooLarge = true;
                break;
            }
            bytes.append(buffer.data(), got);
        }
        if (!failed && !tooLarge && zip.GetLastError() == wxSTREAM_READ_ERROR)
        {
            failed = true;
        }
        if (tooLarge)
        {
            // The shift turns bytes into units of 1024 * 1024: the default limit of 1 << 30 is
            // shown as 1024 MB.
            return stop(wxString::Format(
                _("The archive unpacks to more than %llu MB: unpacking stopped at '%s'."),
                static_cast<unsigned long long>(maxBytes >> 20), name));
        }
        if (failed)
        {
            return stop(wxString::Format(_("Can not read zip entry '%s'."), name));
        }
        if (!platform::ReplaceFile(std::string(real.fn_str()), bytes))
        {
            return stop(wxString::Format(_("Can not create file '%s'."), target));
        }
        // Set only after the file was written, so the path names a file that is there. A later
        // ".tsl" entry replaces an earlier one.
        if (wxFileName(relative).GetExt() == "tsl")
        {
            result.showFile = target;
        }
    }
    // A file that is no zip opens without complaint and fails only at the first entry. The error
    // state tells it from an archive that is merely empty, which gives a result without errors.
    if (!anyEntry && zip.GetLastError() == wxSTREAM_READ_ERROR)
    {
        return stop(_("Cannot open ZIP"));
    }
    return result;
}
} // namespace tsShowArchive
