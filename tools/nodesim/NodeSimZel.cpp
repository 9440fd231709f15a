/*
 * Plays a switch on a desk: a datagram goes into Handle, which checks the six framing bytes, picks
 * the case by byte 7 and returns the reply datagrams, or an empty list where the switch stays
 * silent. Requests about the switch itself are answered from its settings bytes, name and link
 * states. Requests about a slave port pass through ToUnit to the device in that slot, with port
 * numbers translated both ways. Password requests go to a separate gate device, and its latest
 * answer decides whether a settings write is taken, so a password check must come before the
 * write.
 */
#include "NodeSimZel.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr std::array<std::uint8_t, 6> ZelFraming{0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
constexpr std::size_t ZelHeader = 8;
// Set in the opcode of a reply to a request: 0x8000 | 0x41 gives 0x8041. The report to a poll goes
// out without it.
constexpr std::uint16_t ZelReplyFlag = 0x8000;
constexpr std::uint8_t ZelPoll = 0x10;
constexpr std::uint8_t ZelReport = 0x11;
constexpr std::uint8_t ZelUnitInfo = 0x18;
constexpr std::uint8_t ZelPortStatus = 0x1F;
constexpr std::uint8_t ZelSettings = 0x40;
constexpr std::uint8_t ZelConfig = 0x41;
constexpr std::uint8_t ZelPasswordCheck = 0x90;
constexpr std::uint8_t ZelPasswordSet = 0xA0;
// Offsets from here on count from the start of the datagram, header included.
constexpr std::size_t ZelNameAt = 8;
constexpr std::size_t ZelNameBytes = 16;
constexpr std::size_t ZelTagAt = 26;
constexpr std::size_t ZelIdAt = 41;
constexpr std::size_t ZelCountAt = 43;
constexpr std::size_t ZelLinksAt = 44;
constexpr std::size_t ZelReportSize = 64;
constexpr std::size_t ZelControlVlanAt = 30;
constexpr std::size_t ZelVersionAt = 32;
constexpr std::size_t ZelEntriesAt = 64;
constexpr std::size_t ZelEntryBytes = 8;
constexpr std::size_t ZelUnitCountsAt = 1346;
constexpr std::size_t ZelStatusPortAt = 37;
constexpr std::size_t ZelStatusEntry = 28;

// Two lower-case digits per byte with no separator, so 0x0A gives "0a"; the third char of the
// buffer is for the terminating null.
std::string ZelHex(std::span<const std::uint8_t> bytes)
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

// The name is cut to its 16-byte field here, which lets Report and Block copy it without a check
// of their own. The model is declared before the gate in the class, so it exists when the gate is
// built from it.
NodeSimZel::NodeSimZel(unsigned id, const std::string& name, const std::string& version)
    : m_Id(id), m_Name(name.substr(0, ZelNameBytes)), m_Version(version),
      m_Links(Ports, 0), m_UnitModel(*NodeSimModel::Find("ambry")), m_Gate(m_UnitModel, id, name)
{
    m_Settings.assign(BlockSize, 0);
    m_Settings[26] = 1; // unlocked
    m_Settings[27] = Ports;
    m_Settings[28] = 1;
    m_Settings[ZelControlVlanAt] = 1;
    m_Settings[64] = 3; // backlight and LED intensity
    m_Settings[65] = 3;
    for (int i = 0; i < Ports; ++i)
    {
        // The first port's entry starts at byte 64, the tenth's at 64 + 8 * 9 = 136.
        const std::size_t at = ZelEntriesAt + ZelEntryBytes * static_cast<std::size_t>(i);
        m_Settings[at + 2] = 1; // Normal, Auto, VLAN 1, auto trunking
        m_Settings[at + 4] = 1;
        m_Settings[at + 6] = 1;
    }
}

void NodeSimZel::SetLinks(const std::vector<std::uint8_t>& links)
{
    // Clearing first leaves ports beyond a short list at 0; values past the tenth are dropped.
    m_Links.assign(Ports, 0);
    std::copy_n(links.begin(), std::min<std::size_t>(links.size(), Ports), m_Links.begin());
}

