#include "Canvas/tsWebview.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Canvas/tsBrowserModule.h"
#include "Canvas/tsWebAddress.h"
#include "Object/kbObject.h"
#include "Settings/tsGlobals.h"
#include "Theme/tsScaleFactor.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "Theme/tsButton.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsWebview, wxPanel);

tsWebview::tsWebview(wxWindow* parent, wxWindowID id, const wxString& address,
                     const wxString& name, bool loadNow)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    const double s = gScaleFactor;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_Address = new wxTextCtrl(this, AddressId, wxString(), wxDefaultPosition,
                               wxSize(-1, static_cast<int>(20 * s)),
                               wxTE_PROCESS_ENTER | wxNO_BORDER, wxDefaultValidator, "text");
    row->Add(m_Address, 1, wxEXPAND | wxALL, 3);
    m_Load = new tsButton(this, LoadId, "Load", static_cast<int>(35 * s),
                          static_cast<int>(20 * s));
    row->Add(m_Load, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 3);
    m_Address->ChangeValue(address);
    column->Add(row, 0, wxEXPAND, 0);
    SetName(name);
    tsBrowserEvents events;
    events.loaded = [this](const wxString& url) { OnLoaded(url); };
    events.navigating = [this](const wxString& url) { return OnNavigating(url); };
    events.error = [this](const wxString& url, bool cancelled) { OnError(url, cancelled); };
    m_Browser = tsBrowserModule::Make(this, events);
    if (m_Browser != nullptr)
    {
        column->Add(m_Browser->GetWindow(), 1, wxEXPAND);
    }
    Bind(wxEVT_BUTTON, &tsWebview::OnLoad, this, LoadId);
    Bind(wxEVT_TEXT_ENTER, &tsWebview::OnLoad, this, AddressId);
    if (loadNow)
    {
        Navigate(address);
    }
    SetSizer(column);
}

tsWebview::~tsWebview()
{
    // Before the browser's window goes with the panel's children: no report may reach a
    // half-destroyed tab.
    m_Browser.reset();
}

void tsWebview::RegisterPageKind()
{
    tsTabPanel::RegisterPageKind(
        tsPageKind::Webview, [](tsTabPanel& panel, const tsTabInfo& info) -> wxWindow*
        {
            // An address from a layout (which may come with someone else's show) is shown,
            // not visited, until the user asks for it.
            return new tsWebview(&panel, wxID_ANY, info.m_Url, info.m_Name, false);
        });
}

void tsWebview::Navigate(const wxString& address)
{
    if (m_Browser == nullptr || !tsWebAddress::MayLoad(address))
    {
        return;
    }
    m_Requested = address;
    m_Browser->LoadURL(address);
}

void tsWebview::LoadUrl(const wxString& address)
{
    Navigate(tsWebAddress::WithScheme(address));
}

void tsWebview::FillTabInfo(tsTabInfo& info)
{
    const wxClassInfo* classInfo = GetClassInfo();
    info.m_PageKind = classInfo != nullptr ? wxString(classInfo->GetClassName()) : wxString();
    info.m_Name = GetName();
    info.m_Url = m_Address->GetValue();
}

void tsWebview::OnLoad(wxCommandEvent&)
{
    LoadUrl(m_Address->GetValue());
}

void tsWebview::OnLoaded(const wxString& url)
{
    m_Address->ChangeValue(url);
}

bool tsWebview::OnNavigating(const wxString& url) const
{
    // Links inside a page may not lead to local files or other schemes either.
    return tsWebAddress::MayLoad(url) || url.StartsWith("about:");
}

void tsWebview::OnError(const wxString& url, bool cancelled)
{
    DebugPrint(url + "\n");
    // A load we replaced ourselves is no failure of that address.
    if (cancelled)
    {
        return;
    }
    if (const std::optional<wxString> retry = tsWebAddress::RetryAddress(url))
    {
        // Not from inside the browser control's own failure report, which drops a new load.
        const wxString address = *retry;
        CallAfter([this, address] { LoadUrl(address); });
    }
}
