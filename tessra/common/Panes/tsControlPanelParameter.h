#pragma once
// The control of one library parameter in the fixture control panel: name, 0..255 slider,
// value line, Default/Release button and, with named ranges, a range choice. Not a window:
// it creates its windows in a parent that owns them, and drives the parameters made from
// its library parameter in every selected fixture of the show it is handed. UI thread only.
#include <functional>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

class kbLibParameter;
class kbPool;
class tsCPButton;
class tsControlPanelFixture;
class tsFixture;
class tsFixtureParameter;
class tsSlider;
class wxChoice;
class wxSizer;
class wxStaticText;
class wxWindow;

class tsControlPanelParameter : public wxEvtHandler
{
public:
    enum ParameterAction : int
    {
        ActionRelease = 0,
        ActionDefault = 2,
        ActionFadeOut = 3,
    };
    static constexpr int ButtonId = 6499;
    static constexpr int ChoiceId = 6500;
    static constexpr int SliderId = 6501;
    static constexpr int FadeOutMs = 5000;

    tsControlPanelParameter();
    /// index -1 names the control "Master <name>", -2 leaves the name, others append " <index>".
    tsControlPanelParameter(wxWindow* parent, kbLibParameter* primary, kbLibParameter* second,
                            int index);
    ~tsControlPanelParameter() override;

    /// The Control key's state as the fade rule reads it; the toolkit's query by default.
    static void SetControlKeyState(std::function<bool()> query);
    static bool IsControlKeyDown();
    /// "ControlFadeTime" x 1000 when "AlwaysFade" and the Control key differ, else 0.
    static int FadeTimeMs();
    /// The selected fixtures of pool, in pool order (none without a pool).
    static std::vector<tsFixture*> SelectedFixtures(kbPool* pool);
    /// The show whose selected fixtures the control drives.
    void SetPool(kbPool* pool) { m_Pool = pool; }
    kbPool* GetPool() const { return m_Pool; }

    virtual wxSizer* CreateControls(wxWindow* parent);
    virtual void ShowDefaultValue();
    virtual void ShowInvertedDefaultValue();
    virtual void ShowHighlightValue();
    virtual void ShowReleased();
    virtual void ShowControlledValue(int value, tsControlPanelFixture* panel);
    virtual void ShowValue(int value, tsControlPanelFixture* panel);
    virtual void UpdateReleaseButton(bool force);
    virtual void UpdateFromFixture(tsFixture* fixture, tsControlPanelFixture* panel);
    virtual void OnSliderMoved(wxCommandEvent& event);
    virtual void OnRangeChosen(wxCommandEvent& event);
    virtual void ToggleRelease(wxCommandEvent& event);
    virtual void SendValue(int value);
    virtual void ApplyAction(int action);

    const wxString& GetName() const { return m_Name; }
    kbLibParameter* GetLibParameter() const { return m_Primary; }
    kbLibParameter* GetSecondParameter() const { return m_Second; }
    int GetValue() const { return m_Value; }
    bool IsControlled() const { return m_Controlled; }
    tsSlider* GetSlider() const { return m_Slider; }
    tsCPButton* GetButton() const { return m_Button; }
    wxChoice* GetRangeChoice() const { return m_RangeChoice; }
    wxStaticText* GetValueText() const { return m_ValueText; }

protected:
    /// Slider, value text and range choice show the value; flags stay.
    void DisplayValue(int value);
    /// Release, Default or FadeOut on one fixture parameter with the given fade.
    static void ApplyToParameter(tsFixtureParameter& parameter, int action, int fadeMs);
    /// Applies the action to every parameter that matches, per selected fixture.
    void ApplyToSelected(const std::function<bool(const tsFixtureParameter&)>& matches,
                         int action) const;
    void SendToSelected(const std::function<bool(const tsFixtureParameter&)>& matches,
                        int value) const;

    wxString m_Name;
    wxStaticText* m_ValueText = nullptr;
    wxChoice* m_RangeChoice = nullptr;
    tsCPButton* m_Button = nullptr;
    tsSlider* m_Slider = nullptr;
    kbPool* m_Pool = nullptr;
    kbLibParameter* m_Primary = nullptr;
    kbLibParameter* m_Second = nullptr;
    int m_Value = 0;
    int m_Index = -2;
    bool m_Controlled = false;
    int m_ShownState = -1; ///< -1: nothing shown yet, so the first update relabels

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelParameter);
};

using tsControlPanelParameterList = std::vector<std::unique_ptr<tsControlPanelParameter>>;
