/*
 * Converts a universe, held as a number and a type, between its forms in the property grid, in the
 * show file and in labels. A grid choice carries both in one integer, which is packed when the
 * choices are filled and unpacked again to find the choice of a given universe. A cell is set and
 * compared by its text: the label of the matching choice, or a formatted name when none matches.
 * Types are 0 sACN, 1 Art-Net and 2 Veldcast, and -1 stands for unset.
 */
#include "TessraObjects/Ports/tsPortUniverseCells.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// Offset added to a universe number for its type: Veldcast 1 becomes 257, Art-Net 0 becomes 512
// and sACN 1 becomes 769. Packing and unpacking must share these values.
constexpr int ChoiceSacn = 768;
constexpr int ChoiceArtNet = 512;
constexpr int ChoiceVeldcast = 256;
/// The show file's names of the universe types 0-2.
const char* const UniverseTypeNames[] = {"sACN", "Art-Net", "Veldcast"};
} // namespace

int tsPortUniverseCells::UniverseChoiceValue(int number, int type)
{
    switch (type)
    {
    case 0:
        return number + ChoiceSacn;
    case 1:
        return number + ChoiceArtNet;
    case 2:
        return number + ChoiceVeldcast;
    default:
        return -1;
    }
}

// Tests the offsets from the highest down: 769 gives sACN 1, 768 still gives Art-Net 256, 512
// gives Art-Net 0 and 257 gives Veldcast 1. At 256 and below, which includes the -1 of "- None",
// it returns false and leaves number and type untouched.
bool tsPortUniverseCells::ReadUniverseChoice(int value, int& number, int& type)
{
    if (value > ChoiceSacn)
    {
        type = 0;
        number = value - ChoiceSacn;
    }
    else if (value >= ChoiceArtNet)
    {
        type = 1;
        number = value - ChoiceArtNet;
    }
    else if (value > ChoiceVeldcast && value < ChoiceArtNet)
    {
        type = 2;
        number = value - ChoiceVeldcast;
    }
    else
    {
        return false;
    }
    return true;
}

wxString tsPortUniverseCells::TypeName(int type)
{
    // An unknown type is written as Art-Net.
    return UniverseTypeNames[type == 0 || type == 2 ? type : 1];
}

int tsPortUniverseCells::TypeFromName(const wxString& name)
{
    for (int type = 0; type < 3; ++type)
    {
        if (name == UniverseTypeNames[type])
        {
            return type;
        }
    }
    return -1;
}

wxXmlNode* tsPortUniverseCells::WriteUniverseElement(wxXmlNode* parent, const wxString& name,
                                                    int number, int type)
{
    auto* element = new wxXmlNode(parent, wxXML_ELEMENT_NODE, name);
    element->AddAttribute("UniverseID", wxString::Format("%d", number));
    // TypeName would turn an unknown type into "Art-Net", so the attribute is left out instead;
    // ReadUniverseElement then keeps the type its caller passed in.
    if (type >= 0 && type <= 2)
    {
        element->AddAttribute("UniverseType", TypeName(type));
    }
    return element;
}

void tsPortUniverseCells::ReadUniverseElement(const wxXmlNode* element, int& number, int& type)
{
    // Each way to fail ends in -1: a missing attribute, text that is no number, or a value outside
    // -1 to 65535 such as "70000". The number is therefore overwritten in every case, unlike the
    // type.
    long value = -1;
    if (!element->GetAttribute("UniverseID", "-1").ToLong(&value) || value < -1 || value > 0xFFFF)
    {
        value = -1;
    }
    number = static_cast<int>(value);
    const int parsed = TypeFromName(element->GetAttribute("UniverseType", "-1"));
    if (parsed >= 0)
    {
        type = parsed;
    }
}

wxXmlNode* tsPortUniverseCells::FindElement(wxXmlNode* parent, const wxString& name)
{
    // Only direct children are searched. A null parent gives a null result, so lookups can be
    // chained without a check between them.
    wxXmlNode* element = parent != nullptr ? parent->GetChildren() : nullptr;
    while (element != nullptr &&
           (element->GetType() != wxXML_ELEMENT_NODE || element->GetName() != name))
    {
        element = element->GetNext();
    }
    return element;
}

wxString tsPortUniverseCells::GetUniverseDisplayText(int number, int type)
{
    if (number == -1 || type == -1)
    {
        return {};
    }
    return tsUniverseAddress::GetUniverseName(tsUniverse::ShowUniverseList(), type, number);
}

