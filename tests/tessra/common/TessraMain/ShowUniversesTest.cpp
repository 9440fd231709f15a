// Universes through a save and a load of the real main window: the node ports that name the
// show's own universes bind to them (no second universe of the same type and number), and a
// universe keeps its place on the plan view.
#include <algorithm>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
class ShowUniversesTest : public main_frame_test::MainFrameFixture
{
protected:
    // Asks the open pool anew at each call, so the result also holds after a load has replaced the
    // objects. Pointers from an earlier call do not.
    static std::vector<tsUniverse*> Universes()
    {
        kbObjectWithPropertiesPool found;
        OpenPool()->GetFilteredObjects(&found, "GenericDescription==Universe");
        std::vector<tsUniverse*> universes;
        for (kbObjectWithProperties* o : found)
        {
            universes.push_back(dynamic_cast<tsUniverse*>(o));
        }
        return universes;
    }
    // Keeps the order of the node's properties, so index i means the same port at each call.
    // Properties of other types fail the cast and are left out.
    static std::vector<tsOutputPortProperty*> Outputs(kbObjectWithProperties& node)
    {
        std::vector<tsOutputPortProperty*> ports;
        for (kbProperty* p : node.GetProperties())
        {
            if (auto* port = dynamic_cast<tsOutputPortProperty*>(p))
            {
                ports.push_back(port);
            }
        }
        return ports;
    }
    /// The first element of that name below node, depth first.
    static const wxXmlNode* Descendant(const wxXmlNode* node, const wxString& name)
    {
        for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
        {
            if (c->GetType() != wxXML_ELEMENT_NODE)
            {
                continue;
            }
            if (c->GetName() == name)
            {
                return c;
            }
            // A child's own name is checked before its subtree, and the subtree before the next
            // sibling. Nullptr comes back when nothing below node has the name.
            if (const wxXmlNode* found = Descendant(c, name))
            {
                return found;
            }
        }
        return nullptr;
    }
    static bool Binds(const tsUniverse& universe, const kbObjectWithProperties* node)
    {
        // Held in a local so that begin and end belong to the same container. The search compares
        // pointers, so an equal copy of the node would not count.
        const kbObjectWithPropertiesPool members = universe.GetFixtures();
        return std::find(members.begin(), members.end(), node) != members.end();
    }
};
} // namespace

TEST_F(ShowUniversesTest, PortsBindToTheShowsOwnUniversesAndPositionsSurvive)
{
    BuildFrame();
    struct Own
    {
        int number;
        int type;
        const char* name;
        float x;
        float y;
    };
    // Two ports on one universe, one on another, and a universe no port names.
    const Own own[] = {{1, 0, "Stage sACN", 300, 200}, {5, 1, "Truss Art-Net", -40, 75},
                       {9, 0, "Spare", 620, 410}};
    for (const Own& u : own)
    {
        // Number and type together identify a universe, here and in Find below.
        tsUniverse* universe = tsUniverse::FindOrCreate(u.number, u.type);
        ASSERT_NE(universe, nullptr);
        universe->SetName(u.name);
        universe->SetPosition(u.x, u.y, false);
    }
    tsVEKNode* node = tsNetworkItemFactory::CreateByClassName("tsVEKNodeBrisco");
    ASSERT_NE(node, nullptr);
    node->SetIpAddressText("198.18.0.40");
    OpenPool()->Add(node, false);
    const std::vector<tsOutputPortProperty*> ports = Outputs(*node);
    ASSERT_GE(ports.size(), 3u);
    // Number and type for the first three ports: ports 0 and 1 name own[0], port 2 names own[1],
    // and own[2] is left without a port.
    const int bound[][2] = {{1, 0}, {1, 0}, {5, 1}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        tsOutputPortSettings& v = ports[i]->EditSettings();
        v.mode = tsOutputPortProperty::Single;
        v.number[0] = bound[i][0];
        v.type[0] = bound[i][1];
    }
    // The ports name universes that exist already, so the count must still be three before the
    // save.
    ASSERT_EQ(Universes().size(), 3u);
    // FindOrCreate posts its pool notices: they must arrive before the load deletes the objects.
    PumpEvents(50);

    const std::string path = m_Home.File("gala.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(path));
    m_Frame->GetShowCommands().Load(path);

    // The load has replaced the show's objects, so node and ports are stale from here on and
    // everything is looked up anew.
    const std::vector<tsUniverse*> loaded = Universes();
    // A port that failed to find its universe and made one would raise this to four or more.
    ASSERT_EQ(loaded.size(), 3u) << "a port made a universe of its own";
    kbObjectWithPropertiesPool items;
    OpenPool()->GetObjectsOfType(&items, "NetworkItem");
    ASSERT_EQ(items.size(), 1u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(own[i].name);
        tsUniverse* u = tsUniverse::Find(own[i].number, own[i].type);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->GetName(), own[i].name);
        // The coordinates are whole numbers that float and double both hold exactly, so neither
        // this check nor the exact one on the saved text suffers from rounding.
        EXPECT_DOUBLE_EQ(u->GetX(), own[i].x);
        EXPECT_DOUBLE_EQ(u->GetY(), own[i].y);
        // True for own[0] and own[1], which the ports name, and false for own[2]. The spare
        // universe must come back from the file although nothing is bound to it.
        EXPECT_EQ(Binds(*u, items[0]), i < 2);
        EXPECT_TRUE(OpenUniverses()->Contains(u));
    }
    // With each of the three found in the list above, a count of three rules out extra or doubled
    // entries.
    EXPECT_EQ(OpenUniverses()->GetCount(), 3u);

    // Saved again, the file holds the same three universes with their positions.
    const std::string again = m_Home.File("gala-again.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(again));
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(again));
    const wxXmlNode* section = document.GetRoot()->GetChildren();
    ASSERT_EQ(section->GetName(), "Universes");
    std::size_t count = 0;
    for (const wxXmlNode* u = section->GetChildren(); u != nullptr; u = u->GetNext(), ++count)
    {
        // Guards the index into own, as a fourth element would read past the array. The loop also
        // relies on the file keeping the order in which the universes were made; too few elements
        // are caught by the count at the end.
        ASSERT_LT(count, 3u);
        const wxXmlNode* position = Descendant(u, "Position");
        ASSERT_NE(position, nullptr) << own[count].name;
        EXPECT_EQ(wxAtof(position->GetAttribute("x")), own[count].x);
        EXPECT_EQ(wxAtof(position->GetAttribute("y")), own[count].y);
    }
    EXPECT_EQ(count, 3u);
}
