// The note manager on a fake clock: the companion application's keep-alive, the periodic
// discovery, notes made here (sent three times, then logged), acknowledgements, the notes log
// with its header, quoting and lock, received notes and QR entries.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "QzLink/tsQRNoteManager.h"
#include "Show/tsShow.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

namespace qz_note_manager_test
{
namespace
{
constexpr std::uint32_t kApp = 0xC6120002;   // 198.18.0.2
constexpr std::uint32_t kOther = 0xC6120003; // 198.18.0.3
// The manager turns this into milliseconds for a note's stamp: 1765000000 becomes "1765000000000".
constexpr std::int64_t kNow = 1765000000;    // whole seconds

// A file that is missing gives an empty string, so a test that searches the result fails on its
// expectation and not here.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own folder, pool and manager. Passes happen only when a test calls OnTimer,
// the wall clock stands still at kNow, and whatever the manager logs, traces, sends or discovers
// is collected in the members below. The notes log and its lock are real files in m_Folder.
class QRNoteManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // Saved before the first ASSERT that can leave SetUp. googletest runs TearDown even after
        // a failed SetUp, and TearDown writes this copy back to the global.
        m_SavedSettings = gSettings;
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/qznotes.XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_Folder = folder;
        gSettings.FixtureNoteLogLocation = wxString::FromUTF8(m_Folder);
        gSettings.UseQRRDMAddress = true;
        gSettings.UseQRRDMNotes = true;
        gSettings.RdmMode2 = 1;
        SetDebugPrintSink([this](const wxString& text) { m_Trace.push_back(text); });
        MakeManager();
    }
    void TearDown() override
    {
        // The manager goes first because its destructor still writes unsent notes to the log
        // folder and reports through the log hook. It needs the test's settings, the pool and the
        // folder for that, and all of them are undone only afterwards.
        m_Manager.reset();
        SetDebugPrintSink(nullptr);
        m_Pool.Clear(false, true);
        gSettings = m_SavedSettings;
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }
    // Tests also call this midway to start with a fresh manager. The assignment destroys the
    // previous one, which may write its leftover lines, while m_Log, m_Sent and m_Discoveries keep
    // what they hold.
    void MakeManager()
    {
        // The file name without folder and extension, "Main Stage", is what note lines carry as
        // the show name.
        m_Show.SetPath("/shows/Main Stage.tsl");
        m_Manager = std::make_unique<tsQRNoteManager>(&m_Pool, &m_Show);
        tsQRNoteManager::Hooks hooks;
        hooks.log = [this](const wxString& text) { m_Log.push_back(text); };
        hooks.sendNote = [this](const tsQzLink::NoteLine& line, std::uint32_t address) {
            m_Sent.push_back({line, address});
        };
        hooks.localAddresses = [] { return std::vector<std::uint32_t>{0xC6120001}; };
        hooks.startDiscovery = [this] { ++m_Discoveries; };
        hooks.wallSeconds = [] { return kNow; };
        hooks.userName = [] { return std::string("tech"); };
        m_Manager->SetHooks(std::move(hooks));
    }
    // Setting the note does not tell the manager. Tests call OnFixtureNoteChanged themselves, so
    // they decide when a note counts as made.
    tsFixture* AddFixture(unsigned id, const wxString& note = wxString())
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        if (!note.empty())
        {
            fixture->SetNote(note);
        }
        m_Pool.Add(fixture, false);
        return fixture;
    }
    // The serial becomes the last UID byte, so AddDevice(3) has the UID text "1234-00000003".
    tsRdmDevice* AddDevice(std::uint8_t serial)
    {
        auto* device = new tsRdmDevice();
        device->SetUid(tsRdmUid{0x12, 0x34, 0, 0, 0, serial});
        m_Pool.Add(device, false);
        return device;
    }
    std::string LogPath() const { return m_Folder + "/FixtureNotesLog.csv"; }
    std::string LockPath() const { return m_Folder + "/FixtureNotesLog.lck"; }
    // Compares whole messages, so a longer message that merely contains the text is not counted.
    int Count(const wxString& text) const
    {
        return static_cast<int>(std::count(m_Log.begin(), m_Log.end(), text));
    }
    // Trace texts are compared with their line ends, which is why callers pass strings such as
    // "ACK!\n".
    bool Traced(const wxString& text) const
    {
        return std::find(m_Trace.begin(), m_Trace.end(), text) != m_Trace.end();
    }

    struct Sent
    {
        tsQzLink::NoteLine line;
        std::uint32_t address;
    };
    kbPool m_Pool;
    tsSettings m_SavedSettings;
    std::string m_Folder;
    // The open show the manager names: only its path is read.
    tsShow m_Show;
    std::unique_ptr<tsQRNoteManager> m_Manager;
    std::vector<wxString> m_Log;
    std::vector<wxString> m_Trace;
    std::vector<Sent> m_Sent;
    int m_Discoveries = 0;
    testing_support::ScriptedMessageSink m_Sink;
};
} // namespace

