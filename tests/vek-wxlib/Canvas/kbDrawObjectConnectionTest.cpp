/*
 * Checks the drawing object that joins other canvas objects with lines. It remembers its partners
 * as short item texts such as F12, which it builds from their properties and later looks up in the
 * pool, so a partner may be absent for a while and connect afterwards. It stands where its first
 * connected object stands and sends an event when that changes. The XML tests follow the texts
 * through saving and loading, and the drawing tests read pixels to tell a chain of lines from a
 * star. The pool and undo controller must be set as services first and taken away at the end.
 */
#include "Canvas/kbDrawObjectConnection.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUndoController.h"
#include "support/WxTest.h"

namespace
{
// A fixture, network item or universe as the connection sees it: a canvas object with the
// application's property names.
class Item : public kbCanvasObjectWithProperties
{
public:
    Item(const wxString& description, const wxString& key, const wxString& value,
         const wxString& universeType = wxString())
    {
        m_Generic.Init(this, "Generic");
        AddProperty(&m_Generic);
        m_Description.Init(this, "Description", wxString(), 0, description);
        AddProperty(&m_Description);
        m_Key.Init(this, key, wxString(), 0, value);
        AddProperty(&m_Key);
        m_UniverseType.Init(this, "Universe Type", wxString(), 0, universeType);
        AddProperty(&m_UniverseType);
        m_PlanView.Init(this, "Plan view");
        AddProperty(&m_PlanView);
        // The position is a member inherited from the base class. It is added after the Plan view
        // category, next to which it belongs.
        m_Position.Init(this, "Position", false, 0);
        AddProperty(&m_Position);
    }
    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
    kbStringProperty m_Key;
    kbStringProperty m_UniverseType;
    kbCategoryProperty m_PlanView;
};

// Counts the property-changed events it receives once it is added as a reference.
class Counter : public wxEvtHandler
{
public:
    Counter()
    {
        Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent&) { ++changed; });
    }
    int changed = 0;
};

class Connections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        kbDrawObject::SetServices(&m_Pool, &m_Undo);
        // Make allocates the items and the pool takes them over; Clear in TearDown frees them.
        m_Fixture = Make("Fixture", "ID", "12");
        m_Fixture->SetPosition(100, 200, false);
        m_Node = Make("Network Item", "IP Address", "2.0.0.1");
        m_Sacn5 = Make("Universe", "UniverseID", "5", "0");
        // This and the next universe share the ID 3 and differ only in type, so a lookup has to
        // use the type letter as well as the number.
        m_ArtNet3 = Make("Universe", "UniverseID", "3", "1");
        m_Veldcast3 = Make("Universe", "UniverseID", "3", "2");
    }
    void TearDown() override
    {
        m_Pool.Clear(false, true);
        // The services are shared by all drawing objects and point at members of this fixture, so
        // they are reset before those members go away.
        kbDrawObject::SetServices(nullptr, nullptr);
    }
    Item* Make(const wxString& d, const wxString& key, const wxString& value,
               const wxString& type = wxString())
    {
        auto* item = new Item(d, key, value, type);
        m_Pool.Add(item, false);
        return item;
    }

    kbPool m_Pool;
    kbUndoController m_Undo;
    Item* m_Fixture = nullptr;
    Item* m_Node = nullptr;
    Item* m_Sacn5 = nullptr;
    Item* m_ArtNet3 = nullptr;
    Item* m_Veldcast3 = nullptr;
};
} // namespace

