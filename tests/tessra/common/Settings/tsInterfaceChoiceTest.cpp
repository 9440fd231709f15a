/*
 * Feeds tsInterfaceChoice a scripted adapter table and checks the entries, numbers and broadcast
 * list it derives. BuildInterfaceChoice reads the table through the query, and BuildBroadcastList
 * then fills the shared tsBroadcastAddressList for a selection, so the first must run before the
 * second; ApplyNetworkSettings does both. Selection 0 stands for all interfaces and n for adapter
 * n - 1. The last test leaves the fake out and reads the adapters of a lab host.
 */
#include "Settings/tsInterfaceChoice.h"

#include <memory>

#include <arpa/inet.h>

#include <wx/fileconf.h>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "platform/AdapterTable.h"
#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using List = std::vector<std::string>;

// Addresses are kept as dotted text and parsed at each query, which lets the test tables be
// written the way the expected entries read.
struct FakeAdapter
{
    std::string name;
    std::string address;
    std::string mask;
};

// Answers like GetAdapterAddresses: table-order numbers, at most the capacity.
class FakeAdapters
{
public:
    std::vector<FakeAdapter> adapters;

    tsInterfaceChoice::AdapterQuery Query()
    {
        // Captures this, not a copy of the table, so a test can edit adapters and see the change
        // at the next build. The FakeAdapters object must outlive the query and stay where it is.
        return [this](std::span<std::uint32_t> addresses, std::span<std::uint32_t> masks)
        {
            std::vector<std::string> names;
            for (const auto& a : adapters)
            {
                // names.size() doubles as the next free index. The check must come before the
                // writes and the push_back after them, or a number would land outside the span or
                // in the wrong slot.
                if (names.size() >= addresses.size())
                {
                    break;
                }
                std::uint32_t address = 0;
                std::uint32_t mask = 0;
                // EXPECT and not ASSERT, since the lambda returns a value and ASSERT needs a void
                // function.
                EXPECT_TRUE(platform::ParseIpv4(a.address, address));
                EXPECT_TRUE(platform::ParseIpv4(a.mask, mask));
                addresses[names.size()] = htonl(address);
                // The mask span has its own length and is checked separately, so a shorter one
                // loses masks but no adapters.
                if (names.size() < masks.size())
                {
                    masks[names.size()] = htonl(mask);
                }
                names.push_back(a.name);
            }
            return names;
        };
    }
};

class InterfaceChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }

    // Declared first because m_Choice keeps a query into m_Fake and a pointer to m_List. Members
    // are destroyed in reverse order, so both outlive it.
    FakeAdapters m_Fake;
    tsBroadcastAddressList m_List;
    tsInterfaceChoice m_Choice{m_Fake.Query(), &m_List};
};

TEST_F(InterfaceChoiceTest, BuildsEntriesAndNumbersFromTheAdapters)
{
    m_Fake.adapters = {{"eth0", "192.168.1.20", "255.255.255.0"},
                       {"eth1", "10.0.0.5", "255.0.0.0"}};
    EXPECT_TRUE(m_Choice.BuildInterfaceChoice());
    const wxArrayString choices = m_Choice.Choices();
    // Two adapters plus the entry for all interfaces. ASSERT stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], "Use all network interfaces");
    EXPECT_EQ(choices[1], "eth0 (IP: 192.168.1.20, Broadcast Addr.: 192.168.1.255)");
    EXPECT_EQ(choices[2], "eth1 (IP: 10.0.0.5, Broadcast Addr.: 10.255.255.255)");
    // The adapter lists have no slot for "all interfaces", so index 0 here belongs to entry 1 of
    // the choices.
    EXPECT_EQ(m_Choice.AdapterNames(), (std::vector<wxString>{"eth0", "eth1"}));
    EXPECT_EQ(m_Choice.AdapterBroadcastTexts(), (List{"192.168.1.255", "10.255.255.255"}));
    EXPECT_EQ(m_Choice.AdapterAddresses(), (std::vector<std::uint32_t>{0xC0A80114u, 0x0A000005u}));
    EXPECT_EQ(m_Choice.AdapterMasks(), (std::vector<std::uint32_t>{0xFFFFFF00u, 0xFF000000u}));
    EXPECT_EQ(m_Choice.AdapterBroadcasts(), (std::vector<std::uint32_t>{0xC0A801FFu, 0x0AFFFFFFu}));
}

