// The chat panel: which messages are shown (counters, copies, restarted stations, rate),
// typing notices both ways, the call flash, the export text, and two stations chatting
// over the maker's socket in a private network.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "Panes/tsChatPanel.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsVeknetSocket.h"
#include "support/FakeClock.h"
#include "support/FakeDatagramSocket.h"
#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::FakeClock;
using testing_support::FakeDatagramSocket;
using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
// The first octet sits in the highest byte: C6 is 198, 12 is 18, then 0 and 2. A message without a
// user name is shown under this address.
constexpr std::uint32_t StationA = 0xC6120002; // 198.18.0.2
constexpr std::uint32_t StationB = 0xC6120003;

// Builds a message as the socket would hand it over. The number is cut to a byte, so 256 would
// become 0. A typing value of 0 is an ordinary message, 1 says the user is typing and 2 that it
// ended.
tsVeknetChatMessage Message(const std::string& text, int number, const std::string& user,
                            int typing = 0)
{
    tsVeknetChatMessage m;
    m.text = text;
    m.number = static_cast<std::uint8_t>(number);
    m.user = user;
    m.typing = static_cast<std::uint8_t>(typing);
    return m;
}

// Puts a chat panel on a real socket object over a fake datagram layer. Messages go in through
// OnMessageReceived, and what the panel sends is read back from the fake.
class ChatPanelTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        auto fake = std::make_unique<FakeDatagramSocket>();
        // The pointer is taken before ownership moves into the socket. It is valid for as long as
        // m_Socket lives.
        m_Fake = fake.get();
        m_Socket = std::make_unique<tsVeknetSocket>(std::move(fake));
        ASSERT_TRUE(m_Socket->Open(std::vector<std::uint32_t>{}));
        tsVeknetSocket::Hooks hooks;
        // One broadcast address means one datagram per message, so the tests can count packets
        // directly.
        hooks.broadcastAddresses = [] { return std::vector<std::string>{"198.18.0.255"}; };
        hooks.userName = [] { return std::string("desk"); };
        m_Frame = new wxFrame(nullptr, wxID_ANY, "chat", wxDefaultPosition, wxSize(600, 300));
        m_Chat = new tsChatPanel(m_Frame, 6062, m_Socket.get(), &m_Clock);
        // With the panel's own timer stopped, its countdowns move only when a test calls Step.
        // Otherwise pumping events could advance them at any moment.
        m_Chat->GetTimer().Stop();
        m_Chat->AttachHooks(hooks);
        m_Socket->SetHooks(hooks);
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // The panel goes with its parent frame. Pumping here lets the deletion finish while
            // the socket and the clock, which the panel was given as plain pointers, still exist.
            m_Frame->Destroy();
            PumpEvents(20);
        }
    }
    // Joins the sender and text columns as "sender: text". Column 0 is left out, since the tests
    // do not fix its value.
    std::vector<wxString> Messages() const
    {
        std::vector<wxString> texts;
        for (int row = 0; row < m_Chat->RowCount(); ++row)
        {
            texts.push_back(m_Chat->RowText(row, 1) + ": " + m_Chat->RowText(row, 2));
        }
        return texts;
    }
    // The chat packets the socket sent, decoded.
    std::vector<tsVeknetChatMessage> SentChats() const
    {
        std::vector<tsVeknetChatMessage> sent;
        for (const auto& datagram : m_Fake->Sent())
        {
            tsVeknetChatMessage m;
            // The packet kind is checked first, so other packets the socket sends are passed over
            // and only chat packets are parsed.
            if (tsVeknetCodec::CheckHeader(datagram.data) == tsVeknetCodec::OpChatMessage &&
                tsVeknetCodec::ParseChatMessage(datagram.data, m) == tsVeknetError::None)
            {
                sent.push_back(m);
            }
        }
        return sent;
    }

    FakeClock m_Clock;
    FakeDatagramSocket* m_Fake = nullptr;
    std::unique_ptr<tsVeknetSocket> m_Socket;
    wxFrame* m_Frame = nullptr;
    tsChatPanel* m_Chat = nullptr;
};

