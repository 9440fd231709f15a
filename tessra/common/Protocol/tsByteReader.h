#pragma once
// A bounded reader over one datagram. Every read past the end fails, and the failure sticks,
// so a parser can read a run of fields and check Ok() once. Byte order is named in the call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

class tsByteReader
{
public:
    explicit tsByteReader(std::span<const std::uint8_t> data) : m_Data(data) {}

    bool Ok() const { return m_Ok; }
    std::size_t Offset() const { return m_Offset; }
    std::size_t Remaining() const { return m_Ok ? m_Data.size() - m_Offset : 0; }
    std::size_t Size() const { return m_Data.size(); }

    void Seek(std::size_t offset)
    {
        if (offset > m_Data.size())
        {
            m_Ok = false;
            return;
        }
        m_Offset = offset;
    }
    void Skip(std::size_t count)
    {
        if (Need(count))
        {
            m_Offset += count;
        }
    }
    std::uint8_t U8()
    {
        if (!Need(1))
        {
            return 0;
        }
        return m_Data[m_Offset++];
    }
    std::uint16_t U16BE()
    {
        if (!Need(2))
        {
            return 0;
        }
        const auto v = static_cast<std::uint16_t>((m_Data[m_Offset] << 8) | m_Data[m_Offset + 1]);
        m_Offset += 2;
        return v;
    }
    std::uint16_t U16LE()
    {
        if (!Need(2))
        {
            return 0;
        }
        const auto v = static_cast<std::uint16_t>(m_Data[m_Offset] | (m_Data[m_Offset + 1] << 8));
        m_Offset += 2;
        return v;
    }
    std::uint32_t U32BE()
    {
        const std::uint32_t hi = U16BE();
        const std::uint32_t lo = U16BE();
        return (hi << 16) | lo;
    }
    std::uint32_t U32LE()
    {
        const std::uint32_t lo = U16LE();
        const std::uint32_t hi = U16LE();
        return (hi << 16) | lo;
    }
    float F32LE()
    {
        const std::uint32_t bits = U32LE();
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    /// The next count bytes; empty (and the reader failed) when fewer remain.
    std::span<const std::uint8_t> Bytes(std::size_t count)
    {
        if (!Need(count))
        {
            return {};
        }
        auto s = m_Data.subspan(m_Offset, count);
        m_Offset += count;
        return s;
    }
    /// Does the data at the cursor start with these bytes? Consumes them when it does.
    bool Expect(std::span<const std::uint8_t> bytes)
    {
        if (!Need(bytes.size()))
        {
            return false;
        }
        if (std::memcmp(m_Data.data() + m_Offset, bytes.data(), bytes.size()) != 0)
        {
            return false;
        }
        m_Offset += bytes.size();
        return true;
    }

private:
    bool Need(std::size_t count)
    {
        if (!m_Ok || count > m_Data.size() - m_Offset)
        {
            m_Ok = false;
        }
        return m_Ok;
    }

    std::span<const std::uint8_t> m_Data;
    std::size_t m_Offset = 0;
    bool m_Ok = true;
};