// SetAppAddress doubles as the keep-alive. One pass without a call in between is tolerated, the
// second clears the address to 0 and logs the loss, and further passes do not log it again.
TEST_F(QRNoteManager, ApplicationIsDetectedOnceAndLostAtTheSecondSilentPass)
{
    m_Manager->SetAppAddress(kApp);
    // The same address again only refreshes the keep-alive and must not log a second detection.
    m_Manager->SetAppAddress(kApp);
    EXPECT_EQ(Count("Detected Tessra Q!Z Application"), 1);
    EXPECT_EQ(m_Manager->GetAppAddress(), kApp);

    // Another address takes over: said in the log, not as a new detection.
    m_Manager->SetAppAddress(kOther);
    EXPECT_EQ(Count("Detected Tessra Q!Z Application"), 1);
    EXPECT_EQ(Count("Tessra Q!Z Application changed from 198.18.0.2 to 198.18.0.3"), 1);

    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(m_Manager->GetAppAddress(), kOther) << "one silent pass is not yet gone";
    EXPECT_EQ(Count("Lost Tessra Q!Z Application"), 0);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(m_Manager->GetAppAddress(), 0u);
    EXPECT_EQ(Count("Lost Tessra Q!Z Application"), 1);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(Count("Lost Tessra Q!Z Application"), 1);
}

// Discovery starts at the first pass and then at every sixth one, so the count rises at passes 1,
// 7 and 13. Thirteen passes are the fewest that show the third start.
TEST_F(QRNoteManager, DiscoveryAtTheFirstPassAndEveryThirtySecondsOnlyWithBothSettings)
{
    struct Case
    {
        bool qrAddress;
        int rdmMode;
        std::vector<int> discoveriesAfterPass; ///< the count after each of 13 passes
    };
    // RDM modes 1 and 2 both allow discovery and mode 0 does not. Turning off either setting keeps
    // the count at 0 for all passes.
    const std::vector<Case> cases = {
        {true, 1, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}},
        {true, 2, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}},
        {false, 1, std::vector<int>(13, 0)},
        {true, 0, std::vector<int>(13, 0)},
    };
    for (const Case& c : cases)
    {
        // A new manager begins its pass count again. With the old one, the second case would start
        // in the middle of the six-pass cycle and its first discovery would come late.
        MakeManager();
        m_Discoveries = 0;
        gSettings.UseQRRDMAddress = c.qrAddress;
        gSettings.RdmMode2 = c.rdmMode;
        for (std::size_t pass = 0; pass < c.discoveriesAfterPass.size(); ++pass)
        {
            m_Manager->OnTimer(tsQRNoteManager::PassMs);
            EXPECT_EQ(m_Discoveries, c.discoveriesAfterPass[pass])
                << "QR addressing " << c.qrAddress << ", RDM mode " << c.rdmMode << ", pass "
                << pass + 1;
        }
    }
}