// One counter is shared by all stations, but it does not decide alone what is shown. A message
// behind it still gets a row, and only a repeat of the same message within a short time is
// dropped.
TEST_F(ChatPanelTest, CountersShowEachMessageOnceAndNeverLoseARestartedStation)
{
    struct Step
    {
        std::uint32_t sender;
        const char* text;
        int number;
        bool shown;
        int counterAfter;
    };
    const Step steps[] = {
        {StationA, "first", 42, true, 42},     // the first message, whatever its counter
        {StationA, "first", 42, false, 42},    // the copy over a second broadcast address
        {StationA, "next", 43, true, 43},
        {StationB, "late", 40, true, 43},      // another station behind: shown, counter kept
        {StationA, "restarted", 0, true, 43},  // A restarted and counts from 0 again
        {StationA, "again", 1, true, 43},
    };
    int shown = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.text);
        m_Chat->OnMessageReceived(Message(s.text, s.number, "op"), s.sender);
        shown += s.shown ? 1 : 0;
        EXPECT_EQ(m_Chat->RowCount(), shown);
        EXPECT_EQ(m_Chat->GetMessageCounter(), s.counterAfter);
        // The copy in the second step comes 100 ms after its original, which must lie within the
        // duplicate window for it to be dropped.
        m_Clock.Advance(100);
    }
    // Wrapping: 0 after 255 is newer.
    m_Chat->OnMessageReceived(Message("high", 255, "op"), StationB);
    // A 0 moves the counter on here because it follows 255. In the table above the 0 after 43 left
    // the counter at 43.
    m_Chat->OnMessageReceived(Message("wrapped", 0, "op"), StationB);
    EXPECT_EQ(m_Chat->GetMessageCounter(), 0);
    // The same text and counter later on is a new message, not a copy.
    m_Clock.Advance(tsChatPanel::DuplicateWindowMs + 1);
    m_Chat->OnMessageReceived(Message("wrapped", 0, "op"), StationB);
    // The table gives five rows, and "high" and the two "wrapped" messages make eight. The alert
    // count below is the same, so a dropped copy makes no sound.
    EXPECT_EQ(m_Chat->RowCount(), shown + 3);
    EXPECT_EQ(m_Chat->RowColour(0), wxColour(0, 255, 0));
    EXPECT_EQ(m_Chat->AlertsPlayed(), shown + 3);
}

TEST_F(ChatPanelTest, SendingAnswersWithTheNextCounterAndRecordsOwnRows)
{
    // Sets the counter to 9, so the answer must go out with 10.
    m_Chat->OnMessageReceived(Message("hello", 9, "op"), StationA);
    // ChangeValue sends no text event, so no typing notice goes out before the message. Tests that
    // want the notice use SetValue.
    m_Chat->GetTextField()->ChangeValue("hi there");
    m_Fake->ClearSent();
    m_Chat->SendMessage();
    EXPECT_EQ(m_Chat->GetMessageCounter(), 10);
    EXPECT_TRUE(m_Chat->GetTextField()->GetValue().empty());
    const auto sent = SentChats();
    // The message goes first, then a notice that typing has ended.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, "hi there");
    EXPECT_EQ(sent[0].number, 10);
    EXPECT_EQ(sent[0].user, "desk");
    EXPECT_EQ(sent[1].typing, 2);
    EXPECT_EQ(Messages().back(), "Me: hi there");
    EXPECT_EQ(m_Chat->RowColour(1), wxColour(255, 0, 0));

    // Nothing to send: no packet, no row. White space alone is sent.
    m_Fake->ClearSent();
    m_Chat->SendMessage();
    EXPECT_TRUE(SentChats().empty());
    EXPECT_EQ(m_Chat->RowCount(), 2);
    m_Chat->GetTextField()->ChangeValue("  ");
    m_Chat->SendMessage();
    EXPECT_EQ(m_Chat->RowCount(), 3);

    // From the counter 255 the next is 0.
    m_Chat->OnMessageReceived(Message("top", 255, "op"), StationB);
    m_Chat->GetTextField()->ChangeValue("wrap");
    m_Chat->SendMessage();
    // The next number after 255 wraps within the byte: 255 + 1 gives 0.
    EXPECT_EQ(m_Chat->GetMessageCounter(), 0);
}

