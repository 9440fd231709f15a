#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_base_port_test
{

TEST(BasePort, FindUniverseChoiceReadsValuesByRange)
{
    testing_support::EnsureWxBase();
    wxPGChoices choices;
    choices.Add("none", -1);
    choices.Add("Art-Net 256", tsPortUniverseCells::UniverseChoiceValue(256, 1));
    choices.Add("Art-Net 300", tsPortUniverseCells::UniverseChoiceValue(300, 1));
    choices.Add("Veldcast 6", tsPortUniverseCells::UniverseChoiceValue(6, 2));
    EXPECT_EQ(1, tsPortUniverseCells::FindUniverseChoice(256, 1, choices));
    EXPECT_EQ(-1, tsPortUniverseCells::FindUniverseChoice(300, 1, choices));
    EXPECT_EQ(2, tsPortUniverseCells::FindUniverseChoice(44, 0, choices)) << "812 reads as sACN 44";
    EXPECT_EQ(3, tsPortUniverseCells::FindUniverseChoice(6, 2, choices));
}

TEST(BasePort, SourceValuesReachTheTakeOverData)
{
    testing_support::EnsureWxBase();
    tsInputPortProperty port;
    port.SourceValues().Set(511, 255, 3);
    tsTakeOverData::Values values{};
    tsTakeOverData::Mask mask{};
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(255, values[511]);
    EXPECT_EQ(0x80, mask[63]);
    port.SourceValues().Set(511, -1, 3);
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(0, mask[63]);
    port.SourceValues().Set(10, 5, -1);
    port.TakeOverPort().TakeOverData().Merged(values, mask);
    EXPECT_EQ(0, mask[1]) << "the input source is not sent";
}

} // namespace objects_base_port_test