// The sends run as follows: one at once, a second at pass one with "Retry 2" and a third at pass
// two with "Retry 1". Pass three finds no sends left and writes the line to the file in place of a
// fourth send.
TEST_F(QRNoteManager, NoteIsSentThreeTimesThenLoggedAtTheThirdSilentPass)
{
    m_Manager->SetAppAddress(kApp);
    tsFixture* fixture = AddFixture(12, "Lamp flickers");
    m_Manager->OnFixtureNoteChanged(*fixture);
    ASSERT_EQ(m_Sent.size(), 1u) << "sent at once";
    EXPECT_EQ(m_Sent[0].address, kApp);
    const tsQzLink::NoteLine& line = m_Sent[0].line;
    EXPECT_EQ(line.stamp, "1765000000000");
    // The fixture has no RDM UID, and the line says so with "N/A" and not with an empty field.
    EXPECT_EQ(line.uid, "N/A");
    EXPECT_EQ(line.note, "Lamp flickers");
    EXPECT_EQ(line.show, "Main Stage");
    EXPECT_EQ(line.fixtureId, "12");
    EXPECT_EQ(line.user, "tech");
    // Ten characters fit a date such as 2025-01-31 and eight a time such as 12:00:00. Only the
    // lengths are checked, not the values.
    EXPECT_EQ(line.date.size(), 10u);
    EXPECT_EQ(line.time.size(), 8u);

    // The application keeps announcing itself but never acknowledges.
    m_Manager->SetAppAddress(kApp);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(m_Sent.size(), 2u);
    EXPECT_TRUE(Traced("Retry 2\n"));
    // The address is announced before each pass. Without that the second silent pass would drop
    // the application, and the test would no longer show that the used-up retries alone cause the
    // write.
    m_Manager->SetAppAddress(kApp);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(m_Sent.size(), 3u);
    EXPECT_TRUE(Traced("Retry 1\n"));
    EXPECT_FALSE(std::ifstream(LogPath()).good()) << "nothing logged while sends are left";
    m_Manager->SetAppAddress(kApp);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(m_Sent.size(), 3u) << "three sends in all";
    EXPECT_TRUE(Traced("Retry Failed 3 times, write to file..\n"));
    EXPECT_TRUE(m_Manager->GetPendingNotes().empty());
    const std::string log = ReadFile(LogPath());
    // The search starts at the comma before the UID column, so the stamp, date and time in front
    // of it do not matter.
    EXPECT_NE(log.find(",N/A,Lamp flickers,Main Stage,12,tech\n"), std::string::npos) << log;
}

// An acknowledgement has to match a pending note in both stamp and UID. The first two calls each
// get one of them wrong and must leave the note in place.
TEST_F(QRNoteManager, OnlyTheRightAcknowledgementRemovesAPendingNote)
{
    m_Manager->SetAppAddress(kApp);
    tsFixture* fixture = AddFixture(12, "Check focus");
    m_Manager->OnFixtureNoteChanged(*fixture);
    ASSERT_EQ(m_Manager->GetPendingNotes().size(), 1u);

    m_Manager->HandleNoteAck("1765000001000", "0000-00000000");
    EXPECT_EQ(m_Manager->GetPendingNotes().size(), 1u) << "another stamp";
    m_Manager->HandleNoteAck("1765000000000", "1234-00000001");
    EXPECT_EQ(m_Manager->GetPendingNotes().size(), 1u) << "another UID";
    // A note without a UID is kept as "N/A" but is acknowledged with the all-zero UID text, so the
    // manager has to treat the two as equal.
    m_Manager->HandleNoteAck("1765000000000", "0000-00000000");
    EXPECT_TRUE(m_Manager->GetPendingNotes().empty()) << "the zero UID stands for N/A";
    EXPECT_TRUE(Traced("ACK!\n"));
}

