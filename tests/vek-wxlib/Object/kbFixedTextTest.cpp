#include "Object/kbFixedText.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

// Show files hold the numbers as the toolkit's own C-locale text made them: the quick text
// must give the same characters for every value, the rounding ties and the odd ones most of
// all, or a save would change a file that only was loaded.
TEST(kbFixedText, WritesWhatTheToolkitsCLocaleTextWrites)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0,
                            -0.0,
                            0.005,
                            0.015,
                            0.025,
                            2.675,
                            -2.675,
                            1.005,
                            0.125,
                            0.375,
                            -0.125,
                            99.995,
                            123456.785,
                            1e-7,
                            -1e-7,
                            1e15,
                            1e20,
                            -3.4e38,
                            std::nextafter(0.5, 1.0),
                            4000.0f,
                            19.99f,
                            -1234.5678f,
                            inf,
                            -inf,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max()};
    for (const int decimals : {0, 1, 2, 4, 6})
    {
        for (const double v : cases)
        {
            SCOPED_TRACE(testing::Message() << v << " with " << decimals << " decimals");
            EXPECT_EQ(kbFixedText(v, decimals), wxString::FromCDouble(v, decimals));
        }
    }
    // Plan positions as a drag leaves them: floats in a wide range.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-100000.0f, 100000.0f);
    for (int i = 0; i < 20000; ++i)
    {
        const double v = spread(random);
        ASSERT_EQ(kbFixedText(v, 2), wxString::FromCDouble(v, 2)) << v;
        ASSERT_EQ(kbFixedText(v, 6), wxString::FromCDouble(v, 6)) << v;
    }
}

// Whole numbers likewise: the ends of the range, signs and every count of digits.
TEST(kbFixedText, WholeNumbersAsPrintfWritesThem)
{
    const int cases[] = {
        0,   1,     -1,     9,         10,         -10,        99,
        512, 65535, -65536, 999999999, 1000000000, 2147483647, std::numeric_limits<int>::min()};
    for (const int v : cases)
    {
        EXPECT_EQ(kbIntText(v), wxString::Format("%d", v)) << v;
    }
}
