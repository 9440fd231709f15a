/*
 * Converts the 512 channel entries to and from the device's byte images. A running byte index k
 * addresses each image: BuildBlock and ApplyBlock turn a block number into a base for k and use
 * the byte or word coders, and the packet methods add header and parsing. The normal image carries
 * only primary and secondary, with the modes in the separate mode table, while a generation-3 word
 * packs all three sources and the mode. Verifying encodes the tables again and compares bytes, so
 * encoder and decoder must keep the same layout.
 */
#include "Devices/tsSoftpatchTables.h"

#include "Protocol/tsVeknetPortBlock.h"

namespace
{
constexpr std::size_t NormalImageBytes = 3 * tsSoftpatchTables::Channels;
constexpr std::size_t Gen3ImageBytes = 4 * tsSoftpatchTables::Channels;
constexpr std::uint32_t FieldMask = 0x3FF;

// Packs bits 8 and 9 of both entries: primary 5 and secondary 0x200 give 0x08.
std::uint8_t Flags(int primary, int secondary)
{
    return static_cast<std::uint8_t>(((primary >> 8) & 3) | (((secondary >> 8) & 3) << 2));
}

// Keeps the high bits already decoded, so a channel's bytes may come in any order: 0x200 with low
// 0x05 becomes 0x205.
int WithLow(int entry, std::uint8_t low)
{
    return (entry & 0x300) | low;
}

int WithHigh(int entry, std::uint8_t bits)
{
    return (entry & 0xFF) | ((bits & 3) << 8);
}
} // namespace

void tsSoftpatchTables::Reset()
{
    for (int c = 0; c < Channels; ++c)
    {
        primary[static_cast<std::size_t>(c)] = c;
    }
    secondary.fill(NoSource);
    tertiary.fill(NoSource);
    modes.fill(0);
}

std::uint8_t tsSoftpatchTables::EncodeSoftpatchByte(int k) const
{
    if (k < 0 || k >= static_cast<int>(NormalImageBytes))
    {
        return 0;
    }
    const auto c = static_cast<std::size_t>(k / 3);
    const int p = primary[c];
    const int s = secondary[c];
    // The byte order alternates by channel, hence the remainder of 6: an even channel has flags,
    // primary low, secondary low, an odd one secondary low, flags, primary low. Bytes 3 to 5
    // belong to channel 1, and byte 4 is its flags.
    switch (k % 6)
    {
    case 0:
    case 4:
        return Flags(p, s);
    case 1:
    case 5:
        return static_cast<std::uint8_t>(p & 0xFF);
    default:
        return static_cast<std::uint8_t>(s & 0xFF);
    }
}

void tsSoftpatchTables::DecodeSoftpatchByte(int k, std::uint8_t value)
{
    if (k < 0 || k >= static_cast<int>(NormalImageBytes))
    {
        return;
    }
    const auto c = static_cast<std::size_t>(k / 3);
    switch (k % 6)
    {
    case 0:
    case 4:
        primary[c] = WithHigh(primary[c], value);
        // With value 0x09 the primary gets high bits 1 (0x100) and the secondary 2 (0x200);
        // WithHigh masks off the rest.
        secondary[c] = WithHigh(secondary[c], static_cast<std::uint8_t>(value >> 2));
        break;
    case 1:
    case 5:
        primary[c] = WithLow(primary[c], value);
        break;
    default:
        secondary[c] = WithLow(secondary[c], value);
        break;
    }
}

// Builds the word with the sources that modes 0 to 2 leave unused set to 0x200, and modes 4 to 6
// in the top two bits as 1 to 3. Channel 5 after Reset gives 0x20080005.
std::uint32_t tsSoftpatchTables::Gen3Word(int channel) const
{
    const auto c = static_cast<std::size_t>(channel);
    const int mode = modes[c];
    std::uint32_t p = static_cast<std::uint32_t>(primary[c]) & FieldMask;
    std::uint32_t s = static_cast<std::uint32_t>(secondary[c]) & FieldMask;
    std::uint32_t t = static_cast<std::uint32_t>(tertiary[c]) & FieldMask;
    std::uint32_t flex = 0;
    switch (mode)
    {
    case 0:
        s = t = NoSource;
        break;
    case 1:
        p = t = NoSource;
        break;
    case 2:
        p = s = NoSource;
        break;
    case 4:
    case 5:
    case 6:
        flex = static_cast<std::uint32_t>(mode - 3);
        break;
    default:
        break;
    }
    return p | (s << 10) | (t << 20) | (flex << 30);
}

