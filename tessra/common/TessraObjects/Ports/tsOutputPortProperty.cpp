/*
 * Holds one output port's mode, source universes, resend and flex universe and softpatch tables,
 * and converts them between show-file element, device block, display text and shortcut. The
 * functions work on m_Value, while the softpatch generation stands beside it and decides which
 * modes and fields apply, so Init must set it first. Typed text is checked in ReadTypedText and
 * then, like a direct shortcut, applied by ApplyShortcut. ParseConfigReply takes a device block
 * over; GetConfigDifferences compares one without changing the settings. Many branches rely on the
 * order of the modes, where Disabled and Out Zero come before Single and the modes with several
 * sources after it.
 */
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Ports/tsSoftpatchSettingsXml.h"
#include "Object/kbPropertyMessages.h"
#include "TessraObjects/Ports/tsPortSettingsCopy.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "Protocol/tsVeknetPortBlock.h"

namespace
{
// The three tables are indexed by mode from Disabled to Softpatch, so a new mode needs an entry at
// the same place in each. The labels are translated when shown; the XML names are stored in show
// files and must stay as they are for those files to be read.
const char* const ModeLabels[] = {"Disabled", "Out Zero", "Single",      "Priority",
                                  "HTP",      "LTP",      "Dual Custom", "Softpatch"};
const char* const ModeXmlNames[] = {"Disabled", "OutZero", "Single",     "Priority",
                                    "HTP",      "LTP",     "DualCustom", "Softpatch"};
const char* const OutputShortcutLetters[] = {"-", "z", "s", "p", "h", "l", "d", "sp"};

int ToInt(const wxString& text, int fallback)
{
    long value = 0;
    // ToLong accepts only a text that is a number as a whole, so "12abc" gives the fallback. The
    // range check matters where long has 64 bits: 3000000000 would otherwise be cut down to a
    // different int.
    return text.ToLong(&value) && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value)
                                                                           : fallback;
}

/// The letter table of a shortcut text of two or more parts.
int ModeFromLetter(const wxString& letter, int generation, bool allowDualCustom)
{
    if (letter == "s" || letter == "S")
    {
        return tsOutputPortProperty::Single;
    }
    if (letter == "p" || letter == "P")
    {
        return tsOutputPortProperty::Priority;
    }
    if (letter == "h" || letter == "H")
    {
        return tsOutputPortProperty::Htp;
    }
    if (letter == "l" || letter == "L")
    {
        return tsOutputPortProperty::Ltp;
    }
    // Dual Custom exists in generation 1 alone, so on later generations "d" ends as Disabled like
    // an unknown letter.
    if (allowDualCustom && generation == 1 && (letter == "d" || letter == "D"))
    {
        return tsOutputPortProperty::DualCustom;
    }
    if (letter == "sp" || letter == "SP")
    {
        return tsOutputPortProperty::Softpatch;
    }
    // Disabled doubles as "no such letter"; ReadsShortcut depends on this to refuse a text.
    return tsOutputPortProperty::Disabled;
}
} // namespace

tsOutputPortProperty::tsOutputPortProperty()
{
    m_Kind = OutputKind;
    SetSubNames(CellCount, &CellName);
}

tsOutputPortProperty::~tsOutputPortProperty()
{
    // The softpatch editor works on this port's settings, so it is closed before they are
    // destroyed.
    SoftpatchEditor().Close();
    for (size_t i = 0; i < 3; ++i)
    {
        UniverseLink().Leave(m_Value.number[i], m_Value.type[i]);
    }
    UniverseLink().Leave(m_Value.resendNumber, m_Value.resendType);
}

void tsOutputPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                const wxString& name, int generation, std::uint32_t flags,
                                bool outputActive, int devicePort)
{
    m_OutputActive = outputActive;
    m_DevicePortIndex = devicePort;
    // Everything in the settings returns to its default; the name is filled in afterwards, and the
    // softpatch name and generation are set apart because they are not part of the struct.
    m_Value = tsOutputPortSettings{};
    m_Value.portName = label;
    m_SoftpatchName.clear();
    m_SoftpatchGeneration = generation;
    kbProperty::Init(owner, label, name, flags);
    SetSubNames(CellCount, &CellName);
    PublishOutputActive();
}

