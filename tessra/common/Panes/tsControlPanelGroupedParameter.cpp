/*
 * Drives every matrix cell of one name in a library fixture through one master control, and can
 * open a control per cell below it. The constructor collects the cells and makes the first one the
 * primary; CreateControls then builds the base class's control, the check box and, if the group is
 * open, the cell controls. The overrides that change what is shown run the base version first and
 * then bring the cell controls into line. SendValue and ApplyAction reach the selected fixtures by
 * parameter name. The check box stores the open state and has the whole panel rebuilt.
 */
#include "Panes/tsControlPanelGroupedParameter.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Panes/tsControlPanelFixture.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "Theme/tsDrawingResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelGroupedParameter, tsControlPanelParameter);

tsControlPanelGroupedParameter::tsControlPanelGroupedParameter(wxWindow* parent,
                                                               kbLibFixture* fixture,
                                                               const wxString& groupName,
                                                               tsControlPanelFixture* panel)
    : tsControlPanelParameter(parent, nullptr, nullptr, -2), m_Panel(panel),
      m_GroupName(groupName), m_LibFixture(fixture)
{
    if (fixture != nullptr)
    {
        for (const auto& parameter : fixture->GetParameters())
        {
            // List entries can be null, and a parameter outside the matrix may bear the group's
            // name: a fixture-wide Red stays out while the Red of each cell goes in.
            if (parameter && parameter->IsInMatrix() && parameter->GetName() == groupName)
            {
                m_Cells.push_back(parameter);
            }
        }
    }
    // With a null fixture or no matching cell the primary stays null, and CreateControls then
    // returns no sizer.
    if (!m_Cells.empty())
    {
        m_Primary = m_Cells.front().get();
    }
    m_Name = "All " + groupName;
}

bool tsControlPanelGroupedParameter::IsExpanded() const
{
    // The emptiness test comes first because front() on an empty list is undefined; an empty group
    // counts as closed.
    return !m_Cells.empty() && m_Cells.front()->IsShowAll();
}

wxSizer* tsControlPanelGroupedParameter::CreateControls(wxWindow* parent)
{
    if (m_Primary == nullptr)
    {
        return nullptr;
    }
    // BuildSubControls creates the cell controls on m_Parent, so it has to be set before the build
    // starts.
    m_Parent = parent;
    m_Sizer = new wxBoxSizer(wxVERTICAL);
    BuildGroupControls(m_Sizer, parent);
    return m_Sizer;
}

void tsControlPanelGroupedParameter::BuildGroupControls(wxSizer* sizer, wxWindow* parent)
{
    // The qualified name is needed: a plain call would land in this class's override again and
    // recurse without end.
    sizer->Add(tsControlPanelParameter::CreateControls(parent), 1, wxEXPAND, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_ShowAll = new wxCheckBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "check");
    m_ShowAll->SetValue(IsExpanded());
    m_ShowAll->Bind(wxEVT_CHECKBOX, &tsControlPanelGroupedParameter::OnShowAll, this);
    row->Add(m_ShowAll, 0, 0, 0);
    auto* label = new wxStaticText(parent, wxID_STATIC, wxGetTranslation("Show All ") + m_GroupName);
    SetTextForeground(label);
    label->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    row->Add(label, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 3);
    sizer->Add(row, 0, 0, 0);
    // The box has to exist before BuildSubControls, which adds the cells' sizers to it.
    m_CellBox = new wxStaticBoxSizer(wxVERTICAL, parent, wxString());
    if (IsExpanded())
    {
        BuildSubControls();
    }
    sizer->Add(m_CellBox, 0, wxEXPAND | wxALL, 5);
    if (IsExpanded())
    {
        ShowValueInSubControls();
    }
    else
    {
        // With no cells built the box would show as an empty frame.
        m_CellBox->GetStaticBox()->Hide();
    }
}

