/*
 * Pins the bytes kbTlvStream writes and reads, and how objects use it through WriteTlv, ReadTlv
 * and CompareTlv. In the short form a header byte holds the length in its high half and the step
 * from the previous tag in its low half. A heading becomes an item whose data is a nested block
 * with tags counted from 1 again. The tests compare zeroed buffers with hex text or read hex text
 * back. A nested block is opened on its outer writer and has to be closed before it counts there.
 */
#include "Object/kbTlvStream.h"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "AllKindsObject.h"
#include "ObjectTestKit.h"
#include "support/ByteAssert.h"
#include "support/WxTest.h"

using testing_support::Hex;

namespace
{
/// Headings A (a1 true, a2 false) and B (b1 true).
class Example : public kbObjectWithProperties
{
public:
    Example()
    {
        m_A.Init(this, "A");
        m_B.Init(this, "B");
        m_A1.Init(this, "a1", wxString(), 0, true);
        m_A2.Init(this, "a2", wxString(), 0, false);
        m_B1.Init(this, "b1", wxString(), 0, true);
        // The order added sets the tags: A is 1 and B is 2 at the top, a1 and a2 are 1 and 2
        // within A, and b1 is 1 within B. Reordering changes the expected bytes.
        for (kbProperty* p : std::initializer_list<kbProperty*>{&m_A, &m_A1, &m_A2, &m_B, &m_B1})
        {
            AddProperty(p);
        }
    }
    kbCategoryProperty m_A;
    kbCategoryProperty m_B;
    kbBoolProperty m_A1;
    kbBoolProperty m_A2;
    kbBoolProperty m_B1;
};

// Returns the bytes used plus one end byte, so the 8 bytes of the worked example come back as 9.
// The list matters for SelectedValues; the other modes are called here without one.
std::vector<std::uint8_t> Write(kbObjectWithProperties& o, kbTlvMode mode,
                                const kbPropertyList* list = nullptr, std::size_t size = 1200)
{
    std::vector<std::uint8_t> buffer(size, 0);
    kbTlvStream s = kbTlvStream::Writer(buffer);
    o.WriteTlv(s, mode, list);
    buffer.resize(s.Position() + (s.Position() < size ? 1 : 0)); // keep the end byte
    return buffer;
}

class TlvTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};
} // namespace

TEST_F(TlvTest, WorkedExampleInEveryMode)
{
    Example e;
    // 41 is tag 1 with 4 bytes of data: 11 01 for a1 and 11 00 for a2. Then 21 steps to tag 2 with
    // 2 bytes, 11 01 for b1, and 00 ends the stream.
    EXPECT_BYTES_EQ(Hex("41 11 01 11 00 21 11 01 00"), Write(e, kbTlvMode::AllValues));
    // Each heading carries a single 00 in place of its values.
    EXPECT_BYTES_EQ(Hex("11 00 11 00 00"), Write(e, kbTlvMode::ReadRequest));
    const kbPropertyList only{&e.m_A2};
    // 12 steps straight to tag 2, so a2 keeps its tag although a1 is left out. B has nothing
    // selected and stays as the empty item 01.
    EXPECT_BYTES_EQ(Hex("21 12 00 01 00"), Write(e, kbTlvMode::SelectedValues, &only));
    e.m_A2.m_Flags |= kbPROP_NO_TLV;
    // Without a2 the data of A shrinks from 4 bytes to 2, so its header becomes 21.
    EXPECT_BYTES_EQ(Hex("21 11 01 21 11 01 00"), Write(e, kbTlvMode::AllValues));
}