TEST_F(Connections, ItemTextsOfTheConnectedObjects)
{
    kbDrawObjectConnection c;
    Counter counter;
    c.AddReference(&counter);
    // A group has no item text, so it is left out of the list, and the fixture behind it becomes
    // the first object and gives the connection its position.
    Item other("Group", "ID", "1");
    c.SetConnectedObjects({&other, m_Fixture, m_Node, m_Sacn5});
    EXPECT_EQ(c.GetItemTexts(), (std::vector<wxString>{"F12", "N2.0.0.1", "US5"}));
    EXPECT_EQ(c.GetFirstObject(), m_Fixture);
    EXPECT_EQ(c.GetX(), 100);
    EXPECT_EQ(c.GetY(), 200);
    EXPECT_EQ(counter.changed, 1);
    c.SetConnectedObjects({m_Fixture});
    EXPECT_EQ(counter.changed, 1); // already on its first item: no event
    // An unknown type gives no letter after the U, only the number.
    Item odd("Universe", "UniverseID", "9", "7");
    EXPECT_EQ(kbDrawObjectConnection::ItemText(&odd), "U9");
    EXPECT_EQ(kbDrawObjectConnection::ItemText(m_ArtNet3), "UA3");
    // The counter is declared after the connection and destroyed before it, so it must be taken
    // off here.
    c.RemoveReference(&counter);
}