wxString tsPortUniverseCells::GetUniverseLongName(int number, int type)
{
    return tsUniverseAddress::GetLongUniverseName(tsUniverse::ShowUniverseList(), type, number);
}

namespace
{

/// What a port shows for a universe without a matching choice, as multi-object cells compare.
wxString ShortUniverseText(int number, int type)
{
    if (number == -1 || type == -1)
    {
        return _("- None");
    }
    return FormatUniverseNumber(type, number) + " " +
           (type == 0 ? "sACN" : (type == 2 ? "Veldcast" : "Art-Net"));
}
} // namespace

void tsPortUniverseCells::FillUniverseChoices(wxPGChoices& choices)
{
    choices.Add(_("- None"), -1);
    for (kbObjectWithProperties* object : tsUniverse::ShowUniverseList())
    {
        const auto* u = dynamic_cast<const tsUniverse*>(object);
        if (u == nullptr)
        {
            continue;
        }
        const int type = u->GetUniverseType();
        const int number = u->GetUniverseNumber();
        const int value = UniverseChoiceValue(number, type);
        // A universe of a type other than 0 to 2 has no choice value and is not offered. Letting
        // its -1 through would make it look like the "- None" entry.
        if (value < 0)
        {
            continue;
        }
        choices.Add(u->GetName() + " (" + FormatUniverseNumber(type, number) + " " +
                        TypeName(type) + ")",
                    value);
    }
}

int tsPortUniverseCells::FindUniverseChoice(int number, int type, const wxPGChoices& choices)
{
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
    {
        int n = -1;
        int t = -1;
        // Compares the unpacked number and type instead of the packed value. The "- None" entry
        // does not unpack, so searching for number -1 returns -1 and callers have to handle an
        // unset universe themselves.
        if (ReadUniverseChoice(choices.GetValue(i), n, t) && n == number && t == type)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void tsPortUniverseCells::SetUniverseCell(wxPGProperty* cell, int number, int type)
{
    if (cell == nullptr)
    {
        return;
    }
    wxString text;
    // Handled before the search, because FindUniverseChoice does not find the "- None" entry.
    if (number == -1)
    {
        text = _("- None");
    }
    else if (const int index = FindUniverseChoice(number, type, cell->GetChoices()); index >= 0)
    {
        text = cell->GetChoices().GetLabel(static_cast<unsigned int>(index));
    }
    else
    {
        text = tsUniverseAddress::GetUniverseName(tsUniverse::ShowUniverseList(), type, number);
    }
    // The cell receives text, not the choice value, which is why CellInt has to look the number up
    // again through the labels.
    cell->SetValue(wxVariant(text));
}

void tsPortUniverseCells::SelectUniverseChoice(wxPGProperty* parent, unsigned int child, int number,
                                              int type)
{
    if (parent == nullptr || child >= parent->GetChildCount())
    {
        return;
    }
    wxPGProperty* cell = parent->Item(child);
    const int index = FindUniverseChoice(number, type, cell->GetChoices());
    // Must produce the same wording the cell would show for this universe, since the comparison
    // below is on text. An unset universe finds no choice and becomes "- None" through
    // ShortUniverseText.
    const wxString text = index >= 0 ? cell->GetChoices().GetLabel(static_cast<unsigned int>(index))
                                     : ShortUniverseText(number, type);
    if (text != cell->GetValueAsString())
    {
        cell->SetValueToUnspecified();
        parent->SetValueToUnspecified();
    }
}

int tsPortUniverseCells::CellValue(const wxPGProperty* cell)
{
    // A null cell falls through to CellInt, which returns 0 for it.
    return static_cast<int>(cell != nullptr && cell->GetValue().IsType("long")
                                ? cell->GetValue().GetLong()
                                : CellInt(cell));
}

int tsPortUniverseCells::CellInt(const wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return 0;
    }
    const wxString text = cell->GetValueAsString();
    const wxPGChoices& choices = cell->GetChoices();
    // Labels are tried before the digits because a label may contain a number that is not its
    // value: a choice labelled "Main (1 sACN)" yields 769.
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
    {
        if (choices.GetLabel(i) == text)
        {
            return choices.GetValue(i);
        }
    }
    return static_cast<int>(LeadingInteger(text));
}
