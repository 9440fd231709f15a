/*
 * Builds the updater's window and turns its tool, key and timer events into work for the
 * kbUpdateSocket. Handlers take their devices from gDevicePool, which the list displays too, put
 * any question to the user and then call the socket; the status line is polled from it in idle
 * time. The pool is created before the list that shows it, and on destruction the list is detached
 * and the socket released before the pool goes. The first scan starts with the window unless there
 * are several usable interfaces; then it waits for the user's choice.
 */
#include "NetworkUpdate/kbFlashwickFrame.h"

#include <wx/app.h>
#include <wx/aui/dockart.h>
#include <wx/bmpbndl.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterList.h"
#include "NetworkUpdate/kbFileChooser.h"
#include "NetworkUpdate/kbMacAndSerialDialog.h"
#include "NetworkUpdate/kbNICSelectionDialog.h"
#include "NetworkUpdate/kbUpdateDevice.h"
#include "NetworkUpdate/kbUpdateSocket.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Update/kbIpSettingsDialog.h"

kbFlashwickFrame* gUpdateFrame = nullptr;

namespace
{
// The six tool images, drawn for this program: scan, update, exit, set IP, identify, interface.
const char* const kToolSvg[6] = {
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="13" cy="13" r="8" fill="none" stroke="#2a6" stroke-width="3"/><path d="M19 19l8 8" stroke="#2a6" stroke-width="4"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><path d="M16 3v18M8 13l8 8 8-8" fill="none" stroke="#26c" stroke-width="4"/><rect x="5" y="25" width="22" height="4" fill="#26c"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><path d="M7 7l18 18M25 7L7 25" stroke="#c33" stroke-width="5"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect x="3" y="9" width="26" height="14" rx="3" fill="none" stroke="#888" stroke-width="3"/><circle cx="10" cy="16" r="2" fill="#888"/><circle cx="16" cy="16" r="2" fill="#888"/><circle cx="22" cy="16" r="2" fill="#888"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="14" r="9" fill="#fc3"/><rect x="12" y="24" width="8" height="5" fill="#777"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect x="9" y="3" width="14" height="10" fill="#56a"/><path d="M16 13v7M6 20h20M6 20v6M16 20v6M26 20v6" fill="none" stroke="#56a" stroke-width="3"/></svg>)",
};

// The index must be 0 to 5, as it is not checked against kToolSvg. The SVG source lets the bundle
// render other sizes than 32 by 32 without scaling a bitmap.
wxBitmapBundle ToolImage(int index)
{
    return wxBitmapBundle::FromSVG(kToolSvg[index], wxSize(32, 32));
}

// The dialog gives table order (first octet lowest); the socket takes host order.
std::uint32_t HostOrder(std::uint32_t a)
{
    return ((a & 0xFF) << 24) | ((a & 0xFF00) << 8) | ((a >> 8) & 0xFF00) | (a >> 24);
}
} // namespace

