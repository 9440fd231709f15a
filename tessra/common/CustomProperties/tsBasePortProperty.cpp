/*
 * Gives a port property its shared behaviour: converting universe and control-source settings
 * between packet codes, list choices, text and XML, and holding per-channel levels for several
 * sources. Universe frames enter through RouteUniverseFrame, which picks the source slot and the
 * frame channel for each port channel and stores the result as a level plus a presence bit.
 * Readers take those levels singly or as a whole copy, with m_PortLock guarding both sides.
 * Joining and leaving universes keeps the owner registered with the universe it listens to. The
 * packet methods are plain defaults here, apart from the softpatch blocks, which work once
 * GetSoftpatchTables returns tables.
 */
#include "CustomProperties/tsBasePortProperty.h"

#include <algorithm>

#include <wx/variant.h>
#include <wx/xml/xml.h>

#include "CustomProperties/tsSoftpatchTables.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Settings/tsSettings.h"
#include "Socket/tsByteReader.h"
#include "TessraObjects/tsUniverse.h"
#include "TessraObjects/tsUniverseAddress.h"

namespace
{
constexpr std::size_t BlockIndexOffset = 9;
constexpr std::size_t SoftpatchDataOffset = 10;
// Bases for the single integer that stands for a universe in a choice list. They are not the
// packet codes: type 2, number 1 is choice 257 but packet code 256, so the two forms must not be
// mixed.
constexpr int ChoiceSacn = 768;
constexpr int ChoiceArtNet = 512;
constexpr int ChoiceVeldcast = 256;

const kbObjectWithPropertiesPool& ShowUniverseList()
{
    // Stands in when no show universes exist, so the name lookups can take a reference without a
    // null test. It is static because the returned reference must outlive the call.
    static const kbObjectWithPropertiesPool empty;
    const kbObjectWithPropertiesPool* universes = tsUniverse::ShowUniverses();
    return universes != nullptr ? *universes : empty;
}
} // namespace

tsBasePortProperty::tsBasePortProperty() : m_RdmMode(gSettings.RdmMode2) {}

tsBasePortProperty::~tsBasePortProperty() = default;

bool tsBasePortProperty::GetConfigDifferences(std::span<const std::uint8_t>, bool)
{
    // The default compares nothing and answers true whatever the reply holds.
    return true;
}

void tsBasePortProperty::ParseConfigReply(std::span<const std::uint8_t>) {}

int tsBasePortProperty::BuildProgramPacket(int, std::span<std::uint8_t>)
{
    // Zero means no bytes were written, the same convention BuildSoftpatchBlock uses when it
    // cannot build a packet.
    return 0;
}

int tsBasePortProperty::GetUniverseRole(int, int) const
{
    return 0;
}

tsUniverse* tsBasePortProperty::GetUniverse(int) const
{
    return nullptr;
}

int tsBasePortProperty::BuildSoftpatchBlock(int blockIndex, std::span<std::uint8_t> packet,
                                            int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    // The tests rely on short-circuit order: subspan on a span that is too short is undefined
    // behaviour, so the size must be checked before the block is cut out. The header bytes are
    // written only once the tables have accepted the block.
    if (tables == nullptr || packet.size() < SoftpatchPacketBytes ||
        !tables->BuildBlock(blockIndex, generation,
                            packet.subspan(SoftpatchDataOffset, tsSoftpatchTables::BlockBytes)))
    {
        return 0;
    }
    PutU16(packet, 6, SoftpatchWriteOpcode);
    // The index travels in one byte, so only 0 to 255 survive the cast. Byte 8 and the bytes
    // before the opcode at offset 6 are not set here.
    packet[BlockIndexOffset] = static_cast<std::uint8_t>(blockIndex);
    return static_cast<int>(SoftpatchPacketBytes);
}

