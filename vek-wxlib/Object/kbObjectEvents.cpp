/*
 * Gives the event types their numbers, which wxWidgets hands out at start-up; they must therefore
 * not be stored.
 */
#include "Object/kbObjectEvents.h"

wxDEFINE_EVENT(kbEVT_OBJECT_DELETED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_POOL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_OBJECT_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_OBJECT_DESELECTED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_OBJECT_REFRESH, wxCommandEvent);
