#pragma once
// What the two port kinds with an output share: each is a grid editor of one settings struct
// holding output settings, with its softpatch tables and their name, and the same block of
// output cells; an undo copy is the struct with the softpatch generation and RDM mode the
// port keeps beside it. Owned by its device's port list; user-interface thread only.
#include <wx/propgrid/propgrid.h>
#include <wx/string.h>

#include "Object/kbProperty.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Ports/tsPortGridEditor.h"
#include "TessraObjects/Ports/tsPortSettingsCopy.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"

/// FirstOutputCell: the index of the kind's first output cell (its primary universe).
template <class PortSettings, int FirstOutputCell>
class tsOutputPortKind : public tsPortGridEditor<PortSettings>
{
public:
    using EditorStorage = tsBasePortProperty::EditorStorage;
    using UniverseFrame = tsBasePortProperty::UniverseFrame;
    /// The output cells, in this order from the kind's first one.
    enum OutputCell
    {
        CellPrimary = FirstOutputCell,
        CellSecondary,
        CellTertiary,
        CellDualCustom,
        CellSoftpatch,
        CellRate,
        CellResend,
        CellHold,
        CellRdmMode,
        /// The kind's next cell after them.
        CellAfterOutputs,
    };

    /// Every setting, generation and RDM mode included.
    PortSettings Settings() const
    {
        return tsPortSettingsCopy::With(m_Value, this->m_SoftpatchGeneration,
                                        this->Rdm().GetMode());
    }
    wxString GetSoftpatchName() const { return m_SoftpatchName; }
    void SetSoftpatchName(const wxString& name) { m_SoftpatchName = name; }

    // kbProperty
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<PortSettings>(Settings()); }
    /// A copy from another port, as a replaced node hands over, brings only the settings.
    void SetValueFromCopy(const kbValueCopy* copy) override
    {
        if (tsPortSettingsCopy::Take(copy, m_Value, this->m_SoftpatchGeneration, this->Rdm()))
        {
            this->PublishOutputActive();
        }
    }

    /// The button cells open the softpatch or Dual Custom editor of the mode.
    bool OnButtonClicked(wxPropertyGrid* grid, wxWindow* window, wxEvent&) override
    {
        return this->SoftpatchEditor().Open(*this, window != nullptr ? window : grid,
                                            SoftpatchEditorStorage());
    }

    // tsBasePortProperty
    tsSoftpatchTables* GetSoftpatchTables() override { return &m_Value.tables; }
    /// The output preview takes the frame's channels the output's mode routes.
    void OnUniverseData(const UniverseFrame& frame) override
    {
        const PortSettings& v = m_Value;
        if (this->IsOutputActive())
        {
            this->SourceValues().Route(frame, {v.mode, v.number, v.type, v.primaryOffset,
                                               v.secondaryOffset,
                                               this->m_SoftpatchGeneration == 3, &v.tables});
        }
    }
    void CopyInputValues(std::span<std::uint8_t, tsBasePortProperty::InputValueRecordBytes> record) override
    {
        this->SourceValues().CopyInputRecord(record);
    }

protected:
    using tsPortGridEditor<PortSettings>::m_Value;

    /// What the softpatch editor edits: the output's mode and generation choose its layout.
    virtual EditorStorage SoftpatchEditorStorage()
    {
        return tsSoftpatchEditorHost::StorageOf(m_Value, m_Value.mode,
                                                this->m_SoftpatchGeneration);
    }

    /// Appends the output cells in their order: the three source universes, the Dual Custom
    /// and softpatch buttons (their clicks go to the port), rate, resend universe, hold and
    /// RDM mode.
    void AppendOutputCells(const tsPortGridCells::CellAppender& cells)
    {
        using namespace tsPortGridCells;
        cells.Universe(CellPrimary);
        cells.Universe(CellSecondary);
        cells.Universe(CellTertiary);
        cells.Child(new tsButtonProperty(this, cells.Label(CellDualCustom),
                                         cells.Name(CellDualCustom)),
                    DualCustomHelp);
        cells.Child(new tsButtonProperty(this, cells.Label(CellSoftpatch),
                                         cells.Name(CellSoftpatch)),
                    SoftpatchHelp);
        cells.Choice(CellRate, RateChoices(), RateHelp);
        cells.Universe(CellResend);
        cells.Choice(CellHold, HoldChoices(), HoldHelp);
        cells.Choice(CellRdmMode, RdmModeChoices(), RdmModeHelp);
    }

    /// Of several selected ports, marks the output cells that show another value than this
    /// port's output: rate, hold, resend and the source universes the mode uses.
    void MarkDifferingOutputCells(wxPGProperty* root) const
    {
        const PortSettings& v = m_Value;
        const auto differs = [root](int cell, int value)
        {
            const unsigned int child = static_cast<unsigned int>(cell);
            if (tsPortUniverseCells::CellInt(root->Item(child)) != value)
            {
                tsPortGridCells::MarkDiffering(root, child);
            }
        };
        differs(CellRate, v.rate);
        differs(CellHold, v.hold);
        const auto universe = [root](int cell, int number, int type)
        {
            tsPortUniverseCells::SelectUniverseChoice(root, static_cast<unsigned int>(cell),
                                                      number, type);
        };
        universe(CellResend, v.resendNumber, v.resendType);
        if (v.mode > tsOutputSettings::OutZero)
        {
            universe(CellPrimary, v.number[0], v.type[0]);
        }
        if (v.mode > tsOutputSettings::Single)
        {
            universe(CellSecondary, v.number[1], v.type[1]);
            if (this->m_SoftpatchGeneration == 3)
            {
                universe(CellTertiary, v.number[2], v.type[2]);
            }
        }
    }

    wxString m_SoftpatchName;
};
