/*
 * Shows one scene's name with buttons that play or release it over a chosen fade time. SetScene
 * stores the pointer and updates the label, and both button handlers pass the fade, converted to
 * milliseconds, to that scene. ForgetObject must run before the scene is destroyed, since the
 * handlers test the pointer only for null.
 */
#include "Panes/tsControlPanelScene.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Theme/tsDrawingResources.h"
#include "TessraObjects/Scenes/tsScene.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelScene, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(tsControlPanelScene, wxPanel)
    EVT_BUTTON(tsControlPanelScene::ReleaseId, tsControlPanelScene::OnRelease)
    EVT_BUTTON(tsControlPanelScene::PlayId, tsControlPanelScene::OnPlay)
wxEND_EVENT_TABLE()
    // clang-format on

    tsControlPanelScene::tsControlPanelScene() = default;

tsControlPanelScene::tsControlPanelScene(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    SetBackgroundColour(GetControlBackgroundColour());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Title = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    // The leading :: picks the free theme function; unqualified, the name would find the window's
    // own GetTextColour.
    m_Title->SetForegroundColour(::GetTextColour());
    m_Title->SetFont(GetAppFont(-1));
    sizer->Add(m_Title, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    sizer->Add(new wxButton(this, ReleaseId, _("Release")), 0, wxALL, 5);
    sizer->Add(new wxButton(this, PlayId, _("Play")), 0, wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_STATIC, "Fade time (in seconds)");
    label->SetForegroundColour(::GetTextColour());
    label->SetFont(GetAppFont(-1));
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_FadeTime = new wxSpinCtrl(this, FadeTimeId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 0, 100, 0, "wxSpinCtrl");
    // Replaces the 0 to 100 range given at construction, and comes before SetValue so the default
    // is checked against the final limits.
    m_FadeTime->SetRange(0, MaxFadeSeconds);
    m_FadeTime->SetValue(DefaultFadeSeconds);
    row->Add(m_FadeTime, 0, wxALL, 5);
    sizer->Add(row, 0, 0, 0);

    SetSizer(sizer);
    Layout();
}

void tsControlPanelScene::SetScene(tsScene* scene)
{
    // A null scene is ignored and the former one stays shown; clearing goes through ForgetObject.
    if (scene == nullptr)
    {
        return;
    }
    m_Scene = scene;
    m_Title->SetLabel(scene->GetValueText("GenericName"));
    // The new name may differ in width, so the centred title is laid out again.
    Layout();
}

void tsControlPanelScene::ForgetObject(const wxObject* object)
{
    // Compares addresses only. The null test keeps a null object from matching a panel that has no
    // scene.
    if (object != nullptr && object == static_cast<const wxObject*>(m_Scene))
    {
        m_Scene = nullptr;
        m_Title->SetLabel(wxEmptyString);
    }
}

wxString tsControlPanelScene::GetTitle() const
{
    return m_Title != nullptr ? m_Title->GetLabel() : wxString();
}

// Whole seconds to milliseconds: a setting of 3 gives 3000, and 0 gives no fade time.
int tsControlPanelScene::FadeMs() const
{
    return m_FadeTime->GetValue() * 1000;
}

void tsControlPanelScene::OnPlay(wxCommandEvent&)
{
    if (m_Scene != nullptr)
    {
        m_Scene->Play(FadeMs());
    }
}

void tsControlPanelScene::OnRelease(wxCommandEvent&)
{
    if (m_Scene != nullptr)
    {
        m_Scene->Release(FadeMs());
    }
}
