#pragma once
// The show's overview as comma-separated text that a spreadsheet opens: the show file's name,
// then the summary, the universes, the network items and the fixtures, each section optional.
// It only reads the pool. User-interface thread only.
#include <string>

#include <wx/string.h>

class kbPool;

struct tsCsvSections
{
    bool summary = true;
    bool universes = true;
    bool networkItems = true;
    bool fixtures = true;
};

class tsCsvExport
{
public:
    /// The whole file: UTF-8 without signature, lines ending in a line feed.
    static std::string Compose(kbPool& pool, const wxString& showFilePath,
                               const tsCsvSections& sections);
    /// A text of the show or of the network as one field: an apostrophe goes before a leading
    /// = + - or @ (a lone "-" stays as it is), and a field holding a comma, a quote or a line
    /// break is quoted with its quotes doubled.
    static wxString Field(const wxString& text);
    /// Writes the file through a temporary one renamed over it; false when that failed, and
    /// a file that was there is left as it was.
    static bool WriteFile(const wxString& path, const std::string& text);
    /// WriteFile with a box naming the file when the write failed.
    static bool WriteReported(const wxString& path, const std::string& text);
};
