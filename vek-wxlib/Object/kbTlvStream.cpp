/*
 * Writes and reads items in a caller's buffer, each header holding the difference to the previous
 * tag. m_Position and m_LastTag are the running state: a writer advances them when an item
 * succeeds and keeps the old ones when it fails; a reader advances them in NextItem, on which
 * FindItem and nested reading build. A nested writer works in the parent's free space, so the
 * parent must not be written to or moved between OpenNested and CloseNested, and inner blocks
 * close before outer ones. Bytes past a writer's position stay zero, which nested blocks rely on.
 */
#include "Object/kbTlvStream.h"

#include <algorithm>
#include <cstring>

namespace
{
// The spare byte is taken when a restart mark precedes the header: 1 + 1 + 4 + 4 = 10, so a header
// written on closing cannot reach the block's data.
constexpr std::uint32_t kNestedGap = 10; // largest header (1 + 4 + 4) plus one spare byte
constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kRestart = 0x10;
} // namespace

kbTlvStream kbTlvStream::Writer(std::span<std::uint8_t> buffer)
{
    kbTlvStream s;
    s.m_Write = buffer.data();
    s.m_Read = buffer.data();
    s.m_Capacity = static_cast<std::uint32_t>(buffer.size());
    s.m_Writing = true;
    return s;
}

kbTlvStream kbTlvStream::Reader(std::span<const std::uint8_t> bytes)
{
    kbTlvStream s;
    s.m_Read = bytes.data();
    s.m_Capacity = static_cast<std::uint32_t>(bytes.size());
    return s;
}

// Returns the number of extra bytes: 11 fits the nibble and gives 0, 12 gives 1, 256 gives 2. With
// extra bytes the nibble holds 11 plus their number.
int kbTlvStream::CodeFor(std::uint32_t value)
{
    if (value <= 11)
    {
        return 0;
    }
    if (value <= 0xFF)
    {
        return 1;
    }
    if (value <= 0xFFFF)
    {
        return 2;
    }
    if (value <= 0xFFFFFF)
    {
        return 3;
    }
    return 4;
}

