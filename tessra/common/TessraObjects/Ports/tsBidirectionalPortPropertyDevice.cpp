// The port program record of a bidirectional port (code 48) and the port configuration reply
// of the same layout. Multi-byte fields are big-endian; a reply is read only as far as it
// reaches, and a field the reply does not hold counts as differing when compared.
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "TessraObjects/Ports/tsPortBlock.h"

namespace
{
constexpr std::size_t PortOffset = 8;
using tsPortBlock::TypeOffset;
constexpr std::size_t OptionOffset = 10;
using tsPortBlock::ModeOffset;
using tsPortBlock::PrimaryOffset;
using tsPortBlock::PrimaryShiftOffset;
using tsPortBlock::PriorityOffset;
using tsPortBlock::RateOffset;
constexpr std::size_t InputLedOffset = 18;
using tsPortBlock::SecondaryOffset;
using tsPortBlock::SecondaryShiftOffset;
constexpr std::size_t FlexValueOffset = 24;
using tsPortBlock::FlexOrTertiaryOffset;
using tsPortBlock::HoldOffset;
using tsPortBlock::ResendOffset;
using tsPortBlock::TableOffset;
constexpr std::size_t OutputLedOffset = 160;

constexpr int DisabledRecordBytes = 10;
constexpr int InputRecordBytes = 14;
constexpr int Gen3InputRecordBytes = 22;
constexpr int LumoraRecordBytes = 14;

// Port type codes on the wire; the grid numbers Serial LED and Lumora the other way round.
constexpr int WireDisabled = 0;
constexpr int WireInput = 1;
constexpr int WireOutput = 2;
constexpr int WireSerialLed = 3;
constexpr int WireLumora = 4;

using tsPortBlock::Reaches;

std::span<const std::uint8_t, tsSoftpatchTables::ModeTableBytes>
ModeTable(std::span<const std::uint8_t> block)
{
    return block.subspan<TableOffset, tsSoftpatchTables::ModeTableBytes>();
}
} // namespace

int tsBidirectionalPortProperty::BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet)
{
    const tsBidirectionalPortSettings& v = m_Value;
    int length = 0;
    switch (v.portType)
    {
    case TypeInput:
        length = m_SoftpatchGeneration == 3 ? Gen3InputRecordBytes : InputRecordBytes;
        break;
    case TypeOutput:
    case TypeSerialLed:
        length = OutputRecordBytes;
        break;
    case TypeLumora:
        length = LumoraRecordBytes;
        break;
    default:
        length = DisabledRecordBytes;
        break;
    }
    if (packet.size() < static_cast<std::size_t>(length))
    {
        return 0;
    }
    PutU16(packet, 6, BlockOpcode);
    packet[PortOffset] = static_cast<std::uint8_t>(devicePort);
    auto byte = [&](std::size_t offset, int value)
    { packet[offset] = static_cast<std::uint8_t>(value & 0xFF); };
    auto universe = [&](std::size_t offset, int number, int type)
    { WriteUniverseCode(packet.subspan(offset, 2), type, number); };
    switch (v.portType)
    {
    case TypeInput:
        byte(TypeOffset, WireInput);
        byte(OptionOffset, 1);
        byte(ModeOffset, v.inputMode);
        universe(PrimaryOffset, v.inputNumber, v.inputType);
        if (m_SoftpatchGeneration == 3)
        {
            byte(PriorityOffset, v.priority);
            PutU32(packet, InputLedOffset, GetStatusLedValue());
        }
        break;
    case TypeOutput:
    case TypeSerialLed:
    {
        const bool output = v.portType == TypeOutput;
        byte(TypeOffset, output ? WireOutput : WireSerialLed);
        if (output)
        {
            byte(OptionOffset, m_OfferRedundantBackup && v.redundant ? 2 : 1);
            byte(ModeOffset, OutputModeToWire(v.outputMode, m_SoftpatchGeneration));
        }
        else
        {
            byte(OptionOffset, v.serialProtocol);
            byte(ModeOffset, v.serialMode == 1 || v.serialMode == 2 ? v.serialMode : 0);
        }
        universe(PrimaryOffset, v.number[0], v.type[0]);
        PutU16(packet, PrimaryShiftOffset, static_cast<std::uint16_t>(v.primaryOffset));
        PutU32(packet, RateOffset, static_cast<std::uint32_t>(v.rate));
        universe(SecondaryOffset, v.number[1], v.type[1]);
        PutU16(packet, SecondaryShiftOffset, static_cast<std::uint16_t>(v.secondaryOffset));
        std::uint16_t flex = ReadU16(packet, FlexValueOffset);
        EncodeControlSource(v.flexMode, v.flexChannel, flex);
        PutU16(packet, FlexValueOffset, flex);
        if (output)
        {
            universe(FlexOrTertiaryOffset, v.flexNumber, v.flexType);
        }
        if (!output || m_SoftpatchGeneration == 3)
        {
            universe(FlexOrTertiaryOffset, v.number[2], v.type[2]);
        }
        v.tables.EncodeModeTable(packet.subspan<TableOffset, tsSoftpatchTables::ModeTableBytes>());
        universe(ResendOffset, v.resendNumber, v.resendType);
        PutU16(packet, HoldOffset, static_cast<std::uint16_t>(v.hold));
        PutU32(packet, OutputLedOffset, GetStatusLedValue());
        break;
    }
    case TypeLumora:
        byte(TypeOffset, WireLumora);
        byte(OptionOffset, 0);
        byte(ModeOffset, 0);
        PutU16(packet, PrimaryOffset, static_cast<std::uint16_t>(v.areaId));
        break;
    default:
        byte(TypeOffset, WireDisabled);
        break;
    }
    return length;
}