bool tsOutputPortProperty::IsModeOffered(int mode, int generation)
{
    // Generation 1 offers all eight modes, generation 2 lacks Dual Custom, and generation 3 lacks
    // LTP as well.
    switch (mode)
    {
    case Ltp:
        return generation <= 2;
    case DualCustom:
        return generation == 1;
    default:
        return mode >= Disabled && mode <= Softpatch;
    }
}

wxString tsOutputPortProperty::ModeLabel(int mode)
{
    return mode >= Disabled && mode <= Softpatch ? ModeLabels[mode] : "";
}

wxString tsOutputPortProperty::ModeXmlName(int mode)
{
    // A mode out of range is saved as "Disabled", so the element always carries a name that
    // ModeFromXmlName can read back.
    return mode >= Disabled && mode <= Softpatch ? ModeXmlNames[mode] : "Disabled";
}

int tsOutputPortProperty::ModeFromXmlName(const wxString& name)
{
    for (int mode = Disabled; mode <= Softpatch; ++mode)
    {
        // The comparison is exact, including case. The -1 for an unknown name differs from
        // Disabled, so that ReadElement can refuse the element and not switch the port off.
        if (name == ModeXmlNames[mode])
        {
            return mode;
        }
    }
    return -1;
}

wxString tsOutputPortProperty::ShortcutLetter(int mode)
{
    return mode >= Disabled && mode <= Softpatch ? OutputShortcutLetters[mode] : "-";
}

int tsOutputPortProperty::ModeToDeviceCode(int mode, int generation)
{
    // The device numbers its modes in another order than the enum: Priority stands before HTP here
    // but is code 6, while HTP is 3 and LTP 4. The mode number must therefore never be sent
    // directly.
    switch (mode)
    {
    case OutZero:
        return 1;
    case Single:
        return 2;
    case Priority:
        return 6;
    case Htp:
        return 3;
    case Ltp:
        return 4;
    case DualCustom:
        return 5;
    case Softpatch:
        // Softpatch has one code per generation: 7 for the first, 8 for the second and 9 for the
        // third.
        return generation == 2 ? 8 : (generation == 3 ? 9 : 7);
    default:
        return 0;
    }
}

int tsOutputPortProperty::ModeFromDeviceCode(int code)
{
    switch (code)
    {
    case 1:
        return OutZero;
    case 2:
        return Single;
    case 3:
        return Htp;
    case 4:
        return Ltp;
    case 5:
        return DualCustom;
    case 6:
        return Priority;
    // The three softpatch codes fold into one mode, so the generation cannot be told from the
    // result; the port keeps the one given to Init. A code not listed, such as 12, reads as
    // Disabled.
    case 7:
    case 8:
    case 9:
        return Softpatch;
    default:
        return Disabled;
    }
}

// Show file

