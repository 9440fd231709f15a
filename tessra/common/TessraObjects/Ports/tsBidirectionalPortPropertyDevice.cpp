// The port program record of a bidirectional port (code 48) and the port configuration reply
// of the same layout. A reply is read only as far as it reaches, and a field the reply does
// not hold counts as differing when compared.
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include "Protocol/tsVeknetPortBlock.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// BuildProgramPacket picks one of these lengths, or OutputRecordBytes, from the port type.
// Gen3InputRecordBytes has a second use: the reading and comparing code recognises a reply whose
// input priority counts by exactly this size.
constexpr std::size_t DisabledRecordBytes = 10;
constexpr std::size_t InputRecordBytes = 14;
constexpr std::size_t Gen3InputRecordBytes = 22;
constexpr std::size_t LumoraRecordBytes = 14;

// Port type codes on the wire; the grid numbers Serial LED and Lumora the other way round.
constexpr std::uint8_t WireDisabled = 0;
constexpr std::uint8_t WireInput = 1;
constexpr std::uint8_t WireOutput = 2;
// A PortType must never be cast to a wire code or back: 4 is Serial LED in the grid but Lumora on
// the wire, so both directions map case by case.
constexpr std::uint8_t WireSerialLed = 3;
constexpr std::uint8_t WireLumora = 4;

// Keeps the low eight bits without clamping: 256 becomes 0 and -1 becomes 255, so values have to
// be in range before they get here.
std::uint8_t Byte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}
} // namespace

// Works in two passes over the port type: the first fixes the record length, the second fills the
// fields that type uses. The settings are only read. Returns what WritePortProgram reports as
// written, or 0 when the packet is too small.
int tsBidirectionalPortProperty::BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet)
{
    using tsVeknetPortBlock::EncodeUniverseCode;
    const tsBidirectionalPortSettings& v = m_Value;
    tsVeknetPortProgram p;
    switch (v.portType)
    {
    case TypeInput:
        p.length = m_SoftpatchGeneration == 3 ? Gen3InputRecordBytes : InputRecordBytes;
        break;
    case TypeOutput:
    case TypeSerialLed:
        p.length = OutputRecordBytes;
        break;
    case TypeLumora:
        p.length = LumoraRecordBytes;
        break;
    default:
        p.length = DisabledRecordBytes;
        break;
    }
    // Checked before any field is filled, so a short buffer is left untouched. An output port
    // needs 164 bytes; a span of 156 gives 0.
    if (packet.size() < p.length)
    {
        return 0;
    }
    p.port = Byte(devicePort);
    switch (v.portType)
    {
    case TypeInput:
        p.type = WireInput;
        p.option = 1;
        p.mode = Byte(v.input.mode);
        p.primary = EncodeUniverseCode(v.input.number, v.input.type);
        // Must test the same generation as the length choice above, because priority and status
        // LED only have room in the 22-byte record.
        if (m_SoftpatchGeneration == 3)
        {
            p.priority = Byte(v.input.priority);
            p.inputLed = GetStatusLedValue();
        }
        break;
    case TypeOutput:
    case TypeSerialLed:
    {
        // Outputs and serial LED ports share one record layout, but the option and mode bytes mean
        // different things: for an output the option tells redundant backup (2) from none (1), for
        // a serial LED port it is the serial protocol.
        const bool output = v.portType == TypeOutput;
        p.type = output ? WireOutput : WireSerialLed;
        if (output)
        {
            // The condition groups as (offered and redundant) ? 2 : 1, so a redundant flag left
            // set on a port that does not offer backup is still sent as 1.
            p.option = Byte(m_OfferRedundantBackup && v.redundant ? 2 : 1);
            p.mode = Byte(tsOutputPortProperty::ModeToDeviceCode(v.mode, m_SoftpatchGeneration));
        }
        else
        {
            p.option = Byte(v.serialProtocol);
            p.mode = Byte(v.serialMode == 1 || v.serialMode == 2 ? v.serialMode : 0);
        }
        p.primary = EncodeUniverseCode(v.number[0], v.type[0]);
        // A negative offset travels as its 16-bit two's complement: -5 goes out as 65531, and
        // ParseConfigReply casts it back to a signed 16-bit value to get -5 again.
        p.primaryShift = static_cast<std::uint16_t>(v.primaryOffset);
        p.rate = static_cast<std::uint32_t>(v.rate);
        p.secondary = EncodeUniverseCode(v.number[1], v.type[1]);
        p.secondaryShift = static_cast<std::uint16_t>(v.secondaryOffset);
        p.control = tsVeknetPortBlock::EncodeControlSource(v.flexMode, v.flexChannel);
        // A serial LED port and a third-generation output carry the tertiary universe there.
        p.flexOrTertiary = !output || m_SoftpatchGeneration == 3
                               ? EncodeUniverseCode(v.number[2], v.type[2])
                               : EncodeUniverseCode(v.flexNumber, v.flexType);
        // The table has to exist before EncodeModeTable can fill it in place through the
        // dereference.
        p.modeTable.emplace();
        v.tables.EncodeModeTable(*p.modeTable);
        p.resend = EncodeUniverseCode(v.resendNumber, v.resendType);
        p.hold = static_cast<std::uint16_t>(v.hold);
        p.outputLed = GetStatusLedValue();
        break;
    }
    case TypeLumora:
        p.type = WireLumora;
        p.option = 0;
        p.mode = 0;
        // The area ID shares the field of the primary universe but goes in as a plain number, not
        // through EncodeUniverseCode; ParseConfigReply likewise takes it undecoded.
        p.primary = static_cast<std::uint16_t>(v.areaId);
        break;
    // Any port type outside the four cases is sent as Disabled, matching the 10-byte length the
    // first switch gives it.
    default:
        p.type = WireDisabled;
        break;
    }
    return static_cast<int>(tsVeknetPortBlock::WritePortProgram(p, packet));
}