TEST_F(QRNoteManager, WithoutApplicationTheLineIsWrittenAtOnceUnderANewHeader)
{
    // With the mask at 0 the file gets exactly the permission bits the manager asks for, and the
    // check for 0664 does not depend on the user's environment. The old mask is restored before
    // the first ASSERT that follows the write.
    const mode_t savedMask = ::umask(0);
    // One note covers three cases: the leading "=" would be read as a formula by a spreadsheet,
    // and the comma and the double quotes would split or end an unquoted CSV field. It must read
    // back with an apostrophe in front and otherwise unchanged.
    tsFixture* fixture = AddFixture(12, "=HYPERLINK(\"http://x\"), see \"gobo\"");
    m_Manager->OnFixtureNoteChanged(*fixture);
    EXPECT_TRUE(m_Sent.empty());
    const std::string log = ReadFile(LogPath());
    const std::string header =
        "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n";
    ASSERT_EQ(log.substr(0, header.size()), header);
    EXPECT_FALSE(std::ifstream(LockPath()).good()) << "the lock is released";
    struct stat info
    {
    };
    const int statResult = ::stat(LogPath().c_str(), &info);
    ::umask(savedMask);
    ASSERT_EQ(statResult, 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u) << "never writable for others";

    // A second note appends one line and no second header.
    m_Manager->OnFixtureNoteChanged(*fixture);
    const std::string twice = ReadFile(LogPath());
    EXPECT_EQ(twice.find(header, 1), std::string::npos);
    // Three line ends stand for the header and two notes. The count works because the note text
    // holds no line break of its own.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 3);

    // A spreadsheet-safe CSV reader sees the note as one field, defused, and eight fields.
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
        "assert len(rows)==3, rows\n"
        "assert all(len(r)==8 for r in rows), rows\n"
        "assert rows[1][4]=='\\'=HYPERLINK(\"http://x\"), see \"gobo\"', rows[1][4]\n"
        "assert rows[1][6]=='12' and rows[1][7]=='tech', rows[1]\n";
    const std::string scriptPath = m_Folder + "/check.py";
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before Python opens it.
    std::ofstream(scriptPath) << script;
    // Python leaves with a non-zero status when one of the script's assertions fails, and its
    // message shows the offending rows. The test needs an interpreter at this path.
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + scriptPath + "' '" + LogPath() + "'").c_str()),
              0);
}

// A forked child plays the other station. It creates the lock, then blocks on a pipe until the
// parent closes its end, which gives the test exact control over when the lock goes away. The
// second half leaves a lock file that no process owns and makes it look old.
TEST_F(QRNoteManager, LockHeldByAnotherProcessDelaysTheWriteAndAStaleOneIsTakenOver)
{
    // Another station holds the lock: a child process that keeps it until told to go.
    // The child makes only system calls: the parent may have had other threads at the fork.
    const std::string lockPath = LockPath();
    // Has the same form as the lock the manager writes: a heading line and then the holder's
    // address.
    const char content[] = "In use by:\n198.18.0.9\n";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipeFds[1]);
        // O_EXCL makes the create fail if the file exists, which is how a lock file shows that
        // only one station can hold it.
        const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
        {
            // One is subtracted so that the terminating zero of the array does not end up in the
            // file.
            [[maybe_unused]] const ssize_t n = ::write(fd, content, sizeof content - 1);
            ::close(fd);
        }
        char c = 0;
        // A negative result, for example from an interrupting signal, is tried again. When the
        // parent closes the write end, read returns 0 and the loop ends. This works only because
        // the child has closed its own copy of that end.
        while (::read(pipeFds[0], &c, 1) < 0)
        {
        }
        ::unlink(lockPath.c_str());
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    // The child runs at its own pace, so the parent looks up to 200 times with 10 ms between,
    // about 2 seconds in all, until the lock file exists.
    for (int i = 0; i < 200 && !std::ifstream(LockPath()).good(); ++i)
    {
        ::usleep(10000);
    }
    ASSERT_TRUE(std::ifstream(LockPath()).good());

    tsFixture* fixture = AddFixture(12, "Gel changed");
    m_Manager->OnFixtureNoteChanged(*fixture);
    EXPECT_FALSE(std::ifstream(LogPath()).good()) << "the lock holds the write back";
    EXPECT_EQ(m_Manager->GetLogQueue().size(), 1u);
    // -1 tells that the lock was not obtained. The line stays queued and a later pass can write
    // it.
    EXPECT_EQ(m_Manager->WriteNoteToLog(), -1);

    ::close(pipeFds[1]); // the other station is done
    // Waiting for the child to exit guarantees that its unlink is done. Otherwise the pass below
    // could still meet the lock.
    int status = 0;
    ::waitpid(child, &status, 0);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_TRUE(m_Manager->GetLogQueue().empty());
    EXPECT_NE(ReadFile(LogPath()).find("Gel changed"), std::string::npos);

    // A lock left behind 2 minutes ago by a station that stopped: taken over and logged.
    std::ofstream(LockPath()) << "In use by:\n198.18.0.9\n";
    utimbuf old{};
    // The file's times are moved back 120 seconds so that the test need not wait for the lock to
    // become stale.
    old.actime = old.modtime = ::time(nullptr) - 120;
    ASSERT_EQ(::utime(LockPath().c_str(), &old), 0);
    fixture->SetNote("Second note");
    m_Manager->OnFixtureNoteChanged(*fixture);
    EXPECT_NE(ReadFile(LogPath()).find("Second note"), std::string::npos);
    EXPECT_FALSE(std::ifstream(LockPath()).good());
    ASSERT_FALSE(m_Log.empty());
    // Only the start of the message is compared, and the whole message is printed if it differs.
    EXPECT_TRUE(m_Log.back().StartsWith("Took over the notes log lock")) << m_Log.back();
}

