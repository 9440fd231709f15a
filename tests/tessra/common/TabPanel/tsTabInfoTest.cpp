// Tab and tab-panel descriptions: XML form, read defaults, number texts.
#include <gtest/gtest.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanelInfo.h"
#include "TabPanel/tsTabXmlText.h"
#include "support/WxTest.h"

namespace
{
// Checks how tab and tab-panel descriptions are written to XML, read back and filled with
// defaults, and how lenient the number parsing is. RoundTrip sends a description through
// SaveToXml, ToText, Parse and LoadFromXml, so it passes through real text and not just a node
// tree. Node ownership differs between tests: a node handed to ToText is freed there, while one
// that is only inspected must be deleted by the test. SetUp prepares the wxWidgets base and no
// window is created.
class TabInfoXml : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

// Serialises one element and returns its text, so attribute and child order can be checked.
wxString ToText(wxXmlNode* root)
{
    // SetRoot takes ownership, so root is deleted when doc goes out of scope. Callers must neither
    // use nor delete the node after this call.
    wxXmlDocument doc;
    doc.SetRoot(root);
    wxStringOutputStream out;
    // Without indentation no white space is added between elements, so tests can compare the exact
    // text.
    doc.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}

// The returned document owns its nodes, so callers keep it alive while they use GetRoot. A failed
// load is reported but doesn't stop the test.
std::unique_ptr<wxXmlDocument> Parse(const wxString& text)
{
    auto doc = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(text);
    EXPECT_TRUE(doc->Load(in));
    return doc;
}

// Starts from a fresh description, so a field that its kind doesn't write comes back with its
// default value. ToText frees the node.
tsTabInfo RoundTrip(const tsTabInfo& info)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
    info.SaveToXml(node);
    auto doc = Parse(ToText(node));
    tsTabInfo back;
    back.LoadFromXml(doc->GetRoot());
    return back;
}

// Follows the attribute list in the order the attributes were added. Each name is followed by a
// semicolon, the last one too, so the expected strings end with one.
wxString AttributeOrder(const wxXmlNode* node)
{
    wxString names;
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
    {
        names += a->GetName() + ";";
    }
    return names;
}
} // namespace

TEST_F(TabInfoXml, NewRecordsHoldTheDocumentedValues)
{
    const tsTabInfo tab;
    EXPECT_TRUE(tab.m_Name.empty() && tab.m_PageKind.empty() && tab.m_ColumnNames.empty());
    EXPECT_EQ(tab.m_Zoom, 0.0f);
    EXPECT_EQ(tab.m_GridSize, 0.0f);
    for (const tsViewPreset& preset : tab.m_Presets)
    {
        EXPECT_TRUE(preset.IsFree());
        EXPECT_EQ(preset.m_Zoom, 0.0f);
    }
    // These values differ from what an AuiInfo element without attributes reads as: a new record
    // has display 0 and height 400, the bare element gives -1 and 500.
    const tsTabPanelInfo panel;
    EXPECT_EQ(panel.m_SelectedTab, 0);
    EXPECT_EQ(panel.m_FlexTab, -1);
    EXPECT_FALSE(panel.m_Floating);
    EXPECT_EQ(panel.m_DisplayNumber, 0);
    EXPECT_EQ(panel.m_SizeX, 500);
    EXPECT_EQ(panel.m_SizeY, 400);
}

