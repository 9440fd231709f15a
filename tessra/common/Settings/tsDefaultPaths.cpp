/*
 * Chooses the fixture library file and, when the user has none, seeds the documents folder from
 * the program's copy. ResolveFixtureLibraryLocation tries the stored path, then the default one,
 * and copies only if the default is missing and the program's library exists.
 */
#include "Settings/tsDefaultPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "Dialog/kbMessageSink.h"
#include "platform/FileWrite.h"
#include "platform/ResourceLocator.h"

namespace
{
std::filesystem::path ToPath(const wxString& text)
{
    return std::filesystem::path(text.utf8_string());
}
} // namespace

tsDefaultPaths::tsDefaultPaths()
    : tsDefaultPaths(wxStandardPaths::Get().GetDocumentsDir(),
                     wxString::FromUTF8(platform::ExecutableDir()))
{
}

tsDefaultPaths::tsDefaultPaths(wxString documentsDir, wxString programDir)
    : m_DocumentsDir(std::move(documentsDir)), m_ProgramDir(std::move(programDir))
{
}

wxString tsDefaultPaths::DefaultLibraryLocation() const
{
    return m_DocumentsDir + "/Tessra Files/Fixture Library/fixture.txt";
}

wxString tsDefaultPaths::ProgramLibraryLocation() const
{
    return m_ProgramDir + "/Fixture Library/fixture.txt";
}

bool tsDefaultPaths::NamesExistingFile(const wxString& path)
{
    if (path.empty())
    {
        return false;
    }
    wxFileName name(path);
    // Expands a leading tilde and resolves a relative path against the current folder. Environment
    // variables are not expanded.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return name.FileExists();
}

wxString tsDefaultPaths::ResolveFixtureLibraryLocation(const wxString& stored) const
{
    if (NamesExistingFile(stored))
    {
        // Returned as stored, not in the normalised form used for the test.
        return stored;
    }
    const wxString location = DefaultLibraryLocation();
    if (NamesExistingFile(location) || !NamesExistingFile(ProgramLibraryLocation()))
    {
        return location;
    }
    std::error_code error;
    const auto target = ToPath(location).parent_path();
    std::filesystem::create_directories(target, error);
    const auto source = ToPath(ProgramLibraryLocation()).parent_path();
    std::vector<std::filesystem::path> files;
    // The error code form ends the walk on a failure instead of throwing.
    for (std::filesystem::directory_iterator it(source, error), end; !error && it != end;
         it.increment(error))
    {
        // A separate code, so that an entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code kind;
        if (it->is_regular_file(kind))
        {
            files.push_back(it->path());
        }
    }
    // The library file last: it is there only when every other file was copied whole.
    const auto libraryFile = ToPath(ProgramLibraryLocation());
    // The comparison works because the walked paths are built from source, the parent of this same
    // library path. Files found as a.txt, fixture.txt, b.txt are copied as a.txt, b.txt,
    // fixture.txt.
    std::stable_partition(files.begin(), files.end(),
                          [&libraryFile](const auto& f) { return f != libraryFile; });
    for (const auto& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string to = (target / file.filename()).string();
        int code = 0;
        if (!platform::ReplaceFile(to, bytes.str(), &code))
        {
            kbShowMessage("Could not write the library file \"" + wxString::FromUTF8(to) +
                              "\": " + wxString::FromUTF8(platform::WriteErrorText(code)),
                          "Error", wxOK | wxICON_ERROR);
            // Stopping here leaves the library file unwritten, so a later call again finds the
            // default missing and repeats the copy.
            break;
        }
    }
    return location;
}
