/*
 * Checks the four texts a property carries (name, label, category and XML name), using Item
 * objects and bare string properties. Properties can share one set of texts: GetNames() returns a
 * reference, and comparing addresses tells a shared set from a separate one. The tests go from
 * sharing, through changes to one object and repeated Init calls, to the release of unheld sets
 * and use from four threads. CountEntries() is a static count, so it is compared with a count
 * taken beforehand.
 */
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "Object/kbPropertyNames.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;

namespace
{
class PropertyNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(PropertyNamesTest, ObjectsOfAClassShareTheTextsTheyHadEachOwned)
{
    // All three arguments differ, so the shared texts cannot come from equal values.
    Item a("Spot", 1, "Left");
    Item b("Wash", 2, "Right");
    const kbProperty* pa = &a.m_Address;
    const kbProperty* pb = &b.m_Address;
    EXPECT_EQ(&pa->GetNames(), &pb->GetNames());
    EXPECT_EQ(pa->GetLabel(), "IP Address");
    // The name is the category followed directly by the label: "Net_Settings" + "IP Address".
    EXPECT_EQ(pa->GetName(), "Net_SettingsIP Address");
    EXPECT_EQ(pa->GetCategory(), "Net_Settings");
    EXPECT_EQ(pa->GetXmlName(), "IP_Address");
    EXPECT_EQ(a.FindProperty("Net_SettingsIP Address"), pa);
    EXPECT_EQ(a.m_Net.GetCategory(), "Net_Settings");
    EXPECT_EQ(a.m_Net.GetName(), "Net Settings");
    // Values stay each object's own.
    EXPECT_EQ(a.m_Name.GetValue(), "Left");
    EXPECT_EQ(b.m_Name.GetValue(), "Right");

    wxXmlNode element(wxXML_ELEMENT_NODE, "Item");
    a.m_Address.SaveToXml(&element);
    // The attribute takes the XML name, since an XML attribute name cannot contain the label's
    // space.
    EXPECT_EQ(element.GetAttribute("IP_Address"), "2.0.0.1");
}

TEST_F(PropertyNamesTest, AChangedTextIsThatObjectsAloneAndTheXmlNameFollowsTheLabelOnRequest)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(kbProperty&);
        const char* name;
        const char* label;
        const char* category;
        const char* xmlName;
    };
    const Case cases[] = {
        {"name", [](kbProperty& p) { p.SetName("Other"); }, "Other", "IP Address",
         "Net_Settings", "IP_Address"},
        {"label keeps the XML name", [](kbProperty& p) { p.SetLabel("Host (v4)"); },
         "Net_SettingsIP Address", "Host (v4)", "Net_Settings", "IP_Address"},
        {"label, then its XML name",
         [](kbProperty& p)
         {
             p.SetLabel("Host (v4)");
             // Only this call moves the XML name: "Host (v4)" gives "Host_v4", while SetLabel
             // alone leaves "IP_Address".
             p.UpdateXmlName(p.GetLabel());
         },
         "Net_SettingsIP Address", "Host (v4)", "Net_Settings", "Host_v4"},
        {"renamed label keeps the XML name through a name change",
         [](kbProperty& p)
         {
             p.SetLabel("Host");
             // The name change must not derive the XML name afresh from the label, which is "Host"
             // by now.
             p.SetName("Renamed");
         },
         "Renamed", "Host", "Net_Settings", "IP_Address"},
        {"category", [](kbProperty& p) { p.SetCategory("Other_Heading"); },
         "Net_SettingsIP Address", "IP Address", "Other_Heading", "IP_Address"},
        {"placed", [](kbProperty& p) { p.SetNameAndCategory("Head", "Tail", "Heading"); },
         "HeadTail", "IP Address", "Heading", "IP_Address"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both objects are new in each case, so a change from an earlier case would show in them
        // only if it had leaked into the shared texts.
        Item changed;
        Item other;
        c.change(changed.m_Address);
        EXPECT_EQ(changed.m_Address.GetName(), c.name);
        EXPECT_EQ(changed.m_Address.GetLabel(), c.label);
        EXPECT_EQ(changed.m_Address.GetCategory(), c.category);
        EXPECT_EQ(changed.m_Address.GetXmlName(), c.xmlName);
        EXPECT_EQ(other.m_Address.GetName(), "Net_SettingsIP Address");
        EXPECT_EQ(other.m_Address.GetLabel(), "IP Address");
        EXPECT_EQ(other.m_Address.GetCategory(), "Net_Settings");
        EXPECT_EQ(other.m_Address.GetXmlName(), "IP_Address");
        EXPECT_NE(&changed.m_Address.GetNames(), &other.m_Address.GetNames());
    }
}