bool tsBasePortProperty::ApplySoftpatchBlock(std::span<const std::uint8_t> reply, int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    if (tables == nullptr || reply.size() < SoftpatchPacketBytes)
    {
        return false;
    }
    // The block is chosen by the index inside the reply, not by the caller, so replies need not be
    // matched to requests here.
    return tables->ApplyBlock(reply[BlockIndexOffset], generation,
                              reply.subspan(SoftpatchDataOffset, tsSoftpatchTables::BlockBytes));
}

bool tsBasePortProperty::VerifySoftpatchBlock(std::span<const std::uint8_t> reply, int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    if (tables == nullptr || reply.size() < SoftpatchPacketBytes)
    {
        return false;
    }
    // Takes the reply apart exactly as ApplySoftpatchBlock does, so a change to the packet layout
    // must be made in both and in BuildSoftpatchBlock.
    return tables->VerifyBlock(reply[BlockIndexOffset], generation,
                               reply.subspan(SoftpatchDataOffset, tsSoftpatchTables::BlockBytes));
}

// The high byte selects the type and the rest gives the number. Type 2 counts from 1, so code 256
// is number 1 and 511 is number 256; type 1 counts from 0, so 512 is number 0. Codes from 768 up
// are type 0, with 769 giving number 1, and codes below 256 mean no universe.
void tsBasePortProperty::DecodeUniverseCode(std::uint16_t code, int& type, int& number)
{
    switch (code >> 8)
    {
    case 0:
        type = -1;
        number = -1;
        break;
    case 1:
        type = 2;
        number = code - 255;
        break;
    case 2:
        type = 1;
        number = code - 512;
        break;
    default:
        type = 0;
        number = code - 768;
        break;
    }
}

void tsBasePortProperty::WriteUniverseCode(std::span<std::uint8_t> destination, int type,
                                           int number)
{
    if (destination.size() < 2)
    {
        return;
    }
    // EncodeUniverseCode takes the number first while this method takes the type first; both are
    // ints, so the compiler will not notice a swap. The code is then stored high byte first.
    const std::uint16_t code = EncodeUniverseCode(number, type);
    destination[0] = static_cast<std::uint8_t>(code >> 8);
    destination[1] = static_cast<std::uint8_t>(code & 0xFF);
}

bool tsBasePortProperty::UniverseCodeMatches(std::uint16_t code, int type, int number)
{
    if ((code >> 8) == 0)
    {
        // A code without a universe matches as soon as either half is unset, so type 1 with number
        // -1 counts as equal. Comparing with the decoded pair would demand that both be -1.
        return type == -1 || number == -1;
    }
    int codeType = -1;
    int codeNumber = -1;
    DecodeUniverseCode(code, codeType, codeNumber);
    return codeType == type && codeNumber == number;
}

// Kinds 0 and 1 are their own code and ignore the channel. Kinds 2 and 3 add a channel counted
// from 1: channel 1 of kind 2 is 512 and channel 512 is 1023, then kind 3 runs from 1024 to 1535.
// Any other kind leaves the code as it was.
void tsBasePortProperty::EncodeControlSource(int kind, int channel, std::uint16_t& code)
{
    switch (kind)
    {
    case 0:
    case 1:
        code = static_cast<std::uint16_t>(kind);
        break;
    case 2:
        code = static_cast<std::uint16_t>(channel + 511);
        break;
    case 3:
        code = static_cast<std::uint16_t>(channel + 1023);
        break;
    default:
        break;
    }
}

// Codes 0 and 1 set only the kind, and codes outside the known ranges set neither output, so
// callers must initialise both. Code 1030 gives kind 3, channel 7.
void tsBasePortProperty::DecodeControlSource(std::uint16_t code, int& kind, int& channel)
{
    if (code <= 1)
    {
        kind = code;
    }
    else if (code >= 512 && code <= 1023)
    {
        kind = 2;
        channel = code - 511;
    }
    else if (code >= 1024 && code <= 1535)
    {
        kind = 3;
        channel = code - 1023;
    }
}

