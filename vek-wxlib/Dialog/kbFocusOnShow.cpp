/*
 * Moves the focus on showing, not on hiding, and skips the event so other handlers still run;
 * target must outlive dialog's showings.
 */
#include "Dialog/kbFocusOnShow.h"

#include <wx/event.h>
#include <wx/window.h>

void kbFocusOnShow(wxWindow* dialog, wxWindow* target)
{
    dialog->Bind(wxEVT_SHOW,
                 [target](wxShowEvent& event)
                 {
                     if (event.IsShown())
                     {
                         target->SetFocus();
                     }
                     event.Skip();
                 });
}
