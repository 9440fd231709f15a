/*
 * Pins the byte layout of the qzLink datagrams and the text forms around them. Incoming datagrams
 * are put together by QzDatagram and changed at fixed offsets; outgoing ones are read back with
 * QzField and QzAllZero, independently of the codec's own parsers. Notes are followed through all
 * their forms: a NoteLine becomes a NoteRecord, then 393 bytes, and comes back the same way.
 * Numbers in the header go high byte first, while UIDs and fixture numbers go low byte first.
 */
#include "Protocol/tsQzLinkCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz_codec_test
{
namespace
{
namespace qz = tsQzLink;
using Bytes = std::vector<std::uint8_t>;

// Fills in a 10-byte header and leaves the rest zero: six letters of magic, then version and
// opcode. Opcode 0x0031 becomes 00 31 at bytes 8 and 9. Below 10 bytes only as much of the magic
// as fits is written, which gives the cut header of the 9-byte case.
Bytes QzDatagram(std::uint16_t opcode, std::size_t size, std::uint16_t version = 1)
{
    Bytes b(size, 0);
    const char magic[] = "qzLink";
    for (std::size_t i = 0; i < 6 && i < size; ++i)
    {
        b[i] = static_cast<std::uint8_t>(magic[i]);
    }
    if (size >= 10)
    {
        b[6] = static_cast<std::uint8_t>(version >> 8);
        b[7] = static_cast<std::uint8_t>(version);
        b[8] = static_cast<std::uint8_t>(opcode >> 8);
        b[9] = static_cast<std::uint8_t>(opcode);
    }
    return b;
}

// Reads a fixed-width text field up to its first zero, or to its full width if there is none. The
// caller must keep offset + size within the bytes, as nothing here checks it.
std::string QzField(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size)
{
    std::string s;
    for (std::size_t i = offset; i < offset + size && bytes[i] != 0; ++i)
    {
        s.push_back(static_cast<char>(bytes[i]));
    }
    return s;
}

// The range excludes to, so (10, 48) checks bytes 10 to 47.
bool QzAllZero(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
    {
        if (bytes[i] != 0)
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(QzLinkCodec, OnlyWellFormedDatagramsOfAKnownOpcodeCount)
{
    struct Case
    {
        const char* what;
        Bytes datagram;
        std::optional<std::uint16_t> opcode;
    };
    Bytes wrongMagic = QzDatagram(qz::OpPoll, 10);
    // The comparison is case-sensitive, so one capital letter is enough to lose the magic.
    wrongMagic[0] = 'Q';
    // A poll may carry trailing bytes, but a UID list must have exactly 532, and a short note or
    // acknowledgement is refused. The opcodes of the replies sent from this side yield nothing
    // even at their right size, so a datagram that comes back is not taken for a request.
    const std::vector<Case> cases = {
        {"poll of 10 bytes", QzDatagram(qz::OpPoll, 10), qz::OpPoll},
        {"poll with trailing bytes", QzDatagram(qz::OpPoll, 40), qz::OpPoll},
        {"announcement", QzDatagram(qz::OpAnnounce, 10), qz::OpAnnounce},
        {"UID list of 532", QzDatagram(qz::OpUidList, 532), qz::OpUidList},
        {"note of 393", QzDatagram(qz::OpNote, 393), qz::OpNote},
        {"acknowledgement of 393", QzDatagram(qz::OpNoteAck, 393), qz::OpNoteAck},
        {"10-byte spoofed UID list", QzDatagram(qz::OpUidList, 10), std::nullopt},
        {"UID list one byte short", QzDatagram(qz::OpUidList, 531), std::nullopt},
        {"UID list one byte long", QzDatagram(qz::OpUidList, 533), std::nullopt},
        {"short note", QzDatagram(qz::OpNote, 392), std::nullopt},
        {"short acknowledgement", QzDatagram(qz::OpNoteAck, 100), std::nullopt},
        {"wrong magic", wrongMagic, std::nullopt},
        {"wrong version", QzDatagram(qz::OpPoll, 10, 2), std::nullopt},
        {"header cut short", QzDatagram(qz::OpPoll, 9), std::nullopt},
        {"our own poll reply", QzDatagram(qz::OpPollReply, 112), std::nullopt},
        {"our own echo", QzDatagram(qz::OpUidListEcho, 532), std::nullopt},
        {"unknown opcode", QzDatagram(0x0042, 10), std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qz::CheckedOpcode(c.datagram), c.opcode) << c.what;
    }
}

TEST(QzLinkCodec, UidTextsAndTheirBytes)
{
    struct Case
    {
        qz::Uid uid;
        const char* text;
    };
    // The text's first group comes from the last two bytes and its second group from the first
    // four, each low byte first: 34 12 reads 1234, and 01 00 00 00 reads 00000001.
    for (const Case& c : std::vector<Case>{{{0x01, 0, 0, 0, 0x34, 0x12}, "1234-00000001"},
                                           {{0, 0, 0, 0, 0, 0}, "0000-00000000"},
                                           {{0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xCA}, "CAFE-DEADBEEF"}})
    {
        EXPECT_EQ(qz::FormatUidText(c.uid), c.text);
        qz::Uid parsed{};
        // Starts as true so that the check below proves the parser writes the flag and does not
        // just leave it alone.
        bool pending = true;
        EXPECT_TRUE(qz::ParseUidText(c.text, parsed, pending)) << c.text;
        EXPECT_EQ(parsed, c.uid) << c.text;
        EXPECT_FALSE(pending);
    }
    qz::Uid uid{};
    bool pending = false;
    EXPECT_TRUE(qz::ParseUidText("1234-00000001*", uid, pending));
    EXPECT_TRUE(pending);
    EXPECT_EQ(uid, (qz::Uid{0x01, 0, 0, 0, 0x34, 0x12}));
    // "N/A" is a valid text that stands for the all-zero UID. It must also clear the pending flag
    // left over from the starred text before it.
    EXPECT_TRUE(qz::ParseUidText("N/A", uid, pending));
    EXPECT_EQ(uid, qz::Uid{});
    EXPECT_FALSE(pending);
    EXPECT_FALSE(qz::ParseUidText("Pending 1234-00000001", uid, pending));
    EXPECT_EQ(uid, qz::Uid{}) << "a text that is no UID gives no device";
    EXPECT_FALSE(qz::ParseUidText("1234-0000", uid, pending));
}

TEST(QzLinkCodec, PollReplyCarriesTheShowNameAtByte48)
{
    // The reply is 48 bytes followed by a 64-byte name field, 112 in all. Whatever the 10-byte
    // name does not use must be zero.
    const auto reply = qz::BuildPollReply("Main Stage");
    ASSERT_EQ(reply.size(), 112u);
    EXPECT_EQ(QzField(reply, 0, 6), "qzLink");
    EXPECT_EQ((Bytes{reply[6], reply[7], reply[8], reply[9]}), (Bytes{0, 1, 0, 2}));
    EXPECT_TRUE(QzAllZero(reply, 10, 48));
    EXPECT_EQ(QzField(reply, 48, 64), "Main Stage");
    EXPECT_TRUE(QzAllZero(reply, 48 + 10, 112));

    // A long UTF-8 name is cut between characters: 63 "a" and a two-byte "ü" leave no room.
    const std::string longName = std::string(63, 'a') + "\xC3\xBC" + "tail";
    const auto cut = qz::BuildPollReply(longName);
    EXPECT_EQ(QzField(cut, 48, 64), std::string(63, 'a'));
}

TEST(QzLinkCodec, UidListEntriesAndTheEcho)
{
    Bytes list = QzDatagram(qz::OpUidList, 532);
    // Byte 10 is the entry count. Entries start at byte 20 and take 8 bytes each, six of UID and
    // two of fixture number, so 64 of them end at 20 + 512 = 532.
    list[10] = 2;
    const Bytes entries = {0x01, 0x00, 0x00, 0x00, 0x34, 0x12, 0x0C, 0x00,
                           0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x34, 0x12};
    std::copy(entries.begin(), entries.end(), list.begin() + 20);
    const std::vector<qz::UidEntry> parsed = qz::ParseUidList(list);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(qz::FormatUidText(parsed[0].uid), "1234-00000001");
    EXPECT_EQ(parsed[0].fixtureId, 12u);
    // The six bytes FF EE DD CC BB AA read backwards as AABB-CCDDEEFF, and the fixture bytes 34 12
    // give 0x1234.
    EXPECT_EQ(qz::FormatUidText(parsed[1].uid), "AABB-CCDDEEFF");
    EXPECT_EQ(parsed[1].fixtureId, 0x1234u);

    const auto echo = qz::BuildUidListEcho(list);
    Bytes expected = list;
    expected[8] = 0x80;
    expected[9] = 0x10;
    EXPECT_EQ(Bytes(echo.begin(), echo.end()), expected) << "only the opcode changes";

    // A count above 64 never reads past the 64 entries the list holds.
    list[10] = 200;
    // Only the first two entries were filled in, so 64 results also mean that all-zero entries are
    // returned and not skipped.
    EXPECT_EQ(qz::ParseUidList(list).size(), 64u);
    list[10] = 0;
    EXPECT_TRUE(qz::ParseUidList(list).empty());
}

TEST(QzLinkCodec, TextMessageLayout)
{
    const auto message = qz::BuildTextMessage("12: Maker Spot 16ch - left", 1, "Found Match");
    ASSERT_EQ(message.size(), 288u);
    // The opcode is followed by the number passed in and by 0B B8, which is 3000 with the high
    // byte first.
    EXPECT_EQ((Bytes{message[8], message[9], message[10], message[11], message[12]}),
              (Bytes{0x00, 0x20, 1, 0x0B, 0xB8}));
    EXPECT_TRUE(QzAllZero(message, 13, 16));
    EXPECT_EQ(QzField(message, 16, 256), "12: Maker Spot 16ch - left");
    EXPECT_EQ(QzField(message, 272, 16), "Found Match");

    // 255 text bytes at most, 15 title bytes at most, each cut between characters.
    const std::string text = std::string(254, 'x') + "\xE2\x82\xAC"; // 254 + a 3-byte euro
    // The text would need 254 + 3 = 257 bytes with 255 available, so the whole euro sign is
    // dropped and not just its last bytes. The title stops after 15 bytes, at "too".
    const auto cut = qz::BuildTextMessage(text, 1, "A title far too long");
    EXPECT_EQ(QzField(cut, 16, 256), std::string(254, 'x'));
    EXPECT_EQ(QzField(cut, 272, 16), "A title far too");
    // Byte 271 is the last one of the text field, which spans 16 to 271; the title starts right
    // behind it.
    EXPECT_EQ(cut[271], 0) << "the text keeps its terminator";
}

TEST(QzLinkCodec, NoteRecordRoundTripAndFieldLimits)
{
    qz::NoteRecord record;
    record.uid = {0x01, 0, 0, 0, 0x34, 0x12};
    record.fixtureId = 12;
    record.pending = true;
    record.stamp = "1765000000000";
    record.note = "Lamp flickers, check \"gobo\"";
    record.show = "Main Stage";
    record.user = "tech";
    // The fields follow each other without gaps: UID at 10, fixture number at 16, stamp at 18,
    // note at 33, show at 289, user at 353 and the pending flag at 385. The last seven bytes stay
    // zero.
    const auto bytes = qz::BuildNoteRecord(record);
    ASSERT_EQ(bytes.size(), 393u);
    EXPECT_EQ((Bytes{bytes[8], bytes[9]}), (Bytes{0x00, 0x31}));
    EXPECT_EQ((Bytes(bytes.begin() + 10, bytes.begin() + 18)),
              (Bytes{0x01, 0, 0, 0, 0x34, 0x12, 0x0C, 0x00}));
    EXPECT_EQ(QzField(bytes, 18, 15), "1765000000000");
    EXPECT_EQ(QzField(bytes, 33, 256), record.note);
    EXPECT_EQ(QzField(bytes, 289, 64), "Main Stage");
    EXPECT_EQ(QzField(bytes, 353, 32), "tech");
    EXPECT_EQ(bytes[385], 1);
    EXPECT_TRUE(QzAllZero(bytes, 386, 393));

    const std::optional<qz::NoteRecord> back = qz::ParseNoteRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uid, record.uid);
    EXPECT_EQ(back->fixtureId, 12u);
    EXPECT_TRUE(back->pending);
    EXPECT_EQ(back->stamp, record.stamp);
    EXPECT_EQ(back->note, record.note);
    EXPECT_EQ(back->show, record.show);
    EXPECT_EQ(back->user, record.user);

    // Too long everywhere: every field keeps its terminator and cuts between characters.
    qz::NoteRecord big;
    big.stamp = "123456789012345678";
    big.note = std::string(300, 'n');
    big.show = std::string(62, 's') + "\xC3\xBC";
    big.user = std::string(40, 'u');
    // An acknowledgement differs from a note only in its opcode, 80 31 in place of 00 31; the
    // layout is shared, and ParseNoteRecord accepts both.
    const auto full = qz::BuildNoteRecord(big, qz::OpNoteAck);
    EXPECT_EQ((Bytes{full[8], full[9]}), (Bytes{0x80, 0x31}));
    // A field of 15 bytes holds 14 characters and a zero; likewise 255 fit into the note's 256 and
    // 31 into the user's 32.
    EXPECT_EQ(QzField(full, 18, 15), "12345678901234");
    EXPECT_EQ(QzField(full, 33, 256).size(), 255u);
    EXPECT_EQ(QzField(full, 289, 64), std::string(62, 's')) << "the ü would need byte 63";
    EXPECT_EQ(QzField(full, 353, 32).size(), 31u);
    const std::optional<qz::NoteRecord> ack = qz::ParseNoteRecord(full);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->note.size(), 255u);

    EXPECT_FALSE(qz::ParseNoteRecord(Bytes(full.begin(), full.end() - 1)));
}

TEST(QzLinkCodec, NoteLineToRecordAndBack)
{
    qz::NoteLine line{"1765000000000", "2025-12-06", "05:46:40", "N/A",
                      "Gel changed",   "Main Stage", "12",       "tech"};
    // The text "N/A" turns into six zero bytes, so it comes back as "0000-00000000": a round trip
    // keeps the device but not that spelling.
    const qz::NoteRecord record = qz::RecordFromLine(line);
    const auto bytes = qz::BuildNoteRecord(record);
    EXPECT_EQ((Bytes(bytes.begin() + 10, bytes.begin() + 18)),
              (Bytes{0, 0, 0, 0, 0, 0, 0x0C, 0x00}));
    EXPECT_EQ(bytes[385], 0);
    // The record has no room for date and time, so the caller supplies them, here as "d" and "t".
    // The optional can be dereferenced because the bytes were just built at full size.
    const qz::NoteLine back = qz::LineFromRecord(*qz::ParseNoteRecord(bytes), "d", "t");
    EXPECT_EQ(back.uid, "0000-00000000");
    EXPECT_EQ(back.fixtureId, "12");
    EXPECT_EQ(back.stamp, line.stamp);
    EXPECT_EQ(back.note, line.note);

    line.uid = "1234-00000001*";
    line.fixtureId = "N/A";
    // The star moves into the flag byte 385, and a fixture number of "N/A" becomes 0. The UID
    // itself is stored without the mark, so formatting it gives the plain text again.
    const auto pending = qz::BuildNoteRecord(qz::RecordFromLine(line));
    EXPECT_EQ(pending[385], 1);
    EXPECT_EQ((Bytes{pending[16], pending[17]}), (Bytes{0, 0}));
    EXPECT_EQ(qz::FormatUidText(qz::ParseNoteRecord(pending)->uid), "1234-00000001");
}

TEST(QzLinkCodec, CsvLineQuotesAndDefusesFields)
{
    struct Case
    {
        const char* note;
        const char* written;
    };
    // A comma, a quote or a line break puts the field in quotes, with inner quotes doubled. A
    // leading =, +, - or @ gets an apostrophe in front, since spreadsheets would take the cell for
    // a formula. The apostrophe comes first and the quoting wraps it, as the HYPERLINK case shows;
    // "+1" needs no quotes at all.
    for (const Case& c : std::vector<Case>{
             {"plain", "plain"},
             {"a, b", "\"a, b\""},
             {"say \"hi\"", "\"say \"\"hi\"\"\""},
             {"two\nlines", "\"two\nlines\""},
             {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
             {"+1", "'+1"},
             {"-1", "'-1"},
             {"@SUM(A1)", "'@SUM(A1)"},
         })
    {
        const qz::NoteLine line{"1000", "2025-01-01", "00:00:01", "N/A", c.note, "Show", "12", "u"};
        // The expected text ends with the user field, so FormatCsvLine adds no line end of its
        // own.
        EXPECT_EQ(qz::FormatCsvLine(line),
                  std::string("1000,2025-01-01,00:00:01,N/A,") + c.written + ",Show,12,u")
            << c.note;
    }
}
} // namespace qz_codec_test
