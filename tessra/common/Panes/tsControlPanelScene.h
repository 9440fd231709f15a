#pragma once
// The control sub-panel of a selected scene: its name, Release and Play, and the fade time in
// whole seconds that both use. Holds the scene by plain pointer; the container tells it when
// the scene goes (ForgetObject). User-interface thread only.
#include <wx/panel.h>

class kbObjectWithProperties;
class tsScene;
class wxSpinCtrl;
class wxStaticText;

class tsControlPanelScene : public wxPanel
{
public:
    static constexpr int ReleaseId = 6000;
    static constexpr int PlayId = 6001;
    static constexpr int FadeTimeId = 6002;
    static constexpr int DefaultFadeSeconds = 5;
    static constexpr int MaxFadeSeconds = 60000;

    /// The empty panel of creation by name: no parent, no controls.
    tsControlPanelScene();
    explicit tsControlPanelScene(wxWindow* parent);

    /// Shows a scene; none keeps the previous one.
    void SetScene(tsScene* scene);
    tsScene* GetScene() const { return m_Scene; }
    /// Drops the scene when it is the one going away.
    void ForgetObject(const wxObject* object);

    void OnPlay(wxCommandEvent& event);
    void OnRelease(wxCommandEvent& event);

    wxString GetTitle() const;
    wxSpinCtrl* GetFadeTime() const { return m_FadeTime; }

private:
    int FadeMs() const;

    tsScene* m_Scene = nullptr;
    wxStaticText* m_Title = nullptr;
    wxSpinCtrl* m_FadeTime = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelScene);
    wxDECLARE_EVENT_TABLE();
};
