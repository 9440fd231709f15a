/*
 * Simulates the switch from datagram to datagram: Handle checks the framing, picks a case by the
 * opcode's low byte and returns the replies, possibly none. Port entries and the Dov's table live
 * in one buffer laid out like the settings packet, so a settings write is nearly a plain copy and
 * ConfigReply reads back from the same offsets. The name is kept apart in m_Name and put into the
 * replies. Password and merge requests go to the embedded NodeSimDevice, whose answer to a
 * password check decides whether settings are accepted. StateText and Restore carry name, entries
 * and table from one run to the next.
 */
#include "NodeSimSwitch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr std::array<std::uint8_t, 6> SwitchFraming{0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
// Six framing bytes and the opcode, high byte first, at 6 and 7.
constexpr std::size_t SwitchHeader = 8;
// Set in the opcode of a reply: request 0x41 is answered with 0x8041. The report has an opcode of
// its own and goes without the flag.
constexpr std::uint16_t SwitchReplyFlag = 0x8000;
constexpr std::uint8_t SwPoll = 0x10;
constexpr std::uint8_t SwReport = 0x11;
constexpr std::uint8_t SwSettings = 0x40;
constexpr std::uint8_t SwConfig = 0x41;
constexpr std::uint8_t SwCableTest = 0x42;
constexpr std::uint8_t SwPasswordCheck = 0x90;
constexpr std::uint8_t SwPasswordSet = 0xA0;
constexpr std::size_t SwNameAt = 8;
constexpr std::size_t SwNameBytes = 16;
constexpr std::size_t SwTagAt = 26;
constexpr std::size_t SwIdAt = 41;
constexpr std::size_t SwCountAt = 43;
constexpr std::size_t SwLinksAt = 44;
constexpr std::size_t SwLoopsAt = 52;
constexpr std::size_t SwReportSize = 64;
// Pim and Tamo: 450-byte settings, entries from 64, version at 32.
constexpr std::size_t V2Size = 450;
constexpr std::size_t V2EntriesAt = 64;
constexpr std::size_t V2VersionAt = 32;
constexpr std::size_t V2ControlVlanAt = 30;
// Dov: 1438-byte settings, entries from 26, the pass table from 154; the reply ends at 410.
constexpr std::size_t DovSize = 1438;
constexpr std::size_t DovEntriesAt = 26;
constexpr std::size_t DovTableAt = 154;
// The Dov's reply stops right after the pass table: 154 + 256 = 410.
constexpr std::size_t DovReplySize = 410;
constexpr std::size_t EntryBytes = 16;

// Writes two lowercase digits for each byte without separators, the form Restore reads back in
// pairs.
std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    char two[3];
    for (std::uint8_t b : bytes)
    {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}
} // namespace

// Leaves kind untouched when the key is unknown, so the caller must look at the result first.
bool NodeSimSwitch::KindOf(const std::string& key, Kind& kind)
{
    if (key == "pim")
    {
        kind = Kind::Pim;
    }
    else if (key == "tamo")
    {
        kind = Kind::Tamo;
    }
    else if (key == "dov")
    {
        kind = Kind::Dov;
    }
    else
    {
        return false;
    }
    return true;
}

// m_MergeModel has to stay declared before m_Merges in the class: members are initialised in that
// order, and m_Merges is built from the model.
NodeSimSwitch::NodeSimSwitch(Kind kind, unsigned id, const std::string& name,
                             const std::string& version)
    : m_Kind(kind), m_Id(id), m_Name(name.substr(0, SwNameBytes)), m_Version(version),
      m_MergeModel{"merge", "", 0, kind == Kind::Dov ? 2 : 3, 4, version, false, 0, 0, "", true},
      m_Merges(m_MergeModel, id, name)
{
    // The buffer gets its final size here. Handle compares settings packets with this size and the
    // fixed offsets rely on it, so it must not change later.
    m_Settings.assign(kind == Kind::Dov ? DovSize : V2Size, 0);
    for (int i = 0; i < Ports; ++i)
    {
        const std::size_t at = EntryAt(i);
        if (m_Kind == Kind::Dov)
        {
            m_Settings[at] = 1; // Normal, no filter
        }
        else
        {
            m_Settings[at + 2] = 1; // Normal, VLAN 1, Auto
            m_Settings[at + 4] = 1;
        }
    }
    if (m_Kind == Kind::Dov)
    {
        // The table starts with every bit set.
        std::fill(m_Settings.begin() + DovTableAt, m_Settings.begin() + DovTableAt + 256,
                  std::uint8_t{0xFF});
    }
    else
    {
        m_Settings[26] = 1; // unlocked
        m_Settings[28] = 1; // backlight always on
        m_Settings[V2ControlVlanAt] = 1;
    }
}

