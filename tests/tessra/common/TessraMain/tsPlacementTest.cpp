/*
 * Checks the plan positions handed out to successive objects: each kind keeps its own count and
 * block, filled in steps of 50 along x.
 */
#include "TessraMain/tsPlacement.h"

#include <gtest/gtest.h>

TEST(tsPlacement, EachKindFillsItsBlockInRowsOfTen)
{
    tsPlacement placement;
    tsPlanPosition p;
    for (int i = 0; i < 11; ++i)
    {
        p = placement.Next(tsPlacement::Kind::Fixture);
    }
    EXPECT_FLOAT_EQ(p.x, -500.0f); // the eleventh fixture starts the second row
    EXPECT_FLOAT_EQ(p.y, -200.0f);

    // Eleven fixtures have not moved the universes' count, so this is still their first cell.
    p = placement.Next(tsPlacement::Kind::Universe);
    EXPECT_FLOAT_EQ(p.x, 50.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);

    p = placement.Next(tsPlacement::Kind::NetworkItem);
    EXPECT_FLOAT_EQ(p.x, 50.0f);
    EXPECT_FLOAT_EQ(p.y, -250.0f);
    p = placement.Next(tsPlacement::Kind::NetworkItem);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
}

TEST(tsPlacement, OtherObjectsGetTheOriginAndCountNothing)
{
    tsPlacement placement;
    placement.Next(tsPlacement::Kind::Universe);
    const tsPlanPosition other = placement.Next(tsPlacement::Kind::Other);
    EXPECT_FLOAT_EQ(other.x, 0.0f);
    EXPECT_FLOAT_EQ(other.y, 0.0f);
    // Second universe, 50 + 50 = 100: had the other object been counted, x would be 150.
    EXPECT_FLOAT_EQ(placement.Next(tsPlacement::Kind::Universe).x, 100.0f);
    placement.Reset();
    EXPECT_FLOAT_EQ(placement.Next(tsPlacement::Kind::Universe).x, 50.0f);
}