// selection is an index into the choices, not into adapters, and expected is compared in order.
struct BroadcastCase
{
    const char* name;
    std::vector<FakeAdapter> adapters;
    int selection;
    List expected;
};

TEST_F(InterfaceChoiceTest, BroadcastListFollowsTheChoice)
{
    const std::vector<FakeAdapter> two = {{"eth0", "192.168.1.20", "255.255.255.0"},
                                          {"eth1", "10.0.0.5", "255.0.0.0"}};
    std::vector<FakeAdapter> twelve;
    for (int i = 1; i <= 12; ++i)
    {
        twelve.push_back(
            {"e" + std::to_string(i), "10." + std::to_string(i) + ".0.1", "255.255.0.0"});
    }
    List firstTen;
    for (int i = 1; i <= 10; ++i)
    {
        firstTen.push_back("10." + std::to_string(i) + ".255.255");
    }
    // The two general addresses follow the tenth adapter directly: e11 and e12 must leave no
    // trace.
    firstTen.push_back("2.255.255.255");
    firstTen.push_back("255.255.255.255");

    const BroadcastCase cases[] = {
        {"all interfaces",
         two,
         0,
         {"192.168.1.255", "10.255.255.255", "2.255.255.255", "255.255.255.255"}},
        {"second adapter alone", two, 2, {"10.255.255.255"}},
        {"first adapter alone", two, 1, {"192.168.1.255"}},
        {"stale index", two, 3, {"2.255.255.255", "255.255.255.255"}},
        {"same subnet listed once",
         {{"eth0", "192.168.1.20", "255.255.255.0"},
          {"eth1", "10.0.0.5", "255.0.0.0"},
          {"eth2", "192.168.1.30", "255.255.255.0"}},
         0,
         {"192.168.1.255", "10.255.255.255", "2.255.255.255", "255.255.255.255"}},
        {"adapter without address",
         {{"eth0", "0.0.0.0", "0.0.0.0"}},
         0,
         {"255.255.255.255", "2.255.255.255"}},
        {"loopback and multicast left out",
         {{"lo", "127.0.0.1", "255.0.0.0"},
          {"m", "239.1.2.3", "255.255.255.0"},
          {"eth0", "192.168.1.20", "255.255.255.0"}},
         0,
         {"192.168.1.255", "2.255.255.255", "255.255.255.255"}},
        {"no adapters", {}, 0, {"2.255.255.255", "255.255.255.255"}},
        {"only the first ten adapters", twelve, 0, firstTen},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Fake.adapters = c.adapters;
        // The fixture is reused across the cases, so both calls must replace what the previous
        // case left behind instead of adding to it.
        m_Choice.BuildInterfaceChoice();
        m_Choice.BuildBroadcastList(c.selection);
        EXPECT_EQ(*m_List.Snapshot(), c.expected);
    }

    // Loopback and multicast adapters are dropped from the entries as well, which leaves only the
    // one for all interfaces.
    m_Fake.adapters = {{"lo", "127.0.0.1", "255.0.0.0"}, {"m", "239.1.2.3", "255.255.255.0"}};
    m_Choice.BuildInterfaceChoice();
    EXPECT_TRUE(m_Choice.AdapterNames().empty());
    EXPECT_EQ(m_Choice.Choices().size(), 1u);

    // An adapter without an address still gets an entry. Its mask is zero, so all bits are set in
    // the broadcast address.
    m_Fake.adapters = {{"eth0", "0.0.0.0", "0.0.0.0"}};
    m_Choice.BuildInterfaceChoice();
    EXPECT_EQ(m_Choice.Choices()[1], "eth0 (IP: 0.0.0.0, Broadcast Addr.: 255.255.255.255)");
}

