#include "Object/kbLoadNotes.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "AllKindsObject.h"
#include "Object/kbObject.h"
#include "support/WxTest.h"

namespace
{
// The element of an object whose Offset is 50 and whose ID the file does not give.
std::unique_ptr<wxXmlNode> Element()
{
    testing_support::EnsureWxBase();
    objtest::AllKinds written;
    written.m_Int.SetValue(50);
    auto holder = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "holder");
    written.SaveToXml(holder.get());
    wxXmlNode* element = holder->GetChildren();
    for (wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext())
    {
        c->DeleteAttribute("ID");
    }
    return holder;
}

struct Ranged : objtest::AllKinds
{
    Ranged()
    {
        m_Int.SetRange(-10, 10);
        m_UInt.SetRange(1, 100);
    }
};
} // namespace

TEST(kbLoadNotes, AValueHeldInItsRangeIsNotedOnlyWhileALoadRuns)
{
    const auto holder = Element();
    wxXmlNode* element = holder->GetChildren();
    std::vector<wxString> traces;
    SetDebugPrintSink([&](const wxString& text) { traces.push_back(text); });

    // No load: the developer traces as ever, also for the ID the file lacks.
    Ranged plain;
    plain.LoadFromXml(element);
    EXPECT_EQ(plain.m_Int.GetValue(), 10);
    EXPECT_EQ(plain.m_UInt.GetValue(), 1u);
    EXPECT_EQ(traces, (std::vector<wxString>{"GenericOffset: 50 is outside -10..10, 10 taken\n",
                                             "GenericID: 0 is outside 1..100, 1 taken\n"}));

    // A load: the value the file gave is noted, the missing one is not.
    traces.clear();
    kbLoadNotes notes;
    EXPECT_TRUE(kbLoadNotes::Active());
    Ranged loaded;
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.m_Int.GetValue(), 10);
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(notes.Lines(), (std::vector<wxString>{
                                 "All Kinds: Offset 50 is outside -10 to 10; it is now 10."}));
    // Once read, the loader names the object better.
    kbLoadNotes::Describe(&loaded, "All Kinds 7");
    EXPECT_EQ(notes.Lines(), (std::vector<wxString>{
                                 "All Kinds 7: Offset 50 is outside -10 to 10; it is now 10."}));
    {
        // A load inside a load notes into the inner one.
        kbLoadNotes inner;
        kbLoadNotes::Add(nullptr, "inner");
        EXPECT_EQ(inner.Count(), 1u);
    }
    EXPECT_EQ(notes.Count(), 1u);
    SetDebugPrintSink({});
}

TEST(kbLoadNotes, KeepsTheFirstThousandAndCountsTheRest)
{
    kbLoadNotes notes;
    for (int i = 0; i < 1005; ++i)
    {
        kbLoadNotes::Add(nullptr, wxString::Format("note %d", i));
    }
    EXPECT_EQ(notes.Count(), 1005u);
    const std::vector<wxString> lines = notes.Lines();
    ASSERT_EQ(lines.size(), kbLoadNotes::MaxKept);
    EXPECT_EQ(lines.front(), "note 0");
    EXPECT_EQ(lines.back(), "note 999");
}

// A number the file writes in another form ("1e9", "0x10") is not read (its leading digits
// would be another value): the property keeps its value and a load says so; a whole number
// or a missing one says nothing.
TEST(kbLoadNotes, ANumberThatIsNoWholeNumberIsNotReadAndNoted)
{
    const auto holder = Element();
    wxXmlNode* element = holder->GetChildren();
    wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    ASSERT_TRUE(generic->HasAttribute("Offset"));
    struct Case
    {
        const char* text;
        int value;
        const char* note; ///< empty: none
    };
    const int untouched = Ranged().m_Int.GetValue();
    for (const Case c : {Case{"1e9", untouched, "All Kinds: Offset \"1e9\" is no whole number; it is not read."},
                         Case{"0x10", untouched, "All Kinds: Offset \"0x10\" is no whole number; it is not read."},
                         Case{" -7 ", -7, ""}, Case{"+3", 3, ""}})
    {
        SCOPED_TRACE(c.text);
        generic->DeleteAttribute("Offset");
        generic->AddAttribute("Offset", c.text);
        kbLoadNotes notes;
        Ranged loaded;
        loaded.LoadFromXml(element);
        EXPECT_EQ(loaded.m_Int.GetValue(), c.value);
        EXPECT_EQ(notes.Lines(), std::string(c.note).empty()
                                     ? std::vector<wxString>{}
                                     : std::vector<wxString>{wxString(c.note)});
    }
}
