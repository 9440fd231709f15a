#pragma once
// The filter box's two command events, processed at once by the receiver (and passed on to its
// parents when it does not handle them). kbEVT_FILTER_CHANGED: the filter to apply changed;
// kbEVT_FILTER_ENTER: Shift+Enter, GetString is the field's text up to the caret.
#include <wx/event.h>

wxDECLARE_EVENT(kbEVT_FILTER_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_FILTER_ENTER, wxCommandEvent);
