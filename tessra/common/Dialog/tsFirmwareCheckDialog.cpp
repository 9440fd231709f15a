/*
 * Runs one firmware check from download to list dialog. ShowFirmwareCheckDialog makes a temporary
 * work folder, downloads the archive into it, unpacks it into a subfolder and hands the file names
 * found there to CollectUpdatableNodes, which picks the matching nodes. Each step needs the result
 * of the one before, and a failed folder, download or unpacking ends the check with false. The
 * dialog is built only when at least one node matches, and it copies the texts it shows into its
 * list control.
 */
#include "Dialog/tsFirmwareCheckDialog.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Theme/tsDrawingResources.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace
{
// A private folder (0700) for one check, removed with its content on every path. The walk
// removes links themselves, never what they point to.
class FirmwareWorkFolder
{
public:
    FirmwareWorkFolder()
    {
        std::string pattern =
            std::string(wxFileName::GetTempDir().fn_str()) + "/tessra-firmware-XXXXXX";
        // mkdtemp writes the chosen name over the six X characters, so it needs the writable
        // buffer of pattern, and m_Path can take the name only afterwards.
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            m_Path = pattern;
        }
    }
    ~FirmwareWorkFolder()
    {
        if (!m_Path.empty())
        {
            // With an error_code, remove_all reports a failed removal through the variable instead
            // of throwing, which matters in a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_Path, ignored);
        }
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    FirmwareWorkFolder(const FirmwareWorkFolder&) = delete;
    FirmwareWorkFolder& operator=(const FirmwareWorkFolder&) = delete;

    /// With a trailing '/'; empty when no folder could be made.
    std::string Folder() const { return m_Path.empty() ? std::string() : m_Path + "/"; }

private:
    // Empty means that mkdtemp failed: the destructor then removes nothing, and Folder returns an
    // empty text rather than a bare "/".
    std::string m_Path;
};

void TellDownloadFailure(const kbDownloadResult& result)
{
    const wxString text = wxString::FromUTF8(result.message.c_str());
    switch (result.error)
    {
    // Both end without a message. None gets here when a transfer reports no error but gives an
    // empty path, which the caller also counts as a failure.
    case kbDownloadError::None:
    case kbDownloadError::Cancelled:
        return;
    case kbDownloadError::CannotWrite:
        kbShowMessage(text, "Warning!", wxOK | wxCANCEL | wxICON_EXCLAMATION);
        return;
    default:
        kbShowMessage(text, "I'm sorry..", wxOK | wxICON_EXCLAMATION);
        return;
    }
}
} // namespace

// The version is cut at the first "." and only then after the first "_": "AB_12_3.dfu" gives
// family "AB" and version "12_3", while "AB_1.2.dfu" gives version "1". Without a "_", as in
// "AB.dfu", the family is "AB.dfu" and the version is empty.
tsFirmwareFileName ParseFirmwareFileName(const wxString& fileName)
{
    tsFirmwareFileName name;
    name.fileName = fileName;
    name.family = fileName.BeforeFirst('_');
    name.version = fileName.BeforeFirst('.').AfterFirst('_');
    return name;
}

