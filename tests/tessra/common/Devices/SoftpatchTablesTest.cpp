/*
 * Checks that softpatch tables survive the way into 512-byte blocks and back. BuildBlock encodes
 * one block of a generation's layout, ApplyBlock reads it into other tables, and VerifyBlock
 * compares a block with the tables it came from. Generation 3 loses information on the way, so its
 * expected result is computed separately by blanking what a mode doesn't use. The packed mode
 * table has its own encode, decode and compare calls and is tested apart from the blocks.
 */
#include "Devices/tsSoftpatchTables.h"

#include <array>

#include <gtest/gtest.h>

#include "support/ByteAssert.h"
#include "tessra/common/Devices/SoftpatchTablesSample.h"

namespace
{
using softpatch_sample::MixedTables;
using testing_support::Hex;

/// What the device keeps of generation-3 tables: the unused sources of modes 0-2 blanked.
tsSoftpatchTables Gen3AsSent(tsSoftpatchTables t)
{
    for (std::size_t c = 0; c < 512; ++c)
    {
        // Modes 0, 1 and 2 use only the primary, secondary or tertiary source. The other modes
        // keep all three entries.
        switch (t.modes[c])
        {
        case 0:
            t.secondary[c] = t.tertiary[c] = 0x200;
            break;
        case 1:
            t.primary[c] = t.tertiary[c] = 0x200;
            break;
        case 2:
            t.primary[c] = t.secondary[c] = 0x200;
            break;
        default:
            break;
        }
        // The mode of modes 0-3 is read back from which entries are blank.
        if (t.modes[c] <= 3)
        {
            // This must follow the blanking above, since it looks at the entries that are left. A
            // mode can change here: mode 1 with a secondary of 0x200 has three blank entries, and
            // that reads back as mode 0. Modes above 3 are kept as they are.
            const bool s = t.secondary[c] == 0x200;
            const bool p = t.primary[c] == 0x200;
            const bool te = t.tertiary[c] == 0x200;
            t.modes[c] = s && te ? 0 : (p && te ? 1 : (p && s ? 2 : 3));
        }
    }
    return t;
}

TEST(SoftpatchTables, DefaultTablesEncodeInTheNormalLayout)
{
    const tsSoftpatchTables t;
    std::array<std::uint8_t, 512> block{};
    ASSERT_TRUE(t.BuildBlock(0, 2, block));
    EXPECT_BYTES_EQ(Hex("08 00 00 00 08 01"),
                    std::vector<std::uint8_t>(block.begin(), block.begin() + 6));
}

TEST(SoftpatchTables, Gen3WordsBlankUnusedSourcesAndReadBackTheMode)
{
    tsSoftpatchTables t;
    t.primary[0] = 5;
    t.modes[0] = 0;
    // Mode 1 uses the secondary source, so this 7 is dropped on encoding and comes back as 0x200
    // below.
    t.primary[1] = 7;
    t.secondary[1] = 12;
    t.modes[1] = 1;
    std::array<std::uint8_t, 512> block{};
    ASSERT_TRUE(t.BuildBlock(11, 3, block));
    EXPECT_BYTES_EQ(Hex("05 00 08 20"),
                    std::vector<std::uint8_t>(block.begin(), block.begin() + 4));

    tsSoftpatchTables back;
    ASSERT_TRUE(back.ApplyBlock(11, 3, block));
    EXPECT_EQ(5, back.primary[0]);
    EXPECT_EQ(0, back.modes[0]);
    EXPECT_EQ(0x200, back.primary[1]);
    EXPECT_EQ(12, back.secondary[1]);
    EXPECT_EQ(1, back.modes[1]);
}

TEST(SoftpatchTables, BlocksRoundTripInEveryGeneration)
{
    for (int generation : {1, 2, 3})
    {
        SCOPED_TRACE(generation);
        // The seed is fixed for each generation (8, 9 and 10), so a failure can be repeated with
        // the same tables.
        const tsSoftpatchTables sent =
            MixedTables(generation, 7u + static_cast<unsigned>(generation));
        tsSoftpatchTables received;
        received.modes = sent.modes; // the normal layout carries no modes
        std::array<std::uint8_t, 512> block{};
        for (int b = tsSoftpatchTables::FirstBlock(generation);
             b <= tsSoftpatchTables::LastBlock(generation); ++b)
        {
            ASSERT_TRUE(sent.BuildBlock(b, generation, block));
            ASSERT_TRUE(received.ApplyBlock(b, generation, block));
            // For generation 3 the sent tables still hold the sources that the block has blanked,
            // so the comparison has to accept that difference.
            EXPECT_TRUE(sent.VerifyBlock(b, generation, block));
        }
        const tsSoftpatchTables expected = generation == 3 ? Gen3AsSent(sent) : sent;
        EXPECT_EQ(expected.primary, received.primary);
        EXPECT_EQ(expected.secondary, received.secondary);
        EXPECT_EQ(expected.modes, received.modes);
        if (generation == 3)
        {
            EXPECT_EQ(expected.tertiary, received.tertiary);
        }
    }
}

TEST(SoftpatchTables, BlocksOutsideTheLayoutOrShortAreRefused)
{
    tsSoftpatchTables t;
    std::array<std::uint8_t, 512> block{};
    EXPECT_FALSE(t.BuildBlock(3, 2, block));
    // Which block numbers are valid depends on the generation: block 0 exists in generation 2 but
    // not in generation 3.
    EXPECT_FALSE(t.BuildBlock(0, 3, block));
    EXPECT_FALSE(t.BuildBlock(15, 3, block));
    // One byte short of 512 is already refused.
    EXPECT_FALSE(t.ApplyBlock(0, 2, std::span<const std::uint8_t>(block).first(511)));
    EXPECT_FALSE(t.VerifyBlock(0, 2, std::span<const std::uint8_t>(block).first(100)));
    ASSERT_TRUE(t.BuildBlock(1, 1, block));
    // A single flipped bit must be enough to make the comparison fail.
    block[17] ^= 1;
    EXPECT_FALSE(t.VerifyBlock(1, 1, block));
}

TEST(SoftpatchTables, ModeTablePacksFourChannelsPerByte)
{
    tsSoftpatchTables t;
    t.modes[0] = 1;
    t.modes[1] = 2;
    t.modes[2] = 3;
    t.modes[511] = 3;
    std::array<std::uint8_t, 128> table{};
    t.EncodeModeTable(table);
    // Each channel takes two bits, the first one lowest: 1 + (2 << 2) + (3 << 4) = 0x39, with
    // channel 3 at 0. Channel 511 is the last of its four, so 3 << 6 gives 0xC0 in byte 127. Two
    // bits hold modes 0 to 3 only.
    EXPECT_EQ(0x39, table[0]);
    EXPECT_EQ(0xC0, table[127]);
    tsSoftpatchTables back;
    back.DecodeModeTable(table);
    EXPECT_EQ(t.modes, back.modes);
    EXPECT_TRUE(t.ModeTableMatches(table));
    // Byte 64 covers channels 256 to 259, so a difference in the middle of the table has to be
    // noticed too.
    table[64] = 1;
    EXPECT_FALSE(t.ModeTableMatches(table));
}
} // namespace
