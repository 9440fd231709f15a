#include "TessraMain/tsMainFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <wx/app.h>
#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "Canvas/tsViewPageKinds.h"
#include "Canvas/tsNetworkItemCanvas.h"
#include "Canvas/tsWebview.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/kbScreenFit.h"
#include "Exchange/tsFileUploader.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsFilterTree.h"
#include "Socket/tsMA2DeviceEvent.h"
#include "TessraObjects/Rdm/tsRdmControllerUid.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "Socket/tsMA3DeviceEvent.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraMain/tsLayout.h"
#include "ToolBar/tsToolBar.h"
#include "Theme/tsDrawingResources.h"
#include "Dialog/tsLoadLastShowDialog.h"
#include "Theme/tsScaleFactor.h"
#include "Dialog/tsPickFixtures.h"
#include "Dialog/tsSoftpatchDialog.h"
#include "Dialog/tsSwitchPortArtNetFilterDialog.h"
#include "Dialog/tsStringDialog.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsArtPollReplyEvent.h"
#include "TessraMain/tsCommandTable.h"
#include "TessraMain/tsDefaultLayout.h"
#include "TessraMain/tsPaneNames.h"
#include "Dialog/tsNodeDialogs.h"
#include "Dialog/tsNodeTemplateDialogs.h"
#include "TessraMain/tsShowClear.h"
#include "Show/tsShow.h"
#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "Object/kbBeatTimer.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Panes/tsWorkspacePanes.h"
#include "TabPanel/tsTabPanel.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "Socket/tsLocalNetwork.h"
#include "Socket/tsArtNetSocket.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "TessraObjects/Universes/tsClockThread.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "Socket/tsAcnSocket.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"
#include "Devices/tsVeknetSession.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Nodes/tsVEKNodeTakeOverList.h"
#include "Socket/tsReceiveThread.h"
#include "Socket/tsVEKNetTakeOverThread.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraMain/tsRequestUniverseEvent.h"
#include "platform/ThreadList.h"
#include "platform/Descriptors.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraMain/tsUpdateSocket.h"
#include "TessraMain/tsProgramWizards.h"
#include "TessraMain/tsUniversePresentation.h"
#include "Dialog/tssACNDetection.h"
#include "TessraMain/tsTimerPause.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"

namespace
{
/// Empties a program-wide pointer that still points at what this window put there.
template <typename T, typename U> void ClearIfOurs(T*& slot, const U* ours)
{
    if (slot == ours)
    {
        slot = nullptr;
    }
}

/// The clock thread of the universes, started with the network input, ends last.
void EndUniverseTimer()
{
    if (gUniverseTimer != nullptr)
    {
        tsReceiveThread::SetDrivenClock(nullptr);
        gUniverseTimer->Stop();
        delete gUniverseTimer;
        gUniverseTimer = nullptr;
    }
}
} // namespace

