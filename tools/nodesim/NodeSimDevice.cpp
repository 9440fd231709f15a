/*
 * Turns one request datagram into the replies a device would send and updates the state behind
 * them. Handle checks the framing, holds back settings until a password check has set
 * m_PasswordChecked, then branches on the low opcode byte; RDM requests go on to RdmReply once
 * their port is known to exist. Port blocks are stored at the same byte offsets as in the
 * datagrams, so they are copied without translation. The per-port vectors get their sizes together
 * in the constructor, so one checked port index is valid in each of them. Art-Net discovery runs
 * apart from Handle, through IsArtPoll and ArtPollReply.
 */
#include "NodeSimDevice.h"
#include "NodeSimOutput.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The maker's protocol: magic, version 1, opcode; big-endian.
constexpr std::array<std::uint8_t, 6> Framing{0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
// Six framing bytes and the two opcode bytes; Handle drops anything shorter, so it can read the
// opcode at 6 and 7 without a further check.
constexpr std::size_t Header = 8;
// Combined with the request's code to form the reply opcode: 0x8000 | 0x21 gives 0x8021, sent as
// 80 21.
constexpr std::uint16_t ReplyFlag = 0x8000;
// Takes the place of ReplyFlag instead of being added to it. An accepted password is answered with
// 0x4090 or 0x40A0, a refused one with 0x8090 or 0x80A0; in RDM replies the same bit means a
// refusal.
constexpr std::uint16_t AcceptedFlag = 0x4000;

constexpr std::uint8_t CodeTest = 0x01;
constexpr std::uint8_t CodeIdentify = 0x04;
constexpr std::uint8_t CodePoll = 0x10;
// The poll is answered under this opcode of its own, sent without ReplyFlag.
constexpr std::uint8_t CodePollAnswer = 0x11;
constexpr std::uint8_t CodePortStatus = 0x1F;
constexpr std::uint8_t CodeGlobal = 0x20;
constexpr std::uint8_t CodeConfig = 0x21;
constexpr std::uint8_t CodePortProgram = 0x30;
constexpr std::uint8_t CodePortSelect = 0x31;
constexpr std::uint8_t CodeSoftpatchWrite = 0x32;
constexpr std::uint8_t CodeSoftpatchRead = 0x33;
constexpr std::uint8_t CodePasswordCheck = 0x90;
constexpr std::uint8_t CodePasswordSet = 0xA0;
constexpr std::uint8_t CodeRdmMode = 0xB0;
constexpr std::uint8_t CodeRdmDiscovery = 0xB1;
constexpr std::uint8_t CodeRdmRequest = 0xB2;

// RDM: discovery table entries from 10, 8 bytes each (UID, lost-after count of 5 s, 0); the
// request's message from 10.
constexpr std::size_t RdmEntriesAt = 10;
constexpr std::size_t RdmEntry = 8;
constexpr std::uint8_t RdmLostAfter = 7;
constexpr std::size_t RdmMessageAt = 10;

// Configuration reply and global settings block.
constexpr std::size_t NameAt = 8;
constexpr std::size_t NameBytes = 16;
constexpr std::size_t FlagsAt = 25;
constexpr std::size_t LockAt = 34;
constexpr std::size_t BacklightAt = 35;
constexpr std::size_t VersionAt = 36;
constexpr std::size_t BacklightIntensityAt = 94;
constexpr std::size_t LedsIntensityAt = 95;
constexpr std::size_t LedAddressAt = 90;
constexpr std::size_t ModulesAt = 96;
constexpr std::size_t NodeReportAt = 108;
constexpr std::size_t NodeReportBytes = 64;
// Smallest global block that Handle accepts. The LED Address and the intensities lie beyond it, so
// each needs a length check of its own.
constexpr std::size_t GlobalSize = 90;
constexpr std::size_t ConfigSizeV2 = 96;
constexpr std::size_t ConfigSizeV3 = 222;

// Port blocks: port at 8, type at 9 (2 output); programming fills 6-159.
constexpr std::size_t PortAt = 8;
constexpr std::size_t BlockAt = 9;
// One past the last programmable byte; bytes 160-163 of a port block are left alone by
// programming.
constexpr std::size_t ProgrammedEnd = 160;
constexpr std::size_t SoftpatchDataAt = 10;

// Password requests: count at 9, 10000 at 10, 8 bytes at 14.
constexpr std::size_t PasswordSize = 22;
constexpr std::size_t PasswordCountAt = 9;
constexpr std::size_t PasswordAt = 14;
constexpr std::size_t PasswordBytes = 8;

// Connection test: clock at 28-35 comes back unchanged.
constexpr std::size_t TestMinSize = 36;

// Port status report: count at 8, entry i from 36 + 28 i (line, port, backup).
constexpr std::size_t StatusEntriesAt = 36;
// Entries are spaced by this size, so entry 1 starts at 36 + 28 = 64.
constexpr std::size_t StatusEntry = 28;

constexpr std::size_t PollAnswerSize = 64;

// Art-Net poll reply (little-endian opcode, big-endian rest).
constexpr std::size_t ArtPollReplySize = 239;
constexpr std::uint16_t ArtOpPoll = 0x2000;
constexpr std::uint16_t ArtOpPollReply = 0x2100;

// Holds std::string members and is therefore built at start-up; a static initialiser in another
// source file that calls Find could run before it is filled.
const NodeSimModel Models[] = {
    // key, long name, OEM code, generation, ports, version, LED Address, modules (A|B, D|C),
    // node report, port status reports
    {"tolva", "VEK Tessra nodetolva", 149, 2, 3, "V 2.10", false, 0, 0, "", true},
    {"ambry", "VEK Tessra nodeZel Ambry", 158, 3, 8, "3.04", false, 0, 0, "", true},
    {"kipvarro", "VEK Tessra nodeKip Varro", 256, 3, 24, "1.02", false, 0x12, 0x20, "41.5 C",
     false},
    {"wrenlet", "VEK Tessra Wrenlet", 157, 2, 2, "2.01", true, 0, 0, "", true},
    {"playvaultzel", "playVaultZel", 147, 3, 4, "1.10", false, 0, 0, "", true},
};

// Writes no terminator and does not check p: the caller passes a zero-filled buffer with room for
// max bytes from at. A shorter text ends in the zeros already there, while one of max bytes fills
// the field completely.
void PutText(std::vector<std::uint8_t>& p, std::size_t at, const std::string& text, std::size_t max)
{
    const std::size_t n = std::min(text.size(), max);
    std::copy_n(text.begin(), n, p.begin() + static_cast<std::ptrdiff_t>(at));
}

// Stops at the first zero byte, after max bytes or at the end of the datagram, whichever comes
// first, so a name that fills its 16 bytes needs no terminator.
std::string TextOf(std::span<const std::uint8_t> d, std::size_t at, std::size_t max)
{
    std::string text;
    for (std::size_t i = at; i < d.size() && i < at + max && d[i] != 0; ++i)
    {
        text.push_back(static_cast<char>(d[i]));
    }
    return text;
}
} // namespace

