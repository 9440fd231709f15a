/*
 * Measures the usable area of a window's display and makes top-level windows fit inside it.
 * kbFitToScreen first wraps wide texts, then cuts the size and finally moves the window. While a
 * kbScreenFit object exists, its event filter does this for each wxDialog being shown, with no
 * call from the dialog itself.
 */
#include "Dialog/kbScreenFit.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "platform/HookSlot.h"

namespace
{
// A count, not a flag: with several objects alive, IsInstalled stays true until the last one goes.
int gInstalled = 0;
const platform::HookSlot kScreenFitSlot("kbScreenFit", [] { return gInstalled > 0; });

// A text narrower than this is left as it is: wrapped narrower it would only grow taller.
constexpr int kNarrowestText = 200;

} // namespace

wxRect kbScreenArea(const wxWindow* window)
{
    // A window that is on no display itself takes its nearest ancestor's; null or no match falls
    // back to the first display.
    for (const wxWindow* w = window; w != nullptr; w = w->GetParent())
    {
        const int index = wxDisplay::GetFromWindow(w);
        if (index != wxNOT_FOUND)
        {
            return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
        }
    }
    return wxDisplay(0u).GetClientArea();
}

namespace
{
// Wraps every static text of the window's tree that is wider than its share allows.
bool WrapTexts(wxWindow* window, int excess)
{
    bool wrapped = false;
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel())
        {
            // A child dialog has a layout of its own and does not widen this window.
            continue;
        }
        if (auto* text = dynamic_cast<wxStaticText*>(child))
        {
            const int width = text->GetBestSize().GetWidth();
            if (width > kNarrowestText)
            {
                // Each text gives up the whole excess: with 220 pixels too many, a 900 pixel text
                // wraps at 680 and a 300 pixel one stops at 200.
                text->Wrap(std::max(kNarrowestText, width - excess));
                text->InvalidateBestSize();
                wrapped = true;
            }
        }
        // The recursive call stands first so that an earlier wrap cannot short-circuit it.
        wrapped = WrapTexts(child, excess) || wrapped;
    }
    return wrapped;
}
} // namespace

int kbScreenTextWidth(const wxWindow* parent)
{
    // Room for a picture, the borders and the frame beside the text.
    const int screen = kbScreenArea(parent).GetWidth();
    // A screen 1920 wide gives 760, one of 800 gives 600.
    return std::max(kNarrowestText, std::min(760, screen - 200));
}

void kbFitToScreen(wxTopLevelWindow* window)
{
    if (window == nullptr)
    {
        return;
    }
    const wxRect area = kbScreenArea(window);
    wxRect rect = window->GetRect();
    if (rect.GetWidth() > area.GetWidth() && window->GetSizer() != nullptr &&
        WrapTexts(window, rect.GetWidth() - area.GetWidth()))
    {
        window->Layout();
        window->Fit();
        rect = window->GetRect();
    }
    // Size before position: std::clamp needs its upper bound not below the lower one. GetRight is
    // the last pixel inside, hence the + 1: for an area of 0 to 1279 and width 400, the largest x
    // is 880.
    rect.SetWidth(std::min(rect.GetWidth(), area.GetWidth()));
    rect.SetHeight(std::min(rect.GetHeight(), area.GetHeight()));
    rect.SetX(std::clamp(rect.GetX(), area.GetLeft(), area.GetRight() + 1 - rect.GetWidth()));
    rect.SetY(std::clamp(rect.GetY(), area.GetTop(), area.GetBottom() + 1 - rect.GetHeight()));
    if (rect != window->GetRect())
    {
        window->SetSize(rect);
    }
}

class kbScreenFit::Filter final : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
        {
            if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject()))
            {
                kbFitToScreen(dialog);
            }
        }
        // The filter only adjusts the window; the show event goes on to its normal handlers.
        return Event_Skip;
    }
};

kbScreenFit::kbScreenFit() : m_Filter(std::make_unique<Filter>())
{
    wxEvtHandler::AddFilter(m_Filter.get());
    ++gInstalled;
}

kbScreenFit::~kbScreenFit()
{
    // Unregister before m_Filter is freed, or the toolkit would call a deleted filter.
    wxEvtHandler::RemoveFilter(m_Filter.get());
    --gInstalled;
}

bool kbScreenFit::IsInstalled()
{
    return gInstalled > 0;
}
