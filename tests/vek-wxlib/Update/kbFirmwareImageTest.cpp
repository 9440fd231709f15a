/*
 * Tests the firmware descrambler and the image class that takes bytes or a file, tells plain from
 * scrambled, and offers header fields, blocks and progress. Scrambled input is made with the
 * descrambler itself, which works because applying it twice restores the bytes; the first test
 * establishes that, and the later ones rely on it. One image object is often reused for several
 * calls, which also shows that a new Accept replaces the earlier state.
 */
#include "Update/kbFirmwareImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "support/TestPaths.h"
#include "support/FirmwareImageBytes.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The platform 0x0042 and the erase parameter 1, 2, 3, 4 are read back by the acceptance test, so
// the values must change together.
Bytes PlainImage(std::size_t size)
{
    return testing_support::FirmwareImageBytes(size, 0x0042, {1, 2, 3, 4});
}

// The vector is taken by value, so the caller's plain bytes stay as they were and can serve as the
// expected result.
Bytes Scrambled(Bytes b, const kbDescrambleKey& key = {})
{
    DescrambleFirmwareImage(key, b.data(), b.size());
    return b;
}

TEST(kbFirmwareImage, DescramblingTwiceGivesTheBytesBack)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (std::size_t size : {1u, 11u, 12u, 257u, 4096u})
    {
        Bytes original(size);
        for (auto& b : original)
            b = static_cast<std::uint8_t>(random());
        Bytes work = original;
        DescrambleFirmwareImage({}, work.data(), work.size());
        // Without this check a descrambler that changed nothing would pass the round trip below.
        EXPECT_NE(work, original) << size;
        DescrambleFirmwareImage({}, work.data(), work.size());
        EXPECT_EQ(work, original) << size;
    }
}

TEST(kbFirmwareImage, KeyAndLengthChangeTheStream)
{
    const Bytes zeros(64, 0);
    kbDescrambleKey other;
    other.key ^= 1;
    EXPECT_NE(Scrambled(zeros), Scrambled(zeros, other));
    const Bytes long64 = Scrambled(zeros);
    // The first 32 bytes of a 64-byte result differ from a 32-byte result, so the total length
    // takes part. An image must be descrambled whole, not piece by piece.
    EXPECT_NE(Bytes(long64.begin(), long64.begin() + 32), Scrambled(Bytes(32, 0)));
    // A zero divisor from the settings does not trap.
    kbDescrambleKey zeroDivisor;
    zeroDivisor.constants[3] = 0;
    zeroDivisor.constants[8] = 0;
    EXPECT_EQ(Scrambled(Scrambled(zeros, zeroDivisor), zeroDivisor), zeros);
}

