/*
 * Controls pan and tilt together through a two-dimensional pad, a slider per axis and three
 * default/release buttons. User input updates m_Pan, m_Tilt and the flags that say which axis is
 * held, then goes to the selected fixtures through SendPanTilt or ApplyActionToPart. In the other
 * direction, ShowControlledValue, ShowValue and UpdateFromFixture read a fixture back into the
 * same fields. Changes to the fields only mark the pad dirty; UpdateReleaseButton brings the
 * labels up to date and requests the repaint, and OnPaint draws the fields. m_Controlled stays set
 * as long as either axis is held.
 */
#include "Panes/tsControlPanelPanTiltParameter.h"

#include <algorithm>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanelFixture.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Theme/tsSlider.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelPanTiltParameter, tsControlPanelParameter);

namespace
{
// The middle of 0 to 255, rounded down. It is where a slider rests while its axis is released and
// is not sent to the fixtures on release.
constexpr int PadCentre = 127;

// Gives the value from the controlled or locked layer. A missing parameter gives -1, and the
// callers take any negative result as an axis that is not held.
int ControlledOrLocked(const tsFixtureParameter* parameter)
{
    return parameter != nullptr
               ? parameter->GetLayerValue(tsParameterLayer::Controlled | tsParameterLayer::Locked)
               : -1;
}
} // namespace

tsControlPanelPanTiltParameter::tsControlPanelPanTiltParameter(wxWindow* parent,
                                                               kbLibFixture* fixture)
    : tsControlPanelParameter(parent, nullptr, nullptr, -2), m_LibFixture(fixture)
{
    m_Name = wxGetTranslation("Pan / Tilt");
    if (fixture != nullptr)
    {
        m_PanParameter = fixture->FindParameter("Pan", false);
        m_FinePan = fixture->FindParameterWithFine("Pan", false);
        m_TiltParameter = fixture->FindParameter("Tilt", false);
        m_FineTilt = fixture->FindParameterWithFine("Tilt", false);
    }
    // The base class knows one primary parameter, so pan stands for the pair; it is null if the
    // fixture has no pan.
    m_Primary = m_PanParameter;
}

bool tsControlPanelPanTiltParameter::IsPanParameter(const kbLibParameter* lib) const
{
    // The null test matters: in a fixture without pan both members can be null, and a parameter
    // without a library entry would otherwise count as pan.
    return lib != nullptr && (lib == m_PanParameter || lib == m_FinePan);
}

bool tsControlPanelPanTiltParameter::IsTiltParameter(const kbLibParameter* lib) const
{
    return lib != nullptr && (lib == m_TiltParameter || lib == m_FineTilt);
}