// The port counts from 0 and is not checked. Port index 2 starts at 64 + 32 = 96 on a Pim or Tamo
// and at 26 + 32 = 58 on a Dov. The Dov's eight entries end at 154, exactly where its table
// begins.
std::size_t NodeSimSwitch::EntryAt(int port) const
{
    return (m_Kind == Kind::Dov ? DovEntriesAt : V2EntriesAt) +
           EntryBytes * static_cast<std::size_t>(port);
}

// A Dov has merges whatever its version. For the others the digits of the version are joined and
// compared as a number: "2.11" becomes 211 and passes, "2.10" becomes 210 and does not. A version
// without digits counts as having none. Taking six digits at most keeps std::stoi from
// overflowing.
bool NodeSimSwitch::HasMerges() const
{
    if (m_Kind == Kind::Dov)
    {
        return true;
    }
    std::string digits;
    for (char c : m_Version)
    {
        if (c >= '0' && c <= '9')
        {
            digits += c;
        }
    }
    return !digits.empty() && std::stoi(digits.substr(0, 6)) >= 211;
}

std::vector<std::uint8_t> NodeSimSwitch::Entry(int port) const
{
    const std::size_t at = EntryAt(port);
    return std::vector<std::uint8_t>(m_Settings.begin() + static_cast<std::ptrdiff_t>(at),
                                     m_Settings.begin() + static_cast<std::ptrdiff_t>(at + EntryBytes));
}

std::vector<std::uint8_t> NodeSimSwitch::Table() const
{
    if (m_Kind != Kind::Dov)
    {
        return {};
    }
    return std::vector<std::uint8_t>(m_Settings.begin() + DovTableAt,
                                     m_Settings.begin() + DovTableAt + 256);
}

// Everything after the header is zero, so callers fill in only the fields that carry a value. A
// size below 8 is raised to hold the header.
std::vector<std::uint8_t> NodeSimSwitch::Reply(std::uint16_t opcode, std::size_t size) const
{
    std::vector<std::uint8_t> p(std::max(size, SwitchHeader), 0);
    std::copy(SwitchFraming.begin(), SwitchFraming.end(), p.begin());
    p[6] = static_cast<std::uint8_t>(opcode >> 8);
    p[7] = static_cast<std::uint8_t>(opcode);
    return p;
}

std::vector<std::uint8_t> NodeSimSwitch::Report() const
{
    auto p = Reply(SwReport, SwReportSize);
    // The copy has no bound of its own. It relies on the constructor, Handle and Restore each
    // cutting the name to 16 bytes.
    std::copy(m_Name.begin(), m_Name.end(), p.begin() + SwNameAt);
    const std::string tag = m_Kind == Kind::Pim ? "SwitchPim" : (m_Kind == Kind::Tamo ? "SwitchTamo" : "SwitchDov");
    std::copy(tag.begin(), tag.end(), p.begin() + SwTagAt);
    // The identifier: the ID's decimal digits read as hexadecimal ("%04X" gives them back).
    unsigned identifier = 0;
    // ID 1234 becomes 0x1234 and goes out low byte first as 0x34, 0x12. Only the last four decimal
    // digits count, so 12345 is sent as 0x2345 and the value fits into two bytes.
    for (char c : std::to_string(m_Id % 10000))
    {
        identifier = identifier * 16 + static_cast<unsigned>(c - '0');
    }
    p[SwIdAt] = static_cast<std::uint8_t>(identifier & 0xFF);
    p[SwIdAt + 1] = static_cast<std::uint8_t>(identifier >> 8);
    p[SwCountAt] = Ports;
    std::copy(m_Links.begin(), m_Links.end(), p.begin() + SwLinksAt);
    if (m_Kind == Kind::Dov)
    {
        // Four words, low byte first, fill offsets 52 to 59 of the 64-byte report.
        for (std::size_t i = 0; i < m_Loops.size(); ++i)
        {
            p[SwLoopsAt + 2 * i] = static_cast<std::uint8_t>(m_Loops[i] & 0xFF);
            p[SwLoopsAt + 2 * i + 1] = static_cast<std::uint8_t>(m_Loops[i] >> 8);
        }
    }
    return p;
}

