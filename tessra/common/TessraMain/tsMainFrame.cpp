#include "TessraMain/tsMainFrame.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/aui/dockart.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsDrawingResources.h"
#include "Dialog/tsScaleFactor.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsArtPollReplyEvent.h"
#include "TessraMain/tsCommandTable.h"
#include "TessraMain/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMakerSocketStandIn.h"
#include "TessraMain/tsRequestUniverseEvent.h"
#include "TessraMain/tsSettingsDialog.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"

namespace
{
const char* const kPropertyGridPane = "PropertyGrid";
const char* const kLogPane = "Log";
const char* const kControlPanelPane = "ControlPanel";
const char* const kToolBarPane = "ToolBar";
const char* const kResourceTreePane = "Resource Tree";
const char* const kChatPanelPane = "ChatPanel";
const char* const kPlanViewPane = "PlanView";

// A pane whose real window is not in the program yet: a dark panel with its name.
wxPanel* MakeStandInPane(wxWindow* parent, const wxString& name, const wxString& text)
{
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, name);
    SetDarkBackground(panel);
    SetTextForeground(panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(panel, wxID_ANY, text);
    label->SetForegroundColour(::GetTextColour());
    sizer->Add(label, 0, wxALL, 8);
    panel->SetSizer(sizer);
    return panel;
}

struct ToolDefinition
{
    int id;
    const char* label;
    bool enabled;
};

// The tool bar's eight tools in bar order.
const ToolDefinition kTools[] = {
    {6026, "Program Network Items", false}, {6020, "Detect sACN Universes", true},
    {6028, "Highlight", true},              {6027, "Enable RDM", true},
    {6093, "RDM Discovery", false},         {6094, "RDM Additional Discovery", false},
    {6055, "Capture Scene", true},          {6053, "Add Tool", true},
};

wxPanel* MakeToolBarStandIn(wxWindow* parent)
{
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, kToolBarPane);
    SetDarkBackground(panel);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (const ToolDefinition& tool : kTools)
    {
        auto* label = new wxStaticText(panel, tool.id, wxGetTranslation(tool.label));
        label->SetForegroundColour(tool.enabled ? ::GetTextColour() : wxColour(70, 70, 70));
        sizer->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    }
    panel->SetSizer(sizer);
    return panel;
}
} // namespace

tsMainFrame::tsMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style,
                         const platform::Clock* clock)
    : wxFrame(parent, id, title, pos, size, style, "frame"),
      m_clock(clock != nullptr ? *clock : platform::SteadyClock::Instance()),
      m_recentFiles(tsCommandTable::RecentFileCount, tsCommandTable::FirstRecentFileId),
      m_timer(this, MainTimerId), m_tick(m_clock)
{
    // TODO: the firmware update channel, web server controller, dialog keeper and QR note
    // manager join here once their areas exist.
    gScaleFactor = 1.0f;
    gScaleFactor = tsComputeScaleFactor();
    const wxSize ppi = wxGetDisplayPPI();
    wxLogDebug("X: %d, Y: %d, ScaleFactor: %.2f", ppi.x, ppi.y, static_cast<double>(gScaleFactor));

    const wxFont font = GetAppFontForPixels(12);
    if (font.IsOk() && !SetFont(font))
    {
        std::printf("Font not set..\n");
    }

    gRdmEnabled = false;
    gHighlightOn = false;
    gProgramNodeDialogOpen = false;
    gRdmRequestSent = false;
    gRdmDevicesDiscovered = false;
    gNetworkInputSuspended = false;
    gAutoProgramTimeMs = -1;
    gMainFrame = this;
    m_rdmStateShown = gRdmEnabled;
    wxTheApp->SetVendorName(tsSettings::VendorName);
    SetIcon(wxIcon(GetAppIconXpm()));
    gNextUniverseColour = 0;

    // The maker's socket stays blocked until the window is complete.
    m_maker = std::make_unique<tsMakerSocketStandIn>();
    m_maker->SetBlocked(true);

    m_configOwner = platform::OpenConfigStore(tsSettings::VendorName, tsSettings::ApplicationName);
    m_config = m_configOwner.get();

    SetShowFilePath(wxString());
    CreateMenuBar();

    // The panes before the docking manager takes the window, as their owner is this frame.
    m_aui.SetManagedWindow(this);
    m_aui.SetFlags(m_aui.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_DRAG);
    m_log = new tsLog(this, LogId);
    m_log->SetName(kLogPane);
    m_log->SetSoundEnabled([] { return gSettings.UseLogSound.Get(); });
    gLog = m_log;

    m_settingsDialog = new tsSettingsDialog(this, _("Preferences"), m_config);
    CreatePanes();

    SetBackgroundColour(::GetBackgroundColour());
    SetForegroundColour(::GetTextColour());
    ApplyDockArt();

    SetSize(static_cast<int>(1200 * gScaleFactor), static_cast<int>(700 * gScaleFactor));
    SetMinSize(wxSize(static_cast<int>(800 * gScaleFactor), static_cast<int>(350 * gScaleFactor)));
    Centre(wxBOTH);
    Maximize(true);

    ApplyDefaultLayout(true);
    if (m_config != nullptr)
    {
        m_lastShowPath = m_config->Read("LastShow", wxString());
    }

    if (!m_maker->Open())
    {
        kbShowMessage(_("Error initializing VEK-Net socket.\nThere might be another Tessra "
                        "application running.\nAnother solution might be to switch of your "
                        "Firewall and restart your computer."),
                      _("Message"), wxOK | wxCENTRE);
        return;
    }
    if (!m_artNet.Open())
    {
        kbShowMessage(_("Error initializing Art-Net socket"), _("Message"), wxOK | wxCENTRE);
    }
    // TODO: the Veldcast and qzLink sockets, the worker threads, the file exchange and sACN
    // detection start here once their areas exist.

    Bind(wxEVT_TIMER, &tsMainFrame::OnTimer, this, MainTimerId);
    m_tick.Start(DisplayIndex(), static_cast<int>(wxDisplay::GetCount()));
    m_timer.Start(tsMainTick::IntervalMs, wxTIMER_CONTINUOUS);
    m_maker->SetBlocked(false);
    // The library version check needs an endpoint, which is empty by default: no check.
}