kbFlashwickFrame::kbFlashwickFrame()
    : wxFrame(nullptr, wxID_ANY, "Network Firmware Update", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxNO_BORDER),
      m_Timer(this, TimerId)
{
    m_Socket = std::make_unique<kbUpdateSocket>(this);
    m_Socket->RefreshInterfaces();
    // A socket that failed to open is only reported; the window is still built, so later code can
    // rely on m_Socket being set.
    if (!m_Socket->OpenError().empty())
    {
        kbShowMessage(_("socket error"), _("Message"), wxOK | wxCENTRE);
    }
    // A child of this frame, so wxWidgets deletes it with the frame and the destructor does not.
    // It is kept for the whole run and shown again by OnSelectInterface.
    m_NicDialog = new kbNICSelectionDialog(this, _("Select Network Interface"));
    wxTheApp->SetVendorName("VEK lighting");
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    const int widths[2] = {-1, 140};
    SetStatusWidths(2, widths);
    SetSize(1000, 700);
    gUpdateFrame = this;
    SetTitle(GetTitle() + " *INTERN*" + " " + "1.5");
    SetIcons(wxIconBundle(ToolImage(1).GetIcon(wxSize(32, 32))));
    // Must exist before the list below is built over it. The frame owns it through this global and
    // deletes it in the destructor.
    gDevicePool = new kbPool();

    m_Manager.SetManagedWindow(this);
    m_Manager.SetFlags(m_Manager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE |
                       wxAUI_MGR_TRANSPARENT_DRAG);
    wxAuiDockArt* art = m_Manager.GetArtProvider();
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, *wxBLACK);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, wxColour(0, 0, 74));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, wxColour(0, 0, 74));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, *wxBLACK);
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, wxColour(150, 150, 150));
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, *wxBLACK);

    // Read once and kept, so that showing the dialog here and holding back the scan at the end are
    // the same decision. With no usable interface, or just one, there is nothing to choose.
    const bool askInterface = m_NicDialog->UsableCount() > 1;
    if (askInterface)
    {
        // Show does not wait for an answer: the constructor runs on, and the choice arrives later
        // as kbEVT_NIC_SELECTED in OnInterfaceChosen.
        m_NicDialog->Show();
    }
    m_List = new kbFilterList(this, wxID_ANY, gDevicePool, nullptr, _("Devices"));
    kbUpdateDevice::FillImageList(m_List->GetSmallImages());
    {
        // A temporary device serves as the pattern for the columns; it is gone at the end of this
        // block and is not added to the pool here.
        kbUpdateDevice columns;
        m_List->SetColumnsFromObject(&columns);
    }
    m_List->m_List->Sort(0, true);
    m_Manager.AddPane(m_List, wxAuiPaneInfo()
                                  .Name("Devices")
                                  .CenterPane()
                                  .Caption(_("Devices"))
                                  .CaptionVisible(true)
                                  .MinSize(300, 50)
                                  .CloseButton(false)
                                  .PinButton(false));
    // wxAuiManager applies added panes and changed settings only on Update; without it the device
    // list would not be laid out.
    m_Manager.Update();
    Centre(wxBOTH);

    Bind(wxEVT_TIMER, &kbFlashwickFrame::OnTimer, this, TimerId);
    Bind(wxEVT_IDLE, &kbFlashwickFrame::OnIdle, this);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnScan, this, ScanId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnIdentify, this, IdentifyId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnUpdate, this, UpdateId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnSetIp, this, SetIpId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnExit, this, ExitId);
    Bind(wxEVT_MENU, &kbFlashwickFrame::OnScreenRequest, this, ScreenRequestId);
    // Ctrl+U ends here: a handler that does not call Skip stops the event from being passed on.
    Bind(wxEVT_MENU, [](wxCommandEvent&) {}, CtrlUId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnSelectInterface, this, SelectInterfaceId);
    Bind(wxEVT_TOOL, &kbFlashwickFrame::OnMacAndSerial, this, MacAndSerialId);
    Bind(kbEVT_NIC_SELECTED, &kbFlashwickFrame::OnInterfaceChosen, this);

    // OnTimer adds this same TickMs for each event, so its count of milliseconds is right only
    // while both use one constant.
    m_Timer.Start(kbUpdateSocket::TickMs);
    BuildToolBar();
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_CTRL, 'U', CtrlUId);
    // The screen image request has no tool: Ctrl+Shift+S reaches it.
    keys[1].Set(wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ScreenRequestId);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    // The socket calls back with a screen reply and leaves the file question to the window. A
    // cancelled choice comes back as an empty path, and the image is then not written.
    m_Socket->SetScreenSaver(
        [](wxWindow* parent, const kbUpdate::ScreenReplyFields& reply) {
            const wxString path = kbChooseFile(parent, "title", "Bitmap (*bmp)|*bmp", "image.bmp",
                                               true);
            if (!path.empty())
            {
                kbUpdateSocket::SaveScreenImage(reply, path);
            }
        });
    m_Socket->Start();
    // When the interface dialog is open, OnInterfaceChosen starts the first scan instead, after
    // binding the socket to the chosen address.
    if (!askInterface)
    {
        m_Socket->StartScan();
    }
}

// The order matters. The timer stops first, since OnTimer uses both the socket and the pool. The
// list is a child window that is deleted only after this body, so it must let go of the pool now.
// The socket goes before the devices because a run can hold one of them.
kbFlashwickFrame::~kbFlashwickFrame()
{
    m_Timer.Stop();
    if (m_List != nullptr)
    {
        m_List->DetachPool();
    }
    m_Socket.reset();
    if (gDevicePool != nullptr)
    {
        gDevicePool->Clear(true, true, true);
        delete gDevicePool;
        gDevicePool = nullptr;
    }
    // wxAuiManager hooks itself into the managed frame's event handling and has to be taken out
    // before the frame is destroyed.
    m_Manager.UnInit();
    // Cleared only if it still names this window, so a frame created later keeps its entry.
    if (gUpdateFrame == this)
    {
        gUpdateFrame = nullptr;
    }
}

