// The MAC list lines and the address rule.
#include "NetworkUpdate/kbMacAndSerialDialog.h"

#include <gtest/gtest.h>

#include "support/WxTest.h"

namespace mac_and_serial_test
{
using Mac = kbMacAndSerialDialog::Mac;

// A line fits when its platform matches, the serial is in its range and the offset shares no bit
// with the hexadecimal base. The offset counts from 1 at the first serial: serial 150 in a range
// from 100 gives 150 - 100 + 1 = 51. Serial 4000 is 0xFA0 and meets the 0x300 bits of 0x12300, so
// it is refused although it is in range.
TEST(MacAndSerial, LinesAndTheAddressRule)
{
    testing_support::EnsureWxBase();
    const wxString line = "macitem = \"Stage Box\", 12300, 1, 4000, 7";
    struct Case
    {
        const char* what;
        wxString line;
        int platform;
        int serial;
        bool fits;
        int offset;
    };
    const Case cases[] = {
        {"serial 5", line, 7, 5, true, 5},
        {"first of the range", line, 7, 1, true, 1},
        {"last of the range meets the base's bits", line, 7, 4000, false, 0},
        {"past the range", line, 7, 4001, false, 0},
        {"another platform", line, 3, 5, false, 0},
        {"0 and 0 mean 1 to 4000", "macitem=\"A\",12000,0,0,7", 7, 255, true, 255},
        {"offset from the first serial", "macitem=\"A\",12000,100,200,7", 7, 150, true, 51},
        {"four fields", "macitem=\"A\",12300,1,4000", 7, 5, false, 0},
        {"six fields", "macitem=\"A\",12300,1,4000,7,1", 7, 5, false, 0},
        {"other letter case", "MacItem=\"A\",12300,1,4000,7", 7, 5, false, 0},
        {"base not hexadecimal", "macitem=\"A\",12G00,1,4000,7", 7, 5, false, 0},
        {"offset would add, not OR: 0x12300 | 0x100 repeats 0x12200's", "macitem=\"A\",12300,1,4000,7",
         7, 256, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto fit = kbMacAndSerialDialog::ParseMacLine(
            c.line, static_cast<std::uint16_t>(c.platform), c.serial);
        EXPECT_EQ(fit.fits, c.fits);
        // The offset is compared only for a line that fits.
        if (c.fits)
        {
            EXPECT_EQ(fit.offset, c.offset);
        }
    }
    const auto fit = kbMacAndSerialDialog::ParseMacLine(line, 7, 5);
    EXPECT_EQ(fit.description, "Stage Box");
    EXPECT_EQ(fit.base, 0x12300u);
    // The prefix gives the first three bytes and the low 24 bits of base | offset the rest:
    // 0x12300 | 5 is 0x012305, so 01 23 05.
    EXPECT_EQ(kbMacAndSerialDialog::MacFromBase(0x02564B, fit.base, fit.offset),
              (Mac{0x02, 0x56, 0x4B, 0x01, 0x23, 0x05}));
    EXPECT_EQ(kbMacAndSerialDialog::MacFromBase(0x02564B, 0x12300, 1),
              (Mac{0x02, 0x56, 0x4B, 0x01, 0x23, 0x01}));
    EXPECT_EQ(kbMacAndSerialDialog::MacFromBase(0x02564B, 0xAB120000, 0x0304),
              (Mac{0x02, 0x56, 0x4B, 0x12, 0x03, 0x04}))
        << "bits 24 and up of the base are not used";

    // A line for platform 0 does not count as a fit even with serial 12 inside 10 to 20; it is
    // handed back through the optional list instead.
    std::vector<kbMacAndSerialDialog::Generic> generic;
    EXPECT_FALSE(kbMacAndSerialDialog::ParseMacLine("macitem=\"Any\",5000,10,20,0", 7, 12, &generic)
                     .fits);
    ASSERT_EQ(generic.size(), 1u);
    EXPECT_EQ(generic[0].base, 0x5000u);
    EXPECT_EQ(generic[0].firstSerial, 10);
}
} // namespace mac_and_serial_test
