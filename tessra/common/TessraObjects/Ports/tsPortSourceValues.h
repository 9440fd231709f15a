#pragma once
// The channel values one port holds per source: the input (source -1) and the primary,
// secondary, tertiary and control sources (0-3) of its output, each 512 values with a
// presence mask, and the input values last handed on. Sources 0-3 also reach the take-over
// data the take-over thread sends. The user-interface thread writes; any thread reads a
// consistent copy under the store's lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

class tsSoftpatchTables;
class tsTakeOverData;

class tsPortSourceValues
{
public:
    static constexpr int Sources = 4;
    /// The input source's 512 values followed by its 64-byte presence mask.
    static constexpr std::size_t InputRecordBytes = 512 + 64;

    /// One universe frame handed to the port for its output preview; spans owned by the caller.
    struct Frame
    {
        int number = -1;
        int type = -1;
        std::span<const std::uint8_t> presence; ///< 512 bytes, non-zero = channel has a value
        std::span<const std::uint8_t> values;   ///< 512 bytes
    };
    /// The output side of a port as Route maps a frame onto its output channels. Modes as
    /// the output port numbers them (2 Single ... 7 Softpatch).
    struct Routing
    {
        int mode = 0;
        std::array<int, 3> number{-1, -1, -1};
        std::array<int, 3> type{-1, -1, -1};
        int primaryOffset = 0;
        int secondaryOffset = 0;
        bool generation3 = false;
        const tsSoftpatchTables* tables = nullptr;
    };

    explicit tsPortSourceValues(tsTakeOverData& takeOver) : m_TakeOver(takeOver) {}

    /// Channel 0-511 of source -1 (input) or 0-3 (primary ... control); -1 clears.
    void Set(int channel, int value, int source);
    bool Has(int channel, int source) const { return Get(channel, source) >= 0; }
    int Get(int channel, int source) const;
    /// A consistent copy of one source's 512 values and 64-byte mask (any thread).
    void Copy(int source, std::array<std::uint8_t, 512>& values,
              std::array<std::uint8_t, 64>& mask) const;
    /// Fills the record with the input values and keeps them as the previous ones.
    void CopyInputRecord(std::span<std::uint8_t, InputRecordBytes> record);
    std::array<std::uint8_t, 512> PreviousInputValues() const;
    std::array<std::uint8_t, 64> PreviousInputMask() const;
    /// Stores the channels of the frame that the routing takes into the sources 0-2, the
    /// whole frame under the lock.
    void Route(const Frame& frame, const Routing& routing);

private:
    void Store(int channel, int value, int source);

    /// The values, made by the first one stored: most ports (a switch's network ports among
    /// them) never hold one, and a port made without them is some 3 KB smaller.
    struct Block
    {
        std::array<std::uint8_t, 64> inputMask{};
        std::array<std::uint8_t, 512> inputValues{};
        std::array<std::array<std::uint8_t, 64>, Sources> sourceMasks{};
        std::array<std::array<std::uint8_t, 512>, Sources> sourceValues{};
        std::array<std::uint8_t, 64> previousInputMask{};
        std::array<std::uint8_t, 512> previousInputValues{};
    };

    tsTakeOverData& m_TakeOver;
    mutable std::mutex m_Lock;
    std::unique_ptr<Block> m_Block;
};
