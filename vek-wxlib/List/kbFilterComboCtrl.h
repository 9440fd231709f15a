#pragma once
// The filter box above object lists: a one-line text field for a filter text, a "v" button that
// drops down the recent filter texts and an optional "Refresh" button. It owns a pool filter
// over an object list (not owned) and joins the owner's fixed filter with the typed text. While
// the user types it shows a completion in light grey after the caret (column labels and earlier
// texts); 200 ms after the last change it sends kbEVT_FILTER_CHANGED to its owner. Shift+Enter
// sends kbEVT_FILTER_ENTER; Alt+Enter also selects every match. GUI thread only.
#include <memory>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Object/kbObjectWithPropertiesPool.h"

class kbButton;
class kbPoolFilter;
class wxComboCtrl;
class wxListViewComboPopup;
class wxTextCtrl;

class kbFilterComboCtrl : public wxPanel
{
public:
    static constexpr int kTextId = 6000;
    static constexpr int kDropButtonId = 6001;
    static constexpr int kRefreshButtonId = 6002;
    static constexpr int kFilterTimerId = 6004;
    static constexpr int kMaxHistory = 20;
    /// Completions kept; the oldest texts from the history go first, column labels stay.
    static constexpr std::size_t kMaxCompletions = 500;

    /// objects may be null (filter runs then find nothing).
    kbFilterComboCtrl(wxWindow* parent, wxWindowID id, const kbObjectWithPropertiesPool* objects,
                      const wxString& fixedFilter = wxString(), bool suggest = true,
                      bool withRefresh = true);
    ~kbFilterComboCtrl() override;

    void AddColumn(const wxString& label, const wxString& propertyName);
    void RemoveColumn(const wxString& label, const wxString& propertyName);
    /// Runs the filter; the list stays valid until the next run.
    const kbObjectWithPropertiesPool& ApplyFilter();
    /// Appends the matching objects to list.
    void GetFilteredObjects(kbObjectWithPropertiesPool& list);
    /// Typed text (trimmed, without a shown suggestion) joined with the fixed filter.
    wxString GetFilterText() const;
    /// Shows text as if typed and reports a change.
    void SetFilterText(const wxString& text);
    void SetValuePrefix(const wxString& prefix, int valueLength);
    virtual wxString ExtractValue(const wxString& text);
    bool SetBackgroundColour(const wxColour& colour) override;
    /// Points the pool filter at another object list (null: nothing matches); columns stay.
    void SetObjectList(const kbObjectWithPropertiesPool* objects);

    /// The "Refresh" button: reapplies whether or not the text changed.
    void ReapplyFilter();
    void AddToHistory(const wxString& text);
    void MoveHistoryToFront(const wxString& text);

    const wxArrayString& GetHistory() const { return m_History; }
    const wxArrayString& GetCompletions() const { return m_Completions; }
    wxString GetSuggestion() const { return m_Suggestion; }
    int GetTypedLength() const { return m_TypedLength; }
    bool IsCountdownRunning() const { return m_FilterTimer.IsRunning(); }
    const kbObjectWithPropertiesPool* GetLastResult() const { return m_LastResult; }
    /// The history drop-down's list, made on first use.
    wxListViewComboPopup* GetPopup()
    {
        MakePopup();
        return m_Popup;
    }
    kbPoolFilter& GetPoolFilter() { return *m_PoolFilter; }
    /// True when the next filtering selects what passes.
    bool SelectsMatches() const { return m_SelectMatches; }

    wxTextCtrl* m_Text = nullptr;
    wxString m_FixedFilter;

protected:
    void OnText(wxCommandEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void OnHistoryChosen(wxCommandEvent& event);
    void OnFilterTimer(wxTimerEvent& event);
    void OnRefreshButton(wxCommandEvent& event);

private:
    void TextChanged();
    /// Enter: the typed part goes to the history and the countdown restarts.
    void CommitText(const wxString& text);
    wxString TypedPart(const wxString& text) const;
    void ShowSuggestion(const wxString& typed);
    void ShowTextWithSuggestion(const wxString& typed, const wxString& suggestion, long caret);
    wxArrayString FindCompletions(const wxString& typed) const;
    void AddCompletion(const wxString& text);
    void RebuildPopupRows();
    void MakePopup();
    void SendChanged(wxWindow* receiver, int id, wxObject* sender);
    void RunSelection(const kbObjectWithPropertiesPool& result);

    wxString m_ValuePrefix;
    int m_ValueLength = -1;
    wxTimer m_FilterTimer;
    wxString m_LastText;
    int m_UpdateDelay = 200;
    wxListViewComboPopup* m_Popup = nullptr;
    wxComboCtrl* m_ComboCtrl = nullptr;
    kbButton* m_DropButton = nullptr;
    kbButton* m_RefreshButton = nullptr;
    wxWindow* m_Owner = nullptr;
    std::unique_ptr<kbPoolFilter> m_PoolFilter;
    const kbObjectWithPropertiesPool* m_LastResult = nullptr;
    bool m_SuggestEnabled = true;
    wxArrayString m_History;
    wxArrayString m_Completions;
    wxArrayString m_ColumnLabels;
    int m_TypedLength = 0;
    wxString m_Suggestion;
    bool m_CaretAtEnd = false;
    int m_CandidateIndex = 0;
    int m_CandidateCount = 0;
    bool m_SelectMatches = false;
    wxColour m_TextColour;
};
