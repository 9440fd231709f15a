#pragma once
// The show file as a document: building it from the section table, writing it so that a failed
// write never replaces a good file, and reading and checking it before any section is loaded.
// No dialogs here. User-interface thread only (section writers and readers touch the pool).
#include <functional>
#include <memory>

#include <wx/string.h>

#include "TessraMain/tsShowSections.h"

class wxInputStream;
class wxXmlDocument;
class wxXmlNode;

class tsShowFile
{
public:
    static constexpr const char* RootElement = "Tessra";
    static constexpr const char* Version = "4.0";
    static constexpr const char* Extension = ".tsl";
    /// Deeper documents are refused before parsing (a show nests about five levels).
    static constexpr int MaxNesting = 256;

    enum class Status
    {
        Ok,
        NoFile,
        NotXml,
        WrongRoot,
        WrongVersion,
    };

    struct Opened
    {
        Status status = Status::NoFile;
        bool readOnly = false;
        /// The parser's or the file system's words when status is NoFile or NotXml.
        wxString error;
        std::unique_ptr<wxXmlDocument> document;
    };

    /// The root element with every section in file order, each filled by its writer.
    static std::unique_ptr<wxXmlDocument> Build(const tsShowSections& sections,
                                                tsShowContext& context);
    /// Writes a temporary file in the target's folder and renames it over the target only
    /// when the whole document was written; on false the old file is untouched and error
    /// says why.
    static bool Write(const wxXmlDocument& document, const wxString& path, wxString& error);

    static Opened Read(const wxString& path);
    static Opened Parse(const void* data, std::size_t size);

    using Progress = std::function<void(int value, const wxString& message)>;
    /// The root's children in document order, each by its section's reader; other elements
    /// are skipped and a section that stands twice is read twice. A section without reader
    /// is kept in the table (replacing what the previous load kept) for the next Build.
    static void LoadSections(const wxXmlNode& root, const tsShowSections& sections,
                             tsShowContext& context, const Progress& progress);

    /// True when the text before the last "." is empty: the path does not name a file yet.
    static bool NeedsFileName(const wxString& path);
    /// The path with ".tsl" appended unless it ends so (case-sensitive).
    static wxString WithExtension(const wxString& path);
};
