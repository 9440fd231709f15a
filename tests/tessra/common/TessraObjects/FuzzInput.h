#pragma once
// Reads a fuzz input as a series of steps: bytes, small numbers and byte runs, zero past
// its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_input
{
class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    bool Empty() const { return m_At >= m_Size; }
    std::uint8_t Byte() { return Empty() ? 0 : m_Data[m_At++]; }
    std::size_t Length(std::size_t limit)
    {
        const std::size_t high = Byte();
        return (high << 8 | Byte()) % (limit + 1);
    }
    std::vector<std::uint8_t> Bytes(std::size_t n)
    {
        n = std::min(n, m_Size - std::min(m_At, m_Size));
        std::vector<std::uint8_t> out(m_Data + m_At, m_Data + m_At + n);
        m_At += n;
        return out;
    }
    /// The next n bytes (fewer at the end) added to out, which keeps its storage.
    std::size_t Append(std::vector<std::uint8_t>& out, std::size_t n)
    {
        n = std::min(n, m_Size - std::min(m_At, m_Size));
        out.insert(out.end(), m_Data + m_At, m_Data + m_At + n);
        m_At += n;
        return n;
    }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
};
} // namespace fuzz_input
