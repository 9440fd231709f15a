#pragma once
// What a save would drop from the files it replaces: the editor keeps no comments, nor the
// lines the library reader skips, so a hand-kept library loses them when it is written again.
// Before such a save the user is told once which files lose what, and the present files are
// kept byte for byte beside the new ones as a ".bak" set. User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class tsAtomicFileSet;

class tsLostLines
{
public:
    struct FileLoss
    {
        wxString path;
        int commentLines = 0; ///< lines that hold only a comment
        int endComments = 0;  ///< comments after a line's items
        int otherLines = 0;   ///< lines the reader skips that hold text but no key
        bool Any() const { return commentLines + endComments + otherLines > 0; }
    };

    /// The lines of present that are not in written: comment lines, comments after items
    /// (unless the very line is written again) and keyless lines with text. Blank lines and
    /// include lines lose nothing.
    static FileLoss Compare(const wxString& path, const std::string& present,
                            const std::string& written);
    /// What is written again of a line as read (with its end): false for a line dropped (a
    /// comment line, a line without a key), the line without its comment after the items.
    static bool KeptPart(std::wstring_view line, std::wstring& kept);
    static bool IsIncludeLine(std::wstring_view line);
    /// The text telling the user what the save drops and where the present files are kept.
    static wxString Describe(const std::vector<FileLoss>& losses,
                             const std::vector<wxString>& backupPaths,
                             const std::vector<wxString>& changes = {});
    /// Of files whose targets hold something the new bytes drop, or of a save that changes
    /// the library's files (changes, one line each): asks the user once (OK or Cancel) and,
    /// on OK, adds a ".bak" copy of each replaced file to the set when lines are lost. True
    /// when the save goes on (nothing is lost or changed, or the user agreed).
    static bool Confirm(tsAtomicFileSet& files, const std::vector<wxString>& changes = {});
};