TEST_F(QRNoteManager, LockNamesTheLocalAddresses)
{
    ASSERT_TRUE(m_Manager->TakeLogLock());
    EXPECT_EQ(ReadFile(LockPath()), "In use by:\n198.18.0.1\n");
    // The lock is a file and not a counter, so the manager that already holds it is refused as
    // well.
    EXPECT_FALSE(m_Manager->TakeLogLock()) << "an exclusive create";
    EXPECT_TRUE(m_Manager->ReleaseLogLock());
    // Releasing reports whether there was a lock to remove, so the second call returns false.
    EXPECT_FALSE(m_Manager->ReleaseLogLock());
}

TEST_F(QRNoteManager, UnopenableLogIsReportedOnceAndItsLinesStayQueued)
{
    // The log's name is taken by a folder: it cannot be opened for appending.
    ASSERT_EQ(::mkdir(LogPath().c_str(), 0755), 0);
    tsFixture* fixture = AddFixture(12, "One");
    // Without an application the note goes straight to the log, so this is the first attempt to
    // open it. The two passes below try again, yet only one message may appear in all.
    m_Manager->OnFixtureNoteChanged(*fixture);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Could not open the Fixture Note Log..");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_EQ(m_Manager->GetLogQueue().size(), 1u);
    // The lock is taken before the log is opened and has to be given back when that fails, or it
    // would block the next attempts.
    EXPECT_FALSE(std::ifstream(LockPath()).good());

    ::rmdir(LogPath().c_str());
    // With the folder gone, the next pass writes the queued line without the note being made
    // again.
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_TRUE(m_Manager->GetLogQueue().empty());
    EXPECT_NE(ReadFile(LogPath()).find(",One,"), std::string::npos);
}

TEST_F(QRNoteManager, LinesLeftAtExitAreWrittenOrCounted)
{
    // Pending with an application that went quiet: written when the manager goes.
    m_Manager->SetAppAddress(kApp);
    tsFixture* fixture = AddFixture(12, "Unacknowledged");
    m_Manager->OnFixtureNoteChanged(*fixture);
    // The note is still pending with the application here, with sends left. Destroying the manager
    // has to write it to the file.
    m_Manager.reset();
    EXPECT_NE(ReadFile(LogPath()).find(",Unacknowledged,"), std::string::npos);

    // No folder: nothing to write to, the count goes to the log.
    MakeManager();
    m_Manager->SetAppAddress(kApp);
    m_Manager->OnFixtureNoteChanged(*fixture);
    // The folder is cleared only after the note was made, since a note made without a folder is
    // dropped at once and would not be counted.
    gSettings.FixtureNoteLogLocation.clear();
    // This line goes directly into the log queue. With the note still pending for the application
    // there are two kinds of leftovers, and the final message has to add them up to 2.
    m_Manager->AddToLogQueue(tsQzLink::NoteLine{"1", "d", "t", "N/A", "x", "s", "1", "u"});
    m_Manager.reset();
    ASSERT_FALSE(m_Log.empty());
    EXPECT_EQ(m_Log.back(), "2 fixture notes were not written to the Fixture Note Log");
}