TEST_F(Connections, ResolvingItemTexts)
{
    struct Case
    {
        const char* text;
        kbObjectWithProperties* expected;
    } cases[] = {
        {"F12", m_Fixture},     {"F012", m_Fixture}, {"F13", nullptr},   {"N2.0.0.1", m_Node},
        {"N2.0.0.10", nullptr}, {"US5", m_Sacn5},    {"UA3", m_ArtNet3}, {"UN3", m_Veldcast3},
        {"U3", nullptr},        {"US3", nullptr},    {"X1", nullptr},    {"U", nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        kbDrawObjectConnection c;
        c.ResolveConnectedItems({k.text});
        if (k.expected == nullptr)
        {
            EXPECT_TRUE(c.GetConnectedObjects().empty());
        }
        else
        {
            EXPECT_EQ(c.GetConnectedObjects(), kbObjectWithPropertiesPool{k.expected});
        }
        EXPECT_EQ(c.GetItemTexts().size(), 1U); // kept even when nothing answers (yet)
    }
}

TEST_F(Connections, XmlKeepsTheOrderAndItemsNotYetInThePool)
{
    auto* c = new kbDrawObjectConnection();
    c->m_StartConnection.SetValue(true);
    // The order differs from the order in the pool, so the later checks show that the connection's
    // own order is kept.
    c->SetConnectedObjects({m_Sacn5, m_Node, m_Fixture});
    wxXmlNode section(wxXML_ELEMENT_NODE, "DrawObjects");
    c->SaveToXml(&section);
    delete c;
    wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    wxXmlNode* items = nullptr;
    for (wxXmlNode* n = element->GetChildren(); n != nullptr; n = n->GetNext())
    {
        items = n; // the last child
    }
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetName(), "ConnectedItems");
    std::vector<wxString> written;
    for (wxXmlNode* n = items->GetChildren(); n != nullptr; n = n->GetNext())
    {
        EXPECT_EQ(n->GetName(), "Connection");
        written.push_back(n->GetAttribute("Item"));
    }
    EXPECT_EQ(written, (std::vector<wxString>{"US5", "N2.0.0.1", "F12"}));

    // Loaded while the node is not in the pool: its item stays and connects once it is back.
    m_Pool.Remove(m_Node, false);
    kbPool drawings;
    ASSERT_EQ(LoadDrawObjectsFromXml(&section, &drawings, nullptr), 1);
    auto* loaded = dynamic_cast<kbDrawObjectConnection*>(drawings.GetObjects()[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->m_StartConnection.GetValue());
    EXPECT_EQ(loaded->GetItemTexts(), written);
    EXPECT_EQ(loaded->GetConnectedObjects(), (kbObjectWithPropertiesPool{m_Sacn5, m_Fixture}));
    m_Pool.Add(m_Node, false);
    // Resolving again rebuilds the list in the order of the texts: the node returns to the middle
    // instead of going to the end.
    loaded->ResolveConnectedItems(loaded->GetItemTexts());
    EXPECT_EQ(loaded->GetConnectedObjects(),
              (kbObjectWithPropertiesPool{m_Sacn5, m_Node, m_Fixture}));
    drawings.Clear(false, true);

    kbDrawObjectConnection empty;
    wxXmlNode none(wxXML_ELEMENT_NODE, "DrawObjects");
    empty.SaveToXml(&none);
    // Without connected objects the list element is left out altogether, not written empty.
    for (wxXmlNode* n = none.GetChildren()->GetChildren(); n != nullptr; n = n->GetNext())
    {
        EXPECT_NE(n->GetName(), "ConnectedItems");
    }
}

TEST_F(Connections, NeverPickedNorDuplicated)
{
    auto* c = new kbDrawObjectConnection();
    m_Pool.Add(c, false);
    c->SetConnectedObjects({m_Fixture, m_Node});
    // Even its own position is no hit, so the connection cannot be picked in place of the fixture
    // standing there.
    EXPECT_FALSE(c->HitTest(c->GetX(), c->GetY()));
    const size_t before = m_Pool.GetCount();
    EXPECT_EQ(c->Duplicate(), nullptr);
    EXPECT_EQ(m_Pool.GetCount(), before);
    EXPECT_EQ(c->GetTypeName(), "Connection");
}

namespace
{
class ConnectionLines : public testing_support::WxGuiTest
{
protected:
    // Draws the connection on white with canvas (0, 0) at pixel (100, 100); true where the
    // pixel at canvas (x, y) is dark.
    static std::vector<bool> DarkAt(kbDrawObjectConnection& c,
                                    const std::vector<wxRealPoint>& points)
    {
        wxBitmap target(500, 500);
        {
            // The inner block ends the graphics context and then the DC before the bitmap is read,
            // so the drawing is finished and the bitmap is no longer selected.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            gc->Translate(100, 100);
            c.Draw(gc.get(), 1.0F, true);
        }
        const wxImage image = target.ConvertToImage();
        std::vector<bool> dark;
        for (const wxRealPoint& p : points)
        {
            // The background is white, so the red channel alone tells a dark line from it.
            dark.push_back(image.GetRed(static_cast<int>(p.x) + 100, static_cast<int>(p.y) + 100) <
                           128);
        }
        return dark;
    }
};
} // namespace

TEST_F(ConnectionLines, ChainAndStar)
{
    kbPool pool;
    kbUndoController undo;
    kbDrawObject::SetServices(&pool, &undo);
    auto* fixture = new Item("Fixture", "ID", "1");
    auto* node = new Item("Network Item", "IP Address", "2.0.0.1");
    node->SetPosition(200, 0, false);
    auto* universe = new Item("Universe", "UniverseID", "1", "0");
    universe->SetPosition(200, 200, false);
    for (Item* i : {fixture, node, universe})
    {
        pool.Add(i, false);
    }
    kbDrawObjectConnection c;
    // The objects stand at (0, 0), (200, 0) and (200, 200). A chain runs along the top and then
    // down the right side, through (200, 100). A star draws both lines from the first object, so
    // its second one is the diagonal through (100, 100).
    c.SetConnectedObjects({fixture, node, universe});
    // On the first line, on the chain's second line, on the star's second line.
    const std::vector<wxRealPoint> probes{{100, 0}, {200, 100}, {100, 100}};
    EXPECT_EQ(DarkAt(c, probes), (std::vector<bool>{true, true, false}));
    // This flag switches from chain to star; the first line is the same in both.
    c.m_StartConnection.SetValue(true);
    EXPECT_EQ(DarkAt(c, probes), (std::vector<bool>{true, false, true}));
    // A single object leaves nothing to join, so no line is drawn.
    c.SetConnectedObjects({fixture});
    EXPECT_EQ(DarkAt(c, probes), (std::vector<bool>{false, false, false}));
    pool.Clear(false, true);
    kbDrawObject::SetServices(nullptr, nullptr);
}
