#pragma once
// An object that views watch: keeps a list of listening handlers (not owned, each at most once,
// in registration order) and sends them command events. kbEVT_OBJECT_DELETED is its last event.
// Use from the user-interface thread only; the list is not guarded.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>

#include "Object/kbObject.h"

using kbEventHandlerList = std::vector<wxEvtHandler*>;

/// A listening handler and whether it takes text-only refreshes; reads as the handler.
struct kbListener
{
    wxEvtHandler* handler = nullptr;
    bool takesTextRefreshes = true;
    operator wxEvtHandler*() const { return handler; }
    wxEvtHandler* operator->() const { return handler; }
};
using kbListenerList = std::vector<kbListener>;

class kbObjectWithReference : public kbObject
{
public:
    kbObjectWithReference() = default;
    ~kbObjectWithReference() override;

    /// takesTextRefreshes false: the handler shows nothing that a kbREFRESH_TEXTS_ONLY
    /// refresh is about (a tree of labels, a canvas of stamps), and such refreshes skip it.
    void AddReference(wxEvtHandler* handler, bool takesTextRefreshes = true);
    bool RemoveReference(wxEvtHandler* handler);
    void RemoveAllReferences();
    const kbListenerList& GetReferences() const { return m_Listeners; }
    /// Moves whenever a listener is added or removed: what was learnt of the listeners holds
    /// while it stands.
    std::uint32_t GetReferenceChanges() const { return m_ReferenceChanges; }

    /// Every listener processes the event now; a copy of the list is walked, so listeners may
    /// (un)register while handling it.
    virtual void SendEvent(wxEventType type, void* clientData = nullptr, int value = -1,
                           wxString text = wxString());
    /// Queues the event at every listener; nothing may change the list meanwhile. An event
    /// still queued when this object is deleted is dropped, never delivered.
    virtual void PostEvent(wxEventType type, void* clientData = nullptr, int value = -1,
                           wxString text = wxString());

    /// Queues a copy of `event`, one about this object, at every listener, dropped if this
    /// object is deleted before it is delivered.
    void PostToListeners(const wxEvent& event);

    /// Expires when this object is deleted: a queued call that holds it drops its work on an
    /// object gone meanwhile.
    std::weak_ptr<const void> Lifetime();

    /// Made on first use: most objects never need one, and each holds a mutex (an import makes
    /// a dozen objects per fixture).
    wxEvtHandler& GetEvtHandler();

protected:
    wxCommandEvent MakeEvent(wxEventType type, void* clientData, int value, const wxString& text);

private:
    std::unique_ptr<wxEvtHandler> m_EvtHandler;
    // Lives as long as this object: a queued event holds it weakly.
    std::shared_ptr<const void> m_Alive;
    kbListenerList m_Listeners;
    std::uint32_t m_ReferenceChanges = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbObjectWithReference);
};
