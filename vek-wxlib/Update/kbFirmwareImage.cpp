/*
 * Reads a firmware image, undoes its scrambling when needed and answers questions about its
 * contents. Load reads the file and hands the bytes to Accept, which checks size and start bytes
 * and stores only an image that passes. Accept drops the earlier image first, so after a rejected
 * one the accessors work on an empty buffer.
 */
#include "Update/kbFirmwareImage.h"

#include <fstream>

// The length is part of the starting state, so the whole image must be passed in one call. Each
// step works on the state the last one left: byte 11 uses constant 0 again, but with a different
// state from byte 0.
void DescrambleFirmwareImage(const kbDescrambleKey& key, std::uint8_t* bytes, std::size_t length)
{
    const auto& c = key.constants;
    std::uint32_t state = key.key + static_cast<std::uint32_t>(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint32_t k = c[i % 11];
        switch (i % 11)
        {
        case 0:
        case 5:
        case 10: state *= k; break;
        case 1:
        case 6: state -= k; break;
        case 2:
        case 7:
        case 9: state += k; break;
        case 3:
        case 8: state /= (k == 0 ? 1u : k); break;
        default: state >>= (k & 31u); break;
        }
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ (state & 0xFFu));
    }
}

namespace
{
bool HasStartBytes(const std::vector<std::uint8_t>& b)
{
    return b.size() >= 2 && b[0] == 0x55 && b[1] == 0xAA;
}
} // namespace

kbFirmwareImageError kbFirmwareImage::Load(const std::string& path, const kbDescrambleKey& key)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kbFirmwareImageError::CannotOpen;
    // One byte more than the buffer tells an oversized file from a full one.
    std::vector<std::uint8_t> bytes(MaxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case; only
    // bad() means a read error.
    if (in.bad())
        return kbFirmwareImageError::CannotOpen;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return Accept(std::move(bytes), key);
}

kbFirmwareImageError kbFirmwareImage::Accept(std::vector<std::uint8_t> bytes,
                                             const kbDescrambleKey& key)
{
    m_Bytes.clear();
    m_WasScrambled = false;
    m_Failed = Check::None;
    m_FailedSize = bytes.size();
    if (bytes.size() < MinBytes || bytes.size() > MaxBytes)
    {
        m_Failed = Check::Size;
        return kbFirmwareImageError::Wrong;
    }
    // An image stored plain must skip the descrambler, which would scramble it.
    if (!HasStartBytes(bytes))
    {
        DescrambleFirmwareImage(key, bytes.data(), bytes.size());
        if (!HasStartBytes(bytes))
        {
            m_Failed = Check::StartCode;
            return kbFirmwareImageError::Wrong;
        }
        m_WasScrambled = true;
    }
    m_Bytes = std::move(bytes);
    return kbFirmwareImageError::None;
}

std::string kbFirmwareImage::WrongMessage() const
{
    std::string text = WrongText;
    switch (m_Failed)
    {
    case Check::None:
        break;
    case Check::Size:
        text += m_FailedSize > MaxBytes
                    ? ": it is larger than " + std::to_string(MaxBytes) + " bytes."
                    : ": it holds " + std::to_string(m_FailedSize) +
                          " bytes, fewer than the " + std::to_string(MinBytes) +
                          " of an image's header.";
        break;
    case Check::StartCode:
        text += ": it does not start with the bytes 55 AA, neither as stored nor descrambled "
                "with the set key.";
        break;
    }
    return text;
}

std::array<std::uint8_t, 2> kbFirmwareImage::PlatformBytes() const
{
    // A stored image has at least 40 bytes, so this catches the empty buffer and keeps the fixed
    // offsets in range.
    if (m_Bytes.size() < MinBytes)
        return {};
    return {m_Bytes[30], m_Bytes[31]};
}

std::array<std::uint8_t, 4> kbFirmwareImage::EraseParameter() const
{
    if (m_Bytes.size() < MinBytes)
        return {};
    return {m_Bytes[36], m_Bytes[37], m_Bytes[38], m_Bytes[39]};
}

std::size_t kbFirmwareImage::BlockCount() const
{
    // Rounds up to count a partial last block: 1000 bytes give 1255 / 256 = 4, an empty image 0.
    return (m_Bytes.size() + 255) / 256;
}

unsigned kbFirmwareImage::ProgressPercent(std::size_t offset) const
{
    if (m_Bytes.empty())
        return 0;
    // At the 1 MiB limit the product is 104857600, which fits 32 bits. For 1000 bytes, offset 256
    // gives 25 and the last block, at 768, gives 76.
    return static_cast<unsigned>(static_cast<std::uint32_t>(offset * 100) /
                                 static_cast<std::uint32_t>(m_Bytes.size()));
}
