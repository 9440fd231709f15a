#pragma once

// Helpers the wizard tests share.

#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/window.h>

namespace wizard_test
{
inline wxArrayString Strings(const std::vector<const char*>& items)
{
    wxArrayString out;
    for (const char* item : items)
    {
        out.push_back(item);
    }
    return out;
}

/// Enter as the keyboard sends it to the window.
inline void PressEnter(wxWindow* target)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.m_uniChar = 13;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}
} // namespace wizard_test
