/*
 * Turns what is typed into a filter text and tells the parent window when to filter again. Text
 * changes restart a one-shot timer; when it fires, the text up to the caret counts as typed, a
 * fresh suggestion may follow it, and kbEVT_FILTER_CHANGED goes out. A receiver gets the matches
 * from ApplyFilter or GetFilteredObjects, which read the text through GetFilterText. m_TypedLength
 * ties these steps together: it marks where typed text ends and the suggestion begins, so it must
 * be right before an event is sent. Enter adds to a history that feeds both the drop-down and the
 * completions.
 */
#include "List/kbFilterComboCtrl.h"

#include <algorithm>

#include <wx/combo.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Controls/kbButton.h"
#include "List/kbFilterEvents.h"
#include "List/wxListViewComboPopup.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPoolFilter.h"

kbFilterComboCtrl::kbFilterComboCtrl(wxWindow* parent, wxWindowID id,
                                     const kbObjectWithPropertiesPool* objects,
                                     const wxString& fixedFilter, bool suggest, bool withRefresh)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      m_FilterTimer(this, kFilterTimerId), m_Owner(parent), m_TextColour(*wxBLACK)
{
    // 100 pixels per inch count as scale 1 and sizes are cut to whole pixels: at 96 the button's
    // width of 28 becomes 26 (26.88) and its height of 22 becomes 21 (21.12).
    const double scale = wxGetDisplayPPI().x / 100.0;
    const auto scaled = [scale](int v) { return static_cast<int>(v * scale); };

    // Multi-line rich text: the only GTK text control that shows the suggestion in grey.
    m_Text =
        new wxTextCtrl(this, kTextId, wxString(), wxDefaultPosition, wxSize(-1, scaled(22)),
                       wxTE_MULTILINE | wxTE_RICH2 | wxBORDER_NONE, wxDefaultValidator, "text");
    m_DropButton = new kbButton(this, kDropButtonId, "v", scaled(28), scaled(22));
    if (withRefresh)
    {
        m_RefreshButton = new kbButton(this, kRefreshButtonId, "Refresh", scaled(60), scaled(22));
        m_RefreshButton->SetToolTip(wxGetTranslation("Reapply the filter"));
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_Text, 1, wxEXPAND, 0);
    row->Add(m_DropButton, 0, wxLEFT, 3);
    if (m_RefreshButton != nullptr)
    {
        row->Add(m_RefreshButton, 0, wxLEFT, 3);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND, 0);
    SetSizer(column);

    // Other methods use the filter without a null check, so it is made even when objects is null.
    m_PoolFilter = std::make_unique<kbPoolFilter>(objects);
    m_FixedFilter = fixedFilter;
    m_SuggestEnabled = suggest;

    Bind(wxEVT_TEXT, &kbFilterComboCtrl::OnText, this, kTextId);
    Bind(wxEVT_BUTTON, &kbFilterComboCtrl::OnDropDown, this, kDropButtonId);
    Bind(wxEVT_BUTTON, &kbFilterComboCtrl::OnRefreshButton, this, kRefreshButtonId);
    Bind(wxEVT_COMBOBOX, &kbFilterComboCtrl::OnHistoryChosen, this);
    Bind(wxEVT_TIMER, &kbFilterComboCtrl::OnFilterTimer, this, kFilterTimerId);
    // Bound on the text control itself, since key events do not travel up to the panel as command
    // events do.
    m_Text->Bind(wxEVT_KEY_DOWN, &kbFilterComboCtrl::OnTextKeyDown, this);
}

kbFilterComboCtrl::~kbFilterComboCtrl()
{
    m_FilterTimer.Stop();
}

void kbFilterComboCtrl::MakePopup()
{
    // Made on first use: every object list and view has a filter box, and the hidden combo
    // with its list cost the start more than the rest of the box.
    if (m_ComboCtrl != nullptr)
    {
        return;
    }
    m_ComboCtrl = new wxComboCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER, wxDefaultValidator, "comboBox");
    // Its idle handler gives the focus back to its text (idle events may go only to the
    // windows that ask for them).
    m_ComboCtrl->SetExtraStyle(m_ComboCtrl->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    m_Popup = new wxListViewComboPopup();
    m_ComboCtrl->SetPopupControl(m_Popup);
    m_ComboCtrl->Hide();
    m_Popup->m_PopupOwner = GetEventHandler();
    m_Popup->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, -1);
    RebuildPopupRows();
}