tsMainFrame::~tsMainFrame()
{
    m_timer.Stop();
    m_aui.UnInit();
    if (m_config != nullptr)
    {
        m_recentFiles.Save(*m_config);
        m_config->Flush();
    }
    if (gLog == m_log)
    {
        gLog = nullptr;
    }
    if (gMainFrame == this)
    {
        gMainFrame = nullptr;
    }
}

void tsMainFrame::CreateMenuBar()
{
    if (m_config != nullptr)
    {
        m_recentFiles.Load(*m_config);
    }
    SetMenuBar(tsCommandTable::BuildMenuBar(m_recentFiles));
    // Commands come from the one table; a command whose code is missing stays disabled.
    for (const tsMenuDefinition& menu : tsCommandTable::Menus())
    {
        for (const tsCommand& command : menu.entries)
        {
            if (command.kind != tsCommand::Kind::Item)
            {
                continue;
            }
            if (command.handler != nullptr)
            {
                Bind(wxEVT_MENU, command.handler, this, command.id);
            }
            Bind(wxEVT_UPDATE_UI, &tsMainFrame::OnUpdateCommand, this, command.id);
        }
    }
    Bind(wxEVT_CLOSE_WINDOW, &tsMainFrame::OnClose, this);
    Bind(tsEVT_REQUEST_UNIVERSE, &tsMainFrame::OnRequestUniverse, this);
    Bind(tsEVT_ARTPOLLREPLY, &tsMainFrame::OnArtPollReply, this);
    // The menu bar keeps the system's colours: GTK draws native menus and takes no brush.
}

void tsMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const tsCommand* command = tsCommandTable::Find(event.GetId());
    bool enabled = command != nullptr && command->handler != nullptr;
    if (enabled && command->enabled != nullptr)
    {
        enabled = (this->*(command->enabled))();
    }
    event.Enable(enabled);
}

void tsMainFrame::CreatePanes()
{
    m_propertyGrid = MakeStandInPane(this, kPropertyGridPane, _("Properties"));
    m_controlPanel = MakeStandInPane(this, kControlPanelPane, _("Control Panel"));
    m_toolBar = MakeToolBarStandIn(this);
    m_chatPanel = MakeStandInPane(this, kChatPanelPane, _("Chat"));
    m_chatPanel->SetId(ChatPanelId);
    auto* tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_DEFAULT_STYLE | wxNO_BORDER, wxDefaultValidator,
                                kResourceTreePane);
    SetDarkBackground(tree);
    SetTextForeground(tree);
    const wxTreeItemId root = tree->AddRoot(_("Show"));
    for (const char* branch : {"Universes", "Network Items", "Fixtures", "Groups", "Scenes"})
    {
        tree->AppendItem(root, wxGetTranslation(branch));
    }
    tree->Expand(root);
    m_resourceTree = tree;
    m_planView = MakeStandInPane(this, kPlanViewPane, wxString());
}

