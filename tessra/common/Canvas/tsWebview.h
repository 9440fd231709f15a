#pragma once
// The web page tab: an address field and a "Load" button above the system's browser control.
// Online devices open their web page in one, the tab wizard makes one, layouts restore them.
// Only web addresses are shown (tsWebAddress); a failed plain address is tried once more
// over the secure scheme. The browser control comes from a module loaded on the first tab
// (tsBrowserModule). User-interface thread only.
#include <memory>

#include <wx/panel.h>

#include "Canvas/tsBrowserControl.h"
#include "TabPanel/tsTabPage.h"

class tsButton;
class wxTextCtrl;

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
    ~tsWebview() override;

    /// The page kind "tsWebview": a layout's tab shows its address and loads on Load or Enter.
    static void RegisterPageKind();

    /// Loads the address with "http://" put in front unless it begins with "http".
    void LoadUrl(const wxString& address);
    void FillTabInfo(tsTabInfo& info) override;

    wxTextCtrl* GetAddressField() const { return m_Address; }
    /// Null when the system has no browser control or its module could not be loaded.
    tsBrowserControl* GetBrowser() const { return m_Browser.get(); }
    /// The last address handed to the browser control (after the rules), empty before.
    const wxString& GetRequestedAddress() const { return m_Requested; }

    void OnLoad(wxCommandEvent& event);
    /// The browser control's reports: a page loaded, a failed load (cancelled: replaced by
    /// a new load), and whether it may go to an address.
    void OnLoaded(const wxString& url);
    void OnError(const wxString& url, bool cancelled);
    bool OnNavigating(const wxString& url) const;

private:
    /// Hands the address to the browser control when it may be shown.
    void Navigate(const wxString& address);

    std::unique_ptr<tsBrowserControl> m_Browser;
    wxTextCtrl* m_Address = nullptr;
    tsButton* m_Load = nullptr;
    wxString m_Requested;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsWebview);
};