tsMainFrame::tsMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const platform::Clock* clock,
                         platform::ThreadList* threads)
    : wxFrame(parent, id, title, pos, size, style, "frame"),
      m_Clock(clock != nullptr ? *clock : platform::SteadyClock::Instance()),
      m_OwnThreads(threads != nullptr ? nullptr : std::make_unique<platform::ThreadList>()),
      m_Threads(threads != nullptr ? threads : m_OwnThreads.get()),
      m_Show(std::make_unique<tsShow>()),
      m_RecentFiles(tsCommandTable::RecentFileCount, tsCommandTable::FirstRecentFileId),
      m_ReceiverEvents(*this, &m_Show->Pool()), m_Network(m_ReceiverEvents, m_ReceiverEvents),
      m_Timer(), m_Tick(m_Clock),
      m_ShowCommands(m_ShowWindow, {*this, m_Aui, m_RecentFiles, m_Timer}, *m_Show)
{
    gScaleFactor = 1.0f;
    gScaleFactor = tsComputeScaleFactor();
    const wxSize ppi = wxGetDisplayPPI();
    wxLogDebug("X: %d, Y: %d, ScaleFactor: %.2f", ppi.x, ppi.y, static_cast<double>(gScaleFactor));

    const wxFont font = GetAppFontForPixels(12);
    if (font.IsOk() && !SetFont(font))
    {
        DebugPrint("Font not set..\n");
    }

    gRdmEnabled = false;
    gHighlightOn = false;
    gProgramNodeDialogOpen = false;
    gRdmRequestSent = false;
    gRdmDevicesDiscovered = false;
    gNetworkInputSuspended = false;
    gAutoProgramTimeMs = -1;
    gMainFrame = this;
    m_RdmStateShown = gRdmEnabled;
    wxTheApp->SetVendorName(tsSettings::VendorName);
    SetIcon(wxIcon(GetAppIconXpm()));
    gNextUniverseColour = 0;

    // The maker's socket stays blocked until the window is complete.
    const std::vector<std::uint32_t> localAddresses = GetLocalHostOrderAddresses();
    m_Network.CreateSockets(localAddresses,
                            [this](int)
                            {
                                // Watcher thread: the datagrams are read on the user-interface
                                // thread.
                                CallAfter(
                                    [this]
                                    {
                                        if (tsMakerSocket* maker = m_Network.Maker())
                                        {
                                            maker->ReadPackets();
                                        }
                                    });
                            });

    m_ScreenFit = std::make_unique<kbScreenFit>();
    m_ConfigOwner = platform::OpenConfigStore(tsSettings::VendorName, tsSettings::ApplicationName);
    m_Config = m_ConfigOwner.get();
    if (m_Config != nullptr)
    {
        // The station's own RDM UID, the same in every run.
        tsRdmControllerUid::Install(*m_Config);
    }

    SetShowFilePath(wxString());
    CreateMenuBar();
    CreateObjectLists();
    InstallEditServices();
    InstallUpdateChannel();

    // The panes before the docking manager takes the window, as their owner is this frame.
    m_Aui.SetManagedWindow(this);
    m_Aui.SetFlags(m_Aui.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_DRAG);
    m_Log = new tsLog(this, LogId);
    m_Log->SetName(kLogPane);
    m_Log->SetSoundEnabled([] { return gSettings.UseLogSound.Get(); });
    gLog = m_Log;
    // Said once: a settings file the store could not take whole is not rewritten either.
    if (const wxString problem = platform::ConfigFileProblem(platform::ConfigFilePath(
            tsSettings::VendorName, tsSettings::ApplicationName));
        !problem.empty())
    {
        gLog->AddMessage(problem);
    }

    m_SettingsDialog = new tsSettingsDialog(this, _("Preferences"), m_Config, &m_Show->Pool());
    InstallSettingsServices();
    // The settings hold the library's paths from here on.
    m_FixtureLibrary = std::make_unique<tsFixtureLibrary>(this);
    // Without a library (a fresh install) the reader would stop the start with a modal box
    // about the missing test file before the window exists; Add Fixture says it later.
    if (kbFixtureLibrary::LibraryExists(m_FixtureLibrary->GetLibraryPath()))
    {
        m_FixtureLibrary->Load();
    }
    m_FixtureLibrary->SetDialogHandler(&m_Dialogs);
    gFixtureLibrary = m_FixtureLibrary.get();
    m_Show->SetLibrary(m_FixtureLibrary.get());
    InstallLibraryServices();
    m_SettingsDialog->Bind(wxEVT_CLOSE_WINDOW,
                           [this](wxCloseEvent& event)
                           {
                               event.Skip();
                               // After the dialog has stored its values.
                               CallAfter(
                                   [this]
                                   {
                                       if (m_WebRemote != nullptr)
                                       {
                                           m_WebRemote->ApplySettings(gSettings);
                                       }
                                   });
                           });
    CreatePanes();
    InstallCommandHooks();
    InstallRdmHooks();
    InstallSceneAndToolHooks();
    InstallControlPanelHooks();
    InstallImportServices();
    // The plan and universe views must be known before the first tab panel asks for them.
    RegisterViewPageKinds();
    // The grid over the pool becomes gPropertyGrid and the object lists' grid.
    m_PropertyGrid = tsWorkspacePanes::CreatePropertyGrid(this, &m_Show->Pool());
    m_PropertyGrid->SetName(kPropertyGridPane);
    Bind(kbEVT_POOL_CHANGED, &tsMainFrame::OnPoolChanged, this);
    // A tool deleted in a batch takes its button along, as one removed alone does.
    Bind(kbEVT_POOL_DELETING,
         [this](wxCommandEvent& event)
         {
             if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
             {
                 for (const kbObjectWithProperties* object : kbDeletingObjects(event))
                 {
                     bar->RemoveToolObjectButton(object);
                 }
             }
         });
    m_Show->Pool().AddReference(this);

    SetBackgroundColour(::GetBackgroundColour());
    SetForegroundColour(::GetTextColour());
    ApplyDockArt();

    SetSize(static_cast<int>(1200 * gScaleFactor), static_cast<int>(700 * gScaleFactor));
    SetMinSize(wxSize(static_cast<int>(800 * gScaleFactor), static_cast<int>(350 * gScaleFactor)));
    Centre(wxBOTH);
    Maximize(true);

    m_Psn.Start(*m_Show, localAddresses, m_Threads, m_ReceiverEvents);

    ApplyDefaultLayout(LayoutStartUp);
    m_StartUpLayout = StampLayout();
    if (m_Config != nullptr)
    {
        m_LastShowPath = m_Config->Read("LastShow", wxString());
    }

    if (!m_Network.OpenMakerSocket())
    {
        kbShowMessage(_("Error initializing VEK-Net socket.\nThere might be another Tessra "
                        "application running.\nAnother solution might be to switch of your "
                        "Firewall and restart your computer."),
                      _("Message"), wxOK | wxCENTRE);
        return;
    }
    m_Network.OpenSockets();
    m_QzLink.Install(*this, *m_Show, m_SettingsDialog);
    tsFileUploader::Hooks exchangeHooks;
    // A downloaded show replaces the open one only after the same question as Open.
    exchangeHooks.openShow = [this](const wxString& path) { m_ShowCommands.OpenAfterAsking(path); };
    exchangeHooks.reloadLibrary = [this] {
        if (m_FixtureLibrary != nullptr)
        {
            m_FixtureLibrary->Reload();
        }
    };
    exchangeHooks.log = [](const wxString& text) {
        DebugPrint(text + "\n");
        if (gLog != nullptr)
        {
            gLog->AddMessage(text);
        }
    };
    m_FileUploader = std::make_unique<tsFileUploader>(*m_Show, std::move(exchangeHooks));
    gUniverseTimer = new tsUniverseTimer();
    tsReceiveThread::SetDrivenClock(gUniverseTimer);
    platform::StartListed(*m_Threads, *gUniverseTimer, "Clock",
                          [] { return gUniverseTimer->Start(tsUniverseTimer::DefaultPriority); });
    // The receive threads stamp frames with the clock: it is in the services before they run.
    InstallUniverseServices();
    m_Network.StartThreads(*m_Threads, m_Show->UniverseDirectory(), m_TakeOverDevices.get(),
                           gSettings.EnableMA2Net.Get(), gSettings.EnableMA3Net.Get(),
                           localAddresses);
    m_Network.AttachConsoles(m_Show->Pool());

    InstallNetworkCommands();
    m_NetworkStarted = true;
    // The timer is its own handler: an event of the frame searches the frame's bindings one by
    // one (two for every command), and the timer fires twenty times a second.
    m_Timer.Bind(wxEVT_TIMER, &tsMainFrame::OnTimer, this);
    m_RequestSliceTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeUniverseRequests(); });
    m_Tick.Start(m_DisplayOfWindow.Get(), static_cast<int>(wxDisplay::GetCount()));
    m_Timer.Start(tsMainTick::IntervalMs, wxTIMER_CONTINUOUS);
    m_Network.Maker()->SetBlocked(false);
    StartLibraryVersionCheck();
}

tsMainFrame::~tsMainFrame()
{
    StopLibraryVersionCheck();
    // The companion link writes its last notes and logs their count: before gLog goes.
    m_QzLink.Release(m_SettingsDialog);
    // It answers from the pool and logs to gLog: it goes before both.
    m_WebRemote.reset();
    m_FileUploader.reset();
    // The layout sections were joined for this window's docking manager.
    tsShowSections::Unjoin("Layouts");
    tsShowSections::Unjoin("CurrentLayout");
    ReleaseSettingsServices();
    ReleaseCommandHooks();
    ReleaseRdmHooks();
    ReleaseSceneAndToolHooks();
    ReleaseControlPanelHooks();
    ReleaseImportServices();
    m_Timer.Stop();
    m_RequestSliceTimer.Stop();
    EndWorkers();
    m_Network.StopThreads();
    // The nodes and groups go with the pool below: nothing hands overrides or asks names now.
    tsUniverseServices services = tsUniverse::Services();
    services.handOffOverrides = nullptr;
    tsUniverse::SetServices(std::move(services));
    tsGroup::SetNamePrompt(nullptr);
    tsFixture::SetPicker(nullptr);
    m_Network.DetachShow();
    tsVEKNode::NodeServices() = {};
    m_DevicesSend.reset();
    wxUpdateUIEvent::SetUpdateInterval(0);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
    wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
    // It listens to devices of the pool: gone before they are.
    m_UpdateSocket.reset();
    if (m_NodeDispatcher != nullptr)
    {
        m_NodeDispatcher->Detach();
    }
    m_Psn.Release(*m_Show);
    m_Aui.UnInit();
    ReleasePoolViews();
    m_Show->Pool().RemoveReference(this);
    if (m_Config != nullptr)
    {
        m_RecentFiles.Save(*m_Config);
        tsSettings::FlushStore(*m_Config);
    }
    ClearIfOurs(gLog, m_Log);
    ClearIfOurs(gMainFrame, this);
    m_Show->Clear();
    ReleaseObjectLists();
    ReleaseEditServices();
    m_Show.reset();
    // Show fixtures held its library fixtures: it goes after the pool.
    ClearIfOurs(gFixtureLibrary, m_FixtureLibrary.get());
    m_FixtureLibrary.reset();
    EndUniverseTimer();
}