void NodeSimZel::SetUnits(const std::vector<bool>& present)
{
    for (int u = 0; u < MaxUnits; ++u)
    {
        const std::size_t s = static_cast<std::size_t>(u);
        m_Present[s] = u < static_cast<int>(present.size()) && present[s];
        // A unit is built only the first time its slot is filled. Removal just clears the flag and
        // the object stays, which is how its programming survives. On switch 7, slot 2 becomes
        // device 703 with " C" after the name.
        if (m_Present[s] && m_Units[s] == nullptr)
        {
            m_Units[s] = std::make_unique<NodeSimDevice>(m_UnitModel, m_Id * 100 + static_cast<unsigned>(u) + 1,
                                                         m_Name + " " + std::string(1, static_cast<char>('A' + u)));
            // SetPassword reaches only units that exist, so a unit built later has to be given the
            // current password here.
            m_Units[s]->SetPassword(m_Password);
        }
    }
}

void NodeSimZel::SetPassword(const std::string& password)
{
    m_Password = password;
    m_Gate.SetPassword(password);
    // Units taken out are included, so they have the right password when they are put back.
    for (auto& unit : m_Units)
    {
        if (unit != nullptr)
        {
            unit->SetPassword(password);
        }
    }
}

// Gives null for a slot out of range and also for a unit that is taken out, although its object
// still exists. The other methods rely on this to treat such a unit as absent.
const NodeSimDevice* NodeSimZel::Unit(int slot) const
{
    if (slot < 0 || slot >= MaxUnits || !m_Present[static_cast<std::size_t>(slot)])
    {
        return nullptr;
    }
    return m_Units[static_cast<std::size_t>(slot)].get();
}

// The port counts from 0 and is not checked; it must be below Ports.
std::vector<std::uint8_t> NodeSimZel::Entry(int port) const
{
    const std::size_t at = ZelEntriesAt + ZelEntryBytes * static_cast<std::size_t>(port);
    return std::vector<std::uint8_t>(m_Settings.begin() + static_cast<std::ptrdiff_t>(at),
                                     m_Settings.begin() + static_cast<std::ptrdiff_t>(at + ZelEntryBytes));
}

// Zero-filled and never shorter than the header. The opcode goes out high byte first, so 0x8041
// becomes 80 41.
std::vector<std::uint8_t> NodeSimZel::Reply(std::uint16_t opcode, std::size_t size) const
{
    std::vector<std::uint8_t> p(std::max(size, ZelHeader), 0);
    std::copy(ZelFraming.begin(), ZelFraming.end(), p.begin());
    p[6] = static_cast<std::uint8_t>(opcode >> 8);
    p[7] = static_cast<std::uint8_t>(opcode);
    return p;
}

std::vector<std::uint8_t> NodeSimZel::Report() const
{
    auto p = Reply(ZelReport, ZelReportSize);
    std::copy(m_Name.begin(), m_Name.end(), p.begin() + ZelNameAt);
    const std::string tag = "SwitchZel";
    std::copy(tag.begin(), tag.end(), p.begin() + ZelTagAt);
    // The identifier: the ID's decimal digits read as hexadecimal ("%04X" gives them back).
    unsigned identifier = 0;
    // The remainder keeps at most four digits, so the result fits the two bytes below. They are
    // stored low byte first: ID 1234 becomes 0x1234 and goes out as 34 12.
    for (char c : std::to_string(m_Id % 10000))
    {
        identifier = identifier * 16 + static_cast<unsigned>(c - '0');
    }
    p[ZelIdAt] = static_cast<std::uint8_t>(identifier & 0xFF);
    p[ZelIdAt + 1] = static_cast<std::uint8_t>(identifier >> 8);
    p[ZelCountAt] = Ports;
    std::copy(m_Links.begin(), m_Links.end(), p.begin() + ZelLinksAt);
    return p;
}

