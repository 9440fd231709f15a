// Ports of the first 8-port switch: entry bytes, the universe pass table, shortcuts, show file.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "SwitchTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_dov_port_test
{

namespace
{
using switch_test::SwitchTestBase;

// Sends the port settings of one switch through three outside forms, the settings packet, shortcut
// text and the show file, and checks what comes back. The packet test sets up the ports, builds
// the packet once, compares its bytes, then hands that packet and altered copies to the ports'
// verify and read methods. The shortcut test works on loose ports instead, and the show file test
// reads the saved ports into a second switch. SetUp has to run before Port, which goes through the
// switch pointer that is null until then.
class DovPortTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_Dov = AddSwitch<tsVEKSwitchDov>();
    }
    tsSwitchPortProperty& Port(int i) { return m_Dov->SwitchPort(i); }
    // The table holds one byte per universe from offset 154, with bit n standing for port n, so
    // port 2 is tested with mask 4. The last byte is 154 + 255 = 409. The index is not
    // range-checked, so the packet must have at least 410 bytes.
    static std::vector<int> UniversesWithBit(const std::vector<std::uint8_t>& p, int port)
    {
        std::vector<int> out;
        for (int u = 0; u < 256; ++u)
        {
            if ((p[154 + static_cast<std::size_t>(u)] & (1 << port)) != 0)
            {
                out.push_back(u);
            }
        }
        return out;
    }
    tsVEKSwitchDov* m_Dov = nullptr;
};