// Takes the device's configuration over into the settings. A field the reply does not hold leaves
// the stored value alone, so a short reply updates the port only in part.
void tsBidirectionalPortProperty::ParseConfigReply(std::span<const std::uint8_t> block)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    // Without a type byte nothing can be interpreted, so settings and memberships stay as they are
    // and PublishOutputActive is not called.
    if (!reply.type)
    {
        return;
    }
    tsBidirectionalPortSettings& v = m_Value;
    // The node leaves its old universe and joins the one the device names, so memberships
    // follow the reply.
    auto universe = [&](const std::optional<std::uint16_t>& code, int& number, int& type)
    {
        if (!code)
        {
            return;
        }
        // Leave has to run while number and type still name the old universe: both are references
        // into the settings and are overwritten just below. Join then uses the new pair.
        UniverseLink().Leave(number, type);
        const tsVeknetUniverse decoded = tsVeknetPortBlock::DecodeUniverseCode(*code);
        type = decoded.type;
        number = decoded.number;
        tsUniverse::FindOrCreate(number, type);
        UniverseLink().Join(number, type);
    };
    auto ledValue = [&](const std::optional<std::uint32_t>& value)
    {
        if (m_OfferStatusLed && value)
        {
            SetStatusLedValue(*value);
        }
    };
    auto flexAndTable = [&]
    {
        if (reply.control)
        {
            // A control value that does not decode changes neither the flex mode nor the flex
            // channel.
            if (const auto source = tsVeknetPortBlock::DecodeControlSource(*reply.control))
            {
                v.flexMode = source->kind;
                // Only kinds from KindChannel upwards bring a channel; for lower kinds the last
                // flex channel is kept.
                if (source->kind >= tsVeknetPortBlock::ControlCode::KindChannel)
                {
                    v.flexChannel = source->channel;
                }
            }
        }
        if (reply.modeTable)
        {
            v.tables.DecodeModeTable(*reply.modeTable);
        }
    };
    auto takeRate = [&]
    {
        if (reply.rate)
        {
            v.rate = *reply.rate;
        }
    };
    auto takeHold = [&]
    {
        if (reply.hold)
        {
            v.hold = *reply.hold;
        }
    };
    switch (*reply.type)
    {
    case WireInput:
        v.portType = TypeInput;
        if (reply.mode)
        {
            v.input.mode = *reply.mode;
        }
        universe(reply.primary, v.input.number, v.input.type);
        // Tests the type that universe() has just stored from the reply, not the one the port had
        // before, so this step must stay after that call. For other types the stored priority is
        // kept.
        if (v.input.type == 0 && reply.size == Gen3InputRecordBytes)
        {
            v.input.priority = reply.priority.value_or(0);
        }
        ledValue(reply.inputLed);
        break;
    case WireOutput:
        // The size alone gives away a first-generation device. The generation is set before the
        // fields are read because the hold, resend, flex and tertiary steps below depend on it,
        // and it stays set for later packets.
        if (reply.size == Gen1OutputRecordBytes)
        {
            m_SoftpatchGeneration = 1;
        }
        v.portType = TypeOutput;
        if (reply.mode)
        {
            v.mode = tsOutputPortProperty::ModeFromDeviceCode(*reply.mode);
        }
        universe(reply.primary, v.number[0], v.type[0]);
        if (reply.primaryShift)
        {
            v.primaryOffset = static_cast<std::int16_t>(*reply.primaryShift);
        }
        universe(reply.secondary, v.number[1], v.type[1]);
        if (reply.secondaryShift)
        {
            v.secondaryOffset = static_cast<std::int16_t>(*reply.secondaryShift);
        }
        takeRate();
        if (m_SoftpatchGeneration > 1)
        {
            takeHold();
            universe(reply.resend, v.resendNumber, v.resendType);
        }
        // At generation 3 the field carries the tertiary universe, never a flex universe.
        if (m_SoftpatchGeneration == 2)
        {
            universe(reply.flexOrTertiary, v.flexNumber, v.flexType);
        }
        if (m_SoftpatchGeneration == 3)
        {
            universe(reply.flexOrTertiary, v.number[2], v.type[2]);
        }
        // Taken whatever the output mode and generation, while GetConfigDifferences compares these
        // fields only at generation 2 in the DualCustom and Softpatch modes.
        flexAndTable();
        ledValue(reply.outputLed);
        // Option 2 sets the flag and any other value clears it; when backup is not offered or the
        // option is absent, the flag keeps its value.
        if (m_OfferRedundantBackup && reply.option)
        {
            v.redundant = *reply.option == 2;
        }
        break;
    case WireSerialLed:
        v.portType = TypeSerialLed;
        universe(reply.primary, v.number[0], v.type[0]);
        if (reply.mode)
        {
            const int mode = *reply.mode;
            // Codes 0 and 1 are kept and every other code becomes 2, so a reply of 7 is stored as
            // 2.
            v.serialMode = mode == 0 ? 0 : (mode == 1 ? 1 : 2);
        }
        universe(reply.secondary, v.number[1], v.type[1]);
        universe(reply.flexOrTertiary, v.number[2], v.type[2]);
        // Depends on the serial mode settled just above. In modes 0 and 1 the stored flex source
        // and mode table are left unchanged.
        if (v.serialMode == 2)
        {
            flexAndTable();
        }
        // Rate, hold, resend and the whole status LED value are compared for a serial LED
        // port, so a read takes them too: otherwise a read followed by a verify would differ.
        takeRate();
        takeHold();
        universe(reply.resend, v.resendNumber, v.resendType);
        // Bypasses ledValue on purpose: the comparison of a serial LED port does not ask
        // m_OfferStatusLed either.
        if (reply.outputLed)
        {
            SetStatusLedValue(*reply.outputLed);
        }
        break;
    case WireLumora:
        v.portType = TypeLumora;
        if (reply.primary)
        {
            v.areaId = *reply.primary;
        }
        break;
    // Only the port type changes here; the universes, modes and memberships of the former type are
    // not touched by this branch.
    default:
        v.portType = TypeDisabled;
        break;
    }
    // Comes last so that it runs with the port type and all fields of the reply in place.
    PublishOutputActive();
}

