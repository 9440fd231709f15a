/*
 * Checks that objects survive being written to XML and read back, what their elements look like,
 * and that a digest can stand in for a written section. The first tests save one AllKinds object
 * through SaveOne, or parse a small text with FromText, and compare values property by property.
 * The later ones write whole lists, where kbXmlDigest::Of over a fully written tree is the
 * yardstick for a kbXmlDigestSink placed on a section. Sink and serve must both exist before the
 * objects are written, as they act during the writing.
 */
#include "Object/kbObjectXml.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "AllKindsObject.h"
#include "Object/kbSortedPool.h"
#include "ObjectTestKit.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using objtest::AllKinds;

namespace
{
class ObjectXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }

    static wxString ToText(wxXmlDocument& doc)
    {
        wxStringOutputStream out;
        doc.Save(out);
        return out.GetString();
    }

    // Expects a whole document with a single root. The tests put the object's element one level
    // below it, so they load from GetRoot()->GetChildren().
    static wxXmlDocument FromText(const wxString& text)
    {
        wxXmlDocument doc;
        wxStringInputStream in(text);
        EXPECT_TRUE(doc.Load(in));
        return doc;
    }
};

wxXmlDocument SaveOne(kbObjectWithProperties& object)
{
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Show");
    // The document owns the root from here on and deletes it, and the object's element becomes the
    // root's first child.
    doc.SetRoot(root);
    object.SaveToXml(root);
    return doc;
}

// An item whose writing touches nothing shared: long lists of them are written by several
// threads at once.
class AloneItem : public objtest::Item
{
public:
    using Item::Item;
    bool SavesToXmlAlone() const override { return true; }
};
} // namespace

TEST_F(ObjectXmlTest, EveryKindRoundTripsAndAStrictParserAcceptsTheFile)
{
    AllKinds written;
    written.Fill();
    wxXmlDocument doc = SaveOne(written);
    testing_support::TempDir dir;
    const std::string path = dir.File("all.xml");
    // Goes through a real file because two readers need it: the Python parser and the wx load
    // further down.
    ASSERT_TRUE(doc.Save(wxString::FromUTF8(path)));

    // The path is passed as an argument in single quotes, so the shell leaves it alone. A parse
    // error raises in Python and gives a non-zero exit status, as does a missing python3, so the
    // test needs one on the path.
    const std::string check = "python3 -c \"import sys, xml.etree.ElementTree as E; "
                              "E.parse(sys.argv[1])\" '" +
                              path + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << testing_support::ReadFileText(path);

    const std::string text = testing_support::ReadFileText(path);
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "a password never goes into a file";
    EXPECT_EQ(text.find("changed"), std::string::npos);

    wxXmlDocument reread;
    ASSERT_TRUE(reread.Load(wxString::FromUTF8(path)));
    AllKinds read;
    read.LoadFromXml(reread.GetRoot()->GetChildren());
    // Both objects are of the same class and list their properties in the same order, so one index
    // fits both.
    for (size_t i = 0; i < written.GetProperties().size(); ++i)
    {
        const kbProperty* w = written.GetProperties()[i];
        const kbProperty* r = read.GetProperties()[i];
        SCOPED_TRACE(std::string(w->GetName().utf8_str()));
        // The file holds no values for these two sorts, so comparing them would fail; they are
        // checked one by one after the loop.
        if (w->HasFlag(kbPROP_NO_XML) || w->IsPassword())
        {
            continue;
        }
        EXPECT_EQ(r->GetValueText(kbVALUE_TEXT_CLEAR), w->GetValueText(kbVALUE_TEXT_CLEAR));
    }
    // Exact comparison is meant: 0.1 is written as "0.100000", which reads back to the same float,
    // and 1000.125 has an exact binary form.
    EXPECT_EQ(read.m_Float.GetValue(), 0.1f);
    // The largest 32-bit value, which a reading through a signed int would not bring back.
    EXPECT_EQ(read.m_UInt.GetValue(), 4294967295u);
    EXPECT_EQ(read.m_EditEnum.GetIndex(), -1);
    EXPECT_EQ(read.m_MultiFloat.GetValue(2), 1000.125f);
    EXPECT_EQ(read.m_NoXml.GetValue(), "start") << "a property kept out of XML keeps its value";
    // Nothing was written for the password, so the loaded object has it empty.
    EXPECT_EQ(read.m_Secret.GetValue(), "");
}

