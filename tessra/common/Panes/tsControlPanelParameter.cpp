/*
 * Shows one library parameter as a slider, text, button and optional range list, and carries user
 * input to the selected fixtures. Input handlers first update m_Value and m_Controlled, then call
 * the virtual SendValue or ApplyAction, which pick the matching fixture parameters and write to
 * them. In the other direction UpdateFromFixture reads a fixture and calls the Show methods, which
 * change only this control. The button label and text colour follow m_Controlled only when
 * UpdateReleaseButton runs, so it has to come after the state change.
 */
#include "Panes/tsControlPanelParameter.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Theme/tsSlider.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelParameter, wxEvtHandler);

namespace
{
// A function-local static is built on first use, so the query can be set even while other static
// objects are still being initialised. One query serves all controls.
std::function<bool()>& ControlKeyQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

void tsControlPanelParameter::SetControlKeyState(std::function<bool()> query)
{
    ControlKeyQuery() = std::move(query);
}

bool tsControlPanelParameter::IsControlKeyDown()
{
    // An empty function converts to false, so without a query, or after an empty one was set, the
    // toolkit's key state is used.
    if (ControlKeyQuery())
    {
        return ControlKeyQuery()();
    }
    return wxGetKeyState(WXK_CONTROL);
}

int tsControlPanelParameter::FadeTimeMs()
{
    // Comparing two bools with != is an exclusive or: the Control key inverts the setting for as
    // long as it is held. With AlwaysFade on and a fade time of 3, the result is 3000 with the key
    // up and 0 with it down; with AlwaysFade off it is the reverse.
    const bool fade = gSettings.AlwaysFade.Get() != IsControlKeyDown();
    return fade ? gSettings.ControlFadeTime.Get() * 1000 : 0;
}

// The returned pointers are not owned. The list is a snapshot of the selection, so it is built
// again for each command and not stored.
std::vector<tsFixture*> tsControlPanelParameter::SelectedFixtures(kbPool* pool)
{
    std::vector<tsFixture*> out;
    if (pool == nullptr)
    {
        return out;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    for (kbObjectWithProperties* object : selected)
    {
        // The pool query selects by a text property, so the cast confirms the type and drops an
        // object that is not a tsFixture.
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            out.push_back(fixture);
        }
    }
    return out;
}

tsControlPanelParameter::tsControlPanelParameter() = default;

// The parent is not used here, since the windows are made later in CreateControls. A null primary
// leaves the name empty, and CreateControls then builds nothing.
tsControlPanelParameter::tsControlPanelParameter(wxWindow*, kbLibParameter* primary,
                                                 kbLibParameter* second, int index)
    : m_Primary(primary), m_Second(second), m_Index(index)
{
    if (primary == nullptr)
    {
        return;
    }
    if (index == -1)
    {
        m_Name = "Master " + primary->GetName();
    }
    else if (index == -2)
    {
        m_Name = primary->GetName();
    }
    else
    {
        m_Name = primary->GetName() + wxString::Format(" %d", index);
    }
}

tsControlPanelParameter::~tsControlPanelParameter() = default;

// Builds the windows in the parent, which owns them; the members are only plain pointers and must
// not be used after the parent is gone. The returned sizer is for the caller to place, and it is
// null when there is no primary parameter.
wxSizer* tsControlPanelParameter::CreateControls(wxWindow* parent)
{
    if (m_Primary == nullptr)
    {
        return nullptr;
    }
    const int s5 = static_cast<int>(5 * gScaleFactor);
    const wxFont font = GetAppFontForPixels(-1);
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* nameLine = new wxBoxSizer(wxHORIZONTAL);
    auto* name = new wxStaticText(parent, wxID_STATIC, m_Name, wxDefaultPosition, wxDefaultSize,
                                  0, "staticText");
    name->SetFont(font);
    SetTextForeground(name);
    nameLine->Add(name, 0, 0, 0);
    main->Add(nameLine, 0, wxEXPAND | wxTOP | wxLEFT, s5);

    m_Slider = new tsSlider(parent, SliderId, m_Value, 0, 255, -1,
                            static_cast<int>(23 * gScaleFactor), false);
    m_Slider->SetFont(font);
    SetTextForeground(m_Slider);
    m_Slider->Bind(wxEVT_SLIDER, &tsControlPanelParameter::OnSliderMoved, this, SliderId);
    main->Add(m_Slider, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* valueLine = new wxBoxSizer(wxHORIZONTAL);
    auto* low = new wxStaticText(parent, wxID_STATIC, "0");
    // The fixed width together with wxST_NO_AUTORESIZE keeps the text in place when the number
    // changes from one to three digits.
    m_ValueText = new wxStaticText(parent, wxID_STATIC, wxString::Format("    %d    ", m_Value),
                                   wxDefaultPosition,
                                   wxSize(100, static_cast<int>(15 * gScaleFactor)),
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    auto* high = new wxStaticText(parent, wxID_STATIC, "255", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT);
    for (wxStaticText* text : {low, m_ValueText, high})
    {
        text->SetFont(font);
        SetTextForeground(text);
    }
    valueLine->Add(low, 1, 0, 0);
    valueLine->Add(m_ValueText, 0, wxALIGN_CENTRE_VERTICAL, 0);
    valueLine->Add(high, 1, 0, 0);
    main->Add(valueLine, 0, wxEXPAND | wxLEFT | wxRIGHT, s5);

    auto* buttonLine = new wxBoxSizer(wxHORIZONTAL);
    m_Button = new tsCPButton(parent, ButtonId, wxGetTranslation("Default"),
                              static_cast<int>(70 * gScaleFactor), -1);
    m_Button->Bind(wxEVT_BUTTON, &tsControlPanelParameter::ToggleRelease, this);
    buttonLine->Add(m_Button, 0, wxALIGN_CENTRE_VERTICAL | wxALL, s5);
    // Without named ranges m_RangeChoice stays null, which is why the other methods test it before
    // use.
    const wxArrayString ranges = m_Primary->GetRangeNames();
    if (!ranges.empty())
    {
        m_RangeChoice = new wxChoice(parent, ChoiceId, wxDefaultPosition, wxDefaultSize, ranges,
                                     0, wxDefaultValidator, "choice");
        m_RangeChoice->Bind(wxEVT_CHOICE, &tsControlPanelParameter::OnRangeChosen, this,
                            ChoiceId);
        buttonLine->Add(m_RangeChoice, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    }
    main->Add(buttonLine, 0, wxEXPAND, 0);
    main->Layout();
    return main;
}

void tsControlPanelParameter::DisplayValue(int value)
{
    if (m_Slider != nullptr)
    {
        m_Slider->SetValue(value);
    }
    if (m_ValueText != nullptr)
    {
        m_ValueText->SetLabel(wxString::Format("    %d    ", value));
    }
    if (m_RangeChoice != nullptr && m_Primary != nullptr)
    {
        // A negative result means that no range fits, and the previous selection is kept.
        const int range = m_Primary->FindNearestRange(value);
        if (range >= 0)
        {
            m_RangeChoice->SetSelection(range);
        }
    }
}

// Unlike ShowControlledValue, this leaves m_Value and m_Controlled alone, so the next press of the
// button still acts on the earlier state.
void tsControlPanelParameter::ShowValue(int value, tsControlPanelFixture*)
{
    DisplayValue(value);
}

void tsControlPanelParameter::ShowControlledValue(int value, tsControlPanelFixture*)
{
    m_Value = value;
    m_Controlled = true;
    // Marks the button as last drawn in the uncontrolled state. The next
    // UpdateReleaseButton(false) then compares 1 with 0 and redraws, even if the control was
    // already shown as controlled.
    m_ShownState = 0;
    DisplayValue(value);
}

// Resets only what is shown. The fixtures are released by ApplyAction, which ToggleRelease calls
// straight after this.
void tsControlPanelParameter::ShowReleased()
{
    m_Controlled = false;
    m_Value = 0;
    DisplayValue(0);
}

// A default of -1 means that the library gives none; value, flag and display then stay as they
// were.
void tsControlPanelParameter::ShowDefaultValue()
{
    if (m_Primary == nullptr || m_Primary->GetDefault() == -1)
    {
        return;
    }
    m_Controlled = true;
    m_Value = m_Primary->GetDefault();
    DisplayValue(m_Value);
}

void tsControlPanelParameter::ShowInvertedDefaultValue()
{
    if (m_Primary == nullptr || m_Primary->GetDefault() == -1)
    {
        return;
    }
    m_Controlled = true;
    // Mirrors the default within 0..255: a default of 200 shows 55, and a default of 0 shows 255.
    m_Value = 255 - m_Primary->GetDefault();
    DisplayValue(m_Value);
}

void tsControlPanelParameter::ShowHighlightValue()
{
    if (m_Primary == nullptr || m_Primary->GetHighlight() == -1)
    {
        return;
    }
    m_Controlled = true;
    m_Value = m_Primary->GetHighlight();
    DisplayValue(m_Value);
}

void tsControlPanelParameter::UpdateReleaseButton(bool force)
{
    const int state = m_Controlled ? 1 : 0;
    // Skips the redraw when the state has not changed. m_ShownState starts at -1, which equals
    // neither 0 nor 1, so the first call gets through.
    if (state == m_ShownState && !force)
    {
        return;
    }
    m_ShownState = state;
    if (m_Button != nullptr)
    {
        m_Button->SetLabel(wxGetTranslation(m_Controlled ? "Release" : "Default"));
        m_Button->Refresh(false);
    }
    if (m_ValueText != nullptr)
    {
        if (m_Controlled)
        {
            m_ValueText->SetForegroundColour(wxColour(255, 0, 0));
        }
        else
        {
            SetTextForeground(m_ValueText);
        }
        m_ValueText->Refresh();
    }
    if (m_Slider != nullptr)
    {
        m_Slider->Refresh(false);
    }
}

// Only the Controlled and Locked layers count here. A missing fixture, a missing parameter or a
// negative layer value shows as released, whereas 0 is a real value and shows as controlled.
void tsControlPanelParameter::UpdateFromFixture(tsFixture* fixture, tsControlPanelFixture*)
{
    tsFixtureParameter* parameter =
        fixture != nullptr ? fixture->FindParameterByLibParameter(m_Primary) : nullptr;
    const int value =
        parameter != nullptr
            ? parameter->GetLayerValue(tsParameterLayer::Controlled | tsParameterLayer::Locked)
            : -1;
    if (value < 0)
    {
        ShowReleased();
    }
    else
    {
        // The call is virtual and passes a null panel, so an override must cope with null.
        ShowControlledValue(value, nullptr);
    }
    UpdateReleaseButton(true);
}

void tsControlPanelParameter::OnSliderMoved(wxCommandEvent& event)
{
    if (event.GetId() != SliderId || m_Slider == nullptr)
    {
        return;
    }
    m_Value = std::clamp(m_Slider->m_Value, 0, 255);
    if (m_ValueText != nullptr)
    {
        m_ValueText->SetLabel(wxString::Format("    %d    ", m_Value));
        m_ValueText->SetForegroundColour(wxColour(255, 0, 0));
    }
    if (m_RangeChoice != nullptr)
    {
        // m_Primary needs no test here, because CreateControls makes the range choice only after
        // checking it.
        const int range = m_Primary->FindNearestRange(m_Value);
        if (range >= 0)
        {
            m_RangeChoice->SetSelection(range);
        }
    }
    m_Controlled = true;
    SendValue(m_Value);
}

void tsControlPanelParameter::OnRangeChosen(wxCommandEvent&)
{
    if (m_RangeChoice == nullptr || m_Primary == nullptr)
    {
        return;
    }
    // Covers a range without a usable value: a negative result leaves the control and the fixtures
    // untouched.
    const int value = m_Primary->GetRangeValue(m_RangeChoice->GetSelection());
    if (value < 0)
    {
        return;
    }
    m_Value = std::clamp(value, 0, 255);
    m_Controlled = true;
    if (m_Slider != nullptr)
    {
        m_Slider->SetValue(m_Value);
    }
    if (m_ValueText != nullptr)
    {
        m_ValueText->SetLabel(wxString::Format("    %d    ", m_Value));
    }
    SendValue(m_Value);
}

void tsControlPanelParameter::ToggleRelease(wxCommandEvent&)
{
    // The flag is read before a Show method changes it, and it alone decides the direction. If the
    // library has no default, ShowDefaultValue leaves the flag false and the label stays
    // "Default".
    if (m_Controlled)
    {
        ShowReleased();
        ApplyAction(ActionRelease);
    }
    else
    {
        ShowDefaultValue();
        ApplyAction(ActionDefault);
    }
    UpdateReleaseButton(false);
}

// Values set by hand take effect with a fade time of 0, whatever the fade settings are. The status
// is updated once per fixture, after its parameters are written.
void tsControlPanelParameter::SendToSelected(
    const std::function<bool(const tsFixtureParameter&)>& matches, int value) const
{
    for (tsFixture* fixture : SelectedFixtures(m_Pool))
    {
        for (const auto& parameter : fixture->GetParameters())
        {
            if (parameter && matches(*parameter))
            {
                parameter->SetControlValue(value, 0);
            }
        }
        fixture->UpdateStatus();
    }
}

void tsControlPanelParameter::ApplyToParameter(tsFixtureParameter& parameter, int action,
                                               int fadeMs)
{
    switch (action)
    {
    case ActionRelease:
        parameter.Release(tsParameterLayer::ReleaseAll, fadeMs);
        break;
    case ActionDefault:
        parameter.ApplyDefaultValue(tsParameterLayer::Controlled, fadeMs, false);
        break;
    case ActionFadeOut:
    {
        // The fade needs a start value in the control layer. It takes the combined layer value, or
        // the universe value if that is negative, sets it at once and then fades to 0. With a
        // layer value of 180, the parameter is set to 180 in 0 ms and then to 0 over FadeOutMs,
        // 5000 ms; the fadeMs argument plays no part.
        int start = parameter.GetLayerValue(tsParameterLayer::All);
        if (start < 0)
        {
            start = parameter.GetUniverseValue();
        }
        if (start >= 0)
        {
            parameter.SetControlValue(start, 0);
        }
        parameter.SetControlValue(0, FadeOutMs);
        break;
    }
    default:
        break;
    }
}

void tsControlPanelParameter::ApplyToSelected(
    const std::function<bool(const tsFixtureParameter&)>& matches, int action) const
{
    // Read once before the loop, so that all fixtures get the same fade even if the Control key
    // changes meanwhile.
    const int fadeMs = FadeTimeMs();
    for (tsFixture* fixture : SelectedFixtures(m_Pool))
    {
        for (const auto& parameter : fixture->GetParameters())
        {
            if (parameter && matches(*parameter))
            {
                ApplyToParameter(*parameter, action, fadeMs);
            }
        }
        fixture->UpdateStatus();
        if (fadeMs > 0)
        {
            fixture->ExtendRefreshTime();
        }
    }
}

// Parameters are matched by the address of their library parameter, not by name. A null m_Primary
// matches nothing, because the test requires a non-null library parameter first.
void tsControlPanelParameter::SendValue(int value)
{
    const kbLibParameter* primary = m_Primary;
    const kbLibParameter* second = m_Second;
    SendToSelected(
        [primary, second](const tsFixtureParameter& p)
        {
            const kbLibParameter* lib = p.GetLibParameter();
            return lib != nullptr && (lib == primary || (second != nullptr && lib == second));
        },
        value);
}

// Uses the same match as SendValue; keep the two alike, or the button and the slider would act on
// different parameters.
void tsControlPanelParameter::ApplyAction(int action)
{
    const kbLibParameter* primary = m_Primary;
    const kbLibParameter* second = m_Second;
    ApplyToSelected(
        [primary, second](const tsFixtureParameter& p)
        {
            const kbLibParameter* lib = p.GetLibParameter();
            return lib != nullptr && (lib == primary || (second != nullptr && lib == second));
        },
        action);
}
