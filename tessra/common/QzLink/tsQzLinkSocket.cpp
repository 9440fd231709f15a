/*
 * Turns datagrams from the companion into calls on the note manager and sends back the replies.
 * HandleReceive reads a bounded batch and gives each datagram to HandleDatagram, which checks
 * opcode, sender and settings before it answers or acts. The application address kept by the
 * manager links the cases: an announcement sets it, notes are then forwarded to it, and
 * acknowledgements are accepted from it alone. The answer budget is plain unlocked state, so
 * handling must stay on one thread.
 */
#include "QzLink/tsQzLinkSocket.h"

#include <algorithm>
#include <array>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "QzLink/tsQRNoteManager.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "platform/Clock.h"

namespace
{
std::string QzUtf8(const wxString& text)
{
    // The buffer has to be a named local because the string is copied out of its memory. Passing
    // the length keeps any embedded zero character.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

tsBaseSocket::Notify PostTo(wxEvtHandler* owner)
{
    // The callback may run on the watcher thread, so it only queues an event; wxQueueEvent may be
    // called from any thread and takes ownership of the event. The owner is captured as a raw
    // pointer and must stay alive until the socket is closed. With a null owner notifications are
    // dropped.
    return [owner](int id)
    {
        if (owner != nullptr)
        {
            wxQueueEvent(owner, new wxThreadEvent(wxEVT_THREAD, id));
        }
    };
}
} // namespace

tsQzLinkSocket::tsQzLinkSocket(wxEvtHandler* owner, int socketId, tsQRNoteManager& manager)
    : tsBaseSocket(PostTo(owner), socketId), m_Manager(manager),
      m_Clock(platform::SteadyClock::Instance())
{
}

tsQzLinkSocket::tsQzLinkSocket(wxEvtHandler* owner, int socketId, tsQRNoteManager& manager,
                               std::unique_ptr<platform::DatagramSocket> transport,
                               const platform::Clock& clock)
    : tsBaseSocket(std::move(transport), PostTo(owner), socketId), m_Manager(manager),
      m_Clock(clock)
{
}

tsQzLinkSocket::~tsQzLinkSocket()
{
    // The watcher first: nothing may post for this socket once it is going.
    Close();
}

bool tsQzLinkSocket::Open()
{
    if (!Init(tsQzLink::Port, 0, true))
    {
        return false;
    }
    // A refused broadcast is shown to the user but is not a failure: the socket is bound, and
    // replies to single hosts do not need broadcasting.
    if (BroadcastFailed())
    {
        kbShowMessage("Ip broadcast failed", "Message", wxOK);
    }
    m_BudgetStartMs = m_Clock.NowMs();
    return true;
}

std::size_t tsQzLinkSocket::HandleReceive(int socketId)
{
    if (socketId != Identifier())
    {
        return 0;
    }
    std::array<std::uint8_t, tsQzLink::MaxDatagram> buffer{};
    std::uint32_t sender = 0;
    // A bounded number per turn of the loop, so that a flood does not hold the window; the
    // watcher notifies again only once the queue was empty, so what is left asks for the
    // next turn itself.
    for (std::size_t i = 0; i < DatagramsPerTurn; ++i)
    {
        const std::size_t n = ReceiveFrom(buffer.data(), buffer.size(), sender);
        if (n == 0)
        {
            // The number of datagrams handled before the empty read: if the third read gives 0, i
            // is 2 and 2 is returned.
            return i;
        }
        HandleDatagram(std::span(buffer).first(n), sender);
    }
    // Reached only when all the reads of this turn gave data, so more may be queued.
    NotifyAgain();
    return DatagramsPerTurn;
}

bool tsQzLinkSocket::IsThisComputer(std::uint32_t sender) const
{
    if ((sender >> 24) == 127)
    {
        return true;
    }
    const std::vector<std::uint32_t> locals = m_Manager.LocalAddresses();
    return std::find(locals.begin(), locals.end(), sender) != locals.end();
}

bool tsQzLinkSocket::IsLocalPeer(std::uint32_t sender) const
{
    return sender != 0 && tsNetworkItem::IsReachable(sender);
}

bool tsQzLinkSocket::TakeAnswer()
{
    // A fixed window that starts at the first call after the old one ran out. With a window begun
    // at 5000 ms and 20 answers spent by 5300, calls up to 5999 give false; a call at 6000 starts
    // a new window, refills to 20 and leaves 19.
    const std::uint64_t now = m_Clock.NowMs();
    if (now - m_BudgetStartMs >= 1000)
    {
        m_BudgetStartMs = now;
        m_AnswersLeft = AnswersPerSecond;
    }
    if (m_AnswersLeft <= 0)
    {
        return false;
    }
    --m_AnswersLeft;
    return true;
}

void tsQzLinkSocket::Send(std::span<const std::uint8_t> data, std::uint32_t address,
                          std::uint16_t port)
{
    // A datagram that cannot be sent is lost; the companion polls again.
    SendTo(data, IpToString(address), port);
}

void tsQzLinkSocket::HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender)
{
    // Tested per datagram, after the read, so the queue is still emptied while input is suspended
    // and old datagrams do not pile up for later.
    if (gNetworkInputSuspended.load())
    {
        return;
    }
    const std::optional<std::uint16_t> opcode = tsQzLink::CheckedOpcode(datagram);
    if (!opcode)
    {
        return;
    }
    const bool peer = !IsThisComputer(sender) && IsLocalPeer(sender);
    const bool addressing = gSettings.UseQRRDMAddress.Get();
    const bool notes = gSettings.UseQRRDMNotes.Get();
    switch (*opcode)
    {
    case tsQzLink::OpPoll:
        // TakeAnswer stands last in these conditions because it spends from the budget: a datagram
        // refused for its settings or its sender must not use up an answer.
        if ((addressing || notes) && peer && TakeAnswer())
        {
            Send(tsQzLink::BuildPollReply(QzUtf8(m_Manager.ShowName())), sender);
        }
        break;
    case tsQzLink::OpUidList:
        if (addressing && peer && TakeAnswer())
        {
            // The echo goes out before the entries are processed, so the companion does not wait
            // for the matching. The list costs one answer however many entries it holds.
            Send(tsQzLink::BuildUidListEcho(datagram), sender);
            HandleUidList(datagram);
        }
        break;
    case tsQzLink::OpAnnounce:
        // Unlike polls, lists and notes, an announcement is not refused for coming from this
        // computer. Nothing is sent back, so no answer is spent.
        if (notes && IsLocalPeer(sender))
        {
            m_Manager.SetAppAddress(sender);
        }
        break;
    case tsQzLink::OpNote:
        if (notes && peer && TakeAnswer())
        {
            HandleNote(datagram, sender);
        }
        break;
    case tsQzLink::OpNoteAck:
        // Address 0 means that no application has announced itself, and then no acknowledgement is
        // accepted.
        if (m_Manager.GetAppAddress() != 0 && sender == m_Manager.GetAppAddress())
        {
            if (const std::optional<tsQzLink::NoteRecord> ack = tsQzLink::ParseNoteRecord(datagram))
            {
                wxString uid = tsQzLink::FormatUidText(ack->uid);
                if (ack->pending)
                {
                    // The asterisk carries the pending flag to the manager inside the UID text.
                    uid += "*";
                }
                m_Manager.HandleNoteAck(wxString::FromUTF8(ack->stamp), uid);
            }
        }
        break;
    default:
        break;
    }
}