// Pim and Tamo return the full 450 bytes, the Dov only the first 410 of its 1438.
std::vector<std::uint8_t> NodeSimSwitch::ConfigReply() const
{
    auto p = Reply(SwitchReplyFlag | SwConfig, m_Kind == Kind::Dov ? DovReplySize : V2Size);
    std::copy(m_Settings.begin() + SwitchHeader, m_Settings.begin() + static_cast<std::ptrdiff_t>(p.size()),
              p.begin() + SwitchHeader);
    // The name field in m_Settings is not kept up to date, so whatever was copied from there is
    // cleared before m_Name goes in.
    std::fill(p.begin() + SwNameAt, p.begin() + SwNameAt + SwNameBytes, std::uint8_t{0});
    std::copy(m_Name.begin(), m_Name.end(), p.begin() + SwNameAt);
    if (m_Kind != Kind::Dov)
    {
        // The version takes the place of the stored bytes 32 to 63. It is cut to 31 characters, so
        // at least one zero byte ends it.
        std::fill(p.begin() + V2VersionAt, p.begin() + V2EntriesAt, std::uint8_t{0});
        std::copy(m_Version.begin(), m_Version.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(m_Version.size(), 31)),
                  p.begin() + V2VersionAt);
        p[V2ControlVlanAt] = m_Settings[V2ControlVlanAt];
    }
    return p;
}

std::vector<std::vector<std::uint8_t>> NodeSimSwitch::Handle(std::span<const std::uint8_t> d)
{
    // The size check comes first because std::equal reads six bytes of the datagram, and the
    // opcode is read right after.
    if (d.size() < SwitchHeader || !std::equal(SwitchFraming.begin(), SwitchFraming.end(), d.begin()))
    {
        return {};
    }
    const std::uint8_t code = d[7];
    std::vector<std::vector<std::uint8_t>> out;
    switch (code)
    {
    case SwPoll:
        out.push_back(Report());
        break;
    case SwConfig:
        ++m_ConfigReads;
        out.push_back(ConfigReply());
        break;
    case SwSettings:
        // Settings only after an accepted password, and only a packet of the model's size.
        if (!m_PasswordChecked || d.size() != m_Settings.size())
        {
            ++m_RefusedWrites;
            break;
        }
        {
            const std::string name(d.begin() + SwNameAt, d.begin() + SwNameAt + SwNameBytes);
            // Cuts at the first zero byte; without one, find returns npos and all 16 bytes remain.
            m_Name = name.substr(0, name.find('\0'));
            const std::size_t keep = m_Kind == Kind::Dov ? SwNameAt : V2ControlVlanAt;
            // Copies from offset 24 on, so the header and the name field of the buffer keep their
            // old bytes.
            std::copy(d.begin() + SwNameAt + SwNameBytes, d.end(),
                      m_Settings.begin() + SwNameAt + SwNameBytes);
            if (m_Kind != Kind::Dov)
            {
                // The copy has just overwritten this byte, so it goes back to the 1 the
                // constructor gave it.
                m_Settings[keep] = 1; // the control VLAN is not sent: the device keeps its own
            }
            ++m_SettingsWrites;
            out.push_back(Reply(SwitchReplyFlag | SwSettings, 10));
        }
        break;
    case 0x43:
        // The station's VLAN list: count at 8 (little-endian), 24-byte records from 12 with
        // the name in 16 bytes, the colour at 17-19 and the ID big-endian at 20.
        if (d.size() >= 12)
        {
            const std::size_t count = d[8] | (d[9] << 8);
            std::string list;
            // Stops at the last complete record even when the count promises more: a 60-byte
            // packet holds two, 12 + 24 * 2 = 60.
            for (std::size_t i = 0; i < count && 12 + 24 * (i + 1) <= d.size(); ++i)
            {
                const std::size_t at = 12 + 24 * i;
                std::string name(d.begin() + static_cast<std::ptrdiff_t>(at),
                                 d.begin() + static_cast<std::ptrdiff_t>(at + 16));
                name = name.substr(0, name.find('\0'));
                const int vlan = (d[at + 20] << 8) | d[at + 21];
                // VLAN 10 with the name "Front" is added as "10:Front".
                list += (list.empty() ? "" : ",") + std::to_string(vlan) + ":" + name;
            }
            // Each list replaces the one before, and a count of 0 empties it. The station gets no
            // reply.
            m_VlanList = list;
        }
        break;
    case SwCableTest:
        // d[8] is the port counted from 0. Its bound keeps the table lookups in range; a higher
        // port or another model gets no answer.
        if (m_Kind == Kind::Dov && d.size() >= 14 && d[8] < Ports)
        {
            // Port 1 good, port 3 shorted at 59.7 m, port 8 fibre, the others untestable.
            static const std::uint16_t Tx[Ports] = {0x00FF, 0x6050, 0x2064, 0x6050,
                                                    0x6050, 0x6050, 0x6050, 0x2700};
            static const std::uint16_t Rx[Ports] = {0x00FF, 0x6050, 0x00FF, 0x6050,
                                                    0x6050, 0x6050, 0x6050, 0x2700};
            auto p = Reply(SwitchReplyFlag | SwCableTest, 14);
            p[8] = d[8];
            // Both result words go out low byte first: 0x2064 is sent as 0x64, 0x20.
            p[10] = static_cast<std::uint8_t>(Tx[d[8]] & 0xFF);
            p[11] = static_cast<std::uint8_t>(Tx[d[8]] >> 8);
            p[12] = static_cast<std::uint8_t>(Rx[d[8]] & 0xFF);
            p[13] = static_cast<std::uint8_t>(Rx[d[8]] >> 8);
            out.push_back(std::move(p));
        }
        break;
    case SwPasswordCheck:
    case SwPasswordSet:
        // Handed over before each request, so a password changed through SetPassword applies from
        // the next one on.
        m_Merges.SetPassword(m_Password);
        out = m_Merges.Handle(d);
        if (code == SwPasswordCheck)
        {
            // A high opcode byte of 0x40 to 0x4F in the first reply counts as acceptance. Any
            // other result, or none, also withdraws an earlier acceptance.
            m_PasswordChecked = !out.empty() && (out[0][6] & 0xF0) == 0x40;
        }
        break;
    // Selections with 0x31 are counted before the merge check, so "selects" includes those that
    // get no answer.
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
        // The merge units; a switch without them does not answer.
        m_MergeSelects += code == 0x31 ? 1 : 0;
        if (HasMerges())
        {
            out = m_Merges.Handle(d);
        }
        break;
    default:
        break;
    }
    return out;
}