TEST_F(ChatPanelTest, TypingNoticesComeAndGo)
{
    m_Chat->OnMessageReceived(Message("", 0, "anna", 1), StationA);
    EXPECT_EQ(Messages(), (std::vector<wxString>{"anna: Typing.."}));
    EXPECT_EQ(m_Chat->RowColour(0), wxColour(255, 255, 255));
    // A repeated notice from the same user adds no second row.
    m_Chat->OnMessageReceived(Message("", 0, "anna", 1), StationA);
    EXPECT_EQ(m_Chat->RowCount(), 1);
    m_Chat->OnMessageReceived(Message("", 0, "anna", 2), StationA);
    EXPECT_EQ(m_Chat->RowCount(), 0);
    m_Chat->OnMessageReceived(Message("", 0, "anna", 1), StationA);
    m_Chat->OnMessageReceived(Message("", 0, "ben", 1), StationB);
    EXPECT_EQ(m_Chat->GetTypingList().size(), 2u);
    // The message replaces its sender's notice.
    m_Chat->OnMessageReceived(Message("  done  ", 3, "anna"), StationA);
    EXPECT_EQ(Messages(), (std::vector<wxString>{"ben: Typing..", "anna: done"}));
    EXPECT_EQ(m_Chat->GetTypingList(), (std::vector<wxString>{"ben"}));
    // No user name: the sender's address.
    m_Chat->OnMessageReceived(Message("anon", 4, ""), StationB);
    EXPECT_EQ(Messages().back(), "198.18.0.3: anon");
    EXPECT_EQ(m_Chat->GetTypingList(), (std::vector<wxString>{"ben"}));
}

// Every made-up user name of a peer is a typing notice of its own: the panel keeps a bounded
// number, the newest, and a notice whose row went with the oldest rows is gone too.
TEST_F(ChatPanelTest, TypingNoticesAreBoundedAndLeaveWithTheirRows)
{
    const std::size_t max = tsChatPanel::MaxTypingSenders;
    // No more than the maximum may stay, so the oldest 25, s0 to s24, are dropped and s25 comes
    // first. The row count shows that their rows went with them.
    for (std::size_t i = 0; i < max + 25; ++i)
    {
        m_Chat->OnMessageReceived(Message("", 0, "s" + std::to_string(i), 1), StationA);
    }
    ASSERT_EQ(m_Chat->GetTypingList().size(), max);
    EXPECT_EQ(static_cast<std::size_t>(m_Chat->RowCount()), max);
    EXPECT_EQ(m_Chat->GetTypingList().front(), "s25");
    EXPECT_EQ(Messages().back(), wxString("s" + std::to_string(max + 24) + ": Typing.."));
    // An evicted sender that types again is shown again.
    m_Chat->OnMessageReceived(Message("", 0, "s0", 1), StationA);
    EXPECT_EQ(Messages().back(), "s0: Typing..");
    EXPECT_EQ(m_Chat->GetTypingList().size(), max);

    // Rows pushed out by newer ones take their typing notices with them.
    for (int i = 0; i < tsChatPanel::MaxRows; ++i)
    {
        m_Chat->OnMessageReceived(Message("m" + std::to_string(i), i % 256, "desk2"), StationB);
        // Each message gets enough time for the rate allowance to refill. Without it messages
        // would be dropped after the burst, and too few rows would arrive to push out the notices.
        m_Clock.Advance(tsChatPanel::DuplicateWindowMs + tsChatPanel::MessageRefillMs);
    }
    EXPECT_TRUE(m_Chat->GetTypingList().empty());
    m_Chat->OnMessageReceived(Message("", 0, "s0", 1), StationA);
    EXPECT_EQ(Messages().back(), "s0: Typing..");
}