// Per page kind: the attributes written, in order, and a round trip of the kind's fields.
TEST_F(TabInfoXml, EachKindWritesItsAttributesInOrderAndReadsThemBack)
{
    struct Case
    {
        const char* kind;
        const char* attributes;
    };
    const Case cases[] = {
        {"tsUniverseCanvas", "Name;Filter;Type;Universe_ID;Universe_Type;Zoom;Options;"},
        {"tsFilterList", "Name;Filter;Type;"},
        {"tsFilterCanvas", "Name;Filter;Type;PositionX;PositionY;Zoom;GridSize;Options;"},
        {"tsFilterFixtureCanvas", "Name;Filter;Type;Options;"},
        {"tsNetworkItemCanvas", "Name;Filter;Type;IpAddress;"},
        {"tsWebview", "Name;Filter;Type;URL;"},
        {"somethingElse", "Name;Filter;Type;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The same fully filled description is used for every kind, so whatever a kind doesn't
        // write shows up as a lost field in the copy.
        tsTabInfo tab;
        // Angle brackets, ampersand and quotes have to be escaped in an attribute, so this name
        // also tests the escaping both ways.
        tab.m_Name = "Tab <1> & \"2\"";
        tab.m_Filter = "GenericDescription==Fixture,GenericType==Dimmer";
        tab.m_PageKind = c.kind;
        tab.m_Url = "http://2.0.0.10/index.html";
        tab.m_UniverseNumber = -7;
        tab.m_UniverseType = 2;
        tab.m_Zoom = 30000.0f;
        tab.m_GridSize = 12.5f;
        // Both positions fit into two decimals and so come back exactly.
        tab.m_PositionX = -1234.5;
        tab.m_PositionY = 99.25;
        // Larger than 2147483647, so it survives only if the address is written and read as an
        // unsigned number.
        tab.m_IpAddress = 3000000000u;
        tab.m_ViewOptions = 0x17D;
        tab.m_ColumnNames = wxArrayString();
        tab.m_ColumnNames.Add("ID");
        tab.m_ColumnWidths = {60};
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
        tab.SaveToXml(node);
        EXPECT_EQ(AttributeOrder(node), c.attributes);
        const tsTabInfo back = RoundTrip(tab);
        // This node never went into a document, so nothing else frees it. RoundTrip builds a node
        // of its own.
        delete node;
        EXPECT_EQ(back.m_Name, tab.m_Name);
        EXPECT_EQ(back.m_Filter, tab.m_Filter);
        EXPECT_EQ(back.m_PageKind, tab.m_PageKind);
        const wxString kind = c.kind;
        EXPECT_EQ(back.m_Url, kind == "tsWebview" ? tab.m_Url : wxString());
        if (kind == "tsUniverseCanvas")
        {
            EXPECT_EQ(back.m_UniverseNumber, -7);
            EXPECT_EQ(back.m_UniverseType, 2);
            EXPECT_EQ(back.m_Zoom, 30000.0f);
            EXPECT_EQ(back.m_ViewOptions, 0x17D);
        }
        else if (kind == "tsFilterCanvas")
        {
            EXPECT_EQ(back.m_PositionX, -1234.5);
            EXPECT_EQ(back.m_PositionY, 99.25);
            EXPECT_EQ(back.m_GridSize, 12.5f);
            EXPECT_EQ(back.m_ViewOptions, 0x17D);
        }
        else if (kind == "tsNetworkItemCanvas")
        {
            EXPECT_EQ(back.m_IpAddress, 3000000000u);
            // Options isn't among this kind's attributes, so the 0x17D set above is dropped and
            // the default 0 comes back.
            EXPECT_EQ(back.m_ViewOptions, 0);
        }
        else if (kind == "tsFilterList")
        {
            // Columns aren't in the attribute list above; they are written as child elements, for
            // the list kind.
            ASSERT_EQ(back.m_ColumnNames.size(), 1u);
            EXPECT_EQ(back.m_ColumnWidths, std::vector<std::int32_t>{60});
        }
        else
        {
            // The column and the address set above must not leak into kinds that have no place for
            // them.
            EXPECT_TRUE(back.m_ColumnNames.empty());
            EXPECT_EQ(back.m_IpAddress, 0u);
        }
    }
}

TEST_F(TabInfoXml, NumbersAreWrittenWithTheirFixedDecimals)
{
    tsTabInfo tab;
    tab.m_PageKind = "tsFilterCanvas";
    // Has no exact decimal form: it is written as 0.33, so such a position loses digits when
    // saved.
    tab.m_PositionX = 1.0 / 3.0;
    tab.m_Zoom = 2.0f;
    tab.m_GridSize = 50.0f;
    // The values are name, filter, X, Y and zoom, while the element writes the zoom first, as
    // Scale. Presets keep three decimals where the tab's own numbers keep two, so 0.125 survives.
    tab.m_Presets[4] = tsViewPreset{"Stage", "GenericDescription==Fixture", 1.5f, -2.25f, 0.125f};
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
    tab.SaveToXml(node);
    EXPECT_EQ(ToText(node),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<TabInfo Name=\"\" Filter=\"\" Type=\"tsFilterCanvas\" PositionX=\"0.33\" "
              "PositionY=\"0.00\" Zoom=\"2.00\" GridSize=\"50.00\" Options=\"0\">"
              "<Preset Number=\"4\" Name=\"Stage\" Filter=\"GenericDescription==Fixture\" "
              "Scale=\"0.125\" X=\"1.500\" Y=\"-2.250\"/></TabInfo>\n");
}

TEST_F(TabInfoXml, ColumnsAreWrittenLastFirstAndReadBackInOrder)
{
    tsTabInfo tab;
    tab.m_PageKind = "tsFilterList";
    for (const char* name : {"ID", "Name", "Universe Type"})
    {
        tab.m_ColumnNames.Add(name);
    }
    // Names and widths belong together by index: ID is 40 wide, Name 150 and Universe Type 0. A
    // width of 0 is written like the others.
    tab.m_ColumnWidths = {40, 150, 0};
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
    tab.SaveToXml(node);
    wxString order;
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
    {
        order += c->GetName() + ":" + c->GetAttribute("Name") + "=" + c->GetAttribute("Size") + ";";
    }
    EXPECT_EQ(order, "Column:Universe Type=0;Column:Name=150;Column:ID=40;");
    delete node;
    // Reading turns the order round once more, so the two reversals cancel and the whole
    // description compares equal.
    const tsTabInfo back = RoundTrip(tab);
    EXPECT_EQ(back, tab);
}

TEST_F(TabInfoXml, ColumnsAndPresetsReadWithTheirDefaults)
{
    // Reading reverses the columns, so the last element lands at index 0 with an empty name and
    // width 12, and ID comes second with width 0 for its missing Size. The Other element is
    // skipped.
    auto doc = Parse("<TabInfo Type=\"tsFilterList\"><Column Name=\"ID\"/><Other Name=\"x\"/>"
                     "<Column Size=\"12\"/></TabInfo>");
    tsTabInfo list;
    list.LoadFromXml(doc->GetRoot());
    ASSERT_EQ(list.m_ColumnNames.size(), 2u);
    EXPECT_EQ(list.m_ColumnNames[0], "");
    EXPECT_EQ(list.m_ColumnNames[1], "ID");
    EXPECT_EQ(list.m_ColumnWidths, (std::vector<std::int32_t>{12, 0}));

    // Every child of a plan-view tab is a preset; a missing or out-of-range number skips it.
    doc = Parse("<TabInfo Type=\"tsFilterCanvas\"><Preset Number=\"7\" Name=\"Seven\"/>"
                "<Anything Number=\"2\" Name=\"Two\" Filter=\"F\" X=\"3\" Y=\"-4.5\"/>"
                "<Preset Name=\"NoNumber\"/><Preset Number=\"10\" Name=\"Ten\"/>"
                "<Preset Number=\"-1\" Name=\"Minus\"/></TabInfo>");
    tsTabInfo plan;
    plan.LoadFromXml(doc->GetRoot());
    for (int i = 0; i < tsViewPreset::Count; ++i)
    {
        SCOPED_TRACE(i);
        // Just slots 2 and 7 are taken. Slot 0 stays free, so the preset without a number isn't
        // treated as number 0.
        EXPECT_EQ(plan.m_Presets[i].IsFree(), i != 2 && i != 7);
    }
    // A missing Scale reads as 1, whereas an unused preset holds 0.
    EXPECT_EQ(plan.m_Presets[7].m_Zoom, 1.0f);
    EXPECT_EQ(plan.m_Presets[7].m_X, 0.0f);
    EXPECT_EQ(plan.m_Presets[2].m_Filter, "F");
    EXPECT_EQ(plan.m_Presets[2].m_X, 3.0f);
    EXPECT_EQ(plan.m_Presets[2].m_Y, -4.5f);
}

TEST_F(TabInfoXml, PresetsTwoAndSevenWriteSevenFirstAndRestoreOnlyThose)
{
    tsTabInfo tab;
    tab.m_PageKind = "tsFilterCanvas";
    tab.m_Zoom = 1.0f;
    tab.m_GridSize = 50.0f;
    // Has no filter, so the round trip also covers a preset with an empty one. All numbers here
    // fit into three decimals and the comparison at the end can be exact.
    tab.m_Presets[2] = tsViewPreset{"Two", "", 10.5f, 20.25f, 0.5f};
    tab.m_Presets[7] = tsViewPreset{"Seven", "GenericDescription==Universe", -1.0f, 2.0f, 3.0f};
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
    tab.SaveToXml(node);
    ASSERT_NE(node->GetChildren(), nullptr);
    // Slots are written from the highest number down.
    EXPECT_EQ(node->GetChildren()->GetAttribute("Number"), "7");
    ASSERT_NE(node->GetChildren()->GetNext(), nullptr);
    EXPECT_EQ(node->GetChildren()->GetNext()->GetAttribute("Number"), "2");
    // Free slots write no element, so there is no third child.
    EXPECT_EQ(node->GetChildren()->GetNext()->GetNext(), nullptr);
    delete node;
    EXPECT_EQ(RoundTrip(tab), tab);
}

TEST_F(TabInfoXml, MissingAttributesTakeTheKindsDefaults)
{
    struct Case
    {
        const char* xml;
        float zoom;
        float gridSize;
        int options;
    };
    // Both kinds that store a zoom default to 1, and the plan view also gets a grid of 50. The
    // fixture canvas alone starts with option 1. Other fields keep the zeros of a new record, as
    // does an element without a Type.
    const Case cases[] = {
        {"<TabInfo Type=\"tsUniverseCanvas\"/>", 1.0f, 0.0f, 0},
        {"<TabInfo Type=\"tsFilterCanvas\"/>", 1.0f, 50.0f, 0},
        {"<TabInfo Type=\"tsFilterFixtureCanvas\"/>", 0.0f, 0.0f, 1},
        {"<TabInfo Type=\"tsNetworkItemCanvas\"/>", 0.0f, 0.0f, 0},
        {"<TabInfo/>", 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        auto doc = Parse(c.xml);
        tsTabInfo tab;
        tab.LoadFromXml(doc->GetRoot());
        EXPECT_EQ(tab.m_Zoom, c.zoom);
        EXPECT_EQ(tab.m_GridSize, c.gridSize);
        EXPECT_EQ(tab.m_ViewOptions, c.options);
        EXPECT_EQ(tab.m_UniverseNumber, 0);
        EXPECT_EQ(tab.m_IpAddress, 0u);
        EXPECT_TRUE(tab.m_Name.empty() && tab.m_Filter.empty() && tab.m_Url.empty());
    }
}

TEST_F(TabInfoXml, AnElementOfAnotherNameLeavesTheDescriptionUnchanged)
{
    // The element is called Tab, not TabInfo, so none of its attributes may be taken over,
    // although their names are known ones.
    auto doc = Parse("<Tab Name=\"X\" Type=\"tsWebview\" URL=\"http://x\"/>");
    tsTabInfo tab;
    tab.m_Name = "Kept";
    tab.LoadFromXml(doc->GetRoot());
    EXPECT_EQ(tab.m_Name, "Kept");
    EXPECT_TRUE(tab.m_PageKind.empty());
    // A null node is accepted and changes nothing either.
    tab.LoadFromXml(nullptr);
    EXPECT_EQ(tab.m_Name, "Kept");
}

TEST_F(TabInfoXml, WholeNumbersReadLeniently)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character:
    // "42abc" gives 42 and "3.9" gives 3 without rounding. A space after the sign leaves no
    // digits, so "- 3" gives 0. Values out of range stop at the nearest limit. The lowest one is
    // spelled as a subtraction because 2147483648 doesn't fit an int.
    const Case cases[] = {
        {"12", 12},
        {"  -7", -7},
        {"+5", 5},
        {"42abc", 42},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"3.9", 3},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"\t\n8", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tsTabXmlText::ReadInt32(c.text), c.value);
    }
    EXPECT_EQ(tsTabXmlText::ReadUInt32("4294967295"), 4294967295u);
    // One above the largest value stays at the largest and doesn't wrap round to 0.
    EXPECT_EQ(tsTabXmlText::ReadUInt32("4294967296"), 4294967295u);
    EXPECT_EQ(tsTabXmlText::ReadUInt32("3000000000"), 3000000000u);
    // A negative number becomes 0, where a plain cast would give 4294967295.
    EXPECT_EQ(tsTabXmlText::ReadUInt32("-1"), 0u);
}