// The match is exact and case-sensitive. The pointer refers to the static table, so the caller
// must not free it.
const NodeSimModel* NodeSimModel::Find(const std::string& key)
{
    for (const NodeSimModel& m : Models)
    {
        if (m.key == key)
        {
            return &m;
        }
    }
    return nullptr;
}

// Copies the model, so the argument need not outlive the device. The name is cut to the 16 bytes
// its protocol field holds.
NodeSimDevice::NodeSimDevice(const NodeSimModel& model, unsigned id, const std::string& name)
    : m_Model(model), m_Id(id), m_Name(name.substr(0, NameBytes))
{
    // A negative port count becomes zero ports. The four vectors sized from here on must stay
    // equally long, because a port index checked against m_PortBlocks is also used in the others.
    m_PortBlocks.resize(static_cast<std::size_t>(std::max(0, model.ports)));
    for (auto& block : m_PortBlocks)
    {
        block.fill(0);
        block[BlockAt] = 2; // output
        block[BlockAt + 1] = 1;
    }
    m_LineStatus.assign(m_PortBlocks.size(), 2);
    m_Rdm.resize(m_PortBlocks.size());
    m_RdmModes.assign(m_PortBlocks.size(), 0);
    m_RdmDiscoveries.assign(m_PortBlocks.size(), 0);
    // Other generations neither send nor accept the intensities, so their getters give 0 instead
    // of the default 3.
    if (model.generation != 3)
    {
        m_BacklightIntensity = m_LedsIntensity = 0;
    }
}