bool tsBasePortProperty::ControlSourceMatches(std::uint16_t code, int kind, int channel)
{
    if (code <= 1)
    {
        return kind == code;
    }
    if (code >= 512 && code <= 1023)
    {
        return kind == 2 && channel == code - 511;
    }
    if (code >= 1024 && code <= 1535)
    {
        return kind == 3 && channel == code - 1023;
    }
    // An unknown code counts as a match, in line with DecodeControlSource, which would change
    // nothing for it.
    return true;
}

int tsBasePortProperty::UniverseChoiceValue(int number, int type)
{
    switch (type)
    {
    case 0:
        return number + ChoiceSacn;
    case 1:
        return number + ChoiceArtNet;
    case 2:
        return number + ChoiceVeldcast;
    default:
        return -1;
    }
}

bool tsBasePortProperty::ReadUniverseChoice(int value, int& number, int& type)
{
    // The comparison is strict, so 768 falls through to type 1 as number 256, while 769 is type 0,
    // number 1. On failure both outputs stay untouched.
    if (value > ChoiceSacn)
    {
        type = 0;
        number = value - ChoiceSacn;
    }
    else if (value >= ChoiceArtNet)
    {
        type = 1;
        number = value - ChoiceArtNet;
    }
    else if (value > ChoiceVeldcast && value < ChoiceArtNet)
    {
        type = 2;
        number = value - ChoiceVeldcast;
    }
    else
    {
        return false;
    }
    return true;
}

wxString tsBasePortProperty::TypeName(int type)
{
    switch (type)
    {
    case 0:
        return "sACN";
    case 2:
        return "Veldcast";
    // Anything but 0 and 2 gets this name, even -1, so callers that may hold an unset type must
    // test it first, as WriteUniverseElement does.
    default:
        return "Art-Net";
    }
}

// The match is exact and case-sensitive, because these names are also what WriteUniverseElement
// stores. Renaming one would make ReadUniverseElement ignore the type in existing data.
int tsBasePortProperty::TypeFromName(const wxString& name)
{
    if (name == "sACN")
    {
        return 0;
    }
    if (name == "Art-Net")
    {
        return 1;
    }
    if (name == "Veldcast")
    {
        return 2;
    }
    return -1;
}

wxXmlNode* tsBasePortProperty::WriteUniverseElement(wxXmlNode* parent, const wxString& name,
                                                    int number, int type)
{
    // The constructor links the element into the parent, which then owns it; the returned pointer
    // is for adding to it, not for deleting. wxXmlNode puts a new child in front of the existing
    // ones, so successive calls yield elements in reverse order.
    auto* element = new wxXmlNode(parent, wxXML_ELEMENT_NODE, name);
    element->AddAttribute("UniverseID", wxString::Format("%d", number));
    if (type >= 0 && type <= 2)
    {
        element->AddAttribute("UniverseType", TypeName(type));
    }
    return element;
}

void tsBasePortProperty::ReadUniverseElement(const wxXmlNode* element, int& number, int& type)
{
    long value = -1;
    // Missing, non-numeric and out-of-range IDs all end up as -1: "70000" exceeds 0xFFFF and reads
    // as no universe.
    if (!element->GetAttribute("UniverseID", "-1").ToLong(&value) || value < -1 || value > 0xFFFF)
    {
        value = -1;
    }
    number = static_cast<int>(value);
    const int parsed = TypeFromName(element->GetAttribute("UniverseType", "-1"));
    // Unlike the number, the type is replaced only by a known name. With a missing or unknown
    // attribute the caller's value stands and so acts as the default.
    if (parsed >= 0)
    {
        type = parsed;
    }
}

wxString tsBasePortProperty::GetUniverseDisplayText(int number, int type)
{
    if (number == -1 || type == -1)
    {
        return {};
    }
    return tsUniverseAddress::GetUniverseName(ShowUniverseList(), type, number);
}

