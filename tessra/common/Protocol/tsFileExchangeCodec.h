#pragma once
// The station file exchange on the wire: the 18-byte announcement, the 10-byte request, the
// 6-byte message header (32-bit little-endian length, 16-bit big-endian type), the include
// lines of a library's main file, and the reader of a reply that takes the bytes in whatever
// chunks TCP hands them over. Names travel as Windows-1252; they come out as UTF-8.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsFileExchange
{
constexpr std::uint16_t AnnouncePort = 2405;
constexpr std::uint16_t DiscoveryPort = 24583;
constexpr std::uint16_t ServerPort = 3009;
constexpr std::size_t IdentitySize = 18;
constexpr std::size_t RequestSize = 10;
constexpr std::size_t HeaderSize = 6;

constexpr std::uint16_t TypeData = 0x0010;
constexpr std::uint16_t TypeName = 0x0020;
constexpr std::uint16_t TypeNotAvailable = 0x0040;
constexpr std::uint16_t TypeLibrary = 0x0050;

/// What a peer may announce before we allocate or write anything.
constexpr std::uint32_t MaxFileLength = 256u * 1024u * 1024u;
constexpr std::uint32_t MaxNameLength = 1024;
/// The count byte carries no more.
constexpr std::size_t MaxLibraryFiles = 255;

/// "RigcheckProbe", a zero byte, 0x30 0x09, 0x02 0x00.
const std::array<std::uint8_t, IdentitySize>& IdentityBlock();
/// Only a datagram that begins with the identity block is an announcement.
bool IsAnnouncement(std::span<const std::uint8_t> datagram);

enum class Request
{
    Library,
    CustomLib,
    Patchlist,
    Gdtf,
    Unknown,
};
std::array<std::uint8_t, RequestSize> EncodeRequest(Request request);
/// The bytes read so far (at most 10; the rest counts as zero), compared as a zero-ended text.
Request ParseRequest(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, HeaderSize> EncodeHeader(std::uint32_t length, std::uint16_t type);
/// A type on the wire (read big-endian) matches in either byte order.
bool TypeMatches(std::uint16_t wire, std::uint16_t type);

/// The quoted names of the "#include" lines of a main file (raw bytes, in file order): a line
/// counts when the text before its first '=' holds "#include"; the name is what lies between
/// the first double quote and the last one after it. CR and LF each end a line.
std::vector<std::string> ParseIncludes(std::string_view text);

/// The last component of a received name (either kind of separator); empty when that is
/// empty, made of dots only, or holds a zero byte: such a name is refused.
std::string PlainFileName(std::string_view name);

/// Where a reply reader stands; the numbers are the download states of the fetching side.
enum class State : int
{
    Idle = 0,
    ServerKnown = 1,
    Asking = 2,
    Connecting = 3,
    AwaitingShowFile = 4,
    AwaitingLibrary = 5,
    AwaitingName = 6,
    AwaitingCount = 7,
    AwaitingDataHeader = 8,
    AwaitingNameBytes = 9,
    Receiving = 10,
};

enum class Outcome
{
    Pending,      ///< more bytes are needed
    Done,         ///< the reply is complete
    NotAvailable, ///< the server has no such file or library
    Failed,       ///< see Fault()
};

enum class Fault
{
    None,
    UnexpectedType,
    LengthTooLarge,
    NameTooLong,
    BadName,
    Refused, ///< the receiver of the files gave up (a write failed)
};

/// Takes the files of a reply as they arrive; each call returns false to stop the reply.
class FileSink
{
public:
    virtual ~FileSink() = default;
    /// name: the plain file name in UTF-8; length: the announced size.
    virtual bool BeginFile(const std::string& name, std::uint32_t length) = 0;
    virtual bool FileData(std::span<const std::uint8_t> bytes) = 0;
    virtual bool EndFile() = 0;
};

/// Reads one reply. Headers and names are assembled across reads; file contents pass to the
/// sink as they come, so nothing of a peer's size is allocated here.
class ReplyReader
{
public:
    void StartShowFile();
    /// The library and the custom library are read alike.
    void StartLibrary();

    /// Consumes bytes until the reply ends; bytes after its end are left alone. Once the
    /// outcome is no longer Pending, further calls return it again.
    Outcome Feed(std::span<const std::uint8_t> bytes, FileSink& sink);

    State GetState() const { return m_State; }
    Outcome GetOutcome() const { return m_Outcome; }
    Fault GetFault() const { return m_Fault; }
    bool IsLibrary() const { return m_Library; }
    /// The name of the file received or being received last.
    const std::string& CurrentName() const { return m_Name; }
    int ExpectedFiles() const { return m_Expected; }
    int FilesDone() const { return m_Done; }

private:
    /// Collects up to want bytes into m_Pending; true once it holds them all.
    bool Collect(std::span<const std::uint8_t>& bytes, std::size_t want);
    Outcome Fail(Fault fault);
    Outcome OnHeader(std::uint32_t length, std::uint16_t type, FileSink& sink);
    Outcome FileComplete(FileSink& sink);

    State m_State = State::Idle;
    Outcome m_Outcome = Outcome::Pending;
    Fault m_Fault = Fault::None;
    bool m_Library = false;
    std::vector<std::uint8_t> m_Pending;
    std::string m_Name;
    std::uint32_t m_Length = 0;
    std::uint32_t m_Received = 0;
    int m_Expected = 0;
    int m_Done = 0;
};
} // namespace tsFileExchange
