// The grid cells of a Pim switch port: the port cell, tinted by its VLAN, and its children.
#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"

#include <cstdlib>

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbUndoController.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Switches/tsVLAN.h"

namespace
{
using tsPortGridCells::SelectValue;

using tsPortGridCells::ChildCell;
} // namespace

// Creates every child cell, whatever the mode; ShowChildCells then hides or fills them. Cells are
// found again by name, so a name changed here must change in ShowChildCells and TakeChildCell too.
bool tsSwitchPimPortProperty::AppendChildCells(wxPGProperty* root)
{
    wxPGChoices modes;
    modes.Add(_("Disabled"), Disabled);
    modes.Add(_("Normal"), Normal);
    modes.Add(_("Trunk/Loop"), TrunkLoop);
    if (m_IgmpOffered)
    {
        modes.Add(_("IGMP enabled"), Igmp);
    }
    SelectValue(AppendChoiceCell(root, "Mode", modes, _("Set the port mode")), m_Value.mode);

    m_VlanName.clear();
    // AppendVlanCell adds the cell and also hands back the VLANs to search. The name was cleared
    // first, so an ID that matches none of them leaves it empty.
    for (const tsVLAN* vlan : AppendVlanCell(root))
    {
        if (vlan->GetVlanId() == m_Value.vlanId)
        {
            m_VlanName = vlan->GetName();
        }
    }

    wxPGChoices partners;
    // The choice values are those of loopPartner: -1 for none, otherwise the zero-based port
    // index. Leaving out the own port shifts nothing: for port 2 the values run -1, 0, 1, 3 and so
    // on.
    partners.Add(_("None"), -1);
    for (int i = 0; i < static_cast<int>(PortNames().size()); ++i)
    {
        if (i != OwnIndex())
        {
            partners.Add(PortNames()[static_cast<std::size_t>(i)], i);
        }
    }
    AppendChoiceCell(root, "Loop Partner", partners, _("Set the Loop Partner"));

    wxPGChoices types;
    types.Add(_("Auto"), 0);
    // A fixed-speed port gets Auto alone, and ShowChildCells hides the cell for it.
    if (!m_FixedSpeed)
    {
        types.Add(_("100 MBit"), 1);
        types.Add(_("10 MBit"), 2);
        if (m_FiberOffered)
        {
            types.Add(_("Fiber"), 3);
        }
    }
    AppendChoiceCell(root, "Port Type", types, _("Set the Port Type"));

    AppendCell(root, new tsButtonProperty(this, "Art-Net Filter", "Art-Net Filter"),
               _("Setup an Art-Net filter"));
    AppendCell(root,
               new wxBoolProperty("Enable Auto Trunking", "Enable Auto Trunking",
                                  m_Value.autoTrunking != 0),
               _("Enable or disable the Auto Trunking feature"));
    // True makes AddPropertyToPropertyGrid add the alias after these cells and run the first
    // update.
    return true;
}