wxString tsBasePortProperty::GetUniverseLongName(int number, int type)
{
    return tsUniverseAddress::GetLongUniverseName(ShowUniverseList(), type, number);
}

void tsBasePortProperty::SetUniverseFromText(const wxString& text, int& number, int& type)
{
    // Must run before the assignments below, since the old number and type are what identify the
    // universe to leave.
    LeaveUniverse(number, type);
    int newType = -1;
    int newNumber = -1;
    if (!ParseUniverseText(text.Strip(wxString::both), newType, newNumber))
    {
        return;
    }
    number = newNumber;
    type = newType;
    JoinUniverse(number, type);
}

void tsBasePortProperty::JoinUniverse(int number, int type)
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    // Joining creates the universe if needed, whereas LeaveUniverse only looks it up, so leaving
    // never brings a new universe into being.
    if (tsUniverse* universe = tsUniverse::FindOrCreate(number, type))
    {
        universe->AddFixture(m_Owner, true);
    }
}

void tsBasePortProperty::LeaveUniverse(int number, int type)
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    if (tsUniverse* universe = tsUniverse::Find(number, type))
    {
        universe->RemoveFixture(m_Owner, true);
    }
}

void tsBasePortProperty::SetSourceValue(int channel, int value, int source)
{
    // StoreSourceValue does not lock by itself. RouteUniverseFrame calls it directly while holding
    // this mutex, which is not recursive, so calling SetSourceValue from there would lock it
    // twice.
    const std::lock_guard<std::mutex> lock(m_PortLock);
    StoreSourceValue(channel, value, source);
}

// Requires m_PortLock to be held. Source -1 is the port's input and 0 to Sources - 1 are the
// outputs' sources; value -1 removes the level. Arguments out of range are dropped before they can
// index the arrays.
void tsBasePortProperty::StoreSourceValue(int channel, int value, int source)
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources || value < -1 ||
        value > 255)
    {
        return;
    }
    // The take-over data receives the numbered sources only; input levels stay out of it.
    if (source >= 0)
    {
        m_TakeOver.m_Data.SetSourceValue(channel, value, source);
    }
    auto& mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
    auto& values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    // One presence bit per channel: channel 10 is bit 2 of byte 1, mask 0x04. The bit is what
    // tells a level of 0 from no level at all.
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    if (value == -1)
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] & ~bit);
        // Zeroing the removed level means a copy of the values carries no stale number where the
        // mask bit is clear.
        values[c] = 0;
    }
    else
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] | bit);
        values[c] = static_cast<std::uint8_t>(value);
    }
}

bool tsBasePortProperty::HasSourceValue(int channel, int source) const
{
    // A stored level of 0 counts as present; only -1 means there is none.
    return GetSourceValue(channel, source) >= 0;
}

int tsBasePortProperty::GetSourceValue(int channel, int source) const
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources)
    {
        return -1;
    }
    const std::lock_guard<std::mutex> lock(m_PortLock);
    const auto& mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
    const auto& values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    return (mask[c / 8] & (1u << (c % 8))) != 0 ? values[c] : -1;
}

void tsBasePortProperty::CopySourceValues(int source, std::array<std::uint8_t, 512>& values,
                                          std::array<std::uint8_t, 64>& mask) const
{
    if (source < -1 || source >= Sources)
    {
        values.fill(0);
        mask.fill(0);
        return;
    }
    // Values and mask are copied under one lock, so they belong to the same moment. Reading the
    // channels one by one could mix two frames.
    const std::lock_guard<std::mutex> lock(m_PortLock);
    values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
}

