/*
 * Checks in one table how RdmSentLength derives a message's length from its length byte and the
 * bytes received.
 */
#include "Protocol/tsRdmMessage.h"

#include <gtest/gtest.h>

namespace rdm_message_test
{
TEST(tsRdmMessage, SentLengthFollowsTheLengthByteInsideWhatArrived)
{
    struct Case
    {
        const char* name;
        std::size_t received;
        int lengthByte; ///< -1: none received
        std::size_t sent;
    };
    // The result is the length byte plus one, capped at what arrived: 26 gives 27, and 60 with 30
    // received gives 30. Values below 24 are not believed.
    const std::vector<Case> cases = {
        {"padding of a fixed-size area cut off", 256, 26, 27},
        {"no data", 256, 24, 25},
        {"longest message", 256, 255, 256},
        {"length byte past what arrived", 30, 60, 30},
        {"length byte below the header's: kept whole", 40, 23, 40},
        {"zero length byte", 40, 0, 40},
        {"no length byte", 1, -1, 1},
        {"nothing", 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> message(c.received, 0xEE);
        // The two shortest messages end before the length byte, so writing it there would overrun
        // the vector.
        if (c.lengthByte >= 0)
        {
            message[tsRdm::OffsetLength] = static_cast<std::uint8_t>(c.lengthByte);
        }
        EXPECT_EQ(RdmSentLength(message), c.sent);
    }
}
} // namespace rdm_message_test
