#pragma once
// The updater's main window: the tool bar, the device list over gDevicePool and the status
// line. Every tool hands its network work to the update socket. User-interface thread only.
#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/timer.h>

class kbFilterList;
class kbNICSelectionDialog;
class kbUpdateSocket;
class wxCommandEvent;
class wxIdleEvent;

class kbFlashwickFrame : public wxFrame
{
public:
    enum
    {
        TimerId = 6001,
        ScanId = 6003,
        IdentifyId = 6004,
        UpdateId = 6005,
        SetIpId = 6006,
        ExitId = 6007,
        ScreenRequestId = 6008,
        CtrlUId = 6009,
        SelectInterfaceId = 6010,
        MacAndSerialId = 6011,
    };
    static constexpr const char* BusyText =
        "Busy updating. Please wait for the update process to finish!";

    kbFlashwickFrame();
    ~kbFlashwickFrame() override;

    kbUpdateSocket& Socket() { return *m_Socket; }
    kbFilterList* DeviceList() { return m_List; }
    kbNICSelectionDialog* InterfaceDialog() { return m_NicDialog; }

    void OnScan(wxCommandEvent& event);
    void OnIdentify(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnSetIp(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnScreenRequest(wxCommandEvent& event);
    void OnSelectInterface(wxCommandEvent& event);
    void OnMacAndSerial(wxCommandEvent& event);
    void OnInterfaceChosen(wxCommandEvent& event);

private:
    void OnTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    /// Shows the busy message when a run holds a device; true then.
    bool RefuseWhileBusy();
    void ClearDevices();
    void BuildToolBar();

    wxTimer m_Timer;
    wxAuiManager m_Manager;
    std::unique_ptr<kbUpdateSocket> m_Socket;
    kbNICSelectionDialog* m_NicDialog = nullptr;
    kbFilterList* m_List = nullptr;
    int m_RefreshMs = 0;
};

/// The main window while it exists.
extern kbFlashwickFrame* gUpdateFrame;
