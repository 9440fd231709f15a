#pragma once
// Pairs the universes a patch file names with universes of the show. Each imported name gets
// one target: empty, or the Name of a show universe. A name with the match prefix is matched.
// Auto Match pairs by universe ID (the number a patch list counts, Art-Net from 1), else by
// the number written in the names, and on an empty show first makes one universe per
// numbered name, with that ID and the program's name for it ("5 sACN"); universes it makes
// stay in the show whatever the dialog returns. The caller copies pickedUniverses after the modal
// run. GUI thread only.
#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

class kbPool;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

class tsPickUniverses : public wxDialog
{
public:
    static constexpr int ImportedListId = 6000;
    static constexpr int AvailableListId = 6001;
    static constexpr int AutoMatchId = 6002;
    static constexpr int MatchId = 6003;
    static constexpr int AddUniversesId = 6004;

    /// Both lists are copied; a shorter target list is padded with empty targets. pool: the
    /// show the universes made here join (none: none are made).
    tsPickUniverses(wxWindow* parent, const wxString& title, const wxArrayString& unknowUniverses,
                    const wxArrayString& pickedUniverses, kbPool* pool);

    /// The import runs' question: runs the dialog modally and returns its targets.
    static wxArrayString Pick(kbPool* pool, wxWindow* parent, const wxString& title,
                              const wxArrayString& keys, const wxArrayString& targets);

    /// The run of digits at the end of text from start on (with a sign right before it);
    /// -1 without one.
    static int ParseUniverseNumber(const wxString& text, size_t start = 0);
    /// One letter after the last blank: a-z and A-Z give 1-26; else -1.
    static int ParseUniverseLetter(const wxString& text);
    /// The number of a name "N type" ("2 sACN", "7 Art-Net", "1 Veldcast"), the names the
    /// program gives its universes; -1 for any other name.
    static int ParseNumberAndType(const wxString& text);

    void Match();
    void AutoMatch();
    /// The universe wizard through the import services; the available list follows.
    void AddUniverses();
    /// One universe per numbered imported name, in ascending number order; a box names the
    /// numbers it made none for.
    void CreateUniversesForImported();
    void FillImportedList();
    void FillAvailableList();
    std::vector<int> GetAvailableNumbers() const;

    wxListCtrl* GetImportedList() const { return m_ImportedList; }
    wxListCtrl* GetAvailableList() const { return m_AvailableList; }
    wxStaticText* GetStatusLabel() const { return m_StatusLabel; }

    wxArrayString unknowUniverses;
    wxArrayString pickedUniverses;

private:
    /// The lines in one "Message" box; nothing when there are none.
    static void ShowNotes(const wxArrayString& notes);
    int FindImported(const wxString& rowText) const;
    void OnSelected(wxListEvent& event);
    void OnDeselected(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnMatch(wxCommandEvent& event);
    void OnAutoMatch(wxCommandEvent& event);
    void OnAddUniverses(wxCommandEvent& event);

    kbPool* m_Pool;
    wxListCtrl* m_AvailableList = nullptr;
    wxListCtrl* m_ImportedList = nullptr;
    wxStaticText* m_StatusLabel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
