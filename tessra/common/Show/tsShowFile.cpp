/*
 * Turns the section table into an XML document or into its digest, saves a document, and reads one
 * back in checked steps. Build and Digest share NewRoot and WriteSection, so both work on the same
 * content. Read checks the file on disk and hands its bytes to Parse, which measures them before
 * the XML parser runs; the caller then gives the root to LoadSections. Sections without a reader
 * are set aside by LoadSections and put back by WriteSection at the next save. Write works on a
 * locked temporary file, and that lock is what StaleTemporaries uses to tell a dead save from a
 * running one.
 */
#include "Show/tsShowFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "Object/kbObject.h"
#include "Object/kbObjectXml.h"

namespace
{
// Collects what the toolkit would log, so the caller shows it through the message sink
// instead of the toolkit's own boxes.
class CollectLog : public wxLog
{
public:
    // Another thread's messages go to its own target (a file may be read on a worker).
    CollectLog()
        : m_Main(wxThread::IsMain()),
          m_Previous(m_Main ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this))
    {
    }
    // Puts back the target that was active before. Collectors may nest, as in Read and Parse, but
    // must end in reverse order and on the thread that created them.
    ~CollectLog() override
    {
        if (m_Main)
        {
            wxLog::SetActiveTarget(m_Previous);
        }
        else
        {
            wxLog::SetThreadActiveTarget(m_Previous);
        }
    }
    CollectLog(const CollectLog&) = delete;
    CollectLog& operator=(const CollectLog&) = delete;

    const wxString& Text() const { return m_Text; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override
    {
        // Lower levels are more severe, so this keeps errors and warnings and drops messages,
        // information and debug output.
        if (level <= wxLOG_Warning)
        {
            if (!m_Text.empty())
            {
                m_Text += "\n";
            }
            m_Text += msg;
        }
    }

private:
    // Must stay declared before m_Previous, whose initializer reads it.
    bool m_Main;
    // Not owned, only kept for the destructor.
    wxLog* m_Previous;
    wxString m_Text;
};

// mkstemp's six characters after the prefix.
bool IsTemporarySuffix(const wxString& rest)
{
    // Keeps other hidden files with the same beginning out of the clean-up. For the show
    // "gala.tsl", ".gala.tsl.backup" fails on its length and ".gala.tsl-notes" on the "-".
    if (rest.length() != 6)
    {
        return false;
    }
    for (const wxUniChar c : rest)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
        {
            return false;
        }
    }
    return true;
}

