#pragma once
// "Detect sACN Universes": scans a range of sACN numbers by joining their groups 20 at a time
// for 4 s each on the main timer; what arrives meanwhile creates its universes on the receive
// path. The detection holds its own memberships apart from the show's: it leaves only groups
// it joined itself, and never one a show universe uses, so the show keeps every membership.
// Shown modeless; the next tick applies its result. GUI thread only.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <wx/dialog.h>

class tsSingleTypeList;
class wxCheckBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class tssACNDetection : public wxDialog
{
public:
    static constexpr int BlockSize = 20;
    static constexpr int BlockMs = 4000;
    static constexpr int FromId = 6000;
    static constexpr int ToId = 6001;
    static constexpr int MaxUniverse = 63999;

    struct Hooks
    {
        /// The sACN socket's group operations.
        std::function<bool(std::uint32_t)> join;
        std::function<bool(std::uint32_t)> leave;
        /// The tool bar button 6020 turns while true.
        std::function<void(bool)> animate;
    };

    /// universes: the show's universe list (not owned; none: the show has none to keep).
    tssACNDetection(wxWindow* parent, Hooks hooks, const tsSingleTypeList* universes);

    /// Shows the dialog (a pending result is applied first).
    void CreateLayout();
    void OnTimer(int elapsedMs);
    /// Joins or leaves the groups of the numbers, keeping every group a show universe uses.
    void SetSubscriptions(std::vector<int> numbers, bool leave);
    void JoinRange(int first, int last, bool leave);
    void StartDetection(int from, int to, bool detectExisting);
    void NextStep();
    void StopDetection();
    void ApplyResult();
    void UpdateDurationText();

    bool IsDetecting() const { return m_Active; }
    int GetBlockFirst() const { return m_BlockFirst; }
    int GetBlockLast() const { return m_BlockLast; }
    /// The groups the detection holds now.
    const std::set<int>& GetJoined() const { return m_Joined; }
    wxSpinCtrl* GetFromCtrl() const { return m_FromCtrl; }
    wxSpinCtrl* GetToCtrl() const { return m_ToCtrl; }
    wxCheckBox* GetExistingCheck() const { return m_ExistingCheck; }
    wxStaticText* GetDurationText() const { return m_DurationText; }

private:
    void OnRangeCheck(wxCommandEvent& event);
    void OnRangeChanged(wxCommandEvent& event);
    bool IsShowUniverse(int number) const;

    int m_BlockFirst = 0;
    int m_BlockLast = 0;
    int m_RangeFrom = 0;
    int m_RangeTo = 0;
    bool m_Active = false;
    int m_Elapsed = 0;
    std::vector<int> m_Existing;
    bool m_WaitingForClose = false;
    Hooks m_Hooks;
    const tsSingleTypeList* m_Universes;
    std::set<int> m_Joined;
    wxSpinCtrl* m_FromCtrl = nullptr;
    wxSpinCtrl* m_ToCtrl = nullptr;
    wxStaticText* m_DurationText = nullptr;
    wxCheckBox* m_ExistingCheck = nullptr;
};
