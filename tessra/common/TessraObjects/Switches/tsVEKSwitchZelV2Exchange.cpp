// The V2 gigabit switch's conversation with the device: TLV read (192), verify and write (193),
// replies reassembled over several datagrams, and the units' port status requests.
#include <algorithm>
#include <array>

#include <wx/intl.h>

#include "Object/kbObject.h"
#include "Object/kbTlvStream.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"

namespace
{
// The three fields are two bytes each, and the length at 22 and 23 ends exactly where the 24-byte
// header does.
constexpr std::size_t ZelV2SequenceAt = 8;
constexpr std::size_t ZelV2KindAt = 20;
constexpr std::size_t ZelV2LengthAt = 22;
// Far larger than one payload, so that a category or property too big to send can still be encoded
// and measured.
constexpr std::size_t ZelV2ScratchBytes = 64 * 1024;

// Writes the low 16 bits, high byte first: 0x0102 becomes 01 02. Higher bits are dropped without
// notice.
void ZelV2PutBE(std::span<std::uint8_t> p, std::size_t at, std::size_t value)
{
    p[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    p[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void ZelV2PutLE(std::span<std::uint8_t> p, std::size_t at, std::size_t value)
{
    p[at] = static_cast<std::uint8_t>(value & 0xFF);
    p[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Queue entries of slave unit ports are told from the switch's own by their key prefix alone, so a
// new kind of unit key must start with one of these two.
bool IsUnitKey(const wxString& key)
{
    return key.StartsWith("Unit ") || key.StartsWith("Unit_");
}
} // namespace

// ---- messages --------------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::FillTlvHeader(std::span<std::uint8_t> packet, std::uint16_t command,
                                         bool sequenceBigEndian, std::uint16_t kind,
                                         std::size_t length, bool lengthBigEndian) const
{
    tsVeknetCodec::WriteHeader(packet, command);
    (sequenceBigEndian ? ZelV2PutBE : ZelV2PutLE)(packet, ZelV2SequenceAt, m_TlvSequenceNumber);
    // The kind is little-endian in every request, while the other two orders vary: a read has
    // sequence little and length big, a verify has both little, a write has both big.
    ZelV2PutLE(packet, ZelV2KindAt, kind);
    (lengthBigEndian ? ZelV2PutBE : ZelV2PutLE)(packet, ZelV2LengthAt, length);
}

// Encodes the request in place behind the header. The sequence number is used as it stands and not
// advanced here.
std::vector<std::uint8_t> tsVEKSwitchZelV2Base::BuildReadRequest(bool verify)
{
    std::vector<std::uint8_t> packet(VerifySize, 0);
    kbTlvStream stream =
        kbTlvStream::Writer(std::span<std::uint8_t>(packet).subspan(HeaderSize, PayloadMax));
    WriteTlv(stream, kbTlvMode::ReadRequest);
    // The extra byte is the stream's end byte, already zero from the packet's zero fill. A
    // position of 40 gives a length of 41 and a read packet of 65 bytes; a verify keeps all 1224
    // bytes, with 41 still in its length field.
    const std::size_t length = stream.Position() + 1;
    FillTlvHeader(packet, CommandRead, false, 1, length, !verify);
    if (!verify)
    {
        packet.resize(HeaderSize + length);
    }
    return packet;
}

// Packs greedily: categories join the current chunk while the whole still encodes to 1200 bytes or
// less. If A and B together take 1100 bytes and C would make it 1400, A and B share one request
// and C opens the next.
std::vector<std::vector<std::uint8_t>>
tsVEKSwitchZelV2Base::BuildWriteRequests(const std::vector<kbProperty*>& queued)
{
    // The queued properties by category, in property-list order.
    std::vector<kbProperty*> sorted = queued;
    // Sorted by address, only for the binary search below; the order sent comes from the walk over
    // m_Properties.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<kbProperty*>> groups;
    // Each category opens a new group, even if nothing in it is queued. A queued property that
    // stands before the first category, or is not in the list, falls out here.
    for (kbProperty* p : m_Properties)
    {
        if (p->IsCategory())
        {
            groups.emplace_back();
        }
        else if (!groups.empty() && std::binary_search(sorted.begin(), sorted.end(), p))
        {
            groups.back().push_back(p);
        }
    }
    std::vector<std::uint8_t> scratch(ZelV2ScratchBytes, 0);
    const auto encode = [&](const std::vector<kbProperty*>& list)
    {
        // The buffer is shared by all encodings, so bytes of a longer earlier one would otherwise
        // stand where the end byte must be zero.
        std::fill(scratch.begin(), scratch.end(), std::uint8_t{0});
        kbTlvStream stream = kbTlvStream::Writer(scratch);
        WriteTlv(stream, kbTlvMode::SelectedValues, &list);
        return std::vector<std::uint8_t>(
            scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(stream.Position() + 1));
    };
    // Measured by really encoding the list, as the size of a joined list is not simply the sum of
    // its parts.
    const auto fits = [&](const std::vector<kbProperty*>& list)
    { return encode(list).size() <= PayloadMax; };

    std::vector<std::vector<kbProperty*>> chunks;
    std::vector<kbProperty*> current;
    const auto flush = [&]()
    {
        if (!current.empty())
        {
            chunks.push_back(current);
            current.clear();
        }
    };
    for (const auto& group : groups)
    {
        if (group.empty())
        {
            continue;
        }
        // Joined in a copy, so that the current chunk is unchanged if the category does not fit.
        std::vector<kbProperty*> joined = current;
        joined.insert(joined.end(), group.begin(), group.end());
        if (fits(joined))
        {
            current = std::move(joined);
            continue;
        }
        // Closing the chunk first gives the category an empty one, so it is split only if it is
        // too big by itself.
        flush();
        if (fits(group))
        {
            current = group;
            continue;
        }
        // A category too big for one datagram goes out property by property.
        for (kbProperty* p : group)
        {
            std::vector<kbProperty*> more = current;
            more.push_back(p);
            if (!fits(more))
            {
                flush();
                more = {p};
            }
            if (!fits(more))
            {
                // The property is too big even alone and is left out. The flush above has emptied
                // the current chunk, so the next property starts a fresh one.
                DebugPrint("TLV to Big\n");
                Log(wxString::Format("TLV item %s too big to write", p->GetName()), true);
                continue;
            }
            // What remains after the last property stays open, and the next category may still
            // join it.
            current = std::move(more);
        }
    }
    flush();
    if (chunks.empty())
    {
        // With nothing to send, one empty list still yields one request, so the result is never
        // empty.
        chunks.emplace_back();
    }

    std::vector<std::vector<std::uint8_t>> requests;
    std::uint16_t sequence = m_TlvSequenceNumber;
    for (const auto& chunk : chunks)
    {
        const std::vector<std::uint8_t> payload = encode(chunk);
        std::vector<std::uint8_t> packet(HeaderSize + payload.size(), 0);
        std::copy(payload.begin(), payload.end(),
                  packet.begin() + static_cast<std::ptrdiff_t>(HeaderSize));
        // FillTlvHeader reads the sequence from the member, so each request's number is lent to it
        // and then put back. From 7, three requests carry 7, 8 and 9 while the member stays 7;
        // WriteNextChange advances it as it sends.
        const std::uint16_t kept = m_TlvSequenceNumber;
        m_TlvSequenceNumber = sequence;
        FillTlvHeader(packet, CommandWrite, true, 0, payload.size(), true);
        m_TlvSequenceNumber = kept;
        ++sequence;
        requests.push_back(std::move(packet));
    }
    return requests;
}

// Walks only the top level, skipping each item's content by its length. Empty input, or input that
// runs out before an end byte, is incomplete.
bool tsVEKSwitchZelV2Base::IsTlvStreamComplete(std::span<const std::uint8_t> bytes)
{
    std::size_t pos = 0;
    const std::size_t n = bytes.size();
    while (pos < n)
    {
        const std::uint8_t header = bytes[pos++];
        if (header == 0x00)
        {
            return true;
        }
        // A one-byte item without tag or content. It must be tested before the low-nibble check,
        // which would take it for malformed.
        if (header == 0x10)
        {
            continue;
        }
        if ((header & 0x0F) == 0)
        {
            return true; // malformed: the walk ends here, nothing more would be read
        }
        // The low nibble is the tag code, the high one the length code. Codes up to 11 stand for
        // themselves; 12 to 15 announce one to four further bytes. Header 0xC3 has tag 3 and one
        // length byte; if that is 0x20, 32 content bytes are skipped.
        const int tagCode = header & 0x0F;
        const int lengthCode = header >> 4;
        const std::size_t tagBytes = tagCode >= 12 ? static_cast<std::size_t>(tagCode - 11) : 0;
        const std::size_t lengthBytes =
            lengthCode >= 12 ? static_cast<std::size_t>(lengthCode - 11) : 0;
        if (pos + tagBytes + lengthBytes > n)
        {
            return false;
        }
        pos += tagBytes;
        std::size_t length = lengthCode >= 12 ? 0 : static_cast<std::size_t>(lengthCode);
        for (std::size_t i = 0; i < lengthBytes; ++i)
        {
            length = (length << 8) | bytes[pos++];
        }
        // Compared with what is left rather than by adding to pos, so a huge length cannot
        // overflow; the check above keeps pos within n.
        if (length > n - pos)
        {
            return false;
        }
        pos += length;
    }
    return false;
}

bool tsVEKSwitchZelV2Base::TlvReplyComplete() const
{
    // Clamped so that the span never reaches past the buffer, even if the fill count is larger.
    const std::size_t filled = std::min(m_Session.TlvFilled(), m_Session.TlvBuffer().size());
    return IsTlvStreamComplete(std::span<const std::uint8_t>(m_Session.TlvBuffer().data(), filled));
}

void tsVEKSwitchZelV2Base::ResetTlvReply()
{
    m_Session.ClearTlv();
}

// ---- read and verify -------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::StartReadConfig()
{
    DebugPrint("Read Switch Zel via TLV\n");
    if (!m_Session.BeginIfReachable(Read))
    {
        return;
    }
    // Cleared so that a later compare is not handled as the verify of an earlier write.
    m_VerifyAfterWrite = false;
    SendReadRequest(Read);
}

void tsVEKSwitchZelV2Base::StartVerifyConfig()
{
    DebugPrint("Verify Switch Zel via TLV\n");
    // A write that ended without completing (a lost device) does not block verifies for ever.
    if (m_Writing && m_Session.GetOperation() != Idle)
    {
        return;
    }
    if (!m_Session.BeginIfReachable(Verify))
    {
        return;
    }
    SendReadRequest(Verify);
}

void tsVEKSwitchZelV2Base::SendReadRequest(Operation operation)
{
    // The old reply must go before the request does, or its bytes would count towards the new one
    // and could make it look complete.
    ResetTlvReply();
    std::vector<std::uint8_t> request = BuildReadRequest(operation == Verify);
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKSwitchZelV2Base::HandleReadReply(const tsVeknetReply& reply)
{
    // Completeness is judged on the session's gathered buffer, not on this one reply, so the
    // settings are read only once the whole stream is there.
    if (reply.code != tsVeknetCodes::CodeTlvFragment || !TlvReplyComplete())
    {
        return; // more of the reply is on its way
    }
    kbTlvStream stream = kbTlvStream::Reader(m_Session.TlvBuffer());
    ReadTlv(stream);
    OnReadComplete();
}

void tsVEKSwitchZelV2Base::HandleVerifyReply(const tsVeknetReply& reply)
{
    if (reply.code != tsVeknetCodes::CodeTlvFragment || !TlvReplyComplete())
    {
        return;
    }
    kbTlvStream stream = kbTlvStream::Reader(m_Session.TlvBuffer());
    kbPropertyList differing;
    CompareTlv(stream, differing);
    // Without a preceding write this is a plain compare, which succeeds only if nothing differs.
    if (!m_VerifyAfterWrite)
    {
        // What differs is queued, so that [Program] after the compare sends it.
        for (kbProperty* p : differing)
        {
            AddPropertyToUpdateList(p->GetName(), p->GetLabel());
        }
        EndOperation(differing.empty(), 0);
        return;
    }
    m_VerifyAfterWrite = false;
    if (differing.empty())
    {
        OnWriteComplete();
        return;
    }
    // What the switch did not take stays queued for the next programming.
    for (kbProperty* p : m_Written)
    {
        // Only properties that were both written and found different are queued again. After
        // writing A and B, with B and C differing, B is queued while the log names B and C.
        if (std::find(differing.begin(), differing.end(), p) != differing.end())
        {
            AddPropertyToUpdateList(p->GetName(), wxString());
        }
    }
    wxString names;
    for (const kbProperty* p : differing)
    {
        names += (names.empty() ? "" : ", ") + p->GetLabel();
    }
    Log(wxString::Format("%s: settings not taken by the switch: %s", GetName(), names), true);
    m_Written.clear();
    EndOperation(false, 0);
}

void tsVEKSwitchZelV2Base::HandleWriteReply(const tsVeknetReply& reply)
{
    (void)reply; // the switch does not acknowledge writes; the verify after them tells
}

// ---- write -----------------------------------------------------------------------------------

std::vector<tsUpdateProp> tsVEKSwitchZelV2Base::TakeUnitEntries()
{
    // Moves this switch's unit entries out of the global list. Each call needs a matching
    // RestoreUnitEntries, or those changes are lost.
    std::vector<tsUpdateProp> kept;
    auto& entries = gUpdatePropList.Entries();
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->device == this && IsUnitKey(it->key))
        {
            kept.push_back(*it);
            it = entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return kept;
}

void tsVEKSwitchZelV2Base::RestoreUnitEntries(std::vector<tsUpdateProp> entries)
{
    for (tsUpdateProp& entry : entries)
    {
        // Appended at the end, so the unit entries keep their order among themselves but move
        // behind all others.
        gUpdatePropList.Entries().push_back(std::move(entry));
    }
}

void tsVEKSwitchZelV2Base::StartWriteConfig(bool queueAll)
{
    // Set before anything is sent, as StartVerifyConfig holds back on it while an operation runs.
    m_Writing = true;
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    m_Session.SetOperation(Write);
    WriteNextChange();
}

// Sends all requests at once without waiting between them, then one verify for the lot.
void tsVEKSwitchZelV2Base::WriteNextChange()
{
    // Taken out before the queue is collected, so that they reach neither the requests nor
    // m_Written, and put back straight after.
    std::vector<tsUpdateProp> units = TakeUnitEntries();
    if (!units.empty())
    {
        Log(wxString::Format("%s: %d slave unit port changes not written (the V2 switch does not "
                             "carry them), still queued",
                             GetName(), static_cast<int>(units.size())),
            true);
    }
    std::vector<kbProperty*> queued;
    m_UpdateQueue.Collect(queued);
    RestoreUnitEntries(std::move(units));
    const auto requests = BuildWriteRequests(queued);
    for (const auto& request : requests)
    {
        std::vector<std::uint8_t> packet = request;
        m_Session.Send(packet, RequestWaitMs);
        ++m_TlvSequenceNumber;
    }
    // The verify tells whether the switch took the write; its request is the one kept.
    m_Written = queued;
    // Makes HandleVerifyReply finish the write instead of treating the reply as a plain compare.
    m_VerifyAfterWrite = true;
    m_Session.RestartWait(RequestWaitMs);
    // The verify is started by hand, since StartVerifyConfig would return at once while m_Writing
    // is set.
    m_Session.SetOperation(Verify);
    m_Session.Walk().step = 0;
    ResetTlvReply();
    // Built after the loop, so it carries the number following the last write's.
    std::vector<std::uint8_t> verify = BuildReadRequest(true);
    m_Session.Send(verify, RequestWaitMs);
}

// ---- completion ------------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::ForgetExchange()
{
    tsVEKNodeV3::ForgetExchange();
    m_TlvSequenceNumber = 0;
    m_LinkSpeeds.fill(0);
    m_Writing = false;
    m_Written.clear();
    m_VerifyAfterWrite = false;
}

void tsVEKSwitchZelV2Base::OnReadComplete()
{
    // The unit entries are out of the list while the base class completes, so nothing it does to
    // the queue can touch them.
    std::vector<tsUpdateProp> units = TakeUnitEntries();
    tsVEKNodeV3::OnReadComplete();
    RestoreUnitEntries(std::move(units));
}

void tsVEKSwitchZelV2Base::OnWriteComplete()
{
    std::vector<tsUpdateProp> units = TakeUnitEntries();
    tsVEKNodeV3::OnWriteComplete();
    RestoreUnitEntries(std::move(units));
    m_Written.clear();
    m_Writing = false;
}

void tsVEKSwitchZelV2Base::EndOperation(bool ok, int value)
{
    tsVEKNodeV3::EndOperation(ok, value);
    // Cleared on success and failure alike, so that an aborted write leaves no state behind for
    // the next verify.
    m_VerifyAfterWrite = false;
    m_Writing = false;
    UpdateSlaveUnitStatus();
}

bool tsVEKSwitchZelV2Base::ShouldResend() const
{
    return !m_Session.AwaitsFirstPort();
}

void tsVEKSwitchZelV2Base::OnTick(long elapsedMs)
{
    tsVEKNodeV3::OnTick(elapsedMs);
}

void tsVEKSwitchZelV2Base::RequestPortStatus()
{
    // Status requests stay out of a running read, write or verify.
    if (!m_Model.HasPortStatusReport() || m_Session.GetOperation() != Idle)
    {
        return;
    }
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        std::array<std::uint8_t, UnitStatusSize> request{};
        tsVeknetCodec::WriteHeader(request, tsVeknetCodes::CodePortStatus);
        // The unit goes in the high nibble with port 0: the first unit is 0x10, the third 0x30,
        // and the fifteenth 0xF0 still fits the byte.
        tsVeknetSwitchCodec::WritePort(request, static_cast<std::uint8_t>((u + 1) << 4));
        m_Session.Send(request, RequestWaitMs);
    }
}
