// RDM answers of any shape: an accepted one's data lie inside it and fit its length byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Protocol/tsRdmMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> message(data, size);
    tsRdmAnswer answer;
    if (ParseRdmAnswer(message, answer) == tsRdmAnswerError::None)
    {
        const auto* end = answer.data.data() + answer.data.size();
        if (answer.data.data() < data || end > data + size ||
            tsRdm::MinimumLength + answer.data.size() > data[tsRdm::OffsetLength])
        {
            std::abort();
        }
    }
    return 0;
}
