// The UID index on its own: entries kept through growth and removals, the first of a
// repeated UID, misses.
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
const void* Entry(std::uint64_t n)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>((n + 1) * 16));
}
tsRdmDevice* Device(std::uint64_t n)
{
    return reinterpret_cast<tsRdmDevice*>(static_cast<std::uintptr_t>((n + 1) * 32));
}

struct UidRun
{
    const char* what;
    std::uint64_t first;
    std::uint64_t step;
    int count;
    std::uint64_t Key(int i) const { return first + step * static_cast<std::uint64_t>(i); }
};
// One maker's UIDs, as a port of many devices lists them: they differ in the low bytes;
// then the largest list an item holds, with UIDs that differ in the maker only.
const UidRun Runs[] = {
    {"serial numbers of one maker", 0x7FF000000000ull, 1, 600},
    {"one serial of many makers", 0x000100000001ull, 0x000100000000ull, 1024},
};
} // namespace

TEST(RdmUidIndex, KeyIsTheSixBytesBigEndianAndZeroWhenShort)
{
    const std::vector<std::uint8_t> uid{0x7F, 0xF0, 0x01, 0x02, 0x03, 0x04, 0xEE};
    EXPECT_EQ(0x7FF001020304ull, tsRdmUidIndex::Key(uid));
    EXPECT_EQ(0u, tsRdmUidIndex::Key(std::span<const std::uint8_t>(uid).first(5)));
}

TEST(RdmUidIndex, EveryEntryIsFoundThroughGrowthAndOthersMiss)
{
    for (const UidRun& r : Runs)
    {
        SCOPED_TRACE(r.what);
        tsRdmUidIndex index;
        EXPECT_EQ(nullptr, index.Find(r.first).entry) << "empty";
        for (int i = 0; i < r.count; ++i)
        {
            index.Add(r.Key(i), Entry(r.Key(i)), Device(r.Key(i)));
        }
        ASSERT_EQ(static_cast<std::size_t>(r.count), index.Size());
        for (int i = 0; i < r.count; ++i)
        {
            const tsRdmUidIndex::Hit hit = index.Find(r.Key(i));
            ASSERT_EQ(Entry(r.Key(i)), hit.entry) << i;
            ASSERT_EQ(Device(r.Key(i)), hit.device) << i;
        }
        const tsRdmUidIndex::Hit miss = index.Find(r.Key(r.count));
        EXPECT_EQ(nullptr, miss.entry);
        EXPECT_EQ(nullptr, miss.device);
        EXPECT_EQ(nullptr, index.Find(r.first - 1).entry);
    }
}

TEST(RdmUidIndex, RemovalsLeaveEveryOtherEntryFound)
{
    // Removing from the middle of probe runs is where a hole could cut a later entry off.
    for (const UidRun& r : Runs)
    {
        SCOPED_TRACE(r.what);
        tsRdmUidIndex index;
        for (int i = 0; i < r.count; ++i)
        {
            index.Add(r.Key(i), Entry(r.Key(i)), Device(r.Key(i)));
        }
        index.Remove(r.Key(1), Entry(12345)); // not the entry held: kept
        ASSERT_EQ(Entry(r.Key(1)), index.Find(r.Key(1)).entry);
        for (int i = 0; i < r.count; i += 3)
        {
            index.Remove(r.Key(i), Entry(r.Key(i)));
        }
        for (int i = 0; i < r.count; ++i)
        {
            const void* expected = i % 3 == 0 ? nullptr : Entry(r.Key(i));
            ASSERT_EQ(expected, index.Find(r.Key(i)).entry) << i;
        }
        // Removed UIDs come back, and the index keeps working as it grows again.
        for (int i = 0; i < r.count; i += 3)
        {
            index.Add(r.Key(i), Entry(r.Key(i) + 1), nullptr);
        }
        for (int i = r.count; i < 2 * r.count; ++i)
        {
            index.Add(r.Key(i), Entry(r.Key(i)), Device(r.Key(i)));
        }
        EXPECT_EQ(static_cast<std::size_t>(2 * r.count), index.Size());
        for (int i = 0; i < 2 * r.count; ++i)
        {
            const void* expected =
                i < r.count && i % 3 == 0 ? Entry(r.Key(i) + 1) : Entry(r.Key(i));
            ASSERT_EQ(expected, index.Find(r.Key(i)).entry) << i;
        }
    }
}

TEST(RdmUidIndex, RepeatedUidKeepsItsFirstEntryAndClearForgetsAll)
{
    tsRdmUidIndex index;
    index.Add(0, Entry(0), nullptr); // an object that is no RDM device lists as zero
    index.Add(0x123456789ABCull, Entry(1), Device(1));
    index.Add(0x123456789ABCull, Entry(2), Device(2)); // a sub-device under its root's UID
    index.Add(0, Entry(3), nullptr);
    EXPECT_EQ(2u, index.Size());
    EXPECT_EQ(Entry(1), index.Find(0x123456789ABCull).entry);
    EXPECT_EQ(Device(1), index.Find(0x123456789ABCull).device);
    EXPECT_EQ(Entry(0), index.Find(0).entry);
    EXPECT_EQ(nullptr, index.Find(0).device);

    index.Clear();
    EXPECT_EQ(0u, index.Size());
    EXPECT_EQ(nullptr, index.Find(0x123456789ABCull).entry);
    index.Add(0x123456789ABCull, Entry(4), Device(4));
    EXPECT_EQ(Entry(4), index.Find(0x123456789ABCull).entry);
}

} // namespace objects_rdm_uid_index_test