void tsMainFrame::ReleasePoolViews()
{
    if (m_TabPanel != nullptr && GetChildren().Find(m_TabPanel) != nullptr)
    {
        RetireTabPanel(m_TabPanel); // a layout may have replaced it already
    }
    m_TabPanel = nullptr;
    if (m_PropertyGrid != nullptr)
    {
        if (gPropertyGrid == m_PropertyGrid)
        {
            gPropertyGrid->ClearObjects();
        }
        m_PropertyGrid->Destroy();
        m_PropertyGrid = nullptr;
    }
    tsTabPanel::SetDocument(nullptr, nullptr);
}

void tsMainFrame::EndWorkers()
{
    platform::EndAllOrExit(*m_Threads, std::chrono::milliseconds(WorkerEndBoundMs));
}

void tsMainFrame::CreateObjectLists()
{
    tsUniverse::SetShowUniverses(&m_Show->Universes().GetObjects(),
                                 [this] { return m_Show->Universes().GetChangeCount(); });
    InstallUniverseServices();
    InstallNetworkItemServices();

    // The maker's devices: datagrams reach them through the dispatcher, requests go out
    // through the socket, and the take-over thread walks their list.
    m_NodeDispatcher = std::make_unique<tsVEKNodeDispatcher>();
    m_NodeDispatcher->Attach(&m_Show->Pool());
    if (tsMakerSocket* maker = m_Network.Maker())
    {
        maker->SetRouter(m_NodeDispatcher.get());
    }
    // Every device made from now on hands its session this sender: the datagram straight to
    // the socket, the address as a number; nothing once the window closes.
    m_DevicesSend = std::make_shared<int>(0);
    tsVEKNode::NodeServices().send =
        [this, open = std::weak_ptr<int>(m_DevicesSend)](std::span<const std::uint8_t> packet,
                                                         std::uint32_t address)
    {
        if (open.expired())
        {
            return false;
        }
        tsMakerSocket* maker = m_Network.Maker();
        return maker != nullptr && maker->SendToDevice(packet, address);
    };
    tsVEKNode::NodeServices().takeOverWork = [this]
    {
        if (tsVEKNetTakeOverThread* takeOver = m_Network.TakeOverThread())
        {
            takeOver->Wake();
        }
    };
    // Verify questions and password prompts of the devices open as windows of the frame.
    m_NodeDialogs = std::make_unique<tsNodeDialogs>(this);
    tsVEKNode::NodeServices().dialogs = m_NodeDialogs.get();
    // Save Template and Load Template of the devices' context menu choose their files here.
    tsNodeTemplateDialogs::Install(this);
    InstallNodeMenuServices();
    m_TakeOverDevices = std::make_unique<tsVEKNodeTakeOverList>(m_Show->NetworkItems());

    // Fixtures find the pool, the universes and the maker's nodes through it.
    tsFixtureContext::Install(&m_Show->FixtureContext());
    tsGroup::SetNamePrompt(
        [](wxWindow* parent, const wxString& title, const wxString& label, wxString& text)
        { return tsStringDialog::Ask(parent, title, label, text); });
    // A show naming types the library lacks asks the user to match them.
    tsFixture::SetPicker(&tsPickFixtures::PickForShow);
    // Ports in softpatch or Dual Custom mode open their editor from the grid.
    tsSoftpatchEditorHost::SetMaker(&tsSoftpatchDialog::MakeForPort);
    // Switch ports edit their Art-Net filter list in its dialog.
    tsSwitchPortFilter::SetEditor(
        [this](wxWindow* parent, tsFilterUniverseList& list, const wxString& title)
        { tsSwitchPortArtNetFilterDialog::Edit(&m_Show->Pool(), parent, list, title); });
    // The object commands' wizards.
    InstallProgramWizards(&m_Show->Pool());
    InstallFixturePresentation(&m_Show->Pool(), [this] { return GetTabPanel(); });
    InstallUniversePresentation(&m_Show->Pool(), [this] { return GetTabPanel(); });
}

void tsMainFrame::InstallNetworkItemServices()
{
    tsNetworkItemServices& services = tsNetworkItem::Services();
    // Items find their show through the pool that holds them; the take-over thread walks
    // the show's list.
    services.networkItems = &m_Show->NetworkItems();
    services.log = [](const wxString& text, const kbObjectWithProperties* sender, bool alert)
    {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text, sender, alert);
        }
    };
    services.localAdapters = {}; // the system's adapter table
    services.forgetSenderAddress = [](std::uint32_t address)
    { tsUniverse::RemoveSenderFromAll(address); };
    services.sendArtNet = [this](std::span<const std::uint8_t> datagram, const wxString& address)
    {
        tsArtNetSocket* socket = m_Network.ArtNet();
        return socket != nullptr && socket->IsOpen() &&
               socket->SendToAddress(datagram, address.ToStdString());
    };
    // An online item's web page and a device's own view open as tabs of the main panel.
    services.openWebView = [this](const wxString& url, const wxString& title)
    {
        if (auto* panel = dynamic_cast<tsTabPanel*>(GetTabPanel()))
        {
            panel->AddPage(new tsWebview(panel, wxID_ANY, url, title), wxString(), -1);
        }
    };
    services.openDeviceView = [this](tsNetworkItem* device)
    {
        if (auto* panel = dynamic_cast<tsTabPanel*>(GetTabPanel()))
        {
            panel->AddPage(new tsNetworkItemCanvas(panel, wxID_ANY, device->GetNameAndAddress(),
                                                   device, &m_Show->Pool()),
                           wxString(), -2);
        }
    };
    tsNetworkItemLookup::SetPlacement(
        [this](tsNetworkItem* item)
        {
            const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::NetworkItem);
            item->SetPosition(at.x, at.y, false);
        });
}

