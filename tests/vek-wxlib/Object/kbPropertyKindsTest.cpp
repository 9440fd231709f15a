/*
 * Drives the property kinds through the ways a value reaches them: a direct set, a file text, a
 * device item, a grid cell, an object copy and undo. Many tests walk a table of inputs, with a
 * trace that names the failing row. A property stands alone with a null owner, or belongs to an
 * Item where its pool, its class or its item number matters. Messages meant for the user go to a
 * catcher for the length of a test, and stdout is captured where a read may print a trace.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/propgrid/props.h>

#include "AllKindsObject.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbSortedPool.h"
#include "Object/kbTlvStream.h"
#include "Object/kbUndoController.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;

namespace
{
// The wx base is set up before each test, so a test can also run alone.
class PropertyKindsTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(PropertyKindsTest, SplitStringTrimsItsPartsKeepsEmptyOnesAndDropsATrailingOne)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* separator;
        std::vector<std::wstring> parts;
    };
    // An empty text gives no part, while blanks alone give one empty part. In "a, " the rest after
    // the comma is trimmed to nothing and dropped, so only "a" is left; in "a,," the middle part
    // is empty but kept, and only the one at the end goes. An empty separator returns the whole
    // text as a single part.
    const Case cases[] = {
        {L"", L",", {}},
        {L"   ", L",", {L""}},
        {L"s1.1", L",", {L"s1.1"}},
        {L"-, -,Stage.12", L",", {L"-", L"-", L"Stage.12"}},
        {L" a ,\t, b\r\n", L",", {L"a", L"", L"b"}},
        {L"a,", L",", {L"a"}},
        {L"a, ", L",", {L"a"}},
        {L",a", L",", {L"", L"a"}},
        {L"a,,", L",", {L"a", L""}},
        {L"Universe 3.101", L".", {L"Universe 3", L"101"}},
        {L"a--b--", L"--", {L"a", L"b"}},
        // The rest after a separator is trimmed before the next search, the whole text is not.
        {L"a  b", L" ", {L"a", L"b"}},
        {L"a ", L" ", {L"a"}},
        {L" a", L" ", {L"", L"a"}},
        {L"a b", L"", {L"a b"}},
        {L"\u00e9 x ,y", L",", {L"\u00e9 x", L"y"}},
    };
    for (const Case& c : cases)
    {
        const wxArrayString parts = SplitString(c.text, c.separator);
        std::vector<std::wstring> got;
        for (const wxString& part : parts)
        {
            got.push_back(part.ToStdWstring());
        }
        EXPECT_EQ(got, c.parts) << wxString(c.text) << " / " << wxString(c.separator);
    }
}

/// Collects the property kinds' messages for one test.
class MessageCatcher
{
public:
    // Setting a handler returns the one it replaces, which is kept for the destructor. The handler
    // captures this, so the catcher has to stay at its address while it is installed. The list of
    // messages is declared before m_Previous and is therefore ready when the handler goes in.
    MessageCatcher()
        : m_Previous(kbSetPropertyMessageHandler([this](const wxString& text, const wxString&)
                                                 { messages.push_back(text); }))
    {
    }
    // Puts back the replaced handler. Catchers that overlap must end in the reverse order of their
    // making, as locals in nested scopes do; otherwise a handler of a dead catcher could be put
    // back.
    ~MessageCatcher() { kbSetPropertyMessageHandler(m_Previous); }
    std::vector<wxString> messages;

private:
    kbPropertyMessageHandler m_Previous;
};
} // namespace

TEST_F(PropertyKindsTest, ReadCDoubleGivesWhatToCDoubleGives)
{
    // Plain decimals take a shortcut; the rest go the long way. Either must give exactly the
    // C library's answer.
    const char* const texts[] = {
        "12",
        "-3.25",
        "0.1",
        "0.30000000000000004",
        "1.",
        ".5",
        "-0",
        "007",
        "99999999999999999999",
        "2.2250738585072011e-308",
        "1e3",
        "+4",
        " 7",
        "7 ",
        "inf",
        "0x10",
        "1.2.3",
        "-",
        ".",
        "",
        "--1",
        "1-",
        "12,5",
        "1234567890123456789012345678901234567890123",
        "0.0000000000000000000000000000000000000001",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // The C library's own result is the expected value, so the table holds no numbers of its
        // own. The results are compared only where both reads succeed.
        double expected = -99.0;
        const bool expectedOk = wxString(text).ToCDouble(&expected);
        double value = -99.0;
        const bool ok = ReadCDouble(wxString(text), value);
        EXPECT_EQ(ok, expectedOk);
        if (ok && expectedOk)
        {
            // The comparison is exact on purpose: 0.30000000000000004 and 0.3 are different
            // doubles, and a shortcut that rounds differently in the last bit must fail.
            EXPECT_EQ(value, expected);
            // Minus zero equals zero under ==, so the sign of "-0" needs a check of its own.
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        }
    }
}

TEST_F(PropertyKindsTest, TrimmedEndsAreWhatTrimTakesAway)
{
    // A text read as it is must be one that Trim leaves alone, and the other way round.
    const wchar_t* const texts[] = {
        L"",
        L"101",
        L" 101",
        L"101 ",
        L"\t1",
        L"1\n",
        L"1\r\n",
        L"\v1",
        L"1\f",
        L"a b",
        L" ",
        L"\u00A0"
        L"1",
        L"1\u3000",
        L"\u2003",
    };
    for (const wchar_t* text : texts)
    {
        SCOPED_TRACE(wxString(text).utf8_string());
        wxString trimmed(text);
        trimmed.Trim(true).Trim(false);
        // HasTrimmedEnds is true when the ends hold something that Trim would remove: "101" gives
        // false and " 101" gives true. Blanks inside, as in "a b", do not count. What counts as a
        // blank is left to wx, also for the wide and no-break spaces.
        EXPECT_EQ(HasTrimmedEnds(wxString(text)), trimmed != wxString(text));
    }
}

TEST_F(PropertyKindsTest, IntegerWrapTable)
{
    struct Case
    {
        const char* name;
        // The type is wide enough for both the signed rows and the top unsigned value, 4294967295.
        long long minimum, maximum, start, candidate, expected;
        bool isUnsigned;
    };
    // The direction is read from the start and the candidate. From 10 to 11 goes up past the top
    // and wraps to 0. From 50 to 20 goes down but is still above 10, so it is held at 10; wrapping
    // there would throw the value to the far end.
    const Case cases[] = {
        {"signed above the top wraps to the bottom", 0, 10, 10, 11, 0, false},
        {"signed below the bottom wraps to the top", 0, 10, 0, -1, 10, false},
        {"signed inside the range", 0, 10, 3, 7, 7, false},
        {"signed above the top reached downward is held", 0, 10, 50, 20, 10, false},
        {"signed below the bottom reached upward is held", 0, 10, -50, -20, 0, false},
        {"unsigned below the minimum wraps to the top", 1, 100, 5, 0, 100, true},
        {"unsigned above the top wraps to the bottom", 1, 100, 100, 101, 1, true},
        {"unsigned full range", 0, 4294967295LL, 7, 4294967295LL, 4294967295LL, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.isUnsigned)
        {
            kbUIntProperty p(nullptr, "V", wxString(), 0, static_cast<std::uint32_t>(c.start));
            p.SetRange(static_cast<std::uint32_t>(c.minimum),
                       static_cast<std::uint32_t>(c.maximum));
            EXPECT_EQ(p.SetValue(static_cast<std::uint32_t>(c.candidate)), c.expected);
        }
        else
        {
            // The start goes in through the constructor, before the range is set, so it can lie
            // outside the range, as 50 does for 0 to 10.
            kbIntProperty p(nullptr, "V", wxString(), 0, static_cast<int>(c.start));
            p.SetRange(static_cast<int>(c.minimum), static_cast<int>(c.maximum));
            // SetValue returns the value it settled on, which may differ from the candidate.
            EXPECT_EQ(p.SetValue(static_cast<int>(c.candidate)), c.expected);
        }
    }
}

TEST_F(PropertyKindsTest, OutsideValuesAreHeldInRangeWithATrace)
{
    kbIntProperty p(nullptr, "Level", wxString(), 0, 5);
    p.SetRange(0, 10);
    testing::internal::CaptureStdout();
    // A direct set from 5 to 99 would go up past the top and wrap to 0. A read from a file holds
    // the value at 10 instead and prints a trace.
    p.SetValueFromVariant(wxVariant("99"));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.GetValue(), 10) << "a file value never wraps to the other end";
    EXPECT_NE(trace.find("outside"), std::string::npos);
    kbUIntProperty u(nullptr, "ID", wxString(), 0, 0);
    // A file may hold an unsigned value in signed form: -1 stands for 2^32 - 1, which is
    // 4294967295.
    u.SetValueFromVariant(wxVariant("-1"));
    EXPECT_EQ(u.GetValue(), 4294967295u) << "the signed file text of the top value";
    kbIntProperty big(nullptr, "Big", wxString(), 0, 0);
    testing::internal::CaptureStdout();
    // The number does not fit 32 bits. It is held at the largest int and not cut down to its low
    // bits.
    big.SetValueFromVariant(wxVariant("99999999999"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(big.GetValue(), 2147483647);
}

namespace
{
// A pool with one Item for each taken id, plus a subject that must find a free id among them. The
// subject starts at 0, which may lie below the minimum.
struct UniqueFixture
{
    explicit UniqueFixture(std::initializer_list<unsigned> ids, unsigned minimum, unsigned maximum)
    {
        for (unsigned id : ids)
        {
            items.push_back(std::make_unique<Item>("Fixture", id));
            pool.Add(items.back().get(), false);
        }
        items.push_back(std::make_unique<Item>("Fixture", 0));
        subject = items.back().get();
        pool.Add(subject, false);
        subject->m_Id.SetRange(minimum, maximum);
        // The property looks for other holders of a value through its pool, so the unique flag
        // needs the pool to be set as well.
        subject->m_Id.SetPool(&pool);
        subject->m_Id.m_Flags |= kbPROP_UNIQUE;
    }
    kbPool pool;
    // Owns the objects; the pool only lists them. Declared after the pool, it is destroyed first.
    std::vector<std::unique_ptr<Item>> items;
    Item* subject = nullptr;
};
} // namespace

TEST_F(PropertyKindsTest, UniquenessTable)
{
    struct Case
    {
        const char* name;
        std::initializer_list<unsigned> taken;
        unsigned minimum, maximum, start, candidate, expected;
    };
    // The search steps on in the direction of the change. From 0 to 1 it goes up past 1 and 2 and
    // stops at 3. From 3 to 2 it goes down past 2 and 1, falls below the minimum and continues at
    // 65535. With 1, 2 and 3 all taken in a range of 1 to 3, the search ends on 3 and does not run
    // forever.
    const Case cases[] = {
        {"upward past taken values", {1, 2, 4}, 1, 65535, 0, 1, 3},
        {"downward wraps to the top", {1, 2, 4}, 1, 65535, 3, 2, 65535},
        {"free candidate stays", {1, 2, 4}, 1, 65535, 0, 7, 7},
        {"every value taken: the last one reached", {1, 2, 3}, 1, 3, 0, 1, 3},
        {"full 32-bit range, no overflow", {0, 1}, 0, 4294967295u, 0, 0, 2},
        {"full range downward wraps to the top", {0, 1}, 0, 4294967295u, 5, 0, 4294967295u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UniqueFixture f(c.taken, c.minimum, c.maximum);
        // The start is put in as a copy, which takes it even if another object has it. In the row
        // with 0 and 1 taken, a start moved on to 2 would make the candidate 0 a downward step and
        // give 4294967295 instead of 2.
        const kbValueCopyOf<std::uint32_t> start(c.start);
        f.subject->m_Id.SetValueFromCopy(&start);
        EXPECT_EQ(f.subject->m_Id.SetValue(c.candidate), c.expected);
    }
}

// The holder of a value is another object of the owner's class, read from the pool's index
// by class: one that joined after the last look is found, one that left is not, and objects
// of another class with a property of the same name never hold it.
TEST_F(PropertyKindsTest, HolderOfAValueIsAnotherObjectOfTheOwnersClass)
{
    // A class of its own with the same id property. Being derived from Item is not enough to count
    // as the owner's class.
    struct Other final : Item
    {
        using Item::Item;
    };
    kbPool pool;
    std::vector<std::unique_ptr<Item>> items;
    // Returns the plain pointer, which stays valid while the vector grows, because only the
    // unique_ptr objects move.
    const auto add = [&](std::unique_ptr<Item> item)
    {
        items.push_back(std::move(item));
        pool.Add(items.back().get(), false);
        return items.back().get();
    };
    Item* owner = add(std::make_unique<Item>("Fixture", 1));
    owner->m_Id.SetPool(&pool);
    Item* two = add(std::make_unique<Item>("Fixture", 2));
    add(std::make_unique<Other>("Fixture", 3));
    EXPECT_EQ(owner->m_Id.HolderOf(2), two);
    EXPECT_EQ(owner->m_Id.HolderOf(1), nullptr) << "the owner holds its own value";
    EXPECT_EQ(owner->m_Id.HolderOf(3), nullptr) << "another class";
    Item* later = add(std::make_unique<Item>("Fixture", 4));
    EXPECT_EQ(owner->m_Id.HolderOf(4), later) << "joined after the last look";
    pool.Remove(two, false);
    EXPECT_EQ(owner->m_Id.HolderOf(2), nullptr) << "left the pool";
    // Here the values change while the list of the pool does not. An answer kept from the last
    // look would still say that nobody holds 2.
    two->m_Id.SetValue(5);
    later->m_Id.SetValue(2);
    EXPECT_EQ(owner->m_Id.HolderOf(2), later) << "values are read at each look";
}

TEST_F(PropertyKindsTest, SequenceNumbersAMultiObjectEdit)
{
    std::vector<std::unique_ptr<Item>> items;
    wxUIntProperty cell("ID", "GenericID", 10);
    std::vector<unsigned> got;
    // Null for the first object, which therefore takes the number in the cell; the later ones
    // count on from the one before.
    kbProperty* previous = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        items.push_back(std::make_unique<Item>());
        kbUIntProperty& p = items.back()->m_Id;
        p.m_Flags |= kbPROP_SEQUENCE;
        // The cell says 10 throughout. The first object takes it and returns false; the second
        // becomes 11 and returns true, because its value is no longer that of the cell.
        const bool rewrite = p.SetValueFromPGProperty(&cell, previous);
        EXPECT_EQ(rewrite, i > 0) << "numbered values differ from the cell";
        got.push_back(p.GetValue());
        previous = &p;
    }
    EXPECT_EQ(got, (std::vector<unsigned>{10, 11, 12, 13, 14}));
    Item stepped;
    stepped.m_Id.m_Flags |= kbPROP_SEQUENCE;
    // The step comes from the property being set, not from the previous one: 14 + 5 gives 19.
    stepped.m_Id.m_Step = 5;
    stepped.m_Id.SetValueFromPGProperty(&cell, &items.back()->m_Id);
    EXPECT_EQ(stepped.m_Id.GetValue(), 19u);
}

TEST_F(PropertyKindsTest, BoolTextTable)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // The words are compared with their case: "True" and "yes" are true, "true" and "Yes" are
    // false. Numbers other than 0, such as 2, are true.
    const Case cases[] = {{"True", true},  {"yes", true},    {"1", true},   {"2", true},
                          {"true", false}, {"False", false}, {"no", false}, {"", false},
                          {"0", false},    {"Yes", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The property starts at the opposite of the expected value, so a read that leaves it
        // unchanged fails in every row.
        kbBoolProperty p(nullptr, "B", wxString(), 0, !c.expected);
        p.SetValueFromVariant(wxVariant(c.text));
        EXPECT_EQ(p.GetValue(), c.expected);
    }
    kbBoolProperty p(nullptr, "B", wxString(), 0, true);
    // The two texts differ in more than looks: "yes" reads back as true, but "Yes" reads back as
    // false. Only the value text may be stored.
    EXPECT_EQ(p.GetValueText(), "yes");
    EXPECT_EQ(p.GetDisplayText(), "Yes");
}

// A file's value read as text takes the path a text variant takes, for every kind, whatever the
// text: the two must never give different values (or a different failed read).
TEST_F(PropertyKindsTest, AFileTextReadsAsTheSameTextVariant)
{
    // The last literal is split because a hex escape takes in all hex digits that follow it, so an
    // 8 written directly after it would become part of the escape.
    const wxString texts[] = {wxString(),
                              "0",
                              " 12 ",
                              "\t7",
                              "\n5",
                              "-1",
                              "+3",
                              "4294967295",
                              "99999999999999",
                              "1e9",
                              "0x10",
                              "12.5",
                              "-0.25",
                              "True",
                              "yes",
                              "False",
                              "abc",
                              "(1,2,3)",
                              "(10,20,30)Alpha: 128",
                              "x=1, y=2",
                              "/tmp/show/picture.bmp",
                              "pictures/../a.bmp",
                              wxString::FromUTF8("12\xc3\xa9"),
                              wxString::FromUTF8("\xd9\xa1\xd9\xa2"),
                              wxString::FromUTF8(" \xe2\x80\x83"
                                                 "8")};
    for (const wxString& text : texts)
    {
        // Both objects are new for each text and filled alike. Where a read fails and keeps the
        // old value, the two sides still start from the same one.
        objtest::AllKinds byVariant;
        objtest::AllKinds byText;
        byVariant.Fill();
        byText.Fill();
        const kbPropertyList& a = byVariant.GetProperties();
        const kbPropertyList& b = byText.GetProperties();
        // The two lists are walked by one index, so a difference in length has to stop the test
        // before the loop.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            SCOPED_TRACE(a[i]->GetName() + " <- \"" + text + "\"");
            a[i]->SetValueFromVariant(wxVariant(text));
            b[i]->ReadValueText(text);
            EXPECT_EQ(a[i]->GetValueText(kbVALUE_TEXT_CLEAR),
                      b[i]->GetValueText(kbVALUE_TEXT_CLEAR));
            EXPECT_EQ(a[i]->GetDisplayText(), b[i]->GetDisplayText());
            // The changed mark must agree too, since equal values alone would not show that one
            // path marked the property and the other did not.
            EXPECT_EQ(a[i]->m_Changed, b[i]->m_Changed);
        }
        EXPECT_EQ(byVariant.m_Int.LastReadFailed(), byText.m_Int.LastReadFailed());
        EXPECT_EQ(byVariant.m_UInt.LastReadFailed(), byText.m_UInt.LastReadFailed());
        EXPECT_EQ(byVariant.m_Colour.GetValue(), byText.m_Colour.GetValue());
    }
}

TEST_F(PropertyKindsTest, ColourTextTable)
{
    struct Case
    {
        const char* text;
        int r, g, b, a;
        const char* valueText;
    };
    // A component above 255 becomes 0 and is not held at 255, so 300 and 1000 both give 0; the
    // same goes for alpha. A fourth number in the brackets is read as alpha but written back in
    // the "Alpha:" form, which is left out at 255. Leading zeros do not mean octal: 010 is 10.
    const Case cases[] = {
        {"(255,0,0)", 255, 0, 0, 255, "(255,0,0)"},
        {"(255,0,0)Alpha: 128", 255, 0, 0, 128, "(255,0,0)Alpha: 128"},
        {"(0,0,255,64)", 0, 0, 255, 64, "(0,0,255)Alpha: 64"},
        {"(300,20,20)", 0, 20, 20, 255, "(0,20,20)"},
        {" ( 1 , 2 , 3 ) ", 1, 2, 3, 255, "(1,2,3)"},
        {"(10,20,30)Alpha: 0", 10, 20, 30, 0, "(10,20,30)Alpha: 0"},
        {"(10,20,30)Alpha: 255", 10, 20, 30, 255, "(10,20,30)"},
        {"(10,20,30)Alpha: 300", 10, 20, 30, 0, "(10,20,30)Alpha: 0"},
        {"(10,20,30)x", 10, 20, 30, 255, "(10,20,30)"},
        {"(010,2,3)", 10, 2, 3, 255, "(10,2,3)"},
        {"(1000,2,3)", 0, 2, 3, 255, "(0,2,3)"},
        {"(1,2)", 9, 9, 9, 255, "(9,9,9)"}, // broken: unchanged
        {"", 9, 9, 9, 255, "(9,9,9)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The start colour (9,9,9) appears in no input, so a row that expects it shows that a
        // broken text left the property alone.
        kbColorProperty p(nullptr, "C", wxString(), 0, wxColour(9, 9, 9));
        p.SetValueFromVariant(wxVariant(c.text));
        EXPECT_EQ(p.GetValue(), wxColour(c.r, c.g, c.b, c.a));
        EXPECT_EQ(p.GetValueText(), c.valueText);
    }
    kbColorProperty p(nullptr, "C", wxString(), 0, *wxWHITE);
    // A whole number holds red in the highest of its three bytes: 0x10, 0x20 and 0x30 are 16, 32
    // and 48. GetInt returns the same layout.
    p.SetValueFromVariant(wxVariant(0x102030L));
    EXPECT_EQ(p.GetValueText(), "(16,32,48)");
    EXPECT_EQ(p.GetInt(), 0x102030);
}

TEST_F(PropertyKindsTest, EditEnumTextTable)
{
    struct Case
    {
        const char* text;
        int value, index;
        const char* shown;
        bool message;
    };
    // A text may be a label or a number. A number without an entry, such as 45, is kept with index
    // -1 and shown as it is. Text that is not a whole number leaves the 30 in place silently; a
    // number outside the range leaves it too, but with a message.
    const Case cases[] = {
        {"30", 30, 1, "30 fps", false},  {"60 fps", 60, 2, "60 fps", false},
        {"Off", 0, 0, "Off", false},     {"45", 45, -1, "45", false},
        {"-7", -7, -1, "-7", false},     {"abc", 30, 1, "30 fps", false}, // not a number: kept
        {"4.5", 30, 1, "30 fps", false}, {"5000", 30, 1, "30 fps", true}, // outside the range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        MessageCatcher catcher;
        Item owner;
        // The last argument is an index into the choices, not a value: 1 selects the entry "30
        // fps".
        kbEditEnumProperty p(&owner, "Rate", wxString(), 0, objtest::Modes(), 1);
        p.SetRange(-100, 1000);
        p.SetValueFromVariant(wxVariant(c.text));
        EXPECT_EQ(p.GetValue(), c.value);
        EXPECT_EQ(p.GetIndex(), c.index);
        EXPECT_EQ(p.GetShownText(), c.shown);
        EXPECT_EQ(catcher.messages.size(), c.message ? 1u : 0u);
    }
    MessageCatcher catcher;
    kbEditEnumProperty p(nullptr, "Rate", wxString(), 0, objtest::Modes(), 0);
    p.SetRange(0, 100);
    // A refused value makes SetValue return false and sends one message that names both limits.
    // The accepted 60 further down adds none.
    EXPECT_FALSE(p.SetValue(101));
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0], "Please fill in a value between 0 and 100");
    EXPECT_TRUE(p.SetValue(60));
    EXPECT_EQ(p.GetShownText(), "60 fps");
}

TEST_F(PropertyKindsTest, EditEnumTakesADeviceValueOnlyInsideItsRangeAndNeverAsks)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Both ends of the range belong to it, so 100 is taken and 101 is not. A refused value leaves
    // the 30 and is not moved to the nearest limit.
    const Case cases[] = {{"60", 60}, {"100", 100}, {"101", 30}, {"-5", 30}, {"99999999999", 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        MessageCatcher catcher;
        std::uint8_t buffer[64]{};
        kbTlvStream writer = kbTlvStream::Writer(buffer);
        const std::string text = c.text;
        ASSERT_TRUE(writer.WriteItem(7, reinterpret_cast<const std::uint8_t*>(text.data()),
                                     static_cast<std::uint32_t>(text.size())));
        kbTlvStream reader = kbTlvStream::Reader(writer.Written());
        // The reader has to be moved onto the item before the property can read it.
        ASSERT_TRUE(reader.NextItem());
        kbEditEnumProperty p(nullptr, "Rate", wxString(), 0, objtest::Modes(), 1);
        p.SetRange(0, 100);
        testing::internal::CaptureStdout();
        p.ReadTlv(reader);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(p.GetValue(), c.value);
        // A device read must not bring up a message, unlike the same value from a file text.
        EXPECT_TRUE(catcher.messages.empty());
    }
}

TEST_F(PropertyKindsTest, EditEnumAgreesWithTheNumberItReadsAsWithItsText)
{
    wxPGChoices choices;
    // The values are chosen apart from the indexes: "Normal" has index 1 but value 3. If the text
    // "1" were taken as an index, it would wrongly agree with the property.
    choices.Add("Min", 1);
    choices.Add("Normal", 3);
    kbEditEnumProperty p(nullptr, "Intensity", wxString(), 0, choices, 1);
    p.SetRange(1, 5);
    p.SetValue(3);
    ASSERT_EQ(p.GetValueText(), "Normal");
    struct Case
    {
        const char* text;
        bool same;
    };
    // The number and the label both stand for the current value, and blanks around the number are
    // ignored. "3x" is neither a label nor a number, so it counts as different.
    const Case cases[] = {{"3", true}, {"Normal", true}, {" 3 ", true}, {"1", false}, {"Min", false}, {"3x", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::uint8_t buffer[64]{};
        kbTlvStream writer = kbTlvStream::Writer(buffer);
        const std::string text = c.text;
        ASSERT_TRUE(writer.WriteItem(6, reinterpret_cast<const std::uint8_t*>(text.data()),
                                     static_cast<std::uint32_t>(text.size())));
        kbTlvStream reader = kbTlvStream::Reader(writer.Written());
        ASSERT_TRUE(reader.NextItem());
        EXPECT_EQ(p.CompareTlv(reader), c.same);
    }
}

TEST_F(PropertyKindsTest, EnumKeepsAnUnknownNumberAndShowsQuestionMark)
{
    Item owner;
    // Here the last argument is the value, 30, whereas kbEditEnumProperty takes an index in the
    // same place.
    kbEnumProperty p(&owner, "Mode", wxString(), 0, objtest::Modes(), 30);
    EXPECT_EQ(p.GetDisplayText(), "30 fps");
    testing::internal::CaptureStdout();
    p.SetValueFromVariant(wxVariant("45"));
    testing::internal::GetCapturedStdout();
    // The unknown number is kept and written out as "45", so saving does not lose it. Only the
    // display falls back to the question mark.
    EXPECT_EQ(p.GetValue(), 45);
    EXPECT_EQ(p.GetDisplayText(), "?");
    EXPECT_EQ(p.GetValueText(), "45");
}

TEST_F(PropertyKindsTest, EnumsSharingAFixedListChangeOnlyTheirOwnEntries)
{
    Item owner;
    const wxPGChoices fixed = objtest::Modes();
    const unsigned count = fixed.GetCount();
    kbEnumProperty a;
    kbEnumProperty b;
    // Both properties start from the one fixed list. A change through GetChoices must first give
    // that property a list of its own, or it would show up in b and in fixed.
    a.InitShared(&owner, "Mode", wxString(), 0, fixed, 30);
    b.InitShared(&owner, "Mode", wxString(), 0, fixed, 30);
    EXPECT_EQ(a.GetDisplayText(), "30 fps");
    a.GetChoices().Add("Extra", 99);
    // Changing an existing entry is checked as well as adding one: a copy of the list that still
    // shared its entries would pass the counts and fail on the labels.
    a.GetChoices().Item(0).SetText("Changed");
    EXPECT_EQ(a.GetChoices().GetCount(), count + 1);
    EXPECT_EQ(b.GetChoices().GetCount(), count);
    EXPECT_EQ(fixed.GetCount(), count);
    EXPECT_EQ(fixed.GetLabel(0), objtest::Modes().GetLabel(0));
    EXPECT_EQ(b.GetChoices().GetLabel(0), objtest::Modes().GetLabel(0));
    // A grid cell made from one leaves the others' entries alone too.
    std::unique_ptr<wxPGProperty> cell(b.AddPropertyToPropertyGrid(nullptr));
    // No grid is given, so none takes the cell over and the unique_ptr frees it.
    ASSERT_NE(cell, nullptr);
    cell->AddChoice("From the cell", 77);
    EXPECT_EQ(fixed.GetCount(), count);
}

TEST_F(PropertyKindsTest, EditEnumsSharingAFixedListKeepTheirOwnEntries)
{
    Item owner;
    const wxPGChoices fixed = objtest::Modes();
    const unsigned count = fixed.GetCount();
    kbEditEnumProperty a;
    kbEditEnumProperty b;
    a.InitShared(&owner, "Mode", wxString(), 0, fixed, 1);
    // Index -1 means that no entry is selected; the property then shows its number, 0, as text.
    b.InitShared(&owner, "Mode", wxString(), 0, fixed, -1);
    EXPECT_EQ(a.GetValue(), fixed.GetValue(1));
    EXPECT_EQ(a.GetShownText(), fixed.GetLabel(1));
    EXPECT_EQ(b.GetIndex(), -1);
    EXPECT_EQ(b.GetShownText(), "0");
    // A grid cell made from one, and a choice added to it, leave the list alone.
    std::unique_ptr<wxPGProperty> cell(a.AddPropertyToPropertyGrid(nullptr));
    ASSERT_NE(cell, nullptr);
    cell->AddChoice("From the cell", 77);
    EXPECT_EQ(fixed.GetCount(), count);
    std::unique_ptr<wxPGProperty> other(b.AddPropertyToPropertyGrid(nullptr));
    // The cell of b is made after the cell of a got its extra choice, and must not contain it.
    EXPECT_EQ(other->GetChoices().GetCount(), count);
}

TEST_F(PropertyKindsTest, TextKindsLengthCompareAndFloatTexts)
{
    kbStringProperty s(nullptr, "S", wxString(), 0, wxString());
    // A longer text is cut, not refused: of "abcdefgh" the first 5 characters stay.
    s.SetMaxLength(5);
    s.SetValueFromVariant(wxVariant("abcdefgh"));
    EXPECT_EQ(s.GetValue(), "abcde");
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // As in CompareNatural, 1 means that the first text comes first: Item 9 before Item 10, and
    // the number 7 before Apple.
    const Case cases[] = {{"Item 9", "Item 10", 1}, {"Apple", "Banana", 1}, {"7", "Apple", -1},
                          {"Apple", "7", 1},        {"2", "10", -1},        {"x", "x", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(kbStringProperty::CompareTexts(c.a, c.b), c.expected);
    }
    kbFloatProperty f(nullptr, "F", wxString(), 0, 0.1f);
    // The value text has two decimals.
    EXPECT_EQ(f.GetValueText(), "0.10");
    Item a;
    Item b;
    kbFloatProperty fa(&a, "Level", wxString(), 0, 0.123456f);
    kbFloatProperty fb(&b, "Level", wxString(), 0, 0.0f);
    a.AddProperty(&fa);
    b.AddProperty(&fb);
    // A copy made through the value text would arrive as 0.12. The comparison below needs all
    // digits, so the value has to be copied as a number.
    b.CopyValuesFrom(&a);
    EXPECT_EQ(fb.GetValue(), 0.123456f) << "an object copy keeps the full value";
    kbUIntProperty nibbles(nullptr, "N", wxString(), 0, 0x2A);
    // The high and the low four bits are written as one hex digit each: 0x2A gives 2 and A.
    EXPECT_EQ(nibbles.FormatAsNibblePair(), "2-A");
}

TEST_F(PropertyKindsTest, FileNamesRelativeToTheBasePath)
{
    // The base path names a file; relative names start from its folder, /shows/main.
    const wxString base = "/shows/main/show.xml";
    kbFileProperty p(nullptr, "File", wxString(), 0, wxString());
    p.SetBasePath(&base);
    p.SetValueFromVariant(wxVariant("images/../pictures/a.bmp"));
    // In memory the name is absolute and the ".." step is resolved, which takes images out of the
    // path.
    EXPECT_EQ(p.GetValue(), "/shows/main/pictures/a.bmp");
    wxXmlNode element(wxXML_ELEMENT_NODE, "Generic");
    p.SaveToXml(&element);
    // On saving, the base folder is taken off again, so the file holds a relative name.
    EXPECT_EQ(element.GetAttribute("File"), "pictures/a.bmp");
}

TEST_F(PropertyKindsTest, MultiValueNamesAndIds)
{
    Item owner;
    kbMultiIntProperty p(&owner, "Position", wxString(), 0, objtest::Names({"x", "y"}));
    owner.AddProperty(&p);
    const wxString name = p.GetName();
    // A full name is the property's name, a dot and one sub-value name, compared with its case.
    // The bare name does not match.
    EXPECT_TRUE(p.MatchesName(name + ".x"));
    EXPECT_FALSE(p.MatchesName(name));
    EXPECT_FALSE(p.MatchesName(name.Lower() + ".x"));
    // Near misses: an empty or longer sub-value name, a missing or wrong separator, a shortened
    // property name, and an empty text.
    for (const wxString& other : {name + ".", name + ".xy", name + "x", name + "_x",
                                  name.Left(name.length() - 1) + ".x", wxString(".x"), wxString()})
    {
        EXPECT_FALSE(p.MatchesName(other)) << other;
    }
    EXPECT_EQ(owner.FindProperty(name + ".y"), &p);
    // Two sub-value names alone do not make it a multi value; it counts as one once both
    // sub-values have ids.
    EXPECT_FALSE(p.IsMultiValue());
    p.AddId(5, 0);
    p.AddId(7, 1);
    EXPECT_TRUE(p.IsMultiValue());
    EXPECT_TRUE(p.HasId(7));
    // An id that was not added is not found, also not 0.
    EXPECT_FALSE(p.HasId(0));
    EXPECT_EQ(p.GetPGPropertyById(9), nullptr);
    // This is a copy, so the "z" added to it does not reach the property.
    wxArrayString copy = p.GetSubNames();
    copy.Add("z");
    EXPECT_EQ(p.GetSubNames().size(), 2u);
    p.SetValueFromVariant(wxVariant("x=3, y=4"));
    EXPECT_EQ(p.GetValueText(), "x=3, y=4");
    // Without names the parts go by position, and an asterisk leaves its sub-value alone: x
    // becomes 10 and y keeps the 4 from the read before.
    p.SetValueFromVariant(wxVariant("10, *"));
    EXPECT_EQ(p.GetValueText(), "x=10, y=4");
}

// Properties given the same list of sub-value names share it; one that changes its own list
// changes no other's.
TEST_F(PropertyKindsTest, SharedSubNamesChangeOnlyForThePropertyThatChangesThem)
{
    Item owner;
    kbMultiIntProperty a(&owner, "Position", wxString(), 0, objtest::Names({"x", "y"}));
    kbMultiIntProperty b(&owner, "Offset", wxString(), 0, objtest::Names({"u"}));
    const kbSubNames shared(objtest::Names({"x", "y"}));

    kbSubNames first = shared;
    kbSubNames second = shared;
    // The addresses are compared, not the contents, because equal contents would not prove that
    // the list is shared.
    EXPECT_EQ(&first.Get(), &second.Get()); // one list, not a copy each
    // Writing splits the list off first: second gets its third name, while first and shared stay
    // at two.
    second.Add("z");
    EXPECT_EQ(second.size(), 3u);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(shared.size(), 2u);
    EXPECT_EQ(first.Index("y"), 1);
    EXPECT_EQ(second.Index("z"), 2);
    // Own gives write access to a list that belongs to this object alone, so the new name does not
    // show in shared.
    first.Own()[0] = "left";
    EXPECT_EQ(first[0], "left");
    EXPECT_EQ(shared[0], "x");
    // Clearing drops the names of this object only. A search in the empty list gives wxNOT_FOUND.
    first.Clear();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.Index("x"), wxNOT_FOUND);
    EXPECT_EQ(shared.size(), 2u);

    // Changing one property's names through its array leaves the other's alone.
    b.GetSubNamesArray().Add("v");
    // The array of b grows from one name to two. That a also has two is its own count, so the name
    // checks below tell the lists apart.
    EXPECT_EQ(b.GetSubCount(), 2);
    EXPECT_EQ(a.GetSubCount(), 2);
    EXPECT_TRUE(a.MatchesName(a.GetName() + ".y"));
    EXPECT_FALSE(a.MatchesName(a.GetName() + ".v"));
}

TEST_F(PropertyKindsTest, UndoThirtyStepsAndRedoWithTheirEventValues)
{
    kbUndoController undo;
    Item item;
    item.SetUndoController(&undo);
    // The property's own id, which undo sends as the value of its event.
    item.m_Id.m_Id = 77;
    objtest::Recorder r;
    item.AddReference(&r);
    for (unsigned v = 1; v <= 31; ++v)
    {
        undo.BeginUndoStep();
        // The copy has to be taken before SetValue, since it holds the value to go back to. The
        // steps thus save 0 to 30 while the property runs from 1 to 31.
        undo.AddUndoValue(&item.m_Id, item.m_Id.GetValueCopy());
        item.m_Id.SetValue(v);
    }
    // The list holds 30 steps, so the 31st pushes out the first, the one that had saved 0. Undoing
    // all the rest ends at 1.
    EXPECT_EQ(undo.GetUndoCount(), 30u);
    for (int i = 0; i < 30; ++i)
    {
        undo.Undo();
    }
    EXPECT_EQ(item.m_Id.GetValue(), 1u) << "the oldest step was dropped";
    // All 30 events come from the undo calls; the recorder was already attached during the loop,
    // and SetValue itself sent none.
    ASSERT_EQ(r.seen.size(), 30u);
    EXPECT_EQ(r.seen[0].type, kbEVT_PROPERTY_CHANGED);
    EXPECT_EQ(r.seen[0].value, 77) << "undo sends the property's id";
    undo.Undo(); // the 31st does nothing
    EXPECT_EQ(r.seen.size(), 30u);
    EXPECT_EQ(undo.GetRedoCount(), 30u);
    undo.Redo();
    // Redo brings back the step undone last, from 1 to 2, and moves it to the undo list, which was
    // empty.
    EXPECT_EQ(item.m_Id.GetValue(), 2u);
    EXPECT_EQ(r.seen.back().value, -1) << "redo sends -1";
    EXPECT_EQ(undo.GetUndoCount(), 1u);
    item.RemoveAllReferences();
}

TEST_F(PropertyKindsTest, UndoSkipsFlaggedPropertiesAndForgetsDeletedObjects)
{
    // Declared first, so that it outlives the objects, whose entries it drops when they are
    // destroyed.
    kbUndoController undo;
    auto gone = std::make_unique<Item>();
    Item kept;
    gone->SetUndoController(&undo);
    kept.SetUndoController(&undo);
    kept.m_Name.m_Flags |= kbPROP_NO_UNDO;
    undo.BeginUndoStep();
    undo.AddUndoValue(&gone->m_Id, gone->m_Id.GetValueCopy());
    undo.AddUndoValue(&kept.m_Id, kept.m_Id.GetValueCopy());
    undo.AddUndoValue(&kept.m_Name, kept.m_Name.GetValueCopy()); // released at once
    // Three values were handed in, but the flagged name is not kept, so the step holds two.
    EXPECT_EQ(undo.GetUndoList().front().size(), 2u);
    gone->m_Id.SetValue(5);
    kept.m_Id.SetValue(6);
    // Destroying the object takes its entry out of the step. An entry left behind would make the
    // undo below write to a property that no longer exists.
    gone.reset();
    EXPECT_EQ(undo.GetUndoList().front().size(), 1u);
    undo.Undo();
    EXPECT_EQ(kept.m_Id.GetValue(), 0u);
    undo.BeginUndoStep();
    undo.AddUndoValue(&kept.m_Name, kept.m_Name.GetValueCopy());
    undo.Undo(); // an empty step still moves to the redo list
    // The two are the first step and the empty one. Beginning a new step did not clear the redo
    // list, or only one would be left.
    EXPECT_EQ(undo.GetRedoCount(), 2u);
    undo.Clear();
    EXPECT_EQ(undo.GetUndoCount() + undo.GetRedoCount(), 0u);
}

// Device texts and the sort order are in Windows-1252: the euro sign and the Czech letters
// have bytes of their own there, and none in ISO-8859-1.
TEST_F(PropertyKindsTest, EightBitTextsAreWindows1252OnTheWireAndInTheSortOrder)
{
    struct Case
    {
        const char* utf8;
        std::uint8_t byte;
    };
    // One character of three or two bytes in UTF-8 becomes a single byte on the wire.
    const Case cases[] = {{"\xE2\x82\xAC", 0x80}, {"\xC5\xA0", 0x8A}, {"\xC5\xBE", 0x9E}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        const wxString label = wxString::FromUTF8(c.utf8) + " 5";
        wxPGChoices choices;
        choices.Add(label, 5);
        // Added to an object, the property gets its item number on the wire.
        Item owner;
        kbEditEnumProperty p(&owner, "Rate", wxString(), 0, choices, 0);
        owner.AddProperty(&p);
        std::uint8_t buffer[64]{};
        kbTlvStream writer = kbTlvStream::Writer(buffer);
        // The label is what goes out, not the number 5 behind it.
        p.WriteTlv(writer);
        kbTlvStream reader = kbTlvStream::Reader(writer.Written());
        ASSERT_TRUE(reader.NextItem());
        const auto data = reader.ItemData();
        // Three bytes in all: the letter in one, then the blank and the digit. UTF-8 would need
        // four or five.
        ASSERT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()),
                  (std::vector<std::uint8_t>{c.byte, ' ', '5'}));
        // The device's bytes read back as the same text.
        EXPECT_TRUE(p.CompareTlv(reader));
        // Reading must use the same code page as writing, or the first character would come back
        // as another one.
        EXPECT_EQ(kbProperty::ReadTlvText(reader, 0), label);
    }
    struct Order
    {
        const char* a;
        const char* b;
        int expected;
    };
    // 0x80 < 0x8A < 0x9E, and all above the letters of ASCII.
    const Order orders[] = {{"\xE2\x82\xAC", "\xC5\xA0", 1},
                            {"\xC5\xA0", "\xE2\x82\xAC", -1},
                            {"\xC5\xBE", "z", -1},
                            {"z", "\xC5\xBE", 1},
                            {"Dim \xC5\xA0", "Dim \xC5\xBE", 1}};
    // The first two rows tell this order from that of Unicode, where U+0160 comes before the euro
    // sign at U+20AC; by their bytes, 0x80 comes before 0x8A. A result of 1 again means that the
    // first text comes first.
    for (const Order& o : orders)
    {
        SCOPED_TRACE(std::string(o.a) + " vs " + o.b);
        const wxString a = wxString::FromUTF8(o.a);
        const wxString b = wxString::FromUTF8(o.b);
        EXPECT_EQ(CompareNatural(a, b), o.expected);
    }
}
