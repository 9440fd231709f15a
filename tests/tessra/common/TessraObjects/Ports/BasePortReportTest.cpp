// Output data reports into a port's view universe, and the input record of the softpatch kinds.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_base_port_report_test
{

namespace
{
/// A full 0x80 report: senders 10.0.0.1..4, value of channel c = c % 256 + 1 (mod 256), and
/// the mask bits of channels 0, 9 and 511 set.
std::vector<std::uint8_t> OutputReport()
{
    std::vector<std::uint8_t> report(tsBasePortProperty::OutputReportBytes, 0);
    report[6] = 0x00;
    report[7] = 0x80;
    for (std::size_t i = 0; i < 4; ++i)
    {
        report[10 + 4 * i] = 10;
        report[13 + 4 * i] = static_cast<std::uint8_t>(i + 1);
    }
    for (std::size_t c = 0; c < 512; ++c)
    {
        report[26 + c] = static_cast<std::uint8_t>(c + 1);
    }
    report[538 + 0] = 0x01;  // channel 0
    report[538 + 1] = 0x02;  // channel 9
    report[538 + 63] = 0x80; // channel 511
    return report;
}

std::unique_ptr<tsBasePortProperty> MakePort(int kind)
{
    testing_support::EnsureWxBase();
    switch (kind)
    {
    case 0:
    {
        auto port = std::make_unique<tsInputPortProperty>();
        port->Init(nullptr, "Input 1", "", 2, 512);
        return port;
    }
    case 1:
    {
        auto port = std::make_unique<tsOutputPortProperty>();
        port->Init(nullptr, "Output 1", "Port1", 2, 0, true, 0);
        return port;
    }
    case 2:
    {
        auto port = std::make_unique<tsBidirectionalPortProperty>();
        port->Init(nullptr, "Port 1", "Port1", 2, 0, true, 0);
        port->EditSettings().portType = tsBidirectionalPortProperty::TypeOutput;
        return port;
    }
    default:
    {
        auto port = std::make_unique<tsBidirectionalPortProperty>();
        port->Init(nullptr, "Port 1", "Port1", 2, 0, true, 0);
        port->EditSettings().portType = tsBidirectionalPortProperty::TypeInput;
        return port;
    }
    }
}
} // namespace

TEST(BasePortReport, OutputReportFillsTheViewUniverse)
{
    for (int kind : {1, 2})
    {
        SCOPED_TRACE(kind);
        auto port = MakePort(kind);
        ASSERT_TRUE(port->ReceiveOutputData(OutputReport(), 0xC6120007));
        tsUniverse& view = port->GetViewUniverse();
        EXPECT_TRUE(view.IsViewUniverse());
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(static_cast<std::int32_t>(0x0A000000u + i + 1), view.m_PortReport[i]);
        }
        EXPECT_EQ(1, view.GetChannelOverride(0));
        EXPECT_EQ(10, view.GetChannelOverride(9));
        EXPECT_EQ(0, view.GetChannelOverride(511)) << "512 wraps to 0";
        EXPECT_EQ(-1, view.GetChannelOverride(1)) << "unmasked channels are cleared";
        EXPECT_EQ(-1, view.GetChannelOverride(8));

        // A second report with an empty mask clears what the first one set.
        std::vector<std::uint8_t> next = OutputReport();
        std::fill(next.begin() + 538, next.end(), 0);
        ASSERT_TRUE(port->ReceiveOutputData(next, 0xC6120007));
        EXPECT_EQ(-1, view.GetChannelOverride(0));
        EXPECT_EQ(-1, view.GetChannelOverride(511));
    }
}

TEST(BasePortReport, ShortOddAndNonOutputReportsAreRefused)
{
    struct Case
    {
        const char* what;
        int kind;
        std::size_t length;
        std::uint8_t code;
    };
    const Case cases[] = {
        {"empty", 1, 0, 0x80},
        {"header only", 1, 8, 0x80},
        {"no mask", 1, 538, 0x80},
        {"one byte short", 1, tsBasePortProperty::OutputReportBytes - 1, 0x80},
        {"other code", 1, tsBasePortProperty::OutputReportBytes, 0x1F},
        {"input port", 0, tsBasePortProperty::OutputReportBytes, 0x80},
        {"bidirectional input", 3, tsBasePortProperty::OutputReportBytes, 0x80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto port = MakePort(c.kind);
        std::vector<std::uint8_t> report = OutputReport();
        report[7] = c.code;
        // A short report is a prefix of a real one: nothing past its end may be read.
        const std::vector<std::uint8_t> cut(report.begin(),
                                            report.begin() + static_cast<long>(c.length));
        EXPECT_FALSE(port->ReceiveOutputData(cut, 1));
        const tsUniverse& view = port->GetViewUniverse();
        EXPECT_EQ(0, view.m_PortReport[0]);
        EXPECT_EQ(-1, view.GetChannelOverride(0));
    }
    // A longer report is fine: the fields sit where they sit.
    auto port = MakePort(1);
    std::vector<std::uint8_t> longer = OutputReport();
    longer.resize(longer.size() + 40, 0xEE);
    EXPECT_TRUE(port->ReceiveOutputData(longer, 1));
}

TEST(BasePortReport, InputRecordIsValuesThenMaskAndBecomesThePrevious)
{
    for (int kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind);
        auto port = MakePort(kind);
        port->SourceValues().Set(0, 7, -1);
        port->SourceValues().Set(511, 200, -1);
        port->SourceValues().Set(3, 99, 0); // another source stays out
        std::array<std::uint8_t, tsBasePortProperty::InputValueRecordBytes> record{};
        record.fill(0xAA);
        port->CopyInputValues(record);
        if (kind == 0)
        {
            // An input port has no softpatch tables: the record is left alone.
            EXPECT_EQ(0xAA, record[0]);
            EXPECT_EQ(0, port->SourceValues().PreviousInputValues()[0]);
            continue;
        }
        EXPECT_EQ(7, record[0]);
        EXPECT_EQ(0, record[3]);
        EXPECT_EQ(200, record[511]);
        EXPECT_EQ(0x01, record[512]);
        EXPECT_EQ(0x80, record[512 + 63]);
        EXPECT_EQ(0, record[512 + 1]);
        EXPECT_EQ(7, port->SourceValues().PreviousInputValues()[0]);
        EXPECT_EQ(0x80, port->SourceValues().PreviousInputMask()[63]);

        // The previous set only moves with the next copy.
        port->SourceValues().Set(0, -1, -1);
        EXPECT_EQ(0x01, port->SourceValues().PreviousInputMask()[0]);
        port->CopyInputValues(record);
        EXPECT_EQ(0, port->SourceValues().PreviousInputMask()[0]);
        EXPECT_EQ(0, record[0]);
    }
}

} // namespace objects_base_port_report_test
