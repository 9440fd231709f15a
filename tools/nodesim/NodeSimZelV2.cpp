/*
 * Keeps a switch's configuration as raw bytes under a category and an item tag, and exchanges it
 * with the network as a compact tagged stream. Number and PutItem write that stream and Items
 * reads it. Payload nests each category as a stream inside the outer one, and each port's item is
 * itself a stream one level deeper. Handle answers a poll with a report and a read with the framed
 * payload, while a write is applied to the stored values and gets no answer. ReadControl changes
 * the same values from a text file, so a later read shows them.
 */
#include "NodeSimZelV2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
constexpr std::array<std::uint8_t, 6> V2Framing{0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
constexpr std::size_t V2Header = 24;
constexpr std::uint8_t V2Poll = 0x10;
constexpr std::uint8_t V2Report = 0x11;
constexpr std::uint16_t V2Read = 192;
constexpr std::uint16_t V2Write = 193;
constexpr std::size_t V2NameAt = 8;
constexpr std::size_t V2TagAt = 26;
constexpr std::size_t V2IdAt = 41;
constexpr std::size_t V2CountAt = 43;
constexpr std::size_t V2ReportSize = 64;
// The switch's categories and items.
constexpr std::uint32_t CatGeneric = 1;
constexpr std::uint32_t CatNodeInfo = 3;
constexpr std::uint32_t CatNetwork = 5;
constexpr std::uint32_t CatSettings = 6;
constexpr std::uint32_t CatPorts = 7;
constexpr std::uint32_t PortMode = 1;
constexpr std::uint32_t PortVlan = 2;
constexpr std::uint32_t PortSpeed = 3;
constexpr std::uint32_t PortTrunk = 7;

std::vector<std::uint8_t> Text(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads big-endian two's complement of one to four bytes, the reverse of Number. The start value
// carries the sign: FF gives -1, while 00 80 gives 128. Empty data counts as 0 and bytes after the
// fourth are ignored.
std::int32_t SignedOf(std::span<const std::uint8_t> data)
{
    if (data.empty())
    {
        return 0;
    }
    std::uint32_t v = (data[0] & 0x80) != 0 ? 0xFFFFFFFFu : 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(data.size(), 4); ++i)
    {
        v = (v << 8) | data[i];
    }
    return static_cast<std::int32_t>(v);
}

std::string TextOf(const std::vector<std::uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}
} // namespace

// ---- the coder -------------------------------------------------------------------------------

std::vector<std::uint8_t> NodeSimZelV2::Number(std::int32_t value)
{
    // Picks the shortest length that keeps the sign, then writes the high byte first. 127 is 7F,
    // but 128 needs 00 80, because a single 80 would read back as -128; 6517 becomes 19 75.
    int bytes = 4;
    if (value >= -128 && value <= 127)
    {
        bytes = 1;
    }
    else if (value >= -32768 && value <= 32767)
    {
        bytes = 2;
    }
    else if (value >= -8388608 && value <= 8388607)
    {
        bytes = 3;
    }
    std::vector<std::uint8_t> out;
    for (int i = bytes - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    }
    return out;
}

// Appends one item: a header byte, then any extra tag bytes, any extra length bytes, and the data.
// The header's low half codes the tag as its distance from the previous tag, the high half codes
// the length. The caller keeps one last per stream, starting at 0, and tags must be 1 or more,
// since a distance of 0 is read as the end.
void NodeSimZelV2::PutItem(std::vector<std::uint8_t>& out, std::uint32_t& last, std::uint32_t tag,
                           std::span<const std::uint8_t> data)
{
    const auto extra = [](std::uint32_t v)
    {
        // How many extra bytes a value needs. Up to 11 it fits in the header half itself; the
        // codes 12 to 15 mean that one to four bytes follow.
        return v <= 11 ? 0 : v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4;
    };
    // Distances cannot be zero or negative, so a tag that does not rise is preceded by the reset
    // byte 0x10 and counted from 0 again.
    if (tag <= last)
    {
        out.push_back(0x10);
        last = 0;
    }
    const std::uint32_t diff = tag - last;
    const auto length = static_cast<std::uint32_t>(data.size());
    const int tagBytes = extra(diff);
    const int lengthBytes = extra(length);
    const std::uint32_t tagCode = tagBytes == 0 ? diff : static_cast<std::uint32_t>(11 + tagBytes);
    const std::uint32_t lengthCode = lengthBytes == 0 ? length : static_cast<std::uint32_t>(11 + lengthBytes);
    out.push_back(static_cast<std::uint8_t>((lengthCode << 4) | tagCode));
    for (int i = tagBytes - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(diff >> (8 * i)));
    }
    for (int i = lengthBytes - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    out.insert(out.end(), data.begin(), data.end());
    last = tag;
}

