#pragma once
// The application log pane: one list of rows, newest first, with Clear and Export in its
// context menu. The main window owns it (as a child window) and publishes it as gLog.
// AddMessage may be called from any thread; everything else on the user-interface thread.
#include <functional>
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "TessraMain/tsLogText.h"

class wxListCtrl;
class wxSound;
class wxContextMenuEvent;

class tsLog : public wxPanel
{
public:
    static constexpr int ClearLogId = 6000;
    static constexpr int ExportLogId = 6001;

    tsLog();
    tsLog(wxWindow* parent, wxWindowID id);
    ~tsLog() override;

    /// One row per line of the text, each inserted on top. A call off the user-interface
    /// thread is queued and its rows appear in call order.
    void AddMessage(wxString text, const tsLogSender* sender = nullptr, bool alert = false);
    void Clear();

    /// Writes every row, top to bottom; false when the file cannot be written.
    bool ExportTo(const wxString& path) const;

    /// Whether an alert may sound; the main window ties it to the UseLogSound setting.
    void SetSoundEnabled(std::function<bool()> enabled) { m_soundEnabled = std::move(enabled); }
    /// How many alerts started the sound (the sound itself cannot be observed headless).
    int AlertsSounded() const { return m_alertsSounded; }

    int RowCount() const;
    tsLogRow Row(int index) const;

private:
    void Build();
    void AddRows(const std::vector<tsLogRow>& rows, bool alert);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnExport(wxCommandEvent& event);

    wxListCtrl* m_list = nullptr;
    std::unique_ptr<wxSound> m_sound;
    std::function<bool()> m_soundEnabled;
    int m_alertsSounded = 0;

    wxDECLARE_DYNAMIC_CLASS(tsLog);
};
