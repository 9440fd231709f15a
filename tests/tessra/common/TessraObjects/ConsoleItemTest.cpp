/*
 * Feeds hand-built packets straight to the two kinds of console item and checks what they keep:
 * session, names, addresses, status and senders. An event counter attached to an item shows which
 * packets announce a change and which pass silently. Further tests cover the global list of held
 * consoles, the texts and images for the views, and saving to XML and loading back, where the
 * stored mode decides which kind is made. The held list is global state, so the fixture empties it
 * after each test.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "tessra/common/Protocol/ConsolePackets.h"
#include "NetworkItemTestSupport.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/Base/tsSingleTypeList.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_console_item_test
{

namespace
{
using namespace console_packets;
using network_item_test::NetworkItemTestBase;

/// Counts the queued property-changed and refresh events of one item.
class Events : public wxEvtHandler
{
public:
    // Registers itself with the item so that the item's events are queued here. The item is held
    // by reference and used again in the destructor, so a counter must be declared after its item.
    explicit Events(kbObjectWithReference& object) : m_Object(object)
    {
        Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent&) { ++changed; });
        Bind(kbEVT_OBJECT_REFRESH, [this](wxCommandEvent&) { ++refreshed; });
        m_Object.AddReference(this);
    }
    ~Events() override { m_Object.RemoveReference(this); }
    // Sets both counts to zero before running the queue, so after a call they hold just the events
    // queued since the previous one.
    void Deliver()
    {
        changed = 0;
        refreshed = 0;
        // Through the application: a handler's own call on an empty queue fails its check
        // and leaves the queue's lock taken.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    int changed = 0;
    int refreshed = 0;

private:
    kbObjectWithReference& m_Object;
};

class ConsoleItemTest : public NetworkItemTestBase
{
protected:
    void TearDown() override
    {
        // The list holds bare pointers to items on a test's stack. Dropping them keeps a later
        // test from finding an item that is gone.
        gConsoleList.clear();
        NetworkItemTestBase::TearDown();
    }
};

// The packet's session byte counts from zero while the item counts from one: byte 4 is session 5,
// and 0x3F is no session, kept as 0. An event is expected only when the number changes. Leaving a
// session clears its name, but a packet without a session leaves the name alone if the item was in
// none.
TEST_F(ConsoleItemTest, OlderConsolePacketFollowsTheSessionRules)
{
    struct Case
    {
        const char* name;
        unsigned sessionBefore;
        std::uint8_t sessionByte;
        unsigned sessionAfter;
        bool nameKept;
        int events;
    };
    const Case cases[] = {
        {"leaves its session", 5, 0x3F, 0, false, 1}, {"in no session stays", 0, 0x3F, 0, true, 0},
        {"same session", 5, 4, 5, true, 0},           {"other session", 3, 4, 5, true, 1},
        {"first session", 0, 0, 1, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsMA2NetworkItem item;
        Events events(item);
        // Bring the item into its starting session with a packet of its own.
        if (c.sessionBefore != 0)
        {
            // One less than the session number, because the byte counts from zero.
            item.HandleConsolePacket(MA2Console(
                Ip(192, 168, 0, 9), static_cast<std::uint8_t>(c.sessionBefore - 1), U"Desk"));
        }
        // The name is set after the first packet, and the delivery below uses up the events of
        // this preparation, so the next count belongs to the tested packet alone.
        item.SetSessionName("Main");
        events.Deliver();
        item.HandleConsolePacket(MA2Console(Ip(192, 168, 0, 9), c.sessionByte, U" Desk 2 "));
        events.Deliver();
        EXPECT_EQ(item.GetSessionNumber(), c.sessionAfter);
        EXPECT_EQ(item.GetSessionName(), c.nameKept ? "Main" : "");
        EXPECT_EQ(events.changed, c.events);
        // The blanks around the name in the packet are trimmed. The same session row shows that a
        // new name by itself queues no event.
        EXPECT_EQ(item.GetName(), "Desk 2");
        // Two packets from one address share a single sender entry.
        ASSERT_EQ(item.GetSenders().size(), 1u);
        EXPECT_EQ(item.GetSenders()[0]->address, Ip(192, 168, 0, 9));
    }
}

TEST_F(ConsoleItemTest, OlderStatusPacketSetsTheSecondAddressOnce)
{
    tsMA2NetworkItem item;
    Events events(item);
    item.HandleConsoleStatus(MA2Status(Ip(192, 168, 0, 9), Ip(10, 0, 0, 7)));
    events.Deliver();
    EXPECT_EQ(item.GetEthercon2Ip(), "10.0.0.7");
    EXPECT_EQ(events.changed, 1);

    // Lowers the countdown so that the refresh can be seen: the repeated packet must bring it back
    // to 7 even though it changes nothing else.
    item.GetSenders()[0]->countdown = 2;
    item.HandleConsoleStatus(MA2Status(Ip(192, 168, 0, 9), Ip(10, 0, 0, 7)));
    events.Deliver();
    EXPECT_EQ(events.changed, 0);
    EXPECT_EQ(item.GetSenders()[0]->countdown, 7) << "the sender entry is refreshed";
}

// A packet that is too short must be refused as a whole, before the sender is recorded. Otherwise
// a cut datagram would make an item look recently heard.
TEST_F(ConsoleItemTest, ShortPacketsChangeNothing)
{
    tsMA2NetworkItem older;
    auto console = MA2Console(Ip(192, 168, 0, 9), 2, U"Desk");
    console.resize(68);
    older.HandleConsolePacket(console);
    auto status = MA2Status(Ip(192, 168, 0, 9), Ip(10, 0, 0, 7));
    status.resize(139);
    older.HandleConsoleStatus(status);
    EXPECT_EQ(older.GetSessionNumber(), 0u);
    EXPECT_EQ(older.GetEthercon2Ip(), "");
    EXPECT_TRUE(older.GetSenders().empty());

    tsMA3NetworkItem newer;
    newer.HandleConsolePacket(MA3({}, 229));
    EXPECT_TRUE(newer.GetSenders().empty());
    EXPECT_EQ(newer.GetSessionSlot(), "");
}

TEST_F(ConsoleItemTest, NewerPacketSetsNamesSlotMacAndSessionStatus)
{
    tsMA3NetworkItem item;
    Events events(item);
    MA3Fields f;
    // Slot 31 is the lowest one of its device type, so the type text below also checks that edge.
    f.slot = 31;
    item.HandleConsolePacket(MA3(f));
    events.Deliver();
    EXPECT_EQ(item.GetName(), "Desk A");
    EXPECT_EQ(item.GetSessionName(), "Main");
    EXPECT_EQ(item.GetLocationName(), "FOH");
    EXPECT_EQ(item.GetShowName(), "Tour");
    EXPECT_EQ(item.GetSessionSlot(), "31");
    EXPECT_EQ(item.GetItemType(), "OnPC/PU/Console");
    EXPECT_EQ(item.GetMacAddressText(), "00:0A:1B:2C:3D:4E");
    EXPECT_EQ(item.GetStatus(), tsNetworkItemStatus::Online);
    EXPECT_EQ(events.refreshed, 1);
    ASSERT_EQ(item.GetSenders().size(), 1u);
    EXPECT_EQ(item.GetSenders()[0]->address, f.address);

    // The same packet again: it sets values that are already there, so neither kind of event may
    // be queued.
    item.HandleConsolePacket(MA3(f));
    events.Deliver();
    EXPECT_EQ(events.refreshed, 0) << "same status, no refresh";
    EXPECT_EQ(events.changed, 0) << "nothing shown changed";

    // Without the second session the status goes from Online to ConsoleState, and this change of
    // status is what brings the refresh.
    f.secondSession = false;
    item.HandleConsolePacket(MA3(f));
    events.Deliver();
    EXPECT_EQ(item.GetStatus(), tsNetworkItemStatus::ConsoleState);
    EXPECT_EQ(events.refreshed, 1);
}

// Takes both ends of each range: 0 to 7, 8 to 30, 31 to 95 and 96 to 223. Values on either side of
// the whole span, such as -1 and 224, have no type.
TEST_F(ConsoleItemTest, DeviceTypeBySessionSlot)
{
    const std::pair<int, const char*> cases[] = {
        {-1, "N/A"},
        {0, "Console"},
        {7, "Console"},
        {8, "PU"},
        {30, "PU"},
        {31, "OnPC/PU/Console"},
        {95, "OnPC/PU/Console"},
        {96, "Node"},
        {223, "Node"},
        {224, "N/A"},
        {255, "N/A"},
    };
    for (const auto& [slot, text] : cases)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(GetConsoleDeviceType(slot), text);
    }
}

// The address decides, not the object: the twin is a different item but is refused. The list does
// not take over the items, which live on this test's stack.
TEST_F(ConsoleItemTest, ConsoleListRefusesASecondItemOfTheSameAddress)
{
    tsMA3NetworkItem first;
    first.SetIpAddress(Ip(192, 168, 1, 30));
    tsMA3NetworkItem twin;
    twin.SetIpAddress(Ip(192, 168, 1, 30));
    tsMA3NetworkItem other;
    other.SetIpAddress(Ip(192, 168, 1, 31));
    EXPECT_TRUE(AddConsoleToList(&first));
    EXPECT_FALSE(AddConsoleToList(&twin));
    EXPECT_TRUE(AddConsoleToList(&other));
    ASSERT_EQ(gConsoleList.size(), 2u);
    EXPECT_EQ(gConsoleList[0], &first);
    EXPECT_EQ(FindHeldConsole(Ip(192, 168, 1, 31)), &other);
    EXPECT_TRUE(RemoveHeldConsole(&first));
    // Removing an item that is no longer in the list is reported with false and does no harm to
    // the other entry.
    EXPECT_FALSE(RemoveHeldConsole(&first));
    EXPECT_EQ(FindHeldConsole(Ip(192, 168, 1, 30)), nullptr);
}

// Saving writes only the properties the flag table keeps; loading picks the kind by mode.
TEST_F(ConsoleItemTest, ShowFileRoundTripPicksTheKind)
{
    tsMA3NetworkItem newer;
    newer.HandleConsolePacket(MA3());
    tsMA2NetworkItem older;
    older.HandleConsolePacket(MA2Console(Ip(192, 168, 0, 9), 2, U"Desk"));

    wxXmlNode root(wxXML_ELEMENT_NODE, "NetworkItems");
    newer.SaveToXml(&root);
    older.SaveToXml(&root);
    // SaveToXml puts each element in front.
    wxXmlNode* olderElement = root.GetChildren();
    wxXmlNode* newerElement = olderElement->GetNext();
    ASSERT_NE(newerElement, nullptr);

    // Creating and filling are separate steps: this call picks the class from the stored mode, and
    // LoadFromXml then reads the properties. The caller owns the new item.
    std::unique_ptr<tsMANetworkItem> loadedNewer(CreateConsoleItemFromXml(newerElement));
    ASSERT_NE(dynamic_cast<tsMA3NetworkItem*>(loadedNewer.get()), nullptr);
    loadedNewer->LoadFromXml(newerElement);
    EXPECT_EQ(loadedNewer->GetName(), "Desk A");
    EXPECT_EQ(static_cast<tsMA3NetworkItem*>(loadedNewer.get())->GetMacAddressText(),
              "00:0A:1B:2C:3D:4E");
    EXPECT_EQ(loadedNewer->GetShowName(), "Tour");
    EXPECT_EQ(loadedNewer->GetSessionNumber(), 0u) << "not saved on the newer kind";

    std::unique_ptr<tsMANetworkItem> loadedOlder(CreateConsoleItemFromXml(olderElement));
    ASSERT_NE(dynamic_cast<tsMA2NetworkItem*>(loadedOlder.get()), nullptr);
    loadedOlder->LoadFromXml(olderElement);
    // The packet carried session byte 2, which the item keeps and saves as 3.
    EXPECT_EQ(loadedOlder->GetSessionNumber(), 3u);

    // The mode is an attribute of this child element, so it has to be found before the mode can be
    // altered.
    wxXmlNode* session = olderElement->GetChildren();
    while (session != nullptr && session->GetName() != "Session_Info")
    {
        session = session->GetNext();
    }
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->HasAttribute("Show_Name")) << "not saved on the older kind";
    for (const char* mode : {"1", "4", "x"})
    {
        SCOPED_TRACE(mode);
        // AddAttribute appends and does not replace, so the old entry must go first or its value
        // would still be the one found.
        session->DeleteAttribute("GrandMA_Mode");
        session->AddAttribute("GrandMA_Mode", mode);
        EXPECT_EQ(CreateConsoleItemFromXml(olderElement), nullptr);
    }
    session->DeleteAttribute("GrandMA_Mode");
    EXPECT_EQ(CreateConsoleItemFromXml(olderElement), nullptr) << "missing mode";

    tsNetworkItem plain;
    plain.SaveToXml(&root);
    // The plain item was saved last and is therefore the first child.
    EXPECT_EQ(CreateConsoleItemFromXml(root.GetChildren()), nullptr) << "plain network item";
}

TEST_F(ConsoleItemTest, ListTreeAndCloseViewTexts)
{
    tsMA2NetworkItem item;
    wxListItem cell;
    item.FillListItem(tsMANetworkItem::SessionNumberColumn, cell);
    // Session number 0 means no session and is shown as a dash.
    EXPECT_EQ(cell.GetText(), "-");
    item.HandleConsolePacket(MA2Console(Ip(192, 168, 0, 9), 6, U"Desk"));
    wxListItem numbered;
    item.FillListItem(tsMANetworkItem::SessionNumberColumn, numbered);
    EXPECT_EQ(numbered.GetText(), "7");

    // Pairs of status and image. States 0 and 1 share an image, and 6 has none, given as -1. The
    // call with argument 1 gives -1 for each status.
    const std::pair<int, int> images[] = {{0, 0}, {1, 0}, {2, 3},  {3, 1},
                                          {4, 2}, {5, 4}, {6, -1}, {7, 5}};
    for (const auto& [status, image] : images)
    {
        SCOPED_TRACE(status);
        item.SetStatus(status);
        EXPECT_EQ(item.GetTreeImage(0), image);
        EXPECT_EQ(item.GetTreeImage(1), -1);
    }

    // The loop above left the item at status 7, so the status is set again for the text line
    // checked below.
    item.SetStatus(tsNetworkItemStatus::Online);
    const std::vector<wxString> older = item.GetDetailLines();
    // The older kind has five lines and the newer one seven, so the mode line stands at the same
    // index in both.
    ASSERT_EQ(older.size(), 5u);
    EXPECT_EQ(older[1], "Session nr: 7");
    EXPECT_EQ(older[3], "GrandMA Mode: 2");
    EXPECT_EQ(older[4], "Status: Online");
    tsMA3NetworkItem newer;
    newer.HandleConsolePacket(MA3());
    const std::vector<wxString> lines = newer.GetDetailLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "GrandMA Mode: 3");
    EXPECT_EQ(lines[5], "MAC Address: 00:0A:1B:2C:3D:4E");
    EXPECT_EQ(tsMANetworkItem::GetConsoleStatusText(7), "Not in session");
    // A status without a text of its own gives an empty string.
    EXPECT_EQ(tsMANetworkItem::GetConsoleStatusText(4), "");
}

TEST_F(ConsoleItemTest, LongNamesAreCutForTheCloseView)
{
    // The text may take half of the object's width, and a cut one 5 less, with the character count
    // rounded down. At 48 of 100 the name stays whole although it exceeds 45, since the fit is
    // judged against 50.
    const wxString name(wxUniChar('W'), 30);
    // 30 characters measured 60 wide on a 100 wide object: (50 - 5) / 60 * 30 = 22.5.
    EXPECT_EQ(tsMANetworkItem::FitName(name, 60.0, 100.0), wxString(wxUniChar('W'), 22) + "..");
    EXPECT_EQ(tsMANetworkItem::FitName(name, 48.0, 100.0), name) << "fits";
    // Half of 8 less 5 is -1, so the computed count is negative. It must end up as no characters,
    // leaving just the dots.
    EXPECT_EQ(tsMANetworkItem::FitName(name, 600.0, 8.0), "..") << "no room at all";
}

// The description is the text by which these items are told apart from plain network items.
// Properties are looked up by category and name joined together, as in Generic followed by
// Description.
TEST_F(ConsoleItemTest, DescriptionKeepsConsolesOutOfTheNetworkItemList)
{
    tsMA2NetworkItem older;
    tsMA3NetworkItem newer;
    EXPECT_EQ(older.GetValueText("GenericDescription"), "GrandMA Item");
    EXPECT_EQ(newer.GetValueText("GenericDescription"), "GrandMA Item");
    EXPECT_EQ(newer.GetValueText("Session_InfoGrandMA Mode"), "3");
    EXPECT_NE(older.FindProperty("GenericEthercon 2 IP"), nullptr);
}

// A show's network item section brings consoles back as consoles, beside the other items.
TEST_F(ConsoleItemTest, ShowLoadingMakesConsoleItemsOutsideTheNetworkItemList)
{
    tsSingleTypeList items(nullptr, "Network Item", &pool);
    // The list refers to the pool and is registered with it, so it has to be taken off again
    // before it goes out of scope at the end of the test.
    pool.AddReference(&items);
    {
        tsMA2NetworkItem older;
        older.HandleConsolePacket(MA2Console(Ip(192, 168, 0, 9), 2, U"Desk"));
        tsMA3NetworkItem newer;
        newer.HandleConsolePacket(MA3());
        tsNetworkItem plain;
        plain.SetName("Dimmer rack");
        wxXmlNode* section = new wxXmlNode(wxXML_ELEMENT_NODE, "NetworkItems");
        wxXmlDocument doc;
        // The document takes over the section, so it is not deleted here.
        doc.SetRoot(section);
        older.SaveToXml(section);
        newer.SaveToXml(section);
        plain.SaveToXml(section);
        wxString text;
        wxStringOutputStream out(&text);
        // Writing to text and parsing it again gives the loader what it would get from a file, not
        // the nodes built in memory.
        ASSERT_TRUE(doc.Save(out));
        wxStringInputStream in(text);
        wxXmlDocument loaded;
        ASSERT_TRUE(loaded.Load(in));

        for (const bool partial : {false, true})
        {
            SCOPED_TRACE(partial ? "partial" : "whole");
            // Empties the pool before each way of loading, so that the count of three comes from
            // this load alone.
            pool.Clear(false, true);
            tsNetworkItemLookup::LoadNetworkItems(loaded.GetRoot(), pool, partial);
            items.Rebuild();
            ASSERT_EQ(pool.GetCount(), 3u);
            tsMA2NetworkItem* loadedOlder = nullptr;
            tsMA3NetworkItem* loadedNewer = nullptr;
            tsNetworkItem* loadedPlain = nullptr;
            for (kbObjectWithProperties* object : pool.GetObjects())
            {
                // The two console kinds are asked for first; only an item that is neither reaches
                // the last branch.
                if (auto* o = dynamic_cast<tsMA2NetworkItem*>(object))
                {
                    loadedOlder = o;
                }
                else if (auto* n = dynamic_cast<tsMA3NetworkItem*>(object))
                {
                    loadedNewer = n;
                }
                else
                {
                    loadedPlain = dynamic_cast<tsNetworkItem*>(object);
                }
            }
            ASSERT_NE(loadedOlder, nullptr);
            ASSERT_NE(loadedNewer, nullptr);
            ASSERT_NE(loadedPlain, nullptr);
            EXPECT_EQ(loadedOlder->GetValueText("GenericDescription"), "GrandMA Item");
            EXPECT_EQ(loadedOlder->GetSessionNumber(), 3u);
            EXPECT_EQ(loadedNewer->GetValueText("GenericDescription"), "GrandMA Item");
            EXPECT_EQ(loadedNewer->GetMacAddressText(), "00:0A:1B:2C:3D:4E");
            EXPECT_EQ(loadedNewer->GetName(), "Desk A");
            EXPECT_EQ(loadedPlain->GetName(), "Dimmer rack");
            // The pool holds all three items, but the list takes only the plain one.
            EXPECT_EQ(items.GetCount(), 1u);
            EXPECT_TRUE(items.Contains(loadedPlain));
        }
    }
    // The loaded items are removed while the list is still registered with the pool; only then is
    // the list taken off.
    pool.Clear(false, true);
    pool.RemoveReference(&items);
}
} // namespace

} // namespace objects_console_item_test
