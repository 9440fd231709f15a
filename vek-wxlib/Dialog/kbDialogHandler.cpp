/*
 * Keeps a list of window pointers that it neither owns nor destroys. A dialog enters through
 * AddDialog and leaves through TakeClosedDialog, which hands a hidden one to the caller, or
 * through RemoveDialog when something else destroys it; an entry left behind would dangle.
 */
#include "Dialog/kbDialogHandler.h"

#include <wx/listimpl.cpp>
#include <wx/toplevel.h>

WX_DEFINE_LIST(kbDialogList);

kbDialogHandler::kbDialogHandler(wxWindow* owner) : m_Owner(owner), m_Dialogs(new kbDialogList())
{
}

kbDialogHandler::~kbDialogHandler()
{
    delete m_Dialogs; // the listed dialogs belong to their parents
}

void kbDialogHandler::AddDialog(wxWindow* dialog, bool show)
{
    if (dialog == nullptr)
    {
        return;
    }
    m_Dialogs->Append(dialog);
    if (!show)
    {
        return;
    }
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_Owner); top != nullptr)
    {
        top->Iconize(false);
    }
    dialog->Raise();
    dialog->Show();
}

wxWindow* kbDialogHandler::FindDialog(wxWindowID id) const
{
    for (wxWindow* window : *m_Dialogs)
    {
        if (window->GetId() == id)
        {
            return window;
        }
    }
    return nullptr;
}

wxWindow* kbDialogHandler::TakeClosedDialog()
{
    // Hidden counts as closed, so a dialog added with show false is taken too unless it is shown
    // first.
    for (auto node = m_Dialogs->GetFirst(); node != nullptr; node = node->GetNext())
    {
        wxWindow* window = node->GetData();
        if (!window->IsShown())
        {
            m_Dialogs->Erase(node);
            return window;
        }
    }
    return nullptr;
}

void kbDialogHandler::RemoveDialog(wxWindow* dialog)
{
    m_Dialogs->DeleteObject(dialog);
}