// Decodes one level of a stream; the data of an item that is itself a stream needs another call.
// Reading stops at the end byte or at the first item that does not fit in the bytes, and the
// complete items before it are still returned.
std::vector<NodeSimZelV2::Item> NodeSimZelV2::Items(std::span<const std::uint8_t> bytes)
{
    std::vector<Item> items;
    std::size_t pos = 0;
    std::uint32_t last = 0;
    while (pos < bytes.size())
    {
        const std::uint8_t header = bytes[pos++];
        // Must be tested before the end check below, because the reset byte also has a zero low
        // half.
        if (header == 0x10)
        {
            last = 0;
            continue;
        }
        if ((header & 0x0F) == 0)
        {
            break; // the end byte, or a malformed header
        }
        // Reads one header half: codes below 12 are the value, higher ones take code - 11 bytes,
        // high byte first. It moves pos, so the tag has to be read before the length, as PutItem
        // wrote them.
        const auto read = [&](int code, std::uint32_t& value)
        {
            if (code < 12)
            {
                value = static_cast<std::uint32_t>(code);
                return true;
            }
            value = 0;
            for (int i = 0; i < code - 11; ++i)
            {
                if (pos >= bytes.size())
                {
                    return false;
                }
                value = (value << 8) | bytes[pos++];
            }
            return true;
        };
        std::uint32_t diff = 0;
        std::uint32_t length = 0;
        // The length is compared with what is left after both reads, so the copy below cannot run
        // past the end. An item cut short is dropped whole.
        if (!read(header & 0x0F, diff) || !read(header >> 4, length) || length > bytes.size() - pos)
        {
            break;
        }
        last += diff;
        items.push_back({last, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + length))});
        pos += length;
    }
    return items;
}

// ---- the switch ------------------------------------------------------------------------------

NodeSimZelV2::NodeSimZelV2(int ports, unsigned id, const std::string& name, const std::string& version)
    : m_Ports(ports), m_Id(id)
{
    auto& generic = m_Values[CatGeneric];
    // The name is cut to 16 bytes, the size of its field in the report.
    generic[2] = Text(name.substr(0, 16));
    generic[5] = Text(ports == 10 ? "VEK Tessra switchZel 10 (V2.xx)" : "VEK Tessra switchZel 18 (V2.xx)");
    auto& info = m_Values[CatNodeInfo];
    info[1] = Text(version);
    info[2] = Number(0);
    info[3] = Number(3);
    info[4] = Number(1);
    info[6] = Text("3"); // the intensities are editable choices: their text travels
    info[7] = Text("3");
    info[8] = Number(static_cast<std::int32_t>(id));
    auto& network = m_Values[CatNetwork];
    network[1] = Number(0);
    network[3] = Text("255.255.255.0");
    network[4] = Text("198.18.0.1");
    auto& settings = m_Values[CatSettings];
    settings[1] = Number(6517);
    settings[2] = Number(1);
    settings[3] = Number(0);
    settings[4] = Number(0);
    auto& portBlocks = m_Values[CatPorts];
    for (int i = 0; i < m_Ports; ++i)
    {
        std::vector<std::uint8_t> block;
        std::uint32_t last = 0;
        // The VLAN's tag 2 comes after the speed's 3, so the stream contains a reset. These four
        // calls give 11 01, 12 00, 10 12 01, then C5 20 and 32 zero bytes: the distance from 2 to
        // 7 is 5, and length 32 needs code 12 with one extra byte.
        PutItem(block, last, PortMode, Number(1));
        PutItem(block, last, PortSpeed, Number(0));
        PutItem(block, last, PortVlan, Number(1));
        PutItem(block, last, PortTrunk, std::vector<std::uint8_t>(32, 0));
        // Port items are tagged from 1, while PortAt and SetPort count from 0.
        portBlocks[static_cast<std::uint32_t>(i + 1)] = block;
    }
}

