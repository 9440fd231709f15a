/*
 * Checks the file exchange codec from both ends: the bytes it encodes are compared with literal
 * ones, and the replies it reads are assembled here from small byte builders. A reply goes through
 * FeedInChunks into a ReplyReader, which calls a RecordingSink for each file's begin, data and
 * end. The tests then compare the outcome, the fault and what the sink kept. A reader needs
 * StartLibrary or StartShowFile before its first Feed, since that choice decides which message it
 * expects first.
 */
#include "Protocol/tsFileExchangeCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
namespace fx = tsFileExchange;
using Bytes = std::vector<std::uint8_t>;

// Copies the encoded header into a vector so that it can be joined to names and bodies with the
// operator below.
Bytes Header(std::uint32_t length, std::uint16_t type)
{
    const auto h = fx::EncodeHeader(length, type);
    return Bytes(h.begin(), h.end());
}
// The left operand is taken by value, so a chain such as Header + Text + Header grows a copy and
// leaves named operands like golden unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
// One file is two messages, a name and its data, each behind its own 6-byte header.
// FileMessages("a", "b") is therefore 6 + 1 + 6 + 1 = 14 bytes. An empty body still gets a data
// header with length 0.
Bytes FileMessages(const std::string& name, const std::string& body)
{
    return Header(static_cast<std::uint32_t>(name.size()), fx::TypeName) + Text(name) +
           Header(static_cast<std::uint32_t>(body.size()), fx::TypeData) + Text(body);
}

// Keeps what arrives as a map of name to contents, in order of completion.
struct RecordingSink : fx::FileSink
{
    bool BeginFile(const std::string& name, std::uint32_t length) override
    {
        current = name;
        announced = length;
        // Indexing creates the entry, so a file without data still shows up in the map; a name
        // that comes twice starts over.
        files[name].clear();
        return true;
    }
    bool FileData(std::span<const std::uint8_t> bytes) override
    {
        files[current].append(bytes.begin(), bytes.end());
        // Only the length of refuseData matters, not its text. The bytes are appended first, then
        // the call refuses once the file has reached that length; an empty refuseData accepts
        // everything.
        return refuseData.empty() || files[current].size() < refuseData.size();
    }
    bool EndFile() override
    {
        // The name is recorded before the length is compared, so order also lists a file whose
        // size turns out wrong.
        order.push_back(current);
        return files[current].size() == announced;
    }
    std::string current;
    std::uint32_t announced = 0;
    std::map<std::string, std::string> files;
    std::vector<std::string> order;
    std::string refuseData;
};

// Feeds the whole reply even after the reader has finished or failed, and returns the outcome of
// the last piece. A test that expects Done or Failed thus also requires the reader to keep that
// outcome for later bytes. The chunk must be above 0 or the loop never advances; an empty reply
// gives Pending without a call to Feed.
fx::Outcome FeedInChunks(fx::ReplyReader& reader, const Bytes& reply, std::size_t chunk,
                         fx::FileSink& sink)
{
    fx::Outcome outcome = fx::Outcome::Pending;
    for (std::size_t at = 0; at < reply.size(); at += chunk)
    {
        // The last piece may be shorter: 14 bytes in chunks of 6 go in as 6, 6 and 2.
        const std::size_t n = std::min(chunk, reply.size() - at);
        outcome = reader.Feed(std::span(reply).subspan(at, n), sink);
    }
    return outcome;
}

TEST(tsFileExchangeCodec, AnnouncementIsTheGoldenEighteenBytes)
{
    const Bytes golden = {'R', 'i', 'g', 'c', 'h', 'e', 'c', 'k', 'P', 'r', 'o', 'b',
                          'e', 0,   0x30, 0x09, 0x02, 0x00};
    const auto& block = fx::IdentityBlock();
    EXPECT_EQ(golden, Bytes(block.begin(), block.end()));
    EXPECT_TRUE(fx::IsAnnouncement(golden));
    EXPECT_TRUE(fx::IsAnnouncement(golden + Text("more")));
    EXPECT_FALSE(fx::IsAnnouncement(Bytes(golden.begin(), golden.end() - 1)));
    EXPECT_FALSE(fx::IsAnnouncement(Text("x")));
    Bytes other = golden;
    // Index 15 holds 0x09 in the golden block, behind the name and its zero; one changed byte
    // there must be enough to reject the block.
    other[15] = 0x0A;
    EXPECT_FALSE(fx::IsAnnouncement(other));
}

