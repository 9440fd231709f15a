#pragma once
// The browser control of the web page tab, as the program sees it. The toolkit's web view
// (and the browser engine behind it, over a hundred shared libraries) lives only in the
// module tessra-webview.so beside the executable, which the tab loads on first use, so
// that the program's own start never loads it. No toolkit web view type appears here.
#include <functional>

#include <wx/string.h>

class wxWindow;

/// What the browser control reports to its tab. Called on the user-interface thread.
struct tsBrowserEvents
{
    /// A page was loaded; its address.
    std::function<void(const wxString& url)> loaded;
    /// The control is about to go to the address; false vetoes it.
    std::function<bool(const wxString& url)> navigating;
    /// A load failed; its address, and whether it was cancelled (a new load replaced it).
    std::function<void(const wxString& url, bool cancelled)> error;
};

class tsBrowserControl
{
public:
    virtual ~tsBrowserControl() = default;
    /// The control's window, a child of the parent it was made with, which owns it.
    virtual wxWindow* GetWindow() const = 0;
    virtual void LoadURL(const wxString& url) = 0;
};

/// The module's one entry point: a browser control in the parent (start page
/// "about:blank"), or null when the system has no browser control. The caller owns the
/// result; deleting it stops the reports.
extern "C" tsBrowserControl* tsMakeBrowserControl(wxWindow* parent, const tsBrowserEvents* events);
using tsMakeBrowserControlFn = decltype(&tsMakeBrowserControl);

/// The module's file name and the entry point's symbol.
inline constexpr const char* tsBrowserModuleName = "tessra-webview.so";
inline constexpr const char* tsBrowserMakerSymbol = "tsMakeBrowserControl";
