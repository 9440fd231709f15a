/*
 * Checks where settings and secrets land on disk, who may read them and what a reader of the raw
 * bytes would find. The fixture points the configuration root at a scratch folder before each test
 * body, so the stores work on real files that the tests open again with plain file calls. Secrets
 * are checked twice, through Load and in the file itself, because a correct round trip says
 * nothing about how the value was written. The locator test stands outside the fixture and changes
 * process-wide state, so it puts back the working directory and removes its variables at the end.
 */
#include "platform/ConfigStore.h"
#include "platform/ResourceLocator.h"
#include "platform/SecretStore.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using testing_support::ReadFileText;
using testing_support::TempDir;

class StoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // The last argument 1 replaces a value inherited from the shell; without it the tests
        // would write into the real settings folder of whoever runs them.
        setenv("XDG_CONFIG_HOME", m_Dir.Path().c_str(), 1);
    }
    TempDir m_Dir;
};

TEST_F(StoresTest, ConfigStoreLivesUnderVendorAndApplication)
{
    EXPECT_EQ(platform::ConfigFilePath("VEK lighting", "Tessrav4"),
              wxString(m_Dir.Path() + "/VEK lighting/Tessrav4.conf"));
    {
        auto config = platform::OpenConfigStore("VEK lighting", "Tessrav4");
        config->Write("Default Universe", 7L);
        config->Write("LastShow", wxString("/shows/a b.tsl"));
        // Flush puts the entries on disk, so the second store opened below has a file to read them
        // from.
        config->Flush();
    }
    auto again = platform::OpenConfigStore("VEK lighting", "Tessrav4");
    // The fallback 0 differs from the 7 written, so a missing entry fails here instead of passing
    // by chance.
    EXPECT_EQ(again->ReadLong("Default Universe", 0), 7);
    EXPECT_EQ(again->Read("LastShow", ""), "/shows/a b.tsl");
    struct stat st{};
    ASSERT_EQ(::stat((m_Dir.Path() + "/VEK lighting/Tessrav4.conf").c_str(), &st), 0);
    // The mask keeps only the group and other bits: mode 0600 gives 0, while 0644 would give 0044
    // and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "settings are private to the user";
}

