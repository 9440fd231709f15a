// The grid cells of a V2 gigabit port: the port cell and its children by mode.
#include "TessraObjects/Switches/tsSwitchZelV2PortProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbUndoController.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Switches/tsVLAN.h"

namespace
{
using tsPortGridCells::SelectValue;

using tsPortGridCells::ChildCell;

/// Selects the choice of that value, or shows the value as a number when none has it.
void ZelV2ShowChoice(wxPGProperty* cell, int value)
{
    // Index gives the position of the choice that carries the value, or a negative number when
    // there is none, so SetChoiceSelection gets a position and not the value. A value outside the
    // list stays visible as plain digits.
    const int k = cell->GetChoices().Index(value);
    if (k >= 0)
    {
        cell->SetChoiceSelection(k);
    }
    else
    {
        cell->SetValue(wxVariant(wxString::Format("%d", value)));
    }
}

void ZelV2ShowAll(wxPGProperty* cell, bool shown)
{
    cell->Hide(!shown, wxPG_DONT_RECURSE);
    for (unsigned int i = 0; i < cell->GetChildCount(); ++i)
    {
        ZelV2ShowAll(cell->Item(i), shown);
    }
}
} // namespace

bool tsSwitchZelV2PortProperty::AppendChildCells(wxPGProperty* root)
{
    // A port linked to the slave units gets no child cells here: the link's name joins the label,
    // the cell is locked and false is returned.
    if (!m_SlaveLink.empty())
    {
        root->SetLabel(RootLabel() + " - " + m_SlaveLink);
        root->Enable(false);
        return false;
    }

    wxPGChoices modes;
    // The list ends at ThirdPartyLink (4), so LinkAggregation (5) cannot be picked here. No mode
    // is selected yet; ShowChildCells does that.
    for (int m = Disabled; m <= ThirdPartyLink; ++m)
    {
        modes.Add(ModeText(m), m);
    }
    AppendChoiceCell(root, "Mode", modes, _("Set the port mode"));

    m_KnownVlans = AppendVlanCell(root);

    wxPGChoices speeds;
    // Code 0, the default of the settings, has an entry in both lists: the 2.5Gb maximum on a
    // high-speed port, Auto on the others. Code 3 is offered only on a high-speed port, codes 1
    // and 2 only on the others.
    if (m_HighSpeed)
    {
        speeds.Add(_("1.0Gb"), 3);
        speeds.Add(_("Max: 2.5Gb"), 0);
    }
    else
    {
        speeds.Add(_("Auto"), 0);
        speeds.Add(_("100 MBit"), 1);
        speeds.Add(_("10 MBit"), 2);
    }
    SelectValue(AppendChoiceCell(root, "Link Speed", speeds, _("Set the Link Speed")),
                m_Value.linkSpeed);

    // The filter is kept in the show only: the switch's configuration has no place for it.
    wxPGProperty* filter =
        AppendCell(root, new wxStringProperty("Filter", "Filter", wxString()),
                   _("Setup a port filter (kept in the show file only, not sent to the switch)"));
    wxPGChoices filterModes;
    filterModes.Add(_("Disabled"), FilterDisabled);
    filterModes.Add(_("IGMP"), FilterIgmp);
    filterModes.Add(_("Art-Net Only"), FilterArtNet);
    filterModes.Add(_("sACN Only"), FilterSacn);
    filterModes.Add(_("Halo-COM Only"), FilterHaloCom);
    filterModes.Add(_("Block MA-Net"), FilterBlockMaNet);
    SelectValue(AppendChoiceCell(filter, "Filter Mode", filterModes, _("Set the filter mode")),
                m_Value.filterMode);
    filter->AppendChild(new wxUIntProperty("Start Universe", "Start Universe",
                                           static_cast<unsigned long>(m_Value.filterStart)));
    filter->AppendChild(new wxUIntProperty("Number of Universes", "Number of Universes",
                                           static_cast<unsigned long>(m_Value.filterCount)));

    wxPGProperty* trunkRoot =
        AppendCell(root, new wxStringProperty("Trunk VLANs", "Trunk VLANs", wxString()),
                   _("Configure the Trunk VLANs"));
    wxPGChoices trunk;
    // None takes position 0 and the IDs follow from MinId upward, so a VLAN's position equals its
    // ID only while MinId is 1. The renaming loop below relies on this, as Item takes a position
    // and not a value.
    trunk.Add(_("None"), 0);
    for (int n = tsVLAN::MinId; n <= tsVLAN::MaxId; ++n)
    {
        trunk.Add(wxString::Format("VLAN %d", n), n);
    }
    for (const tsVLAN* known : m_KnownVlans)
    {
        const int id = known->GetVlanId();
        // An ID outside the range has no entry of its own: a large one would reach past the list,
        // and 0 would rename None.
        if (id >= tsVLAN::MinId && id <= tsVLAN::MaxId)
        {
            trunk.Item(static_cast<unsigned int>(id))
                .SetText(known->GetName() + wxString::Format(" (VLAN %d)", id));
        }
    }
    for (int n = 0; n < TrunkEntries; ++n)
    {
        // Entry 0 is the untagged VLAN, entries 1 to 15 the tagged ones. TakeChildCell finds the
        // entry again from this name, so a change to the wording has to be made there too.
        const wxString name = n == 0 ? wxString("Untagged") : wxString::Format("Tagged %d", n);
        ZelV2ShowChoice(AppendCell(trunkRoot, new wxEditEnumProperty(name, name, trunk),
                                   n == 0 ? _("Configure the untagged VLAN")
                                          : _("Configure the tagged VLAN")),
                        m_Value.trunk[static_cast<std::size_t>(n)]);
    }
    return true;
}

