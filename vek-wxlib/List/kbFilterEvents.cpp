/*
 * Defines the two event types that the header declares.
 */
#include "List/kbFilterEvents.h"

wxDEFINE_EVENT(kbEVT_FILTER_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_FILTER_ENTER, wxCommandEvent);
