#pragma once
// The program's wizard runners for the object commands: installed by the main window's
// start-up, cleared when it goes. GUI thread only.
#include <functional>

class kbPool;
class wxWindow;

/// Fills the runners of tsObjectWizards whose wizard exists; they look up the pool given.
void InstallProgramWizards(kbPool* pool);
/// Empties the runners InstallProgramWizards filled.
void ClearProgramWizards();
/// The fixture's own views and wizards: its plan-view tab opens on the tab panel given.
void InstallFixturePresentation(kbPool* pool, std::function<wxWindow*()> tabPanel);
void ClearFixturePresentation();
