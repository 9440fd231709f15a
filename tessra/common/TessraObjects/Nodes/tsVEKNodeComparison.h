#pragma once
// The "Inequalities Detected" question of one device of the maker: asked at a tick after a
// verify found differences, one at a time program-wide, and not again once dismissed until
// the device is programmed or its password checked, or another station changes it (its poll
// replies name it otherwise, or its idle configuration block changes: it is verified again).
// A write that succeeds closes the open question. It also queues the answers of the
// device's other windows (the password prompt), which the device acts on at its next tick.
// A verify notes what the device holds for each setting it found different, so that the
// question can show both sides. Owned by its device; user-interface thread only.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <wx/string.h>

class kbEnumProperty;
class tsVEKNode;

/// One setting that differs: its label, the show's value and the device's ("-" when the
/// verify could not tell).
struct tsVEKNodeDifference
{
    wxString property;
    wxString station;
    wxString device;
};

class tsVEKNodeComparison
{
public:
    explicit tsVEKNodeComparison(tsVEKNode& node) : m_Node(node) {}
    tsVEKNodeComparison(const tsVEKNodeComparison&) = delete;
    tsVEKNodeComparison& operator=(const tsVEKNodeComparison&) = delete;

    /// The main timer's share of the "Program All" window.
    static void TickProgramAllWindow(long elapsedMs);

    /// An operation ended failed (a verify found differences, or went unanswered, or the
    /// password prompt was cancelled): the question is asked at the next tick, unless it is
    /// open or was dismissed; a value other than 0 (no answer) adds the firmware hint.
    void OnOperationFailed(int value);
    /// A new write or password check: a dismissed question may come again.
    void ClearDismissed() { m_Dismissed = false; }
    /// The tick's share: the answers of closed windows, then a pending question.
    void Tick();
    /// A window's answer or a question waits for the tick (a question waits on every tick
    /// while another device's is open).
    bool HasTickWork() const { return m_Pending || !m_ClosedDialogs.empty(); }
    /// An answer of one of the device's windows (tsVEKNodeDialogs); acted on at the next tick.
    void AnswerDialog(int window, int answer, const wxString& text = wxString());

    /// The device's value of a setting (update-list key) that a verify found different.
    void NoteDeviceValue(const wxString& key, const wxString& text);
    /// The device's lock and backlight in the words of their grid cells.
    static wxString LockText(bool locked) { return locked ? "Yes" : "No"; }
    static wxString ChoiceText(const kbEnumProperty& property, int value);
    /// The device's configuration block of a port that a verify found different; its text
    /// is made when the differences are listed.
    void NoteDevicePort(const wxString& key, std::span<const std::uint8_t> block);
    /// A new verify, or the device was read or written: what was noted is void.
    void ForgetDeviceValues() { m_DeviceValues.clear(); }
    /// The settings waiting to be written to the device, each with the show's value and the
    /// device's as the last verify found it.
    std::vector<tsVEKNodeDifference> Differences() const;
    /// A write of the device succeeded: its open question is answered by it.
    void OnWritten();
    /// Where a device reports its name; each is followed on its own, since a device may
    /// name itself otherwise in its Art-Net reply than in its answer to the maker's poll.
    enum NameSource
    {
        ArtPollReply = 0,
        MakerPollAnswer = 1,
    };
    /// The device reported its name: a change that this station did not make is read again
    /// (verified), and asked about when it differs from the show.
    void OnReportedName(NameSource source, const wxString& name);
    /// The device's configuration block as an idle poll read it: a block other than the one
    /// the last idle poll read is verified, as a changed name is.
    void OnConfigBlock(std::span<const std::uint8_t> block);
    /// The station read, compared or wrote the device: the next idle block is the new base.
    void ForgetConfigBlock() { m_LastBlock.clear(); }
    /// Back to a new device's: no question pending or answered, nothing noted or heard.
    void Reset();

    /// The question's title: the name, and the ID unless it is 0 or hidden.
    wxString Title() const;
    /// The question's text, with the firmware hint when the failed operation asked for it.
    wxString Text() const;
    bool IsPending() const { return m_Pending; }
    bool IsShown() const { return m_Shown; }
    bool IsDismissed() const { return m_Dismissed; }

private:
    void ProcessClosedDialogs();
    void AskConfigurationDifference();
    /// Verifies a device that changed while this station was not talking to it.
    void VerifyChangedDevice();

    tsVEKNode& m_Node;
    bool m_Pending = false;
    int m_Value = 0;
    bool m_Dismissed = false;
    bool m_Shown = false;
    struct ClosedDialog
    {
        int window;
        int answer;
        wxString text;
    };
    std::vector<ClosedDialog> m_ClosedDialogs;
    struct DeviceValue
    {
        wxString text;
        std::vector<std::uint8_t> block; ///< a port's reply; empty for a plain text
    };
    std::map<wxString, DeviceValue> m_DeviceValues;
    struct ReportedName
    {
        wxString name;
        bool heard = false;
    };
    ReportedName m_Reported[2];
    std::vector<std::uint8_t> m_LastBlock;
};
