/*
 * Draws lines between pool objects and keeps the links as texts. The texts are the lasting state:
 * they are what gets saved and loaded, while the connected objects and the first object are
 * pointers derived from them. DrawObject resolves the texts again on each paint before it touches
 * a pointer, so an object that has left the pool drops out of the drawing and one that arrives
 * later appears. Whenever the links are set or resolved, FollowFirstObject moves the connection
 * onto its first object.
 */
#include "Canvas/kbDrawObjectConnection.h"

#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectConnection, kbDrawObject);

namespace
{
// ResolveConnectedItems holds the reverse of this mapping; the two must change together, or saved
// texts no longer find their universes.
wxString UniverseTypeLetter(const wxString& typeText)
{
    if (typeText == "0")
    {
        return "S";
    }
    if (typeText == "1")
    {
        return "A";
    }
    if (typeText == "2")
    {
        return "N";
    }
    return wxString();
}
} // namespace

kbDrawObjectConnection::kbDrawObjectConnection(kbPropertyGridLink* ownerGrid)
    : kbDrawObject(ownerGrid)
{
    m_Color.Init(this, _("Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_Color);
    m_StartConnection.Init(this, _("Start connection"), wxString(), 0, false);
    AddProperty(&m_StartConnection);
    m_Type.SetValue(_("Connection"));
    m_Name.SetValue(_("New Connection"));
}

kbObjectWithProperties* kbDrawObjectConnection::Create(void*)
{
    return new kbDrawObjectConnection();
}

// Builds the key that ResolveConnectedItems later takes apart: one letter for the kind, then the
// identifying value. A universe of type "1" with number 3 gives "UA3". Null and other kinds give
// an empty text, which SetConnectedObjects takes as "leave this one out".
wxString kbDrawObjectConnection::ItemText(kbObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return wxString();
    }
    const wxString description = object->GetValueText("GenericDescription");
    if (description == "Fixture")
    {
        return "F" + object->GetValueText("GenericID");
    }
    if (description == "Network Item")
    {
        return "N" + object->GetValueText("GenericIP Address");
    }
    if (description == "Universe")
    {
        return "U" + UniverseTypeLetter(object->GetValueText("GenericUniverse Type")) +
               object->GetValueText("GenericUniverseID");
    }
    return wxString();
}

// Here texts and connected objects match one to one, in the order given, which is also the order
// of the chain. An empty list clears all links and leaves the position as it is.
void kbDrawObjectConnection::SetConnectedObjects(const kbObjectWithPropertiesPool& objects)
{
    m_ItemTexts.clear();
    m_Connected.clear();
    m_First = nullptr;
    for (kbObjectWithProperties* o : objects)
    {
        const wxString text = ItemText(o);
        if (text.empty())
        {
            continue;
        }
        m_ItemTexts.push_back(text);
        m_Connected.push_back(o);
        if (m_First == nullptr)
        {
            m_First = o;
        }
    }
    FollowFirstObject();
}

// Takes its own copy of the texts, so DrawObject can pass the member itself. The connected objects
// follow the order of the texts, not that of the pool, and a text that occurs twice connects its
// object twice.
void kbDrawObjectConnection::ResolveConnectedItems(std::vector<wxString> texts)
{
    m_ItemTexts = texts;
    m_Connected.clear();
    m_First = nullptr;
    kbPool* pool = GetObjectPool();
    // Without a pool the texts are already stored, so a later call can still resolve them.
    if (pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool fixtures;
    kbObjectWithPropertiesPool items;
    kbObjectWithPropertiesPool universes;
    pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
    pool->GetFilteredObjects(&items, "GenericDescription==Network Item");
    pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
    for (const wxString& text : texts)
    {
        if (text.empty())
        {
            continue;
        }
        const wxUniChar kind = text[0];
        const wxString rest = text.Mid(1);
        kbObjectWithProperties* found = nullptr;
        if (kind == 'F')
        {
            // Ids are compared as numbers, whereas the address of a network item below must match
            // as text. The first match wins.
            const long id = LeadingInteger(rest);
            for (kbObjectWithProperties* f : fixtures)
            {
                if (LeadingInteger(f->GetValueText("GenericID")) == id)
                {
                    found = f;
                    break;
                }
            }
        }
        else if (kind == 'N')
        {
            for (kbObjectWithProperties* n : items)
            {
                if (n->GetValueText("GenericIP Address") == rest)
                {
                    found = n;
                    break;
                }
            }
        }
        else if (kind == 'U' && !rest.empty())
        {
            // Number and type must both match, since universes of different types can share a
            // number: "UA3" looks for type "1" and number 3. Another letter leaves the type empty
            // and finds nothing.
            wxString type;
            if (rest.StartsWith("A"))
            {
                type = "1";
            }
            else if (rest.StartsWith("S"))
            {
                type = "0";
            }
            else if (rest.StartsWith("N"))
            {
                type = "2";
            }
            if (!type.empty())
            {
                const long number = LeadingInteger(rest.Mid(1));
                for (kbObjectWithProperties* u : universes)
                {
                    if (LeadingInteger(u->GetValueText("GenericUniverseID")) == number &&
                        u->GetValueText("GenericUniverse Type") == type)
                    {
                        found = u;
                        break;
                    }
                }
            }
        }
        // A text without an object is passed over here but stays in the stored texts. If the first
        // text is the missing one, the next object found becomes the first and the connection
        // moves onto it.
        if (found != nullptr)
        {
            m_Connected.push_back(found);
            if (m_First == nullptr)
            {
                m_First = found;
            }
        }
    }
    FollowFirstObject();
}

void kbDrawObjectConnection::FollowFirstObject()
{
    auto* first = dynamic_cast<kbCanvasObjectWithProperties*>(m_First);
    // The cast gives null both for no first object and for one that is not on the canvas. Stopping
    // when the position already agrees keeps each paint from announcing a change.
    if (first == nullptr || (first->GetX() == GetX() && first->GetY() == GetY()))
    {
        return;
    }
    m_Position.SetValue(static_cast<float>(first->GetX()), 0);
    m_Position.SetValue(static_cast<float>(first->GetY()), 1);
    // Not into the listeners while the canvas is painting: they hear of it afterwards.
    if (m_Drawing)
    {
        PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
    else
    {
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
}

void kbDrawObjectConnection::DrawObject(wxGraphicsContext* gc, float)
{
    const double x = GetX();
    const double y = GetY();
    const double b = GetBorderWidth();
    gc->SetPen(wxPen(OutlineColour(m_Color.GetValue()), 2, wxPENSTYLE_SOLID));
    // The flag covers just the resolving, the step of a paint that can move the connection, and
    // makes FollowFirstObject post its event instead of sending it.
    m_Drawing = true;
    ResolveConnectedItems(m_ItemTexts);
    m_Drawing = false;
    const bool star = m_StartConnection.GetValue();
    double sx = 0;
    double sy = 0;
    bool pending = true;
    auto* first = dynamic_cast<kbCanvasObjectWithProperties*>(m_First);
    // For the items A, B, C a star draws A-B and A-C, a chain A-B and B-C. The star has its start
    // point before the loop; the chain takes it from the first canvas object it meets, which draws
    // no line itself.
    if (star)
    {
        pending = false;
        if (first != nullptr)
        {
            sx = first->GetWidth() / 2;
            sy = first->GetHeight() / 2;
        }
    }
    for (kbObjectWithProperties* o : m_Connected)
    {
        auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o);
        if (c == nullptr)
        {
            continue;
        }
        if (pending)
        {
            sx = c->GetWidth() / 2;
            sy = c->GetHeight() / 2;
            pending = false;
            continue;
        }
        if (o == m_First)
        {
            continue;
        }
        // The item's centre relative to the connection: at (100, 100), an item at (300, 250) of 40
        // x 20 gives (220, 160).
        const double ex = c->GetX() - x + c->GetWidth() / 2;
        const double ey = c->GetY() - y + c->GetHeight() / 2;
        gc->StrokeLine(sx - b, sy - b, ex - b, ey - b);
        if (!star)
        {
            sx = ex;
            sy = ey;
        }
    }
}

// Writes the texts rather than the connected objects, so links whose objects are not in the pool
// are saved too. The new nodes belong to the tree once they are added.
void kbDrawObjectConnection::SaveChildrenToXml(wxXmlNode* element)
{
    if (element == nullptr || m_ItemTexts.empty())
    {
        return;
    }
    auto* items = new wxXmlNode(wxXML_ELEMENT_NODE, "ConnectedItems");
    element->AddChild(items);
    for (const wxString& text : m_ItemTexts)
    {
        auto* item = new wxXmlNode(wxXML_ELEMENT_NODE, "Connection");
        item->AddAttribute("Item", text);
        items->AddChild(item);
    }
}

// Appends to the stored texts without clearing them, so a second call would add the items again.
// Nothing is resolved here, as the objects may not be loaded yet; the next paint does it.
void kbDrawObjectConnection::LoadChildrenFromXml(wxXmlNode* element)
{
    for (wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "ConnectedItems")
        {
            continue;
        }
        for (wxXmlNode* item = child->GetChildren(); item != nullptr; item = item->GetNext())
        {
            const wxString text = item->GetAttribute("Item");
            if (!text.empty())
            {
                m_ItemTexts.push_back(text);
            }
        }
        break;
    }
}
