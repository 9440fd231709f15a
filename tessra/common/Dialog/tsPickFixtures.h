#pragma once
// Pairs fixture type names from outside (a show file, an import) with fixtures of the library.
// Each name gets one target: empty, or "manufacturer?fixture?mode". A name that starts with the
// match prefix is matched. Ok, Cancel and the close box all keep the matches made; the caller
// copies pickedFixtures after the modal run. GUI thread only.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/treebase.h>

class wxListCtrl;
class wxListEvent;
class wxSearchCtrl;
class wxStaticText;
class wxTreeCtrl;

class tsPickFixtures : public wxDialog
{
public:
    static constexpr int TreeId = 6001;
    static constexpr int MatchId = 6002;
    static constexpr int UnmatchId = 6003;
    static constexpr int SearchId = 6004;
    static constexpr int SearchTimerId = 6005;
    static constexpr int SearchDelayMs = 300;

    /// The two characters U+00C2 U+00A7 in front of a matched name.
    static const wxString& MatchPrefix();

    /// Both lists are copied; a shorter target list is padded with empty targets.
    tsPickFixtures(wxWindow* parent, const wxString& title, const wxArrayString& unknowFixtures,
                   const wxArrayString& pickedFixtures, bool explanation);

    /// The show loader's question for types the library lacks: one target per name.
    static wxArrayString PickForShow(const wxArrayString& names);

    /// Pieces before each separator (empty ones too), then the rest unless it is empty.
    static wxArrayString SplitEntry(const wxString& text, const wxString& separator);

    /// Match (true) or unmatch (false) the selected imported row.
    void MatchSelected(bool match);
    /// Rebuilds the tree from the library entries containing text (case-insensitive).
    void FilterLibrary(const wxString& text);

    wxListCtrl* GetImportedList() const { return m_ImportedList; }
    wxTreeCtrl* GetLibraryTree() const { return m_LibraryTree; }
    wxTreeItemId GetRootNode() const { return m_RootNode; }
    wxStaticText* GetStatusLabel() const { return m_StatusLabel; }
    wxSearchCtrl* GetSearchField() const { return m_SearchField; }
    bool IsSearchPending() const { return m_SearchTimer.IsRunning(); }

    wxArrayString unknowFixtures;
    wxArrayString pickedFixtures;

private:
    void FillLibraryTree(const wxArrayString& entries, bool expandAll);
    void FillImportedList();
    int FindImportedEntry(const wxString& text) const;
    long SelectedRow() const;
    void OnImportedSelected(wxListEvent& event);

    wxListCtrl* m_ImportedList = nullptr;
    wxTreeCtrl* m_LibraryTree = nullptr;
    wxTreeItemId m_RootNode;
    wxStaticText* m_StatusLabel = nullptr;
    wxSearchCtrl* m_SearchField = nullptr;
    wxTimer m_SearchTimer;
    wxArrayString m_LibraryList;
    wxArrayString m_FilteredList;
};