TEST_F(PropertyNamesTest, TextsOfAnEmptyLabelAndOfARepeatedInit)
{
    kbStringProperty blank; // its constructor inits with an empty label
    // An XML attribute needs a name of at least one character, so an empty label gives an
    // underscore.
    EXPECT_EQ(blank.GetXmlName(), "_");
    EXPECT_EQ(blank.GetName(), "");
    kbStringProperty later;
    // With an empty name argument the name falls back to the label.
    later.Init(nullptr, "Dimmer Curve", wxString(), 0, "x");
    EXPECT_EQ(later.GetName(), "Dimmer Curve");
    EXPECT_EQ(later.GetXmlName(), "Dimmer_Curve");
    // An explicit name wins over the label, but the XML name still follows the label.
    later.Init(nullptr, "Mode", "Own Name", 0, "x");
    EXPECT_EQ(later.GetName(), "Own Name");
    EXPECT_EQ(later.GetXmlName(), "Mode");
    // Emptied again: the texts of a fresh one; one in a heading keeps its heading.
    later.Init(nullptr, "", wxString(), 0, "x");
    // Equal addresses show that the repeated Init went back to the shared set and did not build an
    // equal copy.
    EXPECT_EQ(&later.GetNames(), &blank.GetNames());
    later.SetCategory("Heading");
    later.Init(nullptr, "", wxString(), 0, "x");
    EXPECT_EQ(later.GetCategory(), "Heading");
    EXPECT_EQ(later.GetLabel(), "");
    EXPECT_EQ(later.GetXmlName(), "_");
}

TEST_F(PropertyNamesTest, TextsNobodyHoldsAreFreedSoUniqueLabelsDoNotPileUp)
{
    const std::size_t before = kbPropertyNames::CountEntries();
    for (int i = 0; i < 20000; ++i)
    {
        auto p = std::make_unique<kbStringProperty>(nullptr, wxString::Format("Label %d", i),
                                                    wxString(), 0, wxString());
        // Changes the texts after construction, so the set that goes with this category must be
        // released too.
        p->SetCategory("Heading");
    }
    // Those waiting to be freed are bounded by a few thousand, not by the labels made.
    EXPECT_LT(kbPropertyNames::CountEntries(), before + 5000);

    Item kept;
    // Held across the loop below: freeing unheld sets must neither move nor drop one that a live
    // object uses.
    const kbPropertyNames* held = &kept.m_Address.GetNames();
    for (int i = 0; i < 20000; ++i)
    {
        kbStringProperty p(nullptr, wxString::Format("Other %d", i), wxString(), 0, wxString());
    }
    EXPECT_EQ(&kept.m_Address.GetNames(), held);
    EXPECT_EQ(kept.m_Address.GetName(), "Net_SettingsIP Address");
}

TEST_F(PropertyNamesTest, ObjectsMadeOnSeveralThreadsAtOnceKeepTheirTexts)
{
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start, so they write to separate elements
    // and need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                // The 50 labels are common to all four threads, so the same texts are requested
                // and released concurrently, while the category differs per thread.
                for (int i = 0; i < 2000; ++i)
                {
                    kbStringProperty p(nullptr, wxString::Format("Shared %d", i % 50),
                                       wxString(), 0, wxString());
                    p.SetCategory(wxString::Format("Thread %d", t));
                    if (p.GetName() != wxString::Format("Shared %d", i % 50) ||
                        p.GetCategory() != wxString::Format("Thread %d", t))
                    {
                        ++wrong[static_cast<size_t>(t)];
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // The counters may be read only after the join, and destroying a joinable std::thread
        // would end the process.
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
} // namespace