// Decodes the port's stored stream on each call. A port that is not stored, or a field missing
// from its stream, keeps the defaults of Port.
NodeSimZelV2::Port NodeSimZelV2::PortAt(int index) const
{
    Port port;
    const auto cat = m_Values.find(CatPorts);
    if (cat == m_Values.end())
    {
        return port;
    }
    const auto block = cat->second.find(static_cast<std::uint32_t>(index + 1));
    if (block == cat->second.end())
    {
        return port;
    }
    for (const Item& item : Items(block->second))
    {
        switch (item.tag)
        {
        case PortMode:
            port.mode = SignedOf(item.data);
            break;
        case PortVlan:
            port.vlan = SignedOf(item.data);
            break;
        case PortSpeed:
            port.speed = SignedOf(item.data);
            break;
        case PortTrunk:
            port.trunk.fill(0);
            // Up to 16 trunk values of two bytes, low byte first, unlike the numbers above: 300 is
            // 2C 01. Values missing at the end stay 0 and an odd last byte is ignored.
            for (std::size_t n = 0; n < 16 && 2 * n + 1 < item.data.size(); ++n)
            {
                port.trunk[n] = item.data[2 * n] | (item.data[2 * n + 1] << 8);
            }
            break;
        default:
            break;
        }
    }
    return port;
}

// Replaces the port's whole stream, with the items in the order the constructor uses. An index out
// of range is ignored, which ReadControl relies on.
void NodeSimZelV2::SetPort(int index, const Port& port)
{
    if (index < 0 || index >= m_Ports)
    {
        return;
    }
    std::vector<std::uint8_t> block;
    std::uint32_t last = 0;
    PutItem(block, last, PortMode, Number(port.mode));
    PutItem(block, last, PortSpeed, Number(port.speed));
    PutItem(block, last, PortVlan, Number(port.vlan));
    std::vector<std::uint8_t> trunk;
    for (int t : port.trunk)
    {
        // Only the low 16 bits of a trunk value are kept, in the byte order PortAt reads.
        trunk.push_back(static_cast<std::uint8_t>(t & 0xFF));
        trunk.push_back(static_cast<std::uint8_t>((t >> 8) & 0xFF));
    }
    PutItem(block, last, PortTrunk, trunk);
    m_Values[CatPorts][static_cast<std::uint32_t>(index + 1)] = block;
}

void NodeSimZelV2::SetControlVlan(int vlan)
{
    m_Values[CatSettings][2] = Number(vlan);
}

std::vector<std::uint8_t> NodeSimZelV2::Payload() const
{
    std::vector<std::uint8_t> out;
    std::uint32_t last = 0;
    for (const auto& [category, items] : m_Values)
    {
        std::vector<std::uint8_t> block;
        // Each category is a stream of its own, so its tags count from 0 again, apart from the
        // outer count in last.
        std::uint32_t inner = 0;
        for (const auto& [tag, data] : items)
        {
            PutItem(block, inner, tag, data);
        }
        PutItem(out, last, category, block);
    }
    // The end byte, at which Items stops. The inner streams have none, as the length of their item
    // bounds them.
    out.push_back(0);
    return out;
}

// Puts the 24-byte header before a payload. Command, sequence and payload length are written high
// byte first, the length at bytes 22 and 23: 1224 goes out as 04 C8. Bytes 10 to 21 stay zero.
std::vector<std::uint8_t> NodeSimZelV2::Frame(std::uint16_t command, std::uint16_t sequence,
                                               std::span<const std::uint8_t> payload) const
{
    std::vector<std::uint8_t> p(V2Header + payload.size(), 0);
    std::copy(V2Framing.begin(), V2Framing.end(), p.begin());
    p[6] = static_cast<std::uint8_t>(command >> 8);
    p[7] = static_cast<std::uint8_t>(command);
    p[8] = static_cast<std::uint8_t>(sequence >> 8);
    p[9] = static_cast<std::uint8_t>(sequence);
    p[22] = static_cast<std::uint8_t>(payload.size() >> 8);
    p[23] = static_cast<std::uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), p.begin() + V2Header);
    return p;
}

