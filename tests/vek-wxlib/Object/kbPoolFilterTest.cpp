#include "Object/kbPoolFilter.h"

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;

namespace
{
// Objects: 0 Fixture 1 "Spot, left", 1 Fixture 2 "Wash+Beam", 2 Group 10 "Front",
// 3 Universe 300 "Spot right". Addresses 2.0.0.<id>.
class PoolFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        Make("Fixture", 1, "Spot, left");
        Make("Fixture", 2, "Wash+Beam");
        Make("Group", 10, "Front");
        Make("Universe", 300, "Spot right");
        kbPoolFilter& filter = m_Pool.GetFilter();
        filter.AddColumn("Description", "GenericDescription");
        filter.AddColumn("ID", "GenericID");
        filter.AddColumn("Name", "GenericName");
        filter.AddColumn("IP Address", "Net_SettingsIP Address");
    }

    void Make(const char* description, unsigned id, const char* name)
    {
        m_Items.push_back(std::make_unique<Item>(description, id, name));
        m_Items.back()->m_Address.SetValue(wxString::Format("2.0.0.%u", id));
        m_Pool.Add(m_Items.back().get(), false);
    }

    std::string Matches(const wxString& text)
    {
        std::string out;
        for (kbObjectWithProperties* o : m_Pool.GetFilter().GetObjects(text))
        {
            for (size_t i = 0; i < m_Items.size(); ++i)
            {
                if (m_Items[i].get() == o)
                {
                    out += static_cast<char>('0' + i);
                }
            }
        }
        return out;
    }

    kbPool m_Pool;
    std::vector<std::unique_ptr<Item>> m_Items;
};
} // namespace

TEST_F(PoolFilterTest, FilterTextTable)
{
    struct Case
    {
        const char* filter;
        const char* matches; // indexes of the objects kept, in pool order
    };
    const Case cases[] = {
        {"", "0123"},
        {"GenericDescription==Group", "2"},
        {"GenericDescription==group", ""}, // equals is case-sensitive
        {"GenericDescription=group", "2"}, // contains ignores case
        {"GenericDescription!=Fixture", "23"},
        {",GenericDescription==Group", ""},           // an empty first group keeps nothing
        {"GenericName=spot+GenericName=wash", "013"}, // alternatives
        {"GenericName=spot,GenericName=left", "0"},   // all must hold
        {"2.0.0.1", "02"},                            // bare value searches every column
        {"spot", "03"},
        {"GenericID<10", "01"},
        {"GenericID>9", "23"},
        {"GenericName<5", ""}, // not a number: never holds
        {"GenericName!=x", "0123"},
        {"name=front", "2"}, // a column heading in another case
        {"ip address==2.0.0.300", "3"},
        {"GenericName==Spot\\, left", "0"},        // escaped comma is part of the value
        {"GenericName==Wash\\+Beam", "1"},         // escaped plus too
        {"GenericName==Spot, left", ""},           // unescaped: two groups
        {"GenericID\\<10", ""},                    // an escaped operator is text: a bare value
        {"GenericName!=t\\\\,GenericID<10", "01"},   // an escaped backslash escapes nothing
        {"GenericName==Fr\\ont", ""},              // a backslash before a letter stays
        {"  GenericDescription==Universe  ", "3"}, // blanks around a condition are dropped
        {"GenericDescription== Universe", ""},     // but not around the operator
        {"GenericID<=10", ""},                     // "=" is found first: name "GenericID<"
        {"a=b==Group", ""},                        // "==" wins: name "a=b"
        {"GenericNone=", "0123"},                  // an empty value is always contained
        {"GenericDescription==Fixture,", "01"},    // a trailing separator adds no group
        {"zz+zz+zz+zz+zz+zz+zz+zz+zz+zz+GenericDescription==Group",
         ""}, // the 11th condition is ignored
        {"zz+zz+zz+zz+zz+zz+zz+zz+zz+GenericDescription==Group", "2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Matches(wxString::FromUTF8(c.filter)), c.matches);
        // Filtered a block at a time (one and three objects), behind what the list held: the
        // same objects in the same order, the list's own left as they were.
        const kbObjectWithPropertiesPool& source = m_Pool.GetObjects();
        for (std::size_t block : {std::size_t{1}, std::size_t{3}})
        {
            kbObjectWithPropertiesPool blocks{m_Items[2].get()};
            for (std::size_t from = 0; from < source.size(); from += block)
            {
                m_Pool.GetFilter().FilterRange(
                    blocks, wxString::FromUTF8(c.filter), source.data() + from,
                    source.data() + std::min(from + block, source.size()));
            }
            kbObjectWithPropertiesPool whole{m_Items[2].get()};
            const kbObjectWithPropertiesPool& passed =
                m_Pool.GetFilter().GetObjects(wxString::FromUTF8(c.filter));
            whole.insert(whole.end(), passed.begin(), passed.end());
            EXPECT_EQ(blocks, whole) << "blocks of " << block;
        }
    }
}

TEST_F(PoolFilterTest, SplitAndParse)
{
    const wxArrayString parts = kbPoolFilter::Split("a,,b\\,c, d ,", ',');
    ASSERT_EQ(parts.size(), 4u); // a trailing separator adds no part
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[2], "b,c"); // the escaped comma joins
    EXPECT_EQ(parts[3], "d");
    EXPECT_TRUE(kbPoolFilter::Split("a\\", ',').empty())
        << "a pending escape at the end is dropped";
    EXPECT_EQ(kbPoolFilter::Split("Spot\\+", '+'), wxArrayString(1, "Spot+"))
        << "an escaped separator at the end stays in the value";

    kbPoolFilter filter(nullptr);
    ASSERT_EQ(filter.Parse("A==1+B!=2+C=3+D<4+E>5+bare"), 6);
    const int ops[] = {1, 2, 0, 3, 4, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(filter.GetCondition(i).m_Operator, ops[i]);
    }
    EXPECT_EQ(filter.GetCondition(0).m_Name, "A");
    EXPECT_EQ(filter.GetCondition(0).m_Value, "1");
    EXPECT_EQ(filter.GetCondition(5).m_Name, "");
    EXPECT_EQ(filter.GetCondition(5).m_Value, "bare");
}

