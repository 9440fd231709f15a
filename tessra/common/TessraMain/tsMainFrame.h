#pragma once
// The main window: builds the whole program in one fixed order, docks its panes, routes the
// menu commands and the events that receive threads post, and runs the 50 ms main timer.
// It owns what lives for the whole run. User-interface thread only.
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/aboutdlg.h>
#include <wx/arrstr.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "Show/tsShow.h"
#include "Control/tsWebRemoteShowServer.h"
#include "TessraMain/tsDescriptorWatch.h"
#include "TessraMain/tsDisplayOfWindow.h"
#include "TessraMain/tsDockingManager.h"
#include "TessraMain/tsMainTick.h"
#include "TessraMain/tsNetworkInput.h"
#include "Dialog/kbDialogHandler.h"
#include "TessraMain/tsPlacement.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraMain/tsMainFramePsn.h"
#include "TessraMain/tsMainFrameQzLink.h"
#include "TessraMain/tsMainFrameShowWindow.h"
#include "TessraMain/tsShowClear.h"
#include "TessraMain/tsShowCommands.h"
#include "TessraMain/tsWxReceiverEvents.h"
#include "TessraObjects/Fixtures/tsFixtureRdmWatch.h"

class kbPool;
class kbScreenFit;
class tsArtPollReplyEvent;
class tsFileUploader;
class tsUpdateSocket;
class wxThreadEvent;
class tsFixtureLibrary;
class tsLibraryVersionCheck;
class tsLog;
class tsNetworkItem;
class tsPSNController;
class tsRequestUniverseEvent;
class tsSettingsDialog;
class tsFixtureShowContext;

class tsNodeDialogs;
class tsVEKNodeDispatcher;
class tsVEKNodeTakeOverList;
class tssACNDetection;
class wxConfigBase;
class wxPanel;

namespace platform
{
class Clock;
class ThreadList;
} // namespace platform

struct tsCommand;

class tsUniverse;
class tsMainFrame : public wxFrame
{
    friend class tsMainFrameShowWindow;

public:
    static constexpr int ProgramNetworkItemsId = 6026;
    static constexpr int LogId = 6061;
    static constexpr int ChatPanelId = 6062;
    static constexpr int LoadLastShowDialogId = 6103;
    static constexpr int HighlightWarningId = 6102;
    static constexpr int HighlightToolId = 6028;
    static constexpr int CaptureSceneId = 6055;
    static constexpr int AddToolId = 6053;
    static constexpr int RdmEnableToolId = 6027;
    static constexpr int RdmActivityMs = 2000;
    static constexpr int RdmDeviceListOfferId = 6104;

    /// The program's start: builds the main window with everything it installs and shows it
    /// as it starts. The application and the wiring test both start through here.
    static tsMainFrame* StartUp(const platform::Clock* clock = nullptr,
                                platform::ThreadList* threads = nullptr);

    /// How long the close waits for the worker threads to end before it gives up on them.
    static constexpr int WorkerEndBoundMs = 3000;

