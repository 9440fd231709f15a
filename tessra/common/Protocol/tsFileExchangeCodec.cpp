/*
 * Builds and reads the messages of the station file exchange and splits a reply stream into files.
 * The free functions are stateless; ReplyReader keeps its place between calls. A Start method
 * resets it and sets the first awaited state, then Feed collects a header or name in m_Pending,
 * lets OnHeader choose the next state, and passes file contents to the sink. FileComplete either
 * goes back to waiting for a name or ends the reply. Once m_Outcome leaves Pending, nothing more
 * is consumed until the next Start call.
 */
#include "Protocol/tsFileExchangeCodec.h"

#include <algorithm>
#include <cstring>

#include "platform/Cp1252.h"
#include "Protocol/tsByteReader.h"

namespace tsFileExchange
{
namespace
{
// Indexed by the value of Request, in both directions, so the order must match the enumerators
// before Unknown. Each name must stay shorter than RequestSize; the longest have 9 characters,
// which leaves one zero byte of the 10.
constexpr const char* kRequestNames[] = {"Library", "CustomLib", "Patchlist", "GDTF"};
} // namespace

const std::array<std::uint8_t, IdentitySize>& IdentityBlock()
{
    static const std::array<std::uint8_t, IdentitySize> block = [] {
        std::array<std::uint8_t, IdentitySize> b{};
        // The 13 characters fill indexes 0 to 12; index 13 keeps its zero from the initialisation,
        // and the four fixed bytes follow it.
        std::memcpy(b.data(), "RigcheckProbe", 13);
        b[14] = 0x30;
        b[15] = 0x09;
        b[16] = 0x02;
        b[17] = 0x00;
        return b;
    }();
    return block;
}

bool IsAnnouncement(std::span<const std::uint8_t> datagram)
{
    tsByteReader reader(datagram);
    return reader.Expect(IdentityBlock());
}

std::array<std::uint8_t, RequestSize> EncodeRequest(Request request)
{
    std::array<std::uint8_t, RequestSize> out{};
    const auto index = static_cast<std::size_t>(request);
    // Request::Unknown has index 4, past the table, and so encodes as ten zero bytes. ParseRequest
    // turns those back into Unknown.
    if (index < std::size(kRequestNames))
    {
        const char* name = kRequestNames[index];
        std::memcpy(out.data(), name, std::strlen(name));
    }
    return out;
}

Request ParseRequest(std::span<const std::uint8_t> bytes)
{
    // One byte longer than a request, so that strcmp finds a terminator even when all ten received
    // bytes are non-zero.
    std::array<char, RequestSize + 1> text{};
    if (!bytes.empty()) // an empty span may carry no pointer
    {
        std::memcpy(text.data(), bytes.data(), std::min(bytes.size(), RequestSize));
    }
    for (std::size_t i = 0; i < std::size(kRequestNames); ++i)
    {
        // The whole text must match, including case. A request read in pieces gives Unknown while
        // its name is cut short, such as "Libr", and matches as soon as the last letter is there,
        // before the padding arrives.
        if (std::strcmp(text.data(), kRequestNames[i]) == 0)
        {
            return static_cast<Request>(i);
        }
    }
    return Request::Unknown;
}

std::array<std::uint8_t, HeaderSize> EncodeHeader(std::uint32_t length, std::uint16_t type)
{
    // The two fields use opposite byte orders: length 0x0102 with type 0x0020 gives 02 01 00 00 00
    // 20.
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24),
            static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
}

bool TypeMatches(std::uint16_t wire, std::uint16_t type)
{
    // The cast drops the bits that the left shift pushes above 16: wire 0x2000 becomes 0x0020 and
    // so matches TypeName.
    const auto swapped = static_cast<std::uint16_t>((wire >> 8) | (wire << 8));
    return wire == type || swapped == type;
}

