/*
 * Checks downloads over HTTPS and the unpacking of zip archives, by result value and by what ends
 * up on disk. The HTTPS fixture runs a local server and passes its CA file through the options,
 * while the zip fixture has python build archives from short script snippets. Both work in
 * temporary folders, so a count of the folder's entries reveals leftovers. The fixtures skip when
 * the outside tools they need are absent; the plain tests between them need no server.
 */
#include "Update/kbFileDownloader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/HttpsTestServer.h"
#include "support/TestPaths.h"

namespace
{
using testing_support::TempDir;

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}
// lstat looks at the entry itself and does not follow it, so a symbolic link counts as present
// even when its target is missing.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}
// The result is the raw status of std::system, not an exit code. Callers compare it with 0, which
// means that the command ran and succeeded.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

using HttpsServer = testing_support::HttpsTestServer;

class kbFileDownloaderHttps : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, so the tests may rely on a working server
    // and a set CA file.
    void SetUp() override
    {
        if (!m_Server.Ok())
        {
            GTEST_SKIP() << "no openssl or python3 for the test server";
        }
        m_Options.caFile = m_Server.Ca();
    }
    // The trailing slash matters: DestinationFolder cuts after the last slash, so a bare folder
    // path would lose its last part.
    std::string Folder() const { return m_Out.Path() + "/"; }

    HttpsServer m_Server;
    TempDir m_Out;
    kbDownloadOptions m_Options;
};

TEST_F(kbFileDownloaderHttps, SavesUnderTheUrlsNameWithBlanks)
{
    // The body is 100003 bytes with a tail unlike the rest, so a transfer cut short or joined
    // wrongly fails the comparison.
    std::string body(100000, 'x');
    body.append("end");
    m_Server.Serve("My File.bin", body);
    const kbDownloadResult r =
        kbFileDownloader::DownloadFile(Folder(), m_Server.Url("My%20File.bin"), m_Options);
    ASSERT_EQ(kbDownloadError::None, r.error) << r.message;
    EXPECT_EQ(Folder() + "My File.bin", r.path);
    EXPECT_EQ(body, ReadFile(r.path));
    EXPECT_EQ(200, r.httpStatus);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(0, Shell("test $(ls -A '" + m_Out.Path() + "' | wc -l) -eq 1"));
}

TEST_F(kbFileDownloaderHttps, FailuresKeepTheExistingFile)
{
    const struct
    {
        const char* what;
        std::string path;
        bool otherCa;
        kbDownloadError error;
    } cases[] = {
        {"404", "missing.bin", false, kbDownloadError::HttpStatus},
        {"truncated body", "truncated.bin", false, kbDownloadError::Incomplete},
        {"untrusted certificate", "kept.bin", true, kbDownloadError::NoConnection},
        {"redirect to plain http", "redirect-http.bin", false, kbDownloadError::NotHttps},
    };
    // The served contents differ from what the target holds, so a transfer that got past the
    // certificate check would be seen in the file.
    m_Server.Serve("kept.bin", "new contents");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The target already holds a good file of the URL's name.
        const std::string target = Folder() + c.path;
        WriteFile(target, "old contents");
        // The options are copied for the round, so the swapped CA file does not carry over into
        // the redirect case, which must get as far as the server's answer.
        kbDownloadOptions options = m_Options;
        if (c.otherCa)
        {
            options.caFile = m_Server.OtherCa();
        }
        const kbDownloadResult r =
            kbFileDownloader::DownloadFile(Folder(), m_Server.Url(c.path), options);
        EXPECT_EQ(c.error, r.error) << r.message;
        EXPECT_TRUE(r.path.empty());
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ("old contents", ReadFile(target));
    }
    // The four cases use four different names, each written beforehand. A fifth entry would be the
    // remains of a failed transfer.
    EXPECT_EQ(0, Shell("test $(ls -A '" + m_Out.Path() + "' | wc -l) -eq 4"));
}