// The array is indexed by datagram offset, with the type at 9, and bytes 0-8 stay zero. A port
// outside the range, negative ones included, makes at() throw std::out_of_range.
const std::array<std::uint8_t, NodeSimDevice::PortBlockSize>& NodeSimDevice::PortBlock(int port) const
{
    return m_PortBlocks.at(static_cast<std::size_t>(port));
}

// Looks the block up with find instead of operator[], so that reading adds no entry and StateText
// goes on listing written blocks only.
std::vector<std::uint8_t> NodeSimDevice::SoftpatchBlock(int port, int block) const
{
    const auto at = m_Softpatch.find({port, block});
    return at == m_Softpatch.end() ? std::vector<std::uint8_t>(SoftpatchData, 0) : at->second;
}

// A port the device lacks is ignored. The status is kept as an int but goes out as one byte in the
// port status report.
void NodeSimDevice::SetLineStatus(int port, int status)
{
    if (port >= 0 && static_cast<std::size_t>(port) < m_LineStatus.size())
    {
        m_LineStatus[static_cast<std::size_t>(port)] = status;
    }
}

// Returns a zero-filled buffer with framing and opcode in place, so callers set only the bytes
// that differ from zero. The size is raised to at least 8 to make room for the header.
std::vector<std::uint8_t> NodeSimDevice::Reply(std::uint16_t opcode, std::size_t size) const
{
    std::vector<std::uint8_t> p(std::max(size, Header), 0);
    std::copy(Framing.begin(), Framing.end(), p.begin());
    p[6] = static_cast<std::uint8_t>(opcode >> 8);
    p[7] = static_cast<std::uint8_t>(opcode);
    return p;
}

// Picks the 222-byte form for a third-generation model or one with an LED Address, and 96 bytes
// otherwise. The wrenlet is of generation 2 but gets the long form, flags 0x03 and its version
// text because ledAddress is set.
std::vector<std::uint8_t> NodeSimDevice::ConfigReply() const
{
    const bool third = m_Model.generation == 3;
    const bool led = m_Model.ledAddress;
    auto p = Reply(ReplyFlag | CodeConfig, third || led ? ConfigSizeV3 : ConfigSizeV2);
    PutText(p, NameAt, m_Name, NameBytes);
    p[FlagsAt] = third || led ? 0x03 : 0x02; // generation 3, RDM capable
    p[LockAt] = static_cast<std::uint8_t>(m_Lock);
    p[BacklightAt] = static_cast<std::uint8_t>(m_Backlight);
    if (third)
    {
        // At most 40 bytes from 36, which ends at 75 and stays clear of the LED Address at 90.
        PutText(p, VersionAt, m_Model.version, 40);
        p[BacklightIntensityAt] = static_cast<std::uint8_t>(m_BacklightIntensity);
        p[LedsIntensityAt] = static_cast<std::uint8_t>(m_LedsIntensity);
        p[ModulesAt] = m_Model.moduleFront;
        p[ModulesAt + 1] = m_Model.moduleBack;
    }
    if (led)
    {
        PutText(p, VersionAt, m_Model.version, 40);
        for (std::size_t i = 0; i < 4; ++i)
        {
            // Most significant byte first: 0x01020304 is written as 01 02 03 04 to bytes 90-93,
            // the order in which Handle reads it back.
            p[LedAddressAt + i] = static_cast<std::uint8_t>(m_LedAddress >> (24 - 8 * i));
        }
    }
    return p;
}

// Must hold before d[PortAt] is used as an index. Ports count from 0, so a two-port model takes 0
// and 1 and refuses 2.
bool NodeSimDevice::PortInRange(std::span<const std::uint8_t> d) const
{
    return d.size() > PortAt && d[PortAt] < m_PortBlocks.size();
}

