// The main window's fixture library commands: the library download and update, the GDTF
// import and the version check at start-up.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "Dialog/kbMessageSink.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

// Asks the maker's server for the published library version on a thread of its own, so
// that the start never waits for the network; the answer reaches the window as an event.
class tsLibraryVersionCheck
{
public:
    // Starts the worker from the constructor's body, when the mutex and the stop flag already
    // exist. The worker holds its own copies of the folder, address and options, so the caller's
    // may go at once. The progress function ends the transfer by returning false as soon as m_Stop
    // is set.
    tsLibraryVersionCheck(wxEvtHandler* target, std::string folder, std::string url,
                          kbDownloadOptions options)
        : m_Target(target)
    {
        options.progress = [this](std::uint64_t, std::uint64_t) { return !m_Stop.load(); };
        m_Thread = std::thread(
            [this, folder = std::move(folder), url = std::move(url), options]
            {
                // The slow request runs without the lock; otherwise the destructor would wait for
                // the network just to clear the target.
                const bool upToDate = kbFixtureLibrary::IsLibraryUpToDate(folder, url, options);
                // Held over both the test and the posting, so that the destructor cannot clear
                // m_Target between the two.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Target != nullptr && !upToDate && !m_Stop.load())
                {
                    // The posted function runs later on the window's thread and captures nothing,
                    // so it may still run when this check has been destroyed.
                    m_Target->CallAfter(
                        []
                        {
                            if (gLog != nullptr)
                            {
                                gLog->AddMessage("Fixture Library Update Available");
                            }
                        });
                }
            });
    }
    ~tsLibraryVersionCheck()
    {
        {
            // The lock must be released before the join below: a worker waiting for it at the end
            // of its request would otherwise never finish, and neither would the join.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Target = nullptr;
        }
        // The transfer asks its progress function at least once a second: it ends soon.
        m_Stop = true;
        // The worker uses this object's members until its last step, and destroying a thread that
        // is still joinable would terminate the program.
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    // Guarded by m_Mutex; null once destruction has begun, which means that no answer is posted
    // any more.
    wxEvtHandler* m_Target;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

void tsMainFrame::InstallLibraryServices()
{
    // The addresses are settings of the Paths page, given again whenever it is stored.
    tsSettingsDialog::ApplyDownloadAddresses();
    // The job runs on a worker thread while this thread keeps the dialog alive; the two share only
    // the atomics until the worker is done. The worker refers to these local variables, so the
    // function must not return before the join.
    m_FixtureLibrary->SetTransferRunner(
        [this](const wxString& title, const kbFixtureLibrary::TransferJob& job)
        {
            std::atomic<bool> cancel{false};
            std::atomic<bool> finished{false};
            std::atomic<std::uint64_t> done{0};
            std::atomic<std::uint64_t> total{0};
            kbDownloadResult result;
            std::thread worker(
                [&]
                {
                    result = job(
                        [&](std::uint64_t d, std::uint64_t t)
                        {
                            done = d;
                            total = t;
                            return !cancel.load();
                        });
                    finished = true;
                });
            {
                wxProgressDialog progress(title, _("Downloading the Fixture Library..."), 1000,
                                          this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
                progress.SetName("libraryprogress");
                while (!finished.load())
                {
                    // A total of 0 means that the size is not known yet, so the bar only pulses.
                    // Otherwise the share is counted in thousandths: 512 of 2048 bytes gives 250.
                    // A complete transfer gives 1000 but is held at 999, because an auto-hide
                    // dialog closes at its maximum while the job may still be working.
                    const std::uint64_t t = total.load();
                    const bool going =
                        t == 0 ? progress.Pulse()
                               : progress.Update(static_cast<int>(std::min<std::uint64_t>(
                                     999, done.load() * 1000 / t)));
                    if (!going)
                    {
                        // This only asks for the end: the job sees it at its next progress call,
                        // and the loop goes on until the job has returned.
                        cancel = true;
                    }
                    wxMilliSleep(50);
                }
            }
            worker.join();
            return result;
        });
}

void tsMainFrame::StartLibraryVersionCheck()
{
    const kbFixtureLibrary::Endpoints& endpoints = m_FixtureLibrary->GetEndpoints();
    if (endpoints.version.empty())
    {
        return; // no address: the library counts as up to date
    }
    kbDownloadOptions options;
    options.caFile = endpoints.caFile;
    m_LibraryCheck = std::make_shared<tsLibraryVersionCheck>(
        this, std::string(kbFixtureLibrary::FolderOf(m_FixtureLibrary->GetLibraryPath()).fn_str()),
        endpoints.version, options);
}

void tsMainFrame::StopLibraryVersionCheck()
{
    // Dropping the last reference runs the destructor, which waits for the worker to end.
    m_LibraryCheck.reset();
}

void tsMainFrame::OnUpdateFixtureLibrary(wxCommandEvent&)
{
    // Preferences still open: the address just typed there is the one meant.
    if (m_SettingsDialog != nullptr && !m_SettingsDialog->TakeTypedDownloadAddresses())
    {
        return;
    }
    // A failed download is logged only when it left a message.
    if (gFixtureLibrary != nullptr &&
        !gFixtureLibrary->DownloadFixtureLibrary(this, &m_Dialogs, false, false) &&
        gLog != nullptr && !gFixtureLibrary->GetLastUpdateMessage().empty())
    {
        gLog->AddMessage(gFixtureLibrary->GetLastUpdateMessage());
    }
}

void tsMainFrame::OnImportGdtfFixture(wxCommandEvent&)
{
    wxArrayString paths;
    {
        // The dialog has a scope of its own, so it is gone before the first file is imported.
        wxFileDialog dialog(this, _("Select GDTF file(s)"), wxString(), wxString(),
                            "GDTF file(*.gdtf)|*.gdtf",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        if (dialog.ShowModal() == wxID_OK)
        {
            dialog.GetPaths(paths);
        }
    }
    wxArrayString names;
    wxString reasons;
    for (const wxString& path : paths)
    {
        wxString reason;
        // Each file is imported by itself: one that fails adds its reason and the next one still
        // gets its turn.
        const wxArrayString imported =
            gFixtureLibrary == nullptr ? wxArrayString() : gFixtureLibrary->ImportGdtf(path, &reason);
        for (const wxString& name : imported)
        {
            names.Add(name);
        }
        if (imported.empty() && !reason.empty())
        {
            reasons << "\n" << wxFileName(path).GetFullName() << ": " << reason;
            if (gLog != nullptr)
            {
                gLog->AddMessage("Importing GDTF fixtures failed: " +
                                 wxFileName(path).GetFullName() + ": " + reason);
            }
        }
    }
    if (names.empty())
    {
        kbShowMessage(_("Importing GDTF fixtures failed") + reasons, _("Message"), wxOK | wxCENTRE);
        return;
    }
    wxString text = _("Imported the following fixtures:");
    // A long list would make a box higher than any screen: the first ones and a count.
    constexpr std::size_t shown = 12;
    // With 15 names the box lists 12 and then says that 3 more were imported, 15 in all; with 12
    // or fewer there is no such line.
    for (std::size_t i = 0; i < std::min(shown, names.size()); ++i)
    {
        text << "\n- " << names[i];
    }
    if (names.size() > shown)
    {
        text << "\n" << wxString::Format(_("and %zu more (%zu in all)."), names.size() - shown,
                                          names.size());
    }
    // The reasons of the files that failed follow the list, so a partly successful import shows
    // both.
    kbShowMessage(text + reasons, _("Message"), wxOK | wxCENTRE);
}