tsFirmwareFileLists ListFirmwareFiles(const std::string& folder)
{
    tsFirmwareFileLists lists;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
    {
        return lists;
    }
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string raw = entry->d_name;
        struct stat st{};
        // The length test must come first: for a name under four characters, size() - 4 would wrap
        // around and compare would throw. lstat looks at a link itself, so S_ISREG turns links
        // away.
        if (raw.size() < 4 || raw.compare(raw.size() - 4, 4, ".dfu") != 0 ||
            ::lstat((base + raw).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        {
            continue;
        }
        const tsFirmwareFileName name = ParseFirmwareFileName(wxString(raw.c_str(), wxConvFile));
        // The three lists are filled together, so one index stands for the same file in each.
        // readdir promises no sorted order.
        lists.fileNames.Add(name.fileName);
        lists.families.Add(name.family);
        lists.versions.Add(name.version);
    }
    ::closedir(dir);
    return lists;
}

std::vector<tsVEKNode*> CollectUpdatableNodes(const kbObjectWithPropertiesPool& objects,
                                              const tsFirmwareFileLists& files)
{
    std::vector<tsVEKNode*> nodes;
    for (kbObjectWithProperties* object : objects)
    {
        auto* node = dynamic_cast<tsVEKNode*>(object);
        // The cast gives null for objects of other classes, which are skipped. The returned
        // pointers are not owned and hold only while the objects live.
        if (node != nullptr && node->Model().IsInModelList(files.families, files.versions) == 1)
        {
            nodes.push_back(node);
        }
    }
    return nodes;
}

tsFirmwareCheckDialog::tsFirmwareCheckDialog(wxWindow* parent,
                                             const std::vector<tsVEKNode*>& nodes)
    : tsBaseDialog(parent, wxID_ANY, _("Nodes that can be updated"), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialogBox")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_Panel, wxID_ANY,
                                _("The following can be updated to the latest firmware:"),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, wxALL, 5);
    m_List = new wxListCtrl(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER, wxDefaultValidator,
                            "listCtrl");
    SetDarkBackground(m_List);
    m_List->InsertColumn(0, "ID", wxLIST_FORMAT_LEFT, 100);
    m_List->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, 200);
    m_List->InsertColumn(2, "Current Firmware", wxLIST_FORMAT_LEFT, 100);
    long row = 0;
    for (const tsVEKNode* node : nodes)
    {
        const unsigned id = node->GetId();
        // InsertItem creates the row and fills column 0; the SetItem calls for the other columns
        // need that row to exist.
        m_List->InsertItem(row, id == 0 ? wxString("-") : wxString::Format("%u", id));
        m_List->SetItem(row, 1, node->GetName());
        m_List->SetItem(row, 2, node->GetValueTextByLabel(_("Software Version")));
        m_List->SetItemTextColour(row, ::GetTextColour());
        ++row;
    }
    sizer->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(new wxButton(m_Panel, wxID_OK, _("Ok")), 0, wxALIGN_RIGHT | wxALL, 10);
    // The panel needs its sizer before FitDialog, which measures the content and makes that the
    // minimum size. SetSize comes after it, or the fit would undo the 600 by 600.
    m_Panel->SetSizer(sizer);
    FitDialog();
    SetSize(600, 600);
    CentreOnParent(wxBOTH);
}

wxArrayString tsFirmwareCheckDialog::GetRow(long row) const
{
    wxArrayString texts;
    for (int column = 0; column < m_List->GetColumnCount(); ++column)
    {
        texts.Add(m_List->GetItemText(row, column));
    }
    return texts;
}

bool ShowFirmwareCheckDialog(wxWindow* parent, const kbObjectWithPropertiesPool& objects,
                             const tsFirmwareCheckOptions& options)
{
    // Declared first and so destroyed last: the folder outlasts the download and the unpacking and
    // is removed at each return below.
    const FirmwareWorkFolder work;
    const std::string folder = work.Folder();
    if (folder.empty())
    {
        return false;
    }
    // The lambda below captures copies of these texts, so a runner that calls it depends on no
    // local variable of this function.
    const std::string url = options.archiveUrl;
    const std::string caFile = options.caFile;
    // The runner adds only the progress; the trusted certificates stay ours.
    const auto download = [folder, url, caFile](const kbDownloadOptions& given) {
        kbDownloadOptions o = given;
        o.caFile = caFile;
        return kbFileDownloader::DownloadFile(folder, url, o);
    };
    const kbDownloadResult result =
        options.runTransfer ? options.runTransfer(download) : download(kbDownloadOptions{});
    if (result.error != kbDownloadError::None || result.path.empty())
    {
        TellDownloadFailure(result);
        return false;
    }
    // The images go into a folder of their own, so the archive itself is never listed.
    const std::string images = folder + "images/";
    if (::mkdir(images.c_str(), 0700) != 0)
    {
        return false;
    }
    const kbUnzipResult unzipped = kbFileDownloader::UnzipFile(images, result.path, std::string());
    if (!unzipped.ok)
    {
        if (!unzipped.message.empty())
        {
            kbShowMessage(wxString::FromUTF8(unzipped.message.c_str()), "Warning!",
                          wxOK | wxICON_EXCLAMATION);
        }
        return false;
    }
    const tsFirmwareFileLists files = ListFirmwareFiles(images);
    for (std::size_t i = 0; i < files.fileNames.size(); ++i)
    {
        DebugPrint(files.fileNames[i] + "\n");
        DebugPrint(files.families[i] + "\n");
        DebugPrint(files.versions[i] + "\n");
    }
    const std::vector<tsVEKNode*> nodes = CollectUpdatableNodes(objects, files);
    for (const tsVEKNode* node : nodes)
    {
        DebugPrint("Firmware check lists " + node->GetName() + "\n");
    }
    if (!nodes.empty())
    {
        // The dialog lives on the stack, so options.show must be done with it when it returns.
        tsFirmwareCheckDialog dialog(parent, nodes);
        if (options.show)
        {
            options.show(dialog);
        }
        else
        {
            dialog.ShowModal();
        }
    }
    return true;
}