// Ports are numbered from 1 here, though Entry counts from 0. Restore matches the keys "name",
// "entryN" and "table" literally, so they must change in both places.
std::string NodeSimSwitch::StateText() const
{
    std::string text = "name=" + m_Name + "\n";
    for (int i = 0; i < Ports; ++i)
    {
        text += "entry" + std::to_string(i + 1) + "=" + Hex(Entry(i)) + "\n";
    }
    if (m_Kind == Kind::Dov)
    {
        text += "table=" + Hex(Table()) + "\n";
    }
    text += "settings=" + std::to_string(m_SettingsWrites) + "\n";
    text += "configs=" + std::to_string(m_ConfigReads) + "\n";
    text += "selects=" + std::to_string(m_MergeSelects) + "\n";
    text += "merges=" + std::to_string(m_Merges.PortWrites()) + "\n";
    text += "refused=" + std::to_string(m_RefusedWrites) + "\n";
    text += "refusedPasswords=" + std::to_string(m_Merges.RefusedPasswords()) + "\n";
    text += "vlans=" + m_VlanList + "\n";
    return text;
}

// Lines without "=", unknown keys and values of the wrong size are skipped and leave the present
// state as it is. The counters and the VLAN list are not taken back.
void NodeSimSwitch::Restore(const std::string& stateText)
{
    std::size_t start = 0;
    while (start < stateText.size())
    {
        std::size_t end = stateText.find('\n', start);
        if (end == std::string::npos)
        {
            // The last line may lack its line break.
            end = stateText.size();
        }
        const std::string line = stateText.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        std::vector<std::uint8_t> bytes;
        // Each value is read as hex before its key is known. For a name the result is meaningless
        // and not used; an odd last digit is dropped.
        for (std::size_t i = 0; i + 1 < value.size(); i += 2)
        {
            bytes.push_back(static_cast<std::uint8_t>(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16)));
        }
        if (key == "name")
        {
            m_Name = value.substr(0, SwNameBytes);
        }
        else if (key.rfind("entry", 0) == 0 && bytes.size() == EntryBytes)
        {
            // "entry3" gives index 2. A key without a number gives 0 - 1 = -1, which the range
            // check rejects.
            const int port = std::atoi(key.c_str() + 5) - 1;
            if (port >= 0 && port < Ports)
            {
                std::copy(bytes.begin(), bytes.end(), m_Settings.begin() + static_cast<std::ptrdiff_t>(EntryAt(port)));
            }
        }
        else if (key == "table" && m_Kind == Kind::Dov && bytes.size() == 256)
        {
            std::copy(bytes.begin(), bytes.end(), m_Settings.begin() + DovTableAt);
        }
    }
}