void tsBidirectionalPortProperty::ParseConfigReply(std::span<const std::uint8_t> block)
{
    if (!Reaches(block, TypeOffset, 1))
    {
        return;
    }
    tsBidirectionalPortSettings& v = m_Value;
    // The node leaves its old universe and joins the one the device names, so memberships
    // follow the reply.
    auto universe = [&](std::size_t offset, int& number, int& type)
    {
        if (!Reaches(block, offset, 2))
        {
            return;
        }
        LeaveUniverse(number, type);
        DecodeUniverseCode(ReadU16(block, offset), type, number);
        tsUniverse::FindOrCreate(number, type);
        JoinUniverse(number, type);
    };
    auto ledValue = [&](std::size_t offset)
    {
        if (m_OfferStatusLed && Reaches(block, offset, 4))
        {
            SetStatusLedValue(static_cast<std::uint32_t>(ReadS32(block, offset)));
        }
    };
    auto flexAndTable = [&]
    {
        if (Reaches(block, FlexValueOffset, 2))
        {
            DecodeControlSource(ReadU16(block, FlexValueOffset), v.flexMode, v.flexChannel);
        }
        if (Reaches(block, TableOffset, tsSoftpatchTables::ModeTableBytes))
        {
            v.tables.DecodeModeTable(ModeTable(block));
        }
    };
    switch (block[TypeOffset])
    {
    case WireInput:
        v.portType = TypeInput;
        if (Reaches(block, ModeOffset, 1))
        {
            v.inputMode = block[ModeOffset];
        }
        universe(PrimaryOffset, v.inputNumber, v.inputType);
        if (v.inputType == 0 && block.size() == Gen3InputRecordBytes)
        {
            v.priority = block[PriorityOffset];
        }
        ledValue(InputLedOffset);
        break;
    case WireOutput:
        if (block.size() == Gen1OutputRecordBytes)
        {
            m_SoftpatchGeneration = 1;
        }
        v.portType = TypeOutput;
        if (Reaches(block, ModeOffset, 1))
        {
            v.outputMode = OutputModeFromWire(block[ModeOffset]);
        }
        universe(PrimaryOffset, v.number[0], v.type[0]);
        if (Reaches(block, PrimaryShiftOffset, 2))
        {
            v.primaryOffset = static_cast<std::int16_t>(ReadU16(block, PrimaryShiftOffset));
        }
        universe(SecondaryOffset, v.number[1], v.type[1]);
        if (Reaches(block, SecondaryShiftOffset, 2))
        {
            v.secondaryOffset = static_cast<std::int16_t>(ReadU16(block, SecondaryShiftOffset));
        }
        if (Reaches(block, RateOffset, 4))
        {
            v.rate = ReadS32(block, RateOffset);
        }
        if (m_SoftpatchGeneration > 1)
        {
            if (Reaches(block, HoldOffset, 2))
            {
                v.hold = ReadU16(block, HoldOffset);
            }
            universe(ResendOffset, v.resendNumber, v.resendType);
        }
        // At generation 3 the field carries the tertiary universe, never a flex universe.
        if (m_SoftpatchGeneration == 2)
        {
            universe(FlexOrTertiaryOffset, v.flexNumber, v.flexType);
        }
        if (m_SoftpatchGeneration == 3)
        {
            universe(FlexOrTertiaryOffset, v.number[2], v.type[2]);
        }
        flexAndTable();
        ledValue(OutputLedOffset);
        if (m_OfferRedundantBackup && Reaches(block, OptionOffset, 1))
        {
            v.redundant = block[OptionOffset] == 2;
        }
        break;
    case WireSerialLed:
        v.portType = TypeSerialLed;
        universe(PrimaryOffset, v.number[0], v.type[0]);
        if (Reaches(block, ModeOffset, 1))
        {
            const int mode = block[ModeOffset];
            v.serialMode = mode == 0 ? 0 : (mode == 1 ? 1 : 2);
        }
        universe(SecondaryOffset, v.number[1], v.type[1]);
        universe(FlexOrTertiaryOffset, v.number[2], v.type[2]);
        if (v.serialMode == 2)
        {
            flexAndTable();
        }
        // Rate, hold, resend and the whole status LED value are compared for a serial LED
        // port, so a read takes them too: otherwise a read followed by a verify would differ.
        if (Reaches(block, RateOffset, 4))
        {
            v.rate = ReadS32(block, RateOffset);
        }
        if (Reaches(block, HoldOffset, 2))
        {
            v.hold = ReadU16(block, HoldOffset);
        }
        universe(ResendOffset, v.resendNumber, v.resendType);
        if (Reaches(block, OutputLedOffset, 4))
        {
            SetStatusLedValue(static_cast<std::uint32_t>(ReadS32(block, OutputLedOffset)));
        }
        break;
    case WireLumora:
        v.portType = TypeLumora;
        if (Reaches(block, PrimaryOffset, 2))
        {
            v.areaId = ReadU16(block, PrimaryOffset);
        }
        break;
    default:
        v.portType = TypeDisabled;
        break;
    }
    PublishOutputActive();
}