TEST_F(InterfaceChoiceTest, ReportsChangesOnlyWhenNumbersOrListChange)
{
    m_Fake.adapters = {{"eth0", "192.168.1.20", "255.255.255.0"},
                       {"eth1", "10.0.0.5", "255.0.0.0"}};
    EXPECT_TRUE(m_Choice.ApplyNetworkSettings(0));
    EXPECT_FALSE(m_Choice.ApplyNetworkSettings(0)) << "nothing changed";

    m_Fake.adapters[1].mask = "255.255.0.0";
    EXPECT_TRUE(m_Choice.BuildInterfaceChoice()) << "only a mask changed";
    EXPECT_FALSE(m_Choice.BuildInterfaceChoice());
    EXPECT_TRUE(m_Choice.BuildBroadcastList(0));
    EXPECT_FALSE(m_Choice.BuildBroadcastList(0));

    // Names are not part of the comparison, so a false result does not mean that the entry texts
    // are the same as before.
    m_Fake.adapters[0].name = "renamed";
    EXPECT_FALSE(m_Choice.ApplyNetworkSettings(0)) << "a new name alone changes no number";

    std::swap(m_Fake.adapters[0], m_Fake.adapters[1]);
    EXPECT_TRUE(m_Choice.BuildInterfaceChoice()) << "order matters";

    EXPECT_TRUE(m_Choice.BuildBroadcastList(1));
    const auto before = *m_List.Snapshot();
    // A negative selection returns before touching the list, so the addresses in use survive.
    EXPECT_FALSE(m_Choice.BuildBroadcastList(-1)) << "no choice shown yet";
    EXPECT_EQ(*m_List.Snapshot(), before);

    m_Fake.adapters.clear();
    EXPECT_TRUE(m_Choice.BuildInterfaceChoice()) << "a failed query empties the lists";
    m_Fake.adapters = {{"eth0", "192.168.1.20", "255.255.255.0"}};
    EXPECT_TRUE(m_Choice.BuildInterfaceChoice());

    EXPECT_TRUE(tsInterfaceChoice::IntListsEqual({1, 2}, {1, 2}));
    // Lists are compared place by place and by length, so the same numbers in another order count
    // as a change.
    EXPECT_FALSE(tsInterfaceChoice::IntListsEqual({1, 2}, {2, 1}));
    EXPECT_FALSE(tsInterfaceChoice::IntListsEqual({1}, {1, 1}));
}