// With no folder set, neither a fixture note nor a device note is sent or kept pending, although
// an application is present. This rule covers notes made here; the socket tests show a received
// note being queued for the log with the folder empty.
TEST_F(QRNoteManager, NotesMadeHereNeedANotesFolder)
{
    gSettings.FixtureNoteLogLocation.clear();
    m_Manager->SetAppAddress(kApp);
    tsFixture* fixture = AddFixture(12, "Nowhere");
    m_Manager->OnFixtureNoteChanged(*fixture);
    tsRdmDevice* device = AddDevice(1);
    device->SetNote("Nowhere either");
    m_Manager->OnDeviceNoteChanged(*device);
    EXPECT_TRUE(m_Sent.empty());
    EXPECT_TRUE(m_Manager->GetPendingNotes().empty());
}

TEST_F(QRNoteManager, DeviceNoteLineNamesItsMatchedFixture)
{
    m_Manager->SetAppAddress(kApp);
    tsRdmDevice* device = AddDevice(1);
    device->SetNote("Fan noisy");
    m_Manager->OnDeviceNoteChanged(*device);
    tsFixture* fixture = AddFixture(7);
    device->SetMatchedFixture(fixture);
    m_Manager->OnDeviceNoteChanged(*device);
    // The link is cut before the ASSERT, so it is gone by TearDown even if the test stops there.
    device->SetMatchedFixture(nullptr);
    // The second note also repeats the first, still pending.
    ASSERT_EQ(m_Sent.size(), 3u);
    EXPECT_EQ(m_Sent[0].line.uid, "1234-00000001");
    EXPECT_EQ(m_Sent[0].line.fixtureId, "N/A");
    // The repeat carries the line as it was built for the first note. The fixture matched since
    // then appears only in the new line, m_Sent[2].
    EXPECT_EQ(m_Sent[1].line.fixtureId, "N/A");
    EXPECT_EQ(m_Sent[2].line.fixtureId, "7");
    EXPECT_EQ(m_Sent[2].line.note, "Fan noisy");
}