    /// The clock drives the main timer's elapsed times; not owned, must outlive the window.
    /// Every worker thread the window starts enters threads (the application's list; the
    /// window's own without one), which must outlive the window.
    tsMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER,
                const platform::Clock* clock = nullptr, platform::ThreadList* threads = nullptr);
    ~tsMainFrame() override;

    /// "Tessra v4 by VEK lighting", the show's name and the RDM state.
    static wxString ComposeTitle(const wxString& showFilePath, bool rdmEnabled);

    void UpdateTitle();
    void ApplyDockArt();
    void SetShowFilePath(const wxString& path);
    /// The open show, which every command and view of this window is handed.
    tsShow& GetShow() { return *m_Show; }
    const wxString& GetLastShowPath() const { return m_LastShowPath; }

    void AddFloatingPane(wxWindow* window);
    /// Modes of ApplyDefaultLayout: the Load Default Layout command, the automatic uses (show
    /// load, declined last-show offer, first tick) and the window's construction.
    static constexpr int LayoutCommand = -1;
    static constexpr int LayoutAutomatic = 0;
    static constexpr int LayoutStartUp = 1;
    void ApplyDefaultLayout(int mode);
    /// The workspace tab panel (the window of pane "0"), or null.
    wxWindow* GetTabPanel();
    tsPlanPosition PlaceNewObject(tsPlacement::Kind kind) { return m_Placement.Next(kind); }

    // The show file
    tsShowCommands& GetShowCommands() { return m_ShowCommands; }
    /// Stops or restarts the timer, receive threads, caches and the maker's socket around a
    /// replacement of the document; returns once no worker is inside a datagram.
    void SuspendNetworkInput(bool suspend);
    /// Asks every listed worker thread to end and waits for all, at most WorkerEndBoundMs; one
    /// that does not end is reported and the program exits without it.
    void EndWorkers();
    /// The list every worker thread of the window is entered in while it runs.
    platform::ThreadList& Threads() { return *m_Threads; }
    /// Empties the document: universes first, then network items, then everything else.
    void ClearShow(tsShowClear::Ending ending = tsShowClear::Ending::Show);
    /// The application's window: its close ends the program, so the show's close leaves to
    /// the operating system what only memory needs (tsShowClear::Ending::Program).
    void SetCloseEndsProgram(bool ends) { m_CloseEndsProgram = ends; }
    /// After a show loaded: the tool bar lays its columns out again once.
    void UpdateToolBarLayout();
    /// Stops the main timer for a dialog; true when it was running.
    bool PauseMainTimer();
    /// Starts it again with its previous interval (nothing when it never ran).
    void ResumeMainTimer(bool run);
    /// Takes one closed modeless dialog out of the keeper and acts on its answer.
    void ProcessClosedDialog();
    kbDialogHandler& GetDialogKeeper() { return m_Dialogs; }

    /// One pass of the main timer (the timer event calls it; tests call it directly).
    void RunTick();

    bool IsMainTimerRunning() const { return m_Timer.IsRunning(); }
    wxAuiManager& GetDockingManager() { return m_Aui; }
    wxConfigBase* GetConfigStore() const { return m_Config; }
    wxFileHistory& GetRecentFiles() { return m_RecentFiles; }
    const tsNetworkInput& GetNetworkInput() const { return m_Network; }
    tsWxReceiverEvents& GetReceiverEvents() { return m_ReceiverEvents; }
    const tsMakerSocket* GetMakerSocket() const { return m_Network.Maker(); }
    /// The web remote once the first tick started it (null before, or when never made).
    tsWebRemoteShowServer* GetWebRemote() const { return m_WebRemote.get(); }
    /// Layouts applied by the last Ctrl+digit command.
    int GetLayoutsLastApplied() const { return m_LayoutsApplied; }
    tsSettingsDialog* GetSettingsDialog() const { return m_SettingsDialog; }

    // Commands (bound from tsCommandTable)
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnOpenRecentFile(wxCommandEvent& event);
    void OnUpdateNetworkItems(wxCommandEvent& event);
    bool CanProgramNetworkItems() const;
    /// The global RDM switch is on (the discovery commands' enable rule).
    bool IsRdmOn() const;
    /// Starts a write on every device of the maker whose settings changed; all settings with
    /// queueAll. Returns how many were started.
    int ProgramModifiedNodes(bool queueAll);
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
    /// Ctrl+0 to Ctrl+9: the layouts of the show with that shortcut.
    void OnLoadLayout(wxCommandEvent& event);
    void OnSaveLayout(wxCommandEvent& event);
    void OnUpdateLayout(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnRemoveSelected(wxCommandEvent& event);
    void OnRecordGroup(wxCommandEvent& event);
    void OnCaptureScene(wxCommandEvent& event);
    void OnAddTool(wxCommandEvent& event);
    /// Off at once; on after the user's Yes to the warning (taken by ProcessClosedDialog).
    void OnHighlight(wxCommandEvent& event);
    /// Enable/Disable RDM: flips the global RDM switch; switching on asks every other maker's
    /// Art-Net device for its table of RDM devices.
    void OnToggleRdm(wxCommandEvent& event);
    /// Switches RDM over; switching on offers the device list page when none is open and
    /// offerAllowed is set.
    void ToggleRdm(bool offerAllowed);
    void OnRdmDiscovery(wxCommandEvent& event);
    void OnRdmAdditionalDiscovery(wxCommandEvent& event);
    void OnAutoMatchFixtures(wxCommandEvent& event);
    void OnManualMatchFixtures(wxCommandEvent& event);
    /// The Yes to the device list offer: a page listing the RDM devices.
    void OpenRdmDeviceListPage();
    /// The discovery tools are enabled exactly while RDM is on.
    void EnableRdmDiscoveryTools();
    void OnOpenQuillbook(wxCommandEvent& event);
    void OnOpenWebRemote(wxCommandEvent& event);
    void OnOpenWebTools(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    /// Name, version 4.53 with the build date, and the description of the about box.
    static wxAboutDialogInfo AboutInfo();
    void OnGetFileInfo(wxCommandEvent& event);
    /// Counts of universes by type, network items, the maker's items, fixtures and channels.
    static wxString GetShowSummary(const kbPool* pool);
    /// Lists the patch's faults in a modal dialog, or says that the patch is fine.
    void OnCheckPatch(wxCommandEvent& event);
    void OnScanNetwork(wxCommandEvent& event);
    void OnCheckFirmware(wxCommandEvent& event);
    /// The directed broadcast addresses of the accepted adapters, host order.
    std::vector<std::uint32_t> GetBroadcastAddressNumbers() const;
    /// Asks for the sections and the file, then writes the show's overview as csv.
    void OnExportCsv(wxCommandEvent& event);
    void OnPublishZip(wxCommandEvent& event);
    void OnPartiallySave(wxCommandEvent& event);
    void OnPartiallyLoad(wxCommandEvent& event);
    void OnImportShowFile(wxCommandEvent& event);
    /// A CSV patch file through its adjustment file (tsMainFrameImport.cpp).
    void OnImportPatch(wxCommandEvent& event);
    /// Synchronize: the show file or the fixture library of the station heard last.
    void OnSynchronizeShowFile(wxCommandEvent& event);
    void OnSynchronizeFixtureLibrary(wxCommandEvent& event);
    /// The maker's library, downloaded over the current one.
    void OnUpdateFixtureLibrary(wxCommandEvent& event);
    void OnImportGdtfFixture(wxCommandEvent& event);
    void OnAddVlan(wxCommandEvent& event);
    /// The object commands of the wizards (tsObjectWizards): each is enabled while its
    /// wizard's runner is installed.
    void OnAddFixture(wxCommandEvent& event);
    void OnAddUniverse(wxCommandEvent& event);
    /// The universe wizard over parent; its universes join the show, selected.
    void AddUniversesFromWizard(wxWindow* parent);
    /// The universe picker's Add Universes: the wizard's numbers as an import makes them
    /// (tsImportRun::MakeImportUniverses); the lines of what it made none for.
    wxArrayString AddImportUniversesFromWizard(wxWindow* parent, int count, int first);
    /// Colours, places, selects and adds the universes in one pool update; the first sACN one
    /// joins its group again after the template (which shares it) is gone.
    void AddNewUniverses(std::vector<std::unique_ptr<tsUniverse>>& made,
                         std::unique_ptr<tsUniverse> templ);
    void OnDetectSacnUniverses(wxCommandEvent& event);
    void OnAddNetworkItem(wxCommandEvent& event);
    void OnAutoGenerateGroups(wxCommandEvent& event);
    bool HasFixtureWizard() const;
    bool HasUniverseWizard() const;
    bool HasNetworkItemWizard() const;
    bool HasAutoGroupWizard() const;
    /// " 1", " 2" ... (style 0) or " A" ... " Z", " AA" ... " ZZ", " AAA" ... (style 1)
    /// for the index-th universe of a series.
    static wxString UniverseNameSuffix(int index, int style);
    /// Releases the fixtures' layers, reads the library again and rebuilds their parameters.
    void OnUpdateIncludedFixtures(wxCommandEvent& event);
    /// Old and new password from the user, or nothing on Cancel.
    using PasswordPrompt =
        std::function<std::optional<std::pair<wxString, wxString>>(wxWindow* parent)>;
    /// Tests answer the question; empty shows the masked two-entry dialog.
    static void SetPasswordPrompt(PasswordPrompt prompt);
    /// Changes the access password of every selected online device of the maker.
    void OnSetPassword(wxCommandEvent& event);
    /// A floating tab panel with the tab wizard's page; Add Tab adds one to the tab panel
    /// that holds the focus. Both are enabled while the tab wizard is installed.
    void OnAddPanel(wxCommandEvent& event);
    void OnAddTab(wxCommandEvent& event);
    bool HasTabWizard() const;
    /// The browser address of the web remote on its configured port, with the fragment.
    static wxString WebRemoteUrl(int port, const wxString& fragment);

    // Receiver events
    void OnRequestUniverse(tsRequestUniverseEvent& event);
    void HandleUniverseRequest(int number, int type);
    void TakeUniverseRequests();
    void OnArtPollReply(tsArtPollReplyEvent& event);

    /// The web remote's waiting requests, served now (also between the steps of a load:
    /// while the network input is suspended the show's requests are answered "busy").
    void ServeWebRemote();

private:
    /// The library's download addresses and its progress while a transfer runs.
    void InstallLibraryServices();
    void StartLibraryVersionCheck();
    void StopLibraryVersionCheck();
    void CreateMenuBar();
    void CreatePanes();
    void ShowPane(wxWindow* window);
    /// Detaches a tab panel's pages, frees its name and destroys it.
    void RetireTabPanel(wxWindow* window);
    /// In the window's end, before the pool goes: the tab panel and the property grid.
    void ReleasePoolViews();
    /// The panes and pages of the built-in layout as construction left them, so the first
    /// tick need not build the same layout again.
    struct LayoutStamp
    {
        wxString perspective;
        wxWindow* tabPanel = nullptr;
        std::vector<wxWindow*> pages;
        bool operator==(const LayoutStamp&) const = default;
    };
    LayoutStamp StampLayout();
    void OfferLastShow();
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    bool IsCommandEnabled(const tsCommand& command) const;
    /// An item's Alt shortcut before a menu's mnemonic of the same letter.
    void OnAltShortcut(wxKeyEvent& event);
    void RefreshNetworkInterfaces();
    void InstallNetworkCommands();
    /// The tool bar's buttons, its tool-object hooks and the resource tree's add commands.
    void InstallCommandHooks();
    void ReleaseCommandHooks();
    /// The RDM commands' tool buttons and the QR-code export's questions.
    void InstallRdmHooks();
    void ReleaseRdmHooks();
    void InstallSceneAndToolHooks();
    void ReleaseSceneAndToolHooks();
    /// The hidden keypad of universe tools and the node panel's RDM switch-on.
    void InstallControlPanelHooks();
    void ReleaseControlPanelHooks();
    /// The Enable RDM tool and the title after gRdmEnabled changed.
    void ShowRdmToolState();
    /// Once a second: the RDM tool's label is orange for 2000 ms after a port sent an RDM
    /// request (gRdmRequestSent, which it clears), grey otherwise.
    void UpdateRdmActivityTool();
    /// The patch import's pickers, plan placement and log.
    void InstallImportServices();
    void ReleaseImportServices();
    /// A resource tree category's add entry (id less 203): the main menu's command, or for
    /// Add Draw Object the draw-object wizard at that position, into the show's pool.
    void RunTreeCommand(int command, const wxPoint& position);
    static constexpr int TreeAddDrawObject = 7;
    /// The Highlight tool's look and the fixtures' highlight switch.
    void ShowHighlight(bool on);
    /// Without a window manager the maximised state is never granted: fill the screen.
    void FillScreenUnlessMaximized();
    /// "Program Network Items" is enabled while an online device has settings waiting.
    void EnableProgramTool();
    /// The pool's per-type lists and what universes need of the program.
    void CreateObjectLists();
    void InstallUniverseServices();
    void InstallNetworkItemServices();
    void ReleaseObjectLists();
    /// What the settings dialog needs of the window, and its path store for other parts.
    void InstallSettingsServices();
    void ReleaseSettingsServices();
    /// What the drawing objects, message boxes and property kinds need of the program.
    void InstallEditServices();
    /// The firmware update channel on UDP 6464 and the device menu's entries that use it.
    void InstallUpdateChannel();
    /// The devices' context menu: read-only check, partial save, port views, replace warning.
    void InstallNodeMenuServices();
    void ReleaseEditServices();
    /// Gives objects that joined the pool the property grid as their owner grid.
    void OnPoolChanged(wxCommandEvent& event);

    tsDockingManager m_Aui;
    const platform::Clock& m_Clock;
    // Declared before every worker's owner: the workers leave it as they end.
    std::unique_ptr<platform::ThreadList> m_OwnThreads;
    platform::ThreadList* m_Threads = nullptr;
    std::unique_ptr<tsShow> m_Show;
    wxString m_LastShowPath;
    tsSettingsDialog* m_SettingsDialog = nullptr;
    // Every dialog shown while the window lives is kept on the screen.
    std::unique_ptr<kbScreenFit> m_ScreenFit;
    std::unique_ptr<wxConfigBase> m_ConfigOwner;
    wxConfigBase* m_Config = nullptr;
    wxFileHistory m_RecentFiles;
    tsWxReceiverEvents m_ReceiverEvents;
    tsNetworkInput m_Network;
    std::unique_ptr<tsVEKNodeDispatcher> m_NodeDispatcher;
    /// Held while the devices may send: each device keeps a copy of the sender, and none
    /// goes out once the window starts to close.
    std::shared_ptr<int> m_DevicesSend;
    std::unique_ptr<tsNodeDialogs> m_NodeDialogs;
    std::unique_ptr<tsVEKNodeTakeOverList> m_TakeOverDevices;
    std::unique_ptr<tsFixtureLibrary> m_FixtureLibrary;
    std::shared_ptr<tsLibraryVersionCheck> m_LibraryCheck; // shared: the type is private
    tsMainFramePsn m_Psn;
    std::unique_ptr<tsWebRemoteShowServer> m_WebRemote;
    std::unique_ptr<tsFileUploader> m_FileUploader;
    std::unique_ptr<tsUpdateSocket> m_UpdateSocket;
    tsMainFrameQzLink m_QzLink;
    int m_LayoutsApplied = 0;
    wxTimer m_Timer;
    // Continues a flood's universe requests once the main loop has had its turn.
    wxTimer m_RequestSliceTimer;
    tsMainTick m_Tick;
    tsDescriptorWatch m_DescriptorWatch;
    /// While the pool's objects tick: the network items, collected at the first lookup.
    bool m_InObjectTicks = false;
    tsPoolTicker m_PoolTicker;
    tsFixtureRdmWatch m_RdmWatch;
    tsDisplayOfWindow m_DisplayOfWindow{*this};
    std::optional<std::vector<tsNetworkItem*>> m_TickNetworkItems;
    tsPlacement m_Placement;
    kbDialogHandler m_Dialogs;
    tsMainFrameShowWindow m_ShowWindow{*this};
    tsShowCommands m_ShowCommands;
    int m_Closing = 0;
    bool m_CloseEndsProgram = false;
    /// False when the maker's socket did not open: the start ended early, no timer runs.
    bool m_NetworkStarted = false;
    bool m_RdmStateShown = false;
    std::int32_t m_RdmActivityMs = 0;
    bool m_RdmActivityShown = false;
    bool m_StartSizeChecked = false;

    wxWindow* m_PropertyGrid = nullptr;
    wxWindow* m_ControlPanel = nullptr;
    wxWindow* m_ToolBar = nullptr;
    /// Kept for the whole run; a child window of the frame.
    tssACNDetection* m_SacnDetection = nullptr;
    wxWindow* m_ResourceTree = nullptr;
    wxWindow* m_ChatPanel = nullptr;
    wxWindow* m_TabPanel = nullptr;
    tsLog* m_Log = nullptr;
    LayoutStamp m_StartUpLayout;
};
