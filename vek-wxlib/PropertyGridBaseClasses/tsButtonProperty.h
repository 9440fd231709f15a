#pragma once
// A grid text cell with a button (empty text) through which a property opens its own editing
// dialog: the button calls the owning property's OnButtonClicked. The owner is not owned; the
// grid owns the cell. GUI thread only.
#include <wx/propgrid/props.h>

class kbProperty;

class tsButtonProperty : public wxStringProperty
{
public:
    tsButtonProperty(kbProperty* owner, const wxString& label, const wxString& name);

    const wxPGEditor* DoGetEditorClass() const override;
    /// A button click goes to the owner; every event answers true.
    bool OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event) override;

    kbProperty* m_Owner = nullptr;
};
