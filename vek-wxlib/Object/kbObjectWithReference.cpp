#include "Object/kbObjectWithReference.h"

#include <algorithm>

#include "Object/kbObjectEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbObjectWithReference, kbObject);

namespace
{
auto ListenerIs(const wxEvtHandler* handler)
{
    return [handler](const kbListener& listener) { return listener.handler == handler; };
}
} // namespace

kbObjectWithReference::~kbObjectWithReference()
{
    // Events still queued for the listeners would carry a pointer to freed memory.
    m_Alive.reset();
    // The base version on purpose: the derived parts are gone by now.
    kbObjectWithReference::SendEvent(kbEVT_OBJECT_DELETED, nullptr, -1, wxString());
    m_Listeners.clear();
}

wxEvtHandler& kbObjectWithReference::GetEvtHandler()
{
    if (!m_EvtHandler)
    {
        m_EvtHandler = std::make_unique<wxEvtHandler>();
    }
    return *m_EvtHandler;
}

void kbObjectWithReference::AddReference(wxEvtHandler* handler, bool takesTextRefreshes)
{
    if (handler == nullptr)
    {
        return;
    }
    if (std::none_of(m_Listeners.begin(), m_Listeners.end(), ListenerIs(handler)))
    {
        m_Listeners.push_back({handler, takesTextRefreshes});
        ++m_ReferenceChanges;
    }
}

bool kbObjectWithReference::RemoveReference(wxEvtHandler* handler)
{
    auto it = std::find_if(m_Listeners.begin(), m_Listeners.end(), ListenerIs(handler));
    if (handler == nullptr || it == m_Listeners.end())
    {
        return false;
    }
    m_Listeners.erase(it);
    ++m_ReferenceChanges;
    return true;
}

void kbObjectWithReference::RemoveAllReferences()
{
    m_Listeners.clear();
    ++m_ReferenceChanges;
}

wxCommandEvent kbObjectWithReference::MakeEvent(wxEventType type, void* clientData, int value,
                                                const wxString& text)
{
    wxCommandEvent event(type, wxID_ANY);
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetClientData(clientData);
    event.SetString(text);
    event.SetExtraLong(0);
    return event;
}

void kbObjectWithReference::SendEvent(wxEventType type, void* clientData, int value, wxString text)
{
    if (m_Listeners.empty())
    {
        return;
    }
    // The listeners as they are now, as a listener may add or remove some. An object has a
    // few, copied on the stack: a pool sends an event for every object an import adds.
    constexpr size_t kInline = 8;
    wxEvtHandler* inlineCopy[kInline];
    kbEventHandlerList longCopy;
    wxEvtHandler* const* handlers = inlineCopy;
    const bool textsOnly = type == kbEVT_OBJECT_REFRESH && value == kbREFRESH_TEXTS_ONLY;
    size_t count = 0;
    if (m_Listeners.size() <= kInline)
    {
        for (const kbListener& listener : m_Listeners)
        {
            if (!textsOnly || listener.takesTextRefreshes)
            {
                inlineCopy[count++] = listener.handler;
            }
        }
    }
    else
    {
        longCopy.reserve(m_Listeners.size());
        for (const kbListener& listener : m_Listeners)
        {
            if (!textsOnly || listener.takesTextRefreshes)
            {
                longCopy.push_back(listener.handler);
            }
        }
        count = longCopy.size();
        handlers = longCopy.data();
    }
    // A text-only refresh that no listener shows costs nothing: thousands of receiving
    // universes send one whenever their rate moves.
    if (count == 0)
    {
        return;
    }
    wxCommandEvent event = MakeEvent(type, clientData, value, text);
    // Each listener but the last gets its own copy: a window passes a command event up to its
    // parents and would leave the propagation state changed for the next listener. The last
    // takes the event itself (a pool has one listener or a few, and sends for every object).
    for (size_t i = 0; i + 1 < count; ++i)
    {
        wxCommandEvent single(event);
        handlers[i]->ProcessEvent(single);
    }
    handlers[count - 1]->ProcessEvent(event);
}

void kbObjectWithReference::PostEvent(wxEventType type, void* clientData, int value, wxString text)
{
    if (m_Listeners.empty())
    {
        return;
    }
    PostToListeners(MakeEvent(type, clientData, value, text));
}

std::weak_ptr<const void> kbObjectWithReference::Lifetime()
{
    if (!m_Alive)
    {
        m_Alive = std::make_shared<int>(0);
    }
    return m_Alive;
}

void kbObjectWithReference::PostToListeners(const wxEvent& event)
{
    const std::weak_ptr<const void> alive = Lifetime();
    const auto* command = dynamic_cast<const wxCommandEvent*>(&event);
    const bool textsOnly = command != nullptr && event.GetEventType() == kbEVT_OBJECT_REFRESH &&
                           command->GetInt() == kbREFRESH_TEXTS_ONLY;
    for (const kbListener& listener : m_Listeners)
    {
        wxEvtHandler* handler = listener.handler;
        if (textsOnly && !listener.takesTextRefreshes)
        {
            continue;
        }
        // Queued on the handler, so a handler deleted first drops it too, as its own events.
        std::shared_ptr<wxEvent> copy(event.Clone());
        handler->CallAfter(
            [alive, handler, copy]
            {
                if (!alive.expired())
                {
                    handler->ProcessEvent(*copy);
                }
            });
    }
}
