#pragma once
// The taken-over channels of one output port: four sources (primary, secondary, tertiary,
// control), each a 64-byte mask (bit c mod 8 of byte c div 8) and 512 values, merged in the
// order control, primary, secondary, tertiary, and the copy last sent to the device. Every
// read and write holds the object's own lock, so the user-interface thread may set sources
// while the take-over thread merges and sends.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class tsTakeOverData
{
public:
    static constexpr int Channels = 512;
    static constexpr int MaskBytes = 64;
    enum Source
    {
        Primary = 0,
        Secondary = 1,
        Tertiary = 2,
        Control = 3,
    };
    using Values = std::array<std::uint8_t, Channels>;
    using Mask = std::array<std::uint8_t, MaskBytes>;

    /// channel 0-511; value 0-255, or -1 to clear the channel of that source. Other channels,
    /// values or sources are ignored.
    void SetSourceValue(int channel, int value, int source);
    /// Clears one source, or all four.
    void ClearSource(int source);
    void ClearAll();

    /// Any channel of any source set?
    bool HasTakeOver() const;
    /// Merges the sources and tells whether the merge differs from what was last sent.
    bool TakeOverChanged();
    /// Merges and hands out the merged values and mask, keeping them as the last sent.
    void TakeForSending(Values& values, Mask& mask);

    /// The merge as it stands (tests, views).
    void Merged(Values& values, Mask& mask) const;

private:
    void MergeLocked(Values& values, Mask& mask) const;

    /// The channels, made by the first value set: most ports (a switch's network ports
    /// among them) never carry one, and a port made without them is some 3 KB smaller.
    struct Block
    {
        std::array<Mask, 4> masks{};
        std::array<Values, 4> values{};
        Values merged{};
        Mask mergedMask{};
        Values lastSent{};
        Mask lastSentMask{};
    };

    mutable std::mutex m_Mutex;
    std::unique_ptr<Block> m_Block;
};