void tsOutputPortProperty::WriteElement(wxXmlNode* element)
{
    const tsOutputPortSettings& v = m_Value;
    element->AddAttribute("Type", "Output");
    element->AddAttribute("Mode", ModeXmlName(v.mode));
    if (v.mode < Single)
    {
        return;
    }
    // Out Zero and Disabled returned above: the settings are written whole.
    tsSoftpatchSettingsXml::WriteOutputSettings(element, v, m_SoftpatchName,
                                                m_SoftpatchGeneration, Rdm().GetMode());
    wxXmlNode* primary = tsPortUniverseCells::WriteUniverseElement(element, "Primary", v.number[0], v.type[0]);
    // The offsets are saved for Dual Custom alone; ReadElement takes 0 where the attribute is
    // missing.
    if (v.mode == DualCustom)
    {
        primary->AddAttribute("Offset", wxString::Format("%d", v.primaryOffset));
    }
    // Single has one source, so its element ends after Primary.
    if (v.mode < Priority)
    {
        return;
    }
    wxXmlNode* secondary = tsPortUniverseCells::WriteUniverseElement(element, "Secondary", v.number[1], v.type[1]);
    if (v.mode == DualCustom)
    {
        secondary->AddAttribute("Offset", wxString::Format("%d", v.secondaryOffset));
    }
    // The flex universe belongs to generation 2 softpatch, and it is saved just for flex modes 2
    // and 3.
    if (v.mode == Softpatch && (v.flexMode == 2 || v.flexMode == 3) && m_SoftpatchGeneration == 2)
    {
        // The constructor links the node to its parent element, which then owns and deletes it.
        auto* flex = new wxXmlNode(element, wxXML_ELEMENT_NODE, "FlexSettings");
        // An unset flex universe is left out, while channel and mode are written either way.
        if (v.flexNumber != -1 && v.flexType != -1)
        {
            flex->AddAttribute("UniverseID", wxString::Format("%d", v.flexNumber));
            flex->AddAttribute("UniverseType", tsPortUniverseCells::TypeName(v.flexType));
        }
        flex->AddAttribute("Channel", wxString::Format("%d", v.flexChannel));
        flex->AddAttribute("Mode", wxString::Format("%d", v.flexMode));
    }
    if (m_SoftpatchGeneration == 3)
    {
        tsPortUniverseCells::WriteUniverseElement(element, "Tertiary", v.number[2], v.type[2]);
    }
}

void tsOutputPortProperty::ReadElement(wxXmlNode* element)
{
    tsOutputPortSettings& v = m_Value;
    const int mode = ModeFromXmlName(element->GetAttribute("Mode", ""));
    // The mode is checked before anything is stored, so an unknown mode, or Dual Custom on a port
    // of a later generation, leaves the whole port as it was.
    if (mode < 0 || (mode == DualCustom && m_SoftpatchGeneration != 1))
    {
        return;
    }
    v.mode = mode;
    // Missing or unreadable numbers become 0 and do not keep the port's earlier value.
    v.rate = ToInt(element->GetAttribute("Rate", "0"), 0);
    v.hold = ToInt(element->GetAttribute("Hold", "0"), 0);
    Rdm().SetMode(ToInt(element->GetAttribute("RDM", "0"), 0));
    // Children are recognised by name, so their order does not matter, and a source that is not in
    // the element keeps its present universe.
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const wxString childName = child->GetName();
        // Stays -1 for a child that is not one of the three sources; otherwise it is the index
        // into the number and type arrays.
        int slot = -1;
        if (childName == "Primary")
        {
            slot = 0;
            v.primaryOffset = ToInt(child->GetAttribute("Offset", "0"), 0);
        }
        else if (childName == "Secondary")
        {
            slot = 1;
            v.secondaryOffset = ToInt(child->GetAttribute("Offset", "0"), 0);
        }
        else if (childName == "Tertiary")
        {
            slot = 2;
        }
        if (slot >= 0)
        {
            // A template read into a device of the show moves it: it leaves what it named.
            const auto i = static_cast<size_t>(slot);
            // The read overwrites the pair in place, so the port must leave first, while the old
            // pair is still known, and join after.
            UniverseLink().Leave(v.number[i], v.type[i]);
            tsPortUniverseCells::ReadUniverseElement(child, v.number[i], v.type[i]);
            UniverseLink().Join(v.number[i], v.type[i]);
        }
        else if (childName == "Resend")
        {
            UniverseLink().Leave(v.resendNumber, v.resendType);
            tsPortUniverseCells::ReadUniverseElement(child, v.resendNumber, v.resendType);
            UniverseLink().Join(v.resendNumber, v.resendType);
        }
        else if (childName == "FlexSettings")
        {
            UniverseLink().Leave(v.flexNumber, v.flexType);
            tsPortUniverseCells::ReadUniverseElement(child, v.flexNumber, v.flexType);
            UniverseLink().Join(v.flexNumber, v.flexType);
            // Channel and mode default to -1 and not to 0, which marks them as not set.
            v.flexChannel = ToInt(child->GetAttribute("Channel", "-1"), -1);
            v.flexMode = ToInt(child->GetAttribute("Mode", "-1"), -1);
        }
        else if (childName == "Channel_Settings")
        {
            // The port keeps the generation its device gives it: taking one from the element
            // would turn a first-generation port into a second-generation one.
            bool hasTertiary = false;
            tsSoftpatchSettingsXml::ReadChannelSettings(child, v.tables, m_SoftpatchName,
                                                        hasTertiary);
        }
    }
}

