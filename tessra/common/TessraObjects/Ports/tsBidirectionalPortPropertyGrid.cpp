// The grid cells of a bidirectional port: one root text cell and 23 children addressed by
// index (the Cell enumeration).
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"

namespace
{
using namespace tsPortGridCells;

const char* const RootHelp =
    "Here you can configure this bi-directional port\n\nAvailable Shortcuts:\n- = Disabled\n"
    "o = Output\ni = Input\ns = Serial LED\n\nOutput options\nz = Output Zero\ns = Single\np = "
    "Priority\nh = HTP\nsp = Softpatch\n\nExample:\no, sp, s1, s2, s3 will set this port to "
    "softpatch with sACN universe 1, 2 & 3";

} // namespace

// Cells are appended in the order of the Cell enumeration, because RefreshCells and
// UpdatePGProperty later reach them by index with root->Item. A cell added or moved here needs the
// same change in the enumeration, otherwise values land in the wrong cell. The closing refresh
// fills in the values and hides what the current port type does not use.
void tsBidirectionalPortProperty::AppendCells(wxPGProperty* root)
{
    // Recorded before the mode list is built, since the loop below offers the Disabled output mode
    // just to a port that was an output at this moment.
    m_BuiltAsOutput = m_Value.portType == TypeOutput;
    root->SetHelpString(wxGetTranslation(RootHelp));
    const CellAppender cells(root, &CellName, &CellName);
    const auto child = [&](wxPGProperty* cell, const char* help)
    { return cells.Child(cell, help); };
    const auto choice = [&](int cell, wxPGChoices choices, const char* help)
    { cells.Choice(cell, std::move(choices), help); };

    wxPGChoices types = Choices({{"Disabled", 0}, {"Input", 1}, {"Output", 2}});
    if (m_OfferLumora)
    {
        types.Add(_("Lumora"), TypeLumora);
    }
    if (m_OfferSerialLed)
    {
        types.Add(_("Serial LED"), TypeSerialLed);
    }
    choice(CellType, types, "Set the port type to Disable, Input or Output");
    choice(CellInputMode, Choices({{"Disabled", 0}, {"Normal", 1}, {"Backup", 2}}),
           "Set the input mode to Disable, Normal or Backup");
    cells.Universe(CellUniverse);
    // The list is a suggestion, not a limit: the user can type another number, which TakeCell then
    // clamps to 0 to 255.
    wxPGChoices priorities = Choices({{"Default (100)", 100}});
    child(new wxEditEnumProperty(CellName(CellPriority), CellName(CellPriority), priorities),
          "Select the sACN priority\n");
    wxPGChoices modes;
    // Which modes are offered depends on the softpatch generation: generation 1 gets both Ltp and
    // DualCustom, generation 2 gets Ltp without DualCustom, and generation 3 gets neither. The
    // loop walks the enumeration from Disabled to Softpatch, so a mode numbered outside that range
    // would not be listed.
    for (int mode = Disabled; mode <= Softpatch; ++mode)
    {
        const bool offered = mode == Disabled     ? m_BuiltAsOutput
                             : mode == Ltp        ? m_SoftpatchGeneration <= 2
                             : mode == DualCustom ? m_SoftpatchGeneration == 1
                                                  : true;
        if (offered)
        {
            modes.Add(wxGetTranslation(tsOutputPortProperty::ModeLabel(mode)), mode);
        }
    }
    choice(CellOutputMode, modes, "Set the output mode");
    // The stored values do not follow the list order: the first entry is 2 and the second is 1.
    // Code that handles this setting must use the value, never the position in the list. The
    // Status LED Mode list below is ordered 1, 3, 2 in the same way.
    choice(CellSerialMode, Choices({{"512 Channels with Merge", 2}, {"3 Straight Universes", 1}}),
           "Set the serial LED mode");
    AppendOutputCells(cells);
    auto* area = new wxUIntProperty(CellName(CellAreaId), CellName(CellAreaId), 1);
    // TakeCell stores the area as it arrives, without clamping, so the range of 1 to 100 is set by
    // these editor limits. The LED address below relies on its limits of 1 to 510 likewise.
    area->SetAttribute(wxPG_ATTR_MIN, 1);
    area->SetAttribute(wxPG_ATTR_MAX, 100);
    child(area, nullptr);
    choice(CellSerialProtocol, Choices({{"WS2812", 0}}), "Select the Serial LED Protocol");
    child(new wxBoolProperty(CellName(CellRedundant), CellName(CellRedundant), false), nullptr);
    choice(CellLedMode, Choices({{"Colour", 1}, {"Universe Colour", 3}, {"Address", 2}}),
           "Select the Status LED Mode. When set to address, the LED will respond to the primary "
           "universe with the configured address");
    auto* address = new wxUIntProperty(CellName(CellLedAddress), CellName(CellLedAddress), 1);
    address->SetAttribute(wxPG_ATTR_MIN, 1);
    address->SetAttribute(wxPG_ATTR_MAX, 510);
    child(address, nullptr);
    child(new wxColourProperty(CellName(CellLedColour), CellName(CellLedColour), *wxBLACK),
          nullptr);
    child(new wxStringProperty(CellName(CellUnicast), CellName(CellUnicast)), nullptr);
    child(new wxStringProperty(CellName(CellAlias), CellName(CellAlias)), nullptr);
    RefreshCells(root);
}

