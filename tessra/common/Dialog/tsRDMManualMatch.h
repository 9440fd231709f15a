#pragma once
// The modal dialog that pairs discovered RDM devices with fixtures by hand: unmatched devices
// on the left, unmatched fixtures on the right, each list under a filter box. "Match" (or a
// double click) links the selected pair, "Identify On" lets the selected device identify
// itself, "Create Fixtures" asks once per device type which library fixture it is and makes
// one linked fixture per device at its universe and address. Objects that leave the show's
// pool while the dialog is open leave its lists too. GUI thread only.
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "Object/kbPool.h"

class kbFilterComboCtrl;
class kbObjectWithProperties;
class tsFixture;
class tsRdmDevice;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;

class tsRDMManualMatch : public wxDialog
{
public:
    static constexpr int DeviceFilterId = 6002;
    static constexpr int FixtureFilterId = 6003;
    static constexpr int IdentifyId = 6004;
    static constexpr int CreateFixturesId = 6005;
    static constexpr int MatchId = 6006;
    static constexpr int IdentifyOnMs = 30000;
    static constexpr int IdentifyOffMs = 10000;

    /// Picks one library string ("manufacturer?fixture?mode", or empty) per type name; the
    /// pick-fixtures dialog unless a test installs another.
    using Picker = std::function<wxArrayString(wxWindow* parent, const wxArrayString& names,
                                               const wxArrayString& picks)>;

    /// Matches the devices and fixtures of showPool (not owned; null: nothing to match).
    tsRDMManualMatch(wxWindow* parent, const wxString& title, kbPool* showPool);
    ~tsRDMManualMatch() override;

    void MatchPair(tsFixture* fixture, tsRdmDevice* device);
    void MatchSelected();
    void RefreshDeviceList();
    void RefreshFixtureList();
    /// list: 0 the device list, 1 the fixture list.
    void SortList(int list, int column, bool ascending);
    /// Orders by type description (no case), universe number, then address; leaves out a
    /// device without universe and one whose three keys are already listed.
    static void InsertDeviceSorted(tsRdmDevice* device, std::vector<tsRdmDevice*>& list);
    void CreateFixtures();
    void ClickColumn(int list, int column);

    wxListCtrl* GetDeviceList() const { return m_DeviceList; }
    wxListCtrl* GetFixtureList() const { return m_FixtureList; }
    wxCheckBox* GetIdentifyBox() const { return m_Identify; }
    kbFilterComboCtrl* GetDeviceFilter() const { return m_DeviceFilter; }
    const kbPool& GetDevicePool() const { return m_DevicePool; }
    const kbPool& GetFixturePool() const { return m_FixturePool; }
    bool IsDeviceSortAscending() const { return m_DeviceAscending; }
    int GetDeviceSortColumn() const { return m_DeviceSortColumn; }
    void SetPicker(Picker picker) { m_Picker = std::move(picker); }

private:
    void OnColumnClick(wxListEvent& event);
    void OnRefreshList(wxCommandEvent& event);
    void OnDeviceSelected(wxListEvent& event);
    void OnDeviceDeselected(wxListEvent& event);
    void OnMatch(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);
    void OnCreateFixtures(wxCommandEvent& event);
    void OnIdentifyToggled(wxCommandEvent& event);
    void OnShowPoolChanged(wxCommandEvent& event);
    /// Show objects about to be deleted leave both lists (and the identified device).
    void ForgetShowObjects(const kbObjectWithPropertiesPool& objects);
    /// Drops what the show's pool no longer holds; true when something went.
    bool PruneGoneObjects();
    kbObjectWithProperties* SelectedObject(wxListCtrl* list) const;
    void SelectFirstRow(wxListCtrl* list);

    kbPool m_DevicePool;
    kbPool m_FixturePool;
    kbPool* m_ShowPool = nullptr;
    wxEvtHandler m_ShowPoolListener;
    int m_DeviceSortColumn = 0;
    int m_FixtureSortColumn = 0;
    bool m_DeviceAscending = true;
    bool m_FixtureAscending = true;
    wxCheckBox* m_Identify = nullptr;
    wxListCtrl* m_DeviceList = nullptr;
    wxListCtrl* m_FixtureList = nullptr;
    kbFilterComboCtrl* m_DeviceFilter = nullptr;
    kbFilterComboCtrl* m_FixtureFilter = nullptr;
    tsRdmDevice* m_IdentifiedDevice = nullptr;
    Picker m_Picker;
};