// Returns an empty list wherever a request is dropped: wrong framing, too short, unknown code, a
// port the device lacks or a setting before the password. Counters for programmed settings rise
// only after these checks, so a dropped request leaves them unchanged.
std::vector<std::vector<std::uint8_t>> NodeSimDevice::Handle(std::span<const std::uint8_t> d)
{
    if (d.size() < Header || !std::equal(Framing.begin(), Framing.end(), d.begin()))
    {
        return {};
    }
    const std::uint8_t code = d[7];
    std::vector<std::vector<std::uint8_t>> out;
    // The device takes settings only after the access password was accepted; anything else
    // it drops unanswered, so a program that skips the check times out instead of passing.
    if ((code == CodeGlobal || code == CodePortProgram || code == CodeSoftpatchWrite) &&
        !m_PasswordChecked)
    {
        ++m_RefusedWrites;
        return out;
    }
    switch (code)
    {
    case CodePoll:
    {
        auto p = Reply(CodePollAnswer, PollAnswerSize);
        PutText(p, NameAt, m_Name, NameBytes);
        out.push_back(std::move(p));
        break;
    }
    case CodeConfig:
        out.push_back(ConfigReply());
        break;
    case CodeGlobal:
        // A short block is dropped whole, before any member changes, and gets no reply.
        if (d.size() < GlobalSize)
        {
            break;
        }
        m_Name = TextOf(d, NameAt, NameBytes);
        // A value outside 1-2 keeps the old lock state, and the rest of the block is still applied
        // and acknowledged; the backlight below does the same for values outside 1-6.
        if (d[LockAt] == 1 || d[LockAt] == 2)
        {
            m_Lock = d[LockAt];
        }
        if (d[BacklightAt] >= 1 && d[BacklightAt] <= 6)
        {
            m_Backlight = d[BacklightAt];
        }
        // Needs at least 96 bytes, since the higher of the two offsets is 95. Unlike lock and
        // backlight, these values are clamped: 0 becomes 1 and 9 becomes 5.
        if (m_Model.generation == 3 && d.size() > LedsIntensityAt)
        {
            m_BacklightIntensity = std::clamp<int>(d[BacklightIntensityAt], 1, 5);
            m_LedsIntensity = std::clamp<int>(d[LedsIntensityAt], 1, 5);
        }
        if (m_Model.ledAddress && d.size() >= LedAddressAt + 4)
        {
            // The casts to 32 bits come before the shifts because a byte promoted to int and
            // shifted by 24 could run into the sign bit.
            m_LedAddress = (std::uint32_t{d[LedAddressAt]} << 24) |
                           (std::uint32_t{d[LedAddressAt + 1]} << 16) |
                           (std::uint32_t{d[LedAddressAt + 2]} << 8) | d[LedAddressAt + 3];
        }
        ++m_GlobalWrites;
        out.push_back(Reply(ReplyFlag | CodeGlobal, 10));
        break;
    case CodePortProgram:
        // Records are as long as their port type needs: a disabled port sends its type
        // alone, an input a few bytes, an output the whole block.
        if (d.size() <= BlockAt || !PortInRange(d))
        {
            break;
        }
        {
            auto& block = m_PortBlocks[d[PortAt]];
            const std::size_t end = std::min(d.size(), ProgrammedEnd);
            // Clears the old record first, since a shorter one would otherwise keep its tail. A
            // disabled port's 10-byte datagram sets byte 9 and leaves 10-159 zero.
            std::fill(block.begin() + BlockAt, block.begin() + ProgrammedEnd, 0);
            std::copy(d.begin() + BlockAt, d.begin() + static_cast<std::ptrdiff_t>(end),
                      block.begin() + BlockAt);
            ++m_PortWrites;
            auto p = Reply(ReplyFlag | CodePortProgram, 10);
            p[PortAt] = d[PortAt];
            out.push_back(std::move(p));
        }
        break;
    case CodePortSelect:
        if (!PortInRange(d))
        {
            break;
        }
        {
            auto p = Reply(ReplyFlag | CodePortSelect, PortBlockSize);
            const auto& block = m_PortBlocks[d[PortAt]];
            // Copies from the type at 9 to the end at 163, so it also returns the last four bytes,
            // which programming does not reach.
            std::copy(block.begin() + BlockAt, block.end(), p.begin() + BlockAt);
            p[PortAt] = d[PortAt];
            out.push_back(std::move(p));
        }
        break;
    case CodeSoftpatchRead:
    case CodeSoftpatchWrite:
        // The length check guarantees the full 512 data bytes from 10 to 521. A read request has
        // to be 522 bytes long as well, though its data is not used.
        if (d.size() < SoftpatchSize || !PortInRange(d))
        {
            break;
        }
        {
            const int port = d[PortAt];
            const int block = d[BlockAt];
            if (code == CodeSoftpatchWrite)
            {
                // Creates the block on its first write and replaces it whole on later ones. The
                // key is the port and the block number from byte 9, which may be any value from 0
                // to 255.
                m_Softpatch[{port, block}].assign(d.begin() + SoftpatchDataAt,
                                                  d.begin() + SoftpatchSize);
                ++m_SoftpatchWrites;
                auto p = Reply(ReplyFlag | CodeSoftpatchWrite, 10);
                p[PortAt] = d[PortAt];
                p[BlockAt] = d[BlockAt];
                out.push_back(std::move(p));
                break;
            }
            auto p = Reply(ReplyFlag | CodeSoftpatchRead, SoftpatchSize);
            p[PortAt] = d[PortAt];
            p[BlockAt] = d[BlockAt];
            const auto data = SoftpatchBlock(port, block);
            std::copy(data.begin(), data.end(), p.begin() + SoftpatchDataAt);
            out.push_back(std::move(p));
        }
        break;
    case CodePasswordCheck:
    case CodePasswordSet:
    {
        if (d.size() < PasswordSize)
        {
            break;
        }
        // Limits the count to the field, so that with the 22-byte minimum the text ends inside the
        // datagram. A count of 5 takes bytes 14-18, and 200 is treated as 8.
        const std::size_t count = std::min<std::size_t>(d[PasswordCountAt], PasswordBytes);
        const std::string text(d.begin() + PasswordAt,
                               d.begin() + static_cast<std::ptrdiff_t>(PasswordAt + count));
        bool accepted = false;
        if (code == CodePasswordCheck)
        {
            accepted = text == m_Password;
            // A wrong password also withdraws an earlier acceptance, so settings are dropped again
            // until a check succeeds.
            m_PasswordChecked = accepted;
            m_RefusedPasswords += accepted ? 0 : 1;
        }
        else if (m_PasswordChecked)
        {
            // A new password only after the old one was accepted; the new one must be
            // checked again before the next settings.
            m_Password = text;
            // Without this reset, settings would go on being taken on the strength of the old
            // password. A change asked for before any accepted check falls past this branch: it is
            // answered as refused and m_RefusedPasswords does not count it.
            m_PasswordChecked = false;
            accepted = true;
            ++m_PasswordChanges;
        }
        out.push_back(Reply(static_cast<std::uint16_t>((accepted ? AcceptedFlag : ReplyFlag) | code), 10));
        break;
    }
    case CodePortStatus:
    {
        // Models without port status reports stay silent, so the sender sees a timeout and not an
        // empty report.
        if (!m_Model.portStatus)
        {
            break;
        }
        const std::size_t n = m_PortBlocks.size();
        // Sized by the number of ports: two ports give 36 + 56 = 92 bytes. The third byte of each
        // entry, the backup, stays zero.
        auto p = Reply(ReplyFlag | CodePortStatus, StatusEntriesAt + StatusEntry * n);
        p[8] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t base = StatusEntriesAt + StatusEntry * i;
            p[base] = static_cast<std::uint8_t>(m_LineStatus[i]);
            p[base + 1] = static_cast<std::uint8_t>(i);
        }
        out.push_back(std::move(p));
        break;
    }
    case CodeTest:
        if (d.size() >= TestMinSize)
        {
            // Echoes the whole datagram at whatever length it came and changes only the opcode, to
            // 0x8001, so the sender finds its own clock bytes again.
            std::vector<std::uint8_t> p(d.begin(), d.end());
            p[6] = 0x80;
            p[7] = CodeTest;
            out.push_back(std::move(p));
        }
        break;
    case CodeIdentify:
        // Counted but not answered; Identifies() is how a caller learns that the request arrived.
        ++m_Identifies;
        break;
    case NodeSimOutput::Code:
        // Only an output port sends anything to report.
        if (d.size() >= NodeSimOutput::RequestSize && PortInRange(d) &&
            m_PortBlocks[d[PortAt]][BlockAt] == 2)
        {
            ++m_OutputRequests;
            out.push_back(NodeSimOutput::Report(d[PortAt], 0));
        }
        break;
    case CodeRdmMode:
    case CodeRdmDiscovery:
    case CodeRdmRequest:
        // RdmReply indexes the port vectors without a check of its own, so this one has to come
        // first. RDM requests need no accepted password.
        if (PortInRange(d))
        {
            out.push_back(RdmReply(d));
        }
        break;
    default:
        break;
    }
    return out;
}