TEST_F(TlvTest, SelectedValuesTakeExactlyTheListedPropertiesInAnyOrder)
{
    Example e;
    Example other;
    struct Case
    {
        const char* name;
        std::vector<kbProperty*> list;
        const char* bytes;
    };
    // The list only selects: the output keeps the object's order and writes a property listed
    // twice once. Matching is by the property object itself, so those of another Example select
    // nothing.
    const Case cases[] = {
        {"nothing listed", {}, "01 01 00"},
        {"one of the first heading", {&e.m_A2}, "21 12 00 01 00"},
        {"listed backwards", {&e.m_B1, &e.m_A1}, "21 11 01 21 11 01 00"},
        {"all, shuffled and one twice",
         {&e.m_B1, &e.m_A2, &e.m_B1, &e.m_A1},
         "41 11 01 11 00 21 11 01 00"},
        {"another object's properties", {&other.m_A1, &other.m_B1}, "01 01 00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_BYTES_EQ(Hex(c.bytes), Write(e, kbTlvMode::SelectedValues, &c.list));
    }
    // A null list counts as an empty one, not as all properties.
    EXPECT_BYTES_EQ(Hex("01 01 00"), Write(e, kbTlvMode::SelectedValues, nullptr));
}

TEST_F(TlvTest, HeaderForms)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> tags;
        std::uint32_t length;
        const char* bytes;
    };
    // A low half of C or D means the step follows in one or two bytes, and a high half of C or E
    // means the length follows in one or three. In CD 01 2C 14 the step 012C (300) comes before
    // the length 14 (20). A lower tag first needs the restart byte 10, after which the step counts
    // from 0.
    const Case cases[] = {
        {"tags 1 2 3 without restart", {1, 2, 3}, 0, "01 01 01"},
        {"tag going down restarts", {3, 1}, 0, "03 10 01"},
        {"difference 11 fits the header", {11}, 0, "0B"},
        {"difference 12 needs a byte", {12}, 0, "0C 0C"},
        {"difference 300 and length 20", {300}, 20, "CD 01 2C 14"},
        {"length 65536 takes three bytes", {1}, 65536, "E1 01 00 00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 64> buffer{};
        kbTlvStream s = kbTlvStream::Writer(buffer);
        for (std::uint32_t t : c.tags)
        {
            // Only the header has to fit: the length 65536 is accepted in a 64-byte buffer.
            ASSERT_TRUE(s.WriteHeader(t, c.length));
        }
        EXPECT_BYTES_EQ(Hex(c.bytes), s.Written());
    }
    std::array<std::uint8_t, 8> buffer{};
    kbTlvStream s = kbTlvStream::Writer(buffer);
    EXPECT_FALSE(s.WriteHeader(0, 1)) << "tag 0 is not an item";
    kbTlvStream reader = kbTlvStream::Reader(buffer);
    EXPECT_FALSE(reader.WriteHeader(1, 1));
}

