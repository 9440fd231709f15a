#pragma once
// Where the fixture library is looked for when the settings name none that exists: the
// user's documents folder, seeded from the library that ships beside the program. The two
// folders are passed in so tests can point them at scratch folders. User-interface thread.
#include <wx/string.h>

class tsDefaultPaths
{
public:
    /// The user's documents folder (XDG) and the folder of the running executable.
    tsDefaultPaths();
    tsDefaultPaths(wxString documentsDir, wxString programDir);

    const wxString& DocumentsDir() const { return m_DocumentsDir; }
    const wxString& ProgramDir() const { return m_ProgramDir; }

    /// <documents>/Tessra Files/Fixture Library/fixture.txt
    wxString DefaultLibraryLocation() const;
    /// <program>/Fixture Library/fixture.txt
    wxString ProgramLibraryLocation() const;

    /// The library location to use for a stored one: the stored path when it names an
    /// existing file, else the default location. When the default library is missing but the
    /// program's exists, the program's library folder (its files, not its subfolders) is
    /// copied there first, the library file last. A file that cannot be written stops the
    /// copy with a box naming it; the caller gets the default location all the same and the
    /// library reader copes with the missing library file.
    wxString ResolveFixtureLibraryLocation(const wxString& stored) const;

    /// True when path, made absolute and normalised, names an existing regular file.
    static bool NamesExistingFile(const wxString& path);

private:
    wxString m_DocumentsDir;
    wxString m_ProgramDir;
};
