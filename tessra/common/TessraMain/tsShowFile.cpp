/*
 * Turns a show into an XML document and back, with checks between the raw bytes and the sections.
 * On the way out, Build lets the section table fill a fresh document and Write puts it on disk
 * through a temporary file. On the way in, Read fetches the bytes, Parse checks nesting, root and
 * version, and LoadSections hands the root's children to their readers. These functions hold no
 * state of their own: elements without a reader, which must survive from a load to the next save,
 * are held by the section table.
 */
#include "TessraMain/tsShowFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

namespace
{
// Collects what the toolkit would log, so the caller shows it through the message sink
// instead of the toolkit's own boxes.
class CollectLog : public wxLog
{
public:
    // Logs nest: Read's is still active when Parse installs its own. Each puts back the target it
    // found, so they must end in reverse order of creation, which block scope ensures.
    CollectLog() : m_Previous(wxLog::SetActiveTarget(this)) {}
    ~CollectLog() override { wxLog::SetActiveTarget(m_Previous); }
    CollectLog(const CollectLog&) = delete;
    CollectLog& operator=(const CollectLog&) = delete;

    const wxString& Text() const { return m_Text; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override
    {
        // Graver levels have lower numbers in wxLog, so this keeps warnings and errors and drops
        // plain messages and debug output.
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
    wxLog* m_Previous;
    wxString m_Text;
};

// The deepest element nesting, counted on the raw bytes. It may count markup inside
// comments or CDATA, which only errs towards refusing.
int Nesting(const std::uint8_t* p, std::size_t size)
{
    // For "<a><b/></a>" the depth runs 1, 2, then 1 at "/>" and 0 at "</", so the answer is 2. The
    // loop stops one byte early because each test looks at a pair of bytes; writing it as i + 1 <
    // size also keeps size 0 from wrapping around.
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i + 1 < size; ++i)
    {
        if (p[i] == '<')
        {
            const std::uint8_t next = p[i + 1];
            if (next == '/')
            {
                --depth;
            }
            else if (next != '?' && next != '!')
            {
                ++depth;
                deepest = std::max(deepest, depth);
            }
        }
        else if (p[i] == '/' && p[i + 1] == '>')
        {
            --depth;
        }
    }
    return deepest;
}
} // namespace

std::unique_ptr<wxXmlDocument> tsShowFile::Build(const tsShowSections& sections,
                                                 tsShowContext& context)
{
    auto document = std::make_unique<wxXmlDocument>();
    // The document owns the root and each parent its children, so none of the raw pointers here is
    // deleted by hand.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, RootElement);
    root->AddAttribute("version", Version);
    document->SetRoot(root);
    for (const tsShowSections::Section& s : sections.Sections())
    {
        // AddChild appends, so the sections reach the file in table order.
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, s.element);
        root->AddChild(element);
        if (const tsShowSections::Writer& writer = sections.WriterOf(s))
        {
            writer(element, context);
        }
        // What the program cannot read goes back as it came, unless the section has its
        // own content now.
        if (!sections.ReaderOf(s) && element->GetChildren() == nullptr)
        {
            sections.WriteKept(s.element, element);
        }
    }
    return document;
}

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
    // The temporary file lives beside the target, so the rename never crosses file systems.
    const wxString temporary = wxFileName::CreateTempFileName(
        wxFileName(folder, "." + target.GetFullName()).GetFullPath());
    // CreateTempFileName has already created the file, so a failure after this point must also
    // remove it.
    if (temporary.empty())
    {
        error =
            log.Text().empty() ? wxString::Format(_("Cannot write into %s."), folder) : log.Text();
        return false;
    }
    bool written = false;
    {
        // The inner block ends the stream before the file is renamed or removed.
        wxFileOutputStream out(temporary);
        written = out.IsOk() && document.Save(out, 2) && out.IsOk();
        if (written)
        {
            // The data is flushed before the rename, or a crash could leave the target's name on a
            // file whose content never reached the disk. Close is checked too, since a write error
            // may show up only there.
            out.Sync();
            written = out.IsOk() && out.Close();
        }
    }
    if (written)
    {
        // The temporary file is 0600: give it the old file's mode, or the usual one.
        struct stat old
        {
        };
        // The mask can only be read by setting it, hence the second call that puts it back.
        const mode_t mask = umask(0);
        umask(mask);
        // 07777 strips the file type bits from st_mode. Without an old file, a mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t mode = stat(path.fn_str(), &old) == 0 ? (old.st_mode & 07777)
                                                           : static_cast<mode_t>(0666 & ~mask);
        // The mode is set before the rename, so the target does not appear under its name with the
        // temporary file's mode first.
        chmod(temporary.fn_str(), mode);
        written = std::rename(temporary.fn_str(), path.fn_str()) == 0;
    }
    if (!written)
    {
        // Reached after a failed save as well as a failed rename; in both cases the target still
        // has its old content.
        wxRemoveFile(temporary);
        error = log.Text().empty() ? wxString::Format(_("Cannot write %s."), path) : log.Text();
    }
    return written;
}

tsShowFile::Opened tsShowFile::Read(const wxString& path)
{
    Opened result;
    if (!wxFileName::FileExists(path))
    {
        result.status = Status::NoFile;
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
    // A short read counts as a failure, so a truncated document is not parsed. An empty file skips
    // the read and is refused by Parse.
    if (!bytes.empty() &&
        file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        result.status = Status::NotXml;
        result.error = log.Text();
        return result;
    }
    return Parse(bytes.data(), bytes.size());
}

tsShowFile::Opened tsShowFile::Parse(const void* data, std::size_t size)
{
    Opened result;
    result.status = Status::NotXml;
    if (Nesting(static_cast<const std::uint8_t*>(data), size) > MaxNesting)
    {
        result.error = _("The elements are nested too deeply.");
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
    // The version is compared as text: "4" is refused like "3.0", and so is a root without the
    // attribute.
    if (root->GetAttribute("version", wxString()) != Version)
    {
        result.status = Status::WrongVersion;
        return result;
    }
    result.readOnly = root->GetAttribute("read-only", wxString()) == "yes";
    result.status = Status::Ok;
    // Only an accepted file hands its document out; on the earlier returns it is freed here.
    result.document = std::move(document);
    return result;
}

void tsShowFile::LoadSections(const wxXmlNode& root, const tsShowSections& sections,
                              tsShowContext& context, const Progress& progress)
{
    // Cleared even if this file keeps nothing, or the previous show's unread sections would be
    // written into this one at the next save.
    sections.ForgetKept();
    for (const wxXmlNode* child = root.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const tsShowSections::Section* s = sections.Find(child->GetName());
        if (s == nullptr)
        {
            continue;
        }
        if (s->progress >= 0 && progress)
        {
            progress(s->progress, wxGetTranslation(s->message));
        }
        if (const tsShowSections::Reader& reader = sections.ReaderOf(*s))
        {
            reader(child, context);
        }
        else
        {
            // Keeping depends only on whether a reader is set: a section with one is not kept,
            // even if that reader returns without loading anything.
            sections.Keep(*child);
        }
    }
}

bool tsShowFile::NeedsFileName(const wxString& path)
{
    // The search runs from the end: ".tsl" gives 0 and still needs a name, "show.tsl" gives 4 and
    // does not. A path without any dot counts as unnamed too.
    const int dot = path.Find('.', true);
    return dot == wxNOT_FOUND || dot == 0;
}

wxString tsShowFile::WithExtension(const wxString& path)
{
    // "show" becomes "show.tsl", and "show.TSL" becomes "show.TSL.tsl".
    return path.EndsWith(Extension) ? path : path + Extension;
}
