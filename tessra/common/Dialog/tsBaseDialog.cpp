#include "Dialog/tsBaseDialog.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "Theme/tsDrawingResources.h"

tsBaseDialog::tsBaseDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, title, pos, size, style, name);
}

tsBaseDialog::~tsBaseDialog()
{
    // A dialog never fitted (never shown) still owns its sizer.
    if (m_MainSizer != nullptr && GetSizer() != m_MainSizer)
    {
        delete m_MainSizer;
    }
}

bool tsBaseDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    if (!wxDialog::Create(parent, id, title, pos, size, style, name))
    {
        return false;
    }
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // The inverse of the main window: black text on the application's grey.
    m_Panel->SetBackgroundColour(::GetTextColour());
    m_Panel->SetForegroundColour(::GetBackgroundColour());
    m_MainSizer = new wxBoxSizer(wxVERTICAL);
    m_MainSizer->Add(m_Panel, 1, wxEXPAND, 0);
    return true;
}

void tsBaseDialog::FitDialog()
{
    // Already installed: SetSizer would delete the sizer it is given.
    if (GetSizer() != m_MainSizer)
    {
        SetSizer(m_MainSizer, true);
    }
    m_MainSizer->Fit(this);
    m_MainSizer->SetSizeHints(this);
}

bool tsBaseDialog::SendIdleEvents(wxIdleEvent& event)
{
    return IsShown() && wxDialog::SendIdleEvents(event);
}
