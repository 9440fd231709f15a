// The patch part's cells in the property grid.
#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/property.h>
#include <wx/propgrid/props.h>

#include "Object/kbPropertyMessages.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// Names stay untranslated: the multi-patch property's sub-value names are built from them.
const char* const kModeCell = "Patch Mode";
const char* const kUniverseCell = "Universe";
const char* const kNodeCell = "Node ID";
const char* const kPortCell = "Port";
const char* const kAddressCell = "Address";

const char* const kPartHelp =
    "Type Universe.Address/Align to patch to a universe with a custom align\n"
    "Type Node Id.Port.Address to patch the fixture to a port with the default align";

// Builds the label used both for the entries of the universe list and by UniverseCellText(), so
// text written into the cell equals a list entry and UpdatePGProperty() can compare the two as
// text.
wxString UniverseChoiceLabel(const tsFixtureContext::UniverseEntry& u)
{
    return u.name + " (" + FormatUniverseNumber(u.type, u.number) + " " + UniverseTypeName(u.type) +
           ")";
}

wxString NoneLabel()
{
    return _("- None");
}

// The values are positions in the list, not universe numbers: two universes give -1 for none, then
// 0 and 1. The cell is therefore read back through its text in SetValueFromPGProperty().
wxPGChoices UniverseChoices()
{
    wxPGChoices choices;
    choices.Add(NoneLabel(), -1);
    int value = 0;
    for (const auto& u : tsFixtureContext::Get().GetUniverses())
    {
        choices.Add(UniverseChoiceLabel(u), value++);
    }
    return choices;
}

// The id leads the label, as in "7 Stage", because LeadingInteger() later reads it back from the
// cell's text. NodeCellText() must build the same form.
wxPGChoices NodeChoices()
{
    wxPGChoices choices;
    for (const auto& node : tsFixtureContext::Get().GetNodes())
    {
        choices.Add(wxString::Format("%d ", node.id) + node.name, node.id);
    }
    return choices;
}

void ShowCell(wxPGProperty* cell, bool show)
{
    // Hide() runs only when the state differs: a hidden cell that should show, or a visible one
    // that should not.
    if (cell != nullptr && (cell->HasFlag(wxPG_PROP_HIDDEN) != 0) == show)
    {
        cell->Hide(!show);
    }
}

void SetText(wxPGProperty* cell, const wxString& text)
{
    if (cell != nullptr)
    {
        cell->SetValueFromString(text, wxPG_PROGRAMMATIC_VALUE);
    }
}

void SetLong(wxPGProperty* cell, long value)
{
    if (cell != nullptr)
    {
        cell->SetValue(wxVariant(value));
    }
}

// The value of a fixed-choice cell, or nothing when it is unspecified.
bool ChoiceValue(const wxPGProperty* cell, long& value)
{
    if (cell == nullptr || cell->IsValueUnspecified())
    {
        return false;
    }
    const wxVariant v = cell->GetValue();
    // A cell holding something other than a long has no choice to report. The caller's variable is
    // left alone, so its default stands.
    if (v.GetType() != "long")
    {
        return false;
    }
    value = v.GetLong();
    return true;
}

void Unspecify(wxPGProperty* cell)
{
    if (cell != nullptr && !cell->IsValueUnspecified())
    {
        cell->SetValueToUnspecified();
    }
}
} // namespace

// Looks through the direct children by base name, which is the untranslated name, not the label on
// screen. A missing part cell or child gives null, which the helpers above accept, so callers can
// pass the result straight on.
wxPGProperty* tsPatchProperty::SubCell(wxPGProperty* partCell, const wxString& name)
{
    if (partCell == nullptr)
    {
        return nullptr;
    }
    for (unsigned int i = 0; i < partCell->GetChildCount(); ++i)
    {
        if (partCell->Item(i)->GetBaseName() == name)
        {
            return partCell->Item(i);
        }
    }
    return nullptr;
}

// The list depends on m_NodeId, so it has to be fetched again and given to the port cell after
// each change of node. The blank first entry, -1, stands for no port.
wxPGChoices tsPatchProperty::GetPortChoices() const
{
    wxPGChoices choices;
    choices.Add(wxString(), -1);
    for (const auto& port : tsFixtureContext::Get().GetNodePorts(m_NodeId))
    {
        choices.Add(port.label, port.number);
    }
    return choices;
}