TEST_F(PoolFilterTest, FilterIntoAlsoFiltersWhatTheListHeld)
{
    kbPoolFilter& filter = m_Pool.GetFilter();
    Item stranger("Group", 99, "Outside");
    kbObjectWithPropertiesPool list{&stranger};
    filter.FilterInto(list, "GenericDescription==Group");
    EXPECT_EQ(list, (kbObjectWithPropertiesPool{&stranger, m_Items[2].get()}));
    EXPECT_EQ(filter.GetFirstObject("GenericID>100"), m_Items[3].get());
    EXPECT_EQ(filter.GetFirstObject("GenericID>1000"), nullptr);
    kbPoolFilter none(nullptr);
    kbObjectWithPropertiesPool untouched;
    none.FilterInto(untouched, "");
    EXPECT_TRUE(untouched.empty());
}

TEST_F(PoolFilterTest, PasswordsAreMatchedOnlyByTheirMask)
{
    kbStringProperty secret(m_Items[0].get(), "Password", wxString(), kbPROP_PASSWORD, "hunter2");
    m_Items[0]->InsertPropertyInCategory(&secret, "Net Settings");
    EXPECT_EQ(Matches("Net_SettingsPassword=hunter"), "");
    EXPECT_EQ(Matches("Net_SettingsPassword==" + kbPasswordMask), "0");
    m_Items[0]->RemoveProperty(&secret);
}

TEST_F(PoolFilterTest, ColumnsAreUniqueByPropertyName)
{
    kbPoolFilter filter(nullptr);
    filter.AddColumn("One", "P");
    filter.AddColumn("Two", "P");
    EXPECT_EQ(filter.GetColumnNames().size(), 1u);
    filter.RemoveColumn("One", "P");
    EXPECT_TRUE(filter.GetColumnNames().empty());
    EXPECT_TRUE(filter.GetColumnHeadings().empty());
}