void kbFlashwickFrame::BuildToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_HORZ_LAYOUT |
                                       wxNO_BORDER,
                                   wxID_ANY, "toolbar");
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddTool(ScanId, _("Scan"), ToolImage(0), _("Scan for Devices"));
    bar->AddTool(IdentifyId, _("Identify"), ToolImage(4), _("Identify selected Devices"));
    bar->AddTool(UpdateId, _("Update"), ToolImage(1), _("Flash Firmware"));
    bar->AddTool(SetIpId, _("Set IP"), ToolImage(3), _("Set the IP Address"));
    bar->AddTool(ExitId, _("Exit"), ToolImage(2), _("Close Program"));
    bar->AddTool(MacAndSerialId, _("MAC and Serial"), ToolImage(1),
                 _("Program the MAC address and Serial Nr"));
    bar->AddSeparator();
    bar->AddTool(SelectInterfaceId, _("Select Interface"), ToolImage(5),
                 _("Select the network interface which connects to the devices"));
    bar->Realize();
}

void kbFlashwickFrame::OnIdle(wxIdleEvent& event)
{
    // Skip lets the idle processing of wxWidgets and of other handlers go on; without it this
    // handler would swallow the event.
    event.Skip();
    if (GetStatusBar() == nullptr || !m_Socket)
    {
        return;
    }
    const wxString status = m_Socket->GetStatusText();
    // Idle events come often, so the text is set and logged only when it differs from what the
    // status bar shows. Otherwise each pass would redraw the field and repeat the debug line.
    if (GetStatusBar()->GetStatusText(0) != status)
    {
        SetStatusText(status, 0);
        DebugPrint("Status: " + status + "\n");
    }
    // The pool is tested because the destructor sets the global to null; the count then reads 0.
    const wxString count = wxString::Format(
        _("Devices Found: %d"), gDevicePool != nullptr ? int(gDevicePool->GetCount()) : 0);
    if (GetStatusBar()->GetStatusText(1) != count)
    {
        SetStatusText(count, 1);
        DebugPrint("Status: " + count + "\n");
    }
}

void kbFlashwickFrame::OnTimer(wxTimerEvent&)
{
    m_RefreshMs += kbUpdateSocket::TickMs;
    // Lets the interfaces be read about once a second instead of on each tick: with a tick of 50
    // ms, for example, the sum reaches 1000 on the twentieth event and starts again from 0.
    if (m_RefreshMs > 999)
    {
        m_RefreshMs = 0;
        // When RefreshInterfaces reports true, each device gets a property-changed event although
        // none of its own values was set, so that whatever listens to it can look at it again.
        if (m_Socket->RefreshInterfaces() && gDevicePool != nullptr)
        {
            for (kbObjectWithProperties* device : gDevicePool->GetObjects())
            {
                device->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
            }
        }
    }
}

// A caller has to return at once on true. The test comes before any dialog or change to the list,
// so a refused command leaves everything as it was.
bool kbFlashwickFrame::RefuseWhileBusy()
{
    if (!m_Socket->IsBusy())
    {
        return false;
    }
    kbShowMessage(_(BusyText), _("Message"), wxOK | wxCENTRE);
    return true;
}

// The list is refreshed straight after the pool is emptied so that it does not go on showing rows
// for removed devices. Callers check RefuseWhileBusy first, because a run may hold one of these
// devices.
void kbFlashwickFrame::ClearDevices()
{
    gDevicePool->Clear(true, true, true);
    m_List->RefreshList();
}

void kbFlashwickFrame::OnScan(wxCommandEvent&)
{
    // The run holds a device of the list: the list must not go under it.
    if (RefuseWhileBusy())
    {
        return;
    }
    // An empty list is scanned without a question. Answering no keeps the devices already listed
    // and still starts the scan.
    if (gDevicePool->GetCount() > 0 &&
        kbShowMessage(_("Clear Device List?"), _("Confirm"), wxYES_NO) == wxYES)
    {
        ClearDevices();
    }
    m_Socket->StartScan();
}

void kbFlashwickFrame::OnIdentify(wxCommandEvent&)
{
    m_Socket->SendIdentify(kbUpdate::IdentifyTime);
}

void kbFlashwickFrame::OnUpdate(wxCommandEvent&)
{
    kbObjectWithPropertiesPool selected;
    gDevicePool->GetSelectedObjects(&selected, wxString());
    if (selected.empty())
    {
        kbShowMessage(_("No Device Selected"), _("Flash Firmware"), wxOK | wxCENTRE);
        return;
    }
    // An unreachable device brings a warning, not a refusal: LoadFirmware follows in either case.
    // The break keeps it to one message however many devices are affected.
    for (kbObjectWithProperties* object : selected)
    {
        auto* device = dynamic_cast<kbUpdateDevice*>(object);
        if (device != nullptr && !device->IsReachable())
        {
            kbShowMessage(_("One or more devices probably cannot be updated. Please check the "
                            "IP settings"),
                          _("Warning"), wxOK | wxCENTRE);
            break;
        }
    }
    m_Socket->LoadFirmware();
}

