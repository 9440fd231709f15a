#pragma once
// Loads the browser control's module (tsBrowserControl.h) once per process, from the folder
// of the running executable, and keeps it loaded. When it cannot be loaded, the web page
// tab goes without a browser control, and one line in the debug output says why.
// User-interface thread only.
#include <memory>
#include <string>

#include "Canvas/tsBrowserControl.h"

class tsBrowserModule
{
public:
    /// A browser control in the parent, loading the module on the first call; null when
    /// the module is missing or broken, or the system has no browser control.
    static std::unique_ptr<tsBrowserControl> Make(wxWindow* parent, const tsBrowserEvents& events);

    /// Test seam: the module file to load instead of the one beside the executable (empty:
    /// that one again); the next Make loads anew. A loaded module stays loaded.
    static void SetPathForTesting(const std::string& path);
};