// Port block

namespace
{
constexpr std::uint8_t OutputDirection = 2;

/// The mode table bytes the tables write.
std::array<std::uint8_t, tsSoftpatchTables::ModeTableBytes>
ModeTableOf(const tsSoftpatchTables& tables)
{
    std::array<std::uint8_t, tsSoftpatchTables::ModeTableBytes> table{};
    tables.EncodeModeTable(table);
    return table;
}

/// Takes a universe code into the pair; the universe is made when the show has none yet.
void TakeUniverse(std::uint16_t code, int& number, int& type)
{
    // Used when a device reply names a universe; code, number and type go through the same
    // decoding for source, resend and flex universes.
    const tsVeknetUniverse universe = tsVeknetPortBlock::DecodeUniverseCode(code);
    type = universe.type;
    number = universe.number;
    tsUniverse::FindOrCreate(number, type);
}
} // namespace

int tsOutputPortProperty::BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet)
{
    using tsVeknetPortBlock::EncodeUniverseCode;
    const tsOutputPortSettings& v = m_Value;
    tsVeknetPortProgram program;
    program.length = BlockBytes;
    program.port = static_cast<std::uint8_t>(devicePort);
    program.type = OutputDirection;
    program.option = 1;
    program.mode = static_cast<std::uint8_t>(ModeToDeviceCode(v.mode, m_SoftpatchGeneration));
    program.primary = EncodeUniverseCode(v.number[0], v.type[0]);
    // Offsets can be negative and travel as 16-bit two's complement: -1 is sent as 65535, and
    // ParseConfigReply casts it back to -1.
    program.primaryShift = static_cast<std::uint16_t>(v.primaryOffset);
    program.rate = static_cast<std::uint32_t>(v.rate);
    program.secondary = EncodeUniverseCode(v.number[1], v.type[1]);
    program.secondaryShift = static_cast<std::uint16_t>(v.secondaryOffset);
    // One field of the block has two meanings: the tertiary universe on generation 3 and the flex
    // universe on the others. Reading and comparing must make the same choice.
    program.flexOrTertiary = m_SoftpatchGeneration == 3 ? EncodeUniverseCode(v.number[2], v.type[2])
                                                        : EncodeUniverseCode(v.flexNumber, v.flexType);
    program.resend = EncodeUniverseCode(v.resendNumber, v.resendType);
    program.hold = static_cast<std::uint16_t>(v.hold);
    program.modeTable = ModeTableOf(v.tables);
    program.control = tsVeknetPortBlock::EncodeControlSource(v.flexMode, v.flexChannel);
    return static_cast<int>(tsVeknetPortBlock::WritePortProgram(program, packet));
}

