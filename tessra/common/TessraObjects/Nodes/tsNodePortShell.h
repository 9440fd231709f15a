#pragma once
// Stand-in port of the device models that have no port properties of their own yet (the
// switches and the third-generation nodes, and engine tests): a port property that holds its
// alias, shortcut text and enable flag itself and joins only the device's port list (never its
// property list, so it is neither shown nor stored). Owned by its device. User-interface
// thread; the take-over thread reads it through TakeOverPort() as any port.
#include <wx/string.h>

#include "TessraObjects/Ports/tsBasePortProperty.h"

class tsNodePortShell : public tsBasePortProperty
{
public:
    enum Kind
    {
        Input = InputKind,
        Output = OutputKind,
        Bidirectional = BidirectionalKind,
    };

    explicit tsNodePortShell(int index, int kind = Output)
    {
        m_DevicePortIndex = index;
        m_Kind = kind;
        SetLabel(wxString::Format("Port %d", index + 1));
        m_SoftpatchGeneration = 1;
        PublishOutputActive();
    }

    void SetAlias(const wxString& alias) { m_Alias = alias; }
    void SetValueText(const wxString& text) { m_ValueText = text; }
    void SetEnabled(bool enabled)
    {
        m_Enabled = enabled;
        PublishOutputActive();
    }

    // tsBasePortProperty
    wxString GetAlias() const override { return m_Alias; }
    wxString GetShortcutText() const override { return m_ValueText; }
    bool IsActive() const override { return m_Enabled; }
    /// An output port, or a bidirectional one (the stand-ins have no direction setting).
    bool IsOutput() const override { return m_Kind != Input; }
    bool IsOutputActive() const override { return IsActive() && IsOutput(); }

    // kbProperty
    void SaveToXml(wxXmlNode* element) override { (void)element; }
    wxString GetValueText(int flags = 0) const override
    {
        (void)flags;
        return m_ValueText;
    }

private:
    wxString m_Alias;
    wxString m_ValueText = "-";
    bool m_Enabled = true;
};
