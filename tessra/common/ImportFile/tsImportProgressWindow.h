#pragma once
// The progress window of a long import: shown only once the work has taken a moment, updated
// a few times a second (each update lets the window repaint and take the Cancel click), and
// asked between steps whether to go on (not after Cancel or a close signal; the close waits
// for the import to return). The one progress window of the imports: the CSV steps use it
// directly, the MVR run gets it through tsImportServices::openProgress. A local object of one
// import. User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

#include "Dialog/kbAppSignals.h"
#include "ImportFile/tsImportRun.h"

class tsLoadingShowDialog;
class wxWindow;

class tsImportProgressWindow : public tsImportProgress
{
public:
    /// The window appears after this long; shorter work shows none.
    static constexpr std::uint64_t ShowAfterMs = 150;
    static constexpr std::uint64_t UpdateEveryMs = 50;

    tsImportProgressWindow(wxWindow* parent, const wxString& title, const wxString& path);
    ~tsImportProgressWindow() override;
    tsImportProgressWindow(const tsImportProgressWindow&) = delete;
    tsImportProgressWindow& operator=(const tsImportProgressWindow&) = delete;

    /// done of total steps; false once the user cancelled or a close was asked.
    bool Step(std::size_t done, std::size_t total, const wxString& message = wxString());
    /// Step without waiting for the update interval: before a stretch that cannot serve.
    bool StepNow(std::size_t done, std::size_t total, const wxString& message = wxString());
    /// Step for the import services' callers (text: the line under the title).
    bool Update(int done, int total, const wxString& text) override;
    bool UpdateNow(int done, int total, const wxString& text) override;
    /// Runs work on a worker thread and keeps the window going until it has ended; work
    /// cannot be stopped half-way, so it must be bounded. False when cancelled meanwhile.
    bool RunOffThread(const std::function<void()>& work, const wxString& message);
    bool Stopped() const { return m_Stopped; }

private:
    bool Show(int percent, const wxString& message, bool pulse, bool now = false);

    wxWindow* m_Parent;
    wxString m_Title;
    wxString m_Path;
    std::uint64_t m_StartMs;
    std::uint64_t m_LastMs = 0;
    bool m_Stopped = false;
    /// The window closes only after the import has stopped at its next step.
    kbCloseDeferral m_CloseWaits;
    std::unique_ptr<tsLoadingShowDialog> m_Dialog;
};
