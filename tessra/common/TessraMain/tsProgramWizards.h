#pragma once
// The program's wizard runners for the object commands: installed by the main window's
// start-up, cleared when it goes. GUI thread only.
class kbPool;

/// Fills the runners of tsObjectWizards whose wizard exists; they look up the pool given.
void InstallProgramWizards(kbPool* pool);
/// Empties the runners InstallProgramWizards filled.
void ClearProgramWizards();
