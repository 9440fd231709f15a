#pragma once
// The universe keypad: a lighting-desk keypad that turns commands such as "1 Thru 24 At 50"
// into channel overrides of the shown universe. The panel keeps its own table of the levels
// it set (all 512 channels are written from it on every command), and Prev/Next walk one
// highlighted channel through the universe. A universe's Control tool runs its command text
// on a hidden keypad through RunKeypadCommand. Holds the universe by plain pointer; the
// container tells it when the universe goes (ForgetObject). User-interface thread only.
#include <array>

#include <wx/colour.h>
#include <wx/panel.h>

class kbObjectWithProperties;
class tsUniverse;
class wxBoxSizer;
class wxKeyEvent;
class wxStaticText;
class wxTextCtrl;

class tsControlPanelUniverse : public wxPanel
{
public:
    enum KeypadOperator : int
    {
        Plus = 0,
        Minus = 1,
        Thru = 2,
        At = 3,
    };
    enum KeypadMode : int
    {
        Idle = 0,
        Channel = 1,
        Level = 2,
        Highlight = 3,
    };
    static constexpr int SlotCount = 50;
    static constexpr int ChannelCount = 512;
    static constexpr int FirstDigitId = 6000;
    static constexpr int ThruId = 6010;
    static constexpr int AtId = 6011;
    static constexpr int FullId = 6012;
    static constexpr int MinusId = 6013;
    static constexpr int PlusId = 6014;
    static constexpr int BackspaceId = 6015;
    static constexpr int ReleaseId = 6016;
    static constexpr int PrevId = 6017;
    static constexpr int NextId = 6018;
    static constexpr int EnterId = 6019;
    static constexpr int CommandLineId = 6020;

    /// The empty panel of creation by name: no parent, no controls, no universe.
    tsControlPanelUniverse();
    tsControlPanelUniverse(wxWindow* parent, tsUniverse* universe);

    void SetUniverse(tsUniverse* universe);
    tsUniverse* GetUniverse() const { return m_Universe; }
    /// Drops the universe when it is the one going away.
    void ForgetObject(const wxObject* object);

    /// Feeds a blank-separated command text ("1 > 24 @ 50") to the keypad, then Enter.
    void RunKeypadCommand(const wxString& text);

    // The keypad's operations (buttons and keys).
    void AddDigit(int value);
    void AddOperator(KeypadOperator op);
    void AddThru();
    void AddAt();
    void Backspace();
    void EnterCommand();
    void EnterFull();
    void ReleaseAll();
    void StepHighlight(bool forward);
    void ResetCommand();

    void OnButton(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    KeypadMode GetMode() const { return m_Mode; }
    int GetSlotIndex() const { return m_SlotIndex; }
    int GetChannelSlot(int slot) const;
    /// The level being entered (percent), -1 for none; in Highlight mode 8-bit.
    int GetLevel() const { return m_Level; }
    /// The kept level of a channel (1-512), -1 for none.
    int GetTableLevel(int channel) const;
    wxString GetCommandText() const;
    const wxColour& GetCommandColour() const { return m_CommandColour; }
    wxString GetTitle() const;

    static int AppendDigit(int current, long long value, int maximum, int minimum);

private:
    void BuildControls();
    void ApplyCommand();
    void UpdateCommandText();
    void SetCommandLine(const wxString& text, const wxColour& colour);
    void FinishCommand(int level);
    int DefaultHighlightLevel() const;
    /// Moves to the next slot; false (nothing changes) when the command is full.
    bool NextSlot();
    void WriteAllOverrides();

    std::array<int, SlotCount> m_Channels{};
    std::array<int, SlotCount> m_Operators{};
    std::array<int, ChannelCount> m_Table{};
    KeypadMode m_Mode = Idle;
    int m_SlotIndex = 0;
    int m_Level = -1;
    wxTextCtrl* m_CommandLine = nullptr;
    wxStaticText* m_Title = nullptr;
    tsUniverse* m_Universe = nullptr;
    wxColour m_CommandColour{255, 255, 255};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelUniverse);
    wxDECLARE_EVENT_TABLE();
};