TEST_F(DovPortTest, EntriesAndTheUniversePassTable)
{
    Port(0).SetMode(tsSwitchPortProperty::Filter);
    Port(0).SetArtNetFilter(true);
    Port(0).SetMaNetBlocked(true);
    // sACN entries and Art-Net numbers past the table are not the table's.
    Port(0).FilterUniverses() = {{0, 1}, {5, 1}, {255, 1}, {300, 1}, {9, 0}};
    Port(1).SetArtNetFilter(true); // Normal mode with the filter on
    Port(1).FilterUniverses() = {{7, 1}};
    Port(2).SetMode(tsSwitchPortProperty::Filter);
    Port(2).SetArtNetFilter(true); // on, with no universe
    Port(3).SetMode(tsSwitchPortProperty::Monitor);
    Port(4).SetMode(tsSwitchPortProperty::Disabled);
    const std::vector<std::uint8_t> packet = m_Dov->BuildSettingsPacket();
    ASSERT_EQ(packet.size(), 1438u);
    // Entries are 16 bytes from offset 26: entry 3 covers 74 to 89, and entry 7 ends at 153,
    // directly before the universe table.
    const auto entry = [&](int i)
    { return std::vector<std::uint8_t>(packet.begin() + 26 + 16 * i, packet.begin() + 42 + 16 * i); };
    EXPECT_EQ(entry(0), (std::vector<std::uint8_t>{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF,
                                                   0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(entry(1)[0], 1);
    EXPECT_EQ(entry(1)[1], 1);
    EXPECT_EQ(entry(3)[0], 5) << "Monitor is written as 5";
    EXPECT_EQ(entry(4)[0], 0);
    // 300 is dropped, not wrapped: cut to eight bits it would show up here as 44.
    EXPECT_EQ(UniversesWithBit(packet, 0), (std::vector<int>{0, 5, 255}));
    EXPECT_EQ(UniversesWithBit(packet, 1), (std::vector<int>{7}));
    // An active filter with an empty list sets no bit, the opposite of port 5, whose filter is
    // off.
    EXPECT_TRUE(UniversesWithBit(packet, 2).empty());
    EXPECT_EQ(UniversesWithBit(packet, 5).size(), 256u) << "filter off passes everything";
    EXPECT_TRUE(std::all_of(packet.begin() + 410, packet.end(), [](std::uint8_t b) { return b == 0; }));

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(Port(i).VerifyConfigEntry(packet, i)) << i;
    }
    // Reading back: Normal mode drops the filter; Filter mode takes the table's universes,
    // in place of the list it had (read twice: still once each).
    Port(0).ReadConfigEntry(packet, 0);
    Port(0).ReadConfigEntry(packet, 0);
    // The packet carries just the table, so 300 and the {9, 0} entry do not return, although the
    // port held them before.
    EXPECT_EQ(Port(0).FilterUniverses(), (tsFilterUniverseList{{0, 1}, {5, 1}, {255, 1}}));
    Port(1).ReadConfigEntry(packet, 1);
    EXPECT_FALSE(Port(1).IsArtNetFilterOn());
    EXPECT_TRUE(Port(1).FilterUniverses().empty());

    std::vector<std::uint8_t> reply = packet;
    reply[26 + 16 * 3] = 4;
    Port(3).ReadConfigEntry(reply, 3);
    EXPECT_EQ(Port(3).GetMode(), tsSwitchPortProperty::Monitor) << "code 4 reads as Monitor";
    // Offset 38 is the first of the four 0xFF bytes; one cleared byte is enough for a mismatch.
    reply[26 + 16 * 0 + 12] = 0;
    EXPECT_FALSE(Port(0).VerifyConfigEntry(reply, 0)) << "MA-Net block differs";
}

TEST_F(DovPortTest, Shortcuts)
{
    struct Case
    {
        const char* text;
        int mode;
        bool artNet;
        bool maNet;
    };
    // The whole first word counts, not its first letter: "N" is Normal while "no" is Disabled, as
    // is an empty text. After "f" the second part picks which filter goes on.
    const Case cases[] = {
        {"N", tsSwitchPortProperty::Normal, false, false},
        {"no", tsSwitchPortProperty::Disabled, false, false},
        {"", tsSwitchPortProperty::Disabled, false, false},
        {"m", tsSwitchPortProperty::Monitor, false, false},
        {"f,a", tsSwitchPortProperty::Filter, true, false},
        {"F,m", tsSwitchPortProperty::Filter, false, true},
        {"x,a", tsSwitchPortProperty::Loop, false, false}, // no change from Loop
    };
    for (const Case& c : cases)
    {
        tsSwitchPortProperty port;
        // Loop is a mode that no shortcut here selects, so a text that changes nothing can be told
        // from one that sets a mode.
        port.SetMode(tsSwitchPortProperty::Loop);
        port.FilterUniverses() = {{3, 1}};
        port.SetFromShortcut(c.text);
        EXPECT_EQ(port.GetMode(), c.mode) << c.text;
        EXPECT_EQ(port.IsArtNetFilterOn(), c.artNet) << c.text;
        EXPECT_EQ(port.IsMaNetBlocked(), c.maNet) << c.text;
        if (c.mode == tsSwitchPortProperty::Filter)
        {
            EXPECT_TRUE(port.FilterUniverses().empty()) << c.text;
        }
    }
}

TEST_F(DovPortTest, ShowFileRoundTripKeepsTheFilterInOrder)
{
    Port(2).SetMode(tsSwitchPortProperty::Filter);
    Port(2).SetArtNetFilter(true);
    Port(2).SetMaNetBlocked(true);
    Port(2).SetAlias("Stage left");
    // Neither sorted nor of one kind: a list rebuilt from the packet's table would come back
    // ascending and without the {4, 0} entry.
    Port(2).FilterUniverses() = {{9, 1}, {2, 1}, {4, 0}};
    Port(3).SetMode(tsSwitchPortProperty::Monitor);
    EXPECT_EQ(Port(2).GetValueText(), "Filter | Art-Net Block | MA-Net Block");
    wxXmlNode element(wxXML_ELEMENT_NODE, "Switch");
    for (int i = 0; i < 8; ++i)
    {
        Port(i).SaveToXml(&element);
    }
    auto* copy = AddSwitch<tsVEKSwitchDov>();
    for (int i = 0; i < 8; ++i)
    {
        copy->SwitchPort(i).ReadXmlAttribute(&element);
        // Reading again (a template over a loaded switch) must not double the list.
        copy->SwitchPort(i).ReadXmlAttribute(&element);
    }
    const tsSwitchPortProperty& back = copy->SwitchPort(2);
    EXPECT_EQ(back.GetMode(), tsSwitchPortProperty::Filter);
    EXPECT_EQ(back.GetAlias(), "Stage left");
    EXPECT_TRUE(back.IsArtNetFilterOn());
    EXPECT_TRUE(back.IsMaNetBlocked());
    EXPECT_EQ(back.FilterUniverses(), (tsFilterUniverseList{{9, 1}, {2, 1}, {4, 0}}));
    EXPECT_EQ(copy->SwitchPort(3).GetMode(), tsSwitchPortProperty::Monitor);
}
} // namespace

} // namespace objects_dov_port_test