void kbFilterComboCtrl::AddColumn(const wxString& label, const wxString& propertyName)
{
    m_PoolFilter->AddColumn(label, propertyName);
    if (m_ColumnLabels.Index(label) == wxNOT_FOUND)
    {
        m_ColumnLabels.Add(label);
    }
    AddCompletion(label);
}

void kbFilterComboCtrl::RemoveColumn(const wxString& label, const wxString& propertyName)
{
    m_PoolFilter->RemoveColumn(label, propertyName);
}

void kbFilterComboCtrl::SetObjectList(const kbObjectWithPropertiesPool* objects)
{
    // Filled completely before it replaces the old filter, because the columns are read from the
    // old one.
    auto filter = std::make_unique<kbPoolFilter>(objects);
    const wxArrayString headings = m_PoolFilter->GetColumnHeadings();
    const wxArrayString names = m_PoolFilter->GetColumnNames();
    for (size_t i = 0; i < headings.size() && i < names.size(); ++i)
    {
        filter->AddColumn(headings[i], names[i]);
    }
    m_PoolFilter = std::move(filter);
    // The last result may belong to the filter just replaced.
    m_LastResult = nullptr;
}

wxString kbFilterComboCtrl::GetFilterText() const
{
    // Text typed since the last measurement of m_TypedLength does not count yet, and a shown
    // suggestion is cut off. A fixed "a" with a typed " b " gives "b,a"; if either is empty, no
    // comma is needed.
    wxString typed = m_Text->GetValue().Left(static_cast<size_t>(std::max(m_TypedLength, 0)));
    typed.Trim(true).Trim(false);
    if (!m_FixedFilter.empty() && !typed.empty())
    {
        return typed + "," + m_FixedFilter;
    }
    return m_FixedFilter + typed;
}

void kbFilterComboCtrl::RunSelection(const kbObjectWithPropertiesPool& result)
{
    if (!m_SelectMatches)
    {
        return;
    }
    // Cleared before the loop, so a handler that filters again from inside SetSelected does not
    // start a second selection.
    m_SelectMatches = false;
    // Selecting sends events whose handlers may filter again; walk a copy.
    const kbObjectWithPropertiesPool copy = result;
    for (kbObjectWithProperties* object : copy)
    {
        object->SetSelected(true, true, false);
    }
}

const kbObjectWithPropertiesPool& kbFilterComboCtrl::ApplyFilter()
{
    const kbObjectWithPropertiesPool& result = m_PoolFilter->GetObjects(GetFilterText());
    m_LastResult = &result;
    RunSelection(result);
    return result;
}

void kbFilterComboCtrl::GetFilteredObjects(kbObjectWithPropertiesPool& list)
{
    m_PoolFilter->FilterInto(list, GetFilterText());
    // Points at the caller's list, so GetLastResult can be used as long as that list lives.
    m_LastResult = &list;
    RunSelection(list);
}

void kbFilterComboCtrl::SetValuePrefix(const wxString& prefix, int valueLength)
{
    m_ValuePrefix = prefix;
    m_ValueLength = valueLength;
}

wxString kbFilterComboCtrl::ExtractValue(const wxString& text)
{
    // With the prefix "id=" and the text "x id=123 y", length -1 gives "123" (up to the next
    // space) and length 2 gives "12". Without a prefix, or when it does not occur, the whole text
    // comes back.
    const int at = m_ValuePrefix.empty() ? wxNOT_FOUND : text.Find(m_ValuePrefix);
    if (at == wxNOT_FOUND)
    {
        return text;
    }
    const wxString rest = text.Mid(static_cast<size_t>(at) + m_ValuePrefix.length());
    if (m_ValueLength == -1)
    {
        return rest.BeforeFirst(' ');
    }
    return rest.Left(static_cast<size_t>(std::max(m_ValueLength, 0)));
}

bool kbFilterComboCtrl::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxPanel::SetBackgroundColour(colour);
    if (m_DropButton != nullptr)
    {
        m_DropButton->SetForegroundColour(colour);
    }
    return changed;
}