void tsMainFrame::InstallUniverseServices()
{
    tsUniverseServices services;
    services.log = [](const wxString& text, const kbObjectWithProperties* sender, bool alert)
    {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text, sender, alert);
        }
    };
    services.findNetworkItem = [this](std::uint32_t address) -> kbObjectWithProperties*
    {
        if (!m_InObjectTicks)
        {
            return tsNetworkItemLookup::FindByAddress(&m_Show->Pool(), address, 0, 0);
        }
        // Every universe asks each second for the items of its unknown senders: one walk of
        // the pool per tick, not one per universe (thousands of universes, each walk as
        // long as the pool).
        if (!m_TickNetworkItems)
        {
            m_TickNetworkItems.emplace(tsNetworkItemLookup::ItemsOf(&m_Show->Pool()));
        }
        for (tsNetworkItem* item : *m_TickNetworkItems)
        {
            if (item->GetIpAddress() == address)
            {
                return item;
            }
        }
        return nullptr;
    };
    services.network = &m_Network;
    services.clock = gUniverseTimer;
    services.wakeUniverse = [this](tsUniverse* universe) { m_PoolTicker.Wake(universe); };
    services.showNewValues = [this](tsUniverse* universe) { m_PoolTicker.ShowValues(universe); };
    services.pool = &m_Show->Pool();
    services.placeNewObject = [this](tsUniverse* universe)
    {
        const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Universe);
        universe->SetPosition(at.x, at.y, false);
    };
    services.appendToUniverseList = [this](tsUniverse* universe)
    {
        if (m_Show->Universes().Contains(universe))
        {
            return false;
        }
        m_Show->Universes().AppendUnlessListed(universe);
        return true;
    };
    services.nextPaletteIndex = [] { return gNextUniverseColour++; };
    // Changed overrides go to every maker's node; its ports take the universes they output.
    services.handOffOverrides = [this](const tsUniverseOverrideFrame& frame)
    {
        for (kbObjectWithProperties* object : m_Show->NetworkItems().GetObjects())
        {
            auto* node = dynamic_cast<tsVEKNode*>(object);
            if (node != nullptr && node->IsVEKNode())
            {
                node->Ports().UpdateOutputs(frame);
            }
        }
    };
    tsUniverse::SetServices(std::move(services));
    kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* object)
                                         { m_PoolTicker.WakeObject(object); });
}

void tsMainFrame::ReleaseObjectLists()
{
    // The threads are stopped and the universes gone: nothing reads the services any more.
    tsSoftpatchEditorHost::SetMaker(nullptr);
    tsSwitchPortFilter::SetEditor(nullptr);
    ClearProgramWizards();
    ClearFixturePresentation();
    ClearUniversePresentation();
    tsFixtureContext::Install(nullptr);
    tsUniverse::SetServices({});
    kbObjectWithProperties::SetTickWaker({});
    tsUniverse::SetShowUniverses(nullptr);
    tsNetworkItem::Services() = {};
    tsNetworkItemLookup::SetPlacement({});
    m_TakeOverDevices.reset();
}

void tsMainFrame::CreateMenuBar()
{
    if (m_Config != nullptr)
    {
        m_RecentFiles.Load(*m_Config);
    }
    SetMenuBar(tsCommandTable::BuildMenuBar(m_RecentFiles));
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
    // Update-UI events walk the whole menu bar: after every event of a busy loop they cost
    // more than anything else when idle. They come at most every 100 ms, and a menu is
    // brought up to date as it opens, so it never shows a stale state.
    wxUpdateUIEvent::SetUpdateInterval(100);
    // And only to the windows that handle them (this frame for its menus; the panels and
    // dialogs that keep their controls current so set the same style): sent to every window,
    // each event climbed to this frame and passed every command's entry on the way.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    // Idle events likewise go only to the windows that ask for them (the property grids, the
    // combo boxes, floating panes): after every wake of a busy program the pass over all
    // windows and their event tables cost a fifth of the interface thread. Every window still
    // has its internal idle work done.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    Bind(wxEVT_MENU_OPEN,
         [this](wxMenuEvent& e)
         {
             if (wxMenu* menu = e.GetMenu())
             {
                 DoMenuUpdates(menu);
             }
             e.Skip();
         });
    Bind(wxEVT_MENU, &tsMainFrame::OnOpenRecentFile, this, tsCommandTable::FirstRecentFileId,
         tsCommandTable::FirstRecentFileId + tsCommandTable::RecentFileCount - 1);
    Bind(wxEVT_CLOSE_WINDOW, &tsMainFrame::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &tsMainFrame::OnAltShortcut, this);
    Bind(tsEVT_REQUEST_UNIVERSE, &tsMainFrame::OnRequestUniverse, this);
    Bind(tsEVT_ARTPOLLREPLY, &tsMainFrame::OnArtPollReply, this);
    Bind(tsEVT_MA2_DEVICE,
         [this](tsMA2DeviceEvent& e)
         {
             if (tsMA2Socket* socket = m_Network.MA2Socket(); socket != nullptr && !gNetworkInputSuspended)
             {
                 socket->HandlePacket(e.GetPacket(), e.GetSender());
             }
         });
    Bind(tsEVT_MA3_DEVICE,
         [this](tsMA3DeviceEvent& e)
         {
             if (tsMA3Socket* socket = m_Network.MA3Socket(); socket != nullptr && !gNetworkInputSuspended)
             {
                 socket->HandlePacket(e.GetPacket(), e.GetConsoleAddress());
             }
         });
    // Ctrl+digit reaches the layouts also while no menu has the focus.
    std::vector<wxAcceleratorEntry> keys;
    for (int n = 0; n <= 9; ++n)
    {
        keys.emplace_back(wxACCEL_CTRL, '0' + n, 6068 + n);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    // The menu bar keeps the system's colours: GTK draws native menus and takes no brush.
}

void tsMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // A tool shares its command's id but keeps a state of its own ("Program Network Items"
    // while something waits to be written, the discovery tools while RDM is on): following
    // the menu item's rule, it was enabled again after each change.
    for (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
         window != nullptr && m_ToolBar != nullptr; window = window->GetParent())
    {
        if (window == m_ToolBar)
        {
            return;
        }
    }
    const tsCommand* command = tsCommandTable::Find(event.GetId());
    event.Enable(command != nullptr && IsCommandEnabled(*command));
}

bool tsMainFrame::IsCommandEnabled(const tsCommand& command) const
{
    if (command.handler == nullptr)
    {
        return false;
    }
    return command.enabled == nullptr || (this->*(command.enabled))();
}

