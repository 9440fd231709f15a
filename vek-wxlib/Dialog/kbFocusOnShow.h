#pragma once
// Enter presses the button that holds the focus, and the toolkit gives the focus to the
// first button of a window when it is shown. A dialog whose Enter must mean its default
// answer hands that button the focus in the same step that shows it: a focus set before (the
// window hidden) or on a later idle turn comes too late on a busy machine, and a quick Enter
// then answers the first button ("No"). GUI thread only.
class wxWindow;

/// Gives target the focus each time dialog is shown, before any key reaches it.
void kbFocusOnShow(wxWindow* dialog, wxWindow* target);