void kbFilterComboCtrl::SendChanged(wxWindow* receiver, int id, wxObject* sender)
{
    if (receiver == nullptr)
    {
        return;
    }
    wxCommandEvent event(kbEVT_FILTER_CHANGED, id);
    event.SetEventObject(sender);
    // The handlers run before ProcessEvent returns, so members they read back, above all the typed
    // length, have to be set before SendChanged is called.
    receiver->GetEventHandler()->ProcessEvent(event);
}

wxString kbFilterComboCtrl::TypedPart(const wxString& text) const
{
    // Without a shown suggestion everything in the field was typed, also before the first
    // countdown has measured it.
    if (m_Suggestion.empty())
    {
        return text;
    }
    return text.Left(static_cast<size_t>(std::max(m_TypedLength, 0)));
}

void kbFilterComboCtrl::OnText(wxCommandEvent&)
{
    TextChanged();
}

void kbFilterComboCtrl::TextChanged()
{
    wxString text = m_Text->GetValue();
    // A trailing line end counts as Enter. The order suits "abc\r\n": the first pass removes the
    // newline, the second the carriage return. Entries are trimmed, so both passes commit "abc"
    // and the history holds it once.
    for (const wxUniChar end : {wxUniChar('\n'), wxUniChar('\r')})
    {
        if (!text.empty() && text.Last() == end)
        {
            text = text.BeforeLast(end);
            m_Text->ChangeValue(text);
            m_Text->SetInsertionPointEnd();
            AddToHistory(TypedPart(text));
        }
    }
    // Starting a running timer restarts it, so a burst of changes ends in one run after the last
    // of them.
    m_FilterTimer.Start(m_UpdateDelay, wxTIMER_ONE_SHOT);
}

void kbFilterComboCtrl::CommitText(const wxString& text)
{
    AddToHistory(TypedPart(text));
    m_FilterTimer.Start(m_UpdateDelay, wxTIMER_ONE_SHOT);
}

void kbFilterComboCtrl::OnFilterTimer(wxTimerEvent&)
{
    m_FilterTimer.Stop();
    const wxString text = m_Text->GetValue();
    // Countdowns started by keys that left the text as last processed end here, without another
    // event.
    if (text == m_LastText)
    {
        return;
    }
    m_LastText = ExtractValue(text);
    if (m_SuggestEnabled)
    {
        // Text right of the caret is taken for the old suggestion: after "abx" was typed in front
        // of a grey "c", the caret is at 3 and "abx" is looked up. m_CaretAtEnd overrides this
        // once, after a whole text was accepted.
        const long n =
            m_CaretAtEnd ? static_cast<long>(m_LastText.length()) : m_Text->GetInsertionPoint();
        m_CaretAtEnd = false;
        ShowSuggestion(m_LastText.Left(static_cast<size_t>(std::max(n, 0L))));
    }
    else
    {
        m_TypedLength = static_cast<int>(m_Text->GetInsertionPoint());
    }
    SendChanged(m_Owner, GetId(), this);
    // Comes last, because a handler of the event may have moved the focus and typing should go on
    // here.
    m_Text->SetFocus();
}

void kbFilterComboCtrl::OnRefreshButton(wxCommandEvent&)
{
    ReapplyFilter();
}

void kbFilterComboCtrl::ReapplyFilter()
{
    const wxString text = m_Text->GetValue();
    m_LastText = text;
    if (m_SuggestEnabled)
    {
        // m_CaretAtEnd is set where m_TypedLength is set to the whole text, so that length can
        // stand in for the caret.
        const long n = m_CaretAtEnd ? m_TypedLength : m_Text->GetInsertionPoint();
        m_CaretAtEnd = false;
        ShowSuggestion(text.Left(static_cast<size_t>(std::max(n, 0L))));
    }
    else
    {
        m_TypedLength = static_cast<int>(m_Text->GetInsertionPoint());
    }
    SendChanged(m_Owner, GetId(), this);
}

wxArrayString kbFilterComboCtrl::FindCompletions(const wxString& typed) const
{
    wxArrayString found;
    const wxString lower = typed.Lower();
    for (const wxString& c : m_Completions)
    {
        if (c.Lower().StartsWith(lower))
        {
            found.Add(c);
        }
    }
    return found;
}