void tsMainFrame::ApplyDefaultLayout(bool)
{
    // The saved default layout file is read by the layout code once it exists; until then
    // every pane gets its standard place.
    const auto addOnce = [this](wxWindow* window, const wxAuiPaneInfo& info) {
        if (!m_aui.GetPane(window).IsOk())
        {
            m_aui.AddPane(window, info);
        }
        else
        {
            m_aui.GetPane(window).Show(info.IsShown());
        }
    };
    const int s = static_cast<int>(gScaleFactor * 100);
    addOnce(m_toolBar, wxAuiPaneInfo().Name(kToolBarPane).Caption(_("ToolBar")).Top().CaptionVisible(false).MinSize(-1, 44 * s / 100).CloseButton(false));
    addOnce(m_resourceTree, wxAuiPaneInfo().Name(kResourceTreePane).Caption(_("Resource Tree")).Left().BestSize(260 * s / 100, -1));
    addOnce(m_propertyGrid, wxAuiPaneInfo().Name(kPropertyGridPane).Caption(_("Properties")).Right().BestSize(320 * s / 100, -1));
    addOnce(m_log, wxAuiPaneInfo().Name(kLogPane).Caption(_("Log")).Bottom().BestSize(-1, 180 * s / 100));
    addOnce(m_controlPanel, wxAuiPaneInfo().Name(kControlPanelPane).Caption(_("Control Panel")).Bottom().Position(1).BestSize(-1, 180 * s / 100));
    addOnce(m_chatPanel, wxAuiPaneInfo().Name(kChatPanelPane).Caption(_("Chat")).Right().Position(1).BestSize(320 * s / 100, 200 * s / 100).Hide());
    addOnce(m_planView, wxAuiPaneInfo().Name(kPlanViewPane).CenterPane());
    m_aui.Update();
}

void tsMainFrame::ShowPane(const char* name)
{
    wxAuiPaneInfo& pane = m_aui.GetPane(name);
    if (pane.IsOk())
    {
        pane.Show();
        m_aui.Update();
    }
}

void tsMainFrame::AddFloatingPane(wxWindow* window)
{
    const wxPoint at = GetPosition() + wxPoint(200, 200);
    wxAuiPaneInfo info;
    info.Name(window->GetName())
        .MinSize(static_cast<int>(150 * gScaleFactor), static_cast<int>(50 * gScaleFactor))
        .FloatingSize(static_cast<int>(500 * gScaleFactor), static_cast<int>(300 * gScaleFactor))
        .FloatingPosition(at)
        .DestroyOnClose(true)
        .Float();
    window->Show();
    m_aui.AddPane(window, info);
    m_aui.Update();
}

wxString tsMainFrame::ShowFileName(const wxString& showFilePath)
{
    return showFilePath.empty() ? wxString() : wxFileName(showFilePath).GetName();
}

wxString tsMainFrame::ComposeTitle(const wxString& showFilePath, bool rdmEnabled)
{
    wxString title = "Tessra v4";
    title += " by VEK lighting";
    if (!showFilePath.empty())
    {
        const wxString name = ShowFileName(showFilePath);
        title += " - " + (name.empty() ? wxString("New File") : name);
    }
    if (rdmEnabled)
    {
        title += _(" [RDM Enabled]");
    }
    return title;
}

void tsMainFrame::SetShowFilePath(const wxString& path)
{
    m_showFilePath = path;
    gShowFilePath = path;
    UpdateTitle();
}

void tsMainFrame::UpdateTitle()
{
    SetTitle(ComposeTitle(m_showFilePath, gRdmEnabled));
}

void tsMainFrame::ApplyDockArt()
{
    wxAuiDockArt* art = m_aui.GetArtProvider();
    const wxColour grey = ::GetTextColour();
    const wxColour blue = ::GetDefaultItemColour();
    art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, grey);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, *wxBLACK);
    art->SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, grey);
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, grey);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, blue);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, blue);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, *wxWHITE);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, blue);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, blue);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, *wxWHITE);
    art->SetFont(wxAUI_DOCKART_CAPTION_FONT,
                 wxFont(wxFontInfo(static_cast<double>(PixelsToPoints(15))).Family(wxFONTFAMILY_SWISS).Bold()));
    art->SetMetric(wxAUI_DOCKART_CAPTION_SIZE, static_cast<int>(30 * gScaleFactor));
    m_aui.Update();
}

