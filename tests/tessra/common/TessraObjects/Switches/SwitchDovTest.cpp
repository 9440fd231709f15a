// The first 8-port switch: cable test texts, the link and loop report, and the Pim's picture
// regions.
#include <gtest/gtest.h>

#include "SwitchTestKit.h"
#include "TessraObjects/Nodes/tsClickRegion.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_dov_test
{

namespace
{
using switch_test::SwitchTestBase;

// Feeds an 8-port Dov switch hand-built replies and checks the texts, log rows and requests that
// come out. The fixture puts one online switch into the shared pool before each test; Report
// builds a link report and LogTexts reduces the log to its texts, so a test can compare the whole
// list at once. What the switch did is read from sent, log, m_Boxes and the switch itself. Reports
// are compared with the state the earlier ones left, so their order within a test matters. The
// last test adds a Pim and checks only its regions and picture.
constexpr std::uint32_t Device = network_item_test::Ip(10, 0, 0, 9);

class SwitchDovTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        // The pool holds the switch and is cleared in TearDown, so m_Dov is only borrowed and
        // nothing here deletes it.
        m_Dov = AddSwitch<tsVEKSwitchDov>();
        m_Dov->SetStatus(tsNetworkItemStatus::Online);
    }
    // Link states take one byte per port from 44, and loop words two bytes each from 52, low byte
    // first. Eight links fill 44 to 51 exactly; a ninth would run into the first loop word.
    static std::vector<std::uint8_t> Report(std::vector<std::uint8_t> links,
                                            std::vector<std::uint16_t> loops = {})
    {
        auto p = Reply(0x0011, 64);
        std::copy(links.begin(), links.end(), p.begin() + 44);
        for (std::size_t i = 0; i < loops.size(); ++i)
        {
            p[52 + 2 * i] = static_cast<std::uint8_t>(loops[i] & 0xFF);
            p[53 + 2 * i] = static_cast<std::uint8_t>(loops[i] >> 8);
        }
        return p;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : log)
        {
            texts.push_back(row.text);
        }
        return texts;
    }
    tsVEKSwitchDov* m_Dov = nullptr;
};

TEST_F(SwitchDovTest, CableTestTexts)
{
    struct Case
    {
        int port;
        std::uint16_t tx;
        std::uint16_t rx;
        const char* text;
    };
    // Ports count from 0 here and from 1 in the text. 0x2064 and 0x4064 share the distance 59.7m,
    // so their high byte picks the fault. A pair reading 0x00FF gets no line of its own.
    const Case cases[] = {
        {2, 0x00FF, 0x00FF, "UTP Cable on port 3 is OK"},
        {0, 0x2064, 0x00FF, "UTP cable has a problem on port 1\n  TX Pair: Short circuit at 59.7m"},
        {1, 0x6050, 0x4064, "UTP cable has a problem on port 2\n  TX Pair: Unable to Test\n  RX "
                            "Pair: Open cable at 59.7m"},
        {3, 0x00FF, 0x0010, "UTP cable has a problem on port 4\n  RX Pair: Impedance mismatch at "
                            "0.0m"},
        {7, 0x2700, 0x2700, "Cannot Test Fiber Optic Port 8"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tsVEKSwitchDov::CableTestText(c.port, c.tx, c.rx), c.text);
    }
}

TEST_F(SwitchDovTest, CableTestShowsOnlyTheAnswerToItsOwnRequest)
{
    // Byte 8 is the port, and the words at 10 and 12 are the two pair results, low byte first, so
    // both read 0x00FF.
    auto reply = Reply(0x8042, 14);
    reply[8] = 2;
    reply[10] = 0xFF;
    reply[12] = 0xFF;
    m_Dov->HandleReply(reply, Device);
    EXPECT_TRUE(m_Boxes.Shown().empty()) << "no test was asked for";
    m_Dov->StartCableTest(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 14u);
    EXPECT_EQ(sent[0].bytes[7], 0x42);
    EXPECT_EQ(sent[0].bytes[8], 2);
    m_Dov->HandleReply(reply, Device);
    ASSERT_EQ(m_Boxes.Shown().size(), 1u);
    EXPECT_EQ(m_Boxes.Shown()[0].caption, "Test Result");
    EXPECT_EQ(m_Boxes.Shown()[0].text, "UTP Cable on port 3 is OK");
}