// Stores the items of a write over the present ones; items that are not sent keep their values.
// For a port the item is its whole stream, so a write replaces all of that port's fields together.
void NodeSimZelV2::Apply(std::span<const std::uint8_t> payload)
{
    for (const Item& category : Items(payload))
    {
        // Only the categories the switch has take values; a unit's category carries nothing.
        const auto known = m_Values.find(category.tag);
        if (known == m_Values.end())
        {
            continue;
        }
        for (Item& item : Items(category.data))
        {
            // Without this check a port number the switch does not have would be stored, and
            // Payload would send it out with the real ones.
            if (category.tag == CatPorts && (item.tag < 1 || item.tag > static_cast<std::uint32_t>(m_Ports)))
            {
                continue;
            }
            known->second[item.tag] = std::move(item.data);
        }
    }
}

std::vector<std::vector<std::uint8_t>> NodeSimZelV2::Handle(std::span<const std::uint8_t> d)
{
    if (d.size() < 8 || !std::equal(V2Framing.begin(), V2Framing.end(), d.begin()))
    {
        return {};
    }
    const std::uint16_t command = static_cast<std::uint16_t>((d[6] << 8) | d[7]);
    std::vector<std::vector<std::uint8_t>> out;
    // Comes before the check for the longer header, since a poll may be only 8 bytes long.
    if (d[7] == V2Poll && d[6] == 0)
    {
        std::vector<std::uint8_t> p(V2ReportSize, 0);
        std::copy(V2Framing.begin(), V2Framing.end(), p.begin());
        p[7] = V2Report;
        const std::string name = TextOf(m_Values[CatGeneric][2]);
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), p.begin() + V2NameAt);
        const std::string tag = "SwitchZelV2";
        std::copy(tag.begin(), tag.end(), p.begin() + V2TagAt);
        unsigned identifier = 0;
        // The decimal digits are placed as hexadecimal ones, and the bytes go out low first: ID 42
        // becomes 0x42 and is sent as 42 00.
        for (char c : std::to_string(m_Id % 10000))
        {
            identifier = identifier * 16 + static_cast<unsigned>(c - '0');
        }
        p[V2IdAt] = static_cast<std::uint8_t>(identifier & 0xFF);
        p[V2IdAt + 1] = static_cast<std::uint8_t>(identifier >> 8);
        p[V2CountAt] = static_cast<std::uint8_t>(m_Ports);
        out.push_back(std::move(p));
        return out;
    }
    if (d.size() < V2Header)
    {
        return {};
    }
    const std::size_t length = std::min<std::size_t>(d.size() - V2Header, MaxPayload);
    if (command == V2Read)
    {
        // A verify is the whole 1224-byte area; a read just its stream.
        ++(d.size() == V2Header + MaxPayload ? m_Verifies : m_Reads);
        const std::vector<std::uint8_t> payload = Payload();
        // Taken once per read, so the frames of one answer share a sequence number and the next
        // read gets another.
        const std::uint16_t sequence = m_ReplySequence++;
        if (m_Split && payload.size() > 1)
        {
            ++m_Splits;
            // Cuts by bytes without regard to items, so an item can begin in one frame and end in
            // the next; the receiver has to join the frames before decoding. With an odd size the
            // second frame is one byte longer.
            const std::size_t half = payload.size() / 2;
            out.push_back(Frame(V2Read, sequence, std::span(payload).subspan(0, half)));
            out.push_back(Frame(V2Read, sequence, std::span(payload).subspan(half)));
        }
        else
        {
            // Full frames first, then the rest: with the 1224-byte area, a payload of 3000 bytes
            // goes out as 1224, 1224 and 552.
            for (std::size_t at = 0; at < payload.size(); at += MaxPayload)
            {
                out.push_back(Frame(V2Read, sequence,
                                    std::span(payload).subspan(at, std::min(MaxPayload, payload.size() - at))));
            }
        }
        return out;
    }
    if (command == V2Write)
    {
        // The declared length leaves out padding behind the stream, and taking the smaller of the
        // two keeps the span inside the datagram when the header claims more than arrived.
        const std::size_t declared = static_cast<std::size_t>((d[22] << 8) | d[23]);
        ++m_Writes;
        Apply(d.subspan(V2Header, std::min(declared, length)));
    }
    return out;
}

