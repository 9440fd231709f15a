/*
 * Runs tsSettings against a real settings file in a temporary folder and checks defaults, key
 * names, value ranges, colour texts and password handling. Tests write raw text under a key,
 * LoadFresh reads it into a new record, and Save followed by Read or FileText shows what is stored
 * again. The password takes a separate path through the secret store. SetUp must redirect the
 * configuration folder before it opens the store. Colour parsing and the node model names are
 * tested without a store.
 */
#include "Settings/tsSettings.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Settings/tsColourText.h"
#include "Settings/tsDefaultPaths.h"
#include "platform/ConfigStore.h"
#include "platform/SecretStore.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using testing_support::ReadFileText;
using testing_support::TempDir;
using testing_support::WriteFileText;

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // Must come before OpenConfigStore, or the store would open in the user's own
        // configuration folder. The last argument overwrites the value left by an earlier test,
        // whose temporary folder was a different one.
        setenv("XDG_CONFIG_HOME", (m_Dir.Path() + "/config").c_str(), 1);
        std::filesystem::create_directories(m_Dir.Path() + "/docs");
        std::filesystem::create_directories(m_Dir.Path() + "/program");
        m_Config = platform::OpenConfigStore(tsSettings::VendorName, tsSettings::ApplicationName);
    }

    // Starts from a new record each time, so whatever a test finds in it came from the store, the
    // secrets or the defaults and not from an earlier load.
    tsSettings LoadFresh()
    {
        tsSettings settings;
        settings.Load(*m_Config, m_Secrets, m_Paths);
        return settings;
    }

    // The stored text of a key as it lies in the settings file.
    std::string FileText()
    {
        // wxFileConfig keeps changes in memory until it is flushed, so without this the file text
        // would lag behind the last Write.
        m_Config->Flush();
        return ReadFileText(
            platform::ConfigFilePath(tsSettings::VendorName, tsSettings::ApplicationName)
                .utf8_string());
    }

    // Makes the next read come from disk instead of memory. The flush has to be explicit: the new
    // store is opened before the assignment destroys the old one, so it would otherwise read an
    // outdated file.
    void Reopen()
    {
        m_Config->Flush();
        m_Config = platform::OpenConfigStore(tsSettings::VendorName, tsSettings::ApplicationName);
    }

    // Declared first because the secret store and the default paths are built from its path.
    // m_Config stays null until SetUp opens it.
    TempDir m_Dir;
    std::unique_ptr<wxFileConfig> m_Config;
    platform::SecretStore m_Secrets{"Tessrav4", platform::SecretStore::Backend::File,
                                    m_Dir.Path() + "/secrets"};
    tsDefaultPaths m_Paths{wxString::FromUTF8(m_Dir.Path() + "/docs"),
                           wxString::FromUTF8(m_Dir.Path() + "/program")};
};