TEST_F(TabInfoXml, DecimalNumbersReadLeniently)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Reading stops at the first character that can't continue the number, so "3.5kg" gives 3.5
    // and "1,5" gives 1. The words inf and nan count as no number. Too large a value is held at
    // the largest finite double, and too small a one becomes 0.
    const Case cases[] = {
        {"1.25", 1.25},   {"  -0.5", -0.5},
        {"+2", 2.0},      {"1e3", 1000.0},
        {".5", 0.5},      {"3.5kg", 3.5},
        {"abc", 0.0},     {"inf", 0.0},
        {"nan", 0.0},     {"", 0.0},
        {"1,5", 1.0},     {"-", 0.0},
        {"2.5E-1", 0.25}, {"1e-400", 0.0},
        {"-1e-400", 0.0}, {"1e400", std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Allows a tiny rounding difference and treats -0.0 and 0.0 as equal, so the "-1e-400"
        // case passes with either sign of zero.
        EXPECT_DOUBLE_EQ(tsTabXmlText::ReadDouble(c.text), c.value);
    }
}

TEST_F(TabInfoXml, PanelRoundTripKeepsFieldsAndTabsInOrder)
{
    tsTabPanelInfo panel;
    panel.m_Name = "3";
    panel.m_SelectedTab = 2;
    panel.m_FlexTab = 1;
    panel.m_Floating = true;
    panel.m_DisplayNumber = 1;
    panel.m_PositionX = -20;
    panel.m_PositionY = 40;
    panel.m_SizeX = 800;
    panel.m_SizeY = 300;
    for (const char* name : {"Fixtures", "Web", "Universes"})
    {
        tsTabInfo tab;
        tab.m_Name = name;
        tab.m_PageKind = wxString(name) == "Web" ? "tsWebview" : "tsFilterList";
        // Only the web tab gets a URL: the list kind doesn't write one, so it would be lost and
        // the final comparison would fail.
        tab.m_Url = wxString(name) == "Web" ? "http://2.0.0.1" : "";
        panel.m_Tabs.push_back(tab);
    }
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "TabbedPanel");
    panel.SaveToXml(root);
    const wxString text = ToText(root);
    // Looks for one unbroken piece of text, which fixes the attribute order, the Floating flag as
    // 1 and AuiInfo coming before Tabs.
    EXPECT_NE(text.Find("<AuiInfo Name=\"3\" SelectedTab=\"2\" FlexTab=\"1\" Floating=\"1\" "
                        "DisplayNr=\"1\" PositionX=\"-20\" PositionY=\"40\" SizeX=\"800\" "
                        "SizeY=\"300\"/><Tabs><TabInfo Name=\"Fixtures\""),
              wxNOT_FOUND)
        << text;
    auto doc = Parse(text);
    tsTabPanelInfo back;
    back.LoadFromXml(doc->GetRoot());
    EXPECT_EQ(back, panel);
}