std::vector<std::uint8_t> NodeSimZel::Block() const
{
    auto p = Reply(ZelReplyFlag | ZelConfig, BlockSize);
    // Starts behind the header so that the framing and opcode from Reply stay. The fields below
    // then replace what the stored settings hold in the same places.
    std::copy(m_Settings.begin() + ZelHeader, m_Settings.end(), p.begin() + ZelHeader);
    std::fill(p.begin() + ZelNameAt, p.begin() + ZelNameAt + ZelNameBytes, std::uint8_t{0});
    std::copy(m_Name.begin(), m_Name.end(), p.begin() + ZelNameAt);
    // The version field is bytes 32 to 63. Copying at most 31 bytes leaves a zero at its end.
    std::fill(p.begin() + ZelVersionAt, p.begin() + ZelEntriesAt, std::uint8_t{0});
    std::copy_n(m_Version.begin(), std::min<std::size_t>(m_Version.size(), 31), p.begin() + ZelVersionAt);
    std::fill(p.begin() + 322, p.begin() + ZelUnitCountsAt, std::uint8_t{0});
    std::fill(p.begin() + ZelUnitCountsAt, p.end(), std::uint8_t{0});
    for (int u = 0; u < MaxUnits; ++u)
    {
        const NodeSimDevice* unit = Unit(u);
        const int ports = unit != nullptr ? std::min(unit->Ports(), 15) : 0;
        // Two units share a byte, the even slot in the low four bits and the odd one in the high
        // four: units A and B with 8 ports each give 0x88. Fifteen slots take 8 bytes, 1346 to
        // 1353, which is exactly the end of the block. The limit of 15 above keeps a count within
        // its four bits.
        auto& b = p[ZelUnitCountsAt + static_cast<std::size_t>(u / 2)];
        b = static_cast<std::uint8_t>(u % 2 == 0 ? (b & 0xF0) | ports : (b & 0x0F) | (ports << 4));
    }
    return p;
}

