/*
 * Checks the RDM parameter parsers and number writers against hand-written bytes. FixedCases pairs
 * answers with their expected decoded values and feeds two tests: one decodes the whole answers,
 * the other cuts them to each shorter length. Answers without such a fixed part, namely plain
 * texts, record lists and manufacturer-specific typed values, have tests of their own, as do the
 * writers. The table is rebuilt on each call, so the tests share no state and can run in any
 * order.
 */
#include "Protocol/tsRdmParameterCodec.h"

#include <functional>

#include <gtest/gtest.h>

#include "Protocol/tsRdmMessage.h"

namespace rdm_parameter_codec_test
{
using Bytes = std::vector<std::uint8_t>;
using Parse = std::function<tsRdmParameterError(std::span<const std::uint8_t>)>;

// Parsers fill different result types, so the type is hidden inside the two std::function members.
// That lets a single vector hold every case and a plain loop run them.
struct FixedCase
{
    const char* name;
    std::uint16_t pid;
    Bytes answer;      ///< the parameter data of a GET response
    // Bytes of the answer beyond this count are optional: a text, or values the parser does not
    // read.
    std::size_t fixed; ///< bytes of its fixed fields: every shorter answer is refused
    Parse parse;
    std::function<bool(std::span<const std::uint8_t>)> decodesAsExpected;
};

// T is deduced from both the parser's output parameter and the expected value, so the two must
// agree exactly. That is why scalar cases spell out std::uint8_t{2} or std::uint16_t{511}: a bare
// 2 would deduce int and not compile.
template <typename T>
FixedCase Fixed(const char* name, std::uint16_t pid, Bytes answer, std::size_t fixed,
                tsRdmParameterError (*parse)(std::span<const std::uint8_t>, T&), T expected)
{
    return {name,
            pid,
            std::move(answer),
            fixed,
            [parse](std::span<const std::uint8_t> b)
            {
                // The decoded value is dropped here; callers of this closure look at the error
                // alone.
                T out{};
                return parse(b, out);
            },
            [parse, expected](std::span<const std::uint8_t> b)
            {
                T out{};
                // The whole struct is compared, so one swapped or misread field fails the case.
                // Because out starts zeroed on each call, a field the parser skipped would read as
                // 0 and show up wherever the expected value is not 0.
                return parse(b, out) == tsRdmParameterError::None && out == expected;
            }};
}

// Appends the text without a terminating NUL, so in these cases it ends where the data end. The
// head is taken by value and serves as the result buffer.
Bytes Text(Bytes head, const std::string& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

using C = tsRdmParameterCodec;

std::vector<FixedCase> FixedCases()
{
    // Fields are big-endian: in the first device info 0x00 0x02 0x01 0x07 gives 0x00020107 and
    // 0x00 0x21 gives 33. Signed fields are two's complement: 0xFF 0x9C in the sensor definition
    // is -100, and 0xFF 0xD6 in the sensor value is -42. A new case needs an answer of at least
    // its fixed size, since the prefix test below copies that many bytes from it.
    return {
        Fixed("device info", 0x0060,
              {0x01, 0x00, 0x12, 0x34, 0x05, 0x09, 0x00, 0x02, 0x01, 0x07, 0x00, 0x0C, 0x02, 0x03,
               0x00, 0x21, 0x00, 0x02, 0x01},
              19, &C::ParseDeviceInfo,
              tsRdmDeviceInfo{0x0100, 0x1234, 0x0509, 0x00020107, 12, 2, 3, 33, 2, 1}),
        Fixed("device info without an address", 0x0060,
              {0x01, 0x00, 0x00, 0x01, 0x71, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01,
               0xFF, 0xFF, 0x00, 0x00, 0x00},
              19, &C::ParseDeviceInfo,
              tsRdmDeviceInfo{0x0100, 1, 0x7101, 1, 0, 1, 1, 0xFFFF, 0, 0}),
        Fixed("parameter description", 0x0051,
              Text({0x80, 0x01, 0x02, 0x05, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x0A},
                   "Fan Speed"),
              20, &C::ParseParameterDescription,
              tsRdmParameterDescription{0x8001, 2, 5, 3, 0, 0, 0, 0, 0xFFFF, 10, "Fan Speed"}),
        Fixed("parameter description of signed limits", 0x0051,
              {0x80, 0x02, 0x04, 0x08, 0x01, 0x00, 0x01, 0x00, 0xFF, 0xFF,
               0xFF, 0x9C, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00},
              20, &C::ParseParameterDescription,
              tsRdmParameterDescription{0x8002, 4, 8, 1, 0, 1, 0, -100, 100, 0, ""}),
        Fixed("personality", 0x00E0, {0x01, 0x03}, 2, &C::ParseSelection, tsRdmSelection{1, 3}),
        Fixed("personality description", 0x00E1, Text({0x02, 0x00, 0x05}, "5 channel"), 3,
              &C::ParsePersonalityDescription, tsRdmPersonalityDescription{2, 5, "5 channel"}),
        Fixed("curve description", 0x0344, Text({0x01}, "Linear"), 1, &C::ParseNumberedText,
              tsRdmNumberedText{1, "Linear"}),
        Fixed("slot description", 0x0121, Text({0x00, 0x01}, "Intensity fine"), 2,
              &C::ParseSlotDescription, tsRdmSlotDescription{1, "Intensity fine"}),
        Fixed("block address", 0x0140, {0x00, 0x08, 0x00, 0x21}, 4, &C::ParseBlockAddress,
              tsRdmBlockAddress{8, 33}),
        Fixed("sensor definition", 0x0200,
              Text({0x00, 0x00, 0x01, 0x00, 0xFF, 0x9C, 0x01, 0xF4, 0xFF, 0xEC, 0x00, 0x64, 0x03},
                   "Fan temp"),
              13, &C::ParseSensorDefinition,
              tsRdmSensorDefinition{0, 0, 1, 0, -100, 500, -20, 100, 3, "Fan temp"}),
        // Present, lowest, highest and recorded: only the present value is read.
        Fixed("sensor value", 0x0201, {0x01, 0xFF, 0xD6, 0xFF, 0xCE, 0x00, 0x40, 0x00, 0x2A}, 3,
              &C::ParseSensorValue, tsRdmSensorValue{1, -42}),
        Fixed("real-time clock", 0x0603, {0x07, 0xEA, 0x0C, 0x11, 0x17, 0x31, 0x05}, 7,
              &C::ParseClock, tsRdmClock{2026, 12, 17, 23, 49, 5}),
        Fixed("lamp state", 0x0403, {0x02}, 1, &C::ParseByte, std::uint8_t{2}),
        Fixed("start address", 0x00F0, {0x01, 0xFF}, 2, &C::ParseWord, std::uint16_t{511}),
        Fixed("lamp hours", 0x0401, {0x00, 0x01, 0x86, 0xA0}, 4, &C::ParseDword,
              std::uint32_t{100000}),
    };
}

TEST(tsRdmParameterCodec, RealAnswersDecode)
{
    for (const FixedCase& c : FixedCases())
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.decodesAsExpected(c.answer));
    }
}