std::uint32_t tsSoftpatchTables::RawGen3Word(int channel) const
{
    const auto c = static_cast<std::size_t>(channel);
    const int mode = modes[c];
    const std::uint32_t flex = mode >= 4 && mode <= 6 ? static_cast<std::uint32_t>(mode - 3) : 0;
    return (static_cast<std::uint32_t>(primary[c]) & FieldMask) |
           ((static_cast<std::uint32_t>(secondary[c]) & FieldMask) << 10) |
           ((static_cast<std::uint32_t>(tertiary[c]) & FieldMask) << 20) | (flex << 30);
}

void tsSoftpatchTables::SetFromGen3Word(int channel, std::uint32_t word)
{
    const auto c = static_cast<std::size_t>(channel);
    const int p = static_cast<int>(word & FieldMask);
    const int s = static_cast<int>((word >> 10) & FieldMask);
    const int t = static_cast<int>((word >> 20) & FieldMask);
    const int flex = static_cast<int>(word >> 30);
    primary[c] = p;
    secondary[c] = s;
    tertiary[c] = t;
    // The top bits decide first, 1 to 3 meaning modes 4 to 6. When they are 0 the mode is inferred
    // from which sources are empty; if all three are, the first test wins and the mode is 0.
    if (flex != 0)
    {
        modes[c] = flex + 3;
    }
    else if (s == NoSource && t == NoSource)
    {
        modes[c] = 0;
    }
    else if (p == NoSource && t == NoSource)
    {
        modes[c] = 1;
    }
    else if (p == NoSource && s == NoSource)
    {
        modes[c] = 2;
    }
    else
    {
        modes[c] = 3;
    }
}

std::uint8_t tsSoftpatchTables::EncodeSoftpatchByteGen3(int k) const
{
    if (k < 0 || k >= static_cast<int>(Gen3ImageBytes))
    {
        return 0;
    }
    // The low byte comes first: k = 6 is bits 16 to 23 of channel 1.
    return static_cast<std::uint8_t>((Gen3Word(k / 4) >> (8 * (k % 4))) & 0xFF);
}