void tsBasePortProperty::RouteUniverseFrame(const UniverseFrame& frame,
                                            const OutputRouting& routing)
{
    // Modes: 2 Single, 3 Priority, 4 HTP, 5 LTP, 6 Dual Custom, 7 Softpatch.
    if (!IsOutputActive() || routing.mode < 2 || frame.values.size() < 512 ||
        frame.presence.size() < 512 || (routing.mode == 7 && routing.tables == nullptr))
    {
        return;
    }
    // The first matching slot wins, so a frame feeds one source at most. Unset slots hold -1 and
    // are skipped even if the frame's own number is -1.
    int source = -1;
    for (int s = 0; s < 3 && source < 0; ++s)
    {
        const auto i = static_cast<size_t>(s);
        if (routing.number[i] != -1 && frame.number == routing.number[i] &&
            frame.type == routing.type[i])
        {
            source = s;
        }
    }
    if (source < 0)
    {
        return;
    }
    // Held over all 512 channels, so readers see the frame either wholly stored or not at all.
    const std::lock_guard<std::mutex> lock(m_PortLock);
    for (int channel = 0; channel < 512; ++channel)
    {
        const auto ch = static_cast<size_t>(channel);
        int from = -1;
        bool taken = false;
        switch (routing.mode)
        {
        case 2:
            taken = source == 0;
            from = channel;
            break;
        case 3:
        case 4:
        case 5:
            // These three modes store each slot unchanged under its own source; no merging of the
            // levels takes place here.
            taken = true;
            from = channel;
            break;
        // Only the first two slots count. An offset moves the universe up the port: with 100, port
        // channel 100 reads frame channel 0, and channels 0 to 99 get a negative index that the
        // range test below skips.
        case 6:
            taken = source < 2;
            from =
                source == 0 ? channel - routing.secondaryOffset : channel - routing.primaryOffset;
            break;
        case 7:
        {
            // The tables give each port channel its own frame channel per slot. Without
            // generation3, mode 0 takes slot 0 only, mode 1 takes slot 1 only and other modes take
            // both. With generation3 the first two slots are always stored, and slot 2 joins for
            // modes 2 and 3.
            const tsSoftpatchTables& t = *routing.tables;
            if (source == 2)
            {
                taken = routing.generation3 && (t.modes[ch] == 2 || t.modes[ch] == 3);
                from = t.tertiary[ch];
            }
            else if (source == 0)
            {
                taken = routing.generation3 || t.modes[ch] != 1;
                from = t.primary[ch];
            }
            else
            {
                taken = routing.generation3 || t.modes[ch] != 0;
                from = t.secondary[ch];
            }
            break;
        }
        default:
            break;
        }
        // Fixed levels (0x200 and up) and shifts off the universe carry nothing.
        if (!taken || from < 0 || from > 511)
        {
            // Skipping leaves the stored level of this channel and source as it was; it does not
            // clear it.
            continue;
        }
        const auto f = static_cast<size_t>(from);
        // A channel absent from the frame is passed as -1, which erases the level an earlier frame
        // left there.
        StoreSourceValue(channel, frame.presence[f] != 0 ? frame.values[f] : -1, source);
    }
}