// Redraws the cells after the settings have changed. AppendCells calls RefreshCells directly
// instead, so building the grid does not set m_GridChanged.
void tsBidirectionalPortProperty::ShowCells(wxPGProperty* root)
{
    m_GridChanged = true;
    PublishOutputActive();
    RefreshCells(root);
}

// Works in two passes: the first decides which cells are visible for the port type and mode, the
// second copies the settings into the cells, hidden ones included. A disabled port returns between
// the two, so its hidden cells keep their old contents until a refresh with another type.
void tsBidirectionalPortProperty::RefreshCells(wxPGProperty* root)
{
    // Type and Alias are the starting set, and the branches below add the cells that the port type
    // needs. A new cell therefore stays hidden until some branch shows it.
    if (!ShowOnlyCells(root, CellCount, {CellType, CellAlias}))
    {
        return;
    }
    auto cell = [&](int index) { return root->Item(static_cast<unsigned int>(index)); };
    const tsBidirectionalPortSettings& v = m_Value;
    SelectValue(cell(CellType), v.portType);
    // A disabled port still shows its own value text and label, not the previous type's.
    root->SetValue(wxVariant(GetValueText()));
    root->SetLabel(RootLabel());
    if (v.portType == TypeDisabled)
    {
        return;
    }
    // LED mode 1 brings up the colour and mode 2 the address; mode 3 needs neither, so just the
    // mode cell appears.
    if (m_OfferStatusLed && v.portType != TypeLumora)
    {
        Show(cell(CellLedMode), true);
        Show(cell(CellLedColour), v.led.mode == 1);
        Show(cell(CellLedAddress), v.led.mode == 2);
    }
    switch (v.portType)
    {
    case TypeInput:
        Show(cell(CellInputMode), true);
        Show(cell(CellUniverse), v.input.mode != 0);
        Show(cell(CellUnicast), v.input.mode != 0);
        Show(cell(CellPriority), v.input.type == 0);
        break;
    case TypeOutput:
    {
        Show(cell(CellOutputMode), true);
        // The comparisons with >= depend on the numeric order of the output modes, so renumbering
        // or inserting a mode changes which cells appear. For example, Softpatch on generation 3
        // shows all three universes, the softpatch name, rate, resend and hold, but not the Dual
        // Custom cell.
        const int mode = v.mode;
        if (mode != Disabled)
        {
            Show(cell(CellPrimary), mode >= Single);
            Show(cell(CellSecondary), mode >= Priority);
            Show(cell(CellTertiary), m_SoftpatchGeneration == 3 && mode >= Htp);
            Show(cell(CellDualCustom), mode == DualCustom);
            Show(cell(CellSoftpatch), mode == Softpatch);
            Show(cell(CellRate), true);
            Show(cell(CellResend), m_SoftpatchGeneration >= 2);
            // A mode of -1 means there is no RDM mode to show, so the cell stays hidden. The value
            // pass below still writes 0 into it, because a negative number is not used as a
            // selection.
            Show(cell(CellRdmMode), m_SoftpatchGeneration >= 2 && Rdm().GetMode() != -1);
            Show(cell(CellHold), true);
        }
        // Outside the mode test on purpose of visibility: a disabled output still shows this cell
        // when the device offers redundant backup.
        Show(cell(CellRedundant), m_OfferRedundantBackup);
        break;
    }
    case TypeSerialLed:
        for (int i : std::initializer_list<int>{CellSerialMode, CellPrimary, CellSecondary,
                                                CellTertiary, CellHold})
        {
            Show(cell(i), true);
        }
        // Serial mode 2 is the merge into 512 channels, the one serial mode that uses a softpatch.
        Show(cell(CellSoftpatch), v.serialMode == 2);
        break;
    case TypeLumora:
        Show(cell(CellAreaId), true);
        break;
    default:
        break;
    }
    SelectValue(cell(CellInputMode), v.input.mode);
    tsPortUniverseCells::SetUniverseCell(cell(CellUniverse), v.input.number, v.input.type);
    // Passed as text because the priority cell accepts numbers that are not in its list; 150, for
    // instance, has no matching choice but still shows as "150".
    cell(CellPriority)->SetValue(wxVariant(wxString::Format("%d", v.input.priority)));
    SelectValue(cell(CellOutputMode), v.mode);
    SelectValue(cell(CellSerialMode), v.serialMode);
    // Requires the Primary, Secondary and Tertiary cells to have consecutive indexes, matching
    // slots 0, 1 and 2 of the number and type arrays.
    for (int i = 0; i < 3; ++i)
    {
        const auto s = static_cast<size_t>(i);
        tsPortUniverseCells::SetUniverseCell(cell(CellPrimary + i), v.number[s], v.type[s]);
    }
    SelectValue(cell(CellRate), v.rate);
    tsPortUniverseCells::SetUniverseCell(cell(CellResend), v.resendNumber, v.resendType);
    SelectValue(cell(CellHold), v.hold);
    SelectValue(cell(CellRdmMode), Rdm().GetMode() < 0 ? 0 : Rdm().GetMode());
    cell(CellAreaId)->SetValue(wxVariant(static_cast<long>(v.areaId)));
    SelectValue(cell(CellSerialProtocol), v.serialProtocol);
    cell(CellRedundant)->SetValue(wxVariant(v.redundant));
    SelectValue(cell(CellLedMode), v.led.mode);
    cell(CellLedAddress)->SetValue(wxVariant(static_cast<long>(v.led.address)));
    wxVariant colour;
    // Black stands in for a colour that is not set, in the cell alone; the stored setting is left
    // as it is.
    colour << (v.led.colour.IsOk() ? v.led.colour : *wxBLACK);
    cell(CellLedColour)->SetValue(colour);
    cell(CellUnicast)->SetValue(wxVariant(m_UnicastAddress));
    cell(CellSoftpatch)->SetValue(wxVariant(m_SoftpatchName));
    cell(CellAlias)->SetValue(wxVariant(v.alias));
}

