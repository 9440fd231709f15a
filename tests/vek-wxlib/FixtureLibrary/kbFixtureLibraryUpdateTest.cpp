/*
 * Runs the library's download, version check and missing-library offer against a local HTTPS
 * server and compares the library folder before and after. The fixture serves a good archive and
 * half of it, points TMPDIR at an empty folder so leftovers show up, and trusts only the test
 * server's certificate. Addresses and the certificate file reach the library through SetEndpoints,
 * which a test has to call again after each change to m_Endpoints. Questions to the user are
 * answered by the scripted sink, whose record also shows what was asked and how often.
 */
#include "FixtureLibrary/kbFixtureLibrary.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stdpaths.h>

#include "support/HttpsTestServer.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::ReadFileText;
using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

// Maps each relative path to its content, with a marker for folders. Comparing two snapshots
// therefore finds changed, missing and extra files alike, including a backup left behind.
Snapshot Files(const std::string& folder)
{
    Snapshot out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
    {
        out[fs::relative(e.path(), folder).string()] =
            e.is_regular_file() ? ReadFileText(e.path().string()) : "<dir>";
    }
    return out;
}

// Entries come in threes: a kind, the name in the archive and the content. They are passed in
// single quotes on a shell command line, so none may contain a single quote. If the script fails,
// the result is empty.
std::string Zip(const std::string& out, const std::vector<std::string>& entries)
{
    std::string command =
        "python3 '" + testing_support::SourceDir() + "/tests/vek-wxlib/FixtureLibrary/make_zip.py' '" +
        out + "'";
    for (const auto& e : entries)
    {
        command += " '" + e + "'";
    }
    return std::system(command.c_str()) == 0 ? ReadFileText(out) : std::string();
}

// Sets a variable for its lifetime.
class EnvGuard
{
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the guard; the callers
    // pass literals. The old value is copied before setenv, which may invalidate what getenv
    // returned.
    EnvGuard(const char* name, const std::string& value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        m_Old = m_Had ? old : "";
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        // A variable that was unset is removed again, which is not the same as setting it to an
        // empty string.
        if (m_Had)
        {
            ::setenv(m_Name, m_Old.c_str(), 1);
        }
        else
        {
            ::unsetenv(m_Name);
        }
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

const char* const kTest = "macro = \"Strobe\"\nstep = release, all\n";
const char* const kParameters = "basic = \"Intensity\"\n";

class kbFixtureLibraryUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // A skip in SetUp also keeps the test body from running, so no test meets a server that
        // did not start.
        if (!m_Server.Ok())
        {
            GTEST_SKIP() << "no openssl or python3 for the test server";
        }
        // Set only now, after the members made their own temporary folders, so m_Tmp holds just
        // what the library puts there.
        m_TmpVariable = std::make_unique<EnvGuard>("TMPDIR", m_Tmp.Path());
        fs::create_directories(Library(""));
        ASSERT_TRUE(WriteFileText(Library("fixture.txt"), "manufacturer = \"Old\"\n"));
        ASSERT_TRUE(WriteFileText(Library("LibVersion.txt"), "12\n"));
        m_Library.SetLibraryPath(Library("fixture.txt"));
        const std::string zip = Zip(m_Dir.File("lib.zip"),
                                    {"text", "Fixture Library/fixture.txt",
                                     "#include = \"Acme.txt\"\n", "text",
                                     "Fixture Library/Acme.txt",
                                     "manufacturer = \"Acme\"\nfixture = \"Par\", \"Std\"\n",
                                     "text", "Fixture Library/LibVersion.txt", "13\n",
                                     "text", "Fixture Library/test.txt", kTest, "text",
                                     "Fixture Library/parameter.txt", kParameters});
        ASSERT_FALSE(zip.empty());
        ASSERT_TRUE(WriteFileText(m_Server.Folder() + "/lib.zip", zip));
        // Served as a complete file, so the transfer succeeds and the damage shows only when the
        // archive is read.
        ASSERT_TRUE(WriteFileText(m_Server.Folder() + "/half.zip", zip.substr(0, zip.size() / 2)));
        m_Endpoints.caFile = m_Server.Ca();
    }
    std::string Library(const std::string& name) const { return m_Dir.File("lib/" + name); }
    std::vector<wxString> Captions() const
    {
        std::vector<wxString> out;
        for (const auto& r : m_Sink.Shown())
        {
            out.push_back(r.caption);
        }
        return out;
    }

    // The order matters at the end: m_TmpVariable is declared after m_Tmp, so TMPDIR is restored
    // before the folder it names goes away.
    testing_support::HttpsTestServer m_Server;
    TempDir m_Dir;
    TempDir m_Tmp;
    std::unique_ptr<EnvGuard> m_TmpVariable;
    testing_support::ScriptedMessageSink m_Sink;
    kbFixtureLibrary::Endpoints m_Endpoints;
    kbFixtureLibrary m_Library;
};

