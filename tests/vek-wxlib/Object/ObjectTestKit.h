/*
 * Gives tests an object with a few properties under two headings, and a listener that keeps what
 * it hears. An event bound in Recorder's constructor reaches OnEvent(), which stores its fields in
 * seen and then calls the test's own onEvent hook, if set. PoolInts() later reads the pool changes
 * back out of seen.
 */
#pragma once
// A small document object and an event recorder shared by the object-model tests.
#include <functional>
#include <vector>

#include <wx/event.h>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

namespace objtest
{
/// Headings "Generic" and "Net Settings" with a description, an ID, a name and an address.
class Item : public kbObjectWithProperties
{
public:
    explicit Item(const wxString& description = "Fixture", unsigned id = 0,
                  const wxString& name = wxString())
    {
        SetElementName("Test Item");
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxString(), kbPROP_COLUMN, description);
        m_Id.Init(this, "ID", wxString(), kbPROP_COLUMN, id);
        m_Name.Init(this, "Name", wxString(), kbPROP_COLUMN, name);
        m_Net.Init(this, "Net Settings");
        m_Address.Init(this, "IP Address", wxString(), kbPROP_COLUMN, "2.0.0.1");
        m_Enabled.Init(this, "Enabled", wxString(), 0, true);
        AddProperty(&m_Generic);
        AddProperty(&m_Description);
        AddProperty(&m_Id);
        AddProperty(&m_Name);
        AddProperty(&m_Net);
        AddProperty(&m_Address);
        AddProperty(&m_Enabled);
    }
    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbCategoryProperty m_Net;
    kbStringProperty m_Address;
    kbBoolProperty m_Enabled;
};

// Fields copied out of an event, which need not outlive its handler. The two pointers are not
// owned: after a deletion event compare them, but do not follow them.
struct Seen
{
    wxEventType type;
    int value;
    void* clientData;
    wxObject* sender;
};

/// Records every object event it receives.
class Recorder : public wxEvtHandler
{
public:
    Recorder()
    {
        for (wxEventType t : {kbEVT_OBJECT_DELETED, kbEVT_POOL_CHANGED, kbEVT_PROPERTY_CHANGED,
                              kbEVT_OBJECT_SELECTED, kbEVT_OBJECT_DESELECTED, kbEVT_OBJECT_REFRESH})
        {
            // The loop variable is a bare wxEventType, which no longer names an event class; the
            // tag restores it so that Bind() can match OnEvent()'s parameter.
            Bind(wxEventTypeTag<wxCommandEvent>(t), &Recorder::OnEvent, this);
        }
    }
    void OnEvent(wxCommandEvent& e)
    {
        // Stored before the hook runs, so the hook finds its own event last in seen, and events it
        // sets off here are stored after it. Without Skip(), the event counts as handled.
        seen.push_back({e.GetEventType(), e.GetInt(), e.GetClientData(), e.GetEventObject()});
        if (onEvent)
        {
            onEvent(e);
        }
    }
    // Keeps the order of arrival: pool changes 1 and 2 with a property change between them give
    // {1, 2}.
    std::vector<int> PoolInts() const
    {
        std::vector<int> out;
        for (const Seen& s : seen)
        {
            if (s.type == kbEVT_POOL_CHANGED)
            {
                out.push_back(s.value);
            }
        }
        return out;
    }
    std::vector<Seen> seen;
    std::function<void(wxCommandEvent&)> onEvent;
};
} // namespace objtest