// Tries the lengths on both sides of the limit: 0 to fixed - 1 must be refused, and exactly fixed
// must be accepted.
TEST(tsRdmParameterCodec, AnswersShorterThanTheirFixedFieldsAreRefused)
{
    for (const FixedCase& c : FixedCases())
    {
        SCOPED_TRACE(c.name);
        for (std::size_t n = 0; n < c.fixed; ++n)
        {
            // A copy of exactly n bytes, so ASan sees any read past the end.
            const Bytes prefix(c.answer.begin(), c.answer.begin() + static_cast<long>(n));
            // The assertion leaves the whole test at the first failure, so later cases are not
            // run; the trace and n tell which answer and length it was.
            ASSERT_EQ(c.parse(prefix), tsRdmParameterError::TooShort) << n;
        }
        // At this length the optional part is gone. The sensor value, for example, is cut from 9
        // bytes to 3 and the sensor definition loses its text, yet both must still parse.
        const Bytes exact(c.answer.begin(), c.answer.begin() + static_cast<long>(c.fixed));
        EXPECT_EQ(c.parse(exact), tsRdmParameterError::None);
        // The answer's check drops what the parser would refuse, and no more.
        EXPECT_EQ(RdmGetAnswerMinimum(c.pid), c.fixed);
    }
}

