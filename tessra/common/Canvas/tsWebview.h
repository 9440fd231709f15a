#pragma once
// The web page tab: an address field and a "Load" button above the system's browser control.
// Online devices open their web page in one, the tab wizard makes one, layouts restore them.
// Only web addresses are shown (tsWebAddress); a failed plain address is tried once more
// over the secure scheme. User-interface thread only.
#include <wx/panel.h>

#include "TabPanel/tsTabPage.h"

class tsButton;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

class tsWebview : public wxPanel, public tsTabPage
{
public:
    static constexpr int AddressId = 6000;
    static constexpr int LoadId = 6001;

    /// For run-time class information only; makes no window.
    tsWebview() = default;
    /// Shows the address in the field; with loadNow it is loaded as it stands (when it is a
    /// web address), else it waits for Load or Enter.
    tsWebview(wxWindow* parent, wxWindowID id, const wxString& address, const wxString& name,
              bool loadNow = true);

    /// The page kind "tsWebview": a layout's tab shows its address and loads on Load or Enter.
    static void RegisterPageKind();

    /// Loads the address with "http://" put in front unless it begins with "http".
    void LoadUrl(const wxString& address);
    void FillTabInfo(tsTabInfo& info) override;

    wxTextCtrl* GetAddressField() const { return m_Address; }
    /// Null when the system has no browser control.
    wxWebView* GetWebView() const { return m_WebView; }
    /// The last address handed to the browser control (after the rules), empty before.
    const wxString& GetRequestedAddress() const { return m_Requested; }

    void OnLoad(wxCommandEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnError(wxWebViewEvent& event);

private:
    void OnNavigating(wxWebViewEvent& event);
    /// Hands the address to the browser control when it may be shown.
    void Navigate(const wxString& address);

    wxWebView* m_WebView = nullptr;
    wxTextCtrl* m_Address = nullptr;
    tsButton* m_Load = nullptr;
    wxString m_Requested;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsWebview);
};
