#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Protocol/tsFileExchangeCodec.h"

namespace
{
// Counts what arrives and checks that no file grows past what its header announced.
class CountingSink : public tsFileExchange::FileSink
{
public:
    bool BeginFile(const std::string& name, std::uint32_t length) override
    {
        if (name.empty() || length > tsFileExchange::MaxFileLength)
        {
            __builtin_trap();
        }
        m_Left = length;
        return true;
    }
    bool FileData(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.size() > m_Left)
        {
            __builtin_trap();
        }
        m_Left -= bytes.size();
        return true;
    }
    bool EndFile() override
    {
        if (m_Left != 0)
        {
            __builtin_trap();
        }
        return true;
    }

private:
    std::size_t m_Left = 0;
};
} // namespace

// Byte 0: bit 0 picks library or show file, the rest the size of the chunks the reply is fed
// in (1 to 128 bytes); the rest of the input is the reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const std::span<const std::uint8_t> all(data, size);
    tsFileExchange::ReplyReader reader;
    if ((data[0] & 1) != 0)
    {
        reader.StartLibrary();
    }
    else
    {
        reader.StartShowFile();
    }
    const std::size_t chunk = static_cast<std::size_t>(data[0] >> 1) + 1;
    CountingSink sink;
    std::span<const std::uint8_t> rest = all.subspan(1);
    while (!rest.empty())
    {
        const std::size_t n = rest.size() < chunk ? rest.size() : chunk;
        reader.Feed(rest.first(n), sink);
        rest = rest.subspan(n);
    }
    tsFileExchange::IsAnnouncement(all);
    tsFileExchange::ParseRequest(all);
    tsFileExchange::ParseIncludes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