void tsOutputPortProperty::ParseConfigReply(std::span<const std::uint8_t> block)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    // Each group of fields is taken only when the reply holds it; first-generation devices
    // answer with 156 bytes (no resend and hold).
    if (!reply.mode || reply.type == 0)
    {
        return;
    }
    tsOutputPortSettings& v = m_Value;
    v.mode = ModeFromDeviceCode(*reply.mode);
    // The secondary shift serves as the mark that the reply reaches far enough for the source
    // fields. Without it, or when the device reports Disabled, the mode alone is taken and the
    // stored universes stay.
    if (v.mode == Disabled || !reply.secondaryShift)
    {
        return;
    }
    TakeUniverse(reply.primary.value_or(0), v.number[0], v.type[0]);
    // The cast through a signed 16-bit value restores negative offsets, so 65535 becomes -1.
    v.primaryOffset = static_cast<std::int16_t>(reply.primaryShift.value_or(0));
    TakeUniverse(reply.secondary.value_or(0), v.number[1], v.type[1]);
    v.secondaryOffset = static_cast<std::int16_t>(*reply.secondaryShift);
    v.rate = reply.rate.value_or(0);
    if (m_SoftpatchGeneration >= 2)
    {
        // Hold being there decides for both fields, so a shorter reply keeps the port's own hold
        // and resend universe.
        if (reply.hold)
        {
            v.hold = *reply.hold;
            TakeUniverse(reply.resend.value_or(0), v.resendNumber, v.resendType);
        }
        // Generation 3 carries the tertiary universe there, never a flex universe.
        if (m_SoftpatchGeneration == 2 && reply.flexOrTertiary)
        {
            TakeUniverse(*reply.flexOrTertiary, v.flexNumber, v.flexType);
        }
    }
    if (m_SoftpatchGeneration == 3 && reply.flexOrTertiary)
    {
        TakeUniverse(*reply.flexOrTertiary, v.number[2], v.type[2]);
    }
    // The tables are replaced only if the reply holds a mode table; otherwise the port's own
    // routing stays.
    if (reply.modeTable)
    {
        v.tables.DecodeModeTable(*reply.modeTable);
    }
    if (reply.control)
    {
        // A control value that cannot be decoded leaves flex mode and channel unchanged.
        if (const auto source = tsVeknetPortBlock::DecodeControlSource(*reply.control))
        {
            v.flexMode = source->kind;
            // Kinds below KindChannel have no channel, so the stored channel is kept for them.
            if (source->kind >= tsVeknetPortBlock::ControlCode::KindChannel)
            {
                v.flexChannel = source->channel;
            }
        }
    }
}

bool tsOutputPortProperty::GetConfigDifferences(std::span<const std::uint8_t> block, bool skipRate)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    const tsOutputPortSettings& v = m_Value;
    const wxString name = v.portName;
    if (reply.type && *reply.type != OutputDirection)
    {
        return true;
    }
    m_LookupName = name + " OutputMode";
    // A block too short to hold what is compared cannot confirm the settings.
    if (!reply.mode)
    {
        return false;
    }
    const int code = *reply.mode;
    // The codes are compared after decoding, so 7, 8 and 9 all agree with Softpatch.
    if (ModeFromDeviceCode(code) != v.mode)
    {
        return false;
    }
    if (code == 0 && v.mode == Disabled)
    {
        return true;
    }
    m_LookupName = name + " OK";
    // Despite its name this is true for generation 3 too; the checks meant for generation 2 alone
    // compare with == 2 further down.
    const bool gen2 = m_SoftpatchGeneration >= 2;
    // A reply without a rate compares unequal and is reported. With skipRate the caller leaves the
    // rate out of the verdict.
    if (gen2 && !skipRate && reply.rate != v.rate)
    {
        m_LookupName = name + " Rate";
        return false;
    }
    // These modes have no source universes, so nothing after the rate is compared.
    if (v.mode == Disabled || v.mode == OutZero)
    {
        return true;
    }
    // A field missing from the reply never matches, so a short block is reported as a difference.
    auto matches = [](const std::optional<std::uint16_t>& field, int type, int number)
    { return field && tsVeknetPortBlock::UniverseCodeMatches(*field, type, number); };
    if (!matches(reply.primary, v.type[0], v.number[0]))
    {
        m_LookupName = name + " PrimaryUniverse";
        return false;
    }
    // Modes above Single have a second source and, on generation 3, a third one; for Single those
    // slots may hold old values and are not compared.
    if (v.mode > Single)
    {
        if (!matches(reply.secondary, v.type[1], v.number[1]))
        {
            m_LookupName = name + " SecondaryUniverse";
            return false;
        }
        if (m_SoftpatchGeneration == 3 && !matches(reply.flexOrTertiary, v.type[2], v.number[2]))
        {
            m_LookupName = name + " TertiaryUniverse";
            return false;
        }
    }
    if (v.mode == DualCustom &&
        (!reply.secondaryShift ||
         static_cast<std::int16_t>(reply.primaryShift.value_or(0)) != v.primaryOffset ||
         static_cast<std::int16_t>(*reply.secondaryShift) != v.secondaryOffset))
    {
        return false;
    }
    // First-generation devices do not answer with hold and resend, so they are compared from
    // generation 2 on.
    if (gen2)
    {
        if (!reply.hold || *reply.hold != v.hold)
        {
            m_LookupName = name + " Hold";
            return false;
        }
        if (!matches(reply.resend, v.resendType, v.resendNumber))
        {
            m_LookupName = name + " ResendUniverse";
            return false;
        }
    }
    const bool gen2Softpatch = m_SoftpatchGeneration == 2 && v.mode == Softpatch;
    if (gen2Softpatch && !matches(reply.flexOrTertiary, v.flexType, v.flexNumber))
    {
        return false;
    }
    if ((v.mode == DualCustom || v.mode == Softpatch) && m_SoftpatchGeneration == 2 &&
        (!reply.modeTable || !v.tables.ModeTableMatches(*reply.modeTable)))
    {
        return false;
    }
    if (gen2Softpatch)
    {
        // A missing control value is compared as 0.
        return tsVeknetPortBlock::ControlSourceMatches(reply.control.value_or(0), v.flexMode,
                                                       v.flexChannel);
    }
    return true;
}