wxString tsPatchProperty::UniverseCellText(int number, int type) const
{
    if (number == -1)
    {
        return NoneLabel();
    }
    // A universe that is in the list gets exactly its list label; one that is not falls through to
    // the plain name below.
    for (const auto& u : tsFixtureContext::Get().GetUniverses())
    {
        if (u.type == type && u.number == number)
        {
            return UniverseChoiceLabel(u);
        }
    }
    return tsFixtureContext::Get().GetUniverseName(type, number);
}

wxString tsPatchProperty::NodeCellText() const
{
    if (m_NodeId == -1)
    {
        return wxString();
    }
    for (const auto& node : tsFixtureContext::Get().GetNodes())
    {
        if (node.id == m_NodeId)
        {
            return wxString::Format("%d ", node.id) + node.name;
        }
    }
    // A node missing from the list is shown by its bare id, "7" instead of "7 Stage". Both forms
    // give the same number through LeadingInteger().
    return wxString::Format("%d", m_NodeId);
}

wxString tsPatchProperty::AddressCellText() const
{
    return m_Address == -1 ? wxString() : wxString::Format("%d", m_Address);
}

void tsPatchProperty::ShowUniverseInCell(wxPGProperty* cell, int number, int type) const
{
    SetText(cell, UniverseCellText(number, type));
}

void tsPatchProperty::ShowNodeInCell(wxPGProperty* cell) const
{
    SetText(cell, NodeCellText());
}

// Takes the part's cell and finds the address cell itself, while ShowUniverseInCell() and
// ShowNodeInCell() expect the sub-cell.
void tsPatchProperty::ShowAddressInCell(wxPGProperty* partCell) const
{
    SetText(SubCell(partCell, kAddressCell), AddressCellText());
}

// Builds the part's cell with five sub-cells below it. The part's cell is named by GetLabel(), and
// SetValueFromPGProperty() and UpdatePGProperty() recognise it by that name. The parent takes over
// the cell; m_PGProperty merely points to it.
void tsPatchProperty::AddGridCells(wxPGProperty* parent)
{
    if (parent == nullptr)
    {
        return;
    }
    auto* cell = new wxStringProperty(GetLabel(), GetLabel(), GetValueText());
    cell->SetHelpString(_(kPartHelp));
    parent->AppendChild(cell);
    m_PGProperty = cell;

    wxPGChoices modes;
    modes.Add(_("Unpatched"), Unpatched);
    modes.Add(_("Patch to Universe"), PatchToUniverse);
    modes.Add(_("Patch to Node"), PatchToNode);
    auto* mode = new wxEnumProperty(_(kModeCell), kModeCell, modes, m_Mode);
    mode->SetHelpString(_("Unpatch, Patch to Universe or Patch to Node Port"));
    cell->AppendChild(mode);

    wxPGChoices universes = UniverseChoices();
    auto* universe = new wxEditEnumProperty(_(kUniverseCell), kUniverseCell, universes);
    universe->SetHelpString(
        _("Select the Universe\nType a 's' before the universe to indicate it is a sACN "
          "universe\nType an 'a' before the universe to indicate it is an Art-Net universe\nType "
          "an 'n' before the universe to indicate it is a Veldcast universe"));
    cell->AppendChild(universe);

    wxPGChoices nodes = NodeChoices();
    auto* node = new wxEditEnumProperty(_(kNodeCell), kNodeCell, nodes);
    node->SetHelpString(_("Select the Node"));
    cell->AppendChild(node);

    wxPGChoices ports = GetPortChoices();
    auto* port = new wxEnumProperty(_(kPortCell), kPortCell, ports, m_Port);
    port->SetHelpString(_("Select the Port"));
    cell->AppendChild(port);

    auto* address = new wxStringProperty(_(kAddressCell), kAddressCell);
    address->SetHelpString(_("Type Address/Align to patch the fixtures with a custom align\n"));
    cell->AppendChild(address);

    // The four detail cells start hidden and RefreshGridCells() shows those of the current mode.
    // It leaves visibility alone for a mode it does not know, so they then stay hidden.
    for (wxPGProperty* hidden : {static_cast<wxPGProperty*>(universe),
                                 static_cast<wxPGProperty*>(node), static_cast<wxPGProperty*>(port),
                                 static_cast<wxPGProperty*>(address)})
    {
        hidden->Hide(true);
    }
    // The node and address texts have to be filled here, as RefreshGridCells() does not write
    // them.
    ShowUniverseInCell(universe, m_Universe, m_UniverseType);
    ShowNodeInCell(node);
    ShowAddressInCell(cell);
    RefreshGridCells(cell);
}