std::vector<std::string> ParseIncludes(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // A text that ends in a line break leaves start equal to the size; that last pass sees an
    // empty line and leaves through the break below. CRLF likewise yields an empty line between
    // its two characters, which adds no name.
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // Without '=' the find gives npos and the whole line is the key.
        const std::string_view key = line.substr(0, line.find('='));
        if (key.find("#include") != std::string_view::npos)
        {
            const std::size_t open = line.find('"');
            if (open != std::string_view::npos)
            {
                std::string_view rest = line.substr(open + 1);
                // Searching from the back keeps quotes inside the name. Without a closing quote
                // the rest of the line is taken as the name.
                const std::size_t close = rest.rfind('"');
                if (close != std::string_view::npos)
                {
                    rest = rest.substr(0, close);
                }
                names.emplace_back(rest);
            }
        }
        if (end == text.size())
        {
            break;
        }
        start = end + 1;
    }
    return names;
}

std::string PlainFileName(std::string_view name)
{
    // Cutting comes before the checks, so they judge the last component: "a/../b.xml" gives
    // "b.xml", while "a/.." and "a/" give an empty result.
    const std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos)
    {
        name = name.substr(cut + 1);
    }
    if (name.empty() || name.find('\0') != std::string_view::npos ||
        name.find_first_not_of('.') == std::string_view::npos)
    {
        return {};
    }
    return std::string(name);
}

// Assigning a fresh reader drops half-collected bytes, counters, fault and the final outcome of
// the previous reply. Without that, Feed would go on returning the old outcome.
void ReplyReader::StartShowFile()
{
    *this = ReplyReader();
    m_State = State::AwaitingShowFile;
}

void ReplyReader::StartLibrary()
{
    *this = ReplyReader();
    // Has to follow the reset, which clears it. FileComplete uses it to decide whether more files
    // may follow.
    m_Library = true;
    m_State = State::AwaitingLibrary;
}

