#pragma once
// Bounded reader and writer of the tag-length-value stream that carries property values in the
// switch configuration messages. An item is a header byte (low nibble: tag difference, high
// nibble: length; codes 12-15 add 1-4 big-endian bytes), extra tag bytes, extra length bytes,
// data. 0x00 ends the items, 0x10 restarts the tag count. Nested blocks are items whose data is
// an item sequence. No byte is ever read or written at or beyond the capacity.
// A plain value: the caller owns the buffer and uses the stream on one thread.
#include <cstdint>
#include <span>
#include <vector>

class kbTlvStream
{
public:
    kbTlvStream() = default;
    /// A top-level writer over buffer (cleared by the caller).
    static kbTlvStream Writer(std::span<std::uint8_t> buffer);
    /// A top-level reader over bytes.
    static kbTlvStream Reader(std::span<const std::uint8_t> bytes);

    bool WriteHeader(std::uint32_t tag, std::uint32_t length);
    /// Header then data; one byte always stays free after the data.
    bool WriteItem(std::uint32_t tag, const std::uint8_t* bytes, std::uint32_t length);
    bool WriteItem(std::uint32_t tag, std::span<const std::uint8_t> bytes);
    /// A 32-bit number in the shortest big-endian two's-complement form (1 to 4 bytes).
    bool WriteNumber(std::uint32_t tag, std::int32_t value);
    bool WriteInt(std::uint32_t tag, std::int32_t value) { return WriteNumber(tag, value); }
    /// Writes 0x00 when a byte remains.
    bool WriteEnd();

    /// Opens a nested block for tag: a writer gets a region 10 bytes further on, a reader the
    /// data of the item with that tag (empty when there is none).
    static kbTlvStream OpenNested(kbTlvStream& parent, std::uint32_t tag);
    /// Writes a writing block into its parent as one item.
    static bool CloseNested(kbTlvStream& block);

    /// Advances to the next item; false at the end, at an end byte or on a malformed item.
    bool NextItem();
    bool FindItem(std::uint32_t tag, bool fromStart);
    /// Reads count (0-4) bytes at the position as a big-endian number; 0 past the end.
    std::uint32_t ReadNumber(int count);

    /// The current item's data as a signed big-endian number (empty: 0).
    std::int32_t ItemNumber() const;
    std::span<const std::uint8_t> ItemData() const;
    bool HasItem() const { return m_HasItem; }
    std::uint32_t ItemTag() const { return m_LastTag; }
    std::uint32_t ItemLength() const { return m_ItemLength; }

    std::uint32_t Position() const { return m_Position; }
    std::uint32_t Capacity() const { return m_Capacity; }
    bool IsWriting() const { return m_Writing; }
    std::span<const std::uint8_t> Written() const { return {m_Read, m_Position}; }

    /// Shortest big-endian two's-complement bytes of value.
    static std::vector<std::uint8_t> NumberBytes(std::int32_t value);

private:
    bool ReadByte(std::uint8_t& byte);
    bool ReadExtra(int code, std::uint32_t& value);
    static int CodeFor(std::uint32_t value);
    void Rewind();

    kbTlvStream* m_Parent = nullptr;
    std::uint8_t* m_Write = nullptr;
    const std::uint8_t* m_Read = nullptr;
    std::uint32_t m_Capacity = 0;
    std::uint32_t m_Position = 0;
    bool m_Writing = false;
    std::uint32_t m_LastTag = 0;
    std::uint32_t m_ItemLength = 0;
    std::uint32_t m_ItemOffset = 0;
    bool m_HasItem = false;
    bool m_Started = false;
    std::uint32_t m_Tag = 0; ///< a writing block's own tag
};
