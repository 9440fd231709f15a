// Where the library lives, its download from the maker's server and the version check.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "Dialog/kbDialogHandler.h"
#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbGDTF.h"

namespace
{
namespace fs = std::filesystem;

const char* const kProblemText =
    "There was a problem updating the Fixture Library.\nPlease make sure the folder is "
    "accessible by this application (see Preferences).";

// A number of at most the first 4096 bytes of a file, 0 when it holds none.
long long ReadVersion(const std::string& path)
{
    // Opened in binary and measured with gcount, so a missing or short file simply gives fewer
    // bytes, and a file that cannot be opened gives an empty text and so 0.
    std::ifstream in(path, std::ios::binary);
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    long long value = 0;
    wxString s = wxString::FromUTF8(text.c_str());
    // ToLongLong accepts the text only when all of it is a number, so the white space around it
    // has to go first: " 42\r\n" gives 42, while "42 beta" gives 0. Callers cannot tell a file
    // holding 0 from one without a number.
    return s.Trim(true).Trim(false).ToLongLong(&value) ? value : 0;
}

// The fallback of RunTransfer when no runner is set. The title is dropped, and the progress
// callback shows nothing and answers true to each report.
kbDownloadResult RunHere(const wxString&, const kbFixtureLibrary::TransferJob& job)
{
    kbDownloadResult result;
    // Away from the calling thread, as the program does it; this one waits for it.
    std::thread worker([&] { result = job([](std::uint64_t, std::uint64_t) { return true; }); });
    // The worker writes into the local result by reference, so the join has to come before the
    // return.
    worker.join();
    return result;
}
} // namespace

void kbFixtureLibrary::SetTransferRunner(TransferRunner runner)
{
    m_TransferRunner = std::move(runner);
}

kbDownloadResult kbFixtureLibrary::RunTransfer(const wxString& title, const TransferJob& job)
{
    // The job passed in by UpdateFixtureLibrary refers to that method's local variables and its
    // result is used straight away, so a runner must not return before the job has ended.
    return m_TransferRunner ? m_TransferRunner(title, job) : RunHere(title, job);
}

void kbFixtureLibrary::ShowModeless(wxWindow* parent, kbDialogHandler* handler,
                                    const wxString& caption, const wxString& text)
{
    if (parent != nullptr && handler != nullptr)
    {
        // The dialog is handed to the handler and is not deleted here. Without a parent or a
        // handler the same text goes through kbShowMessage instead.
        auto* dialog = new kbMessageDialog(parent, wxID_ANY, caption, text, wxOK);
        handler->AddDialog(dialog, true);
        return;
    }
    kbShowMessage(text, caption, wxOK | wxCENTRE);
}

bool kbFixtureLibrary::FindLibrary(const wxString& path)
{
    if (LibraryExists(path))
    {
        return true;
    }
    // Nothing to offer without an address; and one answer per path is enough, as every
    // lookup of a missing library comes here.
    if ((m_Endpoints.archive.empty() && m_Endpoints.fallback.empty()) || path == m_DeclinedPath)
    {
        return false;
    }
    // Noted before the question is put, so a lookup of the same path that arrives while the box is
    // open does not ask again. Only the latest path is held: after A and then B were asked, A
    // would be asked once more.
    m_DeclinedPath = path;
    if (kbShowMessage("Could not find a Fixture Library. Should I download the latest library "
                      "and configure the path? You need an active internet connection for this.",
                      "Hmmm..", wxYES_NO | wxCENTRE) != wxYES)
    {
        return false;
    }
    const wxString folder =
        wxStandardPaths::Get().GetDocumentsDir() + "/Tessra Files/Fixture Library";
    {
        wxLogNull quiet;
        if (!wxFileName::DirExists(folder))
        {
            wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
        }
    }
    // The path must be set before the download, because UpdateFixtureLibrary takes its target
    // folder from GetLibraryPath. If the folder could not be made above, the folder check there
    // refuses the update.
    SetLibraryPath(folder + "/fixture.txt");
    DownloadFixtureLibrary(GetMainWindow(), GetDialogHandler(), true, true);
    StoreLibraryPaths();
    // The answer rests on whether a library is now found at the new path, not on the result of the
    // download.
    return LibraryExists(GetLibraryPath());
}