TEST(tsFileExchangeCodec, RequestsRoundTripAndShortOrRunOnNamesAreUnknown)
{
    for (auto r : {fx::Request::Library, fx::Request::CustomLib, fx::Request::Patchlist,
                   fx::Request::Gdtf})
    {
        const auto wire = fx::EncodeRequest(r);
        EXPECT_EQ(r, fx::ParseRequest(wire));
    }
    const auto library = fx::EncodeRequest(fx::Request::Library);
    EXPECT_EQ(Bytes({'L', 'i', 'b', 'r', 'a', 'r', 'y', 0, 0, 0}),
              Bytes(library.begin(), library.end()));
    const struct
    {
        std::string wire;
        fx::Request expected;
    } cases[] = {
        {"GDTF", fx::Request::Gdtf},           // shorter than 10 bytes: the rest is zero
        {"Libr", fx::Request::Unknown},        // a cut name
        {"LibraryX", fx::Request::Unknown},    // no zero after the name
        {"", fx::Request::Unknown},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(c.expected, fx::ParseRequest(Text(c.wire)));
    }
    // The explicit length 14 keeps the zero inside the string. The nine letters and that zero fill
    // the 10 bytes of a request, so the junk behind them must not matter.
    EXPECT_EQ(fx::Request::Patchlist,
              fx::ParseRequest(Text(std::string("Patchlist\0junk", 14))));
}

TEST(tsFileExchangeCodec, HeaderIsLittleEndianLengthAndBigEndianType)
{
    // The length goes out low byte first, 78 56 34 12, while the type goes out high byte first, 00
    // 10.
    EXPECT_EQ(Bytes({0x78, 0x56, 0x34, 0x12, 0x00, 0x10}), Header(0x12345678, fx::TypeData));
    EXPECT_TRUE(fx::TypeMatches(0x0020, fx::TypeName));
    // A type is accepted in either byte order, but both bytes must match: 0x2000 is 0x0020
    // swapped, 0x0021 is neither.
    EXPECT_TRUE(fx::TypeMatches(0x2000, fx::TypeName));
    EXPECT_FALSE(fx::TypeMatches(0x0021, fx::TypeName));
}

TEST(tsFileExchangeCodec, IncludesFollowTheLineRules)
{
    // Covers the line ends CR LF, LF, CR and none at all. A directive counts only at the start of
    // a line, and its name runs from the first quote to the last one, which keeps the inner quotes
    // of the third result. A line without quotes adds nothing.
    const std::string text = "name=main\r\n"
                             "#include \"a.txt\"\r\n"
                             "#include = \"b.txt\"\n"
                             "x = #include \"not.txt\"\n"
                             "#include \"dir/c \"quoted\".txt\"\r"
                             "#include no quotes\n"
                             "#include \"last.txt\"";
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "dir/c \"quoted\".txt", "last.txt"}),
              fx::ParseIncludes(text));
    EXPECT_TRUE(fx::ParseIncludes("").empty());
}

