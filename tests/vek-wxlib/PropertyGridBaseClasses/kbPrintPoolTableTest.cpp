/*
 * Checks the HTML that is built for printing a list of objects, both as a whole page and as single
 * rows and headers. A Thing is printed through the default table with the columns the fixture
 * passes in, while Own supplies its own header, rows and footer. The fixture also passes a fixed
 * time, so that a complete page can be compared as text. The tests set up only the toolkit's base
 * part and need no window.
 */
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"

#include <gtest/gtest.h>

#include "GridTestKit.h"
#include "support/WxTest.h"

using gridtest::Thing;

namespace
{
/// A kind with its own table, grouped by ID.
class Own : public Thing
{
public:
    // The constructor of Thing runs first and sets the name "Thing"; this call replaces it, so
    // that the two classes count as different kinds.
    explicit Own(unsigned id) : Thing(id, "own") { SetElementName("Own"); }
    // Names a column by heading and property, "Generic" and "ID". Grouping sorts by it.
    wxArrayString GetColumnNames() override { return wxArrayString(1, "GenericID"); }
    wxString GetHtmlHeader() override { return "<table>\n"; }
    wxString GetHtmlRow() override
    {
        return wxString::Format("<tr><td>%u</td></tr>\n", m_Id.GetValue());
    }
    wxString GetHtmlFooter() override { return "</table>\n"; }
};

class PrintPoolTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // The list holds pointers into m_Label, so m_Label has to live as long as m_Columns is
        // used.
        m_Columns = {&m_Label.m_Id, &m_Label.m_Name};
    }
    wxString Html(const wxString& subtitle, const wxString& path,
                  const kbObjectWithPropertiesPool& objects, bool grouping = false)
    {
        return BuildPoolTableHtml(subtitle, path, objects, grouping, &m_Columns, m_When);
    }
    Thing m_Label; // only its property labels and names head the default columns
    kbPropertyList m_Columns;
    // Day, hour, minute and second have one digit each, which brings out the padding: a space
    // before the day, zeros in 09:07:03.
    wxDateTime m_When{5, wxDateTime::May, 2026, 9, 7, 3};
};
} // namespace

TEST_F(PrintPoolTableTest, TwoKindsFollowTheTemplateInTheOrderTheyFirstOccur)
{
    Thing a(2, "Alpha");
    Own o1(9);
    Thing b(1, "Beta");
    Own o2(3);
    // The kinds alternate in the list, yet each is printed in one block. Without grouping, list
    // order holds inside a block: 2 before 1, and 9 before 3.
    const wxString html = Html("", "", {&a, &o1, &b, &o2});
    const wxString expected = "<html><body>\n<h1>Print Sheet</h1\n><h4>"
                              "Printed On Tuesday,  5 May 2026 at 09:07:03</h4>\n"
                              "\n<hr/>\n"
                              "<b>Thing</b>\n<p lign=\"center\">\n<table width=\"100%\">\n"
                              "<tr><td>ID</td><td>Name</td></tr>\n"
                              "<tr><td>2</td><td>Alpha</td></tr>\n"
                              "<tr><td>1</td><td>Beta</td></tr>\n"
                              "<table>\n<tr><td>9</td></tr>\n<tr><td>3</td></tr>\n</table>\n"
                              "</html></body>\n";
    EXPECT_EQ(html, expected);
}

TEST_F(PrintPoolTableTest, SubtitleAndTitlePathShapeTheHeading)
{
    Thing a(1, "A");
    struct Case
    {
        const char* subtitle;
        const char* path;
        const char* start;
    };
    // The title is the file name without folder and extension, so "/home/user/shows/Main
    // Stage.tsv" gives "Main Stage"; an empty path gives "Print Sheet". A subtitle goes before
    // "Printed On" with a comma. Both texts are escaped.
    const Case cases[] = {
        {"", "", "<html><body>\n<h1>Print Sheet</h1\n><h4>Printed On "},
        {"Universes", "", "<html><body>\n<h1>Print Sheet</h1\n><h4>Universes, Printed On "},
        {"", "/home/user/shows/Main Stage.tsv",
         "<html><body>\n<h1>Main Stage</h1\n><h4>Printed On "},
        {"A<b>", "x/R&D.show", "<html><body>\n<h1>R&amp;D</h1\n><h4>A&lt;b&gt;, Printed On "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(Html(c.subtitle, c.path, {&a}).StartsWith(c.start));
    }
}

TEST_F(PrintPoolTableTest, DefaultRowsEscapeEveryValue)
{
    Thing a(1, "<script>alert('x')</script> & \"co\"");
    const wxString row = GetHtmlTableRow(&a, &m_Columns);
    EXPECT_EQ(row, "<tr><td>1</td><td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
                   "&quot;co&quot;</td></tr>\n");
    // Without columns the default row is empty text, not a row without cells.
    EXPECT_EQ(GetHtmlTableRow(&a, nullptr), "");
    Own own(4);
    // Own has a row of its own, so the columns passed in do not matter.
    EXPECT_EQ(GetHtmlTableRow(&own, &m_Columns), "<tr><td>4</td></tr>\n");
    EXPECT_EQ(GetHtmlTableHeader(&own, nullptr), "<table>\n");
}

TEST_F(PrintPoolTableTest, GroupingOrdersAKindByItsColumnNamesWithoutItListOrderStays)
{
    Own o1(30);
    Own o2(4);
    Own o3(100);
    // As text these IDs would sort 100, 30, 4. The expected order 4, 30, 100 shows that they are
    // compared as numbers.
    const kbObjectWithPropertiesPool list{&o1, &o2, &o3};
    EXPECT_NE(Html("", "", list, true)
                  .Find("<tr><td>4</td></tr>\n<tr><td>30</td></tr>\n"
                        "<tr><td>100</td></tr>\n"),
              wxNOT_FOUND);
    EXPECT_NE(Html("", "", list, false)
                  .Find("<tr><td>30</td></tr>\n<tr><td>4</td></tr>\n"
                        "<tr><td>100</td></tr>\n"),
              wxNOT_FOUND);
}

TEST_F(PrintPoolTableTest, KindOfOnlySomePrintableObjectsIsPrintedWholeAndEmptyListPrintsNothing)
{
    Thing a(1, "Shown");
    Thing b(2, "AlsoShown");
    Own hidden(5);
    // Since b is of the same kind and printable, the whole kind is printed, a included. The kind
    // Own has no printable object and is left out.
    a.m_Printable = false;
    hidden.m_Printable = false;
    const wxString html = Html("", "", {&a, &b, &hidden});
    EXPECT_NE(html.Find("<td>Shown</td>"), wxNOT_FOUND);
    EXPECT_NE(html.Find("<td>AlsoShown</td>"), wxNOT_FOUND);
    // This exact text is the header of Own; the default table's tag carries a width, so it cannot
    // match here.
    EXPECT_EQ(html.Find("<table>\n"), wxNOT_FOUND);
    EXPECT_FALSE(PrintPoolTable(nullptr, "", "", {}, true, true, nullptr));
}