int tsMainFrame::DisplayIndex() const
{
    return wxDisplay::GetFromWindow(this);
}

void tsMainFrame::OnTimer(wxTimerEvent&)
{
    RunTick();
}

void tsMainFrame::RunTick()
{
    const tsTickDuties duties =
        m_tick.Tick(DisplayIndex(), static_cast<int>(wxDisplay::GetCount()));
    if (duties.firstTick)
    {
        // TODO: offer the last show (its dialog is not in the program yet); until then the
        // start always gets the default layout.
        ApplyDefaultLayout(false);
    }
    if (gAutoProgramTimeMs > 0)
    {
        gAutoProgramTimeMs -= tsMainTick::IntervalMs;
    }
    m_programmingPossible = false;
    // TODO: the control panel, every pool object and sACN detection get the elapsed time
    // here once they exist.
    if (duties.reapplyDockArt)
    {
        ApplyDockArt();
    }
    if (duties.everySecond)
    {
        m_artNet.SendArtPoll();
        m_maker->SendPoll();
        if (m_rdmStateShown != gRdmEnabled)
        {
            UpdateTitle();
            m_rdmStateShown = gRdmEnabled;
        }
        RefreshNetworkInterfaces();
    }
    if (duties.everyFiveSeconds)
    {
        m_maker->SendVlanList();
        m_maker->SendUniverseList();
    }
}

void tsMainFrame::RefreshNetworkInterfaces()
{
    if (m_settingsDialog != nullptr)
    {
        m_settingsDialog->ApplyNetworkSettings();
    }
}

void tsMainFrame::OnRequestUniverse(tsRequestUniverseEvent& event)
{
    if (gNetworkInputSuspended)
    {
        return;
    }
    const int number = event.GetUniverse();
    const int type = event.GetUniverseType();
    // Receive threads ask once per packet until the universe exists: only the first counts.
    if (m_show.FindUniverse(number, type) != nullptr)
    {
        return;
    }
    m_show.AddUniverse({number, type, tsShowStandIn::UniverseName(number, type),
                        PlaceNewObject(tsPlacement::Kind::Universe)});
}

void tsMainFrame::OnArtPollReply(tsArtPollReplyEvent& event)
{
    if (gNetworkInputSuspended)
    {
        return;
    }
    const std::uint32_t sender = event.GetSender();
    if (m_show.FindNetworkItem(sender) != nullptr)
    {
        return;
    }
    m_show.AddNetworkItem({sender,
                           wxString::Format("%u.%u.%u.%u", sender >> 24, (sender >> 16) & 0xFF,
                                            (sender >> 8) & 0xFF, sender & 0xFF),
                           PlaceNewObject(tsPlacement::Kind::NetworkItem)});
}

void tsMainFrame::OnClose(wxCloseEvent&)
{
    // TODO: the save question and the ordered stop of the receive threads.
    m_timer.Stop();
    if (m_settingsDialog != nullptr)
    {
        m_settingsDialog->StoreAll();
    }
    if (m_config != nullptr)
    {
        m_config->Write("LastShow", m_showFilePath);
    }
    Destroy();
}

void tsMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void tsMainFrame::OnPreferences(wxCommandEvent&)
{
    m_settingsDialog->Centre(wxBOTH);
    m_settingsDialog->Show(true);
}

void tsMainFrame::OnZoom(wxCommandEvent&)
{
    Maximize(true);
}

void tsMainFrame::OnLoadDefaultLayout(wxCommandEvent&)
{
    ApplyDefaultLayout(false);
}

void tsMainFrame::OnShowPropertyPanel(wxCommandEvent&)
{
    ShowPane(kPropertyGridPane);
}

void tsMainFrame::OnShowControlPanel(wxCommandEvent&)
{
    ShowPane(kControlPanelPane);
}

void tsMainFrame::OnShowToolBar(wxCommandEvent&)
{
    ShowPane(kToolBarPane);
}

void tsMainFrame::OnShowLog(wxCommandEvent&)
{
    ShowPane(kLogPane);
}

void tsMainFrame::OnShowResourceTree(wxCommandEvent&)
{
    ShowPane(kResourceTreePane);
}

void tsMainFrame::OnShowChatPanel(wxCommandEvent&)
{
    ShowPane(kChatPanelPane);
}