// The alert ships beside the program: it is found whatever the current folder is.
TEST_F(ChatPanelTest, AlertSoundIsFoundBesideTheProgram)
{
    EXPECT_TRUE(m_Chat->HasAlertSound());
    const auto previous = std::filesystem::current_path();
    // The second panel is built while the root folder is current, so a path relative to the
    // current folder would fail. The old folder is restored before the check, so a failed check
    // cannot leave later tests in the root.
    std::filesystem::current_path("/");
    auto* elsewhere = new tsChatPanel(m_Frame, wxID_ANY, nullptr, &m_Clock);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(elsewhere->HasAlertSound());
    elsewhere->Destroy();
}

TEST_F(ChatPanelTest, LocalTypingIsAnnouncedAndEndsASecondAfterTheLastChange)
{
    m_Fake->ClearSent();
    // SetValue sends a text event, which counts as typing. The second change follows while the
    // first is still announced, so one packet covers both.
    m_Chat->GetTextField()->SetValue("h");
    m_Chat->GetTextField()->SetValue("he");
    auto sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].typing, 1);
    EXPECT_EQ(m_Chat->GetTypingMs(), 1000);
    // Three steps make 900 ms, short of the 1000 that are left, so nothing is sent. The fourth
    // brings 1200 and sends the end notice.
    m_Chat->Step(300);
    m_Chat->Step(300);
    m_Chat->Step(300);
    EXPECT_EQ(SentChats().size(), 1u);
    m_Chat->Step(300);
    sent = SentChats();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].typing, 2);
    EXPECT_EQ(m_Chat->GetTypingMs(), 0);
}

