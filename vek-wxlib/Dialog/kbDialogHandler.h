#pragma once
// Keeps the open modeless dialogs of one owner. The owner's timer takes out the closed
// (hidden) ones one at a time, reads their id and return code, acts and destroys them. The
// handler owns its list, not the dialogs: they are children of their parents. GUI thread only.
#include <wx/list.h>
#include <wx/window.h>

WX_DECLARE_LIST(wxWindow, kbDialogList);

class kbDialogHandler
{
public:
    /// owner: a top-level window restored from the minimised state when a dialog is shown,
    /// or null.
    explicit kbDialogHandler(wxWindow* owner = nullptr);
    ~kbDialogHandler();
    kbDialogHandler(const kbDialogHandler&) = delete;
    kbDialogHandler& operator=(const kbDialogHandler&) = delete;

    void AddDialog(wxWindow* dialog, bool show);
    /// The first listed window with the id, or null.
    wxWindow* FindDialog(wxWindowID id) const;
    /// Removes and returns the first listed window that is not shown, or null. The caller
    /// destroys it.
    wxWindow* TakeClosedDialog();
    /// Forgets a window without destroying it (for a dialog destroyed by someone else).
    void RemoveDialog(wxWindow* dialog);
    std::size_t GetCount() const { return m_Dialogs->GetCount(); }

private:
    wxWindow* m_Owner;
    kbDialogList* m_Dialogs;
};