// Texts

wxString tsOutputPortProperty::UniverseText(int number, int type, bool longName) const
{
    if (longName)
    {
        return tsPortUniverseCells::GetUniverseLongName(number, type);
    }
    const wxString text = tsPortUniverseCells::GetUniverseDisplayText(number, type);
    // A universe the show has no display text for is named by its type and number.
    return !text.empty() ? text : tsUniverseAddress::FormatName(type, number);
}

wxString tsOutputPortProperty::SourcesText(const char* separator, bool longNames) const
{
    const tsOutputPortSettings& v = m_Value;
    wxString text;
    if (v.mode < Single)
    {
        return text;
    }
    // Single shows one source; the other modes show three on generation 3 and two otherwise.
    const int count = v.mode == Single ? 1 : (m_SoftpatchGeneration == 3 ? 3 : 2);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        // The separator stands before each name, so the result can be appended directly to the
        // mode's label or letter.
        text += separator + UniverseText(v.number[i], v.type[i], longNames);
    }
    return text;
}

wxString tsOutputPortProperty::ValueText(bool longNames) const
{
    const tsOutputPortSettings& v = m_Value;
    wxString text = wxGetTranslation(ModeLabel(v.mode));
    if (v.mode < Single)
    {
        return text;
    }
    text += SourcesText(" | ", longNames);
    // The resend universe is shown on generation 3 alone, and only when both its number and its
    // type are set.
    if (m_SoftpatchGeneration == 3 && v.resendNumber != -1 && v.resendType != -1)
    {
        const wxString resend = longNames ? tsPortUniverseCells::GetUniverseLongName(v.resendNumber, v.resendType)
                                          : tsPortUniverseCells::GetUniverseDisplayText(v.resendNumber, v.resendType);
        text += !resend.empty() ? " | Resend as " + resend
                                : " | Resends as " +
                                      tsUniverseAddress::FormatName(v.resendType, v.resendNumber);
    }
    return text;
}

wxString tsOutputPortProperty::GetValueText(int) const
{
    return ValueText(false);
}

wxString tsOutputPortProperty::GetSubValueText(int) const
{
    return ValueText(true);
}

wxString tsOutputPortProperty::GetShortcutText() const
{
    // An HTP port with two sources gives "h,5 sACN,6 sACN"; Disabled gives just "-" and Out Zero
    // "z", because SourcesText is empty for them.
    return ShortcutLetter(m_Value.mode) + SourcesText(",", false);
}

void tsOutputPortProperty::SetUniverseSlot(int index, const wxString& text)
{
    const auto i = static_cast<size_t>(index);
    UniverseLink().SetFromText(text, m_Value.number[i], m_Value.type[i]);
}

int tsOutputPortProperty::ModeOfLabel(const wxString& text)
{
    for (int mode = Disabled; mode <= Softpatch; ++mode)
    {
        // Compares with the translated labels, as ValueText shows them, and ignores case.
        if (text.IsSameAs(wxGetTranslation(ModeLabels[mode]), false))
        {
            return mode;
        }
    }
    return -1;
}

