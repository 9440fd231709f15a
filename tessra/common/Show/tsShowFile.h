#pragma once
// The show file as a document: building it from the section table, writing it so that a failed
// write never replaces a good file, and reading and checking it before any section is loaded.
// No dialogs here. User-interface thread only (section writers and readers touch the pool).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Show/tsShowFileBounds.h"
#include "Show/tsShowSections.h"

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
        /// Beyond tsShowFileBounds: refused before it was parsed.
        TooLarge,
    };

    struct Opened
    {
        Status status = Status::NoFile;
        bool readOnly = false;
        /// The parser's or the file system's words when status is NoFile or NotXml, the
        /// bound that the file passes when it is TooLarge.
        wxString error;
        /// Set when status is Ok or WrongVersion.
        std::unique_ptr<wxXmlDocument> document;
    };

    /// The root element with every section in file order, each filled by its writer.
    static std::unique_ptr<wxXmlDocument> Build(const tsShowSections& sections,
                                                tsShowContext& context);
    /// The built show reduced to a number (kbXmlDigest): what DigestOf(*Build(...)) gives,
    /// without holding the whole document: each section's objects are reduced as written.
    /// Under a kbXmlDigestServe it serves between sections too (and means nothing once that
    /// was stopped).
    static std::size_t Digest(const tsShowSections& sections, tsShowContext& context);
    /// A built document's number; 0 for one without a root.
    static std::size_t DigestOf(const wxXmlDocument& document);
    /// Writes a temporary file in the target's folder and renames it over the target only
    /// when the whole document was written; on false the old file is untouched and error
    /// says why. The temporary files of earlier saves of path that died are removed first.
    static bool Write(const wxXmlDocument& document, const wxString& path, wxString& error);

    /// A file beyond the bounds is refused before its bytes are read or parsed. Read and
    /// Parse touch no pool: they may run on a worker thread.
    static Opened Read(const wxString& path);
    static Opened Parse(const void* data, std::size_t size);
    static Opened Read(const wxString& path, const tsShowFileBounds::Limits& limits);
    static Opened Parse(const void* data, std::size_t size, const tsShowFileBounds::Limits& limits);

    using Progress = std::function<void(int value, const wxString& message)>;
    /// Asked before each section: true stops the load there.
    using Stop = std::function<bool()>;
    /// The root's children in document order, each by its section's reader; other elements
    /// are skipped and a section that stands twice is read twice. A section without reader
    /// is kept in the table (replacing what the previous load kept) for the next Build.
    /// Under a kbXmlDigestServe the readers serve between the objects they read; a serve
    /// that answers false stops the reader there.
    /// False when stop or a serve ended the load early (the sections before it are loaded,
    /// of the stopped one a part).
    static bool LoadSections(wxXmlNode& root, const tsShowSections& sections,
                             tsShowContext& context, const Progress& progress,
                             const Stop& stop = {});

    /// The hidden temporary files that a save of path makes beside it (".gala.tslXXXXXX"),
    /// of saves that died (no process holds the file's lock); removed by the next Write.
    static std::vector<wxString> StaleTemporaries(const wxString& path);
    /// Removes them (the load and every save do).
    static void RemoveStaleTemporaries(const wxString& path);

    /// True when the text before the last "." is empty: the path does not name a file yet.
    static bool NeedsFileName(const wxString& path);
    /// The show's name in the title, the overview and to the companion application: the
    /// file's name without folder and extension (empty for no path).
    static wxString DisplayName(const wxString& path);
    /// The path with ".tsl" appended unless it ends so (case-sensitive).
    static wxString WithExtension(const wxString& path);
};