void kbFilterComboCtrl::ShowSuggestion(const wxString& typed)
{
    m_Text->SetDefaultStyle(wxTextAttr(m_TextColour));
    // An empty start would match every completion and put a suggestion into an empty field.
    if (typed.empty())
    {
        m_Text->ChangeValue(wxString());
        m_Suggestion.clear();
        m_TypedLength = 0;
        return;
    }
    const wxArrayString candidates = FindCompletions(typed);
    m_CandidateCount = static_cast<int>(candidates.size());
    // Fewer candidates may match than last time, so the index is brought back into the new list.
    if (m_CandidateIndex >= m_CandidateCount)
    {
        m_CandidateIndex = 0;
    }
    m_TypedLength = static_cast<int>(typed.length());
    // Cut by length, so typed text keeps its case: "na" with the candidate "Name" adds "me", and a
    // complete match adds nothing.
    m_Suggestion = candidates.empty()
                       ? wxString()
                       : candidates[static_cast<size_t>(m_CandidateIndex)].Mid(typed.length());
    ShowTextWithSuggestion(typed, m_Suggestion, m_TypedLength);
}

void kbFilterComboCtrl::ShowTextWithSuggestion(const wxString& typed, const wxString& suggestion,
                                               long caret)
{
    m_Text->ChangeValue(typed + suggestion);
    const long typedEnd = static_cast<long>(typed.length());
    const long end = typedEnd + static_cast<long>(suggestion.length());
    m_Text->SetStyle(0, typedEnd, wxTextAttr(m_TextColour));
    if (!suggestion.empty())
    {
        m_Text->SetStyle(typedEnd, end, wxTextAttr(*wxLIGHT_GREY, m_Text->GetBackgroundColour()));
    }
    // With a suggestion the caret goes between typed and grey text, so the next key lands before
    // the grey part; the default style below keeps new text from turning grey.
    m_Text->SetInsertionPoint(caret);
    m_Text->SetDefaultStyle(wxTextAttr(m_TextColour));
}

void kbFilterComboCtrl::OnTextKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (enter && event.AltDown())
    {
        // Set before the event, because a filter run inside the receiver's handler uses up the
        // flag in RunSelection. Without such a run it stays set for the next one.
        m_SelectMatches = true;
        SendChanged(GetParent(), wxID_ANY, m_Text);
        return;
    }
    if (enter && event.ShiftDown())
    {
        wxCommandEvent entered(kbEVT_FILTER_ENTER, wxID_ANY);
        entered.SetEventObject(m_Text);
        entered.SetString(m_Text->GetValue().Left(
            static_cast<size_t>(std::max(m_Text->GetInsertionPoint(), 0L))));
        if (GetParent() != nullptr)
        {
            GetParent()->GetEventHandler()->ProcessEvent(entered);
        }
        return;
    }
    if (enter)
    {
        // Enter never lands in the field: it commits the typed text to the history.
        CommitText(m_Text->GetValue());
        return;
    }
    if (!m_Suggestion.empty())
    {
        switch (key)
        {
        case WXK_RIGHT:
        {
            // Accepts the suggestion. The typed length is extended before the event so that
            // GetFilterText covers the accepted text, and m_CaretAtEnd makes the next timer run
            // count all of it as typed.
            m_CaretAtEnd = true;
            m_Text->SetInsertionPointEnd();
            const wxString text = m_Text->GetValue();
            m_TypedLength = static_cast<int>(text.length());
            m_Text->SetStyle(0, static_cast<long>(text.length()), wxTextAttr(m_TextColour));
            m_Suggestion.clear();
            SendChanged(GetParent(), wxID_ANY, m_Text);
            m_Text->SetFocus();
            event.Skip();
            return;
        }
        case WXK_LEFT:
        {
            // Drops the suggestion by keeping the text up to the caret. The key is not skipped, so
            // the step to the left is made here, stopping at 0.
            const wxString kept = m_Text->GetValue().Left(
                static_cast<size_t>(std::max(m_Text->GetInsertionPoint(), 0L)));
            m_Text->ChangeValue(kept);
            m_Text->SetStyle(0, static_cast<long>(kept.length()), wxTextAttr(m_TextColour));
            m_Suggestion.clear();
            m_Text->SetInsertionPoint(std::max(static_cast<long>(kept.length()) - 1, 0L));
            SendChanged(GetParent(), wxID_ANY, m_Text);
            return;
        }
        case WXK_UP:
            if (m_CandidateCount > 0)
            {
                // Wraps round: with 3 candidates, Up goes from 2 to 0 and Down from 0 to 2.
                m_CandidateIndex = (m_CandidateIndex + 1) % m_CandidateCount;
                TextChanged();
            }
            return;
        case WXK_DOWN:
            if (m_CandidateCount > 0)
            {
                m_CandidateIndex =
                    m_CandidateIndex == 0 ? m_CandidateCount - 1 : m_CandidateIndex - 1;
                TextChanged();
            }
            return;
        default:
            event.Skip();
            return;
        }
    }
    m_Text->SetDefaultStyle(wxTextAttr(m_TextColour));
    // The control has not handled the key yet; the timer reads the text later, when the key has
    // taken effect.
    TextChanged();
    event.Skip();
}

