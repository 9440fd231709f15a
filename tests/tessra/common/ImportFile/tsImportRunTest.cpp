#include "ImportFile/tsImportRun.h"

#include <gtest/gtest.h>

#include "support/WxTest.h"
#include "tessra/common/ImportFile/ImportShow.h"

using import_test::Strings;

namespace
{
const wxString& Prefix()
{
    return tsImportRun::MatchPrefix();
}
} // namespace

TEST(tsImportRun, BuildsKeysTargetsAndPatchTexts)
{
    testing_support::EnsureWxBase();
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Spot", "Basic"), "Acme?Spot?Basic");
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Acme", "Acme"), "Acme");
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Spot", ""), "Acme?Spot?");
    EXPECT_EQ(tsImportRun::MakePatchText("U", "101", 3), "-,-,U.101");
    EXPECT_EQ(tsImportRun::MakePatchText("U", "7", 1), "U.7");

    struct Case
    {
        const char* target;
        const char* manufacturer;
        const char* name;
        const char* mode;
    };
    const Case cases[] = {
        {"Test?Spot?Standard ", "Test", "Spot", "Standard"},
        {"Generic?Dimmer?", "Generic", "Dimmer", ""},
        {"A?Mac? 250?Mode 1", "A", "Mac? 250", "Mode 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        wxString m, n, mode;
        ASSERT_TRUE(tsImportRun::SplitFixtureTarget(c.target, m, n, mode));
        EXPECT_EQ(m, c.manufacturer);
        EXPECT_EQ(n, c.name);
        EXPECT_EQ(mode, c.mode);
    }
    wxString m, n, mode;
    EXPECT_FALSE(tsImportRun::SplitFixtureTarget("plain", m, n, mode));
    EXPECT_EQ(tsImportRun::StripLeadingNonDigits("DMX 101"), "101");
    EXPECT_EQ(tsImportRun::StripTrailingNonDigits("12.5m"), "12.5");
    EXPECT_EQ(tsImportRun::StripLeadingNonDigits("none"), "");
    // The ID of a row: the number at the first digit, as LeadingNumber of the stripped text.
    for (const char* text : {"17", "  #17b", "-5", "ID 9999999999", "none", "", "3.25"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(tsImportRun::FirstNumber(text),
                  tsImportRun::LeadingNumber(tsImportRun::StripLeadingNonDigits(text)));
    }
    EXPECT_EQ(tsImportRun::FirstNumber("Unit 042/7"), 42);
}

TEST(tsImportRun, AliasesMarkKeysAndLearnOnlyChangedTargets)
{
    testing_support::EnsureWxBase();
    wxArrayString keys = Strings({"a", "b~x", "c"});
    wxArrayString targets = Strings({"", "", ""});
    // The first alias of a key counts; a tilde in a key is part of the key.
    const tsImportAliasList aliases{{"b~x", "B"}, {"a", "A"}, {"a", "second"}};
    tsImportRun::ApplyImportAliases(keys, aliases, targets);
    EXPECT_EQ(keys, Strings({Prefix() + "a", Prefix() + "b~x", "c"}));
    EXPECT_EQ(targets, Strings({"A", "B", ""}));

    tsImportAliasList learnt = aliases;
    const wxArrayString remembered = targets;
    // The user changed a, emptied b~x and matched c.
    tsImportRun::UpdateAliases(keys, Strings({"A2", "", "C"}), remembered, learnt);
    EXPECT_EQ(learnt, (tsImportAliasList{{"b~x", ""}, {"a", "A2"}, {"a", "A2"}, {"c", "C"}}));
    // Nothing changed: nothing learnt.
    tsImportAliasList same = aliases;
    tsImportRun::UpdateAliases(keys, remembered, remembered, same);
    EXPECT_EQ(same, aliases);
}