TEST_F(kbFixtureLibraryUpdate, ArchiveLandsFlatInTheLibraryAndIsReloaded)
{
    m_Endpoints.archive = m_Server.Url("lib.zip");
    m_Library.SetEndpoints(m_Endpoints);
    EXPECT_EQ(m_Library.UpdateFixtureLibrary(nullptr, nullptr, m_Server.Url("lib.zip"), false, false),
              kbFixtureLibrary::UpdateOk);
    // The archive's "Fixture Library/" folder is stripped from the names, and the old fixture.txt
    // is replaced. An exact match also means that no extra file is left in the folder.
    EXPECT_EQ(Files(Library("")),
              (Snapshot{{"fixture.txt", "#include = \"Acme.txt\"\n"},
                        {"Acme.txt", "manufacturer = \"Acme\"\nfixture = \"Par\", \"Std\"\n"},
                        {"LibVersion.txt", "13\n"},
                        {"test.txt", kTest},
                        {"parameter.txt", kParameters}}));
    // The overwrite warning comes first and the closing message second. No answer is scripted, so
    // the sink's default accepts the warning.
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Warning!", "Update Fixture Library"}));
    // Found without a call to Reload here, so the update itself made the library read the new
    // files.
    EXPECT_NE(m_Library.FindFixture("Acme", "Par", "Std"), nullptr);
    EXPECT_TRUE(Files(m_Tmp.Path()).empty());
}

TEST_F(kbFixtureLibraryUpdate, FailedOrCancelledUpdatesLeaveTheLibraryAsItWas)
{
    struct Case
    {
        const char* what;
        std::string url;
        std::string ca;
        int answer; // to the overwrite warning, 0: not asked
        int expected;
    };
    // The results follow the order of the steps: the address is checked first, then the file is
    // fetched, then the user is asked, and only then is the archive unpacked. Cases with answer 0
    // end before the question. Port 1 is a valid port with no listener, so it fails as a
    // connection; 99999 is above the highest port, 65535, so it fails as an address.
    const std::vector<Case> cases = {
        {"announced more than sent", m_Server.Url("truncated.bin"), m_Server.Ca(), 0,
         kbFixtureLibrary::UpdateNoConnection},
        {"archive cut in half", m_Server.Url("half.zip"), m_Server.Ca(), wxOK,
         kbFixtureLibrary::UpdateRefused},
        {"warning cancelled", m_Server.Url("lib.zip"), m_Server.Ca(), wxCANCEL,
         kbFixtureLibrary::UpdateCancelled},
        {"untrusted certificate", m_Server.Url("lib.zip"), m_Server.OtherCa(), 0,
         kbFixtureLibrary::UpdateNoConnection},
        {"nothing listens", "https://127.0.0.1:1/lib.zip", m_Server.Ca(), 0,
         kbFixtureLibrary::UpdateNoConnection},
        {"not found", m_Server.Url("missing.zip"), m_Server.Ca(), 0,
         kbFixtureLibrary::UpdateNoConnection},
        {"plain http", "http://127.0.0.1:1/lib.zip", m_Server.Ca(), 0,
         kbFixtureLibrary::UpdateBadAddress},
        {"empty address", "", m_Server.Ca(), 0, kbFixtureLibrary::UpdateBadAddress},
        {"no URL", "https://127.0.0.1:99999/lib.zip", m_Server.Ca(), 0,
         kbFixtureLibrary::UpdateBadAddress},
    };
    const Snapshot before = Files(Library(""));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Endpoints.caFile = c.ca;
        m_Library.SetEndpoints(m_Endpoints);
        if (c.answer != 0)
        {
            m_Sink.Answer(c.answer);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_Library.UpdateFixtureLibrary(nullptr, nullptr, c.url, false, false), c.expected);
        // A bound on the wait, so that a transfer that stalls fails the test.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(Files(Library("")), before);
        EXPECT_TRUE(Files(m_Tmp.Path()).empty());
    }

    // The user stops the transfer in its progress: nothing is asked and nothing changes.
    m_Endpoints.caFile = m_Server.Ca();
    m_Library.SetEndpoints(m_Endpoints);
    // The runner stands in for the progress window. It passes the job a progress callback that
    // returns false, which means stop, and the update has to report this as cancelled, not as a
    // failed connection.
    m_Library.SetTransferRunner(
        [](const wxString&, const kbFixtureLibrary::TransferJob& job)
        { return job([](std::uint64_t, std::uint64_t) { return false; }); });
    const size_t asked = m_Sink.Shown().size();
    EXPECT_EQ(m_Library.UpdateFixtureLibrary(nullptr, nullptr, m_Server.Url("lib.zip"), false, false),
              kbFixtureLibrary::UpdateCancelled);
    EXPECT_EQ(m_Sink.Shown().size(), asked);
    EXPECT_EQ(Files(Library("")), before);
    EXPECT_TRUE(Files(m_Tmp.Path()).empty());
}

