#pragma once
// Stores the current configuration of one RDM device as its type's RDM fixture profile: one
// check box per setting the device has answered, the label to store, one check box per
// manufacturer-specific parameter that can be read and written, and whether the profile is
// for all software versions. On Save it reads the chosen manufacturer-specific values from
// the device again (up to 120 s) and stores the profile. The device is not owned and must
// have its type record. GUI thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/timer.h>

#include "Dialog/tsBaseDialog.h"

class tsRdmDevice;
class wxTextCtrl;

class tsSaveRDMProfileDialog : public tsBaseDialog
{
public:
    static constexpr int FirstSettingId = 6299;
    static constexpr int LabelOptionsId = 6308;
    static constexpr int SaveOptionId = 6309;
    static constexpr int LabelTextId = 6310;
    static constexpr int SaveId = 6311;
    static constexpr int CollectTimerId = 6312;
    static constexpr int FirstParameterId = 6313;
    static constexpr int CollectIntervalMs = 200;
    static constexpr int CollectTimeoutMs = 120000;

    /// Asks for the profile file when none is set; returns the chosen path or empty.
    using FileChooser = std::function<wxString(wxWindow* parent)>;
    /// Replaces the file dialog (tests); an empty chooser restores it.
    static void SetFileChooser(FileChooser chooser);

    tsSaveRDMProfileDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           tsRdmDevice* device);
    ~tsSaveRDMProfileDialog() override;

    /// False when the bit is given and its box was not offered, or there is no such box.
    bool IsOptionChecked(int id, int bit) const;
    std::uint32_t GetOfferedMask() const { return m_Offered; }
    const std::vector<std::uint32_t>& GetOfferedParameters() const { return m_OfferedPids; }
    bool IsCollecting() const { return m_CollectTimer.IsRunning(); }
    /// One collect step after elapsedMs (the timer's handler passes its interval).
    void Collect(int elapsedMs);
    /// Runs the Save button's work.
    void Save();
    /// The device went away: collecting stops and nothing is stored.
    void ForgetDevice();

    /// The label cut to the 32 bytes RDM allows, never inside a character.
    static wxString CutLabel(const wxString& label);

private:
    void OnSaveFile(wxCommandEvent& event);
    void OnCollect(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    bool EnsureProfileFile();
    void StoreAndClose();

    // A toolkit timer of its own, not on the main timer's beat: its handler may open a
    // message box, which on the beat would hold the main timer for as long as it is open.
    wxTimer m_CollectTimer;
    std::uint32_t m_Offered = 0;
    std::vector<std::uint32_t> m_OfferedPids;
    std::vector<std::uint32_t> m_Chosen;
    /// The manufacturer-specific parameters asked for by this save.
    std::vector<std::uint32_t> m_Asked;
    tsRdmDevice* m_Device;
    int m_CollectTimeout = 0;
    wxString m_Label;
    wxTextCtrl* m_CustomLabel = nullptr;
    bool m_AllVersions = true;

    wxDECLARE_EVENT_TABLE();
};