// A received note has three possible ends: on the fixture a device is matched to, on the device
// itself if it has no fixture, or in the waiting list if the UID is unknown. The return value is
// the device, or null when the note waits.
TEST_F(QRNoteManager, ReceivedNotesLandOnTheFixtureTheDeviceOrWait)
{
    tsFixture* fixture = AddFixture(12);
    tsRdmDevice* matched = AddDevice(1);
    matched->SetMatchedFixture(fixture);
    tsRdmDevice* alone = AddDevice(2);

    auto note = [](const char* text, const char* uid)
    {
        auto n = std::make_unique<tsQRRdmNoteMatch>();
        n->note = text;
        n->uid = uid;
        return n;
    };
    EXPECT_EQ(m_Manager->ApplyNoteByUid(note("To the fixture", "1234-00000001")), matched);
    EXPECT_EQ(fixture->GetNote(), "To the fixture");
    // The matched device keeps no copy; its fixture alone takes the note.
    EXPECT_TRUE(matched->GetNote().empty());
    EXPECT_EQ(m_Manager->ApplyNoteByUid(note("Own note", "1234-00000002")), alone);
    EXPECT_EQ(alone->GetNote(), "Own note");
    EXPECT_EQ(m_Manager->ApplyNoteByUid(note("Later", "1234-00000003")), nullptr);
    EXPECT_EQ(m_Manager->GetNoteList().size(), 1u);

    // Its device turns up and is match-checked, as the program checks it: a fixture whose
    // stored UID waits for it (marked "*") finds it on the fixtures' periodic check. The next
    // pass applies the note, to the fixture the device now drives.
    tsRdmDevice* late = AddDevice(3);
    m_Manager->OnRdmDeviceFound(*late);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    // Being found is not enough. The device could still be about to get a fixture, and a note
    // applied now would land on the device and not on that fixture.
    EXPECT_EQ(m_Manager->GetNoteList().size(), 1u) << "waits until the match check ran";
    testing_support::ScriptedMessageSink sink;
    tsFixture* stored = AddFixture(13);
    // The text with its "*" and the numeric UID below together describe a stored link whose device
    // has not been seen yet.
    stored->SetRdmUidText(late->GetUidText() + "*", false);
    stored->SetRdmUid(late->GetUidNumber());
    late->OnTick(1000); // online at its first second
    // The match check takes a pool that holds only RDM devices, so they are filtered out of the
    // shared pool into this one.
    kbObjectWithPropertiesPool devices;
    m_Pool.GetFilteredObjects(&devices, "GenericDescription==RDM Device");
    const bool discovered = gRdmDevicesDiscovered;
    // This flag is global. It is set just for the check and put back before the ASSERT below can
    // leave the test.
    gRdmDevicesDiscovered = true;
    stored->UpdateRdmMatchState(devices);
    gRdmDevicesDiscovered = discovered;
    ASSERT_TRUE(late->m_MatchChecked);
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_TRUE(m_Manager->GetNoteList().empty());
    EXPECT_EQ(stored->GetNote(), "Later");
    late->UnmatchFixture(true);

    m_Manager->SetFixtureNoteById("By ID", 12);
    EXPECT_EQ(fixture->GetNote(), "By ID");

    // Notes for UIDs that never turn up are bounded: the oldest goes first.
    for (std::size_t i = 0; i < tsQRNoteManager::MaxWaitingNotes + 5; ++i)
    {
        // All these notes share one UID and are still kept apart, unlike QR entries, where a
        // second one for the same UID replaces the first. Five more than the limit are added, so
        // the five earliest drop out, "oldest" among them, and a "later" stands in front.
        m_Manager->ApplyNoteByUid(note(i == 0 ? "oldest" : "later", "FFFF-00000001"));
    }
    EXPECT_EQ(m_Manager->GetNoteList().size(), tsQRNoteManager::MaxWaitingNotes);
    EXPECT_EQ(m_Manager->GetNoteList().GetItems().front()->note, "later");
    matched->SetMatchedFixture(nullptr);
}

// Each waiting note depends on its own device only. The rack is found first and never gets
// match-checked, and that must not hold back the note for the spot found after it.
TEST_F(QRNoteManager, AWaitingNoteLandsWhileAnotherFoundDeviceIsUnmatched)
{
    testing_support::ScriptedMessageSink sink;
    tsFixture* spotFixture = AddFixture(21);
    // The spot's QR code was scanned, and a note made for it, before RDM found it.
    auto qr = std::make_unique<tsQRRdmMatch>();
    qr->uid = "1234-00000009";
    qr->fixtureId = 21;
    EXPECT_EQ(m_Manager->AddQrMatch(std::move(qr)), spotFixture);
    auto note = std::make_unique<tsQRRdmNoteMatch>();
    note->uid = "1234-00000009";
    note->note = "Gobo wheel sticks";
    // Null means that no device has this UID yet, so the note waits just as the QR entry does.
    EXPECT_EQ(m_Manager->ApplyNoteByUid(std::move(note)), nullptr);

    // Both end their refresh, the dimmer rack (in no fixture of the show) first.
    tsRdmDevice* rack = AddDevice(8);
    tsRdmDevice* spot = AddDevice(9);
    m_Manager->OnRdmDeviceFound(*rack);
    // The waiting QR entry links the spot inside this call, which also marks it as match-checked.
    // The rack has no such entry and stays unchecked.
    m_Manager->OnRdmDeviceFound(*spot);
    EXPECT_FALSE(rack->m_MatchChecked);
    EXPECT_TRUE(spot->m_MatchChecked) << "matched by its waiting QR entry";
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    EXPECT_EQ(spotFixture->GetNote(), "Gobo wheel sticks");
    EXPECT_TRUE(m_Manager->GetNoteList().empty());
    EXPECT_TRUE(rack->GetNote().empty());
    spot->UnmatchFixture(true);
}

