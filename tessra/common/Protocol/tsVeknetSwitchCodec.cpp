/*
 * Turns switch datagrams into plain structs and writes the few fields a request carries, by fixed
 * byte offsets. A parser checks the length its required fields need, then reads them through small
 * helpers that each seek to one offset; fields beyond that length may come out zero or cut. When a
 * datagram is too short, every parser returns TooShort and leaves its output cleared, so no values
 * of an earlier call remain. The writers change bytes in the caller's packet, and write nothing
 * when it is too short. No state is kept between calls.
 */
#include "Protocol/tsVeknetSwitchCodec.h"

#include <algorithm>
#include <string_view>

#include "Protocol/tsByteReader.h"
#include "Protocol/tsVeknetCodes.h"
#include "platform/Cp1252.h"

namespace
{
/// The UTF-8 of a Windows-1252 field, no longer than the field and the datagram.
std::string SwitchFieldText(std::span<const std::uint8_t> data, std::size_t offset,
                            std::size_t width)
{
    // Must come first: with an offset past the end, the unsigned subtraction below would wrap and
    // subspan would get an invalid range.
    if (data.size() <= offset)
    {
        return {};
    }
    const auto field = data.subspan(offset, std::min(width, data.size() - offset));
    return platform::FixedFieldToUtf8(
        std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

std::uint8_t SwitchByteAt(std::span<const std::uint8_t> data, std::size_t offset)
{
    tsByteReader r(data);
    r.Seek(offset);
    return r.U8();
}

// Low byte first, unlike the opcode, which is read high byte first: the bytes 2C 01 give 300.
std::uint16_t U16LEAt(std::span<const std::uint8_t> data, std::size_t offset)
{
    tsByteReader r(data);
    r.Seek(offset);
    return r.U16LE();
}

// The size is checked before the write, so a false result leaves the packet untouched.
bool PutByte(std::span<std::uint8_t> data, std::size_t offset, std::uint8_t value)
{
    if (data.size() <= offset)
    {
        return false;
    }
    data[offset] = value;
    return true;
}
} // namespace

tsVeknetSwitchError tsVeknetSwitchCodec::ParseReply(std::span<const std::uint8_t> data,
                                                    tsSwitchReply& reply)
{
    reply = tsSwitchReply{};
    tsByteReader r(data);
    r.Seek(6);
    const std::uint16_t opcode = r.U16BE();
    if (!r.Ok())
    {
        return tsVeknetSwitchError::TooShort;
    }
    reply.opcode = opcode;
    reply.code = static_cast<std::uint8_t>(opcode & 0xFF);
    reply.accepted = (opcode & tsVeknetCodes::FlagsMask) == tsVeknetCodes::AcceptedFlag;
    // From here a short datagram is no error. One of exactly 9 bytes has a port but no block; the
    // has flags tell a real 0 from an absent byte.
    reply.hasPort = data.size() > PortAt;
    reply.port = SwitchByteAt(data, PortAt);
    reply.hasBlock = data.size() > PortAt + 1;
    reply.block = SwitchByteAt(data, PortAt + 1);
    return tsVeknetSwitchError::None;
}

// Drops the error, so a datagram that is too short looks like one with opcode 0. Callers that must
// tell them apart need ParseReply.
tsSwitchReply tsVeknetSwitchCodec::Reply(std::span<const std::uint8_t> data)
{
    tsSwitchReply reply;
    (void)ParseReply(data, reply);
    return reply;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseGlobals(std::span<const std::uint8_t> data,
                                                      tsSwitchGlobals& globals)
{
    globals = tsSwitchGlobals{};
    if (data.size() < GlobalsEnd)
    {
        return tsVeknetSwitchError::TooShort;
    }
    globals.name = SwitchFieldText(data, NameAt, NameBytes);
    globals.lock = SwitchByteAt(data, LockAt);
    globals.portCount = SwitchByteAt(data, PortCountAt);
    globals.backlight = U16LEAt(data, BacklightAt);
    globals.controlVlan = U16LEAt(data, ControlVlanAt);
    globals.version = SwitchFieldText(data, VersionAt, VersionBytes);
    return tsVeknetSwitchError::None;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseZelBlock(std::span<const std::uint8_t> data,
                                                       tsSwitchGlobals& globals)
{
    if (data.size() < ZelBlockSize)
    {
        // ParseGlobals, which otherwise does the clearing, is not reached on this path.
        globals = tsSwitchGlobals{};
        return tsVeknetSwitchError::TooShort;
    }
    (void)ParseGlobals(data, globals);
    // Has to follow ParseGlobals, which resets the whole struct and would wipe these fields.
    globals.backlightIntensity = SwitchByteAt(data, BacklightIntensityAt);
    globals.ledsIntensity = SwitchByteAt(data, LedsIntensityAt);
    for (std::size_t slot = 0; slot < globals.unitPortCounts.size(); ++slot)
    {
        // Two slots share a byte, the even one in the low four bits. Slots 4 and 5 both read byte
        // 1348: 0x42 gives 2 for slot 4 and 4 for slot 5. The sixteen slots end at byte 1353, the
        // last of the block.
        const std::uint8_t byte = SwitchByteAt(data, UnitCountsAt + slot / 2);
        globals.unitPortCounts[slot] =
            static_cast<std::uint8_t>(slot % 2 == 0 ? (byte & 0x0F) : (byte >> 4));
    }
    return tsVeknetSwitchError::None;
}

bool tsVeknetSwitchCodec::WriteGlobals(std::span<std::uint8_t> packet,
                                       const tsSwitchGlobals& globals, bool zel)
{
    // Requires 66 bytes with zel and 64 without.
    if (packet.size() < (zel ? LedsIntensityAt + 1 : GlobalsEnd))
    {
        return false;
    }
    // Converted before the cut, so the 16-byte limit counts Windows-1252 bytes and cannot split a
    // UTF-8 sequence.
    const std::string name = platform::Utf8ToCp1252(globals.name);
    std::copy_n(name.begin(), std::min(name.size(), NameBytes),
                packet.begin() + static_cast<std::ptrdiff_t>(NameAt));
    packet[LockAt] = globals.lock;
    packet[PortCountAt] = globals.portCount;
    packet[BacklightAt] = static_cast<std::uint8_t>(globals.backlight & 0xFF);
    packet[BacklightAt + 1] = static_cast<std::uint8_t>(globals.backlight >> 8);
    if (zel)
    {
        packet[BacklightIntensityAt] = globals.backlightIntensity;
        packet[LedsIntensityAt] = globals.ledsIntensity;
    }
    return true;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseUnitInfo(std::span<const std::uint8_t> data,
                                                       tsSwitchUnitInfo& info)
{
    info = tsSwitchUnitInfo{};
    // The address lies before the unit byte, so this check covers it too; the version starts later
    // and may be cut or empty.
    if (data.size() <= UnitInfoUnitAt)
    {
        return tsVeknetSwitchError::TooShort;
    }
    info.unit = SwitchByteAt(data, UnitInfoUnitAt);
    for (std::size_t i = 0; i < info.address.size(); ++i)
    {
        info.address[i] = SwitchByteAt(data, UnitInfoAddressAt + i);
    }
    info.version = SwitchFieldText(data, UnitInfoVersionAt, UnitInfoVersionBytes);
    return tsVeknetSwitchError::None;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseStatusPorts(std::span<const std::uint8_t> data,
                                                          std::vector<std::uint8_t>& ports)
{
    ports.clear();
    if (data.size() <= StatusCountAt)
    {
        return tsVeknetSwitchError::TooShort;
    }
    // The count may promise more entries than the list carries.
    const std::size_t n = SwitchByteAt(data, StatusCountAt);
    // Only an entry's port byte has to be present, not the whole entry. With a count of 5 and 66
    // bytes, the ports at 37 and 65 are read and the loop stops at 93.
    for (std::size_t i = 0; i < n && StatusPortAt + StatusEntrySize * i < data.size(); ++i)
    {
        ports.push_back(SwitchByteAt(data, StatusPortAt + StatusEntrySize * i));
    }
    return tsVeknetSwitchError::None;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseLinkReport(std::span<const std::uint8_t> data,
                                                         tsSwitchLinkReport& report)
{
    report = tsSwitchLinkReport{};
    if (data.size() <= ReportCountAt)
    {
        return tsVeknetSwitchError::TooShort;
    }
    report.count = SwitchByteAt(data, ReportCountAt);
    // The size check guarantees at least 44 bytes, so the start is at most the end; exactly 44
    // gives an empty list. The count is not compared with the list's length, so a reader must
    // bound its index by the list.
    report.states.assign(data.begin() + static_cast<std::ptrdiff_t>(ReportStatesAt), data.end());
    return tsVeknetSwitchError::None;
}

tsVeknetSwitchError tsVeknetSwitchCodec::ParseCableTest(std::span<const std::uint8_t> data,
                                                        tsSwitchCableTest& test)
{
    test = tsSwitchCableTest{};
    // The RX field is the last one read, so 14 bytes cover the port and TX as well.
    if (data.size() < CableTestRxAt + 2)
    {
        return tsVeknetSwitchError::TooShort;
    }
    test.port = SwitchByteAt(data, PortAt);
    test.tx = U16LEAt(data, CableTestTxAt);
    test.rx = U16LEAt(data, CableTestRxAt);
    return tsVeknetSwitchError::None;
}

bool tsVeknetSwitchCodec::WritePort(std::span<std::uint8_t> request, std::uint8_t port)
{
    return PutByte(request, PortAt, port);
}

bool tsVeknetSwitchCodec::WriteUnitInfoUnit(std::span<std::uint8_t> request, std::uint8_t unit)
{
    return PutByte(request, UnitInfoUnitAt, unit);
}