// A file that cannot be replaced part-way through (a folder stands where the archive's last
// file goes) puts back every file moved before it: the library is old, never half new.
TEST_F(kbFixtureLibraryUpdate, AMoveThatFailsPartWayRollsBackTheFilesMovedBefore)
{
    // A folder with a file in it cannot be replaced by the archive's test.txt. The file inside is
    // there to show that the folder's content survives too.
    fs::create_directories(Library("test.txt"));
    ASSERT_TRUE(WriteFileText(Library("test.txt/kept.txt"), "mine\n"));
    const Snapshot before = Files(Library(""));
    m_Library.SetEndpoints(m_Endpoints);
    // The warning has to be accepted, or the update would end before any file is moved.
    m_Sink.Answer(wxOK);
    EXPECT_EQ(m_Library.UpdateFixtureLibrary(nullptr, nullptr, m_Server.Url("lib.zip"), false, false),
              kbFixtureLibrary::UpdateRefused);
    EXPECT_EQ(Files(Library("")), before);
    EXPECT_TRUE(Files(m_Tmp.Path()).empty());
}

TEST_F(kbFixtureLibraryUpdate, FallbackFollowsOnlyAFailedConnection)
{
    // The first address has no listener, so the fallback is tried and gets as far as the warning,
    // which is declined.
    m_Endpoints.archive = "https://127.0.0.1:1/lib.zip";
    m_Endpoints.fallback = m_Server.Url("lib.zip");
    m_Library.SetEndpoints(m_Endpoints);
    m_Sink.Answer(wxCANCEL);
    EXPECT_FALSE(m_Library.DownloadFixtureLibrary(nullptr, nullptr, false, true));
    EXPECT_EQ(Captions(), std::vector<wxString>{"Warning!"}); // asked once, for the fallback

    m_Endpoints.archive = m_Server.Url("lib.zip");
    m_Endpoints.fallback = m_Server.Url("lib.zip");
    m_Library.SetEndpoints(m_Endpoints);
    m_Sink.Answer(wxCANCEL);
    EXPECT_FALSE(m_Library.DownloadFixtureLibrary(nullptr, nullptr, false, true));
    // One caption more than before: the first address worked and its warning was declined, so the
    // fallback, though set to a working address, was not tried.
    EXPECT_EQ(Captions().size(), 2u); // a declined warning is not asked again
}