void tsQzLinkSocket::HandleUidList(std::span<const std::uint8_t> datagram)
{
    for (const tsQzLink::UidEntry& entry : tsQzLink::ParseUidList(datagram))
    {
        auto match = std::make_unique<tsQRRdmMatch>();
        match->fixtureId = entry.fixtureId;
        match->uid = tsQzLink::FormatUidText(entry.uid);
        DebugPrint("Received UID: " + match->uid + "\n");
        // Ownership of the match passes to the manager here, so the debug line has to read the UID
        // before this call.
        tsFixture* fixture = m_Manager.AddQrMatch(std::move(match));
        if (fixture == nullptr)
        {
            continue;
        }
        // Builds a line such as "12: Maker Type Mode - info", leaving out the mode or the info
        // when it is empty.
        wxString report = wxString::Format("%d: ", static_cast<int>(fixture->GetId())) +
                          fixture->GetManufacturer() + " " + fixture->GetType();
        if (!fixture->GetMode().empty())
        {
            report += " " + fixture->GetMode();
        }
        const wxString info = fixture->GetValueTextByLabel("Info");
        if (!info.empty())
        {
            report += " - " + info;
        }
        SendTextMessage(report, 1, "Found Match", 0);
    }
}

void tsQzLinkSocket::HandleNote(std::span<const std::uint8_t> datagram, std::uint32_t sender)
{
    std::optional<tsQzLink::NoteRecord> record = tsQzLink::ParseNoteRecord(datagram);
    if (!record)
    {
        return;
    }
    // The acknowledgement is the received record with only its opcode changed, high byte first at
    // offsets 8 and 9. The copy reads NoteRecordSize bytes, so the datagram must be at least that
    // long.
    std::array<std::uint8_t, tsQzLink::NoteRecordSize> ack{};
    std::copy_n(datagram.begin(), ack.size(), ack.begin());
    ack[8] = static_cast<std::uint8_t>(tsQzLink::OpNoteAck >> 8);
    ack[9] = static_cast<std::uint8_t>(tsQzLink::OpNoteAck & 0xFF);
    Send(ack, sender);

    // Kept apart from the match, which is moved into the manager, because the fallback by fixture
    // ID below needs the text again.
    const wxString noteText = wxString::FromUTF8(record->note);
    auto match = std::make_unique<tsQRRdmNoteMatch>();
    match->note = noteText;
    match->uid = tsQzLink::FormatUidText(record->uid);
    tsRdmDevice* device = m_Manager.ApplyNoteByUid(std::move(match));
    if (device != nullptr)
    {
        if (tsFixture* fixture = device->GetMatchedFixture())
        {
            // The fixture matched to the device replaces the ID the sender gave, so the forwarded
            // or logged record names the fixture known here. A device without a matched fixture
            // leaves the sender's ID in place.
            record->fixtureId = static_cast<std::uint16_t>(fixture->GetId());
        }
    }
    else
    {
        // No device has this UID, so the note is applied through the fixture ID in the record
        // instead.
        m_Manager.SetFixtureNoteById(noteText, record->fixtureId);
    }
    // Set after the acknowledgement went out, so the show name reaches the application or the log
    // but not the sender.
    record->show = QzUtf8(m_Manager.ShowName());
    if (m_Manager.GetAppAddress() != 0)
    {
        Send(tsQzLink::BuildNoteRecord(*record), m_Manager.GetAppAddress(), tsQzLink::NotePort);
    }
    else
    {
        m_Manager.AddToLogQueue(FormatNoteLine(*record));
    }
}

void tsQzLinkSocket::SendNote(const tsQzLink::NoteLine& line, std::uint32_t address)
{
    Send(tsQzLink::BuildNoteRecord(tsQzLink::RecordFromLine(line)), address, tsQzLink::NotePort);
}

void tsQzLinkSocket::SendTextMessage(const wxString& text, std::uint8_t kind, const wxString& title,
                                     std::uint32_t address)
{
    // Encoded once; the same bytes serve a single address or every broadcast address.
    const auto message = tsQzLink::BuildTextMessage(QzUtf8(text), kind, QzUtf8(title));
    if (address != 0)
    {
        Send(message, address);
        return;
    }
    for (const std::string& broadcast : *gBroadcastAddresses.Snapshot())
    {
        SendTo(message, broadcast);
    }
}

tsQzLink::NoteLine tsQzLinkSocket::FormatNoteLine(const tsQzLink::NoteRecord& record)
{
    std::string date;
    std::string time;
    tsQRNoteManager::FormatStampDate(record.stamp, date, time);
    return tsQzLink::LineFromRecord(record, std::move(date), std::move(time));
}
