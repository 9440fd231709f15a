// The grid cells of an output port: one root text cell and eleven children addressed by index
// (the Cell enumeration).
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "TessraObjects/Ports/tsPortGridCells.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"

namespace
{
using namespace tsPortGridCells;

// Indexed by the Cell enumeration, so the order must match it: index 1 is Primary, index 10 is
// Alias. TakeCell compares against these same strings, so a spelling changed here alone would make
// edits of that cell be ignored.
const char* const OutputCellNames[] = {"Output Mode", "Primary",   "Secondary", "Tertiary",
                                       "Dual Custom", "Softpatch", "Rate",      "Resend",
                                       "Hold",        "RDM Mode",  "Alias"};

} // namespace

// An index outside the enumeration gives an empty name instead of reading past the table.
wxString tsOutputPortProperty::CellName(int cell)
{
    return cell >= 0 && cell < CellCount ? OutputCellNames[cell] : "";
}

wxString tsOutputPortProperty::RootLabel() const
{
    return m_Value.alias.empty() ? m_Value.portName : m_Value.portName + " (" + m_Value.alias + ")";
}

void tsOutputPortProperty::AppendCells(wxPGProperty* root)
{
    root->SetHelpString(_("Here you can configure this output port"));
    // Only the label is translated. The name stays in English, which lets TakeCell recognise a
    // cell in any interface language.
    const CellAppender cells(
        root, [](int cell) { return wxGetTranslation(CellName(cell)); }, &CellName);

    wxPGChoices modes;
    for (int mode = Disabled; mode <= Softpatch; ++mode)
    {
        if (IsModeOffered(mode, m_SoftpatchGeneration))
        {
            // The choice carries the mode itself as its value, not its position, so modes skipped
            // for this generation do not shift the later ones.
            modes.Add(wxGetTranslation(ModeLabel(mode)), mode);
        }
    }
    cells.Choice(CellOutputMode, modes, "Set the output mode");
    AppendOutputCells(cells);
    cells.Child(new wxStringProperty(cells.Label(CellAlias), CellName(CellAlias)), nullptr);
    ShowCells(root);
}

void tsOutputPortProperty::ShowCells(wxPGProperty* root)
{
    const tsOutputPortSettings& v = m_Value;
    // When this fails, the children can't be addressed by Cell index, so nothing is written.
    if (!ShowOnlyCells(root, CellCount, {CellOutputMode, CellAlias}))
    {
        return;
    }
    auto cell = [&](int index) { return root->Item(static_cast<unsigned int>(index)); };
    SelectValue(cell(CellOutputMode), v.mode);
    cell(CellAlias)->SetValue(wxVariant(v.alias));
    root->SetValue(wxVariant(GetValueText()));
    root->SetLabel(RootLabel());
    // A disabled port shows just its mode and alias. The other cells are left unwritten until an
    // active mode brings them back.
    if (v.mode == Disabled)
    {
        return;
    }
    const int generation = m_SoftpatchGeneration;
    Show(cell(CellRate), true);
    Show(cell(CellResend), generation >= 2);
    Show(cell(CellHold), generation >= 2);
    Show(cell(CellRdmMode), generation >= 2 && Rdm().GetMode() != -1);
    // These comparisons rely on the order of the Mode values. With Single at generation 3, Primary
    // shows, while Secondary and Tertiary stay hidden because the mode is not above Single.
    Show(cell(CellPrimary), v.mode > OutZero);
    Show(cell(CellSecondary), v.mode > Single);
    Show(cell(CellTertiary), v.mode > Single && generation == 3);
    Show(cell(CellDualCustom), v.mode == DualCustom);
    Show(cell(CellSoftpatch), v.mode == Softpatch);
    for (int i = 0; i < 3; ++i)
    {
        // Slot i belongs to cell CellPrimary + i, so the three universe cells must stay adjacent.
        // They are filled even when hidden.
        const auto s = static_cast<size_t>(i);
        tsPortUniverseCells::SetUniverseCell(cell(CellPrimary + i), v.number[s], v.type[s]);
    }
    tsPortUniverseCells::SetUniverseCell(cell(CellResend), v.resendNumber, v.resendType);
    SelectValue(cell(CellRate), v.rate);
    SelectValue(cell(CellHold), v.hold);
    SelectValue(cell(CellRdmMode), Rdm().GetMode());
    cell(CellSoftpatch)->SetValue(wxVariant(m_SoftpatchName));
}

void tsOutputPortProperty::TakeShortcut(wxPGProperty* cell)
{
    TakeTypedText(cell->GetValueAsString());
    // Writes the text back from the settings, so the cell shows what the port now holds rather
    // than what was typed.
    cell->SetValue(wxVariant(GetValueText()));
}

// Stores one edited child cell in the settings, chosen by its untranslated name; an unknown name
// changes nothing.
void tsOutputPortProperty::TakeCell(const wxString& sub, wxPGProperty* cell)
{
    tsOutputPortSettings& v = m_Value;
    if (sub == "Output Mode")
    {
        v.mode = tsPortUniverseCells::CellInt(cell);
    }
    else if (sub == "Primary" || sub == "Secondary" || sub == "Tertiary")
    {
        const size_t i = sub == "Primary" ? 0 : (sub == "Secondary" ? 1 : 2);
        UniverseLink().SetFromCell(cell, v.number[i], v.type[i]);
        // The cell is rewritten from the stored number and type, so both agree after the edit.
        tsPortUniverseCells::SetUniverseCell(cell, v.number[i], v.type[i]);
    }
    else if (sub == "Resend")
    {
        UniverseLink().SetFromCell(cell, v.resendNumber, v.resendType);
        tsPortUniverseCells::SetUniverseCell(cell, v.resendNumber, v.resendType);
    }
    else if (sub == "Softpatch")
    {
        m_SoftpatchName = cell->GetValueAsString();
    }
    else if (sub == "Rate")
    {
        v.rate = tsPortUniverseCells::CellInt(cell);
    }
    else if (sub == "Hold")
    {
        v.hold = tsPortUniverseCells::CellInt(cell);
    }
    else if (sub == "RDM Mode")
    {
        // Goes through Rdm(), the same source ShowCells reads the mode from.
        Rdm().SetMode(tsPortUniverseCells::CellInt(cell));
    }
    else if (sub == "Alias")
    {
        v.alias = cell->GetValueAsString();
    }
}

void tsOutputPortProperty::UpdatePGProperty(wxPGProperty* root)
{
    // The mode cell comes first: without a value of its own there is nothing to compare.
    wxPGProperty* mode = root != nullptr && root->GetChildCount() != 0 ? root->Item(CellOutputMode)
                                                                        : nullptr;
    if (mode == nullptr || mode->IsValueUnspecified())
    {
        return;
    }
    const tsOutputPortSettings& v = m_Value;
    // The count is tested along with the mode because a root with other children can't be compared
    // by index. In either case only the mode is marked, and the loop starts at 1 to keep that cell
    // visible.
    if (root->GetChildCount() != CellCount || tsPortUniverseCells::CellInt(mode) != v.mode)
    {
        MarkDiffering(root, CellOutputMode);
        for (unsigned int i = 1; i < root->GetChildCount(); ++i)
        {
            Show(root->Item(i), false);
        }
        return;
    }
    // Reached only with matching cells and equal modes, so the remaining cells can be compared one
    // to one.
    MarkDifferingOutputCells(root);
}