// Reads every text twice, alone and behind a number byte, so that both parsers keep the same rule
// for where a text ends.
TEST(tsRdmParameterCodec, TextsEndAtTheFirstNulOrTheData)
{
    struct Case
    {
        const char* name;
        Bytes data;
        std::string text;
    };
    // The byte 0xE9 must come back as it is, not converted to UTF-8. In "C\xE9l" the hex escape
    // stops at the l because that is no hex digit; a letter from a to f in its place would become
    // part of the escape.
    const std::vector<Case> cases = {
        {"unterminated, to the end", {'D', 'i', 'm', '4'}, "Dim4"},
        {"padded with NUL", {'D', 'i', 'm', 0, 0, 0}, "Dim"},
        {"bytes after the NUL are not text", {'A', 0, 'B', 'C'}, "A"},
        {"empty", {}, ""},
        {"NUL first", {0, 'X'}, ""},
        {"older responders' code page kept as sent", {'C', 0xE9, 'l'}, "C\xE9l"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsRdmParameterCodec::ParseText(c.data), c.text);
        tsRdmNumberedText numbered;
        // With braces this is a vector holding the single value 7, not seven zero bytes.
        Bytes withNumber{7};
        withNumber.insert(withNumber.end(), c.data.begin(), c.data.end());
        // For the empty text the data are the number byte alone, which is just enough to be
        // accepted.
        ASSERT_EQ(tsRdmParameterCodec::ParseNumberedText(withNumber, numbered),
                  tsRdmParameterError::None);
        EXPECT_EQ(numbered.number, 7);
        EXPECT_EQ(numbered.text, c.text);
    }
}

// Records take 9, 2, 5 and 3 bytes in the four lists. A remainder too small for a record is
// dropped without an error: 20 bytes give two status messages with 2 left over, and 13 bytes give
// two slot infos with 3 left over.
TEST(tsRdmParameterCodec, ListsKeepWholeRecordsOnly)
{
    std::vector<tsRdmStatusMessage> messages;
    // The second record starts at the tenth byte: 0x0000, 0x04, 0x0032, 0x0003, 0xFFFE. Its last
    // word is expected as 0xFFFE, not as -2.
    const Bytes two = {0x00, 0x01, 0x02, 0x00, 0x01, 0x00, 0x50, 0x00, 0x00, 0x00,
                       0x00, 0x04, 0x00, 0x32, 0x00, 0x03, 0xFF, 0xFE, 0x00, 0x00};
    ASSERT_EQ(C::ParseStatusMessages(two, messages), tsRdmParameterError::None);
    // Must be an assertion that stops the test, since the next lines index both elements.
    ASSERT_EQ(messages.size(), 2u) << "the last two bytes are no record";
    EXPECT_EQ(messages[0], (tsRdmStatusMessage{1, 2, 1, 0x50, 0}));
    EXPECT_EQ(messages[1], (tsRdmStatusMessage{0, 4, 0x32, 3, 0xFFFE}));
    // An empty list is a valid answer, not one that is too short. The vector still holds two
    // messages here, so this also shows that the parser clears it first.
    ASSERT_EQ(C::ParseStatusMessages({}, messages), tsRdmParameterError::None);
    EXPECT_TRUE(messages.empty()) << "no queued message";

    std::vector<std::uint16_t> pids;
    // Seven bytes: three whole parameter IDs and a lone 0x02, which is half of a fourth and must
    // not appear.
    ASSERT_EQ(C::ParseSupportedParameters(Bytes{0x00, 0xE0, 0x00, 0xE1, 0x80, 0x01, 0x02}, pids),
              tsRdmParameterError::None);
    EXPECT_EQ(pids, (std::vector<std::uint16_t>{0x00E0, 0x00E1, 0x8001}));

    std::vector<tsRdmSlotInfo> slots;
    ASSERT_EQ(C::ParseSlotInfo(Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00,
                                     0x00, 0x02, 0x00},
                               slots),
              tsRdmParameterError::None);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0], (tsRdmSlotInfo{0, 0, 0x0001}));
    EXPECT_EQ(slots[1], (tsRdmSlotInfo{1, 1, 0x0000}));

    std::vector<tsRdmSlotDefault> defaults;
    ASSERT_EQ(C::ParseSlotDefaults(Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0x00}, defaults),
              tsRdmParameterError::None);
    EXPECT_EQ(defaults,
              (std::vector<tsRdmSlotDefault>{tsRdmSlotDefault{0, 0}, tsRdmSlotDefault{1, 255}}));

    // A list read again does not keep what the last one held.
    ASSERT_EQ(C::ParseSlotDefaults(Bytes{0x00}, defaults), tsRdmParameterError::None);
    EXPECT_TRUE(defaults.empty());
}