wxSizer* tsControlPanelPanTiltParameter::CreateControls(wxWindow* parent)
{
    const wxFont font(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const auto scaled = [](int pixels) { return static_cast<int>(pixels * gScaleFactor); };
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    auto* title = new wxStaticText(parent, wxID_STATIC, "Pan / Tilt");
    SetTextForeground(title);
    title->SetFont(font);
    header->Add(title, 0, 0, 0);
    main->Add(header, 0, wxEXPAND | wxTOP | wxLEFT, scaled(5));

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    m_TiltSlider = new tsSlider(parent, TiltSliderId, PadCentre, 0, 255, scaled(25), -1, true);
    middle->Add(m_TiltSlider, 0, wxEXPAND, 0);
    m_Pad = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(scaled(250), scaled(250)),
                        wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // wxAutoBufferedPaintDC in OnPaint requires this style; the handler then has to paint the
    // whole background itself.
    m_Pad->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Bound on the pad itself: the bindings go with the pad or with this control, whichever
    // is destroyed first, so no handler has to be handed back before a rebuild.
    m_Pad->Bind(wxEVT_PAINT, &tsControlPanelPanTiltParameter::OnPaint, this);
    for (const wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
          wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
          wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
          wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
    {
        // The loop variable is a plain wxEventType, so the tag is needed to tell Bind that the
        // handler takes a wxMouseEvent.
        m_Pad->Bind(wxEventTypeTag<wxMouseEvent>(type),
                    &tsControlPanelPanTiltParameter::OnPadMouse, this);
    }
    middle->Add(m_Pad, 1, wxEXPAND | wxALL, scaled(7));
    main->Add(middle, 1, wxEXPAND | wxALL, scaled(5));

    m_PanSlider = new tsSlider(parent, PanSliderId, PadCentre, 0, 255, -1, scaled(25), false);
    main->Add(m_PanSlider, 0, wxEXPAND | wxLEFT, scaled(20));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_Button = new tsCPButton(parent, BothButtonId, wxGetTranslation("P/T Default"));
    m_PanButton = new tsCPButton(parent, PanButtonId, wxGetTranslation("Pan Default"));
    m_TiltButton = new tsCPButton(parent, TiltButtonId, wxGetTranslation("Tilt Default"));
    for (tsCPButton* button : {m_Button, m_PanButton, m_TiltButton})
    {
        // The three buttons share one handler, which tells them apart by id.
        button->Bind(wxEVT_BUTTON, &tsControlPanelPanTiltParameter::ToggleRelease, this);
        buttons->Add(button, 1, wxLEFT, scaled(5));
    }
    main->Add(buttons, 0, wxEXPAND | wxALL, scaled(5));

    m_TiltSlider->Bind(wxEVT_SLIDER, &tsControlPanelPanTiltParameter::OnSliderMoved, this);
    m_PanSlider->Bind(wxEVT_SLIDER, &tsControlPanelPanTiltParameter::OnSliderMoved, this);
    return main;
}

void tsControlPanelPanTiltParameter::OnPadMouse(wxMouseEvent& event)
{
    // Left button down covers both a click and a drag. Everything else, including the release of
    // the button, is passed on.
    if (!event.LeftIsDown() || m_Pad == nullptr)
    {
        event.Skip();
        return;
    }
    const wxSize size = m_Pad->GetClientSize();
    // A pad not yet laid out has no size, and the scaling below would divide by zero.
    if (size.x <= 0 || size.y <= 0)
    {
        return;
    }
    const wxPoint at = event.GetPosition();
    // Scales the position to 0 to 255 and drops the fraction: on a pad 250 wide, x = 125 gives
    // 127.5 and so 127. Clamping keeps a position outside the pad within range.
    m_Pan = std::clamp(static_cast<int>(static_cast<double>(at.x) / size.x * 255.0), 0, 255);
    m_Tilt = std::clamp(static_cast<int>(static_cast<double>(at.y) / size.y * 255.0), 0, 255);
    m_Controlled = m_PanFlag = m_TiltFlag = true;
    m_PanSlider->SetValue(m_Pan);
    m_TiltSlider->SetValue(m_Tilt);
    SendPanTilt(m_Pan, m_Tilt);
    m_PadDirty = true;
}

void tsControlPanelPanTiltParameter::OnSliderMoved(wxCommandEvent& event)
{
    m_Controlled = true;
    m_PadDirty = true;
    if (event.GetId() == PanSliderId)
    {
        m_PanFlag = true;
    }
    else if (event.GetId() == TiltSliderId)
    {
        m_TiltFlag = true;
    }
    // Both axes are read again from the sliders, since ShowValue may have left -1 in a field whose
    // channel could not be read.
    m_Pan = m_PanSlider->m_Value;
    m_Tilt = m_TiltSlider->m_Value;
    SendPanTilt(m_Pan, m_Tilt);
}

void tsControlPanelPanTiltParameter::ToggleRelease(wxCommandEvent& event)
{
    int part = -1;
    bool controlled = false;
    // Picks the axes and whether they are held now. The common button goes by m_Controlled, so
    // with only pan held it releases both instead of setting defaults.
    switch (event.GetId())
    {
    case BothButtonId:
        part = PartBoth;
        controlled = m_Controlled;
        break;
    case PanButtonId:
        part = PartPan;
        controlled = m_PanFlag;
        break;
    case TiltButtonId:
        part = PartTilt;
        controlled = m_TiltFlag;
        break;
    default:
        return;
    }
    if (controlled)
    {
        // The display is changed first, then the same part is applied to the selected fixtures.
        ReleasePart(part);
        ApplyActionToPart(ActionRelease, part);
    }
    else
    {
        ShowDefaultPart(part);
        ApplyActionToPart(ActionDefault, part);
    }
}

void tsControlPanelPanTiltParameter::ReleasePart(int part)
{
    if (part == PartBoth || part == PartPan)
    {
        m_PanFlag = false;
        m_Pan = PadCentre;
        // The sliders are null until CreateControls has run, and the state may be changed before
        // that.
        if (m_PanSlider != nullptr)
        {
            m_PanSlider->SetValue(m_Pan);
        }
    }
    if (part == PartBoth || part == PartTilt)
    {
        m_TiltFlag = false;
        m_Tilt = PadCentre;
        if (m_TiltSlider != nullptr)
        {
            m_TiltSlider->SetValue(m_Tilt);
        }
    }
    // Releasing one axis must not end control of the other: with tilt still held, releasing pan
    // leaves m_Controlled set.
    if (!m_PanFlag && !m_TiltFlag)
    {
        m_Controlled = false;
    }
    m_PadDirty = true;
}

void tsControlPanelPanTiltParameter::ShowDefaultPart(int part)
{
    // A default of -1 means that there is none; that axis then keeps its value and flag.
    if ((part == PartBoth || part == PartTilt) && m_TiltParameter != nullptr &&
        m_TiltParameter->GetDefault() != -1)
    {
        m_Controlled = m_TiltFlag = true;
        m_Tilt = m_TiltParameter->GetDefault();
        if (m_TiltSlider != nullptr)
        {
            m_TiltSlider->SetValue(m_Tilt);
        }
    }
    if ((part == PartBoth || part == PartPan) && m_PanParameter != nullptr &&
        m_PanParameter->GetDefault() != -1)
    {
        m_Controlled = m_PanFlag = true;
        m_Pan = m_PanParameter->GetDefault();
        if (m_PanSlider != nullptr)
        {
            m_PanSlider->SetValue(m_Pan);
        }
    }
    m_PadDirty = true;
}

void tsControlPanelPanTiltParameter::ShowHighlightPart(int part)
{
    // Works like ShowDefaultPart but with the highlight values, where -1 again means none.
    if ((part == PartBoth || part == PartTilt) && m_TiltParameter != nullptr &&
        m_TiltParameter->GetHighlight() != -1)
    {
        m_Controlled = m_TiltFlag = true;
        m_Tilt = m_TiltParameter->GetHighlight();
        if (m_TiltSlider != nullptr)
        {
            m_TiltSlider->SetValue(m_Tilt);
        }
    }
    if ((part == PartBoth || part == PartPan) && m_PanParameter != nullptr &&
        m_PanParameter->GetHighlight() != -1)
    {
        m_Controlled = m_PanFlag = true;
        m_Pan = m_PanParameter->GetHighlight();
        if (m_PanSlider != nullptr)
        {
            m_PanSlider->SetValue(m_Pan);
        }
    }
    m_PadDirty = true;
}

void tsControlPanelPanTiltParameter::ShowReleased()
{
    ReleasePart(PartBoth);
}

void tsControlPanelPanTiltParameter::ShowDefaultValue()
{
    ShowDefaultPart(PartBoth);
}

void tsControlPanelPanTiltParameter::ShowHighlightValue()
{
    ShowHighlightPart(PartBoth);
}

void tsControlPanelPanTiltParameter::ShowInvertedDefaultValue()
{
    if (m_PanParameter != nullptr && m_PanParameter->GetDefault() != -1)
    {
        m_Controlled = m_PanFlag = true;
        // Mirrors the default within 0 to 255: a default of 0 gives 255, and 127 gives 128.
        m_Pan = 255 - m_PanParameter->GetDefault();
        if (m_PanSlider != nullptr)
        {
            m_PanSlider->SetValue(m_Pan);
        }
    }
    if (m_TiltParameter != nullptr && m_TiltParameter->GetDefault() != -1)
    {
        m_Controlled = m_TiltFlag = true;
        m_Tilt = 255 - m_TiltParameter->GetDefault();
        if (m_TiltSlider != nullptr)
        {
            m_TiltSlider->SetValue(m_Tilt);
        }
    }
    m_PadDirty = true;
}

// The value argument is ignored, as one number cannot describe two axes; both are read from the
// panel's fixture. Without a panel or a fixture the display stays as it is.
void tsControlPanelPanTiltParameter::ShowControlledValue(int, tsControlPanelFixture* panel)
{
    tsFixture* fixture = panel != nullptr ? panel->GetFixture() : nullptr;
    if (fixture == nullptr)
    {
        return;
    }
    const int pan = ControlledOrLocked(fixture->FindParameterByName("Pan"));
    const int tilt = ControlledOrLocked(fixture->FindParameterByName("Tilt"));
    if (pan >= 0)
    {
        m_Pan = pan;
        m_Controlled = m_PanFlag = true;
        // The flags are now set, so a remembered state of 0 is sure to differ, and the next
        // UpdateReleaseButton writes the labels and refreshes the sliders even if the axis was
        // already held.
        m_ShownState = 0;
        m_ShownPan = 0;
        if (m_PanSlider != nullptr)
        {
            m_PanSlider->SetValue(pan);
        }
    }
    else
    {
        // If this clears m_Controlled because tilt is not held either, the tilt branch below sets
        // it again when it finds a value.
        ReleasePart(PartPan);
    }
    if (tilt >= 0)
    {
        m_Tilt = tilt;
        m_Controlled = m_TiltFlag = true;
        m_ShownState = 0;
        m_ShownTilt = 0;
        if (m_TiltSlider != nullptr)
        {
            m_TiltSlider->SetValue(tilt);
        }
    }
    else
    {
        ReleasePart(PartTilt);
    }
    m_PadDirty = true;
}

void tsControlPanelPanTiltParameter::ShowValue(int, tsControlPanelFixture* panel)
{
    tsFixture* fixture = panel != nullptr ? panel->GetFixture() : nullptr;
    if (fixture == nullptr)
    {
        return;
    }
    const tsFixtureParameter* pan = fixture->FindParameterByName("Pan");
    const tsFixtureParameter* tilt = fixture->FindParameterByName("Tilt");
    m_Pan = pan != nullptr ? pan->ReadPatchedChannel(true) : -1;
    m_Tilt = tilt != nullptr ? tilt->ReadPatchedChannel(true) : -1;
    // An unreadable channel (-1) leaves its slider where it is and draws no line.
    if (m_Pan >= 0 && m_PanSlider != nullptr)
    {
        m_PanSlider->SetValue(m_Pan);
    }
    if (m_Tilt >= 0 && m_TiltSlider != nullptr)
    {
        m_TiltSlider->SetValue(m_Tilt);
    }
    // Lets OnPaint draw the lines although neither axis is held.
    m_Live = true;
    m_PadDirty = true;
    UpdateReleaseButton(true);
}

void tsControlPanelPanTiltParameter::UpdateFromFixture(tsFixture* fixture,
                                                       tsControlPanelFixture* panel)
{
    const int pan =
        fixture != nullptr ? ControlledOrLocked(fixture->FindParameterByLibParameter(m_PanParameter))
                           : -1;
    const int tilt = fixture != nullptr ? ControlledOrLocked(fixture->FindParameterByLibParameter(
                                              m_TiltParameter))
                                        : -1;
    // One held axis is enough to go on; ShowControlledValue then releases the other by itself.
    if (pan < 0 && tilt < 0)
    {
        ShowReleased();
    }
    else
    {
        // This reads the values again from the panel's own fixture and not from the argument, so
        // the panel passed in has to be showing that same fixture.
        ShowControlledValue(0, panel);
    }
    UpdateReleaseButton(true);
}

// Compares the flags with the state last shown and touches labels and windows only on a
// difference, so frequent calls cost little and do not flicker. The argument is not used.
void tsControlPanelPanTiltParameter::UpdateReleaseButton(bool)
{
    bool changed = false;
    const int state = m_Controlled ? 1 : 0;
    if (state != m_ShownState)
    {
        m_ShownState = state;
        if (m_Button != nullptr)
        {
            m_Button->SetLabel(wxGetTranslation(m_Controlled ? "P/T Release" : "P/T Default"));
        }
        changed = true;
    }
    const int pan = m_PanFlag ? 1 : 0;
    if (pan != m_ShownPan)
    {
        m_ShownPan = pan;
        if (m_PanButton != nullptr)
        {
            m_PanButton->SetLabel(wxGetTranslation(m_PanFlag ? "Pan Release" : "Pan Default"));
        }
        changed = true;
    }
    const int tilt = m_TiltFlag ? 1 : 0;
    if (tilt != m_ShownTilt)
    {
        m_ShownTilt = tilt;
        if (m_TiltButton != nullptr)
        {
            m_TiltButton->SetLabel(
                wxGetTranslation(m_TiltFlag ? "Tilt Release" : "Tilt Default"));
        }
        changed = true;
    }
    if (changed)
    {
        for (wxWindow* window : {static_cast<wxWindow*>(m_PanSlider),
                                 static_cast<wxWindow*>(m_TiltSlider),
                                 static_cast<wxWindow*>(m_Button),
                                 static_cast<wxWindow*>(m_Pad)})
        {
            if (window != nullptr)
            {
                window->Refresh(false);
            }
        }
    }
    // Covers moves that change a value but no flag, such as dragging an axis already held. The
    // mark is cleared only here, so a change of value needs a call of this method to be drawn.
    if (m_PadDirty)
    {
        if (m_Pad != nullptr)
        {
            m_Pad->Refresh(false);
        }
        m_PadDirty = false;
    }
}

void tsControlPanelPanTiltParameter::OnPaint(wxPaintEvent&)
{
    if (m_Pad == nullptr)
    {
        return;
    }
    // Created before the test below because a paint handler has to make a paint DC even if it
    // draws nothing; on Windows the area would otherwise stay invalid and paint events would keep
    // coming.
    wxAutoBufferedPaintDC dc(m_Pad);
    if (!m_Pad->IsShown())
    {
        return;
    }
    // Declared after dc and so destroyed before it, which lets the drawing reach the buffer before
    // dc copies it to the window.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    wxASSERT_MSG(gc != nullptr, "gc != 0");
    if (gc == nullptr)
    {
        return;
    }
    const wxSize size = m_Pad->GetClientSize();
    const double w = size.x;
    const double h = size.y;
    gc->SetBrush(wxBrush(wxColour(50, 50, 50)));
    gc->SetPen(wxPen(GetDefaultItemColour(), 1));
    gc->DrawRectangle(0, 0, w - 1, h - 1);
    gc->StrokeLine(0, h / 2, w, h / 2);
    gc->StrokeLine(w / 2, 0, w / 2, h);
    // With nothing held and no live values, the empty cross is the whole picture.
    if (!m_Controlled && !m_Live)
    {
        return;
    }
    const wxColour colour = m_Controlled ? wxColour(255, 0, 0) : GetDefaultItemColour();
    gc->SetPen(wxPen(colour, 1));
    gc->SetFont(GetAppFont(10), colour);
    // Keeps the line inside the pad at full value: with a width of 250, 255 would give x = 250,
    // which is limited to 249.
    const double px = std::min(w / 255.0 * m_Pan, w - 1);
    const double py = std::min(h / 255.0 * m_Tilt, h - 1);
    const double margin = 5 * gScaleFactor;
    // Live display draws an axis that is not held as well. The range test leaves out an unreadable
    // channel, stored as -1.
    if ((m_PanFlag || m_Live) && m_Pan >= 0 && m_Pan <= 255)
    {
        gc->StrokeLine(px, 0, px, h);
        gc->DrawText(wxString::Format("Pan: %d", m_Pan), margin, margin);
    }
    if ((m_TiltFlag || m_Live) && m_Tilt >= 0 && m_Tilt <= 255)
    {
        gc->StrokeLine(0, py, w, py);
        gc->DrawText(wxString::Format("Tilt: %d", m_Tilt), margin, 18 * gScaleFactor);
    }
}

void tsControlPanelPanTiltParameter::SendPanTilt(int pan, int tilt)
{
    for (tsFixture* fixture : SelectedFixtures(m_Pool))
    {
        for (const auto& parameter : fixture->GetParameters())
        {
            if (!parameter)
            {
                continue;
            }
            // Matched by library object, so a selected fixture whose parameters belong to other
            // library objects gets no value here. A normal and a fine pan parameter both take the
            // same 0 to 255 value.
            if (IsPanParameter(parameter->GetLibParameter()))
            {
                parameter->SetControlValue(pan, 0);
            }
            else if (IsTiltParameter(parameter->GetLibParameter()))
            {
                parameter->SetControlValue(tilt, 0);
            }
        }
        // Called once per fixture, after both axes have been set.
        fixture->UpdateStatus();
    }
}

void tsControlPanelPanTiltParameter::SendValue(int value)
{
    // A single value goes to both axes: 127 puts pan and tilt at 127.
    SendPanTilt(value, value);
}

void tsControlPanelPanTiltParameter::ApplyAction(int action)
{
    ApplyActionToPart(action, PartBoth);
}

void tsControlPanelPanTiltParameter::ApplyActionToPart(int action, int part)
{
    // Release and default are the only actions handled for pan and tilt; others end here without
    // effect.
    if (action != ActionRelease && action != ActionDefault)
    {
        return;
    }
    const bool pan = part == PartBoth || part == PartPan;
    const bool tilt = part == PartBoth || part == PartTilt;
    ApplyToSelected(
        [this, pan, tilt](const tsFixtureParameter& p)
        {
            const kbLibParameter* lib = p.GetLibParameter();
            // The part chosen by the button limits the match: for PartPan, tilt is false and tilt
            // parameters are left alone.
            return (pan && IsPanParameter(lib)) || (tilt && IsTiltParameter(lib));
        },
        action);
}