// The box at the end of a failed download tells an address that is no URL from a server that
// does not answer, and names each address tried.
TEST_F(kbFixtureLibraryUpdate, TheFailureBoxTellsAnInvalidAddressFromAnUnreachableServer)
{
    const std::string unreachable = "https://127.0.0.1:1/lib.zip";
    const std::string invalid = "https://127.0.0.1:99999/lib.zip";
    // The invalid-URL line appears only when both addresses are unusable; plain http counts as
    // unusable. One unreachable server among them is enough for the general line. The details
    // below it name the reason for each address.
    const struct
    {
        const char* what;
        std::string archive;
        std::string fallback;
        const char* first; // the box's first line
        std::vector<std::string> named;
    } cases[] = {
        {"both unreachable",
         unreachable,
         unreachable,
         "Could not download the Fixture Library.",
         {"Could not connect to the server of '" + unreachable + "'"}},
        {"both no URL",
         invalid,
         "http://127.0.0.1/lib.zip",
         "Could not connect to the Library Server, URL is invalid",
         {"'" + invalid + "' is not a valid URL", "Only https addresses are fetched"}},
        {"no URL, then unreachable",
         invalid,
         unreachable,
         "Could not download the Fixture Library.",
         {"'" + invalid + "' is not a valid URL",
          "Could not connect to the server of '" + unreachable}},
        {"no fallback, not found",
         m_Server.Url("missing.zip"),
         "",
         "Could not download the Fixture Library.",
         {"The server answered 404"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Endpoints.archive = c.archive;
        m_Endpoints.fallback = c.fallback;
        m_Library.SetEndpoints(m_Endpoints);
        const size_t before = m_Sink.Shown().size();
        EXPECT_FALSE(m_Library.DownloadFixtureLibrary(nullptr, nullptr, true, true));
        // One box for the whole download, even when two addresses failed.
        ASSERT_EQ(m_Sink.Shown().size(), before + 1);
        const wxString text = m_Sink.Shown().back().text;
        EXPECT_EQ(m_Sink.Shown().back().caption, "I'm sorry..");
        EXPECT_EQ(text.BeforeFirst('\n'), c.first) << text;
        for (const std::string& part : c.named)
        {
            EXPECT_NE(text.Find(wxString::FromUTF8(part)), wxNOT_FOUND) << text;
        }
    }
}

// The check answers false only when a newer number was really read or there is no local number: 12
// against 13 is out of date, while 14 against 13 is not. Blanks and line ends around a number are
// ignored, and a published text that is no number counts as up to date.
TEST_F(kbFixtureLibraryUpdate, VersionCheckComparesWithThePublishedNumber)
{
    struct Case
    {
        const char* local; // null: no local file
        const char* remote;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{"12", "13", false},
                                           {"13", "13\n", true},
                                           {" 14 \n", "13", true},
                                           {"13", "text", true},
                                           {nullptr, "13", false}})
    {
        SCOPED_TRACE(std::string(c.local == nullptr ? "none" : c.local) + " / " + c.remote);
        // Removed first so the case with no local file does not find the one written by SetUp or
        // by the case before.
        fs::remove(Library("LibVersion.txt"));
        if (c.local != nullptr)
        {
            ASSERT_TRUE(WriteFileText(Library("LibVersion.txt"), c.local));
        }
        ASSERT_TRUE(WriteFileText(m_Server.Folder() + "/LibVersion.txt", c.remote));
        m_Library.SetEndpoints(m_Endpoints);
        EXPECT_EQ(m_Library.IsFixtureLibraryUpToDate(m_Server.Url("LibVersion.txt")), c.expected);
        EXPECT_TRUE(Files(m_Tmp.Path()).empty());
    }
    // A local 1 is older than the 13 still being served, so each true below can only come from a
    // check that could not be made: no address, no listener, an untrusted certificate.
    ASSERT_TRUE(WriteFileText(Library("LibVersion.txt"), "1"));
    EXPECT_TRUE(m_Library.IsFixtureLibraryUpToDate(""));
    EXPECT_TRUE(m_Library.IsFixtureLibraryUpToDate("https://127.0.0.1:1/LibVersion.txt"));
    m_Endpoints.caFile = m_Server.OtherCa();
    m_Library.SetEndpoints(m_Endpoints);
    EXPECT_TRUE(m_Library.IsFixtureLibraryUpToDate(m_Server.Url("LibVersion.txt")));
}

TEST_F(kbFixtureLibraryUpdate, MissingLibraryIsOfferedOnlyWithAnAddress)
{
    const std::string missing = m_Dir.File("nowhere/fixture.txt");
    m_Library.SetEndpoints(m_Endpoints); // no addresses
    // With no address to download from, the library is just reported as missing.
    EXPECT_FALSE(m_Library.FindLibrary(missing));
    EXPECT_FALSE(m_Library.DownloadFixtureLibrary(nullptr, nullptr, true, true));
    EXPECT_EQ(m_Sink.Shown().back().text, "No download address is set.");
    m_Sink.Answer(wxNO);

    m_Endpoints.archive = m_Server.Url("lib.zip");
    m_Library.SetEndpoints(m_Endpoints);
    m_Library.SetLibraryPath(missing);
    EXPECT_FALSE(m_Library.FindLibrary(missing));
    EXPECT_EQ(m_Sink.Shown().back().caption, "Hmmm..");
    EXPECT_EQ(m_Library.GetLibraryPath(), wxString(missing));
    const size_t asked = m_Sink.Shown().size();
    // The refusal holds for this path only; another missing path further down is offered again.
    EXPECT_FALSE(m_Library.FindLibrary(missing)); // No is remembered for that path
    EXPECT_EQ(m_Sink.Shown().size(), asked);
    // An existing file is accepted even though the library path is still set to the missing one.
    EXPECT_TRUE(m_Library.FindLibrary(Library("fixture.txt")));

    // Yes: the maker's library in the documents folder.
    TempDir home;
    // The documents folder is derived from these variables, so both point into the scratch folder
    // and the download stays out of the real home. The guards are declared after the folder and so
    // restore the variables before it goes.
    EnvGuard homeVariable("HOME", home.Path());
    EnvGuard configVariable("XDG_CONFIG_HOME", home.File("config"));
    const std::string other = m_Dir.File("elsewhere/fixture.txt");
    m_Library.SetLibraryPath(other);
    EXPECT_TRUE(m_Library.FindLibrary(other));
    const wxString expected =
        wxStandardPaths::Get().GetDocumentsDir() + "/Tessra Files/Fixture Library/fixture.txt";
    // After a Yes the library path moves from the missing file to the downloaded one; the content
    // read below is the archive's fixture.txt.
    EXPECT_EQ(m_Library.GetLibraryPath(), expected);
    EXPECT_EQ(ReadFileText(std::string(expected.utf8_str())), "#include = \"Acme.txt\"\n");
}
} // namespace
