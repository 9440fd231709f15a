/*
 * Lets the user pick one library entry by narrowing a list as they type. A text change starts a
 * timer, its tick refills the list and selects the first row, and that selection writes the answer
 * and rebuilds the following pages. Keys typed outside the search field are caught by the page and
 * added to the search text, which starts the same timer.
 */
#include "Dialog/tsWizardPageSearchFixture.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>

#include "Object/kbObject.h"

tsWizardPageSearchFixture::tsWizardPageSearchFixture(kbWizard* wizard, int nextPageId,
                                                     kbWizardPage* previous, wxString* answer,
                                                     const wxString&, const wxArrayString& entries,
                                                     const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Answer(answer), m_Entries(entries),
      m_Timer(this)
{
    CreateControls();
}

tsWizardPageSearchFixture::~tsWizardPageSearchFixture()
{
    m_Timer.Stop();
}

wxString tsWizardPageSearchFixture::DisplayText(const wxString& entry)
{
    wxString text = entry;
    text.Replace("~~~", " ");
    return text;
}

bool tsWizardPageSearchFixture::Matches(const wxString& entry, const wxString& search)
{
    // The search sees the shown text, so it can span two parts: "sh sp" finds "Wash~~~Spot".
    return search.empty() || DisplayText(entry).Lower().Find(search.Lower()) != wxNOT_FOUND;
}

void tsWizardPageSearchFixture::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Search = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, -1),
                                wxTE_PROCESS_ENTER, wxDefaultValidator, "searchCtrl");
    sizer->Add(m_Search, 0, wxEXPAND | wxALL, 5);
    m_List = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(250, 200),
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL, wxDefaultValidator,
                            "listCtrl");
    m_List->InsertColumn(0, _("Available Fixtures"), wxLIST_FORMAT_LEFT, 800);
    sizer->Add(m_List, 1, wxEXPAND | wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);

    // The handlers are bound before the UpdateList call below, so that selecting its first row
    // already reaches OnItemSelected.
    Bind(wxEVT_TEXT, &tsWizardPageSearchFixture::OnSearchTextChanged, this);
    Bind(wxEVT_TIMER, &tsWizardPageSearchFixture::OnTimer, this);
    Bind(wxEVT_TEXT_ENTER, &tsWizardPageSearchFixture::OnSearchEnter, this);
    Bind(wxEVT_SEARCH, &tsWizardPageSearchFixture::OnSearchEnter, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &tsWizardPageSearchFixture::OnItemSelected, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &tsWizardPageSearchFixture::OnItemActivated, this);
    // GTK hands typed keys to the focused child, never to the page: the hook sees them first.
    Bind(wxEVT_CHAR_HOOK, &tsWizardPageSearchFixture::OnChar, this);
    // Unlike the hook event, a plain character event does not climb to the parent, so it has to be
    // bound on the list itself.
    m_List->Bind(wxEVT_CHAR, &tsWizardPageSearchFixture::OnListChar, this);

    UpdateList();
    SetSizer(sizer);
}

void tsWizardPageSearchFixture::UpdateList()
{
    ++m_Updates;
    const wxString search = m_Search->GetValue();
    m_List->Freeze();
    m_List->DeleteAllItems();
    long row = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!Matches(m_Entries[i], search))
        {
            continue;
        }
        const long item = m_List->InsertItem(row++, DisplayText(m_Entries[i]));
        // Rows count only the shown entries, so each keeps its index in m_Entries. If entries 1
        // and 4 match, rows 0 and 1 carry 1 and 4.
        m_List->SetItemData(item, static_cast<long>(i));
    }
    m_List->Thaw();
    // With no match nothing gets selected, and the answer keeps its last value.
    if (m_List->GetItemCount() > 0)
    {
        m_List->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
}

void tsWizardPageSearchFixture::OnSearchTextChanged(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_Search)
    {
        event.Skip();
        return;
    }
    // Starting again resets a running timer: keys at 0, 200 and 400 ms cause one update, at 900
    // ms.
    m_Timer.StartOnce(SearchDelayMs);
}

