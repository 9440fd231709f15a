#include "TessraMain/tsLog.h"

#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbStringProperty.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsLogTest : public WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "log");
        m_Log = new tsLog(m_Frame, 6061);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents();
        }
    }
    wxFrame* m_Frame = nullptr;
    tsLog* m_Log = nullptr;
};
} // namespace

TEST_F(tsLogTest, LinesGoOnTopWithSenderColumnsAndTimes)
{
    m_Log->AddMessage("", nullptr, true);
    EXPECT_EQ(m_Log->RowCount(), 0);

    m_Log->AddMessage("first\nsecond\n");
    ASSERT_EQ(m_Log->RowCount(), 2);
    EXPECT_EQ(m_Log->Row(0).message, "second");
    EXPECT_EQ(m_Log->Row(1).message, "first");
    EXPECT_EQ(m_Log->Row(0).sender, "");
    EXPECT_EQ(m_Log->Row(0).type, "");
    EXPECT_TRUE(m_Log->Row(0).time.Contains(" at "));

    const tsLogSender node{wxString("Stage Left"), wxString("Network Item"), wxString("Unknown")};
    m_Log->AddResolvedMessage("Lost", node, true);
    ASSERT_EQ(m_Log->RowCount(), 3);
    EXPECT_EQ(m_Log->Row(0).message, "Lost");
    EXPECT_EQ(m_Log->Row(0).sender, "Stage Left");
    EXPECT_EQ(m_Log->Row(0).type, "Network Item");

    m_Log->Clear();
    EXPECT_EQ(m_Log->RowCount(), 0);
}

TEST_F(tsLogTest, SenderObjectGivesNameAndKind)
{
    kbObjectWithPropertiesDV item;
    kbCategoryProperty generic(&item, "Generic");
    kbStringProperty name(&item, "Name", wxString(), 0, "Stage Left");
    kbStringProperty description(&item, "Description", wxString(), 0, "Network Item");
    kbStringProperty itemType(&item, "Item Type", wxString(), 0, "Tessra 4X");
    item.AddProperty(&itemType);
    item.AddProperty(&generic);
    item.AddProperty(&name);
    item.AddProperty(&description);
    ASSERT_NE(item.FindProperty("GenericName"), nullptr);
    m_Log->AddMessage("Detected", &item, false);
    EXPECT_EQ(m_Log->Row(0).sender, "Stage Left");
    EXPECT_EQ(m_Log->Row(0).type, "Tessra 4X");

    kbObjectWithPropertiesDV bare;
    m_Log->AddMessage("Bare", &bare, false);
    EXPECT_EQ(m_Log->Row(0).sender, "");
    EXPECT_EQ(m_Log->Row(0).type, "");
}

TEST_F(tsLogTest, AlertSoundsOnlyWhenTheSettingIsOnAndOncePerMessage)
{
    bool useSound = false;
    m_Log->SetSoundEnabled([&] { return useSound; });
    m_Log->AddMessage("Lost", nullptr, true);
    EXPECT_EQ(m_Log->AlertsSounded(), 0);
    useSound = true;
    m_Log->AddMessage("Lost\nagain", nullptr, true);
    m_Log->AddMessage("Back", nullptr, false);
    EXPECT_EQ(m_Log->AlertsSounded(), 1);
}

// The alert ships beside the program: it is found whatever the current folder is.
TEST_F(tsLogTest, AlertSoundIsFoundBesideTheProgram)
{
    EXPECT_TRUE(m_Log->HasAlertSound());
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path("/");
    auto* elsewhere = new tsLog(m_Frame, wxID_ANY);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(elsewhere->HasAlertSound());
}

