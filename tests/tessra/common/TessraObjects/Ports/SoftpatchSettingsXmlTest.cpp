/*
 * Checks the conversion of single softpatch entries to text and of whole tables to a
 * Channel_Settings element, each in both directions. The round trip writes the element below a
 * port node, reads it into fresh tables and compares the two. The last test builds the element by
 * hand, to pin what the reader keeps when attributes are missing or a channel is out of range.
 */
#include "TessraObjects/Ports/tsSoftpatchSettingsXml.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "Devices/tsSoftpatchTables.h"
#include "support/WxTest.h"
#include "tessra/common/Devices/SoftpatchTablesSample.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_softpatch_settings_xml_test
{

namespace
{
using testing_support::EnsureWxBase;
using softpatch_sample::MixedTables;
} // namespace

TEST(SoftpatchSettingsXml, EntryTexts)
{
    struct Case
    {
        int entry;
        const char* text;
    };
    // Channels are stored from 0 and written from 1, so 511 gives "512"; entries from 0x200 up are
    // written as F and the offset, so 0x2FF gives "F255".
    for (const Case& c : {Case{0, "1"}, Case{511, "512"}, Case{0x2FF, "F255"}, Case{0x200, "F0"}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, tsSoftpatchSettingsXml::EntryText(c.entry));
        // No case expects -7, so a parse that reports success without storing an entry fails the
        // comparison.
        int back = -7;
        ASSERT_TRUE(tsSoftpatchSettingsXml::ParseEntry(c.text, back));
        EXPECT_EQ(c.entry, back);
    }
    // One variable serves all bad texts: a refused text must leave the caller's value as it was.
    int unchanged = 42;
    for (const char* bad : {"", "0", "513", "x", "F", "F600"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tsSoftpatchSettingsXml::ParseEntry(bad, unchanged));
        EXPECT_EQ(42, unchanged);
    }
}

TEST(SoftpatchSettingsXml, ChannelSettingsRoundTripInEveryGeneration)
{
    EnsureWxBase();
    for (int generation : {1, 2, 3})
    {
        SCOPED_TRACE(generation);
        const tsSoftpatchTables sent =
            MixedTables(generation, 99u + static_cast<unsigned>(generation));
        wxXmlNode port(wxXML_ELEMENT_NODE, "Output_1");
        tsSoftpatchSettingsXml::WriteChannelSettings(&port, sent, "Stage", generation);
        const wxXmlNode* settings = port.GetChildren();
        ASSERT_NE(nullptr, settings);
        EXPECT_EQ("Channel_Settings", settings->GetName());
        ASSERT_NE(nullptr, settings->GetChildren());
        EXPECT_EQ("1", settings->GetChildren()->GetAttribute("Channel"));

        tsSoftpatchTables back;
        wxString name;
        bool tertiary = false;
        tsSoftpatchSettingsXml::ReadChannelSettings(settings, back, name, tertiary);
        EXPECT_EQ("Stage", name);
        EXPECT_EQ(generation == 3, tertiary);
        EXPECT_EQ(sent, back);
    }
}

TEST(SoftpatchSettingsXml, MissingAttributesLeaveEntriesAndBadChannelsAreSkipped)
{
    EnsureWxBase();
    wxXmlNode settings(wxXML_ELEMENT_NODE, "Channel_Settings");
    auto* a = new wxXmlNode(&settings, wxXML_ELEMENT_NODE, "Output");
    a->AddAttribute("Channel", "3");
    a->AddAttribute("Merge", "HTP");
    auto* b = new wxXmlNode(&settings, wxXML_ELEMENT_NODE, "Output");
    b->AddAttribute("Channel", "513");
    b->AddAttribute("Primary", "9");
    auto* c = new wxXmlNode(&settings, wxXML_ELEMENT_NODE, "Output");
    c->AddAttribute("Channel", "4");
    c->AddAttribute("Merge", "Fade"); // a generation-3 name without "Tertiary"
    tsSoftpatchTables t;
    // Both start away from the expected results, which shows that the reader resets them when the
    // element lacks them.
    wxString name = "old";
    bool tertiary = true;
    tsSoftpatchSettingsXml::ReadChannelSettings(&settings, t, name, tertiary);
    EXPECT_EQ("", name);
    EXPECT_FALSE(tertiary);
    // Channel 3 is row 2. Its element has no sources, so the defaults stay: its own channel and
    // 0x200.
    EXPECT_EQ(2, t.primary[2]);
    EXPECT_EQ(0x200, t.secondary[2]);
    EXPECT_EQ(2, t.modes[2]);
    EXPECT_EQ(0, t.modes[3]);
    // Comparing the whole table proves that the "9" given for channel 513 landed in no row.
    EXPECT_EQ(tsSoftpatchTables().primary, t.primary);
}

} // namespace objects_softpatch_settings_xml_test