TEST_F(StoresTest, SecretNeverReachesTheSettingsFile)
{
    const std::string secret = "s3cr\xC3\xA9t pass";
    {
        auto config = platform::OpenConfigStore("VEK lighting", "Tessrav4");
        config->Write("Default Universe", 1L);
        platform::SecretStore store("Tessrav4", platform::SecretStore::Backend::File,
                                    m_Dir.Path() + "/secrets");
        ASSERT_TRUE(store.Store("NodePassword", secret));
        config->Flush();
    }
    // A second store on the same folder must find the secret, so it has to come from the file and
    // not from the first object.
    platform::SecretStore store("Tessrav4", platform::SecretStore::Backend::File,
                                m_Dir.Path() + "/secrets");
    EXPECT_EQ(store.Load("NodePassword"), secret);
    EXPECT_EQ(store.Load("Other"), std::nullopt);

    const std::string settings = ReadFileText(m_Dir.Path() + "/VEK lighting/Tessrav4.conf");
    // Only the ASCII start of the secret is searched for, so the check holds even if the accented
    // letter were escaped or recoded.
    EXPECT_EQ(settings.find("s3cr"), std::string::npos);
    const std::string file = ReadFileText(store.FilePath());
    EXPECT_EQ(file.find("s3cr"), std::string::npos) << "not stored as plain text either";
    struct stat st{};
    ASSERT_EQ(::stat(store.FilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_TRUE(store.Remove("NodePassword"));
    EXPECT_EQ(store.Load("NodePassword"), std::nullopt);
}

// The file is sealed with a key of its own in another folder: the file alone reveals
// nothing, and a file of the earlier hex form is still read, then sealed at the next write.
TEST_F(StoresTest, SecretFileIsEncryptedWithAKeyKeptApart)
{
    const std::string dir = m_Dir.Path() + "/data";
    const std::string keys = m_Dir.Path() + "/keys";
    platform::SecretStore store("Tessrav4", platform::SecretStore::Backend::File, dir, keys);
    ASSERT_TRUE(store.Store("NodePassword", "abc"));
    EXPECT_EQ(store.KeyPath(), keys + "/secrets.key");
    struct stat st{};
    ASSERT_EQ(::stat(store.KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string sealed = ReadFileText(store.FilePath());
    EXPECT_EQ(sealed.find("NodePassword"), std::string::npos);
    EXPECT_EQ(sealed.find("616263"), std::string::npos) << "no hex of the secret";

    // Copied to another machine without its key: nothing.
    platform::SecretStore copied("Tessrav4", platform::SecretStore::Backend::File, dir,
                                 m_Dir.Path() + "/other-keys");
    // Same data folder, different key folder: the sealed file is found but cannot be opened.
    EXPECT_EQ(copied.Load("NodePassword"), std::nullopt);
    // The failed read through the other store must leave both file and key usable for the first
    // one.
    EXPECT_EQ(store.Load("NodePassword"), "abc");

    // A tampered file gives nothing rather than garbage.
    std::string bent = sealed;
    // Flips the lowest bit of the last byte. The length stays the same, so the damage has to be
    // noticed from the content.
    bent[bent.size() - 1] = static_cast<char>(bent[bent.size() - 1] ^ 1);
    testing_support::WriteFileText(store.FilePath(), bent);
    EXPECT_EQ(store.Load("NodePassword"), std::nullopt);

    // The bytes 61 62 63 are "abc" in hex, after the key and a tab.
    testing_support::WriteFileText(store.FilePath(), "NodePassword\t616263\n");
    EXPECT_EQ(store.Load("NodePassword"), "abc");
    // Storing an unrelated key rewrites the whole file, so the old entry is carried over and its
    // hex text disappears.
    ASSERT_TRUE(store.Store("Other", "x"));
    EXPECT_EQ(ReadFileText(store.FilePath()).find("616263"), std::string::npos);
    EXPECT_EQ(store.Load("NodePassword"), "abc");
}

TEST_F(StoresTest, SecretStoreWithoutSessionBusUsesTheFile)
{
    // With no bus address, Automatic has to settle on the file in the folder given below.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    platform::SecretStore store("Tessrav4", platform::SecretStore::Backend::Automatic,
                                m_Dir.Path() + "/s");
    EXPECT_FALSE(store.UsesSecretService());
    EXPECT_TRUE(store.Store("k", "v"));
    EXPECT_EQ(store.Load("k"), "v");
}

TEST(ResourceLocator, FindsFilesBesideTheExecutableNotTheWorkingDirectoryNorTheEnvironment)
{
    // Names once honoured for tests: set, they must not move what a program loads.
    setenv("TESSRA_RESOURCE_DIR", "/tmp", 1);
    setenv("TESSRA_WEB_DIR", "/tmp", 1);
    const std::string exeDir = platform::ExecutableDir();
    // The link /proc/self/exe names the running program, which gives an answer independent of the
    // code under test.
    EXPECT_EQ(exeDir, std::filesystem::canonical("/proc/self/exe").parent_path().string());
    const auto cwd = std::filesystem::current_path();
    // From the root folder, a lookup relative to the working directory would give /Resources and
    // fail.
    std::filesystem::current_path("/");
    EXPECT_EQ(platform::ResourceDir(), exeDir + "/Resources");
    EXPECT_EQ(platform::WebDir(), exeDir + "/Web");
    EXPECT_EQ(platform::HelperProgram("Quillbook"), exeDir + "/Quillbook");
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_directory(platform::ResourceDir()))
        << "the build copies Resources beside the programs";
    unsetenv("TESSRA_RESOURCE_DIR");
    unsetenv("TESSRA_WEB_DIR");
}
} // namespace
