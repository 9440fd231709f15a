/*
 * Gives the one-parameter base control a second axis: pan and tilt each have their own value,
 * flag, slider, button and library parameters. The base class's virtual entry points are
 * overridden to serve both axes, while the methods that take a part are told which axis to act on.
 * The windows are reached through plain pointers that start as null.
 */
#pragma once
// The pan/tilt control: a square pad dragged with the left button, a vertical tilt and a
// horizontal pan slider, and P/T, Pan and Tilt Default/Release buttons. Drives the coarse
// and fine pan and tilt parameters of every selected fixture with the same 8-bit value.
#include "Panes/tsControlPanelParameter.h"

class kbLibFixture;
class wxMouseEvent;
class wxPaintEvent;
class wxPanel;

class tsControlPanelPanTiltParameter : public tsControlPanelParameter
{
public:
    // The part arguments below are plain int, so the compiler does not reject other numbers; pass
    // one of these values.
    enum PanTiltPart : int
    {
        PartBoth = 0,
        PartPan = 1,
        PartTilt = 2,
    };
    // These ids continue after the base class's 6499 to 6501 and must stay distinct from them,
    // because handlers such as the base OnSliderMoved compare ids.
    static constexpr int TiltSliderId = 6503;
    static constexpr int PanSliderId = 6504;
    static constexpr int BothButtonId = 6505;
    static constexpr int PanButtonId = 6506;
    static constexpr int TiltButtonId = 6507;

    // The wxWidgets run-time class macro below needs this constructor. It leaves the fixture,
    // parameter and window pointers null.
    tsControlPanelPanTiltParameter() = default;
    tsControlPanelPanTiltParameter(wxWindow* parent, kbLibFixture* fixture);

    wxSizer* CreateControls(wxWindow* parent) override;
    void ShowDefaultValue() override;
    void ShowInvertedDefaultValue() override;
    void ShowHighlightValue() override;
    void ShowReleased() override;
    void ShowControlledValue(int value, tsControlPanelFixture* panel) override;
    void ShowValue(int value, tsControlPanelFixture* panel) override;
    void UpdateReleaseButton(bool force) override;
    void UpdateFromFixture(tsFixture* fixture, tsControlPanelFixture* panel) override;
    void OnSliderMoved(wxCommandEvent& event) override;
    void ToggleRelease(wxCommandEvent& event) override;
    void SendValue(int value) override;
    void ApplyAction(int action) override;

    void OnPadMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void ReleasePart(int part);
    void ShowDefaultPart(int part);
    void ShowHighlightPart(int part);
    void SendPanTilt(int pan, int tilt);
    void ApplyActionToPart(int action, int part);

    // The inherited GetValue and IsControlled are not virtual and read the base class's own
    // fields, so ask these getters for the state of one axis.
    int GetPan() const { return m_Pan; }
    int GetTilt() const { return m_Tilt; }
    bool IsPanControlled() const { return m_PanFlag; }
    bool IsTiltControlled() const { return m_TiltFlag; }
    bool IsLive() const { return m_Live; }
    wxPanel* GetPad() const { return m_Pad; }
    tsSlider* GetPanSlider() const { return m_PanSlider; }
    tsSlider* GetTiltSlider() const { return m_TiltSlider; }
    tsCPButton* GetPanButton() const { return m_PanButton; }
    tsCPButton* GetTiltButton() const { return m_TiltButton; }

private:
    bool IsPanParameter(const kbLibParameter* lib) const;
    bool IsTiltParameter(const kbLibParameter* lib) const;

    // The start value 32767 does not fit in 8 bits, so these two fields are not on the base
    // class's 0..255 scale.
    int m_Pan = 32767;
    int m_Tilt = 32767;
    kbLibFixture* m_LibFixture = nullptr;
    kbLibParameter* m_PanParameter = nullptr;
    kbLibParameter* m_FinePan = nullptr;
    kbLibParameter* m_TiltParameter = nullptr;
    kbLibParameter* m_FineTilt = nullptr;
    wxPanel* m_Pad = nullptr;
    tsSlider* m_PanSlider = nullptr;
    tsSlider* m_TiltSlider = nullptr;
    tsCPButton* m_PanButton = nullptr;
    tsCPButton* m_TiltButton = nullptr;
    bool m_PanFlag = false;
    bool m_TiltFlag = false;
    int m_ShownPan = -1;
    int m_ShownTilt = -1;
    bool m_Live = false;
    bool m_PadDirty = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelPanTiltParameter);
};
