#pragma once
// One master control for every matrix-cell parameter of one name (the red of every cell of a
// pixel bar), with a "Show All" box that opens one control per cell. The open state lives in
// the first cell parameter, so it outlives the panel's rebuilds until the library reloads.
#include "FixtureLibrary/kbLibParameter.h"
#include "Panes/tsControlPanelParameter.h"

class kbLibFixture;
class wxCheckBox;
class wxStaticBoxSizer;

class tsControlPanelGroupedParameter : public tsControlPanelParameter
{
public:
    tsControlPanelGroupedParameter() = default;
    tsControlPanelGroupedParameter(wxWindow* parent, kbLibFixture* fixture,
                                   const wxString& groupName, tsControlPanelFixture* panel);

    wxSizer* CreateControls(wxWindow* parent) override;
    void ShowDefaultValue() override;
    void ShowReleased() override;
    void UpdateFromFixture(tsFixture* fixture, tsControlPanelFixture* panel) override;
    void OnSliderMoved(wxCommandEvent& event) override;
    void OnRangeChosen(wxCommandEvent& event) override;
    void ToggleRelease(wxCommandEvent& event) override;
    void SendValue(int value) override;
    void ApplyAction(int action) override;
    void OnShowAll(wxCommandEvent& event);

    bool IsExpanded() const;
    const wxString& GetGroupName() const { return m_GroupName; }
    const kbParameterList& GetCellParameters() const { return m_Cells; }
    const tsControlPanelParameterList& GetSubControls() const { return m_SubControls; }
    wxCheckBox* GetShowAllBox() const { return m_ShowAll; }

private:
    void BuildGroupControls(wxSizer* sizer, wxWindow* parent);
    void BuildSubControls();
    void ShowValueInSubControls();
    bool MatchesCell(const tsFixtureParameter& parameter) const;

    tsControlPanelFixture* m_Panel = nullptr;
    kbParameterList m_Cells;
    wxString m_GroupName;
    kbLibFixture* m_LibFixture = nullptr;
    wxCheckBox* m_ShowAll = nullptr;
    wxWindow* m_Parent = nullptr;
    wxSizer* m_Sizer = nullptr;
    wxStaticBoxSizer* m_CellBox = nullptr;
    tsControlPanelParameterList m_SubControls;
    bool m_Built = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelGroupedParameter);
};