// A device can be deleted between being found and the next pass. There is nothing to compare here:
// the test passes if the pass gets through, and a memory checker would report any read of the
// deleted device.
TEST_F(QRNoteManager, FoundDeviceThatWentAwayIsNotTouched)
{
    tsRdmDevice* device = AddDevice(4);
    m_Manager->OnRdmDeviceFound(*device);
    m_Pool.Remove(device);
    delete device;
    m_Manager->OnTimer(tsQRNoteManager::PassMs); // reads nothing of the deleted device
    SUCCEED();
}

// Entries are kept one per UID, and a second one changes the fixture ID of the first. An entry for
// a fixture that does not exist, or one that comes with the setting off, returns null and leaves
// the list as it was.
TEST_F(QRNoteManager, QrEntryWaitsWithPendingTextAndASecondEntryRepointsIt)
{
    tsFixture* twelve = AddFixture(12);
    tsFixture* thirteen = AddFixture(13);
    auto entry = [](unsigned id, const char* uid)
    {
        auto e = std::make_unique<tsQRRdmMatch>();
        e->fixtureId = id;
        e->uid = uid;
        return e;
    };
    EXPECT_EQ(m_Manager->AddQrMatch(entry(12, "1234-00000001")), twelve);
    EXPECT_EQ(twelve->GetRdmUidText(), "Pending 1234-00000001");
    EXPECT_TRUE(twelve->IsRdmUidShown());
    ASSERT_EQ(m_Manager->GetWaitingList().size(), 1u);

    EXPECT_EQ(m_Manager->AddQrMatch(entry(13, "1234-00000001")), thirteen);
    ASSERT_EQ(m_Manager->GetWaitingList().size(), 1u) << "one entry per UID";
    EXPECT_EQ(m_Manager->GetWaitingList().GetItems()[0]->fixtureId, 13u);
    EXPECT_TRUE(m_Manager->GetRetryList().empty());

    EXPECT_EQ(m_Manager->AddQrMatch(entry(99, "1234-00000002")), nullptr) << "no fixture 99";
    gSettings.UseQRRDMAddress = false;
    EXPECT_EQ(m_Manager->AddQrMatch(entry(12, "1234-00000003")), nullptr);
    EXPECT_EQ(m_Manager->GetWaitingList().size(), 1u);
}
} // namespace qz_note_manager_test

namespace qz_note_hook_test
{
// Checks the callback through which a fixture reports an edited note. It fires from
// OnPropertyChanged and not from SetNote, and it stays silent when the note has become empty.
TEST(FixtureNoteHook, AnEditToANonEmptyNoteIsTold)
{
    testing_support::EnsureWxBase();
    tsFixture fixture;
    int told = 0;
    tsFixture::SetNoteChanged(
        [&](tsFixture& f)
        {
            EXPECT_EQ(&f, &fixture);
            ++told;
        });
    // The property is looked up by its label because OnPropertyChanged expects its internal name,
    // which the test does not spell out.
    auto* note = fixture.FindPropertyByLabel("Note");
    ASSERT_NE(note, nullptr);
    fixture.SetNote("Lamp hours high");
    fixture.OnPropertyChanged(note->GetName());
    EXPECT_EQ(told, 1);
    fixture.SetNote(wxString());
    fixture.OnPropertyChanged(note->GetName());
    EXPECT_EQ(told, 1) << "a cleared note is no note";
    fixture.OnPropertyChanged("Patch_Information");
    EXPECT_EQ(told, 1);
    // The callback is static and its lambda refers to locals of this test, so it has to be removed
    // before they go out of scope.
    tsFixture::SetNoteChanged(nullptr);
}
} // namespace qz_note_hook_test