TEST_F(ObjectXmlTest, ElementLayoutAndNames)
{
    AllKinds object;
    object.Fill();
    wxXmlDocument doc = SaveOne(object);
    wxXmlNode* element = doc.GetRoot()->GetChildren();
    // The asserts on nodes stop the test before a null pointer is followed in the next lines.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "All_Kinds");
    wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetName(), "Generic");
    // Categories are sibling elements in list order. A property with one value is an attribute of
    // its category, while one with several is a child element with an attribute for each sub name,
    // as Position below shows.
    wxXmlNode* beam = generic->GetNext();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetName(), "Beam_Advanced"); // parentheses go, and it reads back (above)
    // Attributes in list order, names valid XML; the odd label is escaped consistently.
    std::vector<wxString> names;
    for (wxXmlAttribute* a = generic->GetAttributes(); a != nullptr; a = a->GetNext())
    {
        names.push_back(a->GetName());
    }
    EXPECT_EQ(names, (std::vector<wxString>{"Enabled", "Offset", "ID", "Level",
                                            "Pan__x0026__Tilt__x0025_"}));
    // The file form of a bool is "True", not the "Yes" that GetValueString gives.
    EXPECT_EQ(generic->GetAttribute("Enabled"), "True");
    EXPECT_EQ(generic->GetAttribute("ID"), "-1");
    EXPECT_EQ(generic->GetAttribute("Level"), "0.100000");
    EXPECT_EQ(beam->GetAttribute("Colour"), "(10,20,30)Alpha: 128");
    EXPECT_EQ(beam->GetAttribute("Rate"), "45");
    wxXmlNode* position = beam->GetChildren();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetName(), "Position");
    EXPECT_EQ(position->GetAttribute("y"), "70000");
    ASSERT_NE(position->GetNext(), nullptr);
    EXPECT_EQ(position->GetNext()->GetName(), "Speed");
}

TEST_F(ObjectXmlTest, XmlNamesTable)
{
    struct Case
    {
        const char* label;
        const char* xmlName;
    };
    // Spaces become underscores, parentheses are dropped, and other characters a name may not hold
    // become _xHHHH_ with their hexadecimal code. "Pan & Tilt (%)" is thus Pan, _, _x0026_, _,
    // Tilt, _, _x0025_. A leading digit gets an underscore in front, and an empty label becomes a
    // single one, as an XML name can neither start with a digit nor be empty.
    const Case cases[] = {
        {"IP Address", "IP_Address"},
        {"Art-Net Sub (Net)", "Art-Net_Sub_Net"},
        {"Pan (coarse)", "Pan_coarse"},
        {"Pan & Tilt (%)", "Pan__x0026__Tilt__x0025_"},
        {"2nd Colour", "_2nd_Colour"},
        {"It's", "It_x0027_s"},
        {"", "_"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // No owner is needed: the XML name depends on the label alone.
        kbStringProperty p(nullptr, wxString::FromUTF8(c.label), wxString(), 0, wxString());
        EXPECT_EQ(p.GetXmlName(), c.xmlName);
        EXPECT_TRUE(kbProperty::IsValidXmlName(p.GetXmlName()));
    }
    // Names are remembered per label: asked again, and again after thousands of other labels
    // have pushed the first answers out, a label still gives its own name.
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(kbProperty::MakeXmlName(wxString::FromUTF8(c.label)), c.xmlName);
        }
        // These come between the two rounds, so the second round asks for the table's labels after
        // 5000 others. Each is checked as well, so a name remembered for the wrong label shows.
        for (int n = 0; n < 5000; ++n)
        {
            const wxString label = wxString::Format("Channel %d (fine)", n);
            ASSERT_EQ(kbProperty::MakeXmlName(label), wxString::Format("Channel_%d_fine", n));
        }
    }
    kbStringProperty p(nullptr, "Label", wxString(), 0, wxString());
    // ToXmlName follows another rule than the table above: characters that do not fit are dropped
    // instead of escaped, so "A&B" gives "AB". Empty text falls back to the property's own label.
    EXPECT_EQ(p.ToXmlName(""), "Label");
    EXPECT_EQ(p.ToXmlName("Level (max) <1>"), "Level_max_1");
    EXPECT_EQ(p.ToXmlName("A&B"), "AB");
}