void tsSwitchPimPortProperty::ShowChildCells(wxPGProperty* root)
{
    wxPGProperty* vlan = ChildCell(root, "VLAN");
    wxPropertyGrid* grid = root->GetGrid();
    // A root that was not appended to a page has no grid, so plain black on white stands in for
    // its colours.
    const wxColour normalBack = grid != nullptr ? grid->GetCellBackgroundColour() : *wxWHITE;
    const wxColour normalText = grid != nullptr ? grid->GetCellTextColour() : *wxBLACK;
    if (vlan != nullptr)
    {
        // The ID is set as text first, so it still shows when no choice has it; a matching choice
        // is then selected by its position k, not by its ID.
        vlan->SetValue(wxVariant(wxString::Format("%d", m_Value.vlanId)));
        const int k = vlan->GetChoices().Index(m_Value.vlanId);
        if (k >= 0)
        {
            vlan->SetChoiceSelection(k);
        }
    }
    // Only ports with a VLAN are tinted; with m_NoVlan set the root cell's colours are not
    // touched.
    if (!m_NoVlan && vlan != nullptr)
    {
        if (m_Value.mode == TrunkLoop)
        {
            root->SetBackgroundColour(*wxWHITE, 0);
            root->SetTextColour(*wxBLACK, 0);
        }
        else
        {
            // The VLAN of the choice with this ID, looked up in the pool by its ID.
            tsVLAN* shown = nullptr;
            if (vlan->GetChoices().Index(m_Value.vlanId) >= 0)
            {
                for (kbObjectWithProperties* object : tsVLAN::PoolVlans(OwnerPool()))
                {
                    if (static_cast<tsVLAN*>(object)->GetVlanId() == m_Value.vlanId)
                    {
                        shown = static_cast<tsVLAN*>(object);
                        break;
                    }
                }
            }
            // No VLAN has this ID, so the grid's own colours return and the name of an earlier
            // VLAN is dropped.
            if (shown == nullptr)
            {
                vlan->SetValue(wxVariant(wxString::Format("%d", m_Value.vlanId)));
                root->SetBackgroundColour(normalBack, 0);
                root->SetTextColour(normalText, 0);
                m_VlanName.clear();
            }
            else
            {
                const wxColour c = shown->GetColour();
                root->SetBackgroundColour(c, 0);
                // The text stays readable on any VLAN colour: near the grid's text colour it
                // changes, to black on a light colour and to white on a dark one.
                const int distance = std::abs(c.Red() - normalText.Red()) +
                                     std::abs(c.Green() - normalText.Green()) +
                                     std::abs(c.Blue() - normalText.Blue());
                // The weights add up to 1000, so the result stays within 0 to 255 and 128 is the
                // middle.
                const int luminance = (299 * c.Red() + 587 * c.Green() + 114 * c.Blue()) / 1000;
                root->SetTextColour(distance < 250 ? (luminance >= 128 ? *wxBLACK : *wxWHITE)
                                                   : normalText,
                                    0);
                m_VlanName = shown->GetName();
            }
        }
    }
    // Hiding all children first means that each update starts afresh: a cell the last mode showed
    // cannot linger, and a child not named below stays hidden.
    for (unsigned int i = 0; i < root->GetChildCount(); ++i)
    {
        root->Item(i)->Hide(true);
    }
    const auto show = [root](const char* name, bool shown)
    {
        if (wxPGProperty* c = ChildCell(root, name))
        {
            c->Hide(!shown);
        }
    };
    show("Mode", true);
    show("Alias", true);
    show("VLAN", !m_NoVlan && m_Value.mode != TrunkLoop && m_Value.mode != Igmp);
    // An IGMP port shows its VLAN cell even when m_NoVlan is set, which the condition above would
    // not allow.
    if (m_Value.mode == Igmp)
    {
        show("VLAN", true);
    }
    show("Loop Partner", m_Value.mode == TrunkLoop);
    show("Port Type", !m_FixedSpeed);
    // The cells are filled whether hidden or not, so they hold the current settings once a change
    // of mode shows them.
    if (wxPGProperty* c = ChildCell(root, "Mode"))
    {
        SelectValue(c, m_Value.mode);
    }
    if (wxPGProperty* c = ChildCell(root, "Loop Partner"))
    {
        SelectValue(c, m_Value.loopPartner);
    }
    if (wxPGProperty* c = ChildCell(root, "Port Type"))
    {
        SelectValue(c, m_Value.portType);
    }
    if (wxPGProperty* c = ChildCell(root, "Enable Auto Trunking"))
    {
        c->SetValue(wxVariant(m_Value.autoTrunking != 0));
    }
}

void tsSwitchPimPortProperty::TakeChildCell(wxPGProperty* cell, const wxArrayString& parts)
{
    // Needs at least two parts, the port's name and the child's. The base class handles the alias
    // itself and refreshes the cells after this returns.
    const wxString& sub = parts[1];
    if (TakeVlanCell(cell, sub))
    {
        return;
    }
    if (sub == "Mode")
    {
        // The rule sees the change of mode, so a pair is never left one-sided.
        const int mode = tsPortUniverseCells::CellValue(cell);
        // Leaving loop mode passes -1 and so gives up the partner; choosing loop mode again keeps
        // the one already set.
        SetModeAndPartner(mode, mode == TrunkLoop ? m_Value.loopPartner : -1, true);
    }
    else if (sub == "Loop Partner")
    {
        // Choosing a partner also puts the port in loop mode; "None" passes -1 and keeps that
        // mode.
        SetModeAndPartner(TrunkLoop, tsPortUniverseCells::CellValue(cell), true);
    }
    else if (sub == "Port Type")
    {
        // Type and trunking concern this port alone, so they are stored directly, without the
        // pairing rule.
        m_Value.portType = tsPortUniverseCells::CellValue(cell);
    }
    else if (sub == "Enable Auto Trunking")
    {
        m_Value.autoTrunking = cell->GetValue().GetBool() ? 1 : 0;
    }
}
