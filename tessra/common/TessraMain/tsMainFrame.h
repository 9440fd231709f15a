#pragma once
// The main window: builds the whole program in one fixed order, docks its panes, routes the
// menu commands and the events that receive threads post, and runs the 50 ms main timer.
// It owns what lives for the whole run. User-interface thread only.
#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "TessraMain/tsArtNetSocketStandIn.h"
#include "TessraMain/tsMainTick.h"
#include "TessraMain/tsPlacement.h"
#include "TessraMain/tsShowStandIn.h"

class tsArtPollReplyEvent;
class tsLog;
class tsMakerSocketStandIn;
class tsRequestUniverseEvent;
class tsSettingsDialog;
class wxConfigBase;
class wxPanel;

namespace platform
{
class Clock;
}

class tsMainFrame : public wxFrame
{
public:
    static constexpr int MainTimerId = 6059;
    static constexpr int LogId = 6061;
    static constexpr int ChatPanelId = 6062;

    /// The clock drives the main timer's elapsed times; not owned, must outlive the window.
    tsMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER,
                const platform::Clock* clock = nullptr);
    ~tsMainFrame() override;

    /// "Tessra v4 by VEK lighting", the show's name and the RDM state.
    static wxString ComposeTitle(const wxString& showFilePath, bool rdmEnabled);
    /// The show file's name without folder and extension.
    static wxString ShowFileName(const wxString& showFilePath);

    void UpdateTitle();
    void ApplyDockArt();
    wxString GetShowFileName() const { return ShowFileName(m_showFilePath); }
    void SetShowFilePath(const wxString& path);
    const wxString& GetShowFilePath() const { return m_showFilePath; }
    const wxString& GetLastShowPath() const { return m_lastShowPath; }

    void AddFloatingPane(wxWindow* window);
    /// The default arrangement of the panes.
    void ApplyDefaultLayout(bool startUp);
    tsPlanPosition PlaceNewObject(tsPlacement::Kind kind) { return m_placement.Next(kind); }

    /// One pass of the main timer (the timer event calls it; tests call it directly).
    void RunTick();

    bool IsMainTimerRunning() const { return m_timer.IsRunning(); }
    wxAuiManager& GetDockingManager() { return m_aui; }
    wxConfigBase* GetConfigStore() const { return m_config; }
    wxFileHistory& GetRecentFiles() { return m_recentFiles; }
    const tsShowStandIn& GetShow() const { return m_show; }
    const tsArtNetSocketStandIn& GetArtNetSocket() const { return m_artNet; }
    const tsMakerSocketStandIn* GetMakerSocket() const { return m_maker.get(); }
    tsSettingsDialog* GetSettingsDialog() const { return m_settingsDialog; }

    // Commands (bound from tsCommandTable)
    void OnExit(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnLoadDefaultLayout(wxCommandEvent& event);
    void OnShowPropertyPanel(wxCommandEvent& event);
    void OnShowControlPanel(wxCommandEvent& event);
    void OnShowToolBar(wxCommandEvent& event);
    void OnShowLog(wxCommandEvent& event);
    void OnShowResourceTree(wxCommandEvent& event);
    void OnShowChatPanel(wxCommandEvent& event);

    // Receiver events
    void OnRequestUniverse(tsRequestUniverseEvent& event);
    void OnArtPollReply(tsArtPollReplyEvent& event);

private:
    void CreateMenuBar();
    void CreatePanes();
    void ShowPane(const char* name);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void RefreshNetworkInterfaces();
    int DisplayIndex() const;

    wxAuiManager m_aui;
    const platform::Clock& m_clock;
    wxString m_showFilePath;
    wxString m_lastShowPath;
    tsSettingsDialog* m_settingsDialog = nullptr;
    std::unique_ptr<wxConfigBase> m_configOwner;
    wxConfigBase* m_config = nullptr;
    wxFileHistory m_recentFiles;
    std::unique_ptr<tsMakerSocketStandIn> m_maker;
    tsArtNetSocketStandIn m_artNet;
    wxTimer m_timer;
    tsMainTick m_tick;
    tsPlacement m_placement;
    tsShowStandIn m_show;
    bool m_programmingPossible = false;
    bool m_rdmStateShown = false;

    wxWindow* m_propertyGrid = nullptr;
    wxWindow* m_controlPanel = nullptr;
    wxWindow* m_toolBar = nullptr;
    wxWindow* m_resourceTree = nullptr;
    wxWindow* m_chatPanel = nullptr;
    wxWindow* m_planView = nullptr;
    tsLog* m_log = nullptr;
};