TEST_F(ObjectXmlTest, MissingCategoryKeepsValuesAndMissingAttributeReadsEmpty)
{
    AllKinds object;
    // Filled first, so that a value that was kept can be told from one that was never set.
    object.Fill();
    // Generic is present, so its properties are all read, a missing attribute as empty text. Beam
    // is missing as a whole, so nothing under it is touched.
    wxXmlDocument doc = FromText("<Show><All_Kinds><Generic Offset=\"5\"/></All_Kinds></Show>");
    object.LoadFromXml(doc.GetRoot()->GetChildren());
    EXPECT_EQ(object.m_Int.GetValue(), 5);
    EXPECT_FALSE(object.m_Bool.GetValue()) << "absent attribute: the kind's reading of \"\"";
    EXPECT_EQ(object.m_UInt.GetValue(), 0u);
    EXPECT_EQ(object.m_Enum.GetValue(), 60) << "no Beam element: values stay";
    EXPECT_EQ(object.m_MultiInt.GetValue(1), 70000);
}

TEST_F(ObjectXmlTest, MultiValuePropertiesReadTheirOwnElement)
{
    AllKinds object;
    // Speed stands before Position here, the reverse of the written order, so the elements must be
    // matched by name and not by place.
    wxXmlDocument doc = FromText("<Show><All_Kinds><Beam_Advanced>"
                                 "<Speed x=\"7.5\" y=\"8\" z=\"9\"/><Position x=\"1\" y=\"2\"/>"
                                 "</Beam_Advanced></All_Kinds></Show>");
    object.LoadFromXml(doc.GetRoot()->GetChildren());
    EXPECT_EQ(object.m_MultiInt.GetValue(0), 1);
    EXPECT_EQ(object.m_MultiInt.GetValue(1), 2);
    EXPECT_EQ(object.m_MultiFloat.GetValue(0), 7.5f);
}

TEST_F(ObjectXmlTest, SaveObjectsKeepsListOrderAndPutsLaterCallsInFront)
{
    objtest::Item a("Fixture", 1);
    objtest::Item b("Fixture", 2);
    objtest::Item c("Group", 3);
    wxXmlNode root(wxXML_ELEMENT_NODE, "Root");
    SaveObjectsToXml(&root, {&a, &b});
    // Each call puts its objects in front of what the node already holds but keeps their own
    // order: 1, 2 and then 3 in front gives 3, 1, 2.
    SaveObjectsToXml(&root, {&c});
    std::vector<wxString> ids;
    for (wxXmlNode* n = root.GetChildren(); n != nullptr; n = n->GetNext())
    {
        // n is the object's element, and its first child is the Generic category that carries the
        // ID.
        ids.push_back(n->GetChildren()->GetAttribute("ID"));
    }
    EXPECT_EQ(ids, (std::vector<wxString>{"3", "1", "2"}));

    wxXmlNode sorted(wxXML_ELEMENT_NODE, "Root");
    objtest::Item f10("Fixture", 10);
    objtest::Item f9("Fixture", 9);
    // IDs sort as numbers: 9 comes before 10, where a comparison of texts would put "10" first.
    SaveObjectsSortedToXml(&sorted, {&f10, &f9}, "GenericDescription,GenericID", true);
    EXPECT_EQ(sorted.GetChildren()->GetChildren()->GetAttribute("ID"), "9");
    wxXmlNode empty(wxXML_ELEMENT_NODE, "Root");
    SaveObjectsSortedToXml(&empty, {}, "GenericID", true);
    EXPECT_EQ(empty.GetChildren(), nullptr);
}

TEST_F(ObjectXmlTest, FloatsIgnoreADecimalCommaLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied into a string because later setlocale calls may overwrite the buffer the pointer
    // refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    // The first installed locale with a decimal comma stays set and ends the search. Where there
    // is none the test still runs, only without a comma to ignore.
    for (const char* n : names)
    {
        if (std::setlocale(LC_NUMERIC, n) != nullptr && *std::localeconv()->decimal_point == ',')
        {
            comma = true;
            break;
        }
    }
    AllKinds object;
    object.m_Float.SetValue(2.5f);
    wxXmlDocument doc = SaveOne(object);
    const wxString level = doc.GetRoot()->GetChildren()->GetChildren()->GetAttribute("Level");
    object.m_Float.SetValueFromVariant(wxVariant("1.25"));
    const float read = object.m_Float.GetValue();
    // Put back before the checks, so their output and the tests that follow run in the earlier
    // locale. That is why both results are kept in variables first.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(level, "2.500000");
    EXPECT_EQ(read, 1.25f);
    // Notes in the test report whether a comma was really in force, as the result alone does not
    // show it.
    RecordProperty("decimal_comma_locale", comma ? "yes" : "no");
}

