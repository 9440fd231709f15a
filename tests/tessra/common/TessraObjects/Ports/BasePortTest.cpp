/*
 * Checks how a port's channel values, kept per source, reach its take-over data, and how a
 * universe is looked up in a choice list by value. Values go in through SourceValues().Set and
 * come out per source, merged by Merged, or through TakeForSending, which also lowers the change
 * flag. ReadAll flattens those reads into one list, so two ports can be compared as a whole. Its
 * reads are not free of effects, because copying the input record and taking for sending both move
 * state, so their order matters.
 */
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_base_port_test
{

// A choice is matched by the range its value falls in, not by its label. Art-Net 256 still reads
// back as Art-Net, but the value made for Art-Net 300 is 812, which lies past that range, so entry
// 2 answers to sACN 44 and a search for Art-Net 300 finds nothing.
TEST(BasePort, FindUniverseChoiceReadsValuesByRange)
{
    testing_support::EnsureWxBase();
    wxPGChoices choices;
    choices.Add("none", -1);
    choices.Add("Art-Net 256", tsPortUniverseCells::UniverseChoiceValue(256, 1));
    choices.Add("Art-Net 300", tsPortUniverseCells::UniverseChoiceValue(300, 1));
    choices.Add("Veldcast 6", tsPortUniverseCells::UniverseChoiceValue(6, 2));
    EXPECT_EQ(1, tsPortUniverseCells::FindUniverseChoice(256, 1, choices));
    EXPECT_EQ(-1, tsPortUniverseCells::FindUniverseChoice(300, 1, choices));
    EXPECT_EQ(2, tsPortUniverseCells::FindUniverseChoice(44, 0, choices)) << "812 reads as sACN 44";
    EXPECT_EQ(3, tsPortUniverseCells::FindUniverseChoice(6, 2, choices));
}

TEST(BasePort, SourceValuesReachTheTakeOverData)
{
    testing_support::EnsureWxBase();
    tsInputPortProperty port;
    // Channel 511 is the last one: its mask bit sits in byte 511 / 8 = 63, bit 511 % 8 = 7, hence
    // 0x80.
    port.SourceValues().Set(511, 255, 3);
    tsTakeOverData::Values values{};
    tsTakeOverData::Mask mask{};
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(255, values[511]);
    EXPECT_EQ(0x80, mask[63]);
    // A value of -1 releases the channel for that source, and with no other source holding it the
    // mask bit goes too.
    port.SourceValues().Set(511, -1, 3);
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(0, mask[63]);
    // Source -1 is the port's own input. Channel 10 would set bit 2 of mask byte 1, so a zero
    // there shows that it stays out of the merge.
    port.SourceValues().Set(10, 5, -1);
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(0, mask[1]) << "the input source is not sent";
}

// Everything a port's values answer, each output filled with a mark first so that a read that
// leaves it as it was shows.
std::vector<int> ReadAll(tsBasePortProperty& port)
{
    std::vector<int> seen;
    const auto take = [&seen](const auto& bytes)
    { seen.insert(seen.end(), bytes.begin(), bytes.end()); };
    tsPortSourceValues& values = port.SourceValues();
    // Starts at -1 so that the input source is read along with the numbered ones.
    for (int source = -1; source < tsPortSourceValues::Sources; ++source)
    {
        // 7 and 8 lie on either side of a mask byte border, 0 and 511 are the two ends.
        for (int channel : {0, 7, 8, 300, 511})
        {
            seen.push_back(values.Get(channel, source));
        }
        std::array<std::uint8_t, 512> copied;
        std::array<std::uint8_t, 64> mask;
        copied.fill(0xA5);
        mask.fill(0xA5);
        values.Copy(source, copied, mask);
        take(copied);
        take(mask);
    }
    std::array<std::uint8_t, tsPortSourceValues::InputRecordBytes> record;
    record.fill(0xA5);
    // Must come before the two reads of the previous set, which this copy replaces.
    values.CopyInputRecord(record);
    take(record);
    take(values.PreviousInputValues());
    take(values.PreviousInputMask());
    tsTakeOverData& data = port.TakeOverPort().TakeOverData();
    seen.push_back(data.HasTakeOver());
    seen.push_back(data.TakeOverChanged());
    tsTakeOverData::Values merged;
    tsTakeOverData::Mask mergedMask;
    merged.fill(0xA5);
    mergedMask.fill(0xA5);
    data.Merged(merged, mergedMask);
    take(merged);
    take(mergedMask);
    // Marked again, or a TakeForSending that wrote nothing would pass off the result of Merged as
    // its own.
    merged.fill(0xA5);
    mergedMask.fill(0xA5);
    data.TakeForSending(merged, mergedMask);
    take(merged);
    take(mergedMask);
    seen.push_back(data.TakeOverChanged());
    return seen;
}

// A port holds its channel values only from the first one set: until then, and after a clear
// that came first, it answers every read as a port whose values were all set and cleared.
TEST(BasePort, APortThatNeverHeldAValueReadsAsOneCleared)
{
    testing_support::EnsureWxBase();
    tsInputPortProperty used;
    for (int source = -1; source < tsPortSourceValues::Sources; ++source)
    {
        for (int channel : {0, 7, 300, 511})
        {
            used.SourceValues().Set(channel, 200, source);
            used.SourceValues().Set(channel, -1, source);
        }
    }
    // Settles the used port: the copy makes the cleared input the previous set, and the take
    // lowers a change flag the sets may have raised. Otherwise those leftovers could differ from a
    // fresh port.
    std::array<std::uint8_t, tsPortSourceValues::InputRecordBytes> record{};
    used.SourceValues().CopyInputRecord(record);
    tsTakeOverData::Values sent{};
    tsTakeOverData::Mask sentMask{};
    used.TakeOverPort().TakeOverData().TakeForSending(sent, sentMask);
    const std::vector<int> cleared = ReadAll(used);

    tsInputPortProperty fresh;
    EXPECT_EQ(cleared, ReadAll(fresh));
    tsInputPortProperty clearedFirst;
    // Clearing a channel that was never set must leave the port reading like an untouched one.
    clearedFirst.SourceValues().Set(8, -1, 0);
    clearedFirst.TakeOverPort().TakeOverData().ClearAll();
    EXPECT_EQ(cleared, ReadAll(clearedFirst));

    // The first value set after that is held and sent as on any port.
    clearedFirst.SourceValues().Set(8, 42, 0);
    EXPECT_EQ(42, clearedFirst.SourceValues().Get(8, 0));
    EXPECT_TRUE(clearedFirst.TakeOverPort().TakeOverData().HasTakeOver());
    EXPECT_TRUE(clearedFirst.TakeOverPort().TakeOverData().TakeOverChanged());
    tsTakeOverData::Values values{};
    tsTakeOverData::Mask mask{};
    clearedFirst.TakeOverPort().TakeOverData().TakeForSending(values, mask);
    EXPECT_EQ(42, values[8]);
    // Channel 8 is the first bit of the second mask byte.
    EXPECT_EQ(0x01, mask[1]);
    EXPECT_FALSE(clearedFirst.TakeOverPort().TakeOverData().TakeOverChanged());
}

} // namespace objects_base_port_test