void tsWizardPageSearchFixture::OnTimer(wxTimerEvent&)
{
    UpdateList();
}

void tsWizardPageSearchFixture::OnSearchEnter(wxCommandEvent&)
{
    DebugPrint("ENTER\n");
}

void tsWizardPageSearchFixture::OnItemSelected(wxListEvent& event)
{
    const long index = static_cast<long>(m_List->GetItemData(event.GetIndex()));
    if (m_Answer != nullptr && index >= 0 && static_cast<size_t>(index) < m_Entries.size())
    {
        *m_Answer = m_Entries[static_cast<size_t>(index)];
    }
    // Must follow the write above, so the rebuilt pages find the new answer.
    RebuildNextPages();
}

void tsWizardPageSearchFixture::OnItemActivated(wxListEvent&)
{
    // The answer was already written when the row was selected, so only the step forward is left.
    PressNext();
}

void tsWizardPageSearchFixture::OnChar(wxKeyEvent& event)
{
    const wxChar typed = event.GetUnicodeKey();
    // The hook's event names the window that has the focus.
    const wxWindow* focus = dynamic_cast<const wxWindow*>(event.GetEventObject());
    if (focus == nullptr || focus == this)
    {
        focus = wxWindow::FindFocus();
    }
    const bool inSearch = IsWithin(focus, m_Search);
    const bool commandKey = event.ControlDown() || event.AltDown() || event.MetaDown();
    // Keys without a character, such as the arrows, report 0 and pass on here with Tab, Enter and
    // Escape. The search field handles its own typing.
    if (inSearch || commandKey || typed < 32 || typed == WXK_DELETE)
    {
        event.Skip();
        return;
    }
    if (typed == WXK_SPACE && !event.ShiftDown() && IsWithin(focus, m_List))
    {
        // Space on the focused item picks it, as Enter and a double click do.
        if (m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) != -1)
        {
            PressNext();
        }
        // The blank is used up even when no row is selected, so it never lands in the search text
        // from the list.
        return;
    }
    // The hook sees the key before the keyboard layout turns it into a character: a letter
    // takes its case from Shift, any other shifted key waits for its character event.
    wxChar c = typed;
    if (c >= 'A' && c <= 'Z')
    {
        if (!event.ShiftDown())
        {
            c = static_cast<wxChar>(c - 'A' + 'a');
        }
    }
    else if (event.ShiftDown())
    {
        // Shift+2, for example, goes on to the list, whose OnListChar appends whatever character
        // the layout makes of it.
        event.Skip();
        return;
    }
    AppendToSearch(c);
}

void tsWizardPageSearchFixture::OnListChar(wxKeyEvent& event)
{
    // Shifted keys that are no letters: the character as the keyboard layout made it.
    const wxChar typed = event.GetUnicodeKey();
    // Blanks are left out here, as OnChar has dealt with the unshifted one.
    if (typed > 32 && typed != WXK_DELETE && !event.ControlDown() && !event.AltDown() &&
        !event.MetaDown())
    {
        AppendToSearch(typed);
        return;
    }
    event.Skip();
}

void tsWizardPageSearchFixture::AppendToSearch(wxChar c)
{
    // ChangeValue sends no text event, so the timer has to be started by hand.
    m_Search->ChangeValue(m_Search->GetValue() + wxString(c));
    m_Timer.StartOnce(SearchDelayMs);
    m_Search->SetFocus();
    // Taking the focus can select the whole text on some platforms; moving the cursor to the end
    // afterwards keeps the next key from replacing it.
    m_Search->SetInsertionPointEnd();
}

bool tsWizardPageSearchFixture::IsWithin(const wxWindow* window, const wxWindow* control)
{
    // The search control can hold the focus in an inner text window, so the parents are compared
    // too. A null window gives false.
    for (const wxWindow* w = window; w != nullptr; w = w->GetParent())
    {
        if (w == control)
        {
            return true;
        }
    }
    return false;
}
