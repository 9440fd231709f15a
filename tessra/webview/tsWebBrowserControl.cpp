// The module tessra-webview.so: the only code that links the toolkit's web view. The web
// page tab loads it on first use (Canvas/tsBrowserModule.h).
#include <wx/webview.h>
#include <wx/weakref.h>

#include "Canvas/tsBrowserControl.h"
#include "Canvas/tsWebAddress.h"

namespace
{
// An event handler of its own, so that the web view's events stop reaching it once it is
// deleted, even while the web view lives on until its parent goes.
class tsWebBrowserControl final : public wxEvtHandler, public tsBrowserControl
{
public:
    tsWebBrowserControl(wxWebView* view, const tsBrowserEvents& events)
        : m_View(view), m_Events(events)
    {
        view->Bind(wxEVT_WEBVIEW_LOADED, &tsWebBrowserControl::OnLoaded, this);
        view->Bind(wxEVT_WEBVIEW_NAVIGATING, &tsWebBrowserControl::OnNavigating, this);
        view->Bind(wxEVT_WEBVIEW_ERROR, &tsWebBrowserControl::OnError, this);
    }

    wxWindow* GetWindow() const override { return m_View.get(); }

    void LoadURL(const wxString& url) override
    {
        if (m_View)
        {
            m_View->LoadURL(url);
        }
    }

private:
    void OnLoaded(wxWebViewEvent& event)
    {
        if (m_Events.loaded)
        {
            m_Events.loaded(event.GetURL());
        }
    }

    void OnNavigating(wxWebViewEvent& event)
    {
        if (m_Events.navigating && !m_Events.navigating(event.GetURL()))
        {
            event.Veto();
        }
    }

    void OnError(wxWebViewEvent& event)
    {
        if (m_Events.error)
        {
            m_Events.error(event.GetURL(), event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED);
        }
    }

    wxWeakRef<wxWebView> m_View;
    tsBrowserEvents m_Events;
};
} // namespace

extern "C" __attribute__((visibility("default"))) tsBrowserControl*
tsMakeBrowserControl(wxWindow* parent, const tsBrowserEvents* events)
{
    wxWebView* view = wxWebView::New(parent, wxID_ANY, tsWebAddress::StartPage, wxDefaultPosition,
                                     wxDefaultSize, wxASCII_STR(wxWebViewBackendDefault), 0,
                                     "wxWebView");
    if (view == nullptr)
    {
        return nullptr;
    }
    return new tsWebBrowserControl(view, events != nullptr ? *events : tsBrowserEvents{});
}
