// The grid cells of an input port: the port cell and its Mode, Universe, Priority and Alias.
#include "TessraObjects/Ports/tsInputPortProperty.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "TessraObjects/Ports/tsPortGridCells.h"

namespace
{
// These indexes must follow both the order in which AppendCells adds the children and the order of
// the sub-names given in Init. ChildCount is also how a port cell is recognised, so a new cell
// needs an entry here as well.
enum Child
{
    ModeCell = 0,
    UniverseCell = 1,
    PriorityCell = 2,
    AliasCell = 3,
    ChildCount = 4,
};

using tsPortGridCells::SelectValue;
using tsPortGridCells::UniverseHelp;
} // namespace

void tsInputPortProperty::AppendCells(wxPGProperty* root)
{
    root->SetHelpString(_("Here you can configure this input port"));
    wxPGChoices modes;
    modes.Add(_("Disabled"), Disabled);
    modes.Add(_("Normal"), Normal);
    modes.Add(_("Backup"), Backup);
    auto* mode = new wxEnumProperty("Mode", "Mode", modes);
    mode->SetHelpString(_("Set the input mode to Disable, Normal or Backup"));
    root->AppendChild(mode);
    // The value is selected after the cell has joined the root, as is done for the universe and
    // priority below.
    SelectValue(mode, m_Value.mode);

    wxPGChoices universes;
    tsPortUniverseCells::FillUniverseChoices(universes);
    auto* universe = new wxEditEnumProperty("Universe", "Universe", universes);
    universe->SetHelpString(wxGetTranslation(UniverseHelp));
    root->AppendChild(universe);
    tsPortUniverseCells::SetUniverseCell(universe, m_Value.number, m_Value.type);

    wxPGChoices priorities;
    priorities.Add(_("Default (100)"), 100);
    auto* priority = new wxEditEnumProperty("Priority", "Priority", priorities);
    priority->SetHelpString(_("Select the sACN priority\n"));
    root->AppendChild(priority);
    // The cell is editable, so its value is set as text: a priority of 120, which is not among the
    // choices, still shows as "120".
    priority->SetValue(wxVariant(wxString::Format("%d", m_Value.priority)));

    root->AppendChild(new wxStringProperty("Alias", "Alias", m_Value.alias));
    if (m_Value.mode == Disabled)
    {
        universe->Hide(true);
        priority->Hide(true);
    }
}

bool tsInputPortProperty::TakesEditsOf(const wxPGProperty* root) const
{
    // Counting the children tells a port cell from its own child cells and from cells of another
    // layout, so Item() below is not asked for a child that is missing.
    return root != nullptr && root->GetChildCount() == ChildCount;
}

void tsInputPortProperty::TakeShortcut(wxPGProperty* cell)
{
    // Typed text that is refused leaves the settings unchanged, and the two lines below then put
    // the cells back to the values still in force.
    TakeTypedText(cell->GetValueAsString());
    SelectValue(cell->Item(ModeCell), m_Value.mode);
    tsPortUniverseCells::SetUniverseCell(cell->Item(UniverseCell), m_Value.number, m_Value.type);
}

void tsInputPortProperty::TakeCell(const wxString& sub, wxPGProperty* cell)
{
    if (sub == "Mode")
    {
        m_Value.mode = tsPortUniverseCells::CellInt(cell);
    }
    else if (sub == "Universe")
    {
        UniverseLink().SetFromCell(cell, m_Value.number, m_Value.type);
    }
    else if (sub == "Priority")
    {
        // The device record holds the priority in one byte, so the value is limited to 0 to 255
        // and written back: typing 300 stores and shows 255.
        m_Value.priority = std::clamp(tsPortUniverseCells::CellInt(cell), 0, 255);
        cell->SetValue(wxVariant(wxString::Format("%d", m_Value.priority)));
    }
    else if (sub == "Alias")
    {
        m_Value.alias = cell->GetValueAsString();
    }
}

void tsInputPortProperty::ShowCells(wxPGProperty* root)
{
    if (m_Value.mode != Disabled)
    {
        root->Item(ModeCell)->Hide(false);
        root->Item(UniverseCell)->Hide(false);
        // The Priority cell follows the universe type, so switching from sACN (type 0) to another
        // type hides it while its value is kept.
        root->Item(PriorityCell)->Hide(m_Value.type != 0);
    }
    root->SetValue(wxVariant(GetValueText()));
    root->SetLabel(RootLabel());
}

void tsInputPortProperty::UpdatePGProperty(wxPGProperty* cell)
{
    // The grid may pass a child cell or the port cell itself; a cell without children is replaced
    // by its parent, so the rest works on the port cell.
    wxPGProperty* root = cell != nullptr && cell->GetChildCount() == 0 ? cell->GetParent() : cell;
    if (root == nullptr || root->GetChildCount() != ChildCount)
    {
        return;
    }
    wxPGProperty* mode = root->Item(ModeCell);
    // An unspecified mode means that the selected ports already differ, so there is nothing left
    // to compare.
    if (mode->IsValueUnspecified() || mode->GetValueAsString().empty())
    {
        return;
    }
    // With several ports selected the cells show one port's values. When this port's mode differs,
    // Mode and the port cell go blank and Universe is hidden, since it has no common meaning
    // across modes.
    if (tsPortUniverseCells::CellInt(mode) != m_Value.mode)
    {
        root->Item(UniverseCell)->Hide(true);
        mode->SetValueToUnspecified();
        root->SetValueToUnspecified();
        return;
    }
    wxPGProperty* universe = root->Item(UniverseCell);
    const int index = tsPortUniverseCells::FindUniverseChoice(m_Value.number, m_Value.type, universe->GetChoices());
    // Builds the text the Universe cell would show for this port: the choice's label, "- None" for
    // number -1, or number and type, such as "5 sACN", for a universe not in the list.
    const wxString own =
        index >= 0 ? universe->GetChoices().GetLabel(static_cast<unsigned int>(index))
                   : (m_Value.number == -1
                          ? _("- None")
                          : wxString::Format("%d ", m_Value.number) + tsPortUniverseCells::TypeName(m_Value.type));
    if (!universe->IsValueUnspecified() && universe->GetValueAsString() != own)
    {
        universe->SetValueToUnspecified();
        root->SetValueToUnspecified();
    }
}