TEST_F(TlvTest, NumbersTakeTheShortestSignedForm)
{
    struct Case
    {
        std::int32_t value;
        const char* bytes;
    };
    // The top bit of the first byte is the sign. So 127 fits in 7F, but 128 needs a leading 00, as
    // 80 alone would read back as -128; likewise -129 needs FF 7F.
    const Case cases[] = {{0, "00"},
                          {-1, "FF"},
                          {127, "7F"},
                          {128, "00 80"},
                          {200, "00 C8"},
                          {-129, "FF 7F"},
                          {70000, "01 11 70"},
                          {-8388609, "FF 7F FF FF"},
                          {2147483647, "7F FF FF FF"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_BYTES_EQ(Hex(c.bytes), kbTlvStream::NumberBytes(c.value));
        std::array<std::uint8_t, 16> buffer{};
        kbTlvStream w = kbTlvStream::Writer(buffer);
        ASSERT_TRUE(w.WriteNumber(1, c.value));
        kbTlvStream r = kbTlvStream::Reader(w.Written());
        ASSERT_TRUE(r.NextItem());
        EXPECT_EQ(r.ItemNumber(), c.value);
    }
}

TEST_F(TlvTest, NothingIsWrittenAtOrBeyondTheCapacity)
{
    std::array<std::uint8_t, 4> buffer{};
    // The writer sees three of the four bytes, so the last one shows whether it wrote past its
    // span.
    kbTlvStream s = kbTlvStream::Writer(std::span(buffer).first(3));
    const std::uint8_t data[] = {1, 2};
    EXPECT_FALSE(s.WriteItem(1, data, 2)) << "one byte always stays free after the data";
    EXPECT_EQ(s.Position(), 0u);
    // Header and one data byte take 2 of 3 bytes, which leaves the free byte; the refused item
    // before it needed all 3.
    EXPECT_TRUE(s.WriteItem(1, data, 1));
    EXPECT_EQ(buffer[3], 0);
    // A block opened with fewer than 10 bytes left has no room for items.
    std::array<std::uint8_t, 12> small{};
    kbTlvStream top = kbTlvStream::Writer(small);
    top.WriteHeader(1, 0);
    kbTlvStream block = kbTlvStream::OpenNested(top, 2);
    EXPECT_EQ(block.Capacity(), 1u);
    EXPECT_FALSE(block.WriteNumber(1, 5));
    // An empty block still closes, as a zero-length item: the second 01 is tag 2, one step after
    // tag 1.
    EXPECT_TRUE(kbTlvStream::CloseNested(block));
    EXPECT_BYTES_EQ(Hex("01 01"), top.Written());
}

TEST_F(TlvTest, AFailedCloseLeavesTheRestZeroForTheNextBlock)
{
    // A block that cannot close (tag 0) takes its bytes and its waiting tag with it: the
    // next block starts on zeros, and the written stream is only what closed.
    std::array<std::uint8_t, 32> buffer{};
    kbTlvStream top = kbTlvStream::Writer(buffer);
    kbTlvStream refused = kbTlvStream::OpenNested(top, 0);
    EXPECT_TRUE(refused.WriteNumber(1, 0x55));
    EXPECT_FALSE(kbTlvStream::CloseNested(refused));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
    kbTlvStream block = kbTlvStream::OpenNested(top, 2);
    EXPECT_TRUE(block.WriteNumber(1, 7));
    EXPECT_TRUE(kbTlvStream::CloseNested(block));
    // The step in 22 is 2, counted from 0, so the refused block left no previous tag behind.
    EXPECT_BYTES_EQ(Hex("22 11 07"), top.Written());
    EXPECT_TRUE(
        std::all_of(buffer.begin() + 3, buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(TlvTest, ReaderFindsRewindsAndReadsAZeroLengthLastItem)
{
    // Tag 1 holds 05, tag 2 is empty, tag 3 holds 07 08, and 03 steps on to an empty tag 6 before
    // the end byte.
    const auto bytes = Hex("11 05 01 21 07 08 03 00");
    kbTlvStream r = kbTlvStream::Reader(bytes);
    ASSERT_TRUE(r.FindItem(2, false));
    EXPECT_EQ(r.ItemLength(), 0u);
    ASSERT_TRUE(r.FindItem(3, false));
    EXPECT_EQ(r.ItemNumber(), 0x0708);
    EXPECT_FALSE(r.FindItem(9, false));
    ASSERT_TRUE(r.FindItem(1, false)) << "a tag below the last one rewinds";
    EXPECT_EQ(r.ItemNumber(), 5);
    ASSERT_TRUE(r.FindItem(3, true));
    // A zero-length item as the very last bytes of a block is still an item.
    const auto block = Hex("11 01 01");
    kbTlvStream b = kbTlvStream::Reader(block);
    ASSERT_TRUE(b.NextItem());
    ASSERT_TRUE(b.NextItem());
    EXPECT_EQ(b.ItemTag(), 2u);
    EXPECT_EQ(b.ItemLength(), 0u);
    EXPECT_FALSE(b.NextItem());
}

TEST_F(TlvTest, MalformedAndTruncatedInputStopsCleanly)
{
    const auto valid = Hex("41 11 01 11 00 21 11 01 00");
    for (std::size_t n = 0; n < valid.size(); ++n)
    {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so that ASan notices a read beyond them; a view into the full
        // array would hide it.
        const std::vector<std::uint8_t> prefix(valid.begin(), valid.begin() + static_cast<long>(n));
        Example e;
        kbTlvStream r = kbTlvStream::Reader(prefix);
        e.ReadTlv(r); // must not read past the end (ASan)
    }
    // Among these, C1 lacks its length byte, 51 announces five bytes but has one, and 10 restarts
    // the tags with no item after it.
    const char* bad[] = {"F1 FF", "1F 01 02", "C1", "51 01", "10", "10 00", "20 01"};
    for (const char* b : bad)
    {
        SCOPED_TRACE(b);
        const auto bytes = Hex(b);
        kbTlvStream r = kbTlvStream::Reader(bytes);
        int items = 0;
        // The limit of 10 keeps the test from hanging if a reader returned items without
        // advancing.
        while (r.NextItem() && items < 10)
        {
            ++items;
        }
        EXPECT_EQ(items, 0);
    }
}

TEST_F(TlvTest, EveryKindRoundTripsAndComparesEqual)
{
    objtest::AllKinds written;
    written.Fill();
    const auto bytes = Write(written, kbTlvMode::AllValues);
    objtest::AllKinds read;
    kbTlvStream r = kbTlvStream::Reader(bytes);
    read.ReadTlv(r);
    for (size_t i = 0; i < written.GetProperties().size(); ++i)
    {
        const kbProperty* w = written.GetProperties()[i];
        SCOPED_TRACE(std::string(w->GetName().utf8_str()));
        // BeforeFirst returns the whole text when there is no 'A', so only texts with a capital A
        // are cut. A filled value with that letter elsewhere would fail here.
        EXPECT_EQ(read.GetProperties()[i]->GetValueText(kbVALUE_TEXT_CLEAR),
                  w->GetValueText(kbVALUE_TEXT_CLEAR).BeforeFirst('A'))
            << "colour alpha is not carried";
    }
    kbPropertyList differ;
    kbTlvStream again = kbTlvStream::Reader(bytes);
    EXPECT_FALSE(written.CompareTlv(again, differ));
    EXPECT_TRUE(differ.empty());
    objtest::AllKinds fresh;
    kbTlvStream third = kbTlvStream::Reader(bytes);
    // The list is still empty at this point, so the count below comes from this comparison alone.
    EXPECT_TRUE(fresh.CompareTlv(third, differ));
    EXPECT_GE(differ.size(), 10u);
}

TEST_F(TlvTest, AnEmptyTextAtTheEndOfACategoryIsRead)
{
    objtest::Item item("Fixture", 3, "Name");
    item.m_Enabled.m_Flags |= kbPROP_NO_TLV; // the address becomes the last item
    item.m_Address.SetValue("");
    const auto bytes = Write(item, kbTlvMode::AllValues);
    objtest::Item read("Fixture", 3, "Name");
    kbTlvStream r = kbTlvStream::Reader(bytes);
    read.ReadTlv(r);
    // This object never had its address emptied directly, so the empty text has to come from the
    // bytes.
    EXPECT_EQ(read.m_Address.GetValue(), "");
}

TEST_F(TlvTest, ATooLongTextIsReportedNotDroppedSilently)
{
    // Large enough for 401 characters, so the refusal comes from the text limit and not from the
    // capacity.
    std::vector<std::uint8_t> buffer(1200, 0);
    kbTlvStream s = kbTlvStream::Writer(buffer);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(kbProperty::WriteTlvText(s, 1, wxString('x', 401)));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("too long"), std::string::npos);
    // Nothing was written in part, so the same stream can go on to take a text of exactly 400, the
    // longest allowed.
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_TRUE(kbProperty::WriteTlvText(s, 1, wxString('x', 400)));
}