void tsControlPanelGroupedParameter::BuildSubControls()
{
    // A second run would put another set of cell controls into the same box.
    if (m_Built)
    {
        return;
    }
    m_Built = true;
    int number = 1;
    for (const auto& cell : m_Cells)
    {
        auto control = std::make_unique<tsControlPanelParameter>(m_Parent, cell.get(), nullptr,
                                                                 number++);
        // The pool is handed on as it is at this moment, so it must be set on the master before
        // CreateControls runs.
        control->SetPool(m_Pool);
        if (wxSizer* controls = control->CreateControls(m_Parent))
        {
            m_CellBox->Add(controls, 0, wxEXPAND, 0);
        }
        // The control is kept even if it gave no sizer, and its number is used up: three cells are
        // always numbered 1, 2 and 3 in list order.
        m_SubControls.push_back(std::move(control));
    }
}

void tsControlPanelGroupedParameter::ShowValueInSubControls()
{
    for (const auto& sub : m_SubControls)
    {
        sub->ShowControlledValue(m_Value, nullptr);
        sub->UpdateReleaseButton(true);
    }
}

void tsControlPanelGroupedParameter::ShowReleased()
{
    tsControlPanelParameter::ShowReleased();
    for (const auto& sub : m_SubControls)
    {
        sub->ShowReleased();
        sub->UpdateReleaseButton(true);
    }
}

void tsControlPanelGroupedParameter::ShowDefaultValue()
{
    tsControlPanelParameter::ShowDefaultValue();
    for (const auto& sub : m_SubControls)
    {
        sub->ShowDefaultValue();
        sub->UpdateReleaseButton(true);
    }
}

void tsControlPanelGroupedParameter::UpdateFromFixture(tsFixture* fixture,
                                                       tsControlPanelFixture* panel)
{
    tsControlPanelParameter::UpdateFromFixture(fixture, panel);
    for (const auto& sub : m_SubControls)
    {
        // Each cell control is updated from the fixture by itself instead of copying the master,
        // so cells holding different values can be shown as such.
        sub->UpdateFromFixture(fixture, panel);
        sub->UpdateReleaseButton(true);
    }
}

void tsControlPanelGroupedParameter::OnSliderMoved(wxCommandEvent& event)
{
    // The base handler has to come first, because the cells are then given whatever m_Value holds.
    tsControlPanelParameter::OnSliderMoved(event);
    ShowValueInSubControls();
}

void tsControlPanelGroupedParameter::OnRangeChosen(wxCommandEvent& event)
{
    tsControlPanelParameter::OnRangeChosen(event);
    ShowValueInSubControls();
}

void tsControlPanelGroupedParameter::ToggleRelease(wxCommandEvent& event)
{
    tsControlPanelParameter::ToggleRelease(event);
    // The base call has settled the master's state; only cells that differ from it are changed. If
    // the master is now controlled, a released cell goes to its default while a cell already
    // controlled keeps its value.
    for (const auto& sub : m_SubControls)
    {
        if (sub->IsControlled() && !m_Controlled)
        {
            sub->ShowReleased();
        }
        else if (!sub->IsControlled() && m_Controlled)
        {
            sub->ShowDefaultValue();
        }
        sub->UpdateReleaseButton(true);
    }
}

bool tsControlPanelGroupedParameter::MatchesCell(const tsFixtureParameter& parameter) const
{
    // Cells are compared by name and not by library object, so selected fixtures of another type
    // follow too if they have matrix cells of this name.
    const kbLibParameter* lib = parameter.GetLibParameter();
    return lib != nullptr && lib->IsInMatrix() && lib->GetName() == m_GroupName;
}

void tsControlPanelGroupedParameter::SendValue(int value)
{
    SendToSelected([this](const tsFixtureParameter& p) { return MatchesCell(p); }, value);
}

void tsControlPanelGroupedParameter::ApplyAction(int action)
{
    // Other actions, such as ActionFadeOut, are dropped without effect.
    if (action != ActionRelease && action != ActionDefault)
    {
        return;
    }
    ApplyToSelected([this](const tsFixtureParameter& p) { return MatchesCell(p); }, action);
}

void tsControlPanelGroupedParameter::OnShowAll(wxCommandEvent& event)
{
    if (!m_Cells.empty())
    {
        // Stored before the rebuild is queued, since the new control reads it through IsExpanded.
        m_Cells.front()->SetShowAll(event.IsChecked());
    }
    // The rebuild destroys this control and the box whose event is being handled: it runs
    // once the handler has returned.
    if (m_Panel != nullptr)
    {
        m_Panel->CallAfter(&tsControlPanelFixture::RebuildAndLayout);
    }
}