// Brings the visible cells, the part's text and the mode cell in line with the members. Of the
// detail cells it rewrites just the universe, and that in PatchToUniverse mode; the others keep
// what they show.
void tsPatchProperty::RefreshGridCells(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    wxPGProperty* mode = SubCell(cell, kModeCell);
    wxPGProperty* universe = SubCell(cell, kUniverseCell);
    wxPGProperty* node = SubCell(cell, kNodeCell);
    wxPGProperty* port = SubCell(cell, kPortCell);
    wxPGProperty* address = SubCell(cell, kAddressCell);
    switch (m_Mode)
    {
    case Unpatched:
        ShowCell(mode, true);
        ShowCell(universe, false);
        ShowCell(node, false);
        ShowCell(port, false);
        ShowCell(address, false);
        break;
    case PatchToUniverse:
        ShowCell(mode, true);
        ShowCell(universe, true);
        ShowCell(address, true);
        ShowCell(node, false);
        ShowCell(port, false);
        ShowUniverseInCell(universe, m_Universe, m_UniverseType);
        break;
    case PatchToNode:
        ShowCell(mode, true);
        ShowCell(node, true);
        ShowCell(port, true);
        ShowCell(address, true);
        ShowCell(universe, false);
        break;
    default:
        break;
    }
    SetText(cell, GetValueText());
    // Writing the mode also puts the cell right after a refused mode text, which had left it
    // without a value.
    SetLong(mode, m_Mode);
}

// Takes an edit from the part's own cell or from one of its sub-cells, told apart by the number of
// pieces in the full name. True is returned only for sub-cell edits; text typed into the part's
// cell gives false, taken or not.
bool tsPatchProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    // The '\0' turns off wxSplit's escape character. A name such as "Fixture.Patch.Port" gives
    // three pieces, with the part's label second and the sub-cell third.
    const wxArrayString names = wxSplit(cell->GetName(), '.', '\0');
    if ((names.size() != 2 && names.size() != 3) || names[1] != GetLabel())
    {
        return false;
    }
    // Null when the preceding property is absent or of another kind; it is handed on in that form.
    auto* preceding = dynamic_cast<tsMultiPatchProperty*>(previous);
    const wxString text = cell->GetValueAsString();
    if (names.size() == 2)
    {
        // Both are taken before SetPatchText() runs, since a refusal has to restore the old value
        // and name the old text.
        const tsPatchValueCopy before = CreateValueCopy();
        const wxString shown = GetValueText();
        if (!SetPatchText(text, preceding, nullptr, true))
        {
            TakeBack(before);
            kbRefuseCellText(GetLabel(), text, shown);
            SetText(cell, shown);
            return false;
        }
        RefreshGridCells(cell);
        // RefreshGridCells() has just written GetValueText() into this cell. The typed text goes
        // in afterwards so that the user's own form stays visible.
        SetText(cell, text);
        // The dots tell the two forms apart: "3.101" has two pieces and concerns the universe
        // cell, "12.2.101" has three and concerns node and port.
        const size_t pieces = SplitString(text, ".").size();
        if (pieces == 1 || pieces == 2)
        {
            SetText(SubCell(cell, kUniverseCell), wxString::Format("%d", m_Universe));
        }
        else if (pieces == 3)
        {
            ShowNodeInCell(SubCell(cell, kNodeCell));
            // The node may have changed: its ports are the choices.
            if (wxPGProperty* port = SubCell(cell, kPortCell))
            {
                port->SetChoices(GetPortChoices());
                SetLong(port, m_Port);
            }
        }
        ShowAddressInCell(cell);
        return false;
    }

    wxPGProperty* partCell = cell->GetParent();
    const wxString& sub = names[2];
    if (sub == kModeCell)
    {
        long mode = Unpatched;
        int entry = Unpatched;
        // The toolkit leaves the cell without a value when the text matched no entry.
        if (!ChoiceValue(cell, mode))
        {
            const wxPGChoices& modes = cell->GetChoices();
            if (!kbReadChoiceText(modes, cell->GetValueAsString(), false, entry))
            {
                // Finds the entry of the mode still in force, for the message; "?" stands in when
                // no entry has that value.
                const int shown = modes.Index(m_Mode);
                kbRefuseCellText(cell->GetLabel(), cell->GetValueAsString(),
                                 shown == wxNOT_FOUND
                                     ? wxString("?")
                                     : modes.GetLabel(static_cast<unsigned>(shown)));
                // m_Mode is unchanged at this point, so this puts the previous mode back into the
                // cell.
                RefreshGridCells(partCell);
                return false;
            }
            mode = entry;
        }
        m_Mode = static_cast<int>(mode);
        RefreshGridCells(partCell);
        return true;
    }
    if (sub == kUniverseCell)
    {
        SetUniverseText(text);
        // Replaces the typed form by the label of the universe now stored, so the cell agrees with
        // UniverseCellText().
        ShowUniverseInCell(cell, m_Universe, m_UniverseType);
        SetText(partCell, GetValueText());
        return true;
    }
    if (sub == kNodeCell)
    {
        m_NodeId = static_cast<int>(LeadingInteger(text));
        SetText(partCell, GetValueText());
        if (wxPGProperty* port = SubCell(partCell, kPortCell))
        {
            port->SetChoices(GetPortChoices());
            SetLong(port, m_Port);
        }
        return true;
    }
    if (sub == kPortCell)
    {
        long port = -1;
        // Without a chosen entry m_Port keeps its value, and the part's text is still rewritten.
        if (ChoiceValue(cell, port))
        {
            m_Port = static_cast<int>(port);
        }
        SetText(partCell, GetValueText());
        return true;
    }
    if (sub == kAddressCell)
    {
        if (!SetAddressText(text, preceding))
        {
            return false;
        }
        ShowAddressInCell(partCell);
        // Goes over the plain number that ShowAddressInCell() has just written, so a typed
        // "101/20" stays readable with its align.
        SetText(cell, text);
        SetText(partCell, GetValueText());
        return true;
    }
    return false;
}