// Appends to the port's list, so a second call continues the numbering: after three responders the
// next is number 4. A port out of range or a count of zero or less adds nothing.
void NodeSimDevice::AddRdmResponders(int port, int count)
{
    if (port < 0 || static_cast<std::size_t>(port) >= m_Rdm.size())
    {
        return;
    }
    auto& list = m_Rdm[static_cast<std::size_t>(port)];
    for (int i = 0; i < count; ++i)
    {
        const auto number = static_cast<unsigned>(list.size() + 1);
        // ID 5, port 0 and number 1 give 7FF0-05000001. Only the low byte of the ID fits, so IDs 1
        // and 257 would produce the same UIDs.
        const NodeSimRdmResponder::Uid uid{0x7F,
                                           0xF0,
                                           static_cast<std::uint8_t>(m_Id),
                                           static_cast<std::uint8_t>(port),
                                           static_cast<std::uint8_t>(number >> 8),
                                           static_cast<std::uint8_t>(number)};
        char label[32];
        // The label counts ports from 1 while the UID carries them from 0, so port 0 of device 5
        // starts with "Sim 5.1.1".
        std::snprintf(label, sizeof label, "Sim %u.%d.%u", m_Id, port + 1, number);
        list.emplace_back(uid, label);
    }
}

// Changes the type byte alone and keeps the rest of the block. Being a direct change, it needs no
// password and does not raise m_PortWrites.
void NodeSimDevice::SetPortType(int port, std::uint8_t type)
{
    if (port >= 0 && static_cast<std::size_t>(port) < m_PortBlocks.size())
    {
        m_PortBlocks[static_cast<std::size_t>(port)][BlockAt] = type;
    }
}