void tsSoftpatchTables::DecodeSoftpatchByteGen3(int k, std::uint8_t value)
{
    if (k < 0 || k >= static_cast<int>(Gen3ImageBytes))
    {
        return;
    }
    const int channel = k / 4;
    const int shift = 8 * (k % 4);
    // Starts from the stored entries, because Gen3Word would blank unused sources and the three
    // bytes not replaced here would lose them.
    std::uint32_t word = RawGen3Word(channel);
    word = (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
    SetFromGen3Word(channel, word);
}

bool tsSoftpatchTables::BuildBlock(int blockIndex, int generation,
                                   std::span<std::uint8_t> data) const
{
    if (data.size() != BlockBytes || blockIndex < FirstBlock(generation) ||
        blockIndex > LastBlock(generation))
    {
        return false;
    }
    // Block 12 of generation 3 starts at k = 512, which is channel 128. Block 1 of the normal
    // layout also starts at 512, the third byte of channel 170, so there a channel can straddle
    // two blocks.
    const int base = (blockIndex - FirstBlock(generation)) * static_cast<int>(BlockBytes);
    for (std::size_t i = 0; i < BlockBytes; ++i)
    {
        const int k = base + static_cast<int>(i);
        data[i] = generation == 3 ? EncodeSoftpatchByteGen3(k) : EncodeSoftpatchByte(k);
    }
    return true;
}

bool tsSoftpatchTables::ApplyBlock(int blockIndex, int generation,
                                   std::span<const std::uint8_t> data)
{
    if (data.size() < BlockBytes || blockIndex < FirstBlock(generation) ||
        blockIndex > LastBlock(generation))
    {
        return false;
    }
    const int base = (blockIndex - FirstBlock(generation)) * static_cast<int>(BlockBytes);
    for (std::size_t i = 0; i < BlockBytes; ++i)
    {
        const int k = base + static_cast<int>(i);
        if (generation != 3)
        {
            DecodeSoftpatchByte(k, data[i]);
        }
        else if (k % 4 == 3)
        {
            // A block holds whole channels, so each word is taken at once.
            const std::uint32_t word = data[i - 3] |
                                       (static_cast<std::uint32_t>(data[i - 2]) << 8) |
                                       (static_cast<std::uint32_t>(data[i - 1]) << 16) |
                                       (static_cast<std::uint32_t>(data[i]) << 24);
            SetFromGen3Word(k / 4, word);
        }
    }
    return true;
}

bool tsSoftpatchTables::VerifyBlock(int blockIndex, int generation,
                                    std::span<const std::uint8_t> data) const
{
    std::array<std::uint8_t, BlockBytes> own{};
    // For generation 3 the built block has unused sources blanked, so a leftover entry the mode
    // ignores is compared as 0x200.
    if (data.size() < BlockBytes || !BuildBlock(blockIndex, generation, own))
    {
        return false;
    }
    for (std::size_t i = 0; i < BlockBytes; ++i)
    {
        if (own[i] != data[i])
        {
            return false;
        }
    }
    return true;
}

void tsSoftpatchTables::EncodeModeTable(std::span<std::uint8_t, ModeTableBytes> block) const
{
    // Cleared first because the loop below only ORs bits in; channel 5 with mode 2 adds 0x08 to
    // byte 1.
    for (auto& b : block)
    {
        b = 0;
    }
    for (std::size_t c = 0; c < Channels; ++c)
    {
        const auto bits = static_cast<unsigned>(modes[c]) & 3u;
        block[c / 4] = static_cast<std::uint8_t>(block[c / 4] | (bits << (2 * (c % 4))));
    }
}

void tsSoftpatchTables::DecodeModeTable(std::span<const std::uint8_t, ModeTableBytes> block)
{
    for (std::size_t c = 0; c < Channels; ++c)
    {
        modes[c] = (block[c / 4] >> (2 * (c % 4))) & 3;
    }
}

bool tsSoftpatchTables::ModeTableMatches(std::span<const std::uint8_t, ModeTableBytes> block) const
{
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (modes[c] != ((block[c / 4] >> (2 * (c % 4))) & 3))
        {
            return false;
        }
    }
    return true;
}

int tsSoftpatchTables::BuildPacket(int blockIndex, std::span<std::uint8_t> packet,
                                   int generation) const
{
    const std::span<std::uint8_t> data = tsVeknetPortBlock::SoftpatchData(packet);
    // The block is built before the header is written, so a refused index returns 0 without a
    // header for a block that was never filled.
    if (data.empty() || !BuildBlock(blockIndex, generation, data))
    {
        return 0;
    }
    return static_cast<int>(tsVeknetPortBlock::WriteSoftpatchHeader(packet, blockIndex));
}

bool tsSoftpatchTables::ApplyPacket(std::span<const std::uint8_t> reply, int generation)
{
    tsVeknetSoftpatchBlock block;
    if (tsVeknetPortBlock::ParseSoftpatchBlock(reply, block) != tsVeknetPortError::None)
    {
        return false;
    }
    return ApplyBlock(block.index, generation, block.data);
}

bool tsSoftpatchTables::VerifyPacket(std::span<const std::uint8_t> reply, int generation) const
{
    tsVeknetSoftpatchBlock block;
    // An unreadable reply gives false as well, so false alone does not prove that the tables
    // differ.
    if (tsVeknetPortBlock::ParseSoftpatchBlock(reply, block) != tsVeknetPortError::None)
    {
        return false;
    }
    return VerifyBlock(block.index, generation, block.data);
}