TEST_F(SwitchDovTest, LinkAndLoopReport)
{
    m_Dov->SwitchPort(1).SetMode(tsSwitchPortProperty::Loop);
    m_Dov->SwitchPort(4).SetMode(tsSwitchPortProperty::Loop);
    // The silent report still becomes the base: against it only port 3 differs in the next one.
    m_Dov->HandleSwitchPortStatus(Report({1, 1, 0, 0, 1, 0, 0, 0}, {0x10}));
    EXPECT_TRUE(log.empty()) << "the first report after coming online is silent";
    m_Dov->HandleSwitchPortStatus(Report({1, 1, 1, 0, 1, 0, 0, 0}, {0x10}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Port 3 is connected"}));
    log.clear();
    // The loop word goes from 0x10 to 0x03, so bit 4 drops and both loop ports are logged. The
    // later 0x13 sets bit 4 again, and the loop is back.
    m_Dov->HandleSwitchPortStatus(Report({1, 0, 1, 0, 0, 0, 0, 0}, {0x03}));
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{"Loop Failed (Port 2)", "Loop Failed (Port 5)"}))
        << "a loop change logs the loop only";
    log.clear();
    m_Dov->HandleSwitchPortStatus(Report({1, 0, 1, 0, 0, 0, 0, 0}, {0x03, 0x10}));
    EXPECT_TRUE(log.empty()) << "loop 2 has no ports in loop mode";
    m_Dov->HandleSwitchPortStatus(Report({1, 0, 1, 0, 1, 0, 0, 0}, {0x13, 0x10}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Loop is Back (Port 2 & 5)"}));
}

TEST_F(SwitchDovTest, ReadTakesThePortsAndWalksEveryMerge)
{
    m_Dov->StartReadConfig();
    ASSERT_EQ(sent.back().bytes[7], 0x41);
    // The 16-byte port entries start at 26 and the filter table at 154, with one byte per
    // universe: 154 + 256 = 410.
    auto config = Reply(0x8041, 410);
    const std::string name = "Dov Rack";
    std::copy(name.begin(), name.end(), config.begin() + 8);
    config[26 + 16 * 2] = 3;     // port 3 Filter
    config[26 + 16 * 2 + 1] = 1; // with the Art-Net filter
    config[154 + 4] = 0x04;      // Art-Net 4 passes port 3
    m_Dov->HandleReply(config, Device);
    EXPECT_EQ(m_Dov->GetName(), "Dov Rack");
    EXPECT_EQ(m_Dov->SwitchPort(2).FilterUniverses(), (tsFilterUniverseList{{4, 1}}));
    // Each merge reply releases the request for the next output, and the fourth ends the read.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(sent.back().bytes[7], 0x31) << i;
        auto merge = Reply(0x8031, 164);
        merge[8] = static_cast<std::uint8_t>(i);
        m_Dov->HandleReply(merge, Device);
    }
    EXPECT_EQ(m_Dov->Session().GetOperation(), tsVEKNode::Idle);
}

TEST_F(SwitchDovTest, PimPortsSitInTheirClickRegions)
{
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    tsClickRegionList regions;
    pim->FillClickRegions(regions);
    ASSERT_EQ(regions.size(), 10u);
    for (int k = 0; k < 8; ++k)
    {
        // Regions run left to right while the port index falls: k = 0 is port index 7 at x 409, k
        // = 7 is index 0 at x 808. Each is one pixel wider than the step.
        EXPECT_EQ(regions[static_cast<std::size_t>(k)].m_Rect, wxRect(409 + 57 * k, 0, 58, 1000));
        EXPECT_EQ(regions[static_cast<std::size_t>(k)].m_Number, k + 1);
        EXPECT_EQ(regions[static_cast<std::size_t>(k)].m_Port, pim->GetSwitchPortProperty(7 - k));
    }
    // Port indexes 7 and 6 have a second region each, besides regions 0 and 1.
    EXPECT_EQ(regions[8].m_Rect, wxRect(279, 0, 40, 1000));
    EXPECT_EQ(regions[8].m_Port, pim->GetSwitchPortProperty(7));
    EXPECT_EQ(regions[9].m_Rect, wxRect(337, 0, 40, 1000));
    EXPECT_EQ(regions[9].m_Port, pim->GetSwitchPortProperty(6));
    EXPECT_FALSE(pim->GetFrontSvg().empty()) << "the picture is found";
}
} // namespace

} // namespace objects_switch_dov_test