// Sets type, mode and universe directly, without password or write count, and leaves the other
// bytes of the block as they were. Code 0x0301 is stored as 03 at 12 and 01 at 13.
void NodeSimDevice::SetPortOutput(int port, std::uint16_t universeCode)
{
    if (port >= 0 && static_cast<std::size_t>(port) < m_PortBlocks.size())
    {
        auto& block = m_PortBlocks[static_cast<std::size_t>(port)];
        block[BlockAt] = 2;
        block[BlockAt + 2] = 2; // Single
        block[BlockAt + 3] = static_cast<std::uint8_t>(universeCode >> 8);
        block[BlockAt + 4] = static_cast<std::uint8_t>(universeCode & 0xFF);
    }
}

void NodeSimDevice::SetOutputUniverse(int sacnUniverse)
{
    for (std::size_t port = 0; port < m_PortBlocks.size(); ++port)
    {
        if (m_PortBlocks[port][BlockAt] == 2)
        {
            // sACN codes start at 768 = 0x0300, so universe 1 becomes 0x0301. The highest, 63999,
            // gives 64767 and still fits 16 bits.
            SetPortOutput(static_cast<int>(port), static_cast<std::uint16_t>(768 + sacnUniverse));
        }
    }
}

// The list itself stays in place, as m_Rdm is sized only in the constructor, but references to its
// elements can become invalid when AddRdmResponders makes it grow. A bad port throws
// std::out_of_range.
std::vector<NodeSimRdmResponder>& NodeSimDevice::RdmResponders(int port)
{
    return m_Rdm.at(static_cast<std::size_t>(port));
}

int NodeSimDevice::RdmMode(int port) const
{
    return m_RdmModes.at(static_cast<std::size_t>(port));
}