bool kbFixtureLibrary::DownloadFixtureLibrary(wxWindow* parent, kbDialogHandler* handler,
                                              bool noWarning, bool noMessage)
{
    if (m_Endpoints.archive.empty() && m_Endpoints.fallback.empty())
    {
        ShowModeless(parent, handler, _("I'm sorry.."), "No download address is set.");
        return false;
    }
    // What each address tried gave, for the box that ends a failed download.
    std::vector<std::pair<int, wxString>> attempts;
    const auto attempt = [&](const std::string& url)
    {
        // The message is copied at once, since the next attempt overwrites m_LastUpdateMessage.
        const int code = UpdateFixtureLibrary(parent, handler, url, noWarning, noMessage);
        attempts.emplace_back(code, m_LastUpdateMessage);
        return code;
    };
    // An empty archive address counts as a bad one without being recorded as an attempt, which
    // leads straight to the fallback. The check at the top makes sure that at least one of the two
    // is tried.
    int result = m_Endpoints.archive.empty() ? UpdateBadAddress : attempt(m_Endpoints.archive);
    if (result == UpdateOk)
    {
        return true;
    }
    // Only an address that failed to fetch goes on to the fallback: a refusal or a declined
    // warning would only be asked again.
    if ((result == UpdateNoConnection || result == UpdateBadAddress) &&
        !m_Endpoints.fallback.empty())
    {
        result = attempt(m_Endpoints.fallback);
    }
    // Only these two results are still unreported. UpdateRefused has already shown its own box,
    // and UpdateCancelled was the user's choice.
    if (result == UpdateNoConnection || result == UpdateBadAddress)
    {
        // An address that is no URL is said so; a server that does not answer is not called
        // an invalid address.
        const bool allBad = std::all_of(attempts.begin(), attempts.end(),
                                        [](const auto& a) { return a.first == UpdateBadAddress; });
        // With the archive at UpdateNoConnection and the fallback at UpdateBadAddress, allBad is
        // false: the general text is shown with the messages of both attempts below it.
        wxString text = allBad ? wxString("Could not connect to the Library Server, URL is invalid")
                               : wxString("Could not download the Fixture Library.");
        for (const auto& [code, message] : attempts)
        {
            if ((code == UpdateNoConnection || code == UpdateBadAddress) && !message.empty())
            {
                text << "\n" << message;
            }
        }
        ShowModeless(parent, handler, _("I'm sorry.."), text);
    }
    return result == UpdateOk;
}