TEST_F(InterfaceChoiceTest, SettingSelectsAndStoresTheChoice)
{
    m_Fake.adapters = {{"eth0", "192.168.1.20", "255.255.255.0"},
                       {"eth1", "10.0.0.5", "255.0.0.0"}};
    m_Choice.BuildInterfaceChoice();
    EXPECT_EQ(m_Choice.SelectionForSetting("All"), 0);
    EXPECT_EQ(m_Choice.SelectionForSetting("eth1"), 2);
    EXPECT_EQ(m_Choice.SelectionForSetting("ETH1"), 0) << "names compare exactly";
    EXPECT_EQ(m_Choice.SelectionForSetting("gone0"), 0);

    testing_support::TempDir dir;
    wxFileConfig config("Tessrav4", "VEK lighting", wxString::FromUTF8(dir.File("t.conf")), "",
                        wxCONFIG_USE_LOCAL_FILE);
    tsSettings settings;
    settings.SetDefaults();
    // Names an adapter that is not in the table. It resolves to entry 0, so the save below
    // replaces it with "All" in both the record and the store.
    settings.NetworkInterface = "gone0";

    m_Choice.SaveNetworkSettings(m_Choice.SelectionForSetting(settings.NetworkInterface), settings,
                                 config);
    EXPECT_EQ(config.Read("NetworkInterface", ""), "All");
    EXPECT_EQ(settings.NetworkInterface, "All");

    // Saving also rebuilds the broadcast list, which is why it now holds the address of eth1
    // alone.
    m_Choice.SaveNetworkSettings(2, settings, config);
    EXPECT_EQ(config.Read("NetworkInterface", ""), "eth1");
    EXPECT_EQ(*m_List.Snapshot(), List{"10.255.255.255"});
    // After a restart the same entry comes back.
    EXPECT_EQ(m_Choice.SelectionForSetting(config.Read("NetworkInterface", "")), 2);

    // An index past the entries writes nothing of the page.
    config.DeleteAll();
    // Differs from the default, and the store has just been emptied, so a key found afterwards
    // could only come from this save.
    settings.PSNPort = 1234;
    m_Choice.SaveNetworkSettings(3, settings, config);
    EXPECT_FALSE(config.HasEntry("NetworkInterface"));
    EXPECT_FALSE(config.HasEntry("PSNPort"));
    // The broadcast list is still rebuilt for the rejected index, with the general pair as its
    // result.
    EXPECT_EQ(*m_List.Snapshot(), (List{"2.255.255.255", "255.255.255.255"}));
    EXPECT_EQ(m_Choice.SettingForSelection(-1), std::nullopt);
}

TEST_F(InterfaceChoiceTest, RefreshKeepsTheSelectionWhileItStillExists)
{
    m_Fake.adapters = {{"eth0", "192.168.1.20", "255.255.255.0"},
                       {"eth1", "10.0.0.5", "255.0.0.0"}};
    EXPECT_EQ(m_Choice.RefreshInterfaceChoice(2), 2);
    m_Fake.adapters.pop_back();
    // Entry 2 went away with eth1, so the selection falls back to all interfaces, while entry 1
    // below is still valid and is kept.
    EXPECT_EQ(m_Choice.RefreshInterfaceChoice(2), 0);
    EXPECT_EQ(m_Choice.RefreshInterfaceChoice(1), 1);
    EXPECT_EQ(m_Choice.RefreshInterfaceChoice(-1), 0);
    EXPECT_EQ(m_List.Snapshot()->size(), 0u) << "a refresh leaves the broadcast list alone";
}

TEST(InterfaceChoiceLab, RealAdaptersOfALabHost)
{
    testing_support::EnsureWxBase();
    testing_support::Lab lab(2);
    if (!lab.Available())
    {
        GTEST_SKIP() << lab.WhyUnavailable();
    }
    tsBroadcastAddressList list;
    // With an empty query the choice reads the real adapter table in place of a fake one.
    tsInterfaceChoice choice({}, &list);
    // The adapters must be read inside the lambda, as that is the part which runs in host 2. The
    // results are kept in choice and list and checked outside.
    ASSERT_TRUE(lab.RunInHost(2, [&] { choice.ApplyNetworkSettings(0); }));
    EXPECT_EQ(choice.AdapterNames(), std::vector<wxString>{"eth0"}) << "loopback is skipped";
    ASSERT_EQ(choice.Choices().size(), 2u);
    EXPECT_EQ(choice.Choices()[1], "eth0 (IP: 198.18.0.2, Broadcast Addr.: 198.18.0.255)");
    EXPECT_EQ(choice.AdapterAddresses(),
              std::vector<std::uint32_t>{testing_support::Lab::Address(2)});
    EXPECT_EQ(choice.AdapterBroadcasts(),
              std::vector<std::uint32_t>{testing_support::Lab::Broadcast()});
    EXPECT_EQ(*list.Snapshot(), (List{"198.18.0.255", "2.255.255.255", "255.255.255.255"}));
}
} // namespace