TEST(kbFileDownloader, RefusesWhatItMustNotFetch)
{
    TempDir out;
    // The rows run from an empty address through scheme and file name to the address itself and
    // the connection. "a%2F..%2Fb" must be refused because its decoded form, "a/../b", holds
    // slashes. Port 99999 exceeds the largest port, 65535, and so is a bad address, whereas port 1
    // is a valid one that merely gives no connection.
    const struct
    {
        std::string url;
        kbDownloadError error;
    } cases[] = {
        {"", kbDownloadError::NoAddress},
        {"http://127.0.0.1/firmware.zip", kbDownloadError::NotHttps},
        {"ftp://127.0.0.1/firmware.zip", kbDownloadError::NotHttps},
        {"https://127.0.0.1/", kbDownloadError::BadName},
        {"https://127.0.0.1/..", kbDownloadError::BadName},
        {"https://127.0.0.1/a%2F..%2Fb", kbDownloadError::BadName},
        // libcurl's own reading of the address: no URL, as against a server not reached.
        {"https://127.0.0.1:99999/firmware.zip", kbDownloadError::BadAddress},
        {"https://exa mple/firmware.zip", kbDownloadError::BadAddress},
        {"https://127.0.0.1:1/firmware.zip", kbDownloadError::NoConnection},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const kbDownloadResult r = kbFileDownloader::DownloadFile(out.Path() + "/", c.url);
        EXPECT_EQ(c.error, r.error);
        EXPECT_FALSE(r.message.empty());
    }
    EXPECT_EQ("No download address is set.", kbFileDownloader::DownloadFile("/tmp/", "").message);
    // Nothing reached the folder.
    EXPECT_EQ(0, Shell("test -z \"$(ls -A '" + out.Path() + "')\""));
}

// The folder is whatever stands up to the last slash, so "/a/b" gives "/a/". The target name is
// the last part of the URL's path with the query dropped and %20 decoded. A URL without a path
// gives an empty name.
TEST(kbFileDownloader, FolderArgumentAndTargetName)
{
    EXPECT_EQ("/a/b/", kbFileDownloader::DestinationFolder("/a/b/"));
    EXPECT_EQ("/a/", kbFileDownloader::DestinationFolder("/a/b"));
    EXPECT_EQ("Lib Version.txt", kbFileDownloader::TargetName("https://h/x/Lib%20Version.txt?x=1"));
    EXPECT_EQ("", kbFileDownloader::TargetName("https://h"));
}

// Zips made by python's zipfile: a folder entry with files inside it, hostile names, a link.
class kbFileDownloaderZip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Shell("command -v python3 >/dev/null") != 0)
        {
            GTEST_SKIP() << "no python3";
        }
    }
    // Runs the given python lines against an open archive called z and returns the archive's path.
    // The closing z.close() is needed because zipfile writes the central directory there. Calls
    // with the same name overwrite the earlier archive.
    std::string MakeZip(const std::string& name, const std::string& python)
    {
        const std::string path = m_Dir.File(name);
        const std::string script = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" +
                                   python + "\nz.close()\n";
        WriteFile(m_Dir.File("make.py"), script);
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a string. After a failure the path is still returned.
        EXPECT_EQ(0, Shell("python3 '" + m_Dir.File("make.py") + "' '" + path + "'"));
        return path;
    }
    // The target is one level below the temporary folder, so an entry that climbs out with "../"
    // would land in m_Out, where the tests can look for it.
    std::string Out() const { return m_Out.Path() + "/unpacked/"; }

    TempDir m_Dir;
    TempDir m_Out;
};

TEST_F(kbFileDownloaderZip, FolderEntriesUnpackFlat)
{
    // Five entries come to three files: the folder entry yields nothing, the two files below
    // images/ lose their folders, and both c.txt entries share one name.
    const std::string zip =
        MakeZip("flat.zip", "z.writestr('images/', '')\n"
                            "z.writestr('images/a.bin', 'AAA')\n"
                            "z.writestr('images/deeper/b.bin', 'B' * 70000)\n"
                            "z.writestr('c.txt', 'C')\n"
                            "z.writestr('other/c.txt', 'later C')\n");
    const kbUnzipResult r = kbFileDownloader::UnzipFile(Out(), zip, "");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ("AAA", ReadFile(Out() + "a.bin"));
    EXPECT_EQ(std::string(70000, 'B'), ReadFile(Out() + "b.bin"));
    EXPECT_EQ("later C", ReadFile(Out() + "c.txt")); // a later entry of the same name wins
    EXPECT_FALSE(Exists(Out() + "images"));
    EXPECT_EQ(0, Shell("test $(ls -A '" + Out() + "' | wc -l) -eq 3"));
}