int kbFixtureLibrary::UpdateFixtureLibrary(wxWindow* parent, kbDialogHandler* handler,
                                           const wxString& url, bool noWarning, bool noMessage)
{
    const std::string address(url.utf8_str());
    // Checked before anything else and without a box: the message is left in m_LastUpdateMessage
    // for DownloadFixtureLibrary, which may still try the fallback.
    if (const kbDownloadResult refused = kbFileDownloader::CheckAddress(address);
        refused.error != kbDownloadError::None)
    {
        m_LastUpdateMessage = wxString::FromUTF8(refused.message.c_str());
        return UpdateBadAddress;
    }
    const wxString library = GetLibraryPath();
    if (library.Find("Program Files") != wxNOT_FOUND)
    {
        kbShowMessage("The Fixture Library is located in the Program Files, were it cannot be "
                      "updated.\nPlease move the Fixture Library out of the Program Files folder "
                      "to update it. You can change the path in the Preferences.",
                      "Warning!", wxOK | wxICON_WARNING);
        return UpdateRefused;
    }
    const wxString folder = library.empty() ? wxString() : FolderOf(library);
    // The folder itself must be writable, not just the files in it, because the staging folders
    // are made inside it and files are renamed in and out of it.
    if (folder.empty() || !wxFileName::DirExists(folder) || ::access(folder.fn_str(), W_OK) != 0)
    {
        kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
        return UpdateRefused;
    }

    // The archive waits in a private folder; nothing of it stays after any outcome.
    kbGDTFWorkFolder work;
    if (work.GetPath().empty())
    {
        kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
        return UpdateRefused;
    }
    kbDownloadOptions options;
    options.caFile = m_Endpoints.caFile;
    const std::string workFolder = std::string(work.GetPath().fn_str()) + "/";
    const kbDownloadResult download = RunTransfer(
        _("Update Fixture Library"),
        [&](const ProgressFunction& progress)
        {
            // The job works on its own copy of the options, as it may run on another thread and
            // has to add the runner's progress callback.
            kbDownloadOptions o = options;
            o.progress = progress;
            return kbFileDownloader::DownloadFile(workFolder, address, o);
        });
    m_LastUpdateMessage = wxString::FromUTF8(download.message.c_str());
    switch (download.error)
    {
    case kbDownloadError::None:
        break;
    case kbDownloadError::Cancelled:
        return UpdateCancelled;
    // A local write failure would meet the fallback address as well, so it is reported here and
    // ends as a refusal. The errors left to the default case count as no connection and let the
    // fallback be tried.
    case kbDownloadError::CannotWrite:
        kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
        return UpdateRefused;
    case kbDownloadError::BadAddress:
        return UpdateBadAddress;
    default:
        DebugPrint(m_LastUpdateMessage + "\n");
        return UpdateNoConnection;
    }

    // Asked only once the archive has arrived, so a failed download does not bother the user with
    // it. Up to here the library folder is unchanged.
    if (!noWarning &&
        kbShowMessage("This will overwrite the current fixture library!\nTo prevent overwriting "
                      "your custom Fixture Library, make a copy and set the \"Custom Fixture "
                      "Library\"-path in the Preferences.",
                      "Warning!", wxOK | wxCANCEL | wxICON_WARNING) != wxOK)
    {
        return UpdateCancelled;
    }

    // Unpacked flat beside the library first; the library changes only once all is there.
    std::string staging = std::string(folder.fn_str()) + "/.library-update-XXXXXX";
    // mkdtemp writes the name it made into the string, so staging holds the real path from here
    // on. Being inside the library folder, the files can later be moved by a plain rename.
    if (::mkdtemp(staging.data()) == nullptr)
    {
        kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
        return UpdateRefused;
    }
    // Keeps its own copy of the path and clears the folder on every return below, including
    // whatever was not moved out of it.
    struct RemoveStaging
    {
        std::string path;
        ~RemoveStaging()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeStaging{staging};
    const kbUnzipResult unzip = kbFileDownloader::UnzipFile(staging + "/", download.path, "");
    if (!unzip.ok)
    {
        m_LastUpdateMessage = wxString::FromUTF8(unzip.message.c_str());
        kbShowMessage(kProblemText + wxString("\n") + m_LastUpdateMessage, "Warning!",
                      wxOK | wxICON_WARNING);
        return UpdateRefused;
    }
    // The old files step aside into a second folder while the new ones move in; a move that
    // fails puts every file back, so the library is never half old and half new.
    std::string aside = std::string(folder.fn_str()) + "/.library-old-XXXXXX";
    if (::mkdtemp(aside.data()) == nullptr)
    {
        kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
        return UpdateRefused;
    }
    // On success this deletes the replaced files. On failure rollBack has run before the return,
    // so the old files are back in place before the folder goes.
    struct RemoveAside
    {
        std::string path;
        ~RemoveAside()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeAside{aside};
    // One entry per file fully moved in; hadOld tells rollBack whether there is an old file to
    // bring back or only a new one to remove.
    struct Moved
    {
        fs::path target;
        bool hadOld;
    };
    std::vector<Moved> moved;
    const fs::path libraryFolder(std::string(folder.fn_str()));
    // Undoes the finished moves, newest first. If A replaced an old file, B was new and C failed,
    // B is removed, then the new A is removed and the old A returns from aside. C is not in the
    // list and is put right in the loop itself.
    auto rollBack = [&]
    {
        std::error_code ignored;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        {
            fs::remove(it->target, ignored);
            if (it->hadOld)
            {
                fs::rename(fs::path(aside) / it->target.filename(), it->target, ignored);
            }
        }
    };
    std::error_code error;
    std::vector<fs::path> incoming;
    for (const auto& entry : fs::directory_iterator(staging, error))
    {
        // Only the top level is read and folders are passed over, which is why the archive has to
        // be unpacked flat.
        if (entry.is_regular_file())
        {
            incoming.push_back(entry.path());
        }
    }
    // The order of a directory listing is unspecified; sorting makes each run move the files in
    // the same order.
    std::sort(incoming.begin(), incoming.end());
    for (const fs::path& file : incoming)
    {
        const fs::path target = libraryFolder / file.filename();
        std::error_code status;
        // symlink_status does not follow links, so even a link that points nowhere counts as
        // present and is stopped by the check below.
        const bool hadOld = fs::exists(fs::symlink_status(target, status));
        // Only a plain file is replaced: a folder or link of that name stops the update.
        if (hadOld && !fs::is_regular_file(fs::symlink_status(target, status)))
        {
            error = std::make_error_code(std::errc::file_exists);
        }
        else if (hadOld)
        {
            // If this rename fails, the old file is still in its place and error keeps the second
            // rename from running.
            fs::rename(target, fs::path(aside) / file.filename(), error);
        }
        if (!error)
        {
            fs::rename(file, target, error);
            // The old file is already aside but not yet listed in moved, so rollBack would miss
            // it; it is put back here.
            if (error && hadOld)
            {
                std::error_code ignored;
                fs::rename(fs::path(aside) / file.filename(), target, ignored);
            }
        }
        if (error)
        {
            rollBack();
            m_LastUpdateMessage = wxString::FromUTF8(error.message().c_str());
            kbShowMessage(kProblemText, "Warning!", wxOK | wxCANCEL | wxICON_WARNING);
            return UpdateRefused;
        }
        moved.push_back({target, hadOld});
    }
    // Read again only after the last move, so the library in memory comes from the complete new
    // set. Files in the folder that the archive does not hold stay as they were.
    Reload();
    if (!noMessage)
    {
        ShowModeless(parent, handler, _("Update Fixture Library"),
                     _("Finished updating the Fixture Library"));
    }
    return UpdateOk;
}

// True also stands for "could not be checked": without an address, a work folder or a finished
// download, no update is reported. The download runs directly on the calling thread, not through
// RunTransfer.
bool kbFixtureLibrary::IsLibraryUpToDate(const std::string& libraryFolder, const std::string& url,
                                         const kbDownloadOptions& options)
{
    if (url.empty())
    {
        return true; // no address: no check
    }
    kbGDTFWorkFolder work;
    if (work.GetPath().empty())
    {
        return true;
    }
    const kbDownloadResult download =
        kbFileDownloader::DownloadFile(std::string(work.GetPath().fn_str()) + "/", url, options);
    if (download.error != kbDownloadError::None)
    {
        return true;
    }
    const long long remote = ReadVersion(download.path);
    const std::string local = libraryFolder + "/LibVersion.txt";
    // A library without a version file counts as outdated whatever the server says, even when the
    // remote number reads as 0.
    if (!fs::exists(local))
    {
        return false;
    }
    // Local 12 against remote 15 gives false; 15 against 15, or a local number ahead of the remote
    // one, gives true.
    return ReadVersion(local) >= remote;
}

bool kbFixtureLibrary::IsFixtureLibraryUpToDate(const wxString& url)
{
    kbDownloadOptions options;
    options.caFile = m_Endpoints.caFile;
    return IsLibraryUpToDate(std::string(FolderOf(GetLibraryPath()).fn_str()),
                             std::string(url.utf8_str()), options);
}
