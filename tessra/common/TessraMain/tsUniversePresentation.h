#pragma once
// The universe's menu and views on the program's workspace: installed by the main window's
// start-up, cleared when it goes. GUI thread only.
#include <functional>

class kbPool;
class wxWindow;

/// Universe views over pool's show open on the tab panel the function gives.
void InstallUniversePresentation(kbPool* pool, std::function<wxWindow*()> tabPanel);
void ClearUniversePresentation();
