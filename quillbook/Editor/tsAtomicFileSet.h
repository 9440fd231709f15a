#pragma once
// Files that are replaced together or not at all: each is written in full to a temporary
// file beside its target and synced, and only when every one was written are they renamed
// over their targets. A failure removes the temporaries and leaves the old files as they were.
#include <string>
#include <vector>

#include <wx/string.h>

class tsAtomicFileSet
{
public:
    void Add(const wxString& path, std::string bytes);
    /// False with a message naming the file that could not be written.
    bool Commit(wxString& error);
    size_t GetCount() const { return m_Files.size(); }
    const wxString& GetPath(size_t index) const { return m_Files[index].path; }
    const std::string& GetBytes(size_t index) const { return m_Files[index].bytes; }
    /// Leaves out the files whose target already holds these very bytes: they stay untouched.
    void DropUnchanged();
    /// The bytes of the file at path; false when it cannot be read (or is no file).
    static bool ReadTarget(const wxString& path, std::string& bytes);

private:
    struct File
    {
        wxString path;
        std::string bytes;
        std::string temporary;
    };
    std::vector<File> m_Files;
};
