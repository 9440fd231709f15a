#pragma once
// The fixture wizard's search page: a search field over a one-column list of fixture library
// entries ("~~~"-joined parts, shown with blanks). Typing narrows the list to entries that hold
// the text (case-blind substring), 500 ms after the last key; the selected entry, unchanged,
// is written to the wizard's answer text and the following pages are rebuilt. Activating an
// entry advances the wizard; Enter in the search field does not. A key typed while another
// control has the focus goes to the search field. GUI thread only.
#include <wx/arrstr.h>
#include <wx/timer.h>

#include "Wizard/kbWizardPage.h"

class wxListCtrl;
class wxListEvent;
class wxSearchCtrl;

class tsWizardPageSearchFixture : public kbWizardPage
{
public:
    static constexpr int SearchDelayMs = 500;

    /// prompt is accepted and not shown.
    tsWizardPageSearchFixture(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                              wxString* answer, const wxString& prompt,
                              const wxArrayString& entries, const wxString& caption);
    ~tsWizardPageSearchFixture() override;

    /// Fills the list from the entries and the current search text; selects the first item.
    void UpdateList();

    wxListCtrl* GetListCtrl() const { return m_List; }
    wxSearchCtrl* GetSearchCtrl() const { return m_Search; }
    const wxTimer& GetSearchTimer() const { return m_Timer; }
    /// How often the list was rebuilt (tests watch the typing delay).
    int GetUpdateCount() const { return m_Updates; }
    /// The entry as the list and the search see it.
    static wxString DisplayText(const wxString& entry);
    /// Whether an entry is shown for a search text.
    static bool Matches(const wxString& entry, const wxString& search);

protected:
    /// Enter belongs to the search field and the list here.
    bool EnterAdvances() const override { return false; }

private:
    void CreateControls();
    void OnSearchTextChanged(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSearchEnter(wxCommandEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnListChar(wxKeyEvent& event);
    void AppendToSearch(wxChar c);
    /// Whether the window is the control or inside it.
    static bool IsWithin(const wxWindow* window, const wxWindow* control);

    wxListCtrl* m_List = nullptr;
    wxSearchCtrl* m_Search = nullptr;
    wxString* m_Answer;
    wxArrayString m_Entries;
    wxTimer m_Timer;
    int m_Updates = 0;
};
