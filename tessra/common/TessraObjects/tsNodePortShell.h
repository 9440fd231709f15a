#pragma once
// The device port as the node engine's port list and the take-over streaming see it: index,
// label, alias, kind, RDM mode, whether it outputs, and its take-over data. A node model's
// port wraps its port property (owned by the model) and answers from it; the stand-ins of the
// models not built yet hold the values themselves. Owned by its device. User-interface
// thread, except the take-over data and the view flag, which the take-over thread reads.
#include <algorithm>
#include <atomic>

#include <wx/string.h>

#include "CustomProperties/tsBasePortProperty.h"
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
    /// The port of a model: every answer comes from the property.
    explicit tsNodePortShell(tsBasePortProperty* property)
        : m_Index(property->GetDevicePortIndex()), m_Kind(property->GetKind()), m_Property(property)
    {
    }

    /// The model's port property; null for a stand-in.
    tsBasePortProperty* GetProperty() const { return m_Property; }
    int GetIndex() const { return m_Property ? m_Property->GetDevicePortIndex() : m_Index; }
    int GetKind() const { return m_Property ? m_Property->GetKind() : m_Kind; }
    wxString GetLabel() const
    {
        return m_Property ? m_Property->GetLabel() : wxString::Format("Port %d", m_Index + 1);
    }
    wxString GetAlias() const { return m_Property ? m_Property->GetAlias() : m_Alias; }
    void SetAlias(const wxString& alias) { m_Alias = alias; }
    /// The port's setting as the grid would show it.
    wxString GetValueText() const
    {
        return m_Property ? m_Property->GetShortcutText() : m_ValueText;
    }
    void SetValueText(const wxString& text) { m_ValueText = text; }
    int GetRdmMode() const { return m_Property ? m_Property->GetRdmMode() : m_RdmMode; }
    void SetRdmMode(int mode)
    {
        m_Property ? m_Property->SetRdmMode(mode) : void(m_RdmMode = mode);
    }
    bool IsEnabled() const { return m_Property ? m_Property->IsActive() : m_Enabled.load(); }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    /// Works as an output (an output port, or a bidirectional one set to output).
    bool IsOutput() const { return m_Property ? m_Property->IsOutput() : m_Kind != Input; }
    void SetOutputView(bool viewed)
    {
        m_Property ? m_Property->SetOutputView(viewed) : void(m_Viewed = viewed);
    }
    int GetSoftpatchGeneration() const
    {
        return m_Property ? m_Property->GetSoftpatchGeneration() : m_SoftpatchGeneration;
    }
    void SetSoftpatchGeneration(int generation)
    {
        m_Property ? m_Property->SetSoftpatchGeneration(generation)
                   : void(m_SoftpatchGeneration = generation);
    }
    /// Advances the port's timers by the main timer's elapsed time.
    void Tick(long elapsedMs)
    {
        m_Property ? m_Property->Tick(elapsedMs)
                   : void(m_WaitMs = std::min<long>(200, m_WaitMs + elapsedMs));
    }

    // tsTakeOverPort (the property's own view of itself for a model's port)
    bool IsOutputActive() const override
    {
        return m_Property ? m_Property->TakeOverPort().IsOutputActive() : IsEnabled() && IsOutput();
    }
    tsTakeOverData& TakeOverData() override
    {
        return m_Property ? m_Property->TakeOverPort().TakeOverData() : m_TakeOver;
    }
    bool IsOutputViewed() const override
    {
        return m_Property ? m_Property->IsOutputViewed() : m_Viewed.load();
    }

private:
    int m_Index;
    int m_Kind;
    tsBasePortProperty* m_Property = nullptr; ///< not owned
    wxString m_Alias;
    wxString m_ValueText = "-";
    int m_RdmMode = -1;
    int m_SoftpatchGeneration = 1;
    long m_WaitMs = 0;
    std::atomic<bool> m_Enabled{true};
    std::atomic<bool> m_Viewed{false};
    tsTakeOverData m_TakeOver;
};