TEST_F(ObjectXmlTest, ReadsTheStoredFileForm)
{
    wxXmlDocument doc;
    // A stored file pins the format itself: a change made to writer and reader alike would still
    // pass the round trip but fail here.
    ASSERT_TRUE(
        doc.Load(wxString::FromUTF8(testing_support::DataDir("Object") + "/all-kinds.xml")));
    AllKinds read;
    read.LoadFromXml(doc.GetRoot()->GetChildren());
    AllKinds expected;
    expected.Fill();
    // The casts give the list a single element type, which the different property classes would
    // not deduce to.
    for (kbProperty* p :
         {static_cast<kbProperty*>(&expected.m_Bool), static_cast<kbProperty*>(&expected.m_Int),
          static_cast<kbProperty*>(&expected.m_UInt), static_cast<kbProperty*>(&expected.m_Float),
          static_cast<kbProperty*>(&expected.m_Enum),
          static_cast<kbProperty*>(&expected.m_EditEnum),
          static_cast<kbProperty*>(&expected.m_Colour),
          static_cast<kbProperty*>(&expected.m_MultiInt),
          static_cast<kbProperty*>(&expected.m_MultiFloat)})
    {
        SCOPED_TRACE(std::string(p->GetName().utf8_str()));
        EXPECT_EQ(read.FindProperty(p->GetName())->GetValueText(0), p->GetValueText(0));
    }
}

