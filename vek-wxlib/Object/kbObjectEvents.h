#pragma once
// The six object event types. Every one is a wxCommandEvent with id -1 whose event object is
// the sender; GetInt, GetClientData and GetString carry what the sender gives.
#include <wx/event.h>

#include "Object/kbObjectWithPropertiesPool.h"

wxDECLARE_EVENT(kbEVT_OBJECT_DELETED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_POOL_CHANGED, wxCommandEvent);
/// kbPool::DeleteObjects is about to delete a batch, out of the pool already, with no
/// kbEVT_POOL_CHANGED for them; the client data is the const kbObjectWithPropertiesPool of
/// them (kbDeletingObjects). Every holder of pool objects that lets go of one on its removal
/// notice lets go of these here, inside a bulk update too: they are freed before its end.
wxDECLARE_EVENT(kbEVT_POOL_DELETING, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_OBJECT_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_OBJECT_DESELECTED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_OBJECT_REFRESH, wxCommandEvent);

/// GetInt of a kbEVT_OBJECT_REFRESH after which the sender's label and picture are as they
/// were: only texts that list cells show moved. Any other value: anything may have moved.
constexpr int kbREFRESH_TEXTS_ONLY = 1;

/// GetInt values of kbEVT_POOL_CHANGED.
enum kbPoolEvent : int
{
    kbPOOL_SORTED_INSERT = -1,
    kbPOOL_OBJECT_ADDED = 6002,
    kbPOOL_OBJECT_REMOVED = 6003,
    kbPOOL_OBJECT_CHANGED = 6004,
    kbPOOL_CLEARED = 6005,
    kbPOOL_BEGIN_UPDATE = 6006,
    kbPOOL_END_UPDATE = 6007,
    kbPOOL_APPLY_PENDING = 6008,
    kbPOOL_OBJECT_PENDING = 6009,
};

/// The batch a kbEVT_POOL_DELETING names, still alive while the event is handled.
inline const kbObjectWithPropertiesPool& kbDeletingObjects(const wxCommandEvent& event)
{
    return *static_cast<const kbObjectWithPropertiesPool*>(event.GetClientData());
}