TEST_F(SettingsStoreTest, EmptyStoreGivesTheDefaults)
{
    const tsSettings s = LoadFresh();
    EXPECT_EQ(s.DefaultUniverseType, 0);
    EXPECT_TRUE(s.ArtNetHex);
    EXPECT_EQ(s.MaxToleratedSacnPriority, 150);
    EXPECT_EQ(s.UniverseControlWindow, 0);
    EXPECT_EQ(s.UniverseEnumerateStyle, 0);
    EXPECT_EQ(s.DefaultHighlightLevel, 80);
    EXPECT_EQ(s.DefaultNodeChoice, 0);
    EXPECT_EQ(s.SoftpatchGeneration, 3);
    EXPECT_EQ(s.RdmMode2, 1);
    EXPECT_EQ(s.UsedNodeBrands, 1);
    EXPECT_EQ(s.Password, "");
    // Neither folder holds a library here, yet the location is filled in: a load gives the default
    // path even when there is no file at it.
    EXPECT_EQ(s.FixtureLibraryLocation,
              wxString::FromUTF8(m_Dir.Path() + "/docs/Tessra Files/Fixture Library/fixture.txt"));
    EXPECT_EQ(s.CustomFixtureLibraryLocation, "");
    EXPECT_EQ(s.DefaultLayoutLocation, "");
    EXPECT_FALSE(s.UseDefaultLayout);
    EXPECT_EQ(s.RdmFixtureProfilesLocation, "");
    EXPECT_EQ(s.FixtureNoteLogLocation, "");
    EXPECT_TRUE(s.LogEnable);
    EXPECT_EQ(s.LogTime, 300);
    EXPECT_TRUE(s.UseLogSound);
    EXPECT_FALSE(s.IgnoreFeedbackMessages);
    EXPECT_EQ(s.NetworkInterface, "All");
    EXPECT_TRUE(s.EnableWebServer);
    EXPECT_EQ(s.DefaultWebServerPort, 8080);
    EXPECT_TRUE(s.EnableMA2Net);
    EXPECT_TRUE(s.EnableMA3Net);
    EXPECT_FALSE(s.EnablePSN);
    EXPECT_EQ(s.PSNIpAddress, "236.10.10.10");
    EXPECT_EQ(s.PSNPort, 56565);
    EXPECT_EQ(s.GridColour, "(150,150,150)");
    EXPECT_EQ(s.GridSize, 50);
    EXPECT_EQ(s.BackgroundColour440, "(0,0,0)");
    EXPECT_TRUE(s.AlwaysFade);
    EXPECT_EQ(s.ControlFadeTime, 1);
    EXPECT_TRUE(s.OnlyAllowValidPatch);
    EXPECT_FALSE(s.SaveRDMMatch);
    EXPECT_FALSE(s.UseQRRDMAddress);
    EXPECT_FALSE(s.UseQRRDMNotes);

    // SetDefaults is the same record, bar the library that only a load resolves.
    tsSettings d;
    d.SetDefaults();
    // Taken over from the loaded record, since SetDefaults alone does not search for a library and
    // the files would differ in this one line.
    d.FixtureLibraryLocation = s.FixtureLibraryLocation;
    tsSettings a = s;
    a.Save(*m_Config, m_Secrets);
    // Comparing the whole file covers every saved field at once: the second save writes over the
    // first, so a differing default would change the text. The password is not in the file and is
    // checked separately above.
    const std::string loaded = FileText();
    d.Save(*m_Config, m_Secrets);
    EXPECT_EQ(FileText(), loaded);
}

TEST_F(SettingsStoreTest, EveryKeyIsWrittenWithItsExactNameAndKind)
{
    tsSettings s = LoadFresh();
    s.Save(*m_Config, m_Secrets);
    // The added line break lets the first line of the file match as well, because each search
    // below is for a line enclosed by two breaks. That way "LogTime=300" cannot be found inside
    // "LogTime=3000".
    const std::string text = "\n" + FileText();
    // The file format escapes blanks inside key names; the keys themselves keep them.
    const char* lines[] = {
        "DefaultUniverseType=0",
        "ArtNetHex=1",
        "Max\\ Tolerated\\ sACN\\ Priority=150",
        "UniverseControlWindow=0",
        "Default\\ Highlight\\ Level=80",
        "UniverseEnumerateStyle=0",
        "CustomFixtureLibraryLocation=",
        "DefaultLayoutLocation=",
        "UseDefaultLayout=0",
        "RdmFixtureProfilesLocation=",
        "FixtureNoteLogLocation=",
        "DefaultNodeChoice=0",
        "SoftpatchGeneration=3",
        "UsedNodeBrands=1",
        "RdmMode2=1",
        "LogTime=300",
        "LogEnable=1",
        "UseLogSound=1",
        "IgnoreFeedbackMessages=0",
        "NetworkInterface=All",
        "DefaultWebServerPort=8080",
        "EnableWebServer=1",
        "EnableMA2Net=1",
        "EnableMA3Net=1",
        "EnablePSN=0",
        "PSNIpAddress=236.10.10.10",
        "PSNPort=56565",
        "BackgroundColour440=(0,0,0)",
        "GridColour=(150,150,150)",
        "GridSize=50",
        "ControlFadeTime=1",
        "AlwaysFade=1",
        "OnlyAllowValidPatch=1",
        "SaveRDMMatch=0",
        "UseQRRDMAddress=0",
        "UseQRRDMNotes=0",
    };
    for (const char* line : lines)
    {
        EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                 << text;
    }
    // The leading break matters here, as "FixtureLibraryLocation=" is also the tail of the custom
    // library's key. Only the start of the path is compared.
    EXPECT_NE(text.find("\nFixtureLibraryLocation=" + m_Dir.Path()), std::string::npos);
    EXPECT_EQ(text.find("Password"), std::string::npos);

    // Reads the keys back from disk, which shows that the escaped blanks turn into plain ones
    // again.
    Reopen();
    EXPECT_TRUE(m_Config->HasEntry("Max Tolerated sACN Priority"));
    EXPECT_TRUE(m_Config->HasEntry("Default Highlight Level"));
}

