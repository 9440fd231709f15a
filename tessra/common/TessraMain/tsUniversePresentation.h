#pragma once
// The universe's menu and views on the program's workspace: installed by the main window's
// start-up, cleared when it goes. GUI thread only.
#include <functional>

class wxWindow;

/// Universe views open on the tab panel the function gives.
void InstallUniversePresentation(std::function<wxWindow*()> tabPanel);
void ClearUniversePresentation();