bool tsOutputPortProperty::ReadsUniverses(const wxArrayString& parts, size_t from)
{
    // With nothing from that index on, the answer is true, so callers check the number of parts
    // themselves.
    for (size_t i = from; i < parts.size(); ++i)
    {
        if (!tsPortUniverseLink::Reads(parts[i]))
        {
            return false;
        }
    }
    return true;
}

tsOutputPortProperty::OutputTextFields tsOutputPortProperty::ReadOutputFields(
    const wxArrayString& fields, size_t from)
{
    OutputTextFields out;
    for (size_t i = from; i < fields.size(); ++i)
    {
        // Every field is first taken as a source; a backup ending and a resend field are then
        // taken off the last one.
        out.sources.Add(fields[i]);
    }
    if (out.sources.empty())
    {
        return out;
    }
    // A redundant port's text ends in " Backup", after its last field.
    wxString last = out.sources.Last();
    // A universe whose own name ends in " Backup" is readable as it stands and keeps its full
    // name.
    if (last.EndsWith(" Backup") && !tsPortUniverseLink::Reads(last))
    {
        out.backup = true;
        // The ending has 7 characters: "6 sACN Backup" has 13, so the first 6, "6 sACN", remain.
        last = last.Left(last.length() - 7).Strip(wxString::trailing);
        out.sources.Last() = last;
    }
    // "Resends as" alone stands for a resend universe the show has no name for: kept.
    if (last.StartsWith("Resend as ") || last == "Resends as")
    {
        if (last != "Resends as")
        {
            // "Resend as " has 10 characters, so "Resend as Stage" gives "Stage".
            out.resend = last.Mid(10).Strip(wxString::both);
        }
        // The resend field is no source; left in the list it would raise the number of parts and
        // change how the shortcut is read.
        out.sources.RemoveAt(out.sources.size() - 1);
    }
    return out;
}

bool tsOutputPortProperty::ReadsShortcut(const wxArrayString& parts) const
{
    const int generation = m_SoftpatchGeneration;
    // The number of parts decides the form, in the same cases as in ApplyShortcut: one part is a
    // mode mark or a universe, two or three are a letter with one or two sources, and four are a
    // letter with three sources, which needs generation 3.
    switch (parts.size())
    {
    case 1:
        return parts[0] == "-" || parts[0] == "z" || parts[0] == "Z" ||
               tsPortUniverseLink::Reads(parts[0]);
    case 2:
    case 3:
        return ModeFromLetter(parts[0], generation, true) != Disabled && ReadsUniverses(parts, 1);
    case 4:
        return generation == 3 && ModeFromLetter(parts[0], generation, false) != Disabled &&
               ReadsUniverses(parts, 1);
    default:
        return false;
    }
}

bool tsOutputPortProperty::ReadTypedText(const wxString& text)
{
    tsOutputPortSettings& v = m_Value;
    const wxArrayString fields = SplitString(text, "|");
    // A first field that is no mode label gives -1, and the text is then read as a shortcut
    // separated by commas.
    const int mode = fields.empty() ? -1 : ModeOfLabel(fields[0]);
    wxArrayString parts;
    OutputTextFields output;
    if (mode == Disabled || mode == OutZero)
    {
        // Disabled and Out Zero have no sources, so further fields make the text unreadable.
        if (fields.size() != 1)
        {
            return false;
        }
        parts.Add(mode == OutZero ? "z" : "-");
    }
    else if (mode > OutZero)
    {
        // On generation 3, "HTP | 5 sACN | 6 sACN | 7 sACN | Resend as Stage" gives three sources
        // and the resend "Stage", and the parts become "h" and the three universes.
        output = ReadOutputFields(fields, 1);
        // A text marked as backup belongs to another kind of port and is refused, as is a mode
        // without sources.
        if (output.sources.empty() || output.backup)
        {
            return false;
        }
        parts.Add(ShortcutLetter(mode));
        for (const wxString& source : output.sources)
        {
            parts.Add(source);
        }
    }
    else
    {
        parts = SplitString(text, ",");
    }
    // Sources and resend are both checked before the first setting changes, so a refused text has
    // no partial effect.
    if (!ReadsShortcut(parts) || (output.resend && !tsPortUniverseLink::Reads(*output.resend)))
    {
        return false;
    }
    ApplyShortcut(parts);
    // A shortcut has no place for the resend universe, so it is set separately; when the text
    // names none, the present one stays.
    if (output.resend)
    {
        UniverseLink().SetFromText(*output.resend, v.resendNumber, v.resendType);
    }
    return true;
}