// One stored text with the value it must load as and the text a save must then write, so that a
// corrected value also replaces the odd one in the store.
struct OddValue
{
    const char* key;
    const char* stored;
    // Reads the setting under test as an int, which lets number and flag settings share one table.
    std::function<int(const tsSettings&)> field;
    int loaded;
    const char* saved;
};

TEST_F(SettingsStoreTest, OddStoredValuesAreBroughtIntoRange)
{
    // These wrap a pointer to member in a function that reads it from the given record. The flag
    // version maps true to 1 and false to 0 to fit the loaded column.
    auto number = [](tsAtomicSetting<int> tsSettings::*f)
    { return [f](const tsSettings& s) { return (s.*f).Get(); }; };
    auto flag = [](tsAtomicSetting<bool> tsSettings::*f)
    { return [f](const tsSettings& s) { return (s.*f).Get() ? 1 : 0; }; };
    // Out-of-range values are handled in two ways. Ranges such as the priority move to the nearest
    // limit, so 0 becomes 1 and 201 becomes 200, and a number too large for a 32-bit int,
    // 99999999999, still ends at the upper limit of 1000. Choices such as the node model go to a
    // fixed value instead, so 17 becomes 0 and not 16. Text that is no number gives the default,
    // 300 for "abc". A flag is true for any nonzero number shown here.
    const OddValue cases[] = {
        {"DefaultNodeChoice", "17", number(&tsSettings::DefaultNodeChoice), 0, "0"},
        {"DefaultNodeChoice", "16", number(&tsSettings::DefaultNodeChoice), 16, "16"},
        {"DefaultNodeChoice", "-1", number(&tsSettings::DefaultNodeChoice), 0, "0"},
        {"SoftpatchGeneration", "2", number(&tsSettings::SoftpatchGeneration), 2, "2"},
        {"SoftpatchGeneration", "5", number(&tsSettings::SoftpatchGeneration), 2, "2"},
        {"SoftpatchGeneration", "3", number(&tsSettings::SoftpatchGeneration), 3, "3"},
        {"ArtNetHex", "7", flag(&tsSettings::ArtNetHex), 1, "1"},
        {"ArtNetHex", "0", flag(&tsSettings::ArtNetHex), 0, "0"},
        {"UsedNodeBrands", "6", number(&tsSettings::UsedNodeBrands), 6, "6"},
        {"UsedNodeBrands", "0", number(&tsSettings::UsedNodeBrands), 0, "0"},
        {"UsedNodeBrands", "15", number(&tsSettings::UsedNodeBrands), 7, "7"},
        {"Max Tolerated sACN Priority", "0", number(&tsSettings::MaxToleratedSacnPriority), 1, "1"},
        {"Max Tolerated sACN Priority", "201", number(&tsSettings::MaxToleratedSacnPriority), 200,
         "200"},
        {"Default Highlight Level", "101", number(&tsSettings::DefaultHighlightLevel), 100, "100"},
        {"DefaultUniverseType", "3", number(&tsSettings::DefaultUniverseType), 0, "0"},
        {"DefaultUniverseType", "2", number(&tsSettings::DefaultUniverseType), 2, "2"},
        {"UniverseControlWindow", "-4", number(&tsSettings::UniverseControlWindow), 0, "0"},
        {"UniverseEnumerateStyle", "2", number(&tsSettings::UniverseEnumerateStyle), 0, "0"},
        {"RdmMode2", "3", number(&tsSettings::RdmMode2), 1, "1"},
        {"RdmMode2", "0", number(&tsSettings::RdmMode2), 0, "0"},
        {"LogTime", "9", number(&tsSettings::LogTime), 10, "10"},
        {"LogTime", "99999999999", number(&tsSettings::LogTime), 1000, "1000"},
        {"LogTime", "abc", number(&tsSettings::LogTime), 300, "300"},
        {"DefaultWebServerPort", "0", number(&tsSettings::DefaultWebServerPort), 1, "1"},
        {"PSNPort", "65535", number(&tsSettings::PSNPort), 64000, "64000"},
        {"GridSize", "5", number(&tsSettings::GridSize), 10, "10"},
        {"ControlFadeTime", "601", number(&tsSettings::ControlFadeTime), 600, "600"},
        {"ControlFadeTime", "-1", number(&tsSettings::ControlFadeTime), 0, "0"},
        {"EnablePSN", "2", flag(&tsSettings::EnablePSN), 1, "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Several rows share a key and each save writes all the others, so the store is emptied to
        // leave just the one value under test.
        m_Config->DeleteAll();
        // Written as text, the way it would stand in the file, so that letters and oversized
        // numbers can be stored too.
        m_Config->Write(c.key, wxString(c.stored));
        tsSettings s = LoadFresh();
        EXPECT_EQ(c.field(s), c.loaded);
        s.Save(*m_Config, m_Secrets);
        // The fallback "missing" tells a key that was not written from one that was written with
        // the wrong value.
        EXPECT_EQ(m_Config->Read(c.key, "missing"), c.saved);
    }
}

TEST_F(SettingsStoreTest, ColourTextsRoundTrip)
{
    m_Config->Write("GridColour", wxString("(10,20,30)"));
    m_Config->Write("BackgroundColour440", wxString("(255,0,128)"));
    tsSettings s = LoadFresh();
    EXPECT_EQ(s.GridColour, "(10,20,30)");
    const wxColour grid = tsColourText::ToColour(s.GridColour);
    // The text holds no alpha, so the colour has to come out fully opaque.
    EXPECT_EQ(grid, wxColour(10, 20, 30, 255));
    // The dialog paints the swatch, then stores what it shows.
    s.GridColour = tsColourText::FromColour(grid);
    s.Save(*m_Config, m_Secrets);
    // Reopening shows that the commas and brackets survive the file format and not just the copy
    // in memory.
    Reopen();
    EXPECT_EQ(m_Config->Read("GridColour", ""), "(10,20,30)");
    EXPECT_EQ(m_Config->Read("BackgroundColour440", ""), "(255,0,128)");
}

TEST(ColourText, ParsesLenientlyAndFormatsCanonically)
{
    // Parsing accepts any text. In "(300,-5,x)" the 300 is limited to 255, the -5 to 0, and the x
    // counts as 0. With four numbers the last one becomes the third component, so "(1,2,3,4)"
    // gives 1, 2, 4. A missing closing bracket does no harm, and text without numbers gives black.
    const struct
    {
        const char* text;
        tsColourText::Rgb rgb;
    } cases[] = {
        {"(150,150,150)", {150, 150, 150}},
        {"(0,0,0)", {0, 0, 0}},
        {"( 7,8 ,9)", {7, 8, 9}},
        {"(300,-5,x)", {255, 0, 0}},
        {"(1,2,3,4)", {1, 2, 4}},
        {"garbage", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"(12,34,56", {12, 34, 56}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tsColourText::Parse(c.text), c.rgb);
        // Normalising may change the text but not the colour, so parsing its result must give the
        // same three numbers.
        EXPECT_EQ(tsColourText::Parse(tsColourText::Normalise(c.text)), c.rgb);
    }
    EXPECT_EQ(tsColourText::Format({10, 20, 30}), "(10,20,30)");
    EXPECT_EQ(tsColourText::ToColour("(1,2,3)").Alpha(), 255);
}

TEST_F(SettingsStoreTest, PasswordStaysOutOfTheSettingsFile)
{
    // Contains a blank and a letter outside ASCII, so the test also covers the conversion to UTF-8
    // and back.
    const wxString password = wxString::FromUTF8("n0de p\xC3\xA4ss");
    tsSettings s = LoadFresh();
    s.Password = password;
    s.Save(*m_Config, m_Secrets);
    const std::string text = FileText();
    // Looks for the plain ASCII start of the password, which would be found even if the file
    // format escaped the rest.
    EXPECT_EQ(text.find("n0de"), std::string::npos) << text;
    EXPECT_EQ(text.find("Password"), std::string::npos) << text;
    // The secret store holds the password as UTF-8 bytes, hence the comparison with utf8_string.
    EXPECT_EQ(m_Secrets.Load(tsSettings::PasswordSecretKey), password.utf8_string());

    Reopen();
    // The file has just been shown to hold no password, so this value can only come from the
    // secret store.
    EXPECT_EQ(LoadFresh().Password, password);

    // Clearing the password removes it from the secret store as well.
    s.Password.clear();
    s.Save(*m_Config, m_Secrets);
    // The entry must be gone, not merely empty, which is why the test asks for has_value instead
    // of comparing the text.
    EXPECT_FALSE(m_Secrets.Load(tsSettings::PasswordSecretKey).has_value());
    EXPECT_EQ(LoadFresh().Password, "");
}

TEST_F(SettingsStoreTest, PasswordLeftInAnOlderFileMovesToTheSecretStore)
{
    // Puts the password under a plain key in the settings file while the secret store is still
    // empty, so the load has to take it from there.
    m_Config->Write("Password", wxString("legacy1"));
    tsSettings s = LoadFresh();
    EXPECT_EQ(s.Password, "legacy1");
    // The save does the move: it writes the password to the secret store and removes the plain
    // key. The last load then finds it without the file.
    s.Save(*m_Config, m_Secrets);
    EXPECT_EQ(FileText().find("legacy1"), std::string::npos);
    EXPECT_EQ(m_Secrets.Load(tsSettings::PasswordSecretKey), std::string("legacy1"));
    EXPECT_EQ(LoadFresh().Password, "legacy1");
}

TEST_F(SettingsStoreTest, TextsAreTakenAsWritten)
{
    // wxConfig can replace $HOME with the environment variable when it reads a text. A path may
    // contain such characters, so the load must hand them back unchanged.
    m_Config->Write("DefaultLayoutLocation", wxString("/shows/$HOME/a b.tsl"));
    m_Config->Write("NetworkInterface", wxString("eth1"));
    m_Config->Write("PSNIpAddress", wxString("236.1.2.3"));
    const tsSettings s = LoadFresh();
    EXPECT_EQ(s.DefaultLayoutLocation, "/shows/$HOME/a b.tsl");
    EXPECT_EQ(s.NetworkInterface, "eth1");
    EXPECT_EQ(s.PSNIpAddress, "236.1.2.3");
}

TEST_F(SettingsStoreTest, QrNotesFlagKeepsItsValueWhenTheKeyIsMissing)
{
    tsSettings s;
    // Both flags start as true and the store is empty, which shows the difference: the notes flag
    // uses its current value as the fallback, while the address flag falls back to false.
    s.UseQRRDMNotes = true;
    s.UseQRRDMAddress = true;
    s.LoadFixtureSettings(*m_Config);
    EXPECT_TRUE(s.UseQRRDMNotes);
    EXPECT_FALSE(s.UseQRRDMAddress);
}

TEST_F(SettingsStoreTest, CustomLibraryThatIsNoFileLoadsEmpty)
{
    const std::string custom = m_Dir.File("custom.txt");
    ASSERT_TRUE(WriteFileText(custom, "x"));
    m_Config->Write("CustomFixtureLibraryLocation", wxString::FromUTF8(custom));
    EXPECT_EQ(LoadFresh().CustomFixtureLibraryLocation, wxString::FromUTF8(custom));

    // The key still holds the old path, so only the missing file can make the next load return an
    // empty location.
    std::filesystem::remove(custom);
    tsSettings s = LoadFresh();
    EXPECT_EQ(s.CustomFixtureLibraryLocation, "");
    s.SavePathSettings(*m_Config);
    // The save writes the empty text over the old path. The key is still there, as "missing" would
    // come back otherwise.
    EXPECT_EQ(m_Config->Read("CustomFixtureLibraryLocation", "missing"), "");

    // A folder is not a library file either.
    m_Config->Write("CustomFixtureLibraryLocation", wxString::FromUTF8(m_Dir.Path()));
    EXPECT_EQ(LoadFresh().CustomFixtureLibraryLocation, "");
}

TEST(NodeModels, ListHasSeventeenEntries)
{
    EXPECT_EQ(tsSettings::NodeModelName(0), "VEK Tessra Wrenlet");
    // Index 16 is the last entry, matching the highest DefaultNodeChoice that a load accepts. One
    // step beyond either end gives an empty name instead of reading outside the list.
    EXPECT_EQ(tsSettings::NodeModelName(16), "VEK PlayVault Orla");
    EXPECT_EQ(tsSettings::NodeModelName(17), "");
    EXPECT_EQ(tsSettings::NodeModelName(-1), "");
}
} // namespace