// A sink reduces the objects written into its section as they come: its digest must be the
// digest of the section written whole, wherever other children stand around the objects and
// however many lists are written, or a show compared with its file would seem changed (or
// worse, unchanged).
TEST_F(ObjectXmlTest, DigestSinkGivesTheDigestOfTheSectionWrittenWhole)
{
    AllKinds full;
    full.Fill();
    AllKinds plain;
    objtest::Item a("Fixture", 1);
    objtest::Item b("Fixture", 2);
    objtest::Item c("Group", 3);
    using Step = std::function<void(wxXmlNode&)>;
    // The three differ in kind and content, so an object lost or out of place changes the digest.
    const Step first = [&](wxXmlNode& s) { SaveObjectsToXml(&s, {&full, &a, &plain}); };
    const Step second = [&](wxXmlNode& s) { SaveObjectsToXml(&s, {&c, &b}); };
    const Step none = [](wxXmlNode& s) { SaveObjectsToXml(&s, {}); };
    const Step sorted = [&](wxXmlNode& s) {
        SaveObjectsSortedToXml(&s, {&b, &a}, "GenericDescription,GenericID", true);
    };
    // A node that is no object, added behind the ones there; inFront does the same at the head.
    // The section owns both nodes.
    const Step appended = [](wxXmlNode& s)
    { s.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Appended")); };
    const Step inFront = [](wxXmlNode& s)
    { s.InsertChild(new wxXmlNode(wxXML_ELEMENT_NODE, "InFront"), s.GetChildren()); };
    // More objects than one thread takes, not a whole number of its runs, each different;
    // and the same list with one object that must be written alone.
    std::vector<std::unique_ptr<AloneItem>> many;
    // 3 * 2048 + 37 is 6181 objects. Their IDs and names all differ, so runs joined in the wrong
    // order cannot give the right digest by chance.
    for (unsigned id = 1; id <= 3 * 2048 + 37; ++id)
    {
        many.push_back(std::make_unique<AloneItem>("Fixture", id, wxString::Format("F%u", id)));
    }
    kbObjectWithPropertiesPool longList;
    for (const auto& item : many)
    {
        // The pools hold plain pointers; many owns the items and must outlive the steps that write
        // them.
        longList.push_back(item.get());
    }
    kbObjectWithPropertiesPool mixed = longList;
    // c is a plain Item and does not answer that it can be saved alone. It stands at place 3090 of
    // 6181, with thousands of items that can on either side.
    mixed[mixed.size() / 2] = &c;
    const Step split = [&](wxXmlNode& s) { SaveObjectsToXml(&s, longList); };
    const Step unsplit = [&](wxXmlNode& s) { SaveObjectsToXml(&s, mixed); };
    // The objects go into a child, not into the section that has the sink, so the child must count
    // like any other.
    const Step nested = [&](wxXmlNode& s)
    {
        auto* inner = new wxXmlNode(wxXML_ELEMENT_NODE, "Inner");
        s.AddChild(inner);
        SaveObjectsToXml(inner, {&a});
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one list", {first}},
        {"two lists, the later in front", {first, second}},
        {"an empty list", {none}},
        {"sorted", {sorted}},
        {"appended after the objects", {first, appended}},
        {"appended before the objects", {appended, first}},
        {"put in front after the objects", {first, inFront, second}},
        {"objects of a child element", {nested, first}},
        {"nothing", {}},
        {"a long list split over threads", {first, split, appended}},
        {"a long list with an object written alone", {unsplit}},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        wxXmlNode whole(wxXML_ELEMENT_NODE, "Fixtures");
        // The sections all start with the same name and attribute, so only the way the objects are
        // written can make a difference.
        whole.AddAttribute("count", "3");
        for (const Step& step : tc.steps)
        {
            step(whole);
        }
        wxXmlNode reduced(wxXML_ELEMENT_NODE, "Fixtures");
        reduced.AddAttribute("count", "3");
        std::size_t digest = 0;
        {
            // Declared after the section and in a scope of its own: it must be there before the
            // first step, and its end is what the check of kbXmlDigestSink::Of below relies on.
            const kbXmlDigestSink sink(reduced);
            for (const Step& step : tc.steps)
            {
                step(reduced);
            }
            // Taken while the sink still lives and before it is compared, with the last step done.
            digest = sink.Digest();
        }
        EXPECT_EQ(digest, kbXmlDigest::Of(whole));
        // Outside a sink the objects are written as ever.
        EXPECT_EQ(kbXmlDigestSink::Of(&reduced), nullptr);

        // Served at every run of objects: the same number.
        wxXmlNode served(wxXML_ELEMENT_NODE, "Fixtures");
        served.AddAttribute("count", "3");
        {
            // An interval of zero makes a serve due at every chance, and answering true lets the
            // writing go on. Serving must not change the digest.
            kbXmlDigestServe serving([] { return true; }, std::chrono::milliseconds(0));
            const kbXmlDigestSink sink(served);
            for (const Step& step : tc.steps)
            {
                step(served);
            }
            EXPECT_FALSE(serving.Stopped());
            EXPECT_EQ(sink.Digest(), digest);
        }
    }
}

namespace
{
// An item that counts the writings of its kind going on at once and done in all.
class CountedItem : public AloneItem
{
public:
    using AloneItem::AloneItem;
    void SaveToXml(wxXmlNode* parent) override
    {
        // Raised before the base writes and lowered after it, so the count is above zero for as
        // long as any object is being written. The counters are atomic because several threads
        // write at once, and static so that one pair covers all items.
        ++writing;
        ++written;
        AloneItem::SaveToXml(parent);
        --writing;
    }
    static inline std::atomic<int> writing{0};
    static inline std::atomic<int> written{0};
};
} // namespace

// The serve of a long comparison runs while no object is being written, so that it may touch
// what the objects' writers read; a serve that answers false ends the writing at once.
TEST_F(ObjectXmlTest, DigestServeRunsBetweenWritingsAndStopsThem)
{
    std::vector<std::unique_ptr<CountedItem>> items;
    kbObjectWithPropertiesPool list;
    // 8 * 2048 + 5 is 16389 items, enough that a stop at the first serve leaves some unwritten, as
    // the last check requires.
    for (unsigned id = 1; id <= 8 * 2048 + 5; ++id)
    {
        items.push_back(std::make_unique<CountedItem>("Fixture", id, wxString::Format("F%u", id)));
        list.push_back(items.back().get());
    }
    const int total = static_cast<int>(list.size());
    const struct
    {
        const char* name;
        int stopAt; ///< the serve answering false; 0: never
    } cases[] = {{"served to the end", 0}, {"stopped at the first serve", 1}};
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        // The counter is shared by all items and lasts beyond a case, so each case starts it anew.
        CountedItem::written = 0;
        int serves = 0;
        int busyAtServe = 0;
        int writtenAtStop = 0;
        wxXmlNode section(wxXML_ELEMENT_NODE, "Fixtures");
        kbXmlDigestServe serving(
            [&]
            {
                ++serves;
                // Adds up the writings under way at each serve. The count is never negative, so a
                // single serve during a writing keeps the sum above zero.
                busyAtServe += CountedItem::writing;
                // serves is at least 1 here, so a stopAt of 0 never matches.
                if (serves == tc.stopAt)
                {
                    writtenAtStop = CountedItem::written;
                    return false;
                }
                return true;
            },
            std::chrono::milliseconds(0));
        const kbXmlDigestSink sink(section);
        SaveObjectsToXml(&section, list);
        // A second list after the stop is not written at all.
        SaveObjectsToXml(&section, list);
        EXPECT_EQ(busyAtServe, 0);
        EXPECT_EQ(serving.Stopped(), tc.stopAt != 0);
        if (tc.stopAt == 0)
        {
            // Both lists are written in full: 2 * 16389 objects.
            EXPECT_EQ(CountedItem::written, 2 * total);
            EXPECT_GE(serves, 2) << "one at least after a run of each list";
            continue;
        }
        // Once it has answered false the serve is not called again, not even for the second list.
        EXPECT_EQ(serves, tc.stopAt);
        EXPECT_EQ(CountedItem::written, writtenAtStop) << "written after the stop";
        EXPECT_LT(writtenAtStop, total);
    }
}

