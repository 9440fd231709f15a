// The UID index on its own: positions kept through growth, the first of a repeated UID, misses.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "TessraObjects/Rdm/tsRdmUidIndex.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_uid_index_test
{

namespace
{
// Stand-ins: the index only hands the pointers back.
tsRdmDevice* Tag(std::uintptr_t n)
{
    return reinterpret_cast<tsRdmDevice*>((n + 1) * 16);
}
} // namespace

TEST(RdmUidIndex, KeyIsTheSixBytesBigEndianAndZeroWhenShort)
{
    const std::vector<std::uint8_t> uid{0x7F, 0xF0, 0x01, 0x02, 0x03, 0x04, 0xEE};
    EXPECT_EQ(0x7FF001020304ull, tsRdmUidIndex::Key(uid));
    EXPECT_EQ(0u, tsRdmUidIndex::Key(std::span<const std::uint8_t>(uid).first(5)));
}

TEST(RdmUidIndex, EveryPositionIsFoundThroughGrowthAndOthersMiss)
{
    // One maker's UIDs, as a port of many devices lists them: they differ in the low bytes.
    // Then the largest list a port or item holds, with UIDs that differ in the maker only.
    struct Case
    {
        const char* what;
        std::uint64_t first;
        std::uint64_t step;
        int count;
    };
    const Case cases[] = {
        {"serial numbers of one maker", 0x7FF000000000ull, 1, 600},
        {"one serial of many makers", 0x000100000001ull, 0x000100000000ull, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tsRdmUidIndex index;
        EXPECT_EQ(-1, index.Find(c.first).position) << "empty";
        for (int i = 0; i < c.count; ++i)
        {
            index.Add(c.first + c.step * static_cast<std::uint64_t>(i), i,
                      Tag(static_cast<std::uintptr_t>(i)));
        }
        ASSERT_EQ(static_cast<std::size_t>(c.count), index.Size());
        for (int i = 0; i < c.count; ++i)
        {
            const tsRdmUidIndex::Hit hit =
                index.Find(c.first + c.step * static_cast<std::uint64_t>(i));
            ASSERT_EQ(i, hit.position);
            ASSERT_EQ(Tag(static_cast<std::uintptr_t>(i)), hit.device);
        }
        const tsRdmUidIndex::Hit miss = index.Find(c.first + c.step * c.count);
        EXPECT_EQ(-1, miss.position);
        EXPECT_EQ(nullptr, miss.device);
        EXPECT_EQ(-1, index.Find(c.first - 1).position);
    }
}

TEST(RdmUidIndex, RepeatedUidKeepsItsFirstPositionAndClearForgetsAll)
{
    tsRdmUidIndex index;
    index.Add(0, 0, nullptr); // an object without a UID lists as zero
    index.Add(0x123456789ABCull, 1, Tag(1));
    index.Add(0x123456789ABCull, 2, Tag(2));
    index.Add(0, 3, nullptr);
    EXPECT_EQ(2u, index.Size());
    EXPECT_EQ(1, index.Find(0x123456789ABCull).position);
    EXPECT_EQ(Tag(1), index.Find(0x123456789ABCull).device);
    EXPECT_EQ(0, index.Find(0).position);

    index.Clear();
    EXPECT_EQ(0u, index.Size());
    EXPECT_EQ(-1, index.Find(0x123456789ABCull).position);
    index.Add(0x123456789ABCull, 0, Tag(0));
    EXPECT_EQ(0, index.Find(0x123456789ABCull).position);
}

} // namespace objects_rdm_uid_index_test