// Stores one edited cell in the settings, choosing the setting by the cell's fixed English name. A
// name that matches no branch changes nothing. The method does not redraw, so cells that depend on
// the new value change with the next RefreshCells.
void tsBidirectionalPortProperty::TakeCell(const wxString& sub, wxPGProperty* cell)
{
    tsBidirectionalPortSettings& v = m_Value;
    const int value = tsPortUniverseCells::CellInt(cell);
    if (sub == "Type")
    {
        v.portType = value;
        // RDM belongs to outputs, so changing to another port type switches it off. Changing back
        // to Output does not switch it on again here.
        if (v.portType != TypeOutput)
        {
            Rdm().SetActive(false);
        }
    }
    else if (sub == "Status LED Mode")
    {
        v.led.mode = value;
    }
    else if (sub == "Input Mode")
    {
        v.input.mode = value;
    }
    else if (sub == "Output Mode")
    {
        v.mode = value;
        // Single is the one output mode that leaves RDM as it was; choosing another, Disabled
        // included, switches it off.
        if (value != Single)
        {
            Rdm().SetActive(false);
        }
        // This overwrites the rate the user had chosen, and leaving the mode later does not bring
        // the old rate back.
        if (value == OutZero)
        {
            v.rate = 30;
        }
    }
    else if (sub == "Serial LED Mode")
    {
        v.serialMode = value;
    }
    else if (sub == "Rate")
    {
        v.rate = value;
    }
    else if (sub == "Hold")
    {
        v.hold = value;
    }
    else if (sub == "RDM Mode")
    {
        Rdm().SetMode(value);
    }
    else if (sub == "Area ID")
    {
        v.areaId = value;
    }
    else if (sub == "Serial Protocol")
    {
        v.serialProtocol = value;
    }
    else if (sub == "Status LED Address")
    {
        v.led.address = value;
    }
    else if (sub == "Redundant DMX Backup")
    {
        v.redundant = cell->GetValue().GetBool();
    }
    else if (sub == "Status LED Colour")
    {
        wxColour colour;
        colour << cell->GetValue();
        // A cell without a valid colour leaves the stored colour unchanged.
        if (colour.IsOk())
        {
            v.led.colour = colour;
        }
    }
    else if (sub == "Priority")
    {
        // Typed numbers outside the range move to the nearest end, so 300 is stored as 255.
        v.input.priority = std::clamp(value, 0, 255);
    }
    else if (sub == "Universe")
    {
        // The number and type are handed over by reference so that UniverseLink makes the change.
        // It also does the Leave and Join calls on loading, and assigning the fields directly
        // would bypass it.
        UniverseLink().SetFromCell(cell, v.input.number, v.input.type);
    }
    else if (sub == "Primary" || sub == "Secondary" || sub == "Tertiary")
    {
        const size_t i = sub == "Primary" ? 0 : (sub == "Secondary" ? 1 : 2);
        UniverseLink().SetFromCell(cell, v.number[i], v.type[i]);
    }
    else if (sub == "Resend")
    {
        UniverseLink().SetFromCell(cell, v.resendNumber, v.resendType);
    }
    else if (sub == "Softpatch")
    {
        m_SoftpatchName = cell->GetValueAsString();
    }
    else if (sub == "Unicast IP Address")
    {
        const wxString address = cell->GetValueAsString().Strip(wxString::both);
        // The address is checked after surrounding blanks are stripped. Text that is not IPv4
        // leaves the previous address in force and is passed to RefuseTypedText.
        if (IsIpv4Text(address))
        {
            m_UnicastAddress = address;
        }
        else
        {
            RefuseTypedText(address);
        }
    }
    else if (sub == "Alias")
    {
        v.alias = cell->GetValueAsString();
    }
}