std::string NodeSimZelV2::StateText() const
{
    // A category or item that is not stored reads as 0, and the lookup adds nothing to the values.
    const auto number = [this](std::uint32_t category, std::uint32_t tag)
    {
        const auto c = m_Values.find(category);
        if (c == m_Values.end())
        {
            return 0;
        }
        const auto i = c->second.find(tag);
        return i == c->second.end() ? 0 : SignedOf(i->second);
    };
    // The constructor sets the name item, so at() finds it here.
    std::string text = "name=" + TextOf(m_Values.at(CatGeneric).at(2)) + "\n";
    text += "controlvlan=" + std::to_string(number(CatSettings, 2)) + "\n";
    text += "primary=" + std::to_string(number(CatSettings, 3)) + "\n";
    text += "backup=" + std::to_string(number(CatSettings, 4)) + "\n";
    for (int i = 0; i < m_Ports; ++i)
    {
        const Port p = PortAt(i);
        text += "port" + std::to_string(i + 1) + "=" + std::to_string(p.mode) + "," +
                std::to_string(p.vlan) + "," + std::to_string(p.speed);
        for (int t : p.trunk)
        {
            text += "," + std::to_string(t);
        }
        text += "\n";
    }
    text += "reads=" + std::to_string(m_Reads) + "\n";
    text += "verifies=" + std::to_string(m_Verifies) + "\n";
    text += "writes=" + std::to_string(m_Writes) + "\n";
    text += "splits=" + std::to_string(m_Splits) + "\n";
    return text;
}

// Meant to be called repeatedly with the same last. Text that has not changed is not applied
// again, so values written over the network in the meantime are not overwritten by an old control
// file.
void ReadControl(const std::string& path, NodeSimZelV2& device, std::string& last)
{
    if (path.empty())
    {
        return;
    }
    // A file that cannot be opened reads as empty text, which is then compared like any other
    // content.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text == last)
    {
        return;
    }
    last = text;
    // Splitting follows the whole text, so it goes off when the entry is gone, whereas a port or
    // control VLAN without a line keeps its value.
    device.SetSplit(text.find("split=1") != std::string::npos);
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            continue;
        }
        const std::string key = line.substr(0, eq);
        std::vector<int> values;
        // The limit of 19 is mode, VLAN and speed plus 16 trunk values, which keeps the trunk
        // index below within 0 to 15.
        for (const char* p = line.c_str() + eq + 1; *p != 0 && values.size() < 19;)
        {
            char* next = nullptr;
            values.push_back(static_cast<int>(std::strtol(p, &next, 10)));
            // Text without digits has already added a 0 by now; leaving the loop here prevents it
            // from repeating at the same place. Nothing at all after the equals sign gives no
            // values, and the line has no effect.
            if (next == p)
            {
                break;
            }
            p = *next == ',' ? next + 1 : next;
        }
        if (key == "controlvlan" && !values.empty())
        {
            device.SetControlVlan(values[0]);
        }
        else if (key.rfind("port", 0) == 0 && values.size() >= 3)
        {
            NodeSimZelV2::Port port;
            port.mode = values[0];
            port.vlan = values[1];
            port.speed = values[2];
            for (std::size_t n = 3; n < values.size(); ++n)
            {
                port.trunk[n - 3] = values[n];
            }
            // A key without a usable number gives index -1, which SetPort ignores.
            device.SetPort(std::atoi(key.c_str() + 4) - 1, port);
        }
    }
}