bool tsBidirectionalPortProperty::Verdict(const wxString& word)
{
    m_LookupName = m_Value.portName + word;
    return word == " OK";
}

bool tsBidirectionalPortProperty::GetConfigDifferences(std::span<const std::uint8_t> block, bool)
{
    const tsBidirectionalPortSettings& v = m_Value;
    m_LookupName = v.portName + " OK";
    // A record too short for its type byte, or of a type this port does not know, cannot
    // confirm the settings; it is queued under the port type rather than under "OK".
    if (!Reaches(block, TypeOffset, 1))
    {
        return Verdict(" PortType");
    }
    auto byteDiffers = [&](std::size_t offset, int value)
    { return !Reaches(block, offset, 1) || block[offset] != value; };
    auto u16Differs = [&](std::size_t offset, int value)
    { return !Reaches(block, offset, 2) || ReadU16(block, offset) != value; };
    auto s32Differs = [&](std::size_t offset, std::int32_t value)
    { return !Reaches(block, offset, 4) || ReadS32(block, offset) != value; };
    auto s16Differs = [&](std::size_t offset, int value)
    {
        return !Reaches(block, offset, 2) ||
               static_cast<std::int16_t>(ReadU16(block, offset)) != value;
    };
    auto codeDiffers = [&](std::size_t offset, int number, int type)
    {
        return !Reaches(block, offset, 2) ||
               ReadU16(block, offset) != EncodeUniverseCode(number, type);
    };
    auto ledModeDiffers = [&](std::size_t offset)
    {
        return !Reaches(block, offset, 4) ||
               static_cast<int>(static_cast<std::uint32_t>(ReadS32(block, offset)) >> 24) !=
                   v.ledMode;
    };
    switch (block[TypeOffset])
    {
    case WireDisabled:
        return Verdict(v.portType == TypeDisabled ? " OK" : " PortType");
    case WireInput:
        if (v.portType != TypeInput)
        {
            return Verdict(" PortType");
        }
        if (byteDiffers(ModeOffset, v.inputMode))
        {
            return Verdict(" InputMode");
        }
        if (codeDiffers(PrimaryOffset, v.inputNumber, v.inputType))
        {
            return Verdict(" PrimaryInputUniverse");
        }
        if (v.inputType == 0 && block.size() == Gen3InputRecordBytes &&
            block[PriorityOffset] != v.priority)
        {
            return Verdict(" SecondaryInputUniverse");
        }
        // Only the extended record carries the status LED of an input.
        if (m_OfferStatusLed && Reaches(block, InputLedOffset, 4) && ledModeDiffers(InputLedOffset))
        {
            return Verdict(" StatusLED");
        }
        return Verdict(" OK");
    case WireOutput:
    {
        if (block.size() == Gen1OutputRecordBytes)
        {
            m_SoftpatchGeneration = 1;
        }
        if (v.portType != TypeOutput)
        {
            return Verdict(" PortType");
        }
        const int generation = m_SoftpatchGeneration;
        if (!Reaches(block, ModeOffset, 1) || OutputModeFromWire(block[ModeOffset]) != v.outputMode)
        {
            return Verdict(" OutputMode");
        }
        if (generation > 1 && s32Differs(RateOffset, v.rate))
        {
            return Verdict(" Rate");
        }
        if (v.outputMode == Disabled || v.outputMode == OutZero)
        {
            return Verdict(" OK");
        }
        if (codeDiffers(PrimaryOffset, v.number[0], v.type[0]))
        {
            return Verdict(" PrimaryUniverse");
        }
        if (v.outputMode > Single && codeDiffers(SecondaryOffset, v.number[1], v.type[1]))
        {
            return Verdict(" SecondaryUniverse");
        }
        if (v.outputMode == DualCustom && (s16Differs(PrimaryShiftOffset, v.primaryOffset) ||
                                           s16Differs(SecondaryShiftOffset, v.secondaryOffset)))
        {
            return Verdict(" OutputMode");
        }
        if (generation > 1)
        {
            if (u16Differs(HoldOffset, v.hold))
            {
                return Verdict(" Hold");
            }
            if (codeDiffers(ResendOffset, v.resendNumber, v.resendType))
            {
                return Verdict(" ResendUniverse");
            }
            if (generation == 2 && v.outputMode == Softpatch &&
                codeDiffers(FlexOrTertiaryOffset, v.flexNumber, v.flexType))
            {
                return Verdict(" OutputMode");
            }
        }
        if (generation == 3 && v.outputMode > Single &&
            codeDiffers(FlexOrTertiaryOffset, v.number[2], v.type[2]))
        {
            return Verdict(" TertiaryUniverse");
        }
        if (generation == 2 && (v.outputMode == DualCustom || v.outputMode == Softpatch) &&
            (!Reaches(block, TableOffset, tsSoftpatchTables::ModeTableBytes) ||
             !v.tables.ModeTableMatches(ModeTable(block)) ||
             !ControlSourceMatches(ReadU16(block, FlexValueOffset), v.flexMode, v.flexChannel)))
        {
            return Verdict(" OutputMode");
        }
        // A first-generation record ends before the status LED field.
        if (m_OfferStatusLed && block.size() != Gen1OutputRecordBytes &&
            ledModeDiffers(OutputLedOffset))
        {
            return Verdict(" StatusLED");
        }
        if (m_OfferRedundantBackup && v.redundant && byteDiffers(OptionOffset, 2))
        {
            return Verdict(" Redundant DMX Backup");
        }
        return Verdict(" OK");
    }
    case WireSerialLed:
        if (v.portType != TypeSerialLed)
        {
            return Verdict(" PortType");
        }
        if (byteDiffers(ModeOffset, v.serialMode))
        {
            return Verdict(" SerialLEDMode");
        }
        if (s32Differs(RateOffset, v.rate))
        {
            return Verdict(" Rate");
        }
        if (codeDiffers(PrimaryOffset, v.number[0], v.type[0]))
        {
            return Verdict(" PrimaryUniverse");
        }
        if (codeDiffers(SecondaryOffset, v.number[1], v.type[1]))
        {
            return Verdict(" SecondaryUniverse");
        }
        if (codeDiffers(FlexOrTertiaryOffset, v.number[2], v.type[2]))
        {
            return Verdict(" TertiaryUniverse");
        }
        if (u16Differs(HoldOffset, v.hold))
        {
            return Verdict(" Hold");
        }
        if (codeDiffers(ResendOffset, v.resendNumber, v.resendType))
        {
            return Verdict(" ResendUniverse");
        }
        if (s32Differs(OutputLedOffset, static_cast<std::int32_t>(GetStatusLedValue())))
        {
            return Verdict(" StatusLED");
        }
        return Verdict(" OK");
    case WireLumora:
        if (v.portType != TypeLumora)
        {
            return Verdict(" PortType");
        }
        return Verdict(u16Differs(PrimaryOffset, v.areaId) ? " LumoraGroupID" : " OK");
    default:
        // A read makes the port Disabled for a type code it does not know.
        return Verdict(v.portType == TypeDisabled ? " OK" : " PortType");
    }
}