// Compares this port with cells that already hold values and marks those that differ; the port's
// own settings are not changed. It goes from coarse to fine: child count, port type, mode, then
// single values. A difference at a coarse level ends the comparison, because the finer cells would
// no longer mean the same thing.
void tsBidirectionalPortProperty::UpdatePGProperty(wxPGProperty* root)
{
    if (root == nullptr || root->GetChildCount() == 0)
    {
        return;
    }
    auto cell = [&](int index) { return root->Item(static_cast<unsigned int>(index)); };
    auto differ = [&](int index) { MarkDiffering(root, static_cast<unsigned int>(index)); };
    // With another number of children the indexes cannot be trusted to name the same cells, so the
    // first is marked as differing and the rest are hidden.
    if (root->GetChildCount() != CellCount)
    {
        MarkDiffering(root, 0);
        for (unsigned int i = 1; i < root->GetChildCount(); ++i)
        {
            Show(root->Item(i), false);
        }
        return;
    }
    wxPGProperty* type = cell(CellType);
    // An unspecified type holds no value to compare with, so the finer comparisons are skipped
    // too.
    if (type->IsValueUnspecified())
    {
        return;
    }
    const tsBidirectionalPortSettings& v = m_Value;
    if (tsPortUniverseCells::CellInt(type) != v.portType)
    {
        differ(CellType);
        for (int i = 1; i < CellCount; ++i)
        {
            Show(cell(i), false);
        }
        return;
    }
    if (v.portType == TypeInput)
    {
        if (tsPortUniverseCells::CellInt(cell(CellInputMode)) != v.input.mode)
        {
            differ(CellInputMode);
            Show(cell(CellUniverse), false);
            Show(cell(CellPriority), false);
            return;
        }
        tsPortUniverseCells::SelectUniverseChoice(root, CellUniverse, v.input.number, v.input.type);
        // Priority counts just for universe type 0, the same condition under which RefreshCells
        // shows the cell. For other types a difference would concern a hidden value.
        if (v.input.type == 0 && tsPortUniverseCells::CellInt(cell(CellPriority)) != v.input.priority)
        {
            cell(CellPriority)->SetValueToUnspecified();
        }
        if (cell(CellUnicast)->GetValueAsString() != m_UnicastAddress)
        {
            cell(CellUnicast)->SetValueToUnspecified();
        }
    }
    else if (v.portType == TypeOutput)
    {
        if (tsPortUniverseCells::CellInt(cell(CellOutputMode)) != v.mode)
        {
            differ(CellOutputMode);
            for (int i = CellOutputMode; i < CellCount; ++i)
            {
                Show(cell(i), false);
            }
            return;
        }
        if (v.mode == Disabled)
        {
            return;
        }
        MarkDifferingOutputCells(root);
        if (m_OfferRedundantBackup && cell(CellRedundant)->GetValue().GetBool() != v.redundant)
        {
            differ(CellRedundant);
        }
    }
}

tsBasePortProperty::EditorStorage tsBidirectionalPortProperty::SoftpatchEditorStorage()
{
    tsBidirectionalPortSettings& v = m_Value;
    // The output mode is asked first; the serial LED case applies where that yields layout 0.
    EditorStorage storage = tsSoftpatchEditorHost::StorageOf(v, v.mode, m_SoftpatchGeneration);
    if (storage.layout == 0 && v.portType == TypeSerialLed && v.serialMode == 2)
    {
        // A serial LED port merging into 512 channels edits the generation-3 tables.
        storage.layout = 3;
    }
    return storage;
}