// Turns a change of port status into text, remembering the last state in the object, so a repeated
// report yields nothing. The remembered state is a single pair, so one object should be fed one
// entry only.
wxString tsBasePortProperty::GetStatusReportText(std::span<const std::uint8_t> report, int entry,
                                                 const wxString& label)
{
    // Entries are 28 bytes long and start at 36, so entry 2 begins at 92 and needs a report of at
    // least 95 bytes. A negative entry wraps here, but the test below rejects it before the offset
    // is used.
    const std::size_t base = 36 + 28 * static_cast<std::size_t>(entry);
    if (entry < 0 || report.size() < 8 || (ReadU16(report, 6) & 0x4000) != 0 ||
        report.size() < base + 3)
    {
        // A rejected report leaves the remembered states alone, so the next good one is still
        // compared with the last good one.
        return {};
    }
    const int line = report[base];
    const int backup = report[base + 2];
    const int previousLine = m_LineStatus;
    const int previousBackup = m_BackupStatus;
    m_LineStatus = line;
    m_BackupStatus = backup;
    wxString text;
    // A previous state of 0 gives no line message, which keeps the change from 0 to a first known
    // state silent. The backup state below has no such exception.
    if (previousLine != 0 && line != previousLine)
    {
        switch (line)
        {
        case 1:
            text = "Port " + label + " Line changed (Open)";
            break;
        case 2:
            text = "Port " + label + " Terminated";
            break;
        case 3:
            text = "Short Circuit on port " + label;
            break;
        case 4:
            text = "Pin 1 & 3 Short Circuit on port " + label;
            break;
        case 5:
            text = "Pin 2 & 3 Short Circuit on port " + label;
            break;
        case 6:
            text = "Low Voltage on port " + label;
            break;
        case 7:
            text = "High Voltage on port " + label;
            break;
        case 8:
            text = "Voltage Changed on port " + label;
            break;
        case 9:
            text = "Error on port " + label;
            break;
        default:
            break;
        }
    }
    if (!text.empty())
    {
        text += "\n";
    }
    if (backup != previousBackup)
    {
        if (backup == 1)
        {
            text += "Port " + label + " Backup OK";
        }
        else if (backup == 2)
        {
            text += "Port " + label + " Backup Failed";
        }
    }
    return text;
}

void tsBasePortProperty::Tick(long elapsedMs)
{
    if (elapsedMs <= 0)
    {
        return;
    }
    // The cap makes a long pause count as 200 ms at most and keeps the casts to int in range.
    const long step = std::min<long>(elapsedMs, 200);
    // The timer stops growing once it reaches 200, so it cannot overflow; from 199 a full step
    // takes it to 399 at most.
    if (m_RdmTurnTimer < 200)
    {
        m_RdmTurnTimer += static_cast<int>(step);
    }
    // The hold-off only matters once the device confirmed RDM on the port.
    if (m_RdmActive && m_RdmHoldOff > 0)
    {
        m_RdmHoldOff = std::max(0, m_RdmHoldOff - static_cast<int>(step));
    }
}

bool tsBasePortProperty::SetValueFromVariant(const wxVariant&)
{
    return false;
}

int tsBasePortProperty::CompareValue(const kbProperty* other) const
{
    // The order is that of the displayed text, so "10" sorts before "9". The other property must
    // not be null.
    const int c = GetValueText(0).Cmp(other->GetValueText(0));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

wxVariant tsBasePortProperty::GetVariant() const
{
    return wxVariant(GetValueText(0));
}

// Reads high byte first and does not report a short block, so check the size beforehand, as
// GetStatusReportText does.
std::uint16_t tsBasePortProperty::ReadU16(std::span<const std::uint8_t> block, std::size_t offset)
{
    tsByteReader r(block);
    r.Seek(offset);
    return r.U16BE();
}

std::int32_t tsBasePortProperty::ReadS32(std::span<const std::uint8_t> block, std::size_t offset)
{
    tsByteReader r(block);
    r.Seek(offset);
    const std::uint32_t value = r.U32BE();
    // A field that does not fit reads as 0, not as its first half.
    return r.Ok() ? static_cast<std::int32_t>(value) : 0;
}

// Stores the low 16 bits, high byte first: 0x12345 becomes 0x23, 0x45. A field that does not fit
// is dropped without a sign to the caller.
void tsBasePortProperty::PutU16(std::span<std::uint8_t> block, std::size_t offset,
                                std::uint32_t value)
{
    if (block.size() < offset + 2)
    {
        return;
    }
    block[offset] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    block[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void tsBasePortProperty::PutU32(std::span<std::uint8_t> block, std::size_t offset,
                                std::uint32_t value)
{
    // All four bytes are checked up front. Leaving it to PutU16 could write the high half and drop
    // the low one at the end of the block.
    if (block.size() < offset + 4)
    {
        return;
    }
    PutU16(block, offset, value >> 16);
    PutU16(block, offset + 2, value & 0xFFFF);
}
