/*
 * Shows a port's enabled universes as list rows and lets the user add or remove them, writing each
 * change straight into the caller's list. m_Rows mirrors the list control: row i shows m_Rows[i],
 * so AppendRow and OnRemoveButton change both together. Adding goes through text: the choice holds
 * strings made by UniverseText, and OnAddButton finds the universe by making the same strings
 * again. The caller's list is held by reference and must outlive the dialog.
 */
#include "Dialog/tsSwitchPortArtNetFilterDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "Object/kbPool.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "Theme/tsDrawingResources.h"

wxBEGIN_EVENT_TABLE(tsSwitchPortArtNetFilterDialog, tsBaseDialog)
    EVT_BUTTON(tsSwitchPortArtNetFilterDialog::RemoveId, tsSwitchPortArtNetFilterDialog::OnRemoveButton)
    EVT_BUTTON(tsSwitchPortArtNetFilterDialog::AddId, tsSwitchPortArtNetFilterDialog::OnAddButton)
wxEND_EVENT_TABLE()

namespace
{
    // Returns the pool's universes by value; a null pool gives an empty result, so callers can
    // loop without a check of their own.
    kbObjectWithPropertiesPool ShowUniverses(kbPool * pool)
    {
        kbObjectWithPropertiesPool list;
        if (pool != nullptr)
        {
            pool->GetFilteredObjects(&list, "GenericDescription==Universe");
        }
        return list;
}
} // namespace

tsSwitchPortArtNetFilterDialog::tsSwitchPortArtNetFilterDialog(wxWindow* parent,
                                                               tsFilterUniverseList& enabled,
                                                               const wxString& title, kbPool* pool)
    : tsBaseDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialogBox"),
      m_Enabled(enabled), m_Pool(pool)
{
    // The list and the row of controls fill the dialog's panel.
    auto* content = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(content);
    m_List = new wxListCtrl(m_Panel, ListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT,
                            wxDefaultValidator, "listCtrl");
    m_List->InsertColumn(0, _("Enabled Universes"), wxLIST_FORMAT_LEFT, 300);
    m_List->SetBackgroundColour(*wxBLACK);
    m_List->SetTextColour(GetTextColour());
    content->Add(m_List, 1, wxEXPAND | wxALL, 5);
    // Rows follow the order of the enabled list. An entry whose universe cannot be found still
    // gets a row, with an empty name.
    for (const tsFilterUniverse& universe : m_Enabled)
    {
        AppendRow(universe);
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_Choice = new wxChoice(m_Panel, ChoiceId, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                            wxDefaultValidator, "choice");
    for (kbObjectWithProperties* object : ShowUniverses(m_Pool))
    {
        const auto* universe = dynamic_cast<tsUniverse*>(object);
        // Just type 1 is offered in the choice, while the rows above show enabled universes of
        // other types too.
        if (universe != nullptr && universe->GetUniverseType() == 1)
        {
            m_Choice->Append(UniverseText(universe->GetUniverseNumber(), 1));
        }
    }
    row->Add(m_Choice, 2, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(m_Panel, RemoveId, _("-"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(m_Panel, AddId, _("+"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    content->Add(row, 0, wxEXPAND, 0);
    FitDialog();
    SetSize(wxSize(300, 300));
    Centre(wxBOTH);
}

// Gives the number text, a colon and the name; an unknown universe keeps its number with nothing
// after the colon. The result is also the lookup key of OnAddButton, so the choice and the search
// must both keep using this method.
wxString tsSwitchPortArtNetFilterDialog::UniverseText(int number, int type)
{
    const tsUniverse* universe = tsUniverse::Find(number, type);
    return FormatUniverseNumber(type, number) + ": " +
           (universe != nullptr ? universe->GetName() : wxString());
}

void tsSwitchPortArtNetFilterDialog::AppendRow(const tsFilterUniverse& universe)
{
    const long row = m_List->InsertItem(m_List->GetItemCount(),
                                        UniverseText(universe.number, universe.type));
    m_List->SetItemTextColour(row, GetTextColour());
    m_Rows.push_back(universe);
}

void tsSwitchPortArtNetFilterDialog::OnAddButton(wxCommandEvent&)
{
    const wxString chosen = m_Choice->GetStringSelection();
    if (chosen.empty())
    {
        return;
    }
    // The first universe of the show, of any type, whose text is the chosen one.
    const tsUniverse* found = nullptr;
    for (kbObjectWithProperties* object : ShowUniverses(m_Pool))
    {
        const auto* universe = dynamic_cast<tsUniverse*>(object);
        if (universe != nullptr &&
            UniverseText(universe->GetUniverseNumber(), universe->GetUniverseType()) == chosen)
        {
            found = universe;
            break;
        }
    }
    if (found == nullptr)
    {
        return;
    }
    const tsFilterUniverse key{found->GetUniverseNumber(), found->GetUniverseType()};
    // The two lists are checked separately, so a universe already enabled or already shown is not
    // entered twice.
    if (std::find(m_Enabled.begin(), m_Enabled.end(), key) == m_Enabled.end())
    {
        m_Enabled.push_back(key);
    }
    if (std::find(m_Rows.begin(), m_Rows.end(), key) == m_Rows.end())
    {
        AppendRow(key);
    }
}

void tsSwitchPortArtNetFilterDialog::OnRemoveButton(wxCommandEvent&)
{
    std::vector<long> selected;
    for (long i = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = m_List->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        selected.push_back(i);
    }
    // Sorting through reverse iterators gives descending order. Rows are then deleted from the
    // bottom up, so the remaining numbers stay valid: with rows 1 and 3 selected, 3 goes first and
    // 1 still means the same row.
    std::sort(selected.rbegin(), selected.rend());
    for (long i : selected)
    {
        if (i < 0 || i >= static_cast<long>(m_Rows.size()))
        {
            continue;
        }
        const tsFilterUniverse key = m_Rows[static_cast<std::size_t>(i)];
        // The caller's list is searched by value, so it does not need to have the same order as
        // the rows.
        const auto at = std::find(m_Enabled.begin(), m_Enabled.end(), key);
        if (at != m_Enabled.end())
        {
            m_Enabled.erase(at);
        }
        m_Rows.erase(m_Rows.begin() + i);
        m_List->DeleteItem(i);
    }
}

void tsSwitchPortArtNetFilterDialog::Edit(kbPool* pool, wxWindow* parent,
                                          tsFilterUniverseList& list, const wxString& title)
{
    auto* dialog = new tsSwitchPortArtNetFilterDialog(parent, list, title, pool);
    dialog->ShowModal();
    // The dialog lives on the heap and is released with Destroy, as wxWidgets expects of top-level
    // windows. The changes are already in list, however the dialog was closed.
    dialog->Destroy();
}