void tsMainFrame::OnAltShortcut(wxKeyEvent& event)
{
    // GTK lets a menu's mnemonic ("&Utilities") take Alt-u from "Update Network Items";
    // the item keeps its shortcut while it can run, as the menus show it.
    if (event.GetModifiers() == wxMOD_ALT)
    {
        const tsCommand* command = tsCommandTable::FindAltShortcut(event.GetKeyCode());
        if (command != nullptr && IsCommandEnabled(*command))
        {
            wxCommandEvent menu(wxEVT_MENU, command->id);
            menu.SetEventObject(this);
            ProcessWindowEvent(menu);
            return;
        }
    }
    event.Skip();
}

void tsMainFrame::RetireTabPanel(wxWindow* window)
{
    if (auto* panel = dynamic_cast<tsTabPanel*>(window))
    {
        panel->DetachPages();
    }
    // Its name is free at once for the panel that replaces it.
    window->SetName(wxString());
    window->Destroy();
}

void tsMainFrame::OnPoolChanged(wxCommandEvent& event)
{
    event.Skip();
    if (gPropertyGrid == nullptr)
    {
        return;
    }
    const auto own = [](kbObjectWithProperties* object)
    {
        if (object->GetOwnerGrid() == nullptr)
        {
            object->SetOwnerGrid(gPropertyGrid);
            // Added already selected (a bulk add): the grid shows it as a selected one.
            if (object->IsSelected())
            {
                gPropertyGrid->AddObject(object);
            }
        }
    };
    if (event.GetInt() == kbPOOL_OBJECT_ADDED)
    {
        // A queued notice may come after the object went: only a pooled one is touched.
        auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
        if (object != nullptr && m_Show->Pool().Contains(object))
        {
            own(object);
        }
    }
    else if (event.GetInt() == kbPOOL_OBJECT_REMOVED)
    {
        // A tool removed from the pool (Remove Selected Item(s)) takes its button along.
        if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
        {
            bar->RemoveToolObjectButton(
                static_cast<const kbObjectWithProperties*>(event.GetClientData()));
        }
    }
    else if (event.GetInt() == kbPOOL_END_UPDATE)
    {
        for (kbObjectWithProperties* object : m_Show->Pool().GetObjects())
        {
            own(object);
        }
    }
}

void tsMainFrame::ApplyDefaultLayout(int mode)
{
    const bool useFile =
        !gSettings.DefaultLayoutLocation.empty() &&
        (mode == LayoutCommand || (mode == LayoutAutomatic && gSettings.UseDefaultLayout.Get()));
    if (useFile)
    {
        LoadLayoutFile(m_Aui, gSettings.DefaultLayoutLocation);
        return;
    }

    // Tool panes survive detached; every tab panel goes, docked or floating.
    wxWindow* const tools[] = {m_PropertyGrid, m_ControlPanel, m_ToolBar,
                               m_Log,          m_ChatPanel,    m_ResourceTree};
    wxAuiPaneInfoArray& panes = m_Aui.GetAllPanes();
    std::vector<wxWindow*> windows;
    for (std::size_t i = 0; i < panes.GetCount(); ++i)
    {
        windows.push_back(panes.Item(i).window);
    }
    for (wxWindow* w : windows)
    {
        if (std::find(std::begin(tools), std::end(tools), w) != std::end(tools))
        {
            m_Aui.DetachPane(w);
        }
        else if (dynamic_cast<wxAuiNotebook*>(w) != nullptr)
        {
            m_Aui.DetachPane(w);
            if (w == m_TabPanel)
            {
                m_TabPanel = nullptr;
            }
            RetireTabPanel(w);
        }
    }
    if (m_TabPanel != nullptr && GetChildren().Find(m_TabPanel) != nullptr)
    {
        RetireTabPanel(m_TabPanel); // a layout may have replaced it already
    }
    m_TabPanel = nullptr;
    m_TabPanel = tsWorkspacePanes::CreateMainTabPanel(this);

    const auto scaled = [](int v)
    { return static_cast<int>(static_cast<float>(v) * gScaleFactor); };
    const wxSize bottom(scaled(80), scaled(80));
    m_Aui.AddPane(m_TabPanel,
                  wxAuiPaneInfo().Name("0").CenterPane().PinButton(false).CloseButton(false));
    m_Aui.AddPane(m_ResourceTree,
                  wxAuiPaneInfo().Name(kResourceTreePane).Caption(_("Resource Tree")).Left());
    m_Aui.AddPane(m_ToolBar,
                  wxAuiPaneInfo().Name(kToolBarPane).Caption(_("ToolBar")).Right().Layer(1));
    m_Aui.AddPane(
        m_PropertyGrid,
        wxAuiPaneInfo().Name(kPropertyGridPane).Caption(_("Properties")).Right().Layer(1));
    m_Aui.AddPane(m_ControlPanel,
                  wxAuiPaneInfo().Name(kControlPanelPane).Caption(_("Control")).Right().Layer(1));
    m_Aui.AddPane(m_Log, wxAuiPaneInfo()
                             .Name(kLogPane)
                             .Caption(_("Log"))
                             .Bottom()
                             .Layer(0)
                             .BestSize(bottom)
                             .MinSize(bottom)
                             .MaxSize(bottom)
                             .FloatingSize(scaled(200), scaled(80)));
    // The chat is as high as its messages and entry field need (80 pixels showed one row).
    const wxSize chat(bottom.x, std::max(bottom.y, m_ChatPanel->GetBestSize().y));
    m_Aui.AddPane(m_ChatPanel, wxAuiPaneInfo()
                                   .Name(kChatPanelPane)
                                   .Caption(_("Chat"))
                                   .Bottom()
                                   .Layer(0)
                                   .BestSize(chat)
                                   .MinSize(chat)
                                   .FloatingSize(scaled(200), chat.y));
    m_Aui.Update();
    // Panes the perspective does not name end hidden: the chat.
    m_Aui.LoadPerspective(tsDefaultLayout::Perspective(gScaleFactor), true);
    m_Aui.Update();
}

tsMainFrame::LayoutStamp tsMainFrame::StampLayout()
{
    LayoutStamp stamp;
    stamp.perspective = m_Aui.SavePerspective();
    // The pane's window: m_TabPanel may already be gone after a layout replaced the panel.
    stamp.tabPanel = GetTabPanel();
    if (auto* book = dynamic_cast<wxAuiNotebook*>(stamp.tabPanel))
    {
        for (std::size_t i = 0; i < book->GetPageCount(); ++i)
        {
            stamp.pages.push_back(book->GetPage(i));
        }
    }
    return stamp;
}

