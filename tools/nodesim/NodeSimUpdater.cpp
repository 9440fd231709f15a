/*
 * Plays a device in its updater mode: Handle takes one datagram, changes the state and returns the
 * replies, each with an optional delay. An update runs from erase (0x140) over numbered blocks
 * (0x250) to the closing command (0x30), which decides by the blocks stored whether the new
 * firmware counts as installed. m_Options is both the configuration and the live state, so changed
 * addresses, serial and firmware show in the next InfoReply and StateText. Options can also lose,
 * double or silence block answers and make the MAC change fail, so that a client's error paths can
 * be exercised.
 */
#include "NodeSimUpdater.h"

#include <algorithm>
#include <cstdio>

namespace
{
std::uint16_t Be16At(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
void PutBe16(std::vector<std::uint8_t>& d, std::size_t at, std::uint16_t v)
{
    d[at] = static_cast<std::uint8_t>(v >> 8);
    d[at + 1] = static_cast<std::uint8_t>(v);
}
void PutBe32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::string Dotted(std::uint32_t a)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                  a & 0xFF);
    return text;
}
} // namespace

NodeSimUpdater::NodeSimUpdater(Options options) : m_Options(std::move(options))
{
    // An address of 0 means not given; the device then reports the address it already uses.
    if (m_Options.configuredAddress == 0)
        m_Options.configuredAddress = m_Options.address;
}

// Four fixed bytes, then the command, high byte first; the rest is zero. Handle demands the same
// start from requests, including zeros at 6 and 7.
std::vector<std::uint8_t> NodeSimUpdater::Header(std::uint16_t command, std::size_t size)
{
    std::vector<std::uint8_t> d(size, 0);
    d[0] = 0x12, d[1] = 0x34, d[2] = 0x56, d[3] = 0x78;
    PutBe16(d, 4, command);
    return d;
}

std::vector<std::uint8_t> NodeSimUpdater::InfoReply() const
{
    auto d = Header(0x11, 186);
    // 23 characters from offset 8 end at 30, so a zero byte remains before the serial at 32.
    const std::size_t n = std::min<std::size_t>(m_Options.name.size(), 23);
    std::copy_n(m_Options.name.begin(), n, d.begin() + 8);
    PutBe16(d, 32, m_Options.serial);
    std::copy(m_Options.mac.begin(), m_Options.mac.end(), d.begin() + 34);
    PutBe32(d, 40, m_Options.configuredAddress);
    PutBe32(d, 44, m_Options.mask);
    PutBe16(d, 48, m_Options.platform);
    if (m_Options.noFirmware)
        d[56] = 0xFF;
    else
    {
        d[56] = 0x55, d[57] = 0xAA;
        // 123 characters from offset 58 end at 180, which leaves a zero byte before the gateway at
        // 182.
        const std::size_t t = std::min<std::size_t>(m_Options.firmware.size(), 123);
        std::copy_n(m_Options.firmware.begin(), t, d.begin() + 58);
    }
    PutBe32(d, 182, m_Options.gateway);
    return d;
}

