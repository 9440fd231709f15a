#pragma once
// The softpatch tables of one output: per channel a primary, secondary and tertiary source
// entry and a merge mode, with the device's block layouts and the 2-bit merge-mode table of the
// port block. A source entry with bit 0x200 set is a fixed level in its low bits; 0x200 alone
// means "no source". Plain data owned by its port; any thread that owns the port.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class tsSoftpatchTables
{
public:
    static constexpr int Channels = 512;
    static constexpr int NoSource = 0x200;
    static constexpr std::size_t BlockBytes = 512;
    /// Normal layout (generations 1 and 2): blocks 0-2 of 3 bytes per channel.
    static constexpr int FirstNormalBlock = 0;
    static constexpr int LastNormalBlock = 2;
    /// Generation-3 layout: blocks 11-14 of one little-endian 32-bit word per channel.
    static constexpr int FirstGen3Block = 11;
    static constexpr int LastGen3Block = 14;
    static constexpr std::size_t ModeTableBytes = 128;

    tsSoftpatchTables() { Reset(); }

    /// Straight through from the primary, no other source, merge mode 0.
    void Reset();

    std::array<int, Channels> primary{};
    std::array<int, Channels> secondary{};
    std::array<int, Channels> tertiary{};
    std::array<int, Channels> modes{};

    /// First and last block index of a generation's layout.
    static int FirstBlock(int generation) { return generation == 3 ? FirstGen3Block : 0; }
    static int LastBlock(int generation) { return generation == 3 ? LastGen3Block : 2; }

    /// Byte k of the normal layout's 1536-byte image.
    std::uint8_t EncodeSoftpatchByte(int k) const;
    void DecodeSoftpatchByte(int k, std::uint8_t value);
    /// Byte k of the generation-3 layout's 2048-byte image.
    std::uint8_t EncodeSoftpatchByteGen3(int k) const;
    /// Replaces byte k of channel k/4's word and takes entries and mode from the word.
    void DecodeSoftpatchByteGen3(int k, std::uint8_t value);

    /// The 512 data bytes of a block; false (nothing written) for a block index outside the
    /// generation's layout or a data area of another size.
    bool BuildBlock(int blockIndex, int generation, std::span<std::uint8_t> data) const;
    /// Takes the 512 data bytes of a received block; false when index or size do not fit.
    bool ApplyBlock(int blockIndex, int generation, std::span<const std::uint8_t> data);
    /// True when every byte BuildBlock would write equals the received one.
    bool VerifyBlock(int blockIndex, int generation, std::span<const std::uint8_t> data) const;

    // Whole softpatch packets of the maker's protocol (522 bytes: opcode 50 at 6-7, block
    // index at 9, data 10-521).
    /// Fills the packet of a block; its length, 0 when the index is outside the generation's
    /// layout or the packet is short.
    int BuildPacket(int blockIndex, std::span<std::uint8_t> packet, int generation) const;
    /// Takes the block of a received packet; false for a short packet or an index outside
    /// the generation's layout.
    bool ApplyPacket(std::span<const std::uint8_t> reply, int generation);
    bool VerifyPacket(std::span<const std::uint8_t> reply, int generation) const;

    /// The merge modes as 128 bytes, channel c at bits 2*(c mod 4) of byte c/4.
    void EncodeModeTable(std::span<std::uint8_t, ModeTableBytes> block) const;
    void DecodeModeTable(std::span<const std::uint8_t, ModeTableBytes> block);
    bool ModeTableMatches(std::span<const std::uint8_t, ModeTableBytes> block) const;

    bool operator==(const tsSoftpatchTables&) const = default;

private:
    std::uint32_t Gen3Word(int channel) const;
    void SetFromGen3Word(int channel, std::uint32_t word);
    /// The word as stored, before the blanking of unused sources.
    std::uint32_t RawGen3Word(int channel) const;
};