TEST_F(tsLogTest, CallsFromAnotherThreadArriveInCallOrder)
{
    std::thread worker([this] {
        for (int i = 0; i < 20; ++i)
        {
            m_Log->AddMessage(wxString::Format("row %d", i));
        }
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([this] { return m_Log->RowCount() == 20; }, 5000));
    EXPECT_EQ(m_Log->Row(0).message, "row 19");
    EXPECT_EQ(m_Log->Row(19).message, "row 0");
}

TEST_F(tsLogTest, ExportWritesNewestFirstOneLineEach)
{
    TempDir dir;
    EXPECT_TRUE(m_Log->ExportTo(dir.File("empty.txt")));
    EXPECT_EQ(ReadFileText(dir.File("empty.txt")), "");

    const tsLogSender universe{wxString("1 sACN"), wxString("Universe"), std::nullopt};
    m_Log->AddResolvedMessage("Detected", universe, false);
    m_Log->AddMessage("Fixture Library Update Available");
    ASSERT_TRUE(m_Log->ExportTo(dir.File("log.txt")));
    const std::string text = ReadFileText(dir.File("log.txt"));
    const std::string expected = "Fixture Library Update Available  '' on " +
                                 m_Log->Row(0).time.ToStdString() + "\nDetected Universe '1 sACN' on " +
                                 m_Log->Row(1).time.ToStdString() + "\n";
    EXPECT_EQ(text, expected);
}

// A sender that logs a text again and again within a second gives its first line at once and
// one line with the count of the repeats when the second is over; its other texts, other
// senders and lines without a sender are not held back.
TEST_F(tsLogTest, RepeatedLinesOfOneSenderAreCoalescedPerSecond)
{
    std::uint64_t now = 10000;
    m_Log->SetClock([&] { return now; });
    const tsLogSender universe{wxString("1 sACN"), wxString("Universe"), std::nullopt};
    const tsLogSender other{wxString("2 sACN"), wxString("Universe"), std::nullopt};
    for (int i = 0; i < 2500; ++i)
    {
        m_Log->AddResolvedMessage("Detected", universe, false);
        m_Log->AddResolvedMessage("Lost", universe, true);
    }
    m_Log->AddResolvedMessage("Detected", other, false);
    m_Log->AddMessage("Program line");
    m_Log->AddMessage("Program line");
    // Each distinct text of an object shows once; only its repeats are held back.
    ASSERT_EQ(m_Log->RowCount(), 5);
    EXPECT_EQ(m_Log->Row(4).message, "Detected");
    EXPECT_EQ(m_Log->Row(3).message, "Lost");
    EXPECT_EQ(m_Log->Row(2).sender, "2 sACN");

    now += 999;
    m_Log->FlushCoalesced(now);
    EXPECT_EQ(m_Log->RowCount(), 5);
    now += 1;
    m_Log->FlushCoalesced(now);
    ASSERT_EQ(m_Log->RowCount(), 7);
    std::set<wxString> counted{m_Log->Row(0).message, m_Log->Row(1).message};
    EXPECT_EQ(counted, (std::set<wxString>{"Detected (and 2499 more lines within a second)",
                                           "Lost (and 2499 more lines within a second)"}));
    EXPECT_EQ(m_Log->Row(0).sender, "1 sACN");

    // The next second starts afresh.
    m_Log->AddResolvedMessage("Back", universe, false);
    ASSERT_EQ(m_Log->RowCount(), 8);
    EXPECT_EQ(m_Log->Row(0).message, "Back");
}

// A churn of senders within a second: the first few senders' lines are shown, the rest of
// that second becomes one summary line with the count of each kind, so the log stays at a
// few lines a second and no line is dropped without being counted.
TEST_F(tsLogTest, AChurnOfSendersBecomesOneSummaryLinePerSecond)
{
    const struct
    {
        int senders;
        int kinds;           // texts used in turn: "Detected", "Lost", "Back", ...
        const char* summary; // nullptr: no summary
    } cases[] = {
        {tsLog::MaxSendersPerSecond, 2, nullptr},
        {tsLog::MaxSendersPerSecond + 1, 2,
         "1 more log lines of other senders within a second: 1 \"Lost\" (Universe)"},
        {5000, 2,
         "4997 more log lines of other senders within a second: 2499 \"Lost\" (Universe), "
         "2498 \"Detected\" (Universe)"},
        {5003, 6,
         "5000 more log lines of other senders within a second: 834 \"K3\" (Universe), "
         "834 \"K4\" (Universe), 833 \"Back\" (Universe), 833 \"Detected\" (Universe), "
         "1666 of other kinds"},
    };
    const wxString texts[] = {"Detected", "Lost", "Back", "K3", "K4", "K5"};
    std::uint64_t now = 50000;
    m_Log->SetClock([&] { return now; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.senders);
        m_Log->Clear();
        int shownPerSecond[3] = {0, 0, 0};
        for (int second = 0; second < 3; ++second)
        {
            const int before = m_Log->RowCount();
            for (int i = 0; i < c.senders; ++i)
            {
                const tsLogSender universe{wxString::Format("%d sACN", i + 1), wxString("Universe"),
                                           std::nullopt};
                m_Log->AddResolvedMessage(texts[i % c.kinds], universe, i % 2 == 1);
            }
            now += tsLog::CoalesceMs;
            m_Log->FlushCoalesced(now);
            shownPerSecond[second] = m_Log->RowCount() - before;
            EXPECT_LE(shownPerSecond[second], tsLog::MaxSendersPerSecond + 1);
            if (c.summary != nullptr)
            {
                EXPECT_EQ(m_Log->Row(0).message, c.summary);
                EXPECT_TRUE(m_Log->Row(0).sender.empty());
            }
            else
            {
                EXPECT_EQ(shownPerSecond[second], c.senders);
            }
        }
    }
    // After the churn, a sender's line is shown at once again.
    m_Log->AddResolvedMessage("Back", {wxString("1 sACN"), wxString("Universe"), std::nullopt});
    EXPECT_EQ(m_Log->Row(0).message, "Back");
}

// A sender's name or a message that came from the network shows its controls escaped: no
// line of the log is split or coloured by a peer.
TEST_F(tsLogTest, ControlCharactersOfPeersAreShownEscaped)
{
    const tsLogSender node{wxString("Node\x1B[31m"), wxString("Network Item"), wxString("Unknown")};
    m_Log->AddResolvedMessage(wxString::FromUTF8("Multiple Senders: a\rb\x07"), node, false);
    ASSERT_EQ(m_Log->RowCount(), 1);
    EXPECT_EQ(m_Log->Row(0).message, "Multiple Senders: a\\x0Db\\x07");
    EXPECT_EQ(m_Log->Row(0).sender, "Node\\x1B[31m");
    // Lines of the log's own messages are still lines.
    m_Log->AddMessage("one\ntwo");
    EXPECT_EQ(m_Log->RowCount(), 3);
    EXPECT_EQ(m_Log->Row(0).message, "two");
}