// The picture starts at 16 in pages of eight rows: one byte holds eight pixels of a column, with
// bit 0 on top. Row 63 is therefore bit 7 of page 7. With 128 by 64 pixels it takes 1024 bytes and
// ends at 1040, where the colours follow.
std::vector<std::uint8_t> NodeSimUpdater::ScreenReply() const
{
    auto d = Header(0xF11, 1048);
    PutBe16(d, 8, ScreenWidth);
    PutBe16(d, 10, ScreenHeight);
    // A frame round the display and the top left pixel: easy to find in a saved picture.
    for (std::size_t c = 0; c < ScreenWidth; ++c)
    {
        d[16 + c] |= 0x01;                                  // row 0
        d[16 + ScreenWidth * 7 + c] |= 0x80;                // row 63
    }
    for (std::size_t page = 0; page < ScreenHeight / 8; ++page)
    {
        d[16 + ScreenWidth * page] = 0xFF;                  // column 0
        d[16 + ScreenWidth * page + ScreenWidth - 1] = 0xFF; // column 127
    }
    // Bit 0 black, bit 1 white (blue, green, red, 0).
    const std::uint8_t colours[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    std::copy(std::begin(colours), std::end(colours), d.begin() + 1040);
    return d;
}

std::vector<NodeSimUpdater::Reply> NodeSimUpdater::Handle(std::span<const std::uint8_t> d)
{
    std::vector<Reply> replies;
    if (d.size() < 8 || d[0] != 0x12 || d[1] != 0x34 || d[2] != 0x56 || d[3] != 0x78 ||
        d[6] != 0 || d[7] != 0)
        return replies;
    const std::uint16_t command = Be16At(d, 4);
    switch (command)
    {
    case 0x10: replies.push_back({InfoReply()}); break;
    case 0x20:
        m_State = "connected";
        replies.push_back({Header(0x21)});
        break;
    case 0x140:
        if (d.size() < 12)
            break;
        // Erasing drops the stored blocks and both counters, so a second attempt is not judged by
        // remains of the first.
        std::copy_n(d.begin() + 8, 4, m_EraseParameter.begin());
        m_Image.clear();
        m_Have.clear();
        m_BytesReceived = 0;
        m_Blocks = 0;
        m_State = "erased";
        replies.push_back({Header(0x141), m_Options.eraseDelayMs});
        break;
    case 0x250:
    {
        if (d.size() < 526)
            break;
        // The block number comes low byte first, unlike the command in the header.
        const std::uint32_t number = static_cast<std::uint32_t>(d[8]) | (d[9] << 8) |
                                     (d[10] << 16) | (static_cast<std::uint32_t>(d[11]) << 24);
        // Numbers start at 2, so block 2 lands at the start of the image. The upper limit keeps a
        // wild number from growing the image beyond 4097 blocks of 256 bytes.
        if (number < 2 || number > 2 + 4096)
            break;
        const int block = static_cast<int>(number);
        m_State = "writing";
        // Counts what arrives, including repeated blocks and the one that is lost on purpose.
        m_BytesReceived += 256;
        ++m_Blocks;
        // The lost block is counted and acknowledged like the others but not stored, so the sender
        // notices nothing until the closing command.
        if (block != m_Options.lostBlock)
        {
            const std::size_t index = number - 2;
            if (m_Image.size() < (index + 1) * 256)
            {
                // Blocks may come in any order. If block 5 is first, its index is 3: the image
                // grows to 1024 bytes and the entries 0 to 2 of m_Have stay false.
                m_Image.resize((index + 1) * 256, 0);
                m_Have.resize(index + 1, false);
            }
            std::copy_n(d.begin() + 14, 256, m_Image.begin() + static_cast<long>(index * 256));
            m_Have[index] = true;
        }
        // From this block on data is still stored but no longer acknowledged. A value below 2
        // turns this off.
        if (m_Options.silentFromBlock >= 2 && block >= m_Options.silentFromBlock)
            break;
        replies.push_back({Header(0x251)});
        if (block == m_Options.doubledBlock)
            replies.push_back({Header(0x251)});
        break;
    }
    case 0x30:
        if (m_State == "writing")
        {
            // Whole means at least one stored block and no gap up to the highest one. Otherwise
            // the device reports no firmware afterwards, as after a broken update.
            const bool whole = !m_Have.empty() &&
                               std::all_of(m_Have.begin(), m_Have.end(), [](bool b) { return b; });
            m_Options.noFirmware = !whole;
            if (whole)
                m_Options.firmware = m_Options.updatedFirmware;
            m_State = whole ? "updated" : "broken";
        }
        else
            m_State = "idle";
        replies.push_back({Header(0x31)});
        break;
    case 0x40:
        // Counts only when serial and platform both match, and sends no reply.
        if (d.size() >= 14 && Be16At(d, 8) == m_Options.serial &&
            Be16At(d, 10) == m_Options.platform)
            ++m_Identified;
        break;
    case 0x80:
        if (d.size() < 136 || Be16At(d, 80) != m_Options.platform)
            break;
        // The failure is answered with 0x82 before anything is changed, so MAC and serial keep
        // their old values.
        if (m_Options.macFails)
        {
            replies.push_back({Header(0x82)});
            break;
        }
        std::copy_n(d.begin() + 72, 6, m_Options.mac.begin());
        m_Options.serial = Be16At(d, 78);
        replies.push_back({Header(0x81)});
        break;
    case 0x88:
        if (d.size() < 26 || Be16At(d, 8) != m_Options.serial ||
            Be16At(d, 10) != m_Options.platform)
            break;
        {
            // The wire carries the octets fourth first.
            auto reversed = [&](std::size_t at) {
                // The bytes 1, 0, 168, 192 give 0xC0A80001, the order PutBe32 and Dotted expect.
                return static_cast<std::uint32_t>(d[at]) | (d[at + 1] << 8) | (d[at + 2] << 16) |
                       (static_cast<std::uint32_t>(d[at + 3]) << 24);
            };
            m_Options.configuredAddress = reversed(14);
            m_Options.mask = reversed(18);
            m_Options.gateway = reversed(22);
            // No reply is sent; a client sees the new values by asking for the information again
            // with 0x10.
            ++m_IpSettings;
        }
        break;
    case 0xF10:
        ++m_ScreenRequests;
        replies.push_back({ScreenReply()});
        break;
    default: break;
    }
    return replies;
}

std::string NodeSimUpdater::StateText() const
{
    // Six pairs of digits, five colons and the terminator make 18.
    char mac[18];
    const auto& m = m_Options.mac;
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    std::string text;
    text += "state=" + m_State + "\n";
    text += "bytes=" + std::to_string(m_BytesReceived) + "\n";
    text += "blocks=" + std::to_string(m_Blocks) + "\n";
    text += "identify=" + std::to_string(m_Identified) + "\n";
    text += "screen=" + std::to_string(m_ScreenRequests) + "\n";
    text += "mac=" + std::string(mac) + "\n";
    text += "serial=" + std::to_string(m_Options.serial) + "\n";
    text += "platform=" + std::to_string(m_Options.platform) + "\n";
    text += "firmware=" + (m_Options.noFirmware ? std::string("-") : m_Options.firmware) + "\n";
    text += "configured=" + Dotted(m_Options.configuredAddress) + "\n";
    text += "mask=" + Dotted(m_Options.mask) + "\n";
    text += "gateway=" + Dotted(m_Options.gateway) + "\n";
    text += "ipsettings=" + std::to_string(m_IpSettings) + "\n";
    return text;
}