TEST_F(kbFileDownloaderZip, HostileArchivesUnpackNothing)
{
    // Each archive starts with a harmless ok.txt, whose absence afterwards shows that one bad
    // entry rejects the whole archive. The doubled escapes reach python as '..\\escape.txt', a
    // name with a single backslash. For the link, the Unix mode sits in the upper 16 bits of
    // external_attr, and 0o120777 marks a symbolic link.
    const struct
    {
        const char* what;
        std::string python;
    } cases[] = {
        {"parent folder", "z.writestr('ok.txt', 'x')\nz.writestr('../escape.txt', 'x')"},
        {"inner parent", "z.writestr('ok.txt', 'x')\nz.writestr('a/../../escape.txt', 'x')"},
        {"backslash parent", "z.writestr('ok.txt', 'x')\nz.writestr('..\\\\escape.txt', 'x')"},
        {"absolute", "z.writestr('ok.txt', 'x')\nz.writestr('/tmp/escape.txt', 'x')"},
        {"drive letter", "z.writestr('ok.txt', 'x')\nz.writestr('C:escape.txt', 'x')"},
        {"symlink",
         "z.writestr('ok.txt', 'x')\n"
         "i = zipfile.ZipInfo('link')\ni.create_system = 3\ni.external_attr = 0o120777 << 16\n"
         "z.writestr(i, '/etc/passwd')"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string zip = MakeZip("hostile.zip", c.python);
        const kbUnzipResult r = kbFileDownloader::UnzipFile(Out(), zip, "");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
        EXPECT_FALSE(Exists(Out() + "ok.txt"));
        EXPECT_FALSE(Exists(Out() + "link"));
        EXPECT_FALSE(Exists(m_Out.Path() + "/escape.txt"));
    }
}

TEST_F(kbFileDownloaderZip, NonZipCapAndQuestion)
{
    WriteFile(m_Dir.File("plain.zip"), "this is no zip archive at all");
    EXPECT_FALSE(kbFileDownloader::UnzipFile(Out(), m_Dir.File("plain.zip"), "").ok);
    EXPECT_FALSE(kbFileDownloader::UnzipFile(Out(), m_Dir.File("missing.zip"), "").ok);

    // Each entry unpacks to 5000 bytes, below the cap of 8000, but together they make 10000. The
    // refusal therefore depends on the sum, and on unpacked sizes, since runs of one letter
    // deflate to far less.
    const std::string zip = MakeZip("big.zip", "z.writestr('a.bin', 'A' * 5000, zipfile.ZIP_DEFLATED)\n"
                                               "z.writestr('b.bin', 'B' * 5000, zipfile.ZIP_DEFLATED)");
    kbUnzipOptions capped;
    capped.maxTotalBytes = 8000;
    EXPECT_FALSE(kbFileDownloader::UnzipFile(Out(), zip, "", capped).ok);
    // a.bin alone would have fitted under the cap, yet it must not be left behind.
    EXPECT_FALSE(Exists(Out() + "a.bin"));

    std::string asked;
    kbUnzipOptions declined;
    // The callback stores the question through a reference, so asked must outlive the call.
    // Returning false makes UnzipFile report failure and write nothing.
    declined.confirm = [&asked](const std::string& q) {
        asked = q;
        return false;
    };
    EXPECT_FALSE(kbFileDownloader::UnzipFile(Out(), zip, "Unpack?", declined).ok);
    EXPECT_EQ("Unpack?", asked);
    EXPECT_FALSE(Exists(Out() + "a.bin"));
    kbUnzipOptions accepted;
    accepted.confirm = [](const std::string&) { return true; };
    EXPECT_TRUE(kbFileDownloader::UnzipFile(Out(), zip, "Unpack?", accepted).ok);
    EXPECT_EQ(std::string(5000, 'B'), ReadFile(Out() + "b.bin"));
}
} // namespace
