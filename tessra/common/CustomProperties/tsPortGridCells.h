#pragma once

// Small helpers the port kinds' grid cells share.

#include <initializer_list>
#include <utility>

#include <wx/intl.h>
#include <wx/propgrid/property.h>

namespace tsPortGridCells
{
inline const char* const UniverseHelp =
    "Select the Universe\nType a 's' before the universe to indicate it is a sACN universe\n"
    "Type an 'a' before the universe to indicate it is an Art-Net universe\nType an 'n' "
    "before the universe to indicate it is a Veldcast universe";

/// Translated labels with their values, in the given order.
inline wxPGChoices Choices(std::initializer_list<std::pair<const char*, int>> entries)
{
    wxPGChoices choices;
    for (const auto& [label, value] : entries)
    {
        choices.Add(wxGetTranslation(label), value);
    }
    return choices;
}

/// Selects the entry of that value; a value the cell does not offer changes nothing.
inline void SelectValue(wxPGProperty* cell, int value)
{
    const int index = cell->GetChoices().Index(value);
    if (index >= 0)
    {
        cell->SetChoiceSelection(index);
    }
}

inline void Show(wxPGProperty* cell, bool shown)
{
    cell->Hide(!shown, wxPG_RECURSE);
}
} // namespace tsPortGridCells
