/*
 * Builds a one-label panel and rewrites the label from the kind and the object's "Name" value on
 * each SetObject. The text is a snapshot, so a later rename shows only after another call.
 */
#include "Panes/tsControlPanelStandIn.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectWithProperties.h"

tsControlPanelStandIn::tsControlPanelStandIn(wxWindow* parent, const wxString& kind)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_Kind(kind)
{
    SetBackgroundColour(GetControlBackgroundColour());
    m_Text = new wxStaticText(this, wxID_ANY, kind);
    m_Text->SetForegroundColour(::GetTextColour());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Text, 0, wxALL, 8);
    SetSizer(sizer);
}

void tsControlPanelStandIn::SetObject(kbObjectWithProperties* object)
{
    m_Object = object;
    // Null puts the bare kind back; kind "Scene" with an object named "Intro" reads "Scene:
    // Intro".
    wxString text = m_Kind;
    if (object != nullptr)
    {
        text << ": " << object->GetValueText("Name");
    }
    m_Text->SetLabel(text);
}

wxString tsControlPanelStandIn::GetText() const
{
    return m_Text->GetLabel();
}
