/*
 * Checks when a count of open descriptors yields a warning text, and that the platform's real
 * count and limit are plausible.
 */
#include "TessraMain/tsDescriptorWatch.h"

#include <gtest/gtest.h>

#include "platform/Descriptors.h"

namespace
{
// A count climbing to the limit warns once; it warns again only after falling well below.
TEST(tsDescriptorWatch, WarnsOncePerApproachToTheLimit)
{
    struct Step
    {
        int open;
        bool warns;
    };
    // Against a limit of 1000, 900 warns and 1000 stays silent as part of the same approach.
    // Falling to 800 does not rearm it, so 950 is silent too; 749 does, so 930 warns again. A
    // count of -1 gives no text.
    const Step steps[] = {
        {100, false}, {899, false}, {900, true},  {1000, false}, {800, false},
        {950, false}, {749, false}, {930, true},  {-1, false},
    };
    tsDescriptorWatch watch;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.open);
        const wxString text = watch.Check(step.open, 1000);
        EXPECT_EQ(step.warns, !text.empty());
        if (step.warns)
        {
            EXPECT_EQ(wxString::Format("Warning! %d of 1000 file descriptors are in use: new "
                                       "sockets and saving the show may fail.",
                                       step.open),
                      text);
        }
    }
    // A limit of zero must give no warning, whatever the count.
    EXPECT_TRUE(watch.Check(5, 0).empty());
}

TEST(tsDescriptorWatch, TheProcessCountAndLimitAreRead)
{
    const platform::DescriptorLimit limit = platform::CurrentDescriptorLimit();
    EXPECT_GT(limit.soft, 0u);
    EXPECT_LE(limit.soft, limit.hard);
    const int open = platform::OpenDescriptorCount();
    EXPECT_GE(open, 3); // at least the standard streams
    EXPECT_LT(static_cast<std::uint64_t>(open), limit.soft);
}
} // namespace
