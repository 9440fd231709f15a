/*
 * Checks tsNetworkItem and its address text helpers: defaults, status changes, expiry of senders
 * over time, shared addresses, reachability and the partner link. Most tests record senders with
 * RefreshSender and then either call UpdateStatus directly or advance time with OnTick, which runs
 * one step per 1000 ms. The results are read back from the item, from the log rows captured by the
 * base fixture, and from an event counter. Items made by AddItem live until TearDown clears the
 * pool, so locals they refer to must be detached before a test returns.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NetworkItemTestSupport.h"
#include "Object/kbProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_network_item_test
{

using namespace network_item_test;

namespace
{
class NetworkItemTest : public NetworkItemTestBase
{
};

TEST_F(NetworkItemTest, ConstructorBuildsPropertiesWithDefaultsAndFlags)
{
    tsNetworkItem item;
    struct Row
    {
        const char* key;
        const char* value;
        std::uint32_t flags;
    };
    // 0x13 on GenericPartner is the unlinked state; the partner test below sees it become 0x11
    // while a fixture is linked.
    const Row rows[] = {
        {"GenericID", "0", 0x52},
        {"GenericName", "New Network Item", 0x41},
        {"GenericIP Address", "-", 0x41},
        {"GenericDescription", "Network Item", 0x01},
        {"GenericItem Type", "Unknown", 0x41},
        {"GenericNote", "", 0x40},
        {"GenericPartner", "", 0x13},
        {"Plan_viewColor", "(150,150,150)", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        const kbProperty* property = item.FindProperty(row.key);
        // Fatal, because the next two checks dereference the pointer; the trace above names the
        // key that was not found.
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetValueText().utf8_string(), row.value);
        EXPECT_EQ(property->m_Flags, row.flags);
    }
    // Kept out of the table because just its presence and its place at the end of the property
    // list are checked.
    const kbProperty* position = item.FindProperty("Plan_viewPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(item.GetProperties().back(), position);
    EXPECT_EQ(item.GetElementName(), "NetworkItem");
    EXPECT_EQ(item.GetStatus(), tsNetworkItemStatus::Offline);
    for (int port = 0; port < 4; ++port)
    {
        EXPECT_EQ(item.GetOutputPortAddress(port), -1);
        EXPECT_EQ(item.GetInputPortAddress(port), -1);
    }
    EXPECT_EQ(item.GetRdmDeviceQueue().GetMaximum(), 1024);
    EXPECT_FALSE(item.IsVEKNode());
    EXPECT_TRUE(item.IsKindOf(wxCLASSINFO(tsNetworkItem)));
    // Creation by class info hands the object to the caller as a plain wxObject, so the cast
    // proves the real type and the test deletes it.
    wxObject* made = wxCLASSINFO(tsNetworkItem)->CreateObject();
    EXPECT_NE(dynamic_cast<tsNetworkItem*>(made), nullptr);
    delete made;
}

// How the senders of the item under test are set up before UpdateStatus runs.
enum class Senders
{
    None,
    One,
    OneShared, // one sender whose address another pooled item was heard from
    TwoSameIp, // same address, two MACs: both flagged shared
    // Neither entry is flagged shared here, so the item reports double IDs rather than double IP
    // addresses.
    TwoAddresses,
};

// One row of the table: the starting status and senders, then the status, log text and alert flag
// expected after a single UpdateStatus. The alert value is compared only when a log text is given.
struct TransitionCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // just letters, digits and underscores.
    const char* name;
    int from;
    Senders senders;
    bool reachable;
    bool partner;
    int to;
    const char* log; // nullptr: no log row
    bool alert;
};

// The base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NetworkItemTransitionTest : public NetworkItemTestBase,
                                  public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(NetworkItemTransitionTest, UpdateStatusFollowsTheTable)
{
    const TransitionCase& c = GetParam();
    const std::uint32_t address = c.reachable ? Ip(10, 0, 0, 20) : Ip(192, 168, 5, 5);
    tsNetworkItem* item = AddItem();
    FakeFixture fixture(12, "Spot");
    if (c.partner)
    {
        item->SetPartner(&fixture);
    }
    switch (c.senders)
    {
    case Senders::None:
        break;
    case Senders::One:
        item->RefreshSender(address, "a", 1, 0);
        break;
    case Senders::OneShared:
    {
        // The other item must come from the pool too, since that is where entries with the same
        // address are looked for. The assertion proves the set-up before the transition is judged.
        tsNetworkItem* other = AddItem();
        other->RefreshSender(address, "other", 9, 0);
        item->RefreshSender(address, "a", 1, 0);
        ASSERT_TRUE(item->GetFirstSender()->sharedAddress);
        break;
    }
    case Senders::TwoSameIp:
        // The differing third argument, the low part of the MAC, makes the second call add an
        // entry instead of refreshing the first.
        item->RefreshSender(address, "a", 1, 0);
        item->RefreshSender(address, "b", 2, 0);
        break;
    case Senders::TwoAddresses:
        item->RefreshSender(address, "a", 1, 0);
        item->RefreshSender(address + 1, "b", 2, 0);
        break;
    }
    // The status is forced after the senders are in place, and the counter is attached after that,
    // so changes made by the set-up are not counted.
    item->SetStatus(c.from);
    EventCounter events;
    item->AddReference(&events);

    item->UpdateStatus();

    EXPECT_EQ(item->GetStatus(), c.to);
    if (c.log == nullptr)
    {
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front().text;
        EXPECT_EQ(events.changed, 0);
    }
    else
    {
        ASSERT_EQ(log.size(), 1U);
        EXPECT_EQ(log[0].text, c.log);
        EXPECT_EQ(log[0].alert, c.alert);
        EXPECT_EQ(log[0].sender, item);
        // At least one, not exactly one: a change to Lost sends two events, as a test below pins
        // down.
        EXPECT_GE(events.changed, 1);
    }
    // The item belongs to the pool and outlives this function, while the counter and the fixture
    // are locals. Both links must be cut here, or clearing the pool in TearDown would reach
    // destroyed objects.
    item->RemoveReference(&events);
    item->ClearPartner();
}

constexpr const char* DoubleIp = "Warning! Double IP addresses detected on the network!";
constexpr const char* DoubleId = "Warning! Double ID's detected on the network!";

// Statuses are written as numbers. Being unreachable changes the log text but not the resulting
// status, and the "Lost" rows are the ones that alert. Status 5 stays put whatever the senders
// are, and 6 and 7 stay put with one sender but are lost without any. For example,
// OnlineLostWithPartner starts at 3 with no sender and fixture 12 linked, and ends at 2 with "Lost
// Fixture 12".
const TransitionCase kTransitions[] = {
    {"OfflineDetected", 1, Senders::One, true, false, 3, "Detected", false},
    {"OfflineDetectedUnreachable", 1, Senders::One, false, false, 3, "Detected, but unreachable",
     false},
    {"FromFileDetected", 0, Senders::One, true, false, 3, "Detected", false},
    {"FromFileDetectedUnreachable", 0, Senders::One, false, false, 3, "Detected, but unreachable",
     false},
    {"LostBack", 2, Senders::One, true, false, 3, "Back", false},
    {"LostBackUnreachable", 2, Senders::One, false, false, 3, "Back, but unreachable", false},
    {"MultipleBack", 4, Senders::One, true, false, 3, "Back", false},
    {"OnlineStays", 3, Senders::One, true, false, 3, nullptr, false},
    {"SwitchStateStays", 6, Senders::One, true, false, 6, nullptr, false},
    {"ConsoleStateStays", 7, Senders::One, true, false, 7, nullptr, false},
    {"OfflineSharedAddress", 1, Senders::OneShared, true, false, 4, DoubleIp, false},
    {"OnlineSharedAddress", 3, Senders::OneShared, true, false, 4, DoubleIp, false},
    {"MultipleSharedStays", 4, Senders::OneShared, true, false, 4, nullptr, false},
    {"FromFileSharedAddress", 0, Senders::OneShared, true, false, 4, DoubleIp, false},
    {"TwoMacsOneAddress", 3, Senders::TwoSameIp, true, false, 4, DoubleIp, false},
    {"TwoAddresses", 1, Senders::TwoAddresses, true, false, 4, DoubleId, false},
    {"TwoAddressesFromLost", 2, Senders::TwoAddresses, true, false, 4, DoubleId, false},
    {"MultipleWithTwoStays", 4, Senders::TwoAddresses, true, false, 4, nullptr, false},
    {"OnlineLost", 3, Senders::None, true, false, 2, "Lost", true},
    {"MultipleLost", 4, Senders::None, true, false, 2, "Lost", true},
    {"SwitchStateLost", 6, Senders::None, true, false, 2, "Lost", true},
    {"ConsoleStateLost", 7, Senders::None, true, false, 2, "Lost", true},
    {"OnlineLostWithPartner", 3, Senders::None, true, true, 2, "Lost Fixture 12", true},
    {"FromFileNoSender", 0, Senders::None, true, false, 0, nullptr, false},
    {"OfflineNoSender", 1, Senders::None, true, false, 1, nullptr, false},
    {"LostNoSender", 2, Senders::None, true, false, 2, nullptr, false},
    {"UpdateChannelNoSender", 5, Senders::None, true, false, 5, nullptr, false},
    {"UpdateChannelOneSender", 5, Senders::One, true, false, 5, nullptr, false},
    {"UpdateChannelShared", 5, Senders::OneShared, true, false, 5, nullptr, false},
    {"UpdateChannelTwo", 5, Senders::TwoAddresses, true, false, 5, nullptr, false},
};

// The generator turns a row into a readable name, such as
// Table/NetworkItemTransitionTest.UpdateStatusFollowsTheTable/OnlineLost, in place of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Table, NetworkItemTransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// An online item without senders is lost at the next update. The exact count of two guards against
// either event being dropped or doubled, which the table's looser check would miss.
TEST_F(NetworkItemTest, LostSendsItsOwnChangeEventAndTheStatusChangeOne)
{
    tsNetworkItem* item = AddItem();
    item->SetStatus(tsNetworkItemStatus::Online);
    EventCounter events;
    item->AddReference(&events);
    item->UpdateStatus();
    EXPECT_EQ(events.changed, 2);
    item->RemoveReference(&events);
}

TEST_F(NetworkItemTest, DeviceHeardOnceGoesOnlineThenLostSevenStepsLater)
{
    tsNetworkItem* item = AddItem();
    // The last two arguments come back as the low and high parts of the MAC.
    item->RefreshSender(Ip(10, 0, 0, 5), "Node A", 0x01020304, 0x0506);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Offline); // not before the next step
    EXPECT_EQ(item->GetIpAddress(), Ip(10, 0, 0, 5));
    EXPECT_EQ(item->GetIpAddressText(), "10.0.0.5");
    EXPECT_EQ(item->GetMacLow(), 0x01020304U);
    EXPECT_EQ(item->GetMacHigh(), 0x0506U);

    // 19 ticks of 50 ms make 950 ms, just short of a step, so the status must not move yet.
    for (int tick = 0; tick < 19; ++tick)
    {
        item->OnTick(50);
    }
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Offline);
    item->OnTick(50); // the 20th tick reaches 1000 ms
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Online);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].text, "Detected");
    EXPECT_EQ(item->GetFirstSender()->countdown, 6);

    // Steps two to six, at 20 ticks each, take the countdown from 6 down to 1 with no refresh in
    // between.
    for (int step = 2; step <= 6; ++step)
    {
        for (int tick = 0; tick < 20; ++tick)
        {
            item->OnTick(50);
        }
    }
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Online);
    ASSERT_NE(item->GetFirstSender(), nullptr);
    EXPECT_EQ(item->GetFirstSender()->countdown, 1);
    // Renamed before the last sender goes, so that a rebuild from the then empty list would show
    // up as a changed name.
    item->SetName("Renamed");
    item->OnTick(1000); // seventh step: the sender goes
    EXPECT_EQ(item->GetFirstSender(), nullptr);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Lost);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1].text, "Lost");
    EXPECT_TRUE(log[1].alert);
    EXPECT_EQ(item->GetName(), "Renamed"); // an empty list leaves the name
}

// Had the spare 900 ms been kept, the second call would have reached 1800 ms and run a step.
// Instead the count starts again from 0, and 900 + 100 gives the next step, taking the countdown
// from 6 to 5.
TEST_F(NetworkItemTest, AccumulatorDropsTheExcessOverOneSecond)
{
    tsNetworkItem* item = AddItem();
    item->RefreshSender(Ip(10, 0, 0, 5), "a", 0, 0);
    item->OnTick(1900); // one step, 900 ms dropped
    EXPECT_EQ(item->GetFirstSender()->countdown, 6);
    item->OnTick(900);
    EXPECT_EQ(item->GetFirstSender()->countdown, 6);
    item->OnTick(100);
    EXPECT_EQ(item->GetFirstSender()->countdown, 5);
}

TEST_F(NetworkItemTest, ExtraSenderExpiringBringsTheItemBack)
{
    tsNetworkItem* item = AddItem();
    item->RefreshSender(Ip(10, 0, 0, 5), "Node A", 1, 0);
    item->RefreshSender(Ip(10, 0, 0, 6), "Node B", 2, 0);
    item->OnTick(1000);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::MultipleSenders);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].text, DoubleId);
    // Node A is refreshed before each step and survives. Node B has already had one step, so these
    // six bring it to seven and it expires, leaving one unshared sender.
    for (int step = 0; step < 6; ++step)
    {
        item->RefreshSender(Ip(10, 0, 0, 5), "ignored", 1, 0);
        item->OnTick(1000);
    }
    EXPECT_EQ(item->GetSenders().size(), 1U);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Online);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1].text, "Back");
    EXPECT_EQ(item->GetName(), "Node A"); // rebuilt, and a refresh keeps the first name
}

// The shared flag outlasts the sender that caused it. After "b" expires, "a" is alone but still
// flagged, so the item stays at MultipleSenders without a new log row, unlike the case of two
// addresses above.
TEST_F(NetworkItemTest, SharedAddressKeepsMultipleSendersUntilLost)
{
    tsNetworkItem* item = AddItem();
    item->RefreshSender(Ip(10, 0, 0, 5), "a", 1, 0);
    item->RefreshSender(Ip(10, 0, 0, 5), "b", 2, 0);
    ASSERT_EQ(item->GetSenders().size(), 2U);
    EXPECT_TRUE(item->GetSenders()[0]->sharedAddress);
    EXPECT_TRUE(item->GetSenders()[1]->sharedAddress);
    item->OnTick(1000);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::MultipleSenders);
    for (int step = 0; step < 6; ++step)
    {
        item->RefreshSender(Ip(10, 0, 0, 5), "a", 1, 0);
        item->OnTick(1000);
    }
    ASSERT_EQ(item->GetSenders().size(), 1U);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::MultipleSenders);
    EXPECT_EQ(log.size(), 1U);
    // Seven steps without a refresh are enough to expire the remaining sender; "Lost" is still
    // logged just once.
    for (int step = 0; step < 7; ++step)
    {
        item->OnTick(1000);
    }
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Lost);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1].text, "Lost");
}

TEST_F(NetworkItemTest, SharedAddressFlagsTheOtherItemsEntryToo)
{
    tsNetworkItem* first = AddItem();
    tsNetworkItem* second = AddItem();
    first->RefreshSender(Ip(10, 0, 0, 9), "first", 1, 0);
    EXPECT_FALSE(first->GetFirstSender()->sharedAddress);
    // Recording the second sender flags both entries, including the one in the other item, which
    // was unflagged until now.
    second->RefreshSender(Ip(10, 0, 0, 9), "second", 2, 0);
    EXPECT_TRUE(second->GetFirstSender()->sharedAddress);
    EXPECT_TRUE(first->GetFirstSender()->sharedAddress);
    // No item has been heard from this address, so there is nothing to flag and the result is
    // false.
    EXPECT_FALSE(tsNetworkItem::FlagSharedSenderAddress(&pool, Ip(10, 0, 0, 10)));
    // An address of 0 is recorded like any other.
    second->RefreshSender(0, "zero", 3, 0);
    EXPECT_EQ(second->GetSenders().size(), 2U);
    EXPECT_TRUE(tsNetworkItem::FlagSharedSenderAddress(&pool, 0));
}

// With no senders the default name stays. The two senders share a MAC of 0 and still count as two
// because their addresses differ. In the joined name the leading blank of " A " is gone, while its
// trailing blank remains before the separator.
TEST_F(NetworkItemTest, RebuildNameJoinsSenderNames)
{
    tsNetworkItem item;
    item.RebuildNameFromSenders();
    EXPECT_EQ(item.GetName(), "New Network Item");
    item.RefreshSender(Ip(10, 0, 0, 1), " A ", 0, 0);
    item.RefreshSender(Ip(10, 0, 0, 2), "B", 0, 0);
    item.RebuildNameFromSenders();
    EXPECT_EQ(item.GetName(), "A  | B");
}

TEST(NetworkItemTexts, ParseAndFormatIpAddress)
{
    struct Case
    {
        const char* text;
        std::uint32_t value;
    };
    // Parsing is lenient and keeps the low byte of a number: 300 becomes 44, 256 becomes 0 and -1
    // becomes 255. Missing parts are filled with 0 from the left, so "1.2.3" reads as 0.1.2.3.
    // With five parts the second is lost, giving 1.3.4.5. Text without a number counts as 0, and
    // blanks or trailing letters are ignored.
    const Case cases[] = {
        {"192.168.0.10", Ip(192, 168, 0, 10)},
        {"300.1.2.3", Ip(44, 1, 2, 3)},
        {"-", 0},
        {"", 0},
        {" 10. 0 .0. 1", Ip(10, 0, 0, 1)},
        {"10.0.0.1x", Ip(10, 0, 0, 1)},
        {"a.b.c.d", 0},
        {"1.2.3", Ip(0, 1, 2, 3)},
        {"-1.0.0.0", Ip(255, 0, 0, 0)},
        {"1.2.3.4.5", Ip(1, 3, 4, 5)},
        {"99999999999999999999.0.0.256", Ip(255, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIpAddress(c.text), c.value);
    }
    EXPECT_EQ(FormatIpAddress(Ip(192, 168, 0, 10)), "192.168.0.10");
    // Zero is written out in full, so the placeholder "-" does not come back after being parsed to
    // 0 and formatted.
    EXPECT_EQ(FormatIpAddress(0), "0.0.0.0");
    EXPECT_EQ(FormatIpAddress(0xFFFFFFFFU), "255.255.255.255");
    EXPECT_EQ(ParseIpAddress(FormatIpAddress(Ip(2, 0, 0, 17))), Ip(2, 0, 0, 17));
}

TEST_F(NetworkItemTest, ReachabilityByLocalSubnets)
{
    // Address 0 counts as reachable even though it lies in no local network.
    EXPECT_TRUE(tsNetworkItem::IsReachable(0));
    EXPECT_TRUE(tsNetworkItem::IsReachable(Ip(10, 200, 1, 1)));
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(11, 0, 0, 1)));
    localAddresses = {Ip(192, 168, 1, 2), Ip(10, 0, 0, 1)};
    localMasks = {Ip(255, 255, 255, 0), Ip(255, 0, 0, 0)};
    EXPECT_TRUE(tsNetworkItem::IsReachable(Ip(192, 168, 1, 200)));
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(192, 168, 2, 1)));
    // A zero network never matches, so a mask of 0 reaches nothing.
    localAddresses = {Ip(10, 0, 0, 1)};
    localMasks = {0};
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(10, 0, 0, 2)));
    // Lists of different lengths reach nothing.
    localMasks = {Ip(255, 0, 0, 0), Ip(255, 0, 0, 0)};
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(10, 0, 0, 2)));
    // No local adapters: every non-zero address is unreachable, and the log says so.
    localAddresses.clear();
    localMasks.clear();
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(10, 0, 0, 2)));
    // Follows the same result through to the log: the item is still detected, and just the wording
    // differs.
    tsNetworkItem* item = AddItem();
    item->RefreshSender(Ip(10, 0, 0, 2), "a", 0, 0);
    item->OnTick(1000);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].text, "Detected, but unreachable");
}

TEST_F(NetworkItemTest, WithoutAdapterListTheSystemTableIsReadWithoutLoopback)
{
    // Without the callback the machine's own adapters are used. They differ from host to host, so
    // the test checks just address 0 and the loopback address, whose results do not depend on
    // them.
    tsNetworkItem::Services().localAdapters = nullptr;
    EXPECT_TRUE(tsNetworkItem::IsReachable(0));
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(127, 0, 0, 1)));
    EXPECT_FALSE(tsNetworkItem::IsReachable(Ip(127, 0, 0, 1))); // from the cache
}

TEST_F(NetworkItemTest, IpAddressTextValidity)
{
    tsNetworkItem item;
    struct Case
    {
        const char* text;
        bool valid;
    };
    // What counts is having exactly four parts between dots, not that they are numbers: "a.b.c.d"
    // passes here although ParseIpAddress turns it into 0.
    const Case cases[] = {{"10.0.0.1", true},
                          {"-", false},
                          {"10.0.0", false},
                          {"1.2.3.4.5", false},
                          {"a.b.c.d", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        item.SetIpAddressText(c.text);
        EXPECT_EQ(item.IsIpAddressTextValid(), c.valid);
    }
}

TEST_F(NetworkItemTest, PartnerLinkAcceptsOnlyFixtures)
{
    tsNetworkItem item;
    // Declared after the item and so destroyed before it; the link must be gone by then, which the
    // SetPartner call with a non-fixture sees to.
    FakeFixture fixture(12, "Stage Left");
    item.SetPartner(&fixture);
    EXPECT_EQ(item.GetPartner(), &fixture);
    const kbProperty* partner = item.FindProperty("GenericPartner");
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->GetValueText(), "ID: 12, Stage Left");
    // Linking clears bit 0x02 of the flags, and unlinking sets it again.
    EXPECT_EQ(partner->m_Flags, 0x11U);

    // Anything else unlinks the fixture and links nothing.
    kbObjectWithProperties notAFixture;
    item.SetPartner(&notAFixture);
    EXPECT_EQ(item.GetPartner(), nullptr);
    EXPECT_EQ(fixture.clearCalls, 1);
    EXPECT_EQ(partner->GetValueText(), "");
    EXPECT_EQ(partner->m_Flags, 0x13U);

    item.ClearPartner(); // nothing linked: no call
    EXPECT_EQ(fixture.clearCalls, 1);
    {
        // An item destroyed while linked tells its partner, which brings the count from 1 to 2.
        tsNetworkItem dying;
        dying.SetPartner(&fixture);
    }
    EXPECT_EQ(fixture.clearCalls, 2);
}

TEST_F(NetworkItemTest, DestructorDropsUniverseSenderRecordsOfItsAddress)
{
    std::vector<std::uint32_t> forgotten;
    // The callback captures a local by reference, and TearDown clears the pool before it resets
    // the services. The items here are therefore scoped locals: a pooled one would call back after
    // the vector is gone.
    tsNetworkItem::Services().forgetSenderAddress = [&](std::uint32_t address)
    { forgotten.push_back(address); };
    {
        // Heard from nobody, so it has no address to forget and its destructor makes no call.
        tsNetworkItem silent;
    }
    EXPECT_TRUE(forgotten.empty());
    {
        tsNetworkItem heard;
        heard.RefreshSender(Ip(10, 0, 0, 44), "x", 0, 0);
    }
    EXPECT_EQ(forgotten, std::vector<std::uint32_t>{Ip(10, 0, 0, 44)});
}
} // namespace

} // namespace objects_network_item_test