TEST(kbFirmwareImage, AcceptsPlainAndScrambledImagesOnly)
{
    const Bytes plain = PlainImage(1000);
    kbFirmwareImage image;
    ASSERT_EQ(image.Accept(plain), kbFirmwareImageError::None);
    EXPECT_FALSE(image.WasScrambled());
    EXPECT_EQ(Bytes(image.Bytes().begin(), image.Bytes().end()), plain);

    ASSERT_EQ(image.Accept(Scrambled(plain)), kbFirmwareImageError::None);
    EXPECT_TRUE(image.WasScrambled());
    EXPECT_EQ(Bytes(image.Bytes().begin(), image.Bytes().end()), plain);
    // The platform bytes keep the order of the image, high byte first: 0x0042 gives 00 42.
    EXPECT_EQ(image.PlatformBytes(), (std::array<std::uint8_t, 2>{0x00, 0x42}));
    EXPECT_EQ(image.EraseParameter(), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    kbDescrambleKey otherKey;
    otherKey.key += 99;
    EXPECT_EQ(image.Accept(Scrambled(plain), otherKey), kbFirmwareImageError::Wrong);
    // A refused Accept also drops the image accepted before it, so no stale bytes remain to be
    // sent.
    EXPECT_EQ(image.Size(), 0u);
    EXPECT_EQ(image.Accept(Bytes(1000, 0x11)), kbFirmwareImageError::Wrong);
    // Both limits are inclusive: 40 bytes and MaxBytes pass, while one byte fewer or more is
    // refused.
    EXPECT_EQ(image.Accept(PlainImage(39)), kbFirmwareImageError::Wrong);
    EXPECT_EQ(image.Accept(PlainImage(40)), kbFirmwareImageError::None);
    EXPECT_EQ(image.Accept(PlainImage(kbFirmwareImage::MaxBytes)), kbFirmwareImageError::None);
    EXPECT_EQ(image.Accept(PlainImage(kbFirmwareImage::MaxBytes + 1)),
              kbFirmwareImageError::Wrong);

    // The box names the check that failed.
    struct Case
    {
        Bytes bytes;
        kbFirmwareImage::Check check;
        const char* text;
    };
    // The last row follows three failures on the same object, so it shows that success resets the
    // failed check to None and the message to its bare form.
    const Case cases[] = {
        {PlainImage(39), kbFirmwareImage::Check::Size,
         "Firmware File is wrong: it holds 39 bytes, fewer than the 40 of an image's header."},
        {PlainImage(kbFirmwareImage::MaxBytes + 1), kbFirmwareImage::Check::Size,
         "Firmware File is wrong: it is larger than 1048576 bytes."},
        {Bytes(1000, 0x11), kbFirmwareImage::Check::StartCode,
         "Firmware File is wrong: it does not start with the bytes 55 AA, neither as stored nor "
         "descrambled with the set key."},
        {PlainImage(40), kbFirmwareImage::Check::None, "Firmware File is wrong"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        image.Accept(c.bytes);
        EXPECT_EQ(image.FailedCheck(), c.check);
        EXPECT_EQ(image.WrongMessage(), c.text);
    }
}

// The block count is the size divided by 256, rounded up: 257 bytes need 2 blocks, and 1000 need
// 4, the last holding 1000 - 768 = 232.
TEST(kbFirmwareImage, BlocksAndProgress)
{
    struct Case
    {
        std::size_t size;
        std::size_t blocks;
    } cases[] = {{40, 1}, {256, 1}, {257, 2}, {1000, 4}, {1024, 4}};
    kbFirmwareImage image;
    for (const auto& c : cases)
    {
        ASSERT_EQ(image.Accept(PlainImage(c.size)), kbFirmwareImageError::None);
        EXPECT_EQ(image.BlockCount(), c.blocks) << c.size;
    }
    ASSERT_EQ(image.Accept(PlainImage(1000)), kbFirmwareImageError::None);
    // The percentage is cut, not rounded: 256 of 1000 is 25.6 and gives 25, and 768 of 1000 is
    // 76.8 and gives 76.
    EXPECT_EQ(image.ProgressPercent(0), 0u);
    EXPECT_EQ(image.ProgressPercent(256), 25u);
    EXPECT_EQ(image.ProgressPercent(512), 51u);
    EXPECT_EQ(image.ProgressPercent(768), 76u);
}

TEST(kbFirmwareImage, LoadsFilesAndRefusesOversizedOnes)
{
    testing_support::TempDir dir;
    auto write = [&](const std::string& name, const Bytes& b) {
        const std::string path = dir.Path() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Load opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
        return path;
    };
    kbFirmwareImage image;
    EXPECT_EQ(image.Load(write("a.dfu", Scrambled(PlainImage(1000)))), kbFirmwareImageError::None);
    EXPECT_EQ(image.Size(), 1000u);
    EXPECT_EQ(image.Load(write("big.dfu", PlainImage(kbFirmwareImage::MaxBytes + 10))),
              kbFirmwareImageError::Wrong);
    // A file that cannot be opened has its own error, apart from one whose contents are refused.
    EXPECT_EQ(image.Load(dir.Path() + "/missing.dfu"), kbFirmwareImageError::CannotOpen);
}
} // namespace