// The same bytes mean different numbers under different types, so the type decides both how many
// bytes are read and whether the top bit is a sign.
TEST(tsRdmParameterCodec, TypedValuesTakeTheirTypesWidthAndSign)
{
    struct Case
    {
        const char* name;
        std::uint8_t dataType;
        Bytes data;
        tsRdmParameterError error;
        std::int64_t number;
    };
    // 0xFE is 254 as an unsigned byte and -2 as a signed one; 0xFF38 as a signed word is 65336 -
    // 65536 = -200. Bytes beyond the type's width are ignored, so the bit field 0x01 0x77 reads as
    // 1. The number is held in 64 bits, so the unsigned dword 4294967294 stays positive.
    const std::vector<Case> cases = {
        {"bit field", 0x01, {0x01, 0x77}, tsRdmParameterError::None, 1},
        {"unsigned byte", 0x03, {0xFE}, tsRdmParameterError::None, 254},
        {"signed byte", 0x04, {0xFE}, tsRdmParameterError::None, -2},
        {"unsigned word", 0x05, {0x01, 0xF4}, tsRdmParameterError::None, 500},
        {"signed word", 0x06, {0xFF, 0x38}, tsRdmParameterError::None, -200},
        {"unsigned dword", 0x07, {0xFF, 0xFF, 0xFF, 0xFE}, tsRdmParameterError::None, 4294967294LL},
        {"signed dword", 0x08, {0xFF, 0xFF, 0xFF, 0xFE}, tsRdmParameterError::None, -2},
        {"undefined type reads signed dword",
         0x00,
         {0x00, 0x00, 0x01, 0x00},
         tsRdmParameterError::None,
         256},
        {"empty byte", 0x03, {}, tsRdmParameterError::TooShort, 0},
        {"short word", 0x05, {0x01}, tsRdmParameterError::TooShort, 0},
        {"short dword", 0x07, {0x01, 0x02, 0x03}, tsRdmParameterError::TooShort, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsRdmTypedValue value;
        // A leftover that no case expects: a refusal must reset the number to 0, not leave the old
        // one in place.
        value.number = 99;
        EXPECT_EQ(C::ParseTypedValue(c.data, c.dataType, value), c.error);
        EXPECT_FALSE(value.isText);
        EXPECT_EQ(value.number, c.number) << "a refused value reads as 0";
    }
    tsRdmTypedValue text;
    // Type 0x02 fills text instead of number and follows the same NUL rule, so the x is dropped.
    ASSERT_EQ(C::ParseTypedValue(Bytes{'O', 'n', 0, 'x'}, 0x02, text), tsRdmParameterError::None);
    EXPECT_TRUE(text.isText);
    EXPECT_EQ(text.text, "On");
}

TEST(tsRdmParameterCodec, WritersPutBigEndianFieldsAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(C::MakeWord(0x01FF), (std::array<std::uint8_t, 2>{0x01, 0xFF}));

    // The fill byte shows which places were written: after the next two writes only index 0 may
    // still hold 0xAA.
    Bytes data(6, 0xAA);
    ASSERT_TRUE(C::WriteNumber(data, 1, 4, 0x12345678));
    // A value too large for its width is cut to its low bytes, not refused: 0x1FF in one byte is
    // stored as 0xFF.
    ASSERT_TRUE(C::WriteNumber(data, 5, 1, 0x1FF));
    EXPECT_EQ(data, (Bytes{0xAA, 0x12, 0x34, 0x56, 0x78, 0xFF}));
    ASSERT_TRUE(C::WriteNumber(data, 0, 2, 0xBEEF));
    tsRdmTypedValue back;
    // The word type reads the first two of the six bytes, which are the ones just written.
    ASSERT_EQ(C::ParseTypedValue(data, 0x05, back), tsRdmParameterError::None);
    EXPECT_EQ(back.number, 0xBEEF);

    // Taken after the good writes, so the comparison at the end covers every refused call.
    const Bytes before = data;
    EXPECT_FALSE(C::WriteNumber(data, 5, 2, 1)) << "one byte past the end";
    // Here the offset is larger than the size of 6, so an unsigned size minus offset would wrap to
    // a huge number and seem to leave room.
    EXPECT_FALSE(C::WriteNumber(data, 7, 1, 1)) << "offset past the end";
    EXPECT_FALSE(C::WriteNumber(data, 0, 5, 1)) << "wider than a dword";
    // A width of 0 is refused too, although it would write nothing.
    EXPECT_FALSE(C::WriteNumber(data, 0, 0, 1));
    EXPECT_FALSE(C::WriteNumber({}, 0, 1, 1));
    EXPECT_EQ(data, before) << "nothing written when refused";
}
} // namespace rdm_parameter_codec_test