TEST(tsFileExchangeCodec, PlainFileNameDropsFoldersAndRefusesDots)
{
    // Both slash and backslash separate folders, and only the last part is kept. An empty result
    // means refusal: nothing after the last separator, exactly two dots, or a zero byte inside the
    // name. Leading dots followed by other text are allowed.
    const struct
    {
        std::string name;
        std::string plain;
    } cases[] = {
        {"fixture.txt", "fixture.txt"}, {"../../x", "x"},       {"C:\\lib\\a.txt", "a.txt"},
        {"/etc/passwd", "passwd"},      {"..", ""},             {"a/..", ""},
        {"dir/", ""},                   {"", ""},               {std::string("a\0b", 3), ""},
        {"..name", "..name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plain, fx::PlainFileName(c.name));
    }
}

TEST(tsFileExchangeCodec, LibraryReplyArrivesWholeInAnySegmentation)
{
    // The library message has a one-byte body holding the number of files, here 3. After the third
    // file the reader is done, so the trailing text must neither reach the sink nor change the
    // outcome.
    const Bytes reply = Header(1, fx::TypeLibrary) + Bytes{3} +
                        FileMessages("fixture.txt", "#include \"a.txt\"\n") +
                        FileMessages("a.txt", std::string(3000, 'a')) + FileMessages("empty", "") +
                        Text("trailing bytes are not ours");
    // The sizes sit around the 6-byte header: 1, 2 and 5 split it, 6 matches it, 7 runs into the
    // body, 1000 splits the long file, and the last one delivers everything in one call.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{6},
                              std::size_t{7}, std::size_t{1000}, reply.size()})
    {
        SCOPED_TRACE(chunk);
        fx::ReplyReader reader;
        reader.StartLibrary();
        RecordingSink sink;
        EXPECT_EQ(fx::Outcome::Done, FeedInChunks(reader, reply, chunk, sink));
        EXPECT_EQ((std::vector<std::string>{"fixture.txt", "a.txt", "empty"}), sink.order);
        EXPECT_EQ(std::string(3000, 'a'), sink.files["a.txt"]);
        EXPECT_EQ("", sink.files["empty"]);
        EXPECT_EQ(3, reader.FilesDone());
        EXPECT_EQ(fx::State::Idle, reader.GetState());
    }
}

TEST(tsFileExchangeCodec, ShowFileReplyWithSwappedTypesAndCp1252Name)
{
    // Types sent in the other byte order are understood; the name is Windows-1252.
    Bytes name = {'B', 0xFC, 'h', 'n', 'e', '.', 't', 's', 'l'};
    // The lengths are written by hand: 9 bytes of name and 4 of data. The name's length counts
    // bytes as sent, before 0xFC becomes the two UTF-8 bytes C3 BC.
    const Bytes reply = Bytes{9, 0, 0, 0, 0x20, 0x00} + name + Bytes{4, 0, 0, 0, 0x10, 0x00} +
                        Text("<x/>");
    fx::ReplyReader reader;
    reader.StartShowFile();
    RecordingSink sink;
    EXPECT_EQ(fx::Outcome::Done, FeedInChunks(reader, reply, 3, sink));
    EXPECT_EQ("B\xC3\xBChne.tsl", reader.CurrentName());
    EXPECT_EQ("<x/>", sink.files["B\xC3\xBChne.tsl"]);
}