// A temporary file is stale when no process holds its lock: the writer keeps it locked from
// creation to rename, and a dead process holds nothing.
bool IsStale(const wxString& file)
{
    struct stat st
    {
    };
    // Anything but a plain file of this user counts as not stale, and so does any failure here or
    // below: in doubt the file stays.
    if (lstat(file.fn_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
    {
        return false;
    }
    // The name may have come to mean something else since lstat: O_NOFOLLOW fails on a link, and
    // O_NONBLOCK keeps open from waiting on a pipe.
    const int fd = open(file.fn_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    // Fails at once instead of waiting when a writer holds the lock. The lock belongs to the
    // opened file and not to the process, so a save running in this same process is noticed too.
    // Closing the descriptor gives the trial lock back.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}
} // namespace

namespace
{
// The caller owns the node: Build passes it to the document, Digest keeps it in a unique_ptr.
wxXmlNode* NewRoot()
{
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, tsShowFile::RootElement);
    root->AddAttribute("version", tsShowFile::Version);
    return root;
}

// The writer must run first, because kept content goes only into an element that has no children
// by then.
void WriteSection(const tsShowSections& sections, const tsShowSections::Section& s,
                  wxXmlNode* element, tsShowContext& context)
{
    if (const tsShowSections::Writer& writer = sections.WriterOf(s))
    {
        writer(element, context);
    }
    // What the program cannot read goes back as it came, unless the section has its own
    // content now.
    if (!sections.ReaderOf(s) && element->GetChildren() == nullptr)
    {
        sections.WriteKept(s.element, element);
    }
}
} // namespace

std::unique_ptr<wxXmlDocument> tsShowFile::Build(const tsShowSections& sections,
                                                 tsShowContext& context)
{
    auto document = std::make_unique<wxXmlDocument>();
    wxXmlNode* root = NewRoot();
    document->SetRoot(root);
    for (const tsShowSections::Section& s : sections.Sections())
    {
        // AddChild appends, so the sections reach the file in table order.
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, s.element);
        // From here on the document owns the element, before its writer fills it.
        root->AddChild(element);
        WriteSection(sections, s, element, context);
    }
    return document;
}

// Has to follow Build step by step: the same root, the same sections in the same order, the same
// WriteSection. A change to one without the other makes the numbers of equal shows differ.
std::size_t tsShowFile::Digest(const tsShowSections& sections, tsShowContext& context)
{
    const std::unique_ptr<wxXmlNode> root(NewRoot());
    kbXmlDigest digest(*root);
    for (const tsShowSections::Section& s : sections.Sections())
    {
        // Lives for one turn of the loop, so at most one section's element exists at a time. The
        // sink is declared after it and therefore goes first.
        wxXmlNode element(wxXML_ELEMENT_NODE, s.element);
        const kbXmlDigestSink sink(element);
        WriteSection(sections, s, &element, context);
        digest.AddChild(sink.Digest());
        if (kbXmlDigestServe* serving = kbXmlDigestServe::Active())
        {
            serving->Due();
        }
    }
    return digest.Value();
}

std::size_t tsShowFile::DigestOf(const wxXmlDocument& document)
{
    return document.GetRoot() != nullptr ? kbXmlDigest::Of(*document.GetRoot()) : 0;
}

std::vector<wxString> tsShowFile::StaleTemporaries(const wxString& path)
{
    std::vector<wxString> stale;
    const wxFileName target(path);
    // A bare "gala.tsl" has no folder part and means the current folder.
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    const wxString prefix = "." + target.GetFullName();
    wxDir dir;
    {
        wxLogNull quiet;
        // An empty file name must end here: the prefix would be just ".", and a hidden file such
        // as ".config" would pass for a temporary one, with "config" as its six characters.
        if (target.GetFullName().empty() || !dir.Open(folder))
        {
            return stale;
        }
    }
    wxString name;
    for (bool more = dir.GetFirst(&name, prefix + "*", wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
    {
        const wxString file = wxFileName(folder, name).GetFullPath();
        // The folder search takes its pattern as a wildcard, so a show name holding "?" or "*" can
        // match other files; the plain comparison settles it. IsStale comes last because it opens
        // the file.
        if (name.StartsWith(prefix) && IsTemporarySuffix(name.Mid(prefix.length())) &&
            IsStale(file))
        {
            stale.push_back(file);
        }
    }
    return stale;
}

void tsShowFile::RemoveStaleTemporaries(const wxString& path)
{
    // What a save that was killed left behind; its target is untouched, so nothing is lost.
    wxLogNull quiet; // a read-only folder keeps them: nothing to say
    // The list is complete before the first removal, so the folder does not change while it is
    // being searched.
    for (const wxString& stale : StaleTemporaries(path))
    {
        DebugPrint("Removing the temporary file of an interrupted save: " + stale + "\n");
        wxRemoveFile(stale);
    }
}

// The order is fixed: clean up, create, lock, write, flush to disk, set the mode, rename, close.
// Each step runs only while the ones before it succeeded, and the target is touched by the rename
// alone.
bool tsShowFile::Write(const wxXmlDocument& document, const wxString& path, wxString& error)
{
    CollectLog log;
    const wxFileName target(path);
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    if (!wxFileName::DirExists(folder))
    {
        error = wxString::Format(_("The folder %s does not exist."), folder);
        return false;
    }
    RemoveStaleTemporaries(path);
    // The temporary file lives beside the target, so the rename never crosses file systems.
    // Its lock tells a later save that this one is still alive.
    wxCharBuffer name =
        wxFileName(folder, "." + target.GetFullName() + "XXXXXX").GetFullPath().fn_str();
    // Replaces the six X in the buffer itself, so name holds the real file name from here on, for
    // the rename and the removal.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = errno == EMFILE || errno == ENFILE
                    ? wxString(_("Too many open files: no file descriptor is left to write the "
                                 "show. Close other programs or lower the number of universes, "
                                 "then save again."))
                    : wxString::Format(_("Cannot write into %s."), folder);
        return false;
    }
    // Taken right after creation, since a temporary file without a lock looks like a dead save to
    // IsStale.
    flock(fd, LOCK_EX);
    bool written = false;
    {
        // Takes over the descriptor and closes it; fd may be used only while file is open.
        wxFile file(fd);
        wxFileOutputStream out(file);
        // The stream is asked again after Save, so an error that shows only in its state also
        // counts.
        written = out.IsOk() && document.Save(out, 2) && out.IsOk();
        if (written)
        {
            out.Sync();
            // Forces the data to disk before the rename. Otherwise a power failure could leave the
            // target's name on a file whose contents never arrived.
            written = out.IsOk() && fsync(fd) == 0;
        }
        if (written)
        {
            // The temporary file is 0600: give it the old file's mode, or the usual one.
            struct stat old
            {
            };
            // The mask can only be read by setting it, so it is put back at once. With a mask of
            // 022 a new show gets 0666 & ~022 = 0644.
            const mode_t mask = umask(0);
            umask(mask);
            // 07777 removes the file type from the old mode: 0100640 becomes 0640.
            const mode_t mode = stat(path.fn_str(), &old) == 0 ? (old.st_mode & 07777)
                                                               : static_cast<mode_t>(0666 & ~mask);
            fchmod(fd, mode);
            // Replaces the target in one step, so a reader finds either the old file or the new
            // one. The mode is already right by then.
            written = std::rename(name.data(), path.fn_str()) == 0;
        }
        // Also reached when only the rename failed, so no failed save leaves its temporary file
        // lying about.
        if (!written)
        {
            unlink(name.data());
        }
        // Closing the file lets the lock go, after the rename or the removal.
        written = file.Close() && written;
    }
    if (!written)
    {
        // What the toolkit logged is more exact than the general sentence, which is used only when
        // nothing was logged.
        error = log.Text().empty() ? wxString::Format(_("Cannot write %s."), path) : log.Text();
    }
    return written;
}

tsShowFile::Opened tsShowFile::Read(const wxString& path)
{
    return Read(path, tsShowFileBounds::Limits());
}

tsShowFile::Opened tsShowFile::Parse(const void* data, std::size_t size)
{
    return Parse(data, size, tsShowFileBounds::Limits());
}

tsShowFile::Opened tsShowFile::Read(const wxString& path, const tsShowFileBounds::Limits& limits)
{
    Opened result;
    if (!wxFileName::FileExists(path))
    {
        result.status = Status::NoFile;
        return result;
    }
    // A pipe or a device would never end: only a plain file is read.
    struct stat st
    {
    };
    // stat follows links, so a link to a plain file can be opened like the file itself.
    if (stat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        result.status = Status::NotXml;
        result.error = _("It is not a file.");
        return result;
    }
    // An empty text means that the size is within the limit. This comes before the buffer below is
    // allocated with the file's length.
    const wxString size = tsShowFileBounds::CheckSize(static_cast<std::size_t>(st.st_size), limits);
    if (!size.empty())
    {
        result.status = Status::TooLarge;
        result.error = size;
        return result;
    }
    CollectLog log;
    wxFile file(path);
    const wxFileOffset length = file.IsOpened() ? file.Length() : wxInvalidOffset;
    if (length == wxInvalidOffset)
    {
        result.status = Status::NotXml;
        result.error = log.Text();
        return result;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // An empty file skips the read and goes on to Parse with a size of 0.
    if (!bytes.empty() &&
        file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        result.status = Status::NotXml;
        result.error = log.Text();
        return result;
    }
    // Parse sets up its own collector and restores this one when it returns.
    return Parse(bytes.data(), bytes.size(), limits);
}

tsShowFile::Opened tsShowFile::Parse(const void* data, std::size_t size,
                                     const tsShowFileBounds::Limits& limits)
{
    Opened result;
    // The default for the failures below, which then set only the error; every other outcome
    // overwrites it.
    result.status = Status::NotXml;
    // Works on the raw bytes, so nesting and the other bounds are known before the parser builds
    // any node.
    const tsShowFileBounds::Scan scan =
        tsShowFileBounds::Measure(static_cast<const std::uint8_t*>(data), size);
    // The text comes from the same Check as below; only the status differs, NotXml here and
    // TooLarge there.
    if (scan.deepest > limits.nesting || scan.doctype)
    {
        // Malformed for a show file rather than too large.
        result.error = tsShowFileBounds::Check(scan, limits);
        return result;
    }
    const wxString bound = tsShowFileBounds::Check(scan, limits);
    if (!bound.empty())
    {
        result.status = Status::TooLarge;
        result.error = bound;
        return result;
    }
    CollectLog log;
    wxMemoryInputStream in(data, size);
    auto document = std::make_unique<wxXmlDocument>();
    if (!document->Load(in, "UTF-8") || document->GetRoot() == nullptr)
    {
        result.error = log.Text().empty() ? wxString(_("The file is not XML.")) : log.Text();
        return result;
    }
    const wxXmlNode* root = document->GetRoot();
    if (root->GetName() != RootElement)
    {
        result.status = Status::WrongRoot;
        return result;
    }
    // Compared as text, so "4" is not "4.0", and a missing attribute counts as a wrong version.
    // readOnly stays false on this path, as it is read only afterwards.
    if (root->GetAttribute("version", wxString()) != Version)
    {
        // The section import reads files of any version.
        result.status = Status::WrongVersion;
        result.document = std::move(document);
        return result;
    }
    // Exactly "yes" sets it; a missing attribute or any other value leaves the show writable.
    result.readOnly = root->GetAttribute("read-only", wxString()) == "yes";
    result.status = Status::Ok;
    result.document = std::move(document);
    return result;
}

bool tsShowFile::LoadSections(wxXmlNode& root, const tsShowSections& sections,
                              tsShowContext& context, const Progress& progress, const Stop& stop)
{
    // Must come before the loop: content kept from the show loaded before would otherwise be
    // written into the next save of this one.
    sections.ForgetKept();
    for (wxXmlNode* child = root.GetChildren(); child != nullptr; child = child->GetNext())
    {
        // Text and comments between the sections are passed over.
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const tsShowSections::Section* s = sections.Find(child->GetName());
        if (s == nullptr)
        {
            continue;
        }
        // A section with a negative progress value is loaded without a report, and so is each
        // section when no callback was given.
        if (s->progress >= 0 && progress)
        {
            progress(s->progress, wxGetTranslation(s->message));
        }
        // Asked after the report and before the reader, so the section just announced is still
        // untouched when the load ends here.
        if (stop && stop())
        {
            return false;
        }
        if (const tsShowSections::Reader& reader = sections.ReaderOf(*s))
        {
            reader(child, context);
            // Its serve stopped the reader between two objects.
            if (const kbXmlDigestServe* serving = kbXmlDigestServe::Active();
                serving != nullptr && serving->Stopped())
            {
                return false;
            }
        }
        else
        {
            // WriteSection puts this copy back at the next save, as long as the section has no
            // content of its own.
            sections.Keep(*child);
        }
    }
    return true;
}

wxString tsShowFile::DisplayName(const wxString& path)
{
    return path.empty() ? wxString() : wxFileName(path).GetName();
}

bool tsShowFile::NeedsFileName(const wxString& path)
{
    // The last dot counts: "gala" has none and ".tsl" has it at 0, so both give true, while
    // "gala.tsl" has it at 4 and gives false.
    const int dot = path.Find('.', true);
    return dot == wxNOT_FOUND || dot == 0;
}

wxString tsShowFile::WithExtension(const wxString& path)
{
    // "gala" becomes "gala.tsl" and "gala.tsl" stays, but "gala.TSL" becomes "gala.TSL.tsl".
    return path.EndsWith(Extension) ? path : path + Extension;
}