TEST_F(TabInfoXml, PanelReadDefaults)
{
    // No AuiInfo: the new-record values stay; no Tabs: no tabs, written back as an empty Tabs.
    auto doc = Parse("<TabbedPanel><Other/></TabbedPanel>");
    tsTabPanelInfo bare;
    bare.LoadFromXml(doc->GetRoot());
    // Compares against a new record, so it covers each field that the equality operator looks at.
    EXPECT_EQ(bare, tsTabPanelInfo());
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "TabbedPanel");
    bare.SaveToXml(root);
    EXPECT_NE(ToText(root).Find("<Tabs/></TabbedPanel>"), wxNOT_FOUND);

    // An AuiInfo with every attribute missing reads its own defaults.
    doc = Parse("<TabbedPanel><AuiInfo/></TabbedPanel>");
    // The element being present is what matters: here the position and display read as -1 and the
    // height as 500, while the panel without an AuiInfo kept display 0 and height 400.
    tsTabPanelInfo empty;
    empty.LoadFromXml(doc->GetRoot());
    EXPECT_EQ(empty.m_Name, "");
    EXPECT_EQ(empty.m_SelectedTab, 0);
    EXPECT_EQ(empty.m_FlexTab, -1);
    EXPECT_FALSE(empty.m_Floating);
    EXPECT_EQ(empty.m_DisplayNumber, -1);
    EXPECT_EQ(empty.m_PositionX, -1);
    EXPECT_EQ(empty.m_PositionY, -1);
    EXPECT_EQ(empty.m_SizeX, 500);
    EXPECT_EQ(empty.m_SizeY, 500);

    // Any non-zero number floats; a Tabs child of another name adds an empty description.
    doc = Parse("<TabbedPanel><AuiInfo Floating=\"-3\"/><Tabs><Bogus Name=\"x\"/>"
                "<TabInfo Name=\"A\" Type=\"tsFilterList\"/></Tabs><Tabs><TabInfo Name=\"B\"/>"
                "</Tabs></TabbedPanel>");
    tsTabPanelInfo mixed;
    mixed.LoadFromXml(doc->GetRoot());
    EXPECT_TRUE(mixed.m_Floating);
    // Both Tabs elements are read, in document order: Bogus gives an empty description at index 0,
    // then A, then B from the second one. The unknown element still takes up an index.
    ASSERT_EQ(mixed.m_Tabs.size(), 3u);
    EXPECT_EQ(mixed.m_Tabs[0], tsTabInfo());
    EXPECT_EQ(mixed.m_Tabs[1].m_Name, "A");
    EXPECT_EQ(mixed.m_Tabs[2].m_Name, "B");
}

TEST_F(TabInfoXml, HugeNumbersAreHeldAtTheFloatRange)
{
    // 1e300 fits a double but not a float, -1e400 fits neither, and 1e39 is just above the float
    // limit of about 3.4e38. Each is held at the nearest float limit, with its sign kept.
    auto doc = Parse("<TabInfo Type=\"tsFilterCanvas\" Zoom=\"1e300\" GridSize=\"-1e400\">"
                     "<Preset Number=\"1\" Name=\"P\" X=\"1e39\"/></TabInfo>");
    tsTabInfo tab;
    tab.LoadFromXml(doc->GetRoot());
    EXPECT_EQ(tab.m_Zoom, std::numeric_limits<float>::max());
    EXPECT_EQ(tab.m_GridSize, -std::numeric_limits<float>::max());
    EXPECT_EQ(tab.m_Presets[1].m_X, std::numeric_limits<float>::max());
    // The largest float, written as text with two decimals, must read back as the same value and
    // not be pushed over the limit.
    EXPECT_EQ(RoundTrip(tab).m_Zoom, tab.m_Zoom);
}
