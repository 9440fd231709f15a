// The universe cells that every port kind shows in the grid.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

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

void tsBasePortProperty::FillUniverseChoices(wxPGChoices& choices)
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
        if (value < 0)
        {
            continue;
        }
        choices.Add(u->GetName() + " (" + FormatUniverseNumber(type, number) + " " +
                        TypeName(type) + ")",
                    value);
    }
}

int tsBasePortProperty::FindUniverseChoice(int number, int type, const wxPGChoices& choices)
{
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
    {
        int n = -1;
        int t = -1;
        if (ReadUniverseChoice(choices.GetValue(i), n, t) && n == number && t == type)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void tsBasePortProperty::SetUniverseCell(wxPGProperty* cell, int number, int type)
{
    if (cell == nullptr)
    {
        return;
    }
    wxString text;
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
    cell->SetValue(wxVariant(text));
}

void tsBasePortProperty::SelectUniverseChoice(wxPGProperty* parent, unsigned int child, int number,
                                              int type)
{
    if (parent == nullptr || child >= parent->GetChildCount())
    {
        return;
    }
    wxPGProperty* cell = parent->Item(child);
    const int index = FindUniverseChoice(number, type, cell->GetChoices());
    const wxString text = index >= 0 ? cell->GetChoices().GetLabel(static_cast<unsigned int>(index))
                                     : ShortUniverseText(number, type);
    if (text != cell->GetValueAsString())
    {
        cell->SetValueToUnspecified();
        parent->SetValueToUnspecified();
    }
}

void tsBasePortProperty::SetUniverseFromCell(const wxPGProperty* cell, int& number, int& type)
{
    if (cell != nullptr)
    {
        const wxString text = cell->GetValueAsString().Strip(wxString::both);
        SetUniverseFromText(text == _("- None") ? wxString("-") : text, number, type);
    }
}

int tsBasePortProperty::CellInt(const wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return 0;
    }
    const wxString text = cell->GetValueAsString();
    const wxPGChoices& choices = cell->GetChoices();
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
    {
        if (choices.GetLabel(i) == text)
        {
            return choices.GetValue(i);
        }
    }
    return static_cast<int>(LeadingInteger(text));
}