// Records the result as it returns it: port name "A" with " Rate" leaves the lookup name "A Rate"
// and yields false. The leading space belongs to the word, and " OK" is matched exactly.
bool tsBidirectionalPortProperty::Verdict(const wxString& word)
{
    m_LookupName = m_Value.portName + word;
    return word == " OK";
}

// Returns true when the device agrees with the settings and false at the first difference, whose
// name is left in m_LookupName. The order of the checks therefore decides which difference is
// reported. The settings are not changed, but the softpatch generation may be.
bool tsBidirectionalPortProperty::GetConfigDifferences(std::span<const std::uint8_t> block, bool)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    const tsBidirectionalPortSettings& v = m_Value;
    m_LookupName = v.portName + " OK";
    // A record too short for its type byte, or of a type this port does not know, cannot
    // confirm the settings; it is queued under the port type rather than under "OK".
    if (!reply.type)
    {
        return Verdict(" PortType");
    }
    // A field the reply does not hold differs.
    auto differs = [](const auto& field, auto value)
    { return !field || static_cast<long long>(*field) != static_cast<long long>(value); };
    // The field is unsigned on the wire, so it is made signed first; otherwise 65531 would not
    // match a stored offset of -5.
    auto s16Differs = [](const std::optional<std::uint16_t>& field, int value)
    { return !field || static_cast<std::int16_t>(*field) != value; };
    auto codeDiffers = [](const std::optional<std::uint16_t>& field, int number, int type)
    { return !field || *field != tsVeknetPortBlock::EncodeUniverseCode(number, type); };
    // Looks only at the mode in bits 24-31, so a status LED whose address or colour alone deviates
    // still passes for inputs and outputs.
    auto ledModeDiffers = [&](const std::optional<std::uint32_t>& field)
    { return !field || static_cast<int>(*field >> 24) != v.led.mode; };
    switch (*reply.type)
    {
    case WireDisabled:
        return Verdict(v.portType == TypeDisabled ? " OK" : " PortType");
    case WireInput:
        if (v.portType != TypeInput)
        {
            return Verdict(" PortType");
        }
        if (differs(reply.mode, v.input.mode))
        {
            return Verdict(" InputMode");
        }
        if (codeDiffers(reply.primary, v.input.number, v.input.type))
        {
            return Verdict(" PrimaryInputUniverse");
        }
        // An empty optional compares unequal to a number, so a missing priority also counts as a
        // difference.
        if (v.input.type == 0 && reply.size == Gen3InputRecordBytes &&
            reply.priority != v.input.priority)
        {
            return Verdict(" SecondaryInputUniverse");
        }
        // Only the extended record carries the status LED of an input.
        if (m_OfferStatusLed && reply.inputLed && ledModeDiffers(reply.inputLed))
        {
            return Verdict(" StatusLED");
        }
        return Verdict(" OK");
    case WireOutput:
    {
        if (reply.size == Gen1OutputRecordBytes)
        {
            m_SoftpatchGeneration = 1;
        }
        if (v.portType != TypeOutput)
        {
            return Verdict(" PortType");
        }
        const int generation = m_SoftpatchGeneration;
        if (!reply.mode || tsOutputPortProperty::ModeFromDeviceCode(*reply.mode) != v.mode)
        {
            return Verdict(" OutputMode");
        }
        // Stands before the early return for Disabled and OutZero, so a deviating rate is reported
        // even in those modes.
        if (generation > 1 && differs(reply.rate, v.rate))
        {
            return Verdict(" Rate");
        }
        // In these two modes the universes, hold, resend, status LED and backup are not compared.
        if (v.mode == Disabled || v.mode == OutZero)
        {
            return Verdict(" OK");
        }
        if (codeDiffers(reply.primary, v.number[0], v.type[0]))
        {
            return Verdict(" PrimaryUniverse");
        }
        // Relies on the order of the Mode values: the modes after Single are the ones whose
        // secondary universe is compared.
        if (v.mode > Single && codeDiffers(reply.secondary, v.number[1], v.type[1]))
        {
            return Verdict(" SecondaryUniverse");
        }
        if (v.mode == DualCustom && (s16Differs(reply.primaryShift, v.primaryOffset) ||
                                           s16Differs(reply.secondaryShift, v.secondaryOffset)))
        {
            return Verdict(" OutputMode");
        }
        if (generation > 1)
        {
            if (differs(reply.hold, v.hold))
            {
                return Verdict(" Hold");
            }
            if (codeDiffers(reply.resend, v.resendNumber, v.resendType))
            {
                return Verdict(" ResendUniverse");
            }
            if (generation == 2 && v.mode == Softpatch &&
                codeDiffers(reply.flexOrTertiary, v.flexNumber, v.flexType))
            {
                return Verdict(" OutputMode");
            }
        }
        if (generation == 3 && v.mode > Single &&
            codeDiffers(reply.flexOrTertiary, v.number[2], v.type[2]))
        {
            return Verdict(" TertiaryUniverse");
        }
        // A missing mode table counts as a difference, whereas a missing control value is compared
        // as if it were 0.
        if (generation == 2 && (v.mode == DualCustom || v.mode == Softpatch) &&
            (!reply.modeTable || !v.tables.ModeTableMatches(*reply.modeTable) ||
             !tsVeknetPortBlock::ControlSourceMatches(reply.control.value_or(0), v.flexMode,
                                                      v.flexChannel)))
        {
            return Verdict(" OutputMode");
        }
        // A first-generation record ends before the status LED field.
        if (m_OfferStatusLed && reply.size != Gen1OutputRecordBytes &&
            ledModeDiffers(reply.outputLed))
        {
            return Verdict(" StatusLED");
        }
        if (m_OfferRedundantBackup && v.redundant && differs(reply.option, 2))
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
        if (differs(reply.mode, v.serialMode))
        {
            return Verdict(" SerialLEDMode");
        }
        if (differs(reply.rate, v.rate))
        {
            return Verdict(" Rate");
        }
        if (codeDiffers(reply.primary, v.number[0], v.type[0]))
        {
            return Verdict(" PrimaryUniverse");
        }
        if (codeDiffers(reply.secondary, v.number[1], v.type[1]))
        {
            return Verdict(" SecondaryUniverse");
        }
        if (codeDiffers(reply.flexOrTertiary, v.number[2], v.type[2]))
        {
            return Verdict(" TertiaryUniverse");
        }
        if (differs(reply.hold, v.hold))
        {
            return Verdict(" Hold");
        }
        if (codeDiffers(reply.resend, v.resendNumber, v.resendType))
        {
            return Verdict(" ResendUniverse");
        }
        // Compares the full value including address and colour, unlike the mode-only check for
        // inputs and outputs.
        if (differs(reply.outputLed, GetStatusLedValue()))
        {
            return Verdict(" StatusLED");
        }
        return Verdict(" OK");
    case WireLumora:
        if (v.portType != TypeLumora)
        {
            return Verdict(" PortType");
        }
        return Verdict(differs(reply.primary, v.areaId) ? " LumoraGroupID" : " OK");
    default:
        // A read makes the port Disabled for a type code it does not know.
        return Verdict(v.portType == TypeDisabled ? " OK" : " PortType");
    }
}