void kbFlashwickFrame::OnSetIp(wxCommandEvent&)
{
    if (RefuseWhileBusy())
    {
        return;
    }
    kbObjectWithPropertiesPool selected;
    gDevicePool->GetSelectedObjects(&selected, wxString());
    if (selected.empty())
    {
        kbShowMessage(_("No Device Selected"), _("Set IP"), wxOK | wxCENTRE);
        return;
    }
    auto* first = dynamic_cast<kbUpdateDevice*>(selected.front());
    // Opened with the configured values of the first selected device, even when several are
    // selected.
    kbIpSettingsDialog dialog(this, wxID_ANY, first->m_ConfiguredAddress, first->m_ConfiguredMask,
                              first->m_ConfiguredGateway, _("Set IP"));
    if (dialog.ShowModal() == wxID_OK)
    {
        // Mode 0 takes no address from the dialog: three zeros are sent, and the checks and the
        // question below do not apply.
        if (dialog.GetMode() == 0)
        {
            m_Socket->SendIpSettings(0, 0, 0);
            return;
        }
        // Converted before the checks because IpAddressesFit, IpSettingsPlan and SendIpSettings
        // work with host order, where the next address is simply the number plus one: 0xC0A80114
        // is followed by 0xC0A80115.
        const std::uint32_t address = HostOrder(dialog.GetIpAddress());
        const std::uint32_t mask = HostOrder(dialog.GetNetworkMask());
        // Address and mask must both be set. The gateway is not tested here, so zero is passed on
        // for it.
        if (address == 0 || mask == 0)
        {
            kbShowMessage(_("Invalid Address"), _("Warning"), wxOK | wxCENTRE);
            return;
        }
        // Refused before the question: a confirmed list that is then not sent would mislead.
        if (!kbUpdateSocket::IpAddressesFit(address))
        {
            return;
        }
        if (selected.size() > 1)
        {
            // Several devices take consecutive addresses: say which gets which first, exactly
            // as they will be sent.
            const wxString text =
                _("Set these addresses?") + "\n" + kbUpdateSocket::IpSettingsPlan(address);
            if (kbShowMessage(text, _("Set IP"), wxYES_NO) != wxYES)
            {
                return;
            }
        }
        m_Socket->SendIpSettings(address, HostOrder(dialog.GetNetworkMask()),
                                 HostOrder(dialog.GetGateway()));
    }
    ClearDevices();
    m_Socket->StartScan();
}

void kbFlashwickFrame::OnExit(wxCommandEvent&)
{
    // Close sends a close event rather than deleting the frame here, so the destructor runs later,
    // outside this tool handler.
    Close();
}

void kbFlashwickFrame::OnScreenRequest(wxCommandEvent&)
{
    // With nothing selected the cast yields null and the request is dropped without a message. A
    // reply is handled by the saver set in the constructor.
    auto* device = dynamic_cast<kbUpdateDevice*>(gDevicePool->GetFirstSelected(wxString()));
    if (device != nullptr)
    {
        m_Socket->SendScreenRequest(device->m_Address);
    }
}

void kbFlashwickFrame::OnSelectInterface(wxCommandEvent&)
{
    m_NicDialog->Show();
}

void kbFlashwickFrame::OnInterfaceChosen(wxCommandEvent&)
{
    // Binding comes first so that the scan runs on the chosen interface. After a start with
    // several interfaces this is the first scan; later it serves each new choice.
    m_Socket->BindToInterface(m_NicDialog->ChosenAddress(), m_NicDialog->ChosenBroadcast());
    m_Socket->StartScan();
}

void kbFlashwickFrame::OnMacAndSerial(wxCommandEvent&)
{
    if (RefuseWhileBusy())
    {
        return;
    }
    auto* device = dynamic_cast<kbUpdateDevice*>(gDevicePool->GetFirstSelected(wxString()));
    if (device == nullptr)
    {
        kbShowMessage(_("No Device selected"), _("Message"), wxOK | wxCENTRE);
        return;
    }
    // Serial numbers are counted per platform: after a device of another platform the proposal
    // goes back to 1. This has to happen before the dialog is built, because its constructor reads
    // gNextSerial.
    if (device->m_PlatformCode != gLastMacPlatform)
    {
        gLastMacPlatform = device->m_PlatformCode;
        gNextSerial = 1;
    }
    kbMacAndSerialDialog dialog(this, wxID_ANY, device->m_PlatformCode,
                                _("Set MAC Address and Serial"));
    if (dialog.ShowModal() == wxID_OK)
    {
        // The accepted serial is kept as the next proposal, so choosing 17 here stores 17. A
        // cancelled dialog leaves the stored number alone, apart from the reset above.
        gNextSerial = dialog.Serial();
        m_Socket->SendMacAndSerial(device, dialog.MacAddress(), dialog.Serial());
    }
}