TEST_F(ChatPanelTest, CallsFlashForAWhileAndCannotKeepItFlashing)
{
    m_Chat->OnCallReceived(StationA);
    int changes = 0;
    wxColour last = m_Chat->GetBackgroundColour();
    // Twelve steps of 300 ms cover 3600 ms, enough for the whole alert to run out. Changes of
    // colour are counted, so the return to black is one of the ten.
    for (int i = 0; i < 12; ++i)
    {
        m_Chat->Step(300);
        if (m_Chat->GetBackgroundColour() != last)
        {
            ++changes;
            last = m_Chat->GetBackgroundColour();
        }
    }
    // Nine flashes, then back to black.
    EXPECT_EQ(changes, 10);
    EXPECT_EQ(m_Chat->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(m_Chat->GetCallAlertMs(), 0);

    // Step runs the flashing down, while the quiet time between calls follows the clock. After
    // 5000 ms station A is still held back, but station B has a quiet time of its own and gets
    // through.
    m_Clock.Advance(5000);
    m_Chat->OnCallReceived(StationA);
    EXPECT_EQ(m_Chat->GetCallAlertMs(), 0);
    m_Chat->OnCallReceived(StationB);
    EXPECT_EQ(m_Chat->GetCallAlertMs(), tsChatPanel::CallAlertMs);
    m_Clock.Advance(tsChatPanel::CallQuietMs);
    // Runs down B's alert first, so that the full time seen afterwards must come from A's new
    // call.
    m_Chat->Step(3000);
    m_Chat->OnCallReceived(StationA);
    EXPECT_EQ(m_Chat->GetCallAlertMs(), tsChatPanel::CallAlertMs);
}

TEST_F(ChatPanelTest, OtherStationsTextIsPlainBoundedAndRateLimited)
{
    const std::string longText(300, 'x');
    // Holds control characters, a mark that reverses the text direction and a terminal escape.
    // Each becomes a single space, which next to an existing space makes two. The literal is split
    // before "evil" because its e would be read as part of the hex escape.
    m_Chat->OnMessageReceived(Message("bell\a tab\t new\nline \xE2\x80\xAE" "evil", 1, "op\x1b[31m"),
                              StationA);
    EXPECT_EQ(Messages().back(), "op [31m: bell  tab  new line  evil");
    // Text is cut to the given length, here from 300 characters to 256. Valid UTF-8 is kept, and a
    // byte that is not valid becomes a question mark.
    EXPECT_EQ(tsChatPanel::SanitizeText(longText, 256).length(), 256u);
    EXPECT_EQ(tsChatPanel::SanitizeText("caf\xC3\xA9", 256), wxString::FromUTF8("caf\xC3\xA9"));
    EXPECT_EQ(tsChatPanel::SanitizeText("bad \xFF byte", 256), "bad ? byte");

    // A burst, then one more per refill period.
    for (int i = 0; i < tsChatPanel::MessageBurst + 5; ++i)
    {
        m_Chat->OnMessageReceived(Message("spam " + std::to_string(i), 10 + i, "op"), StationB);
    }
    EXPECT_EQ(m_Chat->RowCount(), 1 + tsChatPanel::MessageBurst);
    EXPECT_EQ(m_Chat->DroppedMessages(), 5u);
    // One refill period allows one more message, not a whole new burst.
    m_Clock.Advance(tsChatPanel::MessageRefillMs);
    m_Chat->OnMessageReceived(Message("spam later", 40, "op"), StationB);
    EXPECT_EQ(m_Chat->RowCount(), 2 + tsChatPanel::MessageBurst);
    // Another station is not held back by the first.
    m_Chat->OnMessageReceived(Message("quiet one", 41, "other"), StationA);
    EXPECT_EQ(m_Chat->RowCount(), 3 + tsChatPanel::MessageBurst);
}

TEST_F(ChatPanelTest, ExportWritesOneLinePerRowAndAddsTheExtension)
{
    m_Chat->OnMessageReceived(Message("hello", 1, "anna"), StationA);
    m_Chat->GetTextField()->ChangeValue(wxString::FromUTF8("gr\xC3\xBC\xC3\x9F" "e"));
    m_Chat->SendMessage();
    // The time texts are read back from the rows, so the expected export does not depend on the
    // time of the run.
    const wxString t0 = m_Chat->RowText(0, 0);
    const wxString t1 = m_Chat->RowText(1, 0);
    const std::string expected = (t0 + " anna hello\n" + t1 + " Me " +
                                  wxString::FromUTF8("gr\xC3\xBC\xC3\x9F" "e") + "\n")
                                     .utf8_string();
    EXPECT_EQ(m_Chat->ExportText(), expected);

    testing_support::TempDir dir;
    struct Case
    {
        std::string chosen;
        std::string written;
    };
    // The extension check minds upper and lower case: "chat.txt" is kept as it is, while
    // "loud.TXT" gets another ".txt".
    const Case cases[] = {{"chat", "chat.txt"}, {"chat.txt", "chat.txt"},
                          {"loud.TXT", "loud.TXT.txt"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        ASSERT_TRUE(m_Chat->ExportTo(dir.File(c.chosen)));
        EXPECT_EQ(testing_support::ReadFileText(dir.File(c.written)), expected);
    }
    // A missing folder is not created; the export reports failure.
    EXPECT_FALSE(m_Chat->ExportTo(dir.File("missing/folder/chat")));

    m_Chat->ClearRows();
    EXPECT_EQ(m_Chat->ExportText(), "");
}

// Two stations, each with its own socket on UDP 6517 in its own namespace.
TEST_F(ChatPanelTest, TwoStationsChatOverTheMakersSocket)
{
    testing_support::Lab lab(2);
    if (!lab.Available())
    {
        GTEST_SKIP() << lab.WhyUnavailable();
    }
    struct Station
    {
        std::unique_ptr<tsVeknetSocket> socket;
        tsChatPanel* chat = nullptr;
    };
    Station stations[2];
    for (int i = 0; i < 2; ++i)
    {
        // Hosts count from 1. For i = 0 this is host 1 and the other is 2; for i = 1 it is the
        // reverse.
        const int host = i + 1;
        const int other = 2 - i;
        // The socket is made inside the host's namespace and stays bound to it, so it can be read
        // later from the test's own thread.
        ASSERT_TRUE(lab.RunInHost(host,
                                  [&stations, i, host]
                                  {
                                      stations[i].socket = std::make_unique<tsVeknetSocket>();
                                      ASSERT_TRUE(stations[i].socket->Open(
                                          {testing_support::Lab::Address(host)}));
                                  }));
        // A failed ASSERT inside the lambda leaves only the lambda, so the test has to check again
        // out here.
        ASSERT_NE(stations[i].socket, nullptr);
        stations[i].chat = new tsChatPanel(m_Frame, wxID_ANY, stations[i].socket.get());
        stations[i].chat->GetTimer().Stop();
        tsVeknetSocket::Hooks hooks;
        // The hooks run after this pass of the loop has ended, so they hold their values by copy.
        // Each station names the other's address as its only broadcast address.
        hooks.broadcastAddresses = [other]
        { return std::vector<std::string>{testing_support::Lab::AddressText(other)}; };
        hooks.userName = [i] { return std::string(i == 0 ? "front" : "booth"); };
        stations[i].chat->AttachHooks(hooks);
        stations[i].socket->SetHooks(hooks);
    }
    // Reads both sockets on each turn, since delivery here depends on ReadPackets being called. It
    // gives up after 3000 ms, so a lost packet fails the test instead of hanging it.
    const auto pumpUntil = [&stations](const std::function<bool()>& done)
    {
        return PumpUntil(
            [&]
            {
                for (Station& s : stations)
                {
                    s.socket->ReadPackets();
                }
                return done();
            },
            3000);
    };
    tsChatPanel& front = *stations[0].chat;
    tsChatPanel& booth = *stations[1].chat;

    front.GetTextField()->SetValue("c");
    ASSERT_TRUE(pumpUntil([&] { return booth.RowCount() == 1; }));
    EXPECT_EQ(booth.RowText(0, 1), "front");
    EXPECT_EQ(booth.RowText(0, 2), "Typing..");

    front.GetTextField()->ChangeValue("cue 12 go");
    front.SendMessage();
    // The message takes the place of the typing notice, so the row count is 1 before and after.
    // The text has to be checked as well, or the wait would end at once.
    ASSERT_TRUE(pumpUntil([&] { return booth.RowCount() == 1 && booth.RowText(0, 2) != "Typing.."; }));
    EXPECT_EQ(booth.RowText(0, 1), "front");
    EXPECT_EQ(booth.RowText(0, 2), "cue 12 go");
    // The first message of a new chat has the number 0, so the answer below goes out as 1.
    EXPECT_EQ(booth.GetMessageCounter(), 0);

    booth.GetTextField()->ChangeValue("ok");
    booth.SendMessage();
    EXPECT_EQ(booth.GetMessageCounter(), 1);
    // Front has its own sent row and the answer. Booth used ChangeValue, so no typing row from it
    // is in the way.
    ASSERT_TRUE(pumpUntil([&] { return front.RowCount() == 2; }));
    EXPECT_EQ(front.RowText(1, 1), "booth");
    EXPECT_EQ(front.RowText(1, 2), "ok");
    EXPECT_EQ(front.GetMessageCounter(), 1);

    // Sends the event that a press of the call button would send. Only the other station flashes,
    // not the caller.
    wxCommandEvent call(wxEVT_BUTTON, tsChatPanel::CallId);
    booth.GetEventHandler()->ProcessEvent(call);
    ASSERT_TRUE(pumpUntil([&] { return front.GetCallAlertMs() > 0; }));
    EXPECT_EQ(booth.GetCallAlertMs(), 0);

    const std::string frontExport = front.ExportText();
    // The leading space comes after the time column, so the line is found without knowing the
    // time.
    EXPECT_NE(frontExport.find(" Me cue 12 go\n"), std::string::npos);
    EXPECT_NE(frontExport.find(" booth ok\n"), std::string::npos);
    testing_support::SaveScreenshot("chat-two-stations", m_Frame);
}
} // namespace
