// Requests from the network, in pieces of any size: the reader gives the same requests however
// the bytes are split, never holds more than its limits, and the Host check takes whatever
// the header lines hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "WebServer/kbHttpRequestReader.h"

namespace
{
struct Outcome
{
    std::vector<kbHttpRequest> requests;
    kbHttpRequestReader::State state;
};

Outcome Read(const std::string& text, std::size_t step, const kbHttpRequestReader::Limits& limits)
{
    kbHttpRequestReader reader(limits);
    Outcome out;
    std::size_t at = 0;
    while (at < text.size() && reader.GetState() != kbHttpRequestReader::State::TooLarge)
    {
        const std::size_t piece = std::min(step, text.size() - at);
        std::size_t used = 0;
        while (used < piece && reader.GetState() != kbHttpRequestReader::State::TooLarge)
        {
            const std::size_t n = reader.Feed(text.data() + at + used, piece - used);
            if (n == 0 && reader.GetState() == kbHttpRequestReader::State::Reading)
            {
                std::abort(); // a reader that wants bytes must take them
            }
            used += n;
            if (reader.GetState() == kbHttpRequestReader::State::Complete)
            {
                out.requests.push_back(reader.GetRequest());
                reader.Next();
            }
        }
        at += piece;
    }
    out.state = reader.GetState();
    return out;
}

bool Same(const kbHttpRequest& a, const kbHttpRequest& b)
{
    if (a.method != b.method || a.path != b.path || a.version != b.version ||
        a.headerLines != b.headerLines || a.query.size() != b.query.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.query.size(); ++i)
    {
        if (a.query[i].key != b.query[i].key || a.query[i].value != b.query[i].value)
        {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    // The first byte picks how the rest is split.
    const std::size_t step = data[0] % 17 + 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    kbHttpRequestReader::Limits limits;
    limits.maxBytes = 512;
    limits.maxHeaderLines = 8;
    const Outcome whole = Read(text, text.size() + 1, limits);
    const Outcome pieces = Read(text, step, limits);
    if (whole.state != pieces.state || whole.requests.size() != pieces.requests.size())
    {
        std::abort();
    }
    for (std::size_t i = 0; i < whole.requests.size(); ++i)
    {
        const kbHttpRequest& r = whole.requests[i];
        if (!Same(r, pieces.requests[i]) || r.headerLines.size() > limits.maxHeaderLines)
        {
            std::abort();
        }
        // Each byte received becomes at most three bytes of UTF-8.
        std::size_t bytes = r.method.size() + r.path.size() + r.version.size();
        for (const std::string& line : r.headerLines)
        {
            bytes += line.size();
        }
        if (bytes > 3 * limits.maxBytes)
        {
            std::abort();
        }
        r.HeaderValues("Host");
    }
    return 0;
}
