#pragma once
// The control sub-panel of an object kind whose live controls are not in the program yet:
// it names the kind and the object it was handed. Kept by the control panel like a real one.
#include <wx/panel.h>

class kbObjectWithProperties;
class wxStaticText;

class tsControlPanelStandIn : public wxPanel
{
public:
    tsControlPanelStandIn(wxWindow* parent, const wxString& kind);

    void SetObject(kbObjectWithProperties* object);
    kbObjectWithProperties* GetObject() const { return m_Object; }
    const wxString& GetKind() const { return m_Kind; }
    wxString GetText() const;

private:
    wxString m_Kind;
    kbObjectWithProperties* m_Object = nullptr;
    wxStaticText* m_Text = nullptr;
};