// Compares the shown cells with this part and makes those that disagree unspecified. The part
// itself is not changed.
void tsPatchProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    wxPGProperty* partCell = cell;
    // A sub-cell may be passed as well; its parent, recognised by the part's label, is then used.
    if (cell->GetBaseName() != GetLabel() && cell->GetParent() != nullptr &&
        cell->GetParent()->GetBaseName() == GetLabel())
    {
        partCell = cell->GetParent();
    }
    wxPGProperty* modeCell = SubCell(partCell, kModeCell);
    long shownMode = 0;
    // With the mode already unspecified, there is no shown mode left to compare the details under.
    if (!ChoiceValue(modeCell, shownMode))
    {
        return;
    }
    wxPGProperty* universe = SubCell(partCell, kUniverseCell);
    wxPGProperty* node = SubCell(partCell, kNodeCell);
    wxPGProperty* port = SubCell(partCell, kPortCell);
    wxPGProperty* address = SubCell(partCell, kAddressCell);
    // The details of different modes cannot be compared, so the four cells are hidden and both the
    // mode and the part's text become unspecified.
    if (shownMode != m_Mode)
    {
        ShowCell(universe, false);
        ShowCell(node, false);
        ShowCell(port, false);
        ShowCell(address, false);
        Unspecify(modeCell);
        Unspecify(partCell);
        return;
    }
    if (m_Mode == PatchToUniverse && universe != nullptr &&
        universe->GetValueAsString() != UniverseCellText(m_Universe, m_UniverseType))
    {
        Unspecify(universe);
    }
    if (m_Mode == PatchToNode)
    {
        if (node != nullptr && !node->IsValueUnspecified())
        {
            const wxString shown = node->GetValueAsString();
            // Compares ids, not texts, so "7 Stage" and "7" count as the same node. An empty text
            // means -1, as in NodeCellText().
            const int shownId = shown.empty() ? -1 : static_cast<int>(LeadingInteger(shown));
            if (shownId != m_NodeId)
            {
                Unspecify(node);
            }
        }
        long shownPort = 0;
        if (ChoiceValue(port, shownPort) && shownPort != m_Port)
        {
            Unspecify(port);
        }
    }
    if (address != nullptr && address->GetValueAsString() != AddressCellText())
    {
        Unspecify(address);
    }
}