// Expects a datagram whose port Handle has already checked. The reply has the fixed size of its
// kind and names the port at 8, whether or not there is anything to report.
std::vector<std::uint8_t> NodeSimDevice::RdmReply(std::span<const std::uint8_t> d)
{
    const std::uint8_t code = d[7];
    const std::size_t port = d[PortAt];
    const std::size_t size = code == CodeRdmMode       ? RdmModeSize
                             : code == CodeRdmDiscovery ? RdmDiscoverySize
                                                        : RdmRequestSize;
    // Comes before any counter or mode is touched, so refused requests leave no trace in
    // StateText.
    if (m_RdmRefused)
    {
        auto p = Reply(static_cast<std::uint16_t>(AcceptedFlag | code), size);
        p[PortAt] = static_cast<std::uint8_t>(port);
        return p;
    }
    auto p = Reply(static_cast<std::uint16_t>(ReplyFlag | code), size);
    p[PortAt] = static_cast<std::uint8_t>(port);
    auto& responders = m_Rdm[port];
    if (code == CodeRdmMode)
    {
        ++m_RdmModeRequests;
        // A request that ends before the mode byte counts as mode 0, which turns RDM off for the
        // port. The reply repeats the stored mode.
        m_RdmModes[port] = d.size() > BlockAt ? d[BlockAt] : 0;
        p[BlockAt] = static_cast<std::uint8_t>(m_RdmModes[port]);
    }
    else if (code == CodeRdmDiscovery)
    {
        ++m_RdmDiscoveries[port];
        // A port with RDM off has found nothing.
        const std::size_t fits = (RdmDiscoverySize - RdmEntriesAt) / RdmEntry;
        const std::size_t n = m_RdmModes[port] == 0 ? 0 : std::min(responders.size(), fits);
        p[BlockAt] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto& uid = responders[i].GetUid();
            std::copy(uid.begin(), uid.end(), p.begin() + static_cast<std::ptrdiff_t>(RdmEntriesAt + RdmEntry * i));
            // Follows the six UID bytes: entry 0 has it at 16, entry 1 at 24. Seven counts of 5 s
            // stand for 35 s.
            p[RdmEntriesAt + RdmEntry * i + 6] = RdmLostAfter;
        }
    }
    else
    {
        ++m_RdmRequests;
        p[BlockAt] = d.size() > BlockAt ? d[BlockAt] : 0;
        // The std::min keeps the start within the datagram, because subspan must not begin past
        // its end; a short request gives an empty message.
        const auto request = d.subspan(std::min(d.size(), RdmMessageAt));
        for (NodeSimRdmResponder& responder : responders)
        {
            // Responders are asked in list order and the first answer ends the search, so those
            // behind it do not see the request. An answer must fit the 260 bytes from 10 to 269.
            // With no answer the reply still goes out, its message bytes zero.
            if (const auto answer = responder.Answer(request))
            {
                std::copy(answer->begin(), answer->end(), p.begin() + RdmMessageAt);
                break;
            }
        }
    }
    return p;
}

// Compares eight bytes, so the zero after "Art-Net" has to match too. The opcode is little-endian:
// 00 20 at bytes 8 and 9 reads as 0x2000.
bool NodeSimDevice::IsArtPoll(std::span<const std::uint8_t> d)
{
    static const char Id[] = "Art-Net";
    if (d.size() < 14 || !std::equal(Id, Id + 8, d.begin()))
    {
        return false;
    }
    return (d[8] | (d[9] << 8)) == ArtOpPoll;
}

