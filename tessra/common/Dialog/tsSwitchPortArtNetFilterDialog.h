#pragma once
// Edits the Art-Net universes a switch port lets through: a list of the enabled universes, a
// choice of the show's Art-Net universes, "-" and "+". The port's list is changed in place
// while the dialog is open; there is no confirm step. GUI thread only.
#include "Dialog/tsBaseDialog.h"
#include "TessraObjects/Switches/tsSwitchPortFilter.h"

class kbPool;
class wxChoice;
class wxListCtrl;

class tsSwitchPortArtNetFilterDialog : public tsBaseDialog
{
public:
    static constexpr int AddId = 6000;
    static constexpr int RemoveId = 6001;
    static constexpr int ChoiceId = 6003;
    static constexpr int ListId = 6004;

    /// pool: the show whose universes the choice offers (none: it offers none).
    tsSwitchPortArtNetFilterDialog(wxWindow* parent, tsFilterUniverseList& enabled,
                                   const wxString& title, kbPool* pool);

    void OnAddButton(wxCommandEvent& event);
    void OnRemoveButton(wxCommandEvent& event);

    wxListCtrl* GetList() const { return m_List; }
    wxChoice* GetChoice() const { return m_Choice; }

    /// "<short number>: <name>" of a universe.
    static wxString UniverseText(int number, int type);
    /// Shows the dialog modally on the port's list, offering pool's universes (the editor the
    /// program installs).
    static void Edit(kbPool* pool, wxWindow* parent, tsFilterUniverseList& list,
                     const wxString& title);

private:
    void AppendRow(const tsFilterUniverse& universe);

    tsFilterUniverseList& m_Enabled;
    kbPool* m_Pool;
    /// The universe of each row, in row order (the rows' item data index into it).
    tsFilterUniverseList m_Rows;
    wxListCtrl* m_List = nullptr;
    wxChoice* m_Choice = nullptr;

    wxDECLARE_EVENT_TABLE();
};