bool kbTlvStream::WriteHeader(std::uint32_t tag, std::uint32_t length)
{
    // Tag 0 is refused because its difference after a restart would be 0, and a low nibble of 0 is
    // kept for the end and restart marks.
    if (!m_Writing || m_Write == nullptr || tag == 0)
    {
        return false;
    }
    const std::uint32_t start = m_Position;
    std::uint32_t pos = m_Position;
    std::uint32_t last = m_LastTag;
    auto put = [&](std::uint8_t b)
    {
        // A byte fits only when one more remains after it.
        if (static_cast<std::uint64_t>(pos) + 1 >= m_Capacity)
        {
            return false;
        }
        m_Write[pos++] = b;
        return true;
    };
    // A difference cannot be 0 or negative, so a repeated or smaller tag starts the count again
    // from 0.
    if (tag <= last)
    {
        if (!put(kRestart))
        {
            m_Position = start;
            return false;
        }
        last = 0;
    }
    // Tag 20 with length 300 on a new stream gives DC 14 01 2C: codes 12 and 13 for one and two
    // extra bytes, then 20, then 300.
    const std::uint32_t diff = tag - last;
    const int tagExtra = CodeFor(diff);
    const int lenExtra = CodeFor(length);
    const std::uint8_t tagCode =
        static_cast<std::uint8_t>(tagExtra == 0 ? diff : static_cast<std::uint32_t>(11 + tagExtra));
    const std::uint8_t lenCode = static_cast<std::uint8_t>(
        lenExtra == 0 ? length : static_cast<std::uint32_t>(11 + lenExtra));
    bool ok = put(static_cast<std::uint8_t>((lenCode << 4) | tagCode));
    for (int i = tagExtra - 1; ok && i >= 0; --i)
    {
        ok = put(static_cast<std::uint8_t>(diff >> (8 * i)));
    }
    for (int i = lenExtra - 1; ok && i >= 0; --i)
    {
        ok = put(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    if (!ok)
    {
        // Leave nothing half written behind the position.
        std::memset(m_Write + start, 0, pos - start);
        m_Position = start;
        return false;
    }
    m_Position = pos;
    m_LastTag = tag;
    return true;
}

bool kbTlvStream::WriteItem(std::uint32_t tag, const std::uint8_t* bytes, std::uint32_t length)
{
    const std::uint32_t start = m_Position;
    const std::uint32_t lastTag = m_LastTag;
    if (!WriteHeader(tag, length))
    {
        return false;
    }
    // Header and data go in together or not at all: if the data would not leave a free byte, the
    // header is wiped and the tag count goes back.
    if (static_cast<std::uint64_t>(m_Position) + length >= m_Capacity)
    {
        std::memset(m_Write + start, 0, m_Position - start);
        m_Position = start;
        m_LastTag = lastTag;
        return false;
    }
    if (length > 0)
    {
        std::memcpy(m_Write + m_Position, bytes, length);
    }
    m_Position += length;
    return true;
}

bool kbTlvStream::WriteItem(std::uint32_t tag, std::span<const std::uint8_t> bytes)
{
    return WriteItem(tag, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::vector<std::uint8_t> kbTlvStream::NumberBytes(std::int32_t value)
{
    // The sign bit of the first byte has to match the value: 200 needs 00 C8, as C8 alone would be
    // read as -56.
    int count = 4;
    if (value >= -128 && value <= 127)
    {
        count = 1;
    }
    else if (value >= -32768 && value <= 32767)
    {
        count = 2;
    }
    else if (value >= -8388608 && value <= 8388607)
    {
        count = 3;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    std::vector<std::uint8_t> out;
    for (int i = count - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return out;
}

bool kbTlvStream::WriteNumber(std::uint32_t tag, std::int32_t value)
{
    return WriteItem(tag, NumberBytes(value));
}

bool kbTlvStream::WriteEnd()
{
    if (!m_Writing || m_Write == nullptr || m_Position >= m_Capacity)
    {
        return false;
    }
    // The position stays put, so Written does not count the end byte and a later item overwrites
    // it.
    m_Write[m_Position] = kEnd;
    return true;
}

kbTlvStream kbTlvStream::OpenNested(kbTlvStream& parent, std::uint32_t tag)
{
    kbTlvStream block;
    block.m_Parent = &parent;
    block.m_Writing = parent.m_Writing;
    if (parent.m_Writing)
    {
        if (parent.m_Write == nullptr)
        {
            return block;
        }
        const std::uint64_t room =
            parent.m_Capacity > parent.m_Position ? parent.m_Capacity - parent.m_Position : 0;
        // The tag waits in the parent's scratch bytes until the block closes.
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            if (parent.m_Position + i < parent.m_Capacity)
            {
                parent.m_Write[parent.m_Position + i] = static_cast<std::uint8_t>(tag >> (8 * i));
            }
        }
        block.m_Tag = tag;
        // The region is zero already: a writer's bytes past its position are (the caller
        // clears the buffer, and every failed write and every close clears what it left).
        // Clearing it here cost a pass over the rest of the buffer for each block.
        if (room >= kNestedGap)
        {
            // With less room than the gap m_Write stays null, and every write to the block fails.
            block.m_Write = parent.m_Write + parent.m_Position + kNestedGap;
            block.m_Read = block.m_Write;
            block.m_Capacity = static_cast<std::uint32_t>(room - kNestedGap);
        }
        return block;
    }
    // A reading block is a view of the parent's bytes; a missing tag leaves it with capacity 0,
    // where NextItem finds nothing. The search moves the parent's position.
    if (parent.FindItem(tag, true))
    {
        const auto data = parent.ItemData();
        block.m_Read = data.data();
        block.m_Capacity = static_cast<std::uint32_t>(data.size());
    }
    return block;
}

bool kbTlvStream::CloseNested(kbTlvStream& block)
{
    kbTlvStream* parent = block.m_Parent;
    if (!block.m_Writing || parent == nullptr || parent->m_Write == nullptr)
    {
        return false;
    }
    const std::uint32_t length = block.m_Position;
    if (!parent->WriteHeader(block.m_Tag, length))
    {
        // The tag and the block's bytes go, so the parent's rest stays zero.
        const std::uint64_t used =
            block.m_Write != nullptr
                ? static_cast<std::uint64_t>(block.m_Write - parent->m_Write) + length + kNestedGap
                : static_cast<std::uint64_t>(parent->m_Position) + kNestedGap;
        const auto end =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(used, parent->m_Capacity));
        if (end > parent->m_Position)
        {
            std::memset(parent->m_Write + parent->m_Position, 0, end - parent->m_Position);
        }
        return false;
    }
    if (length > 0)
    {
        // The header is at most 9 bytes, the block starts 10 bytes on: moving down is safe.
        std::memmove(parent->m_Write + parent->m_Position, block.m_Write, length);
        parent->m_Position += length;
    }
    // The move leaves stale bytes behind the new end. A 3-byte block with a 1-byte header moves
    // down 9 bytes, so 9 old bytes remain, and clearing 10 covers them. For an empty block this
    // removes the scratch tag.
    const auto clearEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(parent->m_Position) + kNestedGap, parent->m_Capacity));
    if (clearEnd > parent->m_Position)
    {
        std::memset(parent->m_Write + parent->m_Position, 0, clearEnd - parent->m_Position);
    }
    // A second close finds no parent and returns false instead of writing the item twice.
    block.m_Parent = nullptr;
    return true;
}

void kbTlvStream::Rewind()
{
    m_Position = 0;
    m_LastTag = 0;
    m_HasItem = false;
    m_ItemLength = 0;
    m_Started = false;
}

bool kbTlvStream::ReadByte(std::uint8_t& byte)
{
    if (m_Read == nullptr || m_Position >= m_Capacity)
    {
        return false;
    }
    byte = m_Read[m_Position++];
    return true;
}

bool kbTlvStream::ReadExtra(int code, std::uint32_t& value)
{
    if (code < 12)
    {
        value = static_cast<std::uint32_t>(code);
        return true;
    }
    value = 0;
    for (int i = 0; i < code - 11; ++i)
    {
        std::uint8_t b = 0;
        if (!ReadByte(b))
        {
            return false;
        }
        value = (value << 8) | b;
    }
    return true;
}

bool kbTlvStream::NextItem()
{
    m_HasItem = false;
    m_ItemLength = 0;
    m_Started = true;
    // At the exact end the reader goes back to the start, so the next call begins with the first
    // item again.
    if (m_Position >= m_Capacity)
    {
        Rewind();
        m_Started = true;
        return false;
    }
    std::uint8_t header = 0;
    if (!ReadByte(header))
    {
        return false;
    }
    // Of the bytes with a low nibble of 0 only 0x10 lets reading go on, and a real item header
    // must follow it directly.
    if ((header & 0x0F) == 0)
    {
        if (header != kRestart)
        {
            return false;
        }
        m_LastTag = 0;
        if (!ReadByte(header) || (header & 0x0F) == 0)
        {
            return false;
        }
    }
    std::uint32_t diff = 0;
    std::uint32_t length = 0;
    if (!ReadExtra(header & 0x0F, diff) || !ReadExtra(header >> 4, length))
    {
        return false;
    }
    // A zero-length item may end the sequence exactly; anything longer must fit.
    if (static_cast<std::uint64_t>(m_Position) + length > m_Capacity)
    {
        return false;
    }
    m_LastTag += diff;
    m_ItemOffset = m_Position;
    m_ItemLength = length;
    m_HasItem = true;
    m_Position += length;
    return true;
}

bool kbTlvStream::FindItem(std::uint32_t tag, bool fromStart)
{
    if (m_Writing)
    {
        return false;
    }
    // Lookups in rising tag order go on from the current item; a smaller tag starts over. Where a
    // restart leaves a larger tag earlier in the stream, fromStart is needed to reach it.
    if (fromStart || tag < m_LastTag)
    {
        Rewind();
    }
    if (!m_HasItem && !NextItem())
    {
        return false;
    }
    while (m_LastTag != tag)
    {
        if (!NextItem())
        {
            return false;
        }
    }
    return true;
}

std::uint32_t kbTlvStream::ReadNumber(int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count && i < 4; ++i)
    {
        std::uint8_t b = 0;
        if (!ReadByte(b))
        {
            return value;
        }
        value = (value << 8) | b;
    }
    return value;
}

std::int32_t kbTlvStream::ItemNumber() const
{
    const auto data = ItemData();
    if (data.empty())
    {
        return 0;
    }
    // Sign-extend the first byte, then shift in the rest (at most 4 bytes count).
    std::uint32_t value = (data[0] & 0x80) != 0 ? 0xFFFFFFFFu : 0u;
    // FE starts from all ones and becomes FFFFFFFE, which is -2; 00 C8 starts from 0 and becomes
    // 200.
    for (std::size_t i = 0; i < data.size() && i < 4; ++i)
    {
        value = (value << 8) | data[i];
    }
    return static_cast<std::int32_t>(value);
}

// The span points into the reader's buffer and is valid as long as that is. No item and an empty
// item both give an empty span; HasItem tells them apart.
std::span<const std::uint8_t> kbTlvStream::ItemData() const
{
    if (!m_HasItem || m_Read == nullptr)
    {
        return {};
    }
    return {m_Read + m_ItemOffset, m_ItemLength};
}