void kbFilterComboCtrl::OnDropDown(wxCommandEvent&)
{
    MakePopup();
    const int width = GetSize().x;
    // Sized anew for each drop-down, as the hidden combo is in no sizer and would not follow the
    // panel's width.
    m_ComboCtrl->SetSize(wxDefaultCoord, wxDefaultCoord, width, 40, wxSIZE_USE_EXISTING);
    m_Popup->SetColumnWidth(0, width - 25);
    m_ComboCtrl->Popup();
}

void kbFilterComboCtrl::OnHistoryChosen(wxCommandEvent& event)
{
    if (!event.GetString().empty())
    {
        SetFilterText(event.GetString());
    }
}

void kbFilterComboCtrl::SetFilterText(const wxString& text)
{
    // Set before the event below, which goes out at once without a countdown. A text that is not
    // in the history is not added to it.
    m_TypedLength = static_cast<int>(text.length());
    m_Suggestion.clear();
    m_CaretAtEnd = true;
    ShowTextWithSuggestion(text, wxString(), static_cast<long>(text.length()));
    MoveHistoryToFront(text);
    SendChanged(m_Owner, wxID_ANY, this);
}

void kbFilterComboCtrl::AddCompletion(const wxString& text)
{
    if (m_Completions.Index(text) != wxNOT_FOUND)
    {
        return;
    }
    m_Completions.Add(text);
    if (m_Completions.size() <= kMaxCompletions)
    {
        return;
    }
    // New texts are appended, so searching from the front drops the oldest one that is not a
    // column label.
    for (size_t i = 0; i < m_Completions.size(); ++i)
    {
        if (m_ColumnLabels.Index(m_Completions[i]) == wxNOT_FOUND)
        {
            m_Completions.RemoveAt(i);
            return;
        }
    }
}

void kbFilterComboCtrl::AddToHistory(const wxString& text)
{
    wxString entry = text;
    entry.Trim(true).Trim(false);
    if (entry.empty())
    {
        return;
    }
    if (m_History.Index(entry) != wxNOT_FOUND)
    {
        MoveHistoryToFront(entry);
        return;
    }
    AddCompletion(entry);
    m_History.Insert(entry, 0);
    if (m_History.size() > static_cast<size_t>(kMaxHistory))
    {
        // After the insertion at 0 the oldest entry sits at index 20, so 20 remain.
        m_History.RemoveAt(static_cast<size_t>(kMaxHistory));
    }
    RebuildPopupRows();
}

void kbFilterComboCtrl::MoveHistoryToFront(const wxString& text)
{
    const int at = m_History.Index(text);
    if (at == wxNOT_FOUND)
    {
        return;
    }
    m_History.RemoveAt(static_cast<size_t>(at));
    m_History.Insert(text, 0);
    RebuildPopupRows();
}

void kbFilterComboCtrl::RebuildPopupRows()
{
    if (m_Popup == nullptr)
    {
        return; // filled from the history when made
    }
    // Rebuilt as a whole, so popup row i shows history entry i, the latest first.
    m_Popup->DeleteAllItems();
    for (size_t i = 0; i < m_History.size(); ++i)
    {
        m_Popup->InsertItem(static_cast<long>(i), m_History[i]);
    }
}