wxWindow* tsMainFrame::GetTabPanel()
{
    const wxAuiPaneInfo& pane = m_Aui.GetPane("0");
    if (!pane.IsOk() || pane.window == nullptr)
    {
        return nullptr;
    }
    for (wxWindow* w = pane.window; w != nullptr && w != this; w = w->GetParent())
    {
        if (dynamic_cast<wxAuiNotebook*>(w) != nullptr)
        {
            return w;
        }
    }
    return nullptr;
}

void tsMainFrame::ShowPane(wxWindow* window)
{
    wxAuiPaneInfo& pane = m_Aui.GetPane(window);
    if (!pane.IsOk() || pane.IsShown())
    {
        return;
    }
    // Through the pane's text form, so name, caption, dock place and sizes carry over.
    wxAuiPaneInfo info;
    m_Aui.LoadPaneInfo(m_Aui.SavePaneInfo(pane), info);
    info.Show();
    m_Aui.DetachPane(window);
    m_Aui.AddPane(window, info);
    m_Aui.Update();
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
    m_Aui.AddPane(window, info);
    m_Aui.Update();
}

wxString tsMainFrame::ComposeTitle(const wxString& showFilePath, bool rdmEnabled)
{
    wxString title = "Tessra v4";
    title += " by VEK lighting";
    if (!showFilePath.empty())
    {
        const wxString name = tsShowFile::DisplayName(showFilePath);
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
    m_Show->SetPath(path);
    UpdateTitle();
}

void tsMainFrame::UpdateTitle()
{
    SetTitle(ComposeTitle(m_Show->Path(), gRdmEnabled));
}

void tsMainFrame::ApplyDockArt()
{
    wxAuiDockArt* art = m_Aui.GetArtProvider();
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
    art->SetFont(
        wxAUI_DOCKART_CAPTION_FONT,
        wxFont(
            wxFontInfo(static_cast<double>(PixelsToPoints(15))).Family(wxFONTFAMILY_SWISS).Bold()));
    art->SetMetric(wxAUI_DOCKART_CAPTION_SIZE, static_cast<int>(30 * gScaleFactor));
    m_Aui.Update();
}

void tsMainFrame::OnTimer(wxTimerEvent&)
{
    RunTick();
    // The views' periodic timers fire on this tick instead of waking the program themselves.
    static_assert(tsMainTick::IntervalMs == kbBeat::BeatMs);
    kbBeat::Lead();
}

void tsMainFrame::ServeWebRemote()
{
    // The toolkit serves it in idle time only, and a flood leaves little of that.
    if (m_WebRemote != nullptr)
    {
        m_WebRemote->ServePending();
    }
}

void tsMainFrame::RunTick()
{
    // First: the web remote's requests must not wait behind the work of a busy tick.
    ServeWebRemote();
    const tsTickDuties duties =
        m_Tick.Tick(m_DisplayOfWindow.Get(), static_cast<int>(wxDisplay::GetCount()));
    if (duties.firstTick)
    {
        OfferLastShow();
        // Started only once the window runs, so nothing at start-up waits on the network.
        if (m_WebRemote == nullptr)
        {
            m_WebRemote =
                tsStartWebRemote(&gSettings, &m_Show->Pool(),
                                 [](const wxString& text, const kbObjectWithProperties* sender)
                                 {
                                     if (gLog != nullptr)
                                     {
                                         gLog->AddMessage(text, sender, false);
                                     }
                                 });
        }
    }
    if (gAutoProgramTimeMs > 0)
    {
        gAutoProgramTimeMs -= tsMainTick::IntervalMs;
    }
    m_QzLink.Age(duties.elapsedMs);
    tsVEKNodeComparison::TickProgramAllWindow(duties.elapsedMs);
    static_cast<tsControlPanel*>(m_ControlPanel)->Tick(duties.elapsedMs);
    if (m_RdmActivityMs > 0)
    {
        m_RdmActivityMs -= duties.elapsedMs; // stops at or below 0: no wrap in a long run
    }
    static_cast<tsToolBar*>(m_ToolBar)->AnimateTools(tsMainTick::IntervalMs);
    m_Psn.Age(duties.elapsedMs);
    if (m_SacnDetection != nullptr)
    {
        m_SacnDetection->OnTimer(duties.elapsedMs);
    }
    // Every object of the pool but the sleeping universes, in pool order.
    m_PoolTicker.SetPool(&m_Show->Pool());
    m_InObjectTicks = true;
    m_PoolTicker.Tick(duties.elapsedMs);
    m_InObjectTicks = false;
    m_TickNetworkItems.reset();
    if (duties.reapplyDockArt)
    {
        ApplyDockArt();
    }
    if (duties.everySecond)
    {
        m_Network.SendArtPoll(*gBroadcastAddresses.Snapshot());
        m_Network.Maker()->SendPoll();
        EnableProgramTool();
        if (!m_StartSizeChecked)
        {
            m_StartSizeChecked = true;
            FillScreenUnlessMaximized();
        }
        if (m_RdmStateShown != gRdmEnabled)
        {
            UpdateTitle();
            m_RdmStateShown = gRdmEnabled;
            EnableRdmDiscoveryTools();
        }
        UpdateRdmActivityTool();
        ProcessClosedDialog();
        static_cast<tsToolBar*>(m_ToolBar)->UpdateLayoutIfNeeded();
        RefreshNetworkInterfaces();
    }
    if (duties.everyFiveSeconds)
    {
        m_QzLink.RunPass();
        const wxString descriptors = m_DescriptorWatch.Check(
            platform::OpenDescriptorCount(), platform::CurrentDescriptorLimit().soft);
        if (!descriptors.empty() && m_Log != nullptr)
        {
            m_Log->AddMessage(descriptors, nullptr, true);
        }
        m_Network.Maker()->SendVlanList();
        m_Network.Maker()->SendUniverseList();
        // With SaveRDMMatch on, remembered matches link again to their devices.
        m_RdmWatch.SetPool(&m_Show->Pool());
        m_RdmWatch.Run();
        // Every item that speaks the maker's protocol is asked for its port status.
        for (kbObjectWithProperties* object : m_Show->NetworkItems().GetObjects())
        {
            if (auto* node = dynamic_cast<tsVEKNode*>(object))
            {
                node->RequestPortStatus();
            }
        }
    }
}

void tsMainFrame::HandleUniverseRequest(int number, int type)
{
    if (gNetworkInputSuspended)
    {
        // The next packet after the resumption asks again.
        m_ReceiverEvents.RequestHandled(number, type);
        return;
    }
    // A refused number (outside the type's range, or past the limit of universes from the
    // network) stays marked as asked, so its packets post no further request; a made
    // universe is found by the next packet.
    if (tsUniverse::FindOrCreateFromNetwork(number, type) != nullptr)
    {
        m_ReceiverEvents.RequestHandled(number, type);
    }
}

void tsMainFrame::OnRequestUniverse(tsRequestUniverseEvent& event)
{
    if (event.GetUniverse() >= 0)
    {
        HandleUniverseRequest(event.GetUniverse(), event.GetUniverseType());
        return;
    }
    TakeUniverseRequests();
}

void tsMainFrame::TakeUniverseRequests()
{
    // The receive threads' queue, a slice at a time: between slices the toolkit serves the
    // web remote and the window, however many universe numbers a flood brings. The next
    // slice waits for a timer, not a posted event: posted events are all handled before the
    // main loop looks at its sockets again, so a chain of them would keep the web remote
    // waiting for the whole flood. And the timer is started only once the toolkit was idle:
    // idle time comes last, after timers and painting, and a timer due at once after every
    // slice left none, so that the web remote's socket events and every posted notice
    // waited until the flood was over.
    constexpr std::size_t Slice = 8;
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto requests = m_ReceiverEvents.TakeRequests(Slice);
        for (const auto& [type, number] : requests)
        {
            HandleUniverseRequest(static_cast<int>(number), type);
        }
        if (requests.size() < Slice)
        {
            return;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(5))
        {
            ServeWebRemote();
            CallAfter([this] { m_RequestSliceTimer.StartOnce(1); });
            return;
        }
    }
}