TEST(tsFileExchangeCodec, HostileOrUnexpectedRepliesEndWithoutAllocating)
{
    // Oversized lengths are sent as a header with no body behind it, so the reader has to fail on
    // the announced number alone. Bytes that merely stop early are no fault: three of ten data
    // bytes leave the outcome Pending.
    const struct
    {
        const char* what;
        bool library;
        Bytes reply;
        fx::Outcome outcome;
        fx::Fault fault;
    } cases[] = {
        {"not available", false, Header(0, fx::TypeNotAvailable), fx::Outcome::NotAvailable,
         fx::Fault::None},
        {"library not available", true, Header(0, fx::TypeNotAvailable),
         fx::Outcome::NotAvailable, fx::Fault::None},
        {"data before a name", false, Header(4, fx::TypeData) + Text("abcd"),
         fx::Outcome::Failed, fx::Fault::UnexpectedType},
        {"library without announcement", true, FileMessages("a", "b"), fx::Outcome::Failed,
         fx::Fault::UnexpectedType},
        {"length 0xFFFFFFFF", false,
         Header(4, fx::TypeName) + Text("a.ts") + Header(0xFFFFFFFF, fx::TypeData),
         fx::Outcome::Failed, fx::Fault::LengthTooLarge},
        {"length one past the cap", false,
         Header(1, fx::TypeName) + Text("a") + Header(fx::MaxFileLength + 1, fx::TypeData),
         fx::Outcome::Failed, fx::Fault::LengthTooLarge},
        {"huge name", false, Header(0xFFFFFFFF, fx::TypeName), fx::Outcome::Failed,
         fx::Fault::NameTooLong},
        {"dots only", false, Header(2, fx::TypeName) + Text("..") + Header(0, fx::TypeData),
         fx::Outcome::Failed, fx::Fault::BadName},
        {"name header twice", true,
         Header(1, fx::TypeLibrary) + Bytes{1} + Header(1, fx::TypeName) + Text("a") +
             Header(1, fx::TypeName),
         fx::Outcome::Failed, fx::Fault::UnexpectedType},
        {"cut inside a file", false, Header(1, fx::TypeName) + Text("a") +
                                         Header(10, fx::TypeData) + Text("abc"),
         fx::Outcome::Pending, fx::Fault::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One byte at a time and all at once must give the same outcome and fault, so neither may
        // depend on where the pieces are cut.
        for (std::size_t chunk : {std::size_t{1}, c.reply.size()})
        {
            fx::ReplyReader reader;
            c.library ? reader.StartLibrary() : reader.StartShowFile();
            RecordingSink sink;
            EXPECT_EQ(c.outcome, FeedInChunks(reader, c.reply, chunk, sink));
            EXPECT_EQ(c.fault, reader.GetFault());
            // No case completes a file, not even the one that gets as far as its first data bytes.
            EXPECT_TRUE(sink.order.empty());
        }
    }
}

TEST(tsFileExchangeCodec, TraversingNameLandsAsPlainNameAndSinkCanStopTheReply)
{
    fx::ReplyReader reader;
    reader.StartShowFile();
    RecordingSink sink;
    EXPECT_EQ(fx::Outcome::Done, reader.Feed(FileMessages("../../x", "data"), sink));
    EXPECT_EQ((std::vector<std::string>{"x"}), sink.order);

    // A write that fails stops the reply at once.
    reader.StartShowFile();
    RecordingSink refusing;
    // Two bytes is the limit: "a" is accepted, "b" brings the size to 2 and is refused. The four
    // bytes still fed after that must leave the outcome at Failed. The reader is the one that
    // finished the previous reply, so StartShowFile also has to clear its old state.
    refusing.refuseData = "ab";
    EXPECT_EQ(fx::Outcome::Failed, FeedInChunks(reader, FileMessages("a", "abcdef"), 1, refusing));
    EXPECT_EQ(fx::Fault::Refused, reader.GetFault());
}

TEST(tsFileExchangeCodec, CountZeroStandsForTwoHundredFiftySix)
{
    // The count is a single byte and cannot hold 256, so 0 takes that meaning instead of an empty
    // library.
    Bytes reply = Header(1, fx::TypeLibrary) + Bytes{0};
    for (int i = 0; i < 256; ++i)
    {
        reply = reply + FileMessages("f" + std::to_string(i), "");
    }
    fx::ReplyReader reader;
    reader.StartLibrary();
    RecordingSink sink;
    // Cuts off exactly the last file: two 6-byte headers make 12, the name "f255" makes 4, and its
    // body is empty. The reader must still be Pending after 255 files and finish with these 16
    // bytes.
    const Bytes all255(reply.begin(), reply.end() - 12 - 4);
    EXPECT_EQ(fx::Outcome::Pending, reader.Feed(all255, sink));
    EXPECT_EQ(255u, sink.order.size());
    EXPECT_EQ(fx::Outcome::Done,
              reader.Feed(std::span(reply).subspan(all255.size()), sink));
}
} // namespace
