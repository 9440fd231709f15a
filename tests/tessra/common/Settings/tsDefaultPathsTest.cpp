/*
 * Builds throwaway documents and program folders and checks which fixture library path
 * tsDefaultPaths settles on. A stored location that exists wins, then a library already in
 * documents, then a copy of the one beside the program. When none of these exists the documents
 * path is still returned, without a file behind it. One test runs the same choice through
 * tsSettings::Load and SavePathSettings, and the last one tries the file check alone.
 */
#include "Settings/tsDefaultPaths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "platform/SecretStore.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using testing_support::ReadFileText;
using testing_support::TempDir;
using testing_support::WriteFileText;
namespace fs = std::filesystem;

class DefaultPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        fs::create_directories(m_Docs);
        fs::create_directories(m_Program);
    }

    // Returns void because the ASSERT macros leave a function with a plain return.
    void PutProgramLibrary()
    {
        // One call makes both the library folder and Sub, so each file written below already has
        // its parent folder.
        fs::create_directories(m_Program + "/Fixture Library/Sub");
        ASSERT_TRUE(WriteFileText(m_Program + "/Fixture Library/fixture.txt", "program lib"));
        ASSERT_TRUE(WriteFileText(m_Program + "/Fixture Library/.hidden", "h"));
        ASSERT_TRUE(WriteFileText(m_Program + "/Fixture Library/params.txt", "p"));
        ASSERT_TRUE(WriteFileText(m_Program + "/Fixture Library/Sub/deep.txt", "d"));
    }

    std::string DefaultFolder() const { return m_Docs + "/Tessra Files/Fixture Library"; }
    wxString DefaultLocation() const
    {
        return wxString::FromUTF8(DefaultFolder() + "/fixture.txt");
    }

    // Members initialise in the order they are declared, so m_Dir must stay first: the two paths
    // are built from it, and m_Paths from them. m_Paths is therefore constructed before SetUp has
    // created either folder.
    TempDir m_Dir;
    std::string m_Docs = m_Dir.Path() + "/docs";
    std::string m_Program = m_Dir.Path() + "/program";
    tsDefaultPaths m_Paths{wxString::FromUTF8(m_Docs), wxString::FromUTF8(m_Program)};
};

TEST_F(DefaultPathsTest, LibraryBesideTheProgramIsCopiedIntoDocuments)
{
    PutProgramLibrary();
    // This file lies in the documents root, not in the library folder, so documents must still
    // count as having no library and the copy must go ahead.
    ASSERT_TRUE(WriteFileText(m_Docs + "/stale.txt", "not a library"));
    EXPECT_EQ(m_Paths.ResolveFixtureLibraryLocation(""), DefaultLocation());
    EXPECT_EQ(ReadFileText(DefaultFolder() + "/fixture.txt"), "program lib");
    EXPECT_EQ(ReadFileText(DefaultFolder() + "/.hidden"), "h");
    EXPECT_EQ(ReadFileText(DefaultFolder() + "/params.txt"), "p");
    EXPECT_FALSE(fs::exists(DefaultFolder() + "/Sub")) << "subfolders stay behind";
}