wxPGProperty* tsSwitchZelV2PortProperty::CellsRootOf(wxPGProperty* cell) const
{
    // Only the port's own cell: an update of a child cell leaves the cells alone.
    return cell != nullptr && cell->GetChildCount() != 0 ? cell : nullptr;
}

// Hides every child first and then reveals what the mode needs, so cells of the previous mode
// vanish without being listed. The stored mode, VLAN and link speed are then written into their
// cells; filter and trunk values are not written here.
void tsSwitchZelV2PortProperty::ShowChildCells(wxPGProperty* root)
{
    for (unsigned int i = 0; i < root->GetChildCount(); ++i)
    {
        ZelV2ShowAll(root->Item(i), false);
    }
    const auto show = [root](const char* name)
    {
        if (wxPGProperty* c = ChildCell(root, name))
        {
            c->Hide(false, wxPG_DONT_RECURSE);
        }
    };
    show("Mode");
    show("Link Speed");
    show("Alias");
    if (m_Value.mode == FixedVlan)
    {
        show("VLAN");
        if (wxPGProperty* filter = ChildCell(root, "Filter"))
        {
            // Without recursion the two universe cells stay hidden until the filter mode is found
            // to be Art-Net or sACN.
            filter->Hide(false, wxPG_DONT_RECURSE);
            if (wxPGProperty* c = filter->GetPropertyByName("Filter Mode"))
            {
                c->Hide(false, wxPG_DONT_RECURSE);
            }
            wxPGProperty* start = filter->GetPropertyByName("Start Universe");
            wxPGProperty* count = filter->GetPropertyByName("Number of Universes");
            if ((m_Value.filterMode == FilterArtNet || m_Value.filterMode == FilterSacn) && start != nullptr &&
                count != nullptr)
            {
                start->Hide(false, wxPG_DONT_RECURSE);
                count->Hide(false, wxPG_DONT_RECURSE);
                // The start range of Art-Net follows the number base: 0 to 32767 in hex, 1 to
                // 32768 in decimal, which is 32768 universes either way. The hex setting has no
                // effect on an sACN start, which stays decimal.
                const bool hex = m_Value.filterMode == FilterArtNet && gSettings.ArtNetHex;
                const long minimum = m_Value.filterMode == FilterSacn ? 1 : (hex ? 0 : 1);
                const long maximum = m_Value.filterMode == FilterSacn ? 64999 : (hex ? 32767 : 32768);
                start->SetAttribute(wxPG_UINT_BASE, hex ? wxPG_BASE_HEX : wxPG_BASE_DEC);
                start->SetAttribute(wxPG_ATTR_MIN, minimum);
                start->SetAttribute(wxPG_ATTR_MAX, maximum);
            }
        }
    }
    if (m_Value.mode == ThirdPartyLink)
    {
        if (wxPGProperty* trunk = ChildCell(root, "Trunk VLANs"))
        {
            ZelV2ShowAll(trunk, true);
        }
    }
    if (wxPGProperty* c = ChildCell(root, "Mode"))
    {
        SelectValue(c, m_Value.mode);
    }
    if (wxPGProperty* c = ChildCell(root, "VLAN"))
    {
        const int k = c->GetChoices().Index(m_Value.vlanId);
        if (m_Membership != nullptr && k >= 0)
        {
            c->SetChoiceSelection(k);
        }
        else
        {
            c->SetValue(wxVariant(wxString::Format("%d", m_Value.vlanId)));
        }
    }
    if (wxPGProperty* c = ChildCell(root, "Link Speed"))
    {
        SelectValue(c, m_Value.linkSpeed);
    }
}

// The number of parts tells the depth of the edited cell: two for a direct child such as Mode,
// three for a leaf below Filter or Trunk VLANs. At least two are required, because the second is
// read before the size is checked. TakeVlanCell gets the first try at a direct child; the names
// here are tested only when it returns false.
void tsSwitchZelV2PortProperty::TakeChildCell(wxPGProperty* cell, const wxArrayString& parts)
{
    const wxString& sub = parts[1];
    if (parts.size() == 2 && !TakeVlanCell(cell, sub))
    {
        if (sub == "Mode")
        {
            m_Value.mode = tsPortUniverseCells::CellValue(cell);
            TellOwner();
        }
        else if (sub == "Link Speed")
        {
            m_Value.linkSpeed = tsPortUniverseCells::CellValue(cell);
        }
    }
    if (parts.size() != 3)
    {
        return;
    }
    const wxString& leaf = parts[2];
    if (sub == "Filter")
    {
        if (leaf == "Filter Mode")
        {
            m_Value.filterMode = tsPortUniverseCells::CellValue(cell);
        }
        else if (leaf == "Start Universe")
        {
            m_Value.filterStart = tsPortUniverseCells::CellInt(cell);
        }
        else if (leaf == "Number of Universes")
        {
            m_Value.filterCount = tsPortUniverseCells::CellInt(cell);
        }
    }
    else if (sub == "Trunk VLANs")
    {
        // "Tagged 7" gives 7, the text after its last space, as the index into the trunk array.
        // The range check keeps other numbers from writing outside its 16 entries.
        const int entry = leaf == "Untagged" ? 0 : wxAtoi(leaf.AfterLast(' '));
        if (entry >= 0 && entry < TrunkEntries)
        {
            const int value = tsPortUniverseCells::CellValue(cell);
            m_Value.trunk[static_cast<std::size_t>(entry)] = value;
            ZelV2ShowChoice(cell, value);
        }
    }
}
