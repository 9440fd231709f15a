#pragma once

// Small helpers the port kinds' grid cells share.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/property.h>
#include <wx/propgrid/props.h>

#include "Devices/tsPortSettings.h"
#include "Object/kbProperty.h"
#include "PropertyGridBaseClasses/tsButtonEnumProperty.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"
#include "TessraObjects/Ports/tsPortUniverseLink.h"

namespace tsPortGridCells
{
inline const char* const UniverseHelp =
    "Select the Universe\nType a 's' before the universe to indicate it is a sACN universe\n"
    "Type an 'a' before the universe to indicate it is an Art-Net universe\nType an 'n' "
    "before the universe to indicate it is a Veldcast universe";

/// The trimmed parts of a cell's name ("Port1.Mode"); none when the cell is not the port's.
inline wxArrayString CellNameParts(const wxPGProperty* cell, const wxString& portName)
{
    if (cell == nullptr)
    {
        return {};
    }
    wxArrayString parts = wxSplit(cell->GetName(), '.', '\0');
    for (wxString& part : parts)
    {
        part.Trim(true).Trim(false);
    }
    if (parts.empty() || parts[0] != portName)
    {
        return {};
    }
    return parts;
}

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

/// Whether what a child cell holds is a value it offers: a choice cell one of its entries,
/// by its whole text or its number; a universe cell a universe a port can take; another
/// editable choice an entry or a whole number. Any other cell reads what it holds.
inline bool ReadsCell(const wxPGProperty* cell)
{
    const auto* choice = dynamic_cast<const wxEnumProperty*>(cell);
    if (choice == nullptr || dynamic_cast<const tsButtonEnumProperty*>(cell) != nullptr)
    {
        return true;
    }
    // The toolkit leaves a choice cell without a value when it matched no entry.
    if (cell->GetValue().IsNull())
    {
        return false;
    }
    const wxPGChoices& choices = cell->GetChoices();
    const wxString text = cell->GetValueAsString().Strip(wxString::both);
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
    {
        if (choices.GetLabel(i) == text)
        {
            return true;
        }
    }
    long number = 0;
    const bool whole = text.ToLong(&number);
    if (dynamic_cast<const wxEditEnumProperty*>(cell) == nullptr)
    {
        return whole && choices.Index(static_cast<int>(number)) != wxNOT_FOUND;
    }
    const bool universes =
        choices.GetCount() != 0 && choices.GetLabel(0) == wxGetTranslation("- None");
    return universes ? tsPortUniverseLink::Reads(text) : whole;
}

/// A child cell of a port's cell, by name; null without the root or the child.
inline wxPGProperty* ChildCell(wxPGProperty* root, const char* name)
{
    return root != nullptr ? root->GetPropertyByName(name) : nullptr;
}

/// The parts of a cell's dotted name ("Port 1.Mode") when it is a child cell of the port;
/// empty for another port's cell, and for the port's own cell, which takes what was typed
/// there as a shortcut and shows the port's value again.
template <class Port>
wxArrayString ChildCellName(Port& port, wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return {};
    }
    wxArrayString parts = SplitString(cell->GetName(), ".");
    if (parts.empty() || parts[0] != port.GetName())
    {
        return {};
    }
    if (parts.size() == 1)
    {
        port.TakeTypedText(cell->GetValueAsString());
        port.UpdatePGProperty(cell);
        cell->SetValue(wxVariant(port.GetValueText()));
        return {};
    }
    return parts;
}

inline void Show(wxPGProperty* cell, bool shown)
{
    cell->Hide(!shown, wxPG_RECURSE);
}

/// Marks a child cell and its port cell as showing no common value of several ports.
inline void MarkDiffering(wxPGProperty* root, unsigned int child)
{
    root->Item(child)->SetValueToUnspecified();
    root->SetValueToUnspecified();
}

// The cells that output and bidirectional ports both have.
inline const char* const DualCustomHelp =
    "Click on the button to configure the dual custom settings";
inline const char* const SoftpatchHelp = "Click on the button to configure the softpatch";
inline const char* const RateHelp = "Set the frame rate";
inline const char* const HoldHelp = "Set hold behaviour";
inline const char* const RdmModeHelp = "Set RDM Mode";

inline wxPGChoices RateChoices()
{
    return Choices({{"Sync", 0}, {"40 Fps", 25}, {"33 Fps", 30}, {"25 Fps", 40}, {"Safe", -1}});
}

inline wxPGChoices HoldChoices()
{
    return Choices({{"Always", 0},
                    {"10 Sec", 10},
                    {"30 Sec", 30},
                    {"1 Min", 60},
                    {"10 Min", 600},
                    {"30 Min", 1800},
                    {"1 Hour", 3600}});
}

inline wxPGChoices RdmModeChoices()
{
    return Choices({{"Disabled", 0}, {"Get On Refresh", 1}, {"Get Automatically", 2}});
}

/// Appends the child cells of a port's cell by the kind's cell numbers: each cell with its
/// label and name of the kind, and its help translated (none for a null or empty text).
class CellAppender
{
public:
    using Text = std::function<wxString(int cell)>;
    CellAppender(wxPGProperty* root, Text label, Text name)
        : m_Root(root), m_Label(std::move(label)), m_Name(std::move(name))
    {
    }

    wxString Label(int cell) const { return m_Label(cell); }
    wxString Name(int cell) const { return m_Name(cell); }
    wxPGProperty* Child(wxPGProperty* cell, const char* help) const
    {
        if (help != nullptr && *help != '\0')
        {
            cell->SetHelpString(wxGetTranslation(help));
        }
        m_Root->AppendChild(cell);
        return cell;
    }
    void Choice(int cell, wxPGChoices choices, const char* help) const
    {
        Child(new wxEnumProperty(Label(cell), Name(cell), choices), help);
    }
    void Universe(int cell) const
    {
        wxPGChoices choices;
        tsPortUniverseCells::FillUniverseChoices(choices);
        Child(new wxEditEnumProperty(Label(cell), Name(cell), choices), UniverseHelp);
    }

private:
    wxPGProperty* m_Root;
    Text m_Label;
    Text m_Name;
};

/// Of a port's cell with all count of its child cells, shows only the cells listed; false
/// (nothing changed) for a missing cell or one with other children.
inline bool ShowOnlyCells(wxPGProperty* root, int count, std::initializer_list<int> shown)
{
    if (root == nullptr || root->GetChildCount() != static_cast<unsigned int>(count))
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        Show(root->Item(static_cast<unsigned int>(i)),
             std::find(shown.begin(), shown.end(), i) != shown.end());
    }
    return true;
}

/// Puts a port's cell on the page, collapsed; nothing without a page.
inline void AppendCollapsed(wxPropertyGridInterface* page, wxPGProperty* root)
{
    if (page != nullptr)
    {
        page->Append(root);
        page->Collapse(root);
    }
}
} // namespace tsPortGridCells