// Two trees that would be written differently have different digests: a value, a name, the
// order of children, where a text ends, and whether a node is a child or a sibling.
TEST_F(ObjectXmlTest, DigestTellsTreesThatWouldBeWrittenDifferently)
{
    // The root is the same each time, so digests differ only through what build adds. The tree is
    // deleted with root on return.
    const auto tree = [](const std::function<void(wxXmlNode&)>& build)
    {
        wxXmlNode root(wxXML_ELEMENT_NODE, "Root");
        build(root);
        return kbXmlDigest::Of(root);
    };
    // Without an attribute name the element has no attributes at all, which is not the same as one
    // with an empty value. The caller hands the node to a parent, which then owns it.
    const auto element =
        [](const char* name, const char* attribute = nullptr, const char* value = nullptr)
    {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
        if (attribute != nullptr)
        {
            node->AddAttribute(attribute, value);
        }
        return node;
    };
    // The text is the only thing that changes, so two equal digests here would mean that a
    // difference between texts was missed.
    const auto valued = [&](const wxString& value)
    {
        return tree(
            [&](wxXmlNode& r)
            {
                auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "A");
                node->AddAttribute("x", value);
                r.AddChild(node);
            });
    };
    // Attribute x="1" and attribute x1="" hold the same characters in a row, so the end of the
    // name must count. A and B appear as siblings in both orders and as parent and child. The last
    // text is "Dimmer 1000" with an explicit null character, 12 characters against 11, and must
    // not pass for the shorter one.
    const std::vector<std::size_t> digests = {
        tree([](wxXmlNode&) {}),
        tree([&](wxXmlNode& r) { r.AddChild(element("A", "x", "1")); }),
        tree([&](wxXmlNode& r) { r.AddChild(element("A", "x", "2")); }),
        tree([&](wxXmlNode& r) { r.AddChild(element("A", "y", "1")); }),
        tree([&](wxXmlNode& r) { r.AddChild(element("A", "x1", "")); }),
        tree([&](wxXmlNode& r) { r.AddChild(element("A", "x", "")); }),
        tree([&](wxXmlNode& r) { r.AddChild(element("B", "x", "1")); }),
        tree(
            [&](wxXmlNode& r)
            {
                r.AddChild(element("A"));
                r.AddChild(element("B"));
            }),
        tree(
            [&](wxXmlNode& r)
            {
                r.AddChild(element("B"));
                r.AddChild(element("A"));
            }),
        tree(
            [&](wxXmlNode& r)
            {
                wxXmlNode* a = element("A");
                a->AddChild(element("B"));
                r.AddChild(a);
            }),
        tree([&](wxXmlNode& r) { r.AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "A")); }),
        // Texts are taken a word at a time: a difference in the first, a middle, the last or
        // the padded last word, beyond the low byte of a character, or a text that ends
        // where the padding would.
        valued("Dimmer 10001"),
        valued("dimmer 10001"),
        valued("Dimmer 10101"),
        valued("Dimmer 10002"),
        valued("Dimmer 1000"),
        valued("Dimmer 1001"),
        valued(wxString::FromUTF8("Dimmer 1000\xc4\x81")),
        valued(wxString(L"Dimmer 1000\0", 12)),
    };
    for (std::size_t i = 0; i < digests.size(); ++i)
    {
        // Starting at i + 1 compares each pair once: 19 digests make 171 pairs.
        for (std::size_t j = i + 1; j < digests.size(); ++j)
        {
            EXPECT_NE(digests[i], digests[j]) << i << " and " << j;
        }
    }
}

