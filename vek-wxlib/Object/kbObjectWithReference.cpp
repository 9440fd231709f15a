#include "Object/kbObjectWithReference.h"

#include <algorithm>

#include "Object/kbObjectEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbObjectWithReference, kbObject);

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

namespace
{
constexpr std::size_t kSkipBits = 8;
}

void kbObjectWithReference::AddReference(wxEvtHandler* handler, bool takesTextRefreshes)
{
    if (handler == nullptr)
    {
        return;
    }
    if (std::find(m_Listeners.begin(), m_Listeners.end(), handler) == m_Listeners.end())
    {
        if (!takesTextRefreshes && m_Listeners.size() < kSkipBits)
        {
            m_SkipTextRefreshes |= static_cast<std::uint8_t>(1U << m_Listeners.size());
        }
        m_Listeners.push_back(handler);
        ++m_ReferenceChanges;
    }
}

bool kbObjectWithReference::RemoveReference(wxEvtHandler* handler)
{
    auto it = std::find(m_Listeners.begin(), m_Listeners.end(), handler);
    if (handler == nullptr || it == m_Listeners.end())
    {
        return false;
    }
    const auto at = static_cast<std::size_t>(it - m_Listeners.begin());
    if (at < kSkipBits)
    {
        // The bits of the listeners behind it move down with them.
        const unsigned bits = m_SkipTextRefreshes;
        const unsigned below = bits & ((1U << at) - 1U);
        m_SkipTextRefreshes = static_cast<std::uint8_t>(below | ((bits >> (at + 1)) << at));
    }
    m_Listeners.erase(it);
    ++m_ReferenceChanges;
    return true;
}

void kbObjectWithReference::RemoveAllReferences()
{
    m_Listeners.clear();
    m_SkipTextRefreshes = 0;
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
    static_assert(kInline == kSkipBits);
    wxEvtHandler* inlineCopy[kInline];
    kbEventHandlerList longCopy;
    wxEvtHandler* const* handlers = inlineCopy;
    size_t count = m_Listeners.size();
    const unsigned skip =
        type == kbEVT_OBJECT_REFRESH && value == kbREFRESH_TEXTS_ONLY ? m_SkipTextRefreshes : 0U;
    if (count <= kInline)
    {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if ((skip >> i & 1U) == 0)
            {
                inlineCopy[kept++] = m_Listeners[i];
            }
        }
        count = kept;
    }
    else
    {
        longCopy.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (i >= kSkipBits || (skip >> i & 1U) == 0)
            {
                longCopy.push_back(m_Listeners[i]);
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
    const unsigned skip = command != nullptr && event.GetEventType() == kbEVT_OBJECT_REFRESH &&
                                  command->GetInt() == kbREFRESH_TEXTS_ONLY
                              ? m_SkipTextRefreshes
                              : 0U;
    for (std::size_t i = 0; i < m_Listeners.size(); ++i)
    {
        wxEvtHandler* handler = m_Listeners[i];
        if (i < kSkipBits && (skip >> i & 1U) != 0)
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
