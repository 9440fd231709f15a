#include "Panes/tsControlPanelStandIn.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectWithProperties.h"

tsControlPanelStandIn::tsControlPanelStandIn(wxWindow* parent, const wxString& kind)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_kind(kind)
{
    SetBackgroundColour(GetControlBackgroundColour());
    m_text = new wxStaticText(this, wxID_ANY, kind);
    m_text->SetForegroundColour(::GetTextColour());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 0, wxALL, 8);
    SetSizer(sizer);
}

void tsControlPanelStandIn::SetObject(kbObjectWithProperties* object)
{
    m_object = object;
    wxString text = m_kind;
    if (object != nullptr)
    {
        text << ": " << object->GetValueText("Name");
    }
    m_text->SetLabel(text);
}

wxString tsControlPanelStandIn::GetText() const
{
    return m_text->GetLabel();
}