// Sorted sections are written in the order a sorted pool of their grouping gives, whether
// sorted directly or through the pool: in order, reversed, one object out of place, equal
// IDs (kept in list order), and groupings the direct sort leaves to the pool.
TEST_F(ObjectXmlTest, SortedObjectsAreWrittenInTheSortedPoolsOrder)
{
    using Spec = std::vector<std::pair<const char*, unsigned>>;
    const struct
    {
        const char* name;
        Spec objects;
        const char* grouping;
    } cases[] = {
        {"in order",
         {{"Fixture", 1}, {"Fixture", 2}, {"Fixture", 3}},
         "GenericDescription,GenericID"},
        {"reversed",
         {{"Fixture", 9}, {"Fixture", 4}, {"Fixture", 1}},
         "GenericDescription,GenericID"},
        {"a late ID early",
         {{"Fixture", 1}, {"Fixture", 90}, {"Fixture", 2}, {"Fixture", 3}, {"Fixture", 4}},
         "GenericDescription,GenericID"},
        {"equal IDs",
         {{"Fixture", 2}, {"Fixture", 1}, {"Fixture", 2}, {"Fixture", 1}},
         "GenericDescription,GenericID"},
        {"two descriptions",
         {{"Group", 2}, {"Fixture", 3}, {"Group", 1}, {"Fixture", 1}},
         "GenericDescription,GenericID"},
        {"by ID alone", {{"Group", 5}, {"Fixture", 3}, {"Group", 1}}, "GenericID"},
        {"by names", {{"Fixture", 3}, {"Fixture", 1}, {"Fixture", 2}}, "GenericName"},
        {"three levels",
         {{"Fixture", 3}, {"Fixture", 1}, {"Fixture", 2}},
         "GenericDescription,GenericName,GenericID"},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        // Owns the objects; list and the pools below hold plain pointers to them.
        std::vector<std::unique_ptr<objtest::Item>> items;
        kbObjectWithPropertiesPool list;
        // The names count down as the list goes on, since the size is read before the new item is
        // added: three objects become N3, N2 and N1. Sorting by name therefore reverses the list.
        for (const auto& [description, id] : tc.objects)
        {
            // Each object told apart by its place in the list.
            items.push_back(std::make_unique<objtest::Item>(
                description, id, wxString::Format("N%zu", tc.objects.size() - items.size())));
            list.push_back(items.back().get());
        }
        // The pool and the direct call get the same hint, so each value is checked against its own
        // expected order.
        for (const bool hint : {true, false})
        {
            kbSortedPool pool(tc.grouping, kbPool::kUnlimited);
            for (kbObjectWithProperties* o : list)
            {
                pool.Add(o, false, false, hint);
            }
            wxXmlNode expected(wxXML_ELEMENT_NODE, "Section");
            // SaveObjectsToXml keeps the order it is given, so this section shows the pool's
            // order.
            SaveObjectsToXml(&expected, pool.GetObjects());
            wxXmlNode written(wxXML_ELEMENT_NODE, "Section");
            SaveObjectsSortedToXml(&written, list, tc.grouping, hint);
            // The digest depends on the order of children, and the names within a list are all
            // different, so even two objects with equal IDs written the wrong way round are
            // noticed.
            EXPECT_EQ(kbXmlDigest::Of(written), kbXmlDigest::Of(expected)) << "hint " << hint;
        }
    }
}
