/*
 * Keeps, per channel of a 512-channel universe, the level each source last gave and a mask bit
 * telling whether it gives one at all; source -1 is the port's input, which is kept apart from the
 * numbered sources. Route matches an incoming frame to a source and maps its slots to channels,
 * and Store writes the result and passes numbered sources on to the take-over data. The levels
 * live in one block that is made by the first real value, so until then readers get cleared data.
 * One mutex guards the block between writers and readers.
 */
#include "TessraObjects/Ports/tsPortSourceValues.h"

#include <algorithm>

#include "Devices/tsSoftpatchTables.h"
#include "Socket/tsTakeOverData.h"

// The values fill bytes 0 to 511 and the mask follows from byte 512.
void tsPortSourceValues::CopyInputRecord(std::span<std::uint8_t, InputRecordBytes> record)
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Block == nullptr)
    {
        // No input yet: the record is clear, as the previous values are.
        std::fill(record.begin(), record.end(), std::uint8_t{0});
        return;
    }
    Block& b = *m_Block;
    std::copy(b.inputValues.begin(), b.inputValues.end(), record.begin());
    std::copy(b.inputMask.begin(), b.inputMask.end(), record.begin() + 512);
    // Copied under the same lock as the record, so the previous values are exactly those last
    // handed out, even if a Set follows at once.
    b.previousInputValues = b.inputValues;
    b.previousInputMask = b.inputMask;
}

std::array<std::uint8_t, 512> tsPortSourceValues::PreviousInputValues() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Block != nullptr ? m_Block->previousInputValues : std::array<std::uint8_t, 512>{};
}

std::array<std::uint8_t, 64> tsPortSourceValues::PreviousInputMask() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Block != nullptr ? m_Block->previousInputMask : std::array<std::uint8_t, 64>{};
}

void tsPortSourceValues::Set(int channel, int value, int source)
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    Store(channel, value, source);
}

// The caller must hold m_Lock: Route calls this per channel inside its own lock, and taking the
// non-recursive mutex again here would deadlock. A value of -1 clears the channel; out-of-range
// arguments change nothing.
void tsPortSourceValues::Store(int channel, int value, int source)
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources || value < -1 ||
        value > 255)
    {
        return;
    }
    // Done before the block is looked at, so a clear reaches the take-over data even when no block
    // exists yet.
    if (source >= 0)
    {
        m_TakeOver.SetSourceValue(channel, value, source);
    }
    if (m_Block == nullptr)
    {
        // Without values every channel is clear already.
        if (value == -1)
        {
            return;
        }
        m_Block = std::make_unique<Block>();
    }
    Block& b = *m_Block;
    auto& mask = source == -1 ? b.inputMask : b.sourceMasks[static_cast<size_t>(source)];
    auto& values = source == -1 ? b.inputValues : b.sourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    // Eight channels share a mask byte: channel 10 is bit 2 (0x04) of byte 1.
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    if (value == -1)
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] & ~bit);
        // Zeroed as well, since Copy hands out the values without applying the mask.
        values[c] = 0;
    }
    else
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] | bit);
        values[c] = static_cast<std::uint8_t>(value);
    }
}

int tsPortSourceValues::Get(int channel, int source) const
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources)
    {
        return -1;
    }
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Block == nullptr)
    {
        return -1;
    }
    const Block& b = *m_Block;
    const auto& mask = source == -1 ? b.inputMask : b.sourceMasks[static_cast<size_t>(source)];
    const auto& values = source == -1 ? b.inputValues : b.sourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    // The mask tells a held level of 0 from no level, which reads as -1.
    return (mask[c / 8] & (1u << (c % 8))) != 0 ? values[c] : -1;
}

void tsPortSourceValues::Copy(int source, std::array<std::uint8_t, 512>& values,
                              std::array<std::uint8_t, 64>& mask) const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (source < -1 || source >= Sources || m_Block == nullptr)
    {
        values.fill(0);
        mask.fill(0);
        return;
    }
    const Block& b = *m_Block;
    values = source == -1 ? b.inputValues : b.sourceValues[static_cast<size_t>(source)];
    mask = source == -1 ? b.inputMask : b.sourceMasks[static_cast<size_t>(source)];
}

void tsPortSourceValues::Route(const Frame& frame, const Routing& routing)
{
    // Modes: 2 Single, 3 Priority, 4 HTP, 5 LTP, 6 Dual Custom, 7 Softpatch.
    if (routing.mode < 2 || frame.values.size() < 512 ||
        frame.presence.size() < 512 || (routing.mode == 7 && routing.tables == nullptr))
    {
        return;
    }
    // The lowest matching slot takes the frame; a slot numbered -1 is unused.
    int source = -1;
    for (int s = 0; s < 3 && source < 0; ++s)
    {
        const auto i = static_cast<size_t>(s);
        if (routing.number[i] != -1 && frame.number == routing.number[i] &&
            frame.type == routing.type[i])
        {
            source = s;
        }
    }
    if (source < 0)
    {
        return;
    }
    // Held across all 512 channels, so a reader never sees half a frame.
    const std::lock_guard<std::mutex> lock(m_Lock);
    for (int channel = 0; channel < 512; ++channel)
    {
        const auto ch = static_cast<size_t>(channel);
        int from = -1;
        bool taken = false;
        switch (routing.mode)
        {
        case 2:
            taken = source == 0;
            from = channel;
            break;
        case 3:
        case 4:
        case 5:
            taken = true;
            from = channel;
            break;
        case 6:
            // Each source moves by its own offset, as the Dual Custom editor shows the rows.
            taken = source < 2;
            // With an offset of 10, channel 10 takes frame slot 0, while channel 9 gives -1 and is
            // skipped below.
            from =
                source == 0 ? channel - routing.primaryOffset : channel - routing.secondaryOffset;
            break;
        case 7:
        {
            const tsSoftpatchTables& t = *routing.tables;
            if (source == 2)
            {
                taken = routing.generation3 && (t.modes[ch] == 2 || t.modes[ch] == 3);
                from = t.tertiary[ch];
            }
            else if (source == 0)
            {
                // Without generation3, table mode 1 shuts out the primary and mode 0 the
                // secondary; other modes take both.
                taken = routing.generation3 || t.modes[ch] != 1;
                from = t.primary[ch];
            }
            else
            {
                taken = routing.generation3 || t.modes[ch] != 0;
                from = t.secondary[ch];
            }
            break;
        }
        default:
            break;
        }
        // Fixed levels (0x200 and up) and shifts off the universe carry nothing.
        if (!taken || from < 0 || from > 511)
        {
            // A skipped channel keeps what this source stored there before.
            continue;
        }
        const auto f = static_cast<size_t>(from);
        // A slot without presence clears the channel instead of storing a 0.
        Store(channel, frame.presence[f] != 0 ? frame.values[f] : -1, source);
    }
}
