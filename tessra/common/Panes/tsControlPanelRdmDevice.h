#pragma once
// The control sub-panel of one RDM responder: its UID and sections of commands (profiles,
// identify, communication test, status, sensors, usage, resets, factory defaults, lock state,
// lamp, slots) as the device's type offers them, and one row per manufacturer-specific
// parameter. Commands go to every selected RDM device, or in fixture mode to the matched
// device of every selected fixture; a few act on the shown device only. The panel keeps an
// unowned device pointer; its container tells it when the device goes (ForgetObject).
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/panel.h>

#include "Panes/tsControlPanelRdmMakerParameter.h"

class kbObjectWithProperties;
class kbPool;
class tsRdmDevice;
class tsRdmProfileHandler;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxUpdateUIEvent;

class tsControlPanelRdmDevice : public wxPanel
{
public:
    enum Ids
    {
        IdentifyOnId = 6000,
        IdentifyOnTimedId = 6001,
        IdentifyOffId = 6002,
        IdentifyRepeatId = 6003,
        SaveProfileId = 6004,
        LoadProfileId = 6005,
        TestButtonId = 6006,
        PollIntervalId = 6007,
        WarmResetId = 6008,
        ColdResetId = 6009,
        RefreshSensorsId = 6010,
        GetStatusId = 6011,
        RefreshLampId = 6012,
        RefreshDeviceId = 6013,
        FactoryDefaultsId = 6014,
        SetLockStateId = 6015,
        LockStateChoiceId = 6016,
    };
    /// Asks for the lock state PIN: true with the entry, false when cancelled.
    using PinPrompt = std::function<bool(wxWindow* parent, wxString& pin)>;
    /// Tests answer the PIN entry; an empty prompt restores the masked entry dialog.
    static void SetPinPrompt(PinPrompt prompt);

    tsControlPanelRdmDevice();
    /// Commands read pool, the show the device is in (none: they find no targets).
    tsControlPanelRdmDevice(wxWindow* parent, bool fixtureMode, kbPool* pool);
    ~tsControlPanelRdmDevice() override;

    void SetRdmDevice(tsRdmDevice* device);
    tsRdmDevice* GetRdmDevice() const { return m_Device; }
    /// An update from a device; response is the answer it carries, none without one.
    void OnRdmDeviceUpdated(tsRdmDevice* device, const std::vector<std::uint8_t>* response);
    /// The object goes: when it is the shown device the panel shows none.
    void ForgetObject(const wxObject* object);
    void BuildControls();
    /// A row's dialog closed: a rebuild asked for meanwhile runs now.
    void OnRowDialogClosed();

    std::vector<tsRdmDevice*> CollectTargets() const;
    /// The ready targets whose profiles Load applies, asking once when their types differ;
    /// none when no target knows its type.
    std::optional<std::vector<tsRdmDevice*>> ChooseProfileTargets();
    bool IsFixtureMode() const { return m_FixtureMode; }
    const wxString& GetTitle() const { return m_Title; }
    wxStaticText* GetLampText() const { return m_LampText; }
    wxStaticText* GetSensorText() const { return m_SensorText; }
    wxStaticText* GetUsageText() const { return m_UsageText; }
    wxStaticText* GetPersonalityText() const { return m_PersonalityText; }
    wxStaticText* GetStatusText() const { return m_StatusText; }
    const tsControlPanelManSpecificParameterList& GetRows() const { return m_Rows; }
    wxSpinCtrl* GetPollInterval() const { return m_PollInterval; }
    wxChoice* GetLockStateChoice() const { return m_LockStateChoice; }
    tsRdmProfileHandler& GetProfileHandler() const { return *m_ProfileHandler; }
    /// The headings of the sections built, in order.
    wxArrayString GetSectionHeadings() const;

private:
    void SendGetToTargets(std::uint16_t pid, const std::uint8_t* data = nullptr,
                          std::size_t length = 0);
    void SendSetToTargets(std::uint16_t pid, const std::uint8_t* data = nullptr,
                          std::size_t length = 0);
    void IdentifyTargets(std::uint8_t on, int durationMs);
    void ResetTargets(std::uint8_t resetType);
    bool HasStoredProfile() const;
    bool Offers(std::uint16_t pid) const;
    void AddHeading(wxWindow* parent, wxSizer* sizer, const wxString& text);
    wxStaticText* AddText(wxWindow* parent, const wxString& text);
    void DeleteRows();

    void OnIdentifyOn(wxCommandEvent& event);
    void OnIdentifyOnTimed(wxCommandEvent& event);
    void OnIdentifyOff(wxCommandEvent& event);
    void OnIdentifyRepeat(wxCommandEvent& event);
    void OnSaveProfile(wxCommandEvent& event);
    void OnLoadProfile(wxCommandEvent& event);
    void OnTestButton(wxCommandEvent& event);
    void OnWarmReset(wxCommandEvent& event);
    void OnColdReset(wxCommandEvent& event);
    void OnRefreshSensors(wxCommandEvent& event);
    void OnGetStatus(wxCommandEvent& event);
    void OnRefreshLampInfo(wxCommandEvent& event);
    void OnRefreshDeviceInfo(wxCommandEvent& event);
    void OnSetFactoryDefaults(wxCommandEvent& event);
    void OnSetLockState(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    tsRdmDevice* m_Device = nullptr;
    bool m_FixtureMode = false;
    wxString m_Title;
    wxStaticText* m_LampText = nullptr;
    wxStaticText* m_SensorText = nullptr;
    wxStaticText* m_UsageText = nullptr;
    wxStaticText* m_PersonalityText = nullptr;
    wxStaticText* m_StatusText = nullptr;
    tsControlPanelManSpecificParameterList m_Rows;
    wxSpinCtrl* m_PollInterval = nullptr;
    wxChoice* m_LockStateChoice = nullptr;
    std::unique_ptr<tsRdmProfileHandler> m_ProfileHandler;
    kbPool* m_Pool = nullptr;
    wxArrayString m_Headings;
    bool m_RebuildPending = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelRdmDevice);
};
