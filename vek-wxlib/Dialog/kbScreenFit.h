#pragma once
// Keeps boxes and dialogs on the screen: a window wider than its display's work area gets its
// long texts wrapped, and whatever still does not fit is cut to the area and moved into it.
// GUI thread only.
#include <memory>

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

/// The work area of the display that shows window (or its nearest shown parent).
wxRect kbScreenArea(const wxWindow* window);

/// The width, in pixels, that a text in a box shown over parent may take at most.
int kbScreenTextWidth(const wxWindow* parent);

/// Wraps, shrinks and moves window so that all of it lies in its display's work area.
void kbFitToScreen(wxTopLevelWindow* window);

/// While one of these lives, every dialog is fitted to the screen when it is shown (an event
/// filter of the process). The programs hold one for their lifetime.
class kbScreenFit
{
public:
    kbScreenFit();
    ~kbScreenFit();
    kbScreenFit(const kbScreenFit&) = delete;
    kbScreenFit& operator=(const kbScreenFit&) = delete;

    static bool IsInstalled();

private:
    class Filter;
    std::unique_ptr<Filter> m_Filter;
};
