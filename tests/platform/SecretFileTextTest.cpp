// The secrets file's text: what a line must hold to count, and keys that no line could carry.
#include "platform/SecretFileText.h"
#include "platform/SecretStore.h"

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/TestPaths.h"

namespace
{
using Entries = std::map<std::string, std::string>;

TEST(SecretFileText, LinesThatCountAndLinesThatDoNot)
{
    struct Case
    {
        const char* name;
        std::string text;
        Entries entries;
    } cases[] = {
        {"one line", "Password\t616263\n", {{"Password", "abc"}}},
        {"no line break at the end", "k\t00ff", {{"k", std::string("\0\xFF", 2)}}},
        {"CR LF from another editor", "a\t31\r\nb\t32\r\n", {{"a", "1"}, {"b", "2"}}},
        {"empty secret", "k\t\n", {{"k", ""}}},
        {"no tab", "Password616263\n", {}},
        {"empty key", "\t616263\n", {}},
        {"odd hex", "k\t616\n", {}},
        {"upper-case hex", "k\t6A\n", {}},
        {"not hex", "k\tzz\n", {}},
        {"later line wins", "k\t31\nk\t32\n", {{"k", "2"}}},
        {"a tab in the secret part", "k\t31\t32\n", {}},
        {"a CR inside the key", "k\re\t31\nb\t32\n", {{"b", "2"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::secretfile::Parse(c.text), c.entries);
        EXPECT_EQ(platform::secretfile::Parse(platform::secretfile::Format(c.entries)), c.entries);
    }
    EXPECT_EQ(platform::secretfile::Format({{"a\tb", "x"}, {"c\nd", "y"}, {"", "z"}, {"k", "\n"}}),
              "k\t0a\n");
}

// A key with a line break would come back as another key holding the secret.
TEST(SecretFileText, StoreRefusesKeysALineCannotCarry)
{
    testing_support::TempDir dir;
    platform::SecretStore store("Tessrav4", platform::SecretStore::Backend::File,
                                dir.Path() + "/secrets");
    EXPECT_FALSE(store.Store("Node\nPassword", "secret"));
    EXPECT_FALSE(store.Store("Node\tPassword", "secret"));
    EXPECT_FALSE(store.Store("", "secret"));
    EXPECT_EQ(store.Load("Password"), std::nullopt);
    EXPECT_TRUE(store.Store("NodePassword", "line\nbreak\tand tab"));
    EXPECT_EQ(store.Load("NodePassword"), "line\nbreak\tand tab");
    // A file saved with CR LF line ends still gives its secrets.
    {
        std::ofstream out(store.FilePath(), std::ios::binary | std::ios::trunc);
        out << "NodePassword\t616263\r\n";
    }
    EXPECT_EQ(store.Load("NodePassword"), "abc");
}
} // namespace
