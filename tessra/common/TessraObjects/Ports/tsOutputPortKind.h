#pragma once
// What the two port kinds with an output share: each is a grid editor of one settings struct
// holding output settings, with its softpatch tables and their name; an undo copy is the
// struct with the softpatch generation and RDM mode the port keeps beside it. Owned by its
// device's port list; user-interface thread only.
#include <wx/propgrid/propgrid.h>
#include <wx/string.h>

#include "Object/kbProperty.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsPortSettingsCopy.h"

template <class PortSettings> class tsOutputPortKind : public tsBasePortProperty
{
public:
    /// Every setting, generation and RDM mode included.
    PortSettings Settings() const
    {
        return tsPortSettingsCopy::With(m_Value, m_SoftpatchGeneration, Rdm().GetMode());
    }
    /// The port's own settings for dialogs and tests; generation and RDM mode there are not
    /// used (they are the base's).
    PortSettings& EditSettings() { return m_Value; }
    wxString GetSoftpatchName() const { return m_SoftpatchName; }
    void SetSoftpatchName(const wxString& name) { m_SoftpatchName = name; }

    // kbProperty
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<PortSettings>(Settings()); }
    /// A copy from another port, as a replaced node hands over, brings only the settings.
    void SetValueFromCopy(const kbValueCopy* copy) override
    {
        if (tsPortSettingsCopy::Take(copy, m_Value, m_SoftpatchGeneration, Rdm()))
        {
            PublishOutputActive();
        }
    }

    /// The button cells open the softpatch or Dual Custom editor of the mode.
    bool OnButtonClicked(wxPropertyGrid* grid, wxWindow* window, wxEvent&) override
    {
        return SoftpatchEditor().Open(*this, window != nullptr ? window : grid,
                                      SoftpatchEditorStorage());
    }

    // tsBasePortProperty
    tsSoftpatchTables* GetSoftpatchTables() override { return &m_Value.tables; }
    /// The output preview takes the frame's channels the output's mode routes.
    void OnUniverseData(const UniverseFrame& frame) override
    {
        const PortSettings& v = m_Value;
        if (IsOutputActive())
        {
            SourceValues().Route(frame, {v.mode, v.number, v.type, v.primaryOffset,
                                         v.secondaryOffset, m_SoftpatchGeneration == 3, &v.tables});
        }
    }
    wxString GetAlias() const override { return m_Value.alias; }
    void CopyInputValues(std::span<std::uint8_t, InputValueRecordBytes> record) override
    {
        SourceValues().CopyInputRecord(record);
    }

protected:
    /// What the softpatch editor edits: the output's mode and generation choose its layout.
    virtual EditorStorage SoftpatchEditorStorage()
    {
        return tsSoftpatchEditorHost::StorageOf(m_Value, m_Value.mode, m_SoftpatchGeneration);
    }

    PortSettings m_Value;
    wxString m_SoftpatchName;
};