void tsOutputPortProperty::SetFromShortcut(const wxString& text)
{
    // The '\0' escape character keeps backslashes in universe names as ordinary text. No check as
    // in ReadTypedText is made here; the parts go straight to ApplyShortcut.
    wxArrayString parts = wxSplit(text, ',', '\0');
    for (wxString& part : parts)
    {
        part.Trim(true).Trim(false);
    }
    ApplyShortcut(parts);
}

void tsOutputPortProperty::ApplyShortcut(const wxArrayString& parts)
{
    tsOutputPortSettings& v = m_Value;
    auto clear = [&](size_t i)
    {
        // The port leaves the universe while the pair still names it; after the next line that
        // would no longer be possible.
        UniverseLink().Leave(v.number[i], v.type[i]);
        v.number[i] = v.type[i] = -1;
    };
    switch (parts.size())
    {
    case 1:
    {
        const wxString& part = parts[0];
        if (part == "-")
        {
            v.mode = Disabled;
        }
        else if (part == "z" || part == "Z")
        {
            v.mode = OutZero;
        }
        else
        {
            v.mode = Single;
            // A universe given alone means Single: "5 sACN" sets the mode and the first source.
            SetUniverseSlot(0, part);
        }
        break;
    }
    case 2:
    case 3:
        // An unknown letter gives Disabled, though the sources that follow are still taken.
        v.mode = ModeFromLetter(parts[0], m_SoftpatchGeneration, true);
        SetUniverseSlot(0, parts[1]);
        if (parts.size() == 3)
        {
            SetUniverseSlot(1, parts[2]);
        }
        else
        {
            // Two parts name one source, so "h,5 sACN" empties the second slot; the third is
            // emptied for two and for three parts.
            clear(1);
        }
        clear(2);
        break;
    case 4:
        // Three sources need generation 3; on other ports the text switches the output off and
        // leaves its universes alone.
        if (m_SoftpatchGeneration != 3)
        {
            v.mode = Disabled;
            break;
        }
        v.mode = ModeFromLetter(parts[0], m_SoftpatchGeneration, false);
        for (int i = 0; i < 3; ++i)
        {
            SetUniverseSlot(i, parts[static_cast<size_t>(i) + 1]);
        }
        break;
    // Other numbers of parts change nothing.
    default:
        break;
    }
}

int tsOutputPortProperty::GetUniverseRole(int number, int type) const
{
    const tsOutputPortSettings& v = m_Value;
    auto is = [&](size_t i) { return v.number[i] == number && v.type[i] == type; };
    // Single answers 3 for its first source alone; the other slots may still hold universes the
    // mode does not use.
    if (v.mode == Single && is(0))
    {
        return 3;
    }
    // The modes with several sources answer 4 if one of the three slots names the universe.
    if (v.mode >= Priority && v.mode <= Softpatch && (is(0) || is(1) || is(2)))
    {
        return 4;
    }
    // The resend universe is tested last, so a universe that is both source and resend is reported
    // as a source. This test does not depend on the mode.
    return v.resendNumber == number && v.resendType == type ? 1 : 0;
}

tsUniverse* tsOutputPortProperty::GetUniverse(int index) const
{
    if (index < 0 || index > 2)
    {
        return nullptr;
    }
    const auto i = static_cast<size_t>(index);
    // Find, unlike FindOrCreate, does not add a universe to the show just because it was asked
    // for.
    return tsUniverse::Find(m_Value.number[i], m_Value.type[i]);
}