TEST_F(DefaultPathsTest, MissingStoredLocationFallsBackToTheDefault)
{
    const struct
    {
        const char* name;
        bool programLibrary;
        bool documentsLibrary;
        bool storedExists;
        bool expectStored;
        const char* documentsText; // library text in documents afterwards, "" when none
    } cases[] = {
        {"nothing anywhere", false, false, false, false, ""},
        {"stored location exists", true, true, true, true, "docs lib"},
        {"documents library wins over the program's", true, true, false, false, "docs lib"},
        {"documents library alone", false, true, false, false, "docs lib"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps a library copied or written by one case from deciding
        // the next.
        TempDir dir;
        const std::string docs = dir.Path() + "/docs";
        const std::string program = dir.Path() + "/program";
        const std::string folder = docs + "/Tessra Files/Fixture Library";
        // Only documents is created here. The program folder appears just in the cases that put a
        // library in it, so the others also cover a program path that does not exist.
        fs::create_directories(docs);
        if (c.programLibrary)
        {
            fs::create_directories(program + "/Fixture Library");
            ASSERT_TRUE(WriteFileText(program + "/Fixture Library/fixture.txt", "program lib"));
        }
        if (c.documentsLibrary)
        {
            fs::create_directories(folder);
            ASSERT_TRUE(WriteFileText(folder + "/fixture.txt", "docs lib"));
        }
        const std::string stored = dir.File("elsewhere/fixture.txt");
        if (c.storedExists)
        {
            fs::create_directories(dir.File("elsewhere"));
            ASSERT_TRUE(WriteFileText(stored, "stored lib"));
        }
        const tsDefaultPaths paths(wxString::FromUTF8(docs), wxString::FromUTF8(program));
        const wxString result = paths.ResolveFixtureLibraryLocation(wxString::FromUTF8(stored));
        // For "documents library wins over the program's" the stored file is absent, so the
        // documents path is expected, and the text check below must find "docs lib", not "program
        // lib": an existing library is not overwritten by the copy.
        EXPECT_EQ(result, c.expectStored ? wxString::FromUTF8(stored)
                                         : wxString::FromUTF8(folder + "/fixture.txt"));
        // A returned path does not promise a file: with no library to copy, none may be created.
        if (c.documentsText[0] == '\0')
        {
            EXPECT_FALSE(fs::exists(folder + "/fixture.txt"));
        }
        else
        {
            EXPECT_EQ(ReadFileText(folder + "/fixture.txt"), c.documentsText);
        }
    }
}

TEST_F(DefaultPathsTest, LoadResolvesTheLibraryAndTheNextSaveStoresIt)
{
    PutProgramLibrary();
    wxFileConfig config("Tessrav4", "VEK lighting", wxString::FromUTF8(m_Dir.File("t.conf")), "",
                        wxCONFIG_USE_LOCAL_FILE);
    // The folder "gone" is not created, so the stored location fails the existence test and Load
    // has to fall back to copying the program's library.
    config.Write("FixtureLibraryLocation", wxString::FromUTF8(m_Dir.File("gone/fixture.txt")));
    platform::SecretStore secrets("Tessrav4", platform::SecretStore::Backend::File,
                                  m_Dir.File("secrets"));
    tsSettings s;
    s.Load(config, secrets, m_Paths);
    EXPECT_EQ(s.FixtureLibraryLocation, DefaultLocation());
    EXPECT_TRUE(fs::exists(DefaultFolder() + "/fixture.txt"));
    s.SavePathSettings(config);
    EXPECT_EQ(config.Read("FixtureLibraryLocation", ""), DefaultLocation());
}

TEST(DefaultPaths, ExistingFileTestNormalisesAndRefusesFolders)
{
    testing_support::EnsureWxBase();
    TempDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("a.txt"), "a"));
    fs::create_directories(dir.File("sub"));
    EXPECT_TRUE(tsDefaultPaths::NamesExistingFile(wxString::FromUTF8(dir.File("a.txt"))));
    // The path passes through an existing subfolder and back, so it names the same a.txt.
    EXPECT_TRUE(tsDefaultPaths::NamesExistingFile(wxString::FromUTF8(dir.File("sub/../a.txt"))));
    // The folder exists, so a bare existence test would wrongly accept it.
    EXPECT_FALSE(tsDefaultPaths::NamesExistingFile(wxString::FromUTF8(dir.File("sub"))));
    EXPECT_FALSE(tsDefaultPaths::NamesExistingFile(wxString::FromUTF8(dir.File("b.txt"))));
    EXPECT_FALSE(tsDefaultPaths::NamesExistingFile(""));
}
} // namespace
