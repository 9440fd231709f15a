// The universe list the maker's socket sends every few seconds: the show's universes in pool
// order with their names, colours and codes; view universes and other objects are not listed.
#include "TessraMain/tsNetworkInput.h"

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

TEST(NetworkInputRecords, ShowUniversesInPoolOrderWithNameColourAndCode)
{
    testing_support::EnsureWxBase();
    gSettings.SetDefaults();
    tsUniverse stage;
    stage.SetName("Stage");
    stage.SetUniverseNumber(7);
    stage.FindProperty("GenericUniverse Color")->SetValueFromVariant(wxString("(1,2,3)"));
    stage.ApplyType();
    tsUniverse view{tsUniverse::ViewUniverse{}};
    view.SetName("View");
    tsUniverse notAUniverse;
    notAUniverse.SetName("Described otherwise");
    // This object is a tsUniverse in C++ too, yet it is expected to be absent from the records.
    // Being of that class is not enough to be listed.
    notAUniverse.FindProperty("GenericDescription")->SetValueFromVariant(wxString("Other"));
    tsUniverse house;
    house.SetName(L"H\u00e4use");
    house.SetUniverseNumber(3);
    house.ApplyType();

    kbPool pool;
    for (tsUniverse* universe : {&stage, &view, &notAUniverse, &house})
    {
        pool.Add(universe, false);
    }
    const auto records = tsNetworkInput::UniverseRecords(&pool);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("Stage", records[0].name);
    EXPECT_EQ(1, records[0].red);
    EXPECT_EQ(2, records[0].green);
    EXPECT_EQ(3, records[0].blue);
    EXPECT_EQ(stage.GetUniverseCode(), records[0].code);
    // The name goes out as UTF-8: the single character U+00E4 becomes the two bytes C3 A4.
    EXPECT_EQ("H\xc3\xa4use", records[1].name);
    EXPECT_EQ(house.GetUniverseCode(), records[1].code);
    EXPECT_NE(records[0].code, records[1].code);
    // Without a pool the list is simply empty, so a caller needs no check of its own.
    EXPECT_TRUE(tsNetworkInput::UniverseRecords(nullptr).empty());
    // The universes are locals of this test, so the pool has to give them up without deleting
    // them. The layout tests, whose objects come from new, pass other flags here.
    pool.Clear(false, false, false);
}
