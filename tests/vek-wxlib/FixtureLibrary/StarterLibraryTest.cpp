// The starter library that ships beside the programs, read as the main program reads it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace starter_library_test
{
using Names = std::vector<std::string>;

// Plain string vectors compare with == and are printed element by element when an expectation
// fails.
Names Strings(const wxArrayString& list)
{
    Names out;
    for (const wxString& s : list)
    {
        out.emplace_back(s.utf8_str());
    }
    return out;
}

// Each test reads the library afresh through m_Library, while m_Sink records what would have been
// message boxes. The sink is declared first, so it is built before the library and outlives it.
class StarterLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_Library.SetLibraryPath(testing_support::SourceDir() + "/Fixture Library/fixture.txt");
        m_Library.Load();
    }

    testing_support::ScriptedMessageSink m_Sink;
    kbFixtureLibrary m_Library;
};

// The comparison is of whole vectors, so the order here must match the order in the library file.
// A type added to the library has to be added here at the same place.
const Names kTypes = {"Dimmer 8 bit",
                      "Dimmer 16 bit",
                      "Dim to Warm",
                      "CCT",
                      "RGB",
                      "RGBW",
                      "RGBA",
                      "RGBWA+UV",
                      "CMY",
                      "Moving Head Spot",
                      "Moving Head Wash",
                      "Strobe",
                      "Fogger",
                      "Hazer",
                      "Pixel Bar 8"};

TEST_F(StarterLibraryTest, EveryTypeLoadsWithoutAMessage)
{
    EXPECT_EQ(Strings(m_Library.GetManufacturers()), (Names{"Generic"}));
    EXPECT_EQ(Strings(m_Library.GetFixturesOfManufacturer("Generic")), kTypes);
    // Equal sizes mean one index entry for each type: a type with two modes would add a second
    // entry and fail here.
    EXPECT_EQ(m_Library.GetFixtureList().size(), kTypes.size());
    EXPECT_EQ(m_Library.GetTestMacroCount(), 5);
    // Built by a lambda called on the spot so that the list can be const. It joins the names of
    // the basic, colour and beam pages with the two added by hand.
    const Names known = [this]
    {
        Names all = Strings(m_Library.GetBasicNames());
        for (const auto* list : {&m_Library.GetColourNames(), &m_Library.GetBeamNames()})
        {
            for (const std::string& name : Strings(*list))
            {
                all.push_back(name);
            }
        }
        all.push_back("Pan Tilt Speed"); // the Extra page's
        all.push_back("Control");
        return all;
    }();
    for (const std::string& type : kTypes)
    {
        SCOPED_TRACE(type);
        const kbLibFixture* fixture = m_Library.FindFixture("Generic", type, wxString());
        // An assertion, not an expectation, as the pointer is dereferenced in the lines that
        // follow.
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetName(), type);
        EXPECT_GT(fixture->GetParameterCount(), 0);
        // A misspelt name would land on no page of the control panel.
        for (const auto& parameter : fixture->GetParameters())
        {
            const std::string name = parameter->GetName().utf8_string();
            EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
        }
    }
    // The streamed text is evaluated only when the expectation fails, and then the list has a
    // front element to read.
    EXPECT_TRUE(m_Sink.Shown().empty()) << m_Sink.Shown().front().text;
}

TEST_F(StarterLibraryTest, TypesHaveTheChannelsARigExpects)
{
    // Channels count single DMX slots, so the 16-bit dimmer has two although it has one intensity.
    // The pixel bar's 25 are eight cells of red, green and blue, 8 x 3 = 24, and one more.
    const struct
    {
        const char* type;
        int channels;
        int colours; // GetColourCapabilities
        bool intensity;
        bool panTilt;
    } cases[] = {
        {"Dimmer 8 bit", 1, 0, true, false},
        {"Dimmer 16 bit", 2, 0, true, false},
        {"RGB", 3, 1, false, false},
        {"RGBW", 4, 5, false, false},
        {"RGBWA+UV", 6, 5, false, false},
        {"CMY", 4, 2, true, false},
        {"Moving Head Spot", 15, 0, true, true},
        {"Moving Head Wash", 14, 5, true, true},
        {"Pixel Bar 8", 25, 1, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const kbLibFixture* f = m_Library.FindFixture("Generic", c.type, wxString());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetParameterCount(), c.channels);
        EXPECT_EQ(f->GetColourCapabilities(), c.colours);
        EXPECT_EQ(f->HasIntensity(), c.intensity);
        EXPECT_EQ(f->HasPanTilt(), c.panTilt);
    }
    const kbLibFixture* spot = m_Library.FindFixture("Generic", "Moving Head Spot", wxString());
    ASSERT_NE(spot, nullptr);
    // 16-bit pan and tilt, and the control panel's three pages filled.
    ASSERT_NE(spot->FindParameterWithFine("Pan"), nullptr);
    // Pan and Tilt stand two places apart because each takes a coarse and a fine channel.
    EXPECT_EQ(spot->FindParameterWithFine("Pan")->GetIndex(), 1);
    EXPECT_EQ(spot->FindParameterWithFine("Tilt")->GetIndex(), 3);
    // Base names leave the fine channels out: Pan and Tilt appear once each here, though they fill
    // four of the fixture's 15 channels. The order is part of the check.
    EXPECT_EQ(Strings(spot->GetParameterBaseNames(kbLibFixture::CategoryBasic)),
              (Names{"Pan", "Tilt", "Intensity"}));
    EXPECT_EQ(Strings(spot->GetParameterBaseNames(kbLibFixture::CategoryColour)),
              (Names{"Colour Wheel"}));
    EXPECT_EQ(Strings(spot->GetParameterBaseNames(kbLibFixture::CategoryBeam)),
              (Names{"Shutter", "Gobo Wheel", "Gobo Rotation", "Prism", "Prism Rotation", "Focus",
                     "Zoom"}));
    EXPECT_EQ(Strings(spot->GetMacroNames()), (Names{"Reset"}));
    EXPECT_EQ(spot->FindParameter("Shutter")->GetDefault(), 32) << "a home spot is open";
    EXPECT_EQ(spot->FindParameter("Gobo Wheel")->GetRangeNames().size(), 11u);

    const kbLibFixture* bar = m_Library.FindFixture("Generic", "Pixel Bar 8", wxString());
    ASSERT_NE(bar, nullptr);
    // Together with the layout this fixes how the bar's colour channels are grouped: 24 channels
    // in eight cells of three.
    EXPECT_EQ(bar->GetCells().size(), 8u);
    EXPECT_EQ(bar->GetCellLayout(), 1) << "red, green, blue cells";
    EXPECT_TRUE(m_Sink.Shown().empty());
}
} // namespace starter_library_test
