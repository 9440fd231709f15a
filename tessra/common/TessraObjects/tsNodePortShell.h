#pragma once
// The least of a device port that the node engine and the take-over streaming need, until
// the port properties take its place: index, alias, kind, RDM mode, whether it outputs, and
// its take-over data. Owned by its device. User-interface thread, except the take-over data
// and the view flag, which the take-over thread reads.
#include <algorithm>
#include <atomic>

#include <wx/string.h>

#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverPort.h"

class tsNodePortShell : public tsTakeOverPort
{
public:
    enum Kind
    {
        Input = 0,
        Output = 1,
        Bidirectional = 2,
    };

    explicit tsNodePortShell(int index, int kind = Output) : m_Index(index), m_Kind(kind) {}

    int GetIndex() const { return m_Index; }
    int GetKind() const { return m_Kind; }
    wxString GetLabel() const { return wxString::Format("Port %d", m_Index + 1); }
    wxString GetAlias() const { return m_Alias; }
    void SetAlias(const wxString& alias) { m_Alias = alias; }
    /// The port's setting as the grid would show it.
    wxString GetValueText() const { return m_ValueText; }
    void SetValueText(const wxString& text) { m_ValueText = text; }
    int GetRdmMode() const { return m_RdmMode; }
    void SetRdmMode(int mode) { m_RdmMode = mode; }
    bool IsEnabled() const { return m_Enabled.load(); }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    /// Works as an output (an output port, or a bidirectional one set to output).
    bool IsOutput() const { return m_Kind != Input; }
    void SetOutputView(bool viewed) { m_Viewed = viewed; }
    int GetSoftpatchGeneration() const { return m_SoftpatchGeneration; }
    void SetSoftpatchGeneration(int generation) { m_SoftpatchGeneration = generation; }
    /// Advances the port's timers by the main timer's elapsed time.
    void Tick(long elapsedMs) { m_WaitMs = std::min<long>(200, m_WaitMs + elapsedMs); }

    // tsTakeOverPort
    bool IsOutputActive() const override { return IsEnabled() && IsOutput(); }
    tsTakeOverData& TakeOverData() override { return m_TakeOver; }
    bool IsOutputViewed() const override { return m_Viewed.load(); }

private:
    int m_Index;
    int m_Kind;
    wxString m_Alias;
    wxString m_ValueText = "-";
    int m_RdmMode = -1;
    int m_SoftpatchGeneration = 1;
    long m_WaitMs = 0;
    std::atomic<bool> m_Enabled{true};
    std::atomic<bool> m_Viewed{false};
    tsTakeOverData m_TakeOver;
};
