#pragma once
// The firmware check: fetches the maker's firmware archive, reads the names of the ".dfu"
// images in it and lists the devices of the show for which an image of their family exists.
// It only informs; nothing downloaded is flashed or run, and only the names are read.
// User-interface thread only.
#include <functional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Dialog/tsBaseDialog.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Update/kbFileDownloader.h"

class tsVEKNode;
class wxListCtrl;

/// An image name read as family, "_", version, "." and further text.
struct tsFirmwareFileName
{
    wxString fileName;
    wxString family;  ///< before the first "_" (the whole name without one)
    wxString version; ///< after the first "_" of the part before the first "."
};

/// The three lists of the images found, in the order of the folder listing.
struct tsFirmwareFileLists
{
    wxArrayString fileNames;
    wxArrayString families;
    wxArrayString versions;
};

tsFirmwareFileName ParseFirmwareFileName(const wxString& fileName);
/// The regular files of the folder whose names end with ".dfu" (case-sensitive); links and
/// folders are skipped, no file is opened.
tsFirmwareFileLists ListFirmwareFiles(const std::string& folder);
/// The devices of the maker among the objects that IsInModelList lists, in order.
std::vector<tsVEKNode*> CollectUpdatableNodes(const kbObjectWithPropertiesPool& objects,
                                              const tsFirmwareFileLists& files);

/// "Nodes that can be updated": one row per device (ID, Name, Current Firmware).
class tsFirmwareCheckDialog : public tsBaseDialog
{
public:
    tsFirmwareCheckDialog(wxWindow* parent, const std::vector<tsVEKNode*>& nodes);

    wxListCtrl* GetList() const { return m_List; }
    /// The texts of one row, for tests and logs.
    wxArrayString GetRow(long row) const;

private:
    wxListCtrl* m_List = nullptr;
};

struct tsFirmwareCheckOptions
{
    /// The archive's address; empty means no address is set.
    std::string archiveUrl;
    /// Certificates to trust instead of the system's; empty: the system's.
    std::string caFile;
    /// The download, given options with a progress callback (the address and certificates
    /// are added by the check).
    using Download = std::function<kbDownloadResult(const kbDownloadOptions&)>;
    /// Runs the blocking download (a progress window in the program); empty: runs it here.
    std::function<kbDownloadResult(const Download& download)> runTransfer;
    /// Shows the filled dialog; empty: modally.
    std::function<void(tsFirmwareCheckDialog&)> show;
};

/// True when the archive was fetched and unpacked, whether or not a device was listed. The
/// objects are read after the download, so pass the live list. Failures are told through the
/// message sink; the private work folder is removed on every path.
bool ShowFirmwareCheckDialog(wxWindow* parent, const kbObjectWithPropertiesPool& objects,
                             const tsFirmwareCheckOptions& options);