std::vector<std::vector<std::uint8_t>> NodeSimZel::ToUnit(std::span<const std::uint8_t> d, int slot,
                                                          int unitIndex)
{
    // The units are owned as non-const objects; the cast only undoes the const that Unit adds to
    // its result.
    auto* unit = const_cast<NodeSimDevice*>(Unit(slot));
    if (unit == nullptr || d.size() <= 8)
    {
        std::fprintf(stderr, "no unit in slot %d for code 0x%02x\n", slot, d.size() > 7 ? d[7] : 0);
        return {}; // an absent unit does not answer
    }
    // Works on a copy because the unit must see its own port index, from 0, instead of the
    // unit-coded one.
    std::vector<std::uint8_t> local(d.begin(), d.end());
    local[8] = static_cast<std::uint8_t>(unitIndex);
    // A disabled port's record is short; the unit keeps it in its full-length block.
    if (local[7] == 0x30 && local.size() < NodeSimDevice::PortBlockSize)
    {
        local.resize(NodeSimDevice::PortBlockSize, 0);
    }
    auto out = unit->Handle(local);
    if (out.empty())
    {
        std::fprintf(stderr, "unit %c left code 0x%02x (%zu bytes) for port %d unanswered\n",
                     static_cast<char>('A' + slot), d[7], d.size(), unitIndex + 1);
    }
    // Puts the unit code back into the replies, the reverse of the change to byte 8 above. Port
    // index 3 from slot 1 (unit B) becomes 0x23.
    const int base = (slot + 1) << 4;
    for (auto& reply : out)
    {
        if (reply.size() > 8 && reply[7] == ZelPortStatus)
        {
            // A port status reply names a port in each 28-byte entry, the first at byte 37, so
            // each of them is recoded; other replies name one port, in byte 8.
            for (std::size_t at = ZelStatusPortAt; at < reply.size(); at += ZelStatusEntry)
            {
                reply[at] = static_cast<std::uint8_t>(base | (reply[at] & 0x0F));
            }
        }
        else if (reply.size() > 8)
        {
            reply[8] = static_cast<std::uint8_t>(base | (reply[8] & 0x0F));
        }
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> NodeSimZel::Handle(std::span<const std::uint8_t> d)
{
    if (d.size() < ZelHeader || !std::equal(ZelFraming.begin(), ZelFraming.end(), d.begin()))
    {
        return {};
    }
    const std::uint8_t code = d[7];
    std::vector<std::vector<std::uint8_t>> out;
    switch (code)
    {
    case ZelPoll:
        out.push_back(Report());
        break;
    case ZelConfig:
        ++m_BlockReads;
        out.push_back(Block());
        break;
    case ZelSettings:
        // A refused write gets no answer and shows only in the counter.
        if (!m_PasswordChecked || d.size() != BlockSize)
        {
            ++m_RefusedWrites;
            break;
        }
        {
            const std::string name(d.begin() + ZelNameAt, d.begin() + ZelNameAt + ZelNameBytes);
            // The name ends at its first zero, or uses all 16 bytes if there is none.
            m_Name = name.substr(0, name.find('\0'));
            // Has to be saved first: the copy below covers bytes 24 to 321, and the control VLAN
            // at byte 30 lies among them.
            const std::uint8_t vlan = m_Settings[ZelControlVlanAt];
            std::copy(d.begin() + ZelNameAt + ZelNameBytes, d.begin() + 322,
                      m_Settings.begin() + ZelNameAt + ZelNameBytes);
            m_Settings[ZelControlVlanAt] = vlan; // not sent: the device keeps its own
            m_Settings[27] = Ports;
            ++m_BlockWrites;
            out.push_back(Reply(ZelReplyFlag | ZelSettings, 10));
        }
        break;
    case ZelUnitInfo:
        if (d.size() > 18)
        {
            // Number 0 is the switch itself and is answered with its own version; 1 is unit A. An
            // absent unit does not answer.
            const int unitNumber = d[18];
            if (unitNumber >= 1 && unitNumber <= MaxUnits && Unit(unitNumber - 1) == nullptr)
            {
                break;
            }
            ++m_UnitInfos;
            auto p = Reply(ZelReplyFlag | ZelUnitInfo, 56);
            p[8] = 198;
            p[9] = 18;
            p[10] = 1;
            p[11] = static_cast<std::uint8_t>(unitNumber);
            p[18] = static_cast<std::uint8_t>(unitNumber);
            const std::string version = unitNumber == 0 ? m_Version : "3.04";
            std::copy_n(version.begin(), std::min<std::size_t>(version.size(), 31), p.begin() + 24);
            out.push_back(std::move(p));
        }
        break;
    case ZelPasswordCheck:
    case ZelPasswordSet:
        out = m_Gate.Handle(d);
        if (code == ZelPasswordCheck)
        {
            // Each check sets this anew, so a check that is refused or unanswered also closes a
            // write permission gained earlier.
            m_PasswordChecked = !out.empty() && (out[0][6] & 0xF0) == 0x40;
        }
        // The units take the switch's password as their own.
        for (int u = 0; u < MaxUnits; ++u)
        {
            if (auto* unit = const_cast<NodeSimDevice*>(Unit(u)))
            {
                // The unit's answer is dropped; only the gate's goes back, so the sender sees one
                // device.
                unit->Handle(d);
            }
        }
        break;
    case ZelPortStatus:
        if (d.size() > 8)
        {
            // A high half of 0 gives slot -1, for which Unit returns null, so the request stays
            // unanswered.
            out = ToUnit(d, (d[8] >> 4) - 1, 0);
        }
        break;
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
        if (d.size() > 8)
        {
            if (code == 0x31)
            {
                // Recorded as the unit-coded index in decimal, before the unit is looked up: unit
                // A's third port, 0x12, is noted as 18, even if unit A is absent.
                m_Selects += (m_Selects.empty() ? "" : ",") + std::to_string(d[8]);
            }
            out = ToUnit(d, (d[8] >> 4) - 1, d[8] & 0x0F);
        }
        break;
    default:
        break;
    }
    return out;
}

std::string NodeSimZel::StateText() const
{
    std::string text = "name=" + m_Name + "\n";
    for (int i = 0; i < Ports; ++i)
    {
        text += "entry" + std::to_string(i + 1) + "=" + ZelHex(Entry(i)) + "\n";
    }
    std::string units;
    for (int u = 0; u < MaxUnits; ++u)
    {
        if (Unit(u) != nullptr)
        {
            units += static_cast<char>('A' + u);
        }
    }
    text += "units=" + units + "\n";
    text += "configs=" + std::to_string(m_BlockReads) + "\n";
    text += "settings=" + std::to_string(m_BlockWrites) + "\n";
    text += "refused=" + std::to_string(m_RefusedWrites) + "\n";
    text += "unitinfos=" + std::to_string(m_UnitInfos) + "\n";
    text += "selects=" + m_Selects + "\n";
    for (int u = 0; u < MaxUnits; ++u)
    {
        const NodeSimDevice* unit = Unit(u);
        if (unit == nullptr)
        {
            continue;
        }
        const std::string prefix = std::string("unit") + static_cast<char>('A' + u) + ".";
        const std::string lines = unit->StateText();
        std::size_t start = 0;
        // Splits the unit's text so that the prefix goes before each line; a last line without a
        // newline still counts.
        while (start < lines.size())
        {
            std::size_t end = lines.find('\n', start);
            if (end == std::string::npos)
            {
                end = lines.size();
            }
            text += prefix + lines.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    return text;
}