void tsMainFrame::OnArtPollReply(tsArtPollReplyEvent& event)
{
    if (gNetworkInputSuspended)
    {
        return;
    }
    // Refreshes the item that sent it, or makes, places and pools a new one.
    tsNetworkItemLookup::ProcessArtPollReply(&m_Show->Pool(), event.GetSender(), event.GetReply());
}

void tsMainFrame::OnClose(wxCloseEvent& event)
{
    if (m_Closing != 0)
    {
        return;
    }
    m_Closing = 1;
    const bool wasRunning = PauseMainTimer();
    if (event.CanVeto() && !m_ShowCommands.ConfirmClose())
    {
        event.Veto();
        ResumeMainTimer(wasRunning);
        m_Closing = 0;
        return;
    }
    m_Show->Pool().RemoveAllReferences();
    if (m_Config != nullptr)
    {
        m_Config->Write("LastShow", m_Show->Path());
        tsSettings::FlushStore(*m_Config);
    }
    SuspendNetworkInput(true);
    static_cast<tsFilterTree*>(m_ResourceTree)->SetPool(nullptr);
    static_cast<tsControlPanel*>(m_ControlPanel)->DetachPool();
    // Tab panels, docked or in floating frames, let go of the document before it goes: each
    // view would drop its objects one by one (a search of its lists per object) and rebuild
    // at every batch's end.
    for (wxWindow* child : GetChildren())
    {
        if (child->GetName() == "frame")
        {
            for (wxWindow* inner : child->GetChildren())
            {
                if (auto* panel = dynamic_cast<tsTabPanel*>(inner))
                {
                    panel->DetachPages();
                }
            }
        }
        if (auto* panel = dynamic_cast<tsTabPanel*>(child))
        {
            panel->DetachPages();
        }
    }
    ClearShow(m_CloseEndsProgram ? tsShowClear::Ending::Program : tsShowClear::Ending::Show);
    EndWorkers();
    if (gPSNController != nullptr)
    {
        gPSNController->Stop();
    }
    // Stop wakes each blocked receive, so the close never waits for traffic.
    m_Network.StopThreads();
    m_Show->Pool().RemoveAllReferences();
    if (m_SettingsDialog != nullptr)
    {
        m_SettingsDialog->StoreAll();
    }
    m_Aui.UnInit();
    Destroy();
}

void tsMainFrame::SuspendNetworkInput(bool suspend)
{
    // The show is being replaced or merged: the web remote answers "busy" meanwhile.
    if (m_WebRemote != nullptr)
    {
        m_WebRemote->GetController().SetBusy(suspend);
    }
    if (suspend)
    {
        gNetworkInputSuspended = true;
        m_Timer.Stop();
        m_Network.Suspend(true);
        if (m_FileUploader != nullptr)
        {
            m_FileUploader->SetPaused(true);
        }
        if (gSettings.EnablePSN.Get() && gPSNController != nullptr)
        {
            gPSNController->SetReceivePaused(true);
        }
        if (gUniverseTimer != nullptr)
        {
            gUniverseTimer->SetPaused(true);
        }
        return;
    }
    // The show may have room again: refused universes may ask once more.
    m_ReceiverEvents.ForgetRequests();
    m_Network.Suspend(false);
    if (m_FileUploader != nullptr)
    {
        m_FileUploader->SetPaused(false);
    }
    if (gSettings.EnablePSN.Get() && gPSNController != nullptr)
    {
        gPSNController->SetReceivePaused(false);
    }
    if (gUniverseTimer != nullptr)
    {
        gUniverseTimer->SetPaused(false);
    }
    // After a failed start the timer never runs (its ticks would reach closed sockets).
    if (m_NetworkStarted)
    {
        m_Timer.Start(tsMainTick::IntervalMs, wxTIMER_CONTINUOUS);
    }
    gNetworkInputSuspended = false;
}

void tsMainFrame::ClearShow(tsShowClear::Ending ending)
{
    m_Show->Pool().DeselectAll(true);
    UnmatchAllRdmDevices(&m_Show->Pool());
    m_Show->Undo().Clear();
    // The lists drop their members before the objects go (the removals below send nothing).
    for (tsSingleTypeList* list : {&m_Show->Universes(), &m_Show->NetworkItems()})
    {
        if (list != nullptr)
        {
            list->Clear();
        }
    }
    if (gPSNController != nullptr)
    {
        gPSNController->OnPoolCleared(); // the trackers go with the pool's objects below
    }
    DebugPrint("All Cleared\n");
    if (m_NodeDispatcher != nullptr)
    {
        m_NodeDispatcher->Detach(); // its known list goes with the items; refilled below
    }

    if (tsAcnSocket* acn = m_Network.Acn())
    {
        // The groups go at once, the latest joined first, before each universe would leave
        // its own in the order they were joined (a walk of all the others for each).
        std::vector<std::uint32_t> groups;
        for (kbObjectWithProperties* object : m_Show->Pool().GetObjectsOfKind("Universe"))
        {
            const auto* universe = dynamic_cast<const tsUniverse*>(object);
            // What the universe itself leaves as it goes.
            if (universe != nullptr && !universe->IsViewUniverse() &&
                universe->ReceiveKeyType() == tsUniverseTypes::Sacn)
            {
                groups.push_back(universe->ReceiveKeyNumber());
            }
        }
        acn->LeaveUniverses(groups);
    }
    tsShowClear::DeleteObjects(m_Show->Pool(), ending);
    if (m_NodeDispatcher != nullptr)
    {
        m_NodeDispatcher->Attach(&m_Show->Pool());
    }
    if (gFixtureLibrary != nullptr)
    {
        // The fixture control panel holds library fixtures and parameters by pointer.
        if (m_ControlPanel != nullptr)
        {
            static_cast<tsControlPanel*>(m_ControlPanel)->ForgetLibrary();
        }
        gFixtureLibrary->ClearFixtures();
    }
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        bar->ShowAllTools();
    }
}