std::vector<std::uint8_t> NodeSimDevice::ArtPollReply(std::uint32_t ownAddress) const
{
    std::vector<std::uint8_t> p(ArtPollReplySize, 0);
    const std::string id = "Art-Net";
    // Copies seven characters; the zero that must follow them at byte 7 comes from the fill.
    std::copy(id.begin(), id.end(), p.begin());
    p[8] = ArtOpPollReply & 0xFF;
    p[9] = ArtOpPollReply >> 8;
    for (int i = 0; i < 4; ++i)
    {
        p[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ownAddress >> (24 - 8 * i));
    }
    p[14] = 0x36; // port 6454, low byte first
    p[15] = 0x19;
    p[20] = static_cast<std::uint8_t>(m_Model.oemCode >> 8);
    p[21] = static_cast<std::uint8_t>(m_Model.oemCode);
    PutText(p, 26, m_Name, 17);
    char longName[64];
    std::snprintf(longName, sizeof longName, "%s ID:%u", m_Model.longName.c_str(), m_Id);
    // Ends at byte 106 at the latest, which leaves 107 as a zero terminator before the node report
    // at 108.
    PutText(p, 44, longName, 63);
    PutText(p, NodeReportAt, m_Model.nodeReport, NodeReportBytes - 1);
    // One Art-Net poll reply describes at most four ports, so a 24-port model states 4 here.
    p[173] = static_cast<std::uint8_t>(std::min<std::size_t>(m_PortBlocks.size(), 4));
    // MAC 02:00:C6:12:hh:ll (locally administered, from the address)
    p[201] = 0x02;
    p[203] = 0xC6;
    p[204] = 0x12;
    // Only the low 16 bits of the address go in, so devices whose addresses agree in those bits
    // share a MAC.
    p[205] = static_cast<std::uint8_t>(ownAddress >> 8);
    p[206] = static_cast<std::uint8_t>(ownAddress);
    return p;
}

// Each item ends with a newline, and ports are numbered from 0 but responders from 1, as in their
// UIDs. A reader that looks up the keys depends on their spelling.
std::string NodeSimDevice::StateText() const
{
    std::string s = "name=" + m_Name + "\nlock=" + std::to_string(m_Lock) +
                    "\nbacklight=" + std::to_string(m_Backlight) +
                    "\nglobalWrites=" + std::to_string(m_GlobalWrites) +
                    "\nportWrites=" + std::to_string(m_PortWrites) +
                    "\nrefusedWrites=" + std::to_string(m_RefusedWrites) +
                    "\npasswordChanges=" + std::to_string(m_PasswordChanges) +
                    "\nrefusedPasswords=" + std::to_string(m_RefusedPasswords) +
                    "\nledAddress=" + std::to_string(m_LedAddress) +
                    "\nports=" + std::to_string(m_PortBlocks.size()) +
                    "\nrdmModeRequests=" + std::to_string(m_RdmModeRequests) +
                    "\nrdmRequests=" + std::to_string(m_RdmRequests) +
                    "\noutputRequests=" + std::to_string(m_OutputRequests) + "\n";
    for (std::size_t i = 0; i < m_Rdm.size(); ++i)
    {
        const std::string n = std::to_string(i);
        s += "rdmMode" + n + "=" + std::to_string(m_RdmModes[i]) + "\nrdmDiscoveries" + n + "=" +
             std::to_string(m_RdmDiscoveries[i]) + "\n";
        for (std::size_t k = 0; k < m_Rdm[i].size(); ++k)
        {
            const NodeSimRdmResponder& r = m_Rdm[i][k];
            s += "rdm" + n + "." + std::to_string(k + 1) + "=" + std::to_string(r.Gets()) + "," +
                 std::to_string(r.Sets()) + "," + r.Label() + "\n";
        }
    }
    for (std::size_t i = 0; i < m_PortBlocks.size(); ++i)
    {
        s += "port" + std::to_string(i) + "=";
        char hex[3];
        // Writes bytes 9-163 as 310 hex digits, so the first pair is the port type. The buffer of
        // three holds two digits and the terminator.
        for (std::size_t b = BlockAt; b < PortBlockSize; ++b)
        {
            std::snprintf(hex, sizeof hex, "%02X", m_PortBlocks[i][b]);
            s += hex;
        }
        s += "\n";
    }
    // Only the blocks written so far, as hex, so that a test can decode what arrived.
    s += "softpatchWrites=" + std::to_string(m_SoftpatchWrites) + "\n";
    // The map sorts by port and then block, so the lines come in the same order however the writes
    // arrived.
    for (const auto& [at, data] : m_Softpatch)
    {
        s += "softpatch" + std::to_string(at.first) + "." + std::to_string(at.second) + "=";
        char hex[3];
        for (const std::uint8_t b : data)
        {
            std::snprintf(hex, sizeof hex, "%02X", b);
            s += hex;
        }
        s += "\n";
    }
    return s;
}