// Advances the caller's span past what it takes, so bytes of the next message stay there.
// m_Pending must not already hold more than want, or the unsigned subtraction would wrap; Feed
// keeps to this by clearing it after each complete header or name.
bool ReplyReader::Collect(std::span<const std::uint8_t>& bytes, std::size_t want)
{
    // With 4 of 6 header bytes pending and 10 arriving, 2 are taken and 8 remain for the next
    // step.
    const std::size_t take = std::min(want - m_Pending.size(), bytes.size());
    m_Pending.insert(m_Pending.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
    bytes = bytes.subspan(take);
    return m_Pending.size() == want;
}

// Setting m_Outcome is what ends the loop in Feed. The sink is not told: a file that was begun
// gets no EndFile call when the reply fails.
Outcome ReplyReader::Fail(Fault fault)
{
    m_Fault = fault;
    m_Outcome = Outcome::Failed;
    m_State = State::Idle;
    return m_Outcome;
}

Outcome ReplyReader::OnHeader(std::uint32_t length, std::uint16_t type, FileSink& sink)
{
    switch (m_State)
    {
    case State::AwaitingShowFile:
    case State::AwaitingLibrary:
        // This answer is accepted as the first header of a reply only; in place of a later name
        // header it counts as an unexpected type.
        if (TypeMatches(type, TypeNotAvailable))
        {
            m_State = State::Idle;
            m_Outcome = Outcome::NotAvailable;
            return m_Outcome;
        }
        if (m_State == State::AwaitingLibrary)
        {
            if (!TypeMatches(type, TypeLibrary))
            {
                return Fail(Fault::UnexpectedType);
            }
            // The length of a library header is not used; the single count byte comes next.
            m_State = State::AwaitingCount;
            return Outcome::Pending;
        }
        // A show file reply has no count and starts directly with the name header, so it shares
        // the checks below.
        [[fallthrough]];
    case State::AwaitingName:
        if (!TypeMatches(type, TypeName))
        {
            return Fail(Fault::UnexpectedType);
        }
        // Tested before m_Length is set, because Collect lets m_Pending grow to that size.
        if (length > MaxNameLength)
        {
            return Fail(Fault::NameTooLong);
        }
        m_Length = length;
        m_State = State::AwaitingNameBytes;
        return Outcome::Pending;
    case State::AwaitingDataHeader:
        if (!TypeMatches(type, TypeData))
        {
            return Fail(Fault::UnexpectedType);
        }
        if (length > MaxFileLength)
        {
            return Fail(Fault::LengthTooLarge);
        }
        m_Length = length;
        m_Received = 0;
        if (!sink.BeginFile(m_Name, length))
        {
            return Fail(Fault::Refused);
        }
        m_State = State::Receiving;
        // An empty file has no data byte that could bring Feed to the Receiving case, so it is
        // completed here.
        return length == 0 ? FileComplete(sink) : Outcome::Pending;
    default:
        return Fail(Fault::UnexpectedType);
    }
}

Outcome ReplyReader::FileComplete(FileSink& sink)
{
    // The file is counted after the sink has accepted its end, so a refused one does not show in
    // FilesDone().
    if (!sink.EndFile())
    {
        return Fail(Fault::Refused);
    }
    if (m_Library)
    {
        // The count byte holds the low 8 bits: 0 stands for 256.
        m_Done = (m_Done + 1) & 0xFF;
        if (m_Done != m_Expected)
        {
            m_State = State::AwaitingName;
            return Outcome::Pending;
        }
    }
    m_State = State::Idle;
    m_Outcome = Outcome::Done;
    return m_Outcome;
}

Outcome ReplyReader::Feed(std::span<const std::uint8_t> bytes, FileSink& sink)
{
    // One chunk may hold several messages, or a fraction of one. The loop runs until the chunk is
    // used up or the outcome is settled, which it sees through m_Outcome and not through the
    // helpers' return values.
    while (m_Outcome == Outcome::Pending && !bytes.empty())
    {
        switch (m_State)
        {
        case State::AwaitingShowFile:
        case State::AwaitingLibrary:
        case State::AwaitingName:
        case State::AwaitingDataHeader:
        {
            if (!Collect(bytes, HeaderSize))
            {
                return Outcome::Pending;
            }
            tsByteReader reader(m_Pending);
            const std::uint32_t length = reader.U32LE();
            const std::uint16_t type = reader.U16BE();
            // Cleared after both values are read, since the reader works on these bytes, and
            // before the next Collect, which counts on starting empty.
            m_Pending.clear();
            OnHeader(length, type, sink);
            break;
        }
        case State::AwaitingCount:
            m_Expected = bytes[0];
            m_Done = 0;
            bytes = bytes.subspan(1);
            m_State = State::AwaitingName;
            break;
        case State::AwaitingNameBytes:
        {
            if (!Collect(bytes, m_Length))
            {
                return Outcome::Pending;
            }
            const std::string_view raw(reinterpret_cast<const char*>(m_Pending.data()),
                                       m_Pending.size());
            m_Name = PlainFileName(platform::Cp1252ToUtf8(raw));
            m_Pending.clear();
            // PlainFileName returns an empty string for a refused name, so the sink is never
            // offered one.
            if (m_Name.empty())
            {
                Fail(Fault::BadName);
                break;
            }
            m_State = State::AwaitingDataHeader;
            break;
        }
        case State::Receiving:
        {
            // Stops at the end of the file so that the next header stays in the chunk. m_Received
            // is below m_Length here, so the difference is at least 1.
            const std::size_t take = std::min<std::size_t>(m_Length - m_Received, bytes.size());
            // The sink gets a view into the caller's buffer and must copy what it wants to keep
            // after the call.
            if (!sink.FileData(bytes.first(take)))
            {
                Fail(Fault::Refused);
                break;
            }
            m_Received += static_cast<std::uint32_t>(take);
            bytes = bytes.subspan(take);
            if (m_Received == m_Length)
            {
                FileComplete(sink);
            }
            break;
        }
        default:
            // Nothing was asked: whatever arrives is dropped.
            return m_Outcome;
        }
    }
    return m_Outcome;
}
} // namespace tsFileExchange