void tsMainFrame::UpdateToolBarLayout()
{
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        bar->UpdateLayoutIfNeeded();
    }
}

bool tsMainFrame::PauseMainTimer()
{
    return tsTimerPause::Pause(m_Timer);
}

void tsMainFrame::ResumeMainTimer(bool run)
{
    tsTimerPause::Resume(m_Timer, run);
}

void tsMainFrame::OfferLastShow()
{
    if (tsShowFile::NeedsFileName(m_LastShowPath))
    {
        // Building the built-in layout again when construction's is untouched would only
        // cost the start a second set of panes and pages.
        const bool layoutFile =
            !gSettings.DefaultLayoutLocation.empty() && gSettings.UseDefaultLayout.Get();
        if (layoutFile || m_StartUpLayout.tabPanel == nullptr || StampLayout() != m_StartUpLayout)
        {
            ApplyDefaultLayout(LayoutAutomatic);
        }
        else if (auto* book = dynamic_cast<wxAuiNotebook*>(m_StartUpLayout.tabPanel))
        {
            // As a freshly built panel would: the shown page takes the keyboard, so that the
            // window's Alt shortcuts and accelerators work before the first click.
            wxWindow* page = book->GetCurrentPage();
            if (page != nullptr && page->IsShownOnScreen())
            {
                page->SetFocus();
            }
        }
        m_StartUpLayout = {};
        return;
    }
    m_StartUpLayout = {};
    auto* dialog = new tsLoadLastShowDialog(nullptr, LoadLastShowDialogId, m_LastShowPath);
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxSize size = dialog->GetSize();
    dialog->Move(area.GetWidth() / 2 - size.GetWidth() / 2,
                 area.GetHeight() / 2 - size.GetHeight() / 2);
    m_Dialogs.AddDialog(dialog, true);
}

void tsMainFrame::ProcessClosedDialog()
{
    wxWindow* dialog = m_Dialogs.TakeClosedDialog();
    if (dialog == nullptr)
    {
        return;
    }
    const int id = dialog->GetId();
    int answer = 0;
    if (auto* d = dynamic_cast<wxDialog*>(dialog))
    {
        answer = d->GetReturnCode();
    }
    dialog->Destroy();
    if (id == RdmDeviceListOfferId)
    {
        if (answer == wxYES)
        {
            OpenRdmDeviceListPage();
        }
        return;
    }
    if (id == HighlightWarningId)
    {
        if (answer == wxYES)
        {
            tsFixture::HighlightSelectedFixtures();
            ShowHighlight(true);
        }
        return;
    }
    if (id != LoadLastShowDialogId)
    {
        return;
    }
    if (answer == wxYES)
    {
        m_ShowCommands.Load(m_LastShowPath);
    }
    else
    {
        m_LastShowPath.clear();
    }
    // The offered file may be gone: the show file path follows the offer either way.
    SetShowFilePath(answer == wxYES ? m_Show->Path() : m_LastShowPath);
    if (gSettings.UseDefaultLayout.Get() && m_Show->Path().empty())
    {
        ApplyDefaultLayout(LayoutAutomatic);
    }
}

void tsMainFrame::OnNew(wxCommandEvent&)
{
    m_ShowCommands.New();
}

void tsMainFrame::OnOpen(wxCommandEvent&)
{
    m_ShowCommands.Open();
}

void tsMainFrame::OnSave(wxCommandEvent&)
{
    m_ShowCommands.SaveCommand();
}

void tsMainFrame::OnSaveAs(wxCommandEvent&)
{
    m_ShowCommands.SaveAs();
}

void tsMainFrame::OnOpenRecentFile(wxCommandEvent& event)
{
    m_ShowCommands.OpenRecent(
        static_cast<std::size_t>(event.GetId() - tsCommandTable::FirstRecentFileId));
}

void tsMainFrame::OnUpdateNetworkItems(wxCommandEvent&)
{
    if (m_Show->IsReadOnly())
    {
        return;
    }
    // Control held: every setting, not only the changed ones.
    ProgramModifiedNodes(wxGetKeyState(WXK_CONTROL));
}

bool tsMainFrame::CanProgramNetworkItems() const
{
    return !m_Show->IsReadOnly();
}

void tsMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void tsMainFrame::OnPreferences(wxCommandEvent&)
{
    m_SettingsDialog->Centre(wxBOTH);
    m_SettingsDialog->Show(true);
}

void tsMainFrame::OnZoom(wxCommandEvent&)
{
    Maximize(true);
}

void tsMainFrame::OnLoadDefaultLayout(wxCommandEvent&)
{
    ApplyDefaultLayout(LayoutCommand);
}

void tsMainFrame::OnShowPropertyPanel(wxCommandEvent&)
{
    // A grid hidden while the selection changed shows what is selected now.
    if (gPropertyGrid != nullptr)
    {
        gPropertyGrid->ShowCommonProperties();
    }
    ShowPane(m_PropertyGrid);
}

void tsMainFrame::OnShowControlPanel(wxCommandEvent&)
{
    ShowPane(m_ControlPanel);
    static_cast<tsControlPanel*>(m_ControlPanel)->UpdateForSelection();
}

void tsMainFrame::OnShowToolBar(wxCommandEvent&)
{
    ShowPane(m_ToolBar);
}

void tsMainFrame::OnShowLog(wxCommandEvent&)
{
    ShowPane(m_Log);
}

void tsMainFrame::OnShowResourceTree(wxCommandEvent&)
{
    ShowPane(m_ResourceTree);
}

void tsMainFrame::OnShowChatPanel(wxCommandEvent&)
{
    ShowPane(m_ChatPanel);
}

void tsMainFrame::OnSaveLayout(wxCommandEvent&)
{
    AddLayoutDialog(m_Aui, m_Show->Pool());
}

void tsMainFrame::OnLoadLayout(wxCommandEvent& event)
{
    m_LayoutsApplied = ApplyLayoutsWithShortcut(m_Show->Pool(), event.GetId() - 6068, m_Aui);
}
