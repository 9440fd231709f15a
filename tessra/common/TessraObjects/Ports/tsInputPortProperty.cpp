/*
 * Keeps one input port's settings in m_Value and converts them between display text, typed
 * shortcut, show-file element and device record. The member functions share that one struct, so a
 * change made by typing, loading or a device reply is what the next write sends. ReadTypedText
 * checks typed text and hands it to SetFromShortcut as a shortcut. On the device side
 * BuildProgramPacket writes the record, ParseConfigReply takes a reply over, and
 * GetConfigDifferences compares a reply without changing the settings, leaving its verdict in
 * m_LookupName. Whenever the universe pair changes, the port has to leave the old universe and
 * join the new one.
 */
#include "TessraObjects/Ports/tsInputPortProperty.h"

#include <iterator>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "Protocol/tsVeknetPortBlock.h"

namespace
{
constexpr std::uint8_t InputDirection = 1;
/// The input's child cells (and sub-values), in their order.
const char* const InputCellNames[] = {"Mode", "Universe", "Priority", "Alias"};
} // namespace

tsInputPortProperty::tsInputPortProperty()
{
    // Init sets the kind and RDM mode again, so these values hold for a port that has been
    // constructed but not yet initialised.
    m_Kind = InputKind;
    m_StartsCollapsed = false;
    Rdm().SetMode(-1);
}

tsInputPortProperty::~tsInputPortProperty()
{
    // ReadElement and ParseConfigReply leave the old pair before overwriting it, so the pair held
    // here is the one the port still has to leave.
    UniverseLink().Leave(m_Value.number, m_Value.type);
}

void tsInputPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                               const wxString& name, int nodeGeneration, std::uint32_t flags,
                               int devicePort)
{
    // Starting from a fresh struct puts mode, universe, priority and alias back to their defaults;
    // the name and generation have to be filled in after this line or they would be lost.
    m_Value = tsInputPortSettings{};
    m_Value.portName = label;
    m_Value.nodeGeneration = nodeGeneration;
    m_DevicePortIndex = devicePort;
    m_Kind = InputKind;
    Rdm().SetMode(-1);
    kbProperty::Init(owner, label, name, flags);
    SetSubNames(static_cast<int>(std::size(InputCellNames)),
                [](int cell) { return wxString(InputCellNames[cell]); });
    PublishOutputActive();
}

// Texts

wxString tsInputPortProperty::UniverseName() const
{
    const wxString text = tsPortUniverseCells::GetUniverseDisplayText(m_Value.number, m_Value.type);
    // A universe without a display text is shown by its type and number instead, so the port text
    // does not end in an empty name.
    return !text.empty() ? text : tsUniverseAddress::FormatName(m_Value.type, m_Value.number);
}

wxString tsInputPortProperty::RootLabel() const
{
    // A port labelled "In 1" with the alias "Stage" reads "In 1 (Stage)"; without an alias the
    // plain label stays.
    return m_Value.alias.empty() ? GetLabel() : GetLabel() + " (" + m_Value.alias + ")";
}

wxString tsInputPortProperty::GetValueText(int) const
{
    if (m_Value.mode == Disabled)
    {
        return _("Disabled");
    }
    return (m_Value.mode == Normal ? _("Normal") : _("Backup")) + " | " + UniverseName();
}

wxString tsInputPortProperty::GetShortcutText() const
{
    if (m_Value.mode == Disabled)
    {
        return "-";
    }
    return wxString(m_Value.mode == Normal ? "n," : "b,") + UniverseName();
}

void tsInputPortProperty::SetFromShortcut(const wxString& text)
{
    // The '\0' escape character switches off wxSplit's escaping, so a backslash in a universe name
    // stays part of the name.
    wxArrayString parts = wxSplit(text, ',', '\0');
    for (wxString& part : parts)
    {
        part.Trim(true).Trim(false);
    }
    if (parts.size() == 1)
    {
        if (parts[0] == "-")
        {
            // Only the mode changes: the universe is kept and comes back when the port is enabled
            // again.
            m_Value.mode = Disabled;
            return;
        }
        m_Value.mode = Normal;
        UniverseLink().SetFromText(parts[0], m_Value.number, m_Value.type);
    }
    else if (parts.size() == 2)
    {
        const wxString& letter = parts[0];
        // Letters other than n and b give Disabled here; ReadTypedText has already refused them
        // for typed text. A text of three or more parts matches neither branch and changes
        // nothing.
        m_Value.mode = letter == "n" || letter == "N"
                           ? Normal
                           : (letter == "b" || letter == "B" ? Backup : Disabled);
        UniverseLink().SetFromText(parts[1], m_Value.number, m_Value.type);
    }
}

bool tsInputPortProperty::ReadTypedText(const wxString& text)
{
    // Tries the displayed form first, then the shortcut form. "Backup | Stage" gives the fields
    // "Backup" and "Stage", which become the parts "b" and "Stage" and are applied as "b,Stage".
    // The words are compared in the user's language and without regard to case, as GetValueText
    // shows them translated.
    const wxArrayString fields = SplitString(text, "|");
    const auto is = [&](size_t i, const wxString& word)
    { return i < fields.size() && fields[i].IsSameAs(word, false); };
    wxArrayString parts;
    if (fields.size() == 1 && is(0, _("Disabled")))
    {
        parts.Add("-");
    }
    else if (fields.size() == 2 && (is(0, _("Normal")) || is(0, _("Backup"))))
    {
        parts.Add(is(0, _("Normal")) ? "n" : "b");
        parts.Add(fields[1]);
    }
    else
    {
        parts = SplitString(text, ",");
    }
    const bool letter = parts.size() == 2 && (parts[0].IsSameAs("n", false) ||
                                              parts[0].IsSameAs("b", false));
    const bool readable =
        (parts.size() == 1 && (parts[0] == "-" || tsPortUniverseLink::Reads(parts[0]))) ||
        (letter && tsPortUniverseLink::Reads(parts[1]));
    // The whole text is judged before anything is applied, so refused text leaves the settings as
    // they were.
    if (!readable)
    {
        return false;
    }
    SetFromShortcut(parts.size() == 1 ? parts[0] : parts[0] + "," + parts[1]);
    return true;
}

int tsInputPortProperty::GetUniverseRole(int number, int type) const
{
    if (m_Value.number != number || m_Value.type != type)
    {
        return 0;
    }
    // A Normal input answers 1 and a Backup input 2; a Disabled port answers 0 even when it still
    // holds this universe.
    return m_Value.mode == Normal ? 1 : (m_Value.mode == Backup ? 2 : 0);
}

// Show file

void tsInputPortProperty::WriteElement(wxXmlNode* element)
{
    if (m_Value.mode == Disabled)
    {
        element->AddAttribute("Mode", "Disabled");
        return;
    }
    element->AddAttribute("Mode", m_Value.mode == Normal ? "Normal" : "Backup");
    wxXmlNode* universe = tsPortUniverseCells::WriteUniverseElement(element, "Universe", m_Value.number, m_Value.type);
    // Type 0 is sACN, the one type whose priority is saved.
    if (m_Value.type == 0)
    {
        universe->AddAttribute("UniversePriority", wxString::Format("%d", m_Value.priority));
    }
}

void tsInputPortProperty::ReadElement(wxXmlNode* element)
{
    const wxString mode = element->GetAttribute("Mode", "");
    if (mode == "Disabled")
    {
        m_Value.mode = Disabled;
        return;
    }
    // A missing or unknown mode leaves the port untouched, whereas "Disabled" above changes the
    // mode and keeps the universe.
    if (mode != "Normal" && mode != "Backup")
    {
        return;
    }
    m_Value.mode = mode == "Normal" ? Normal : Backup;
    // Text and comment nodes may come before the element, so they are skipped; the first real
    // element must be "Universe", or just the mode is taken.
    wxXmlNode* universe = element->GetChildren();
    while (universe != nullptr && universe->GetType() != wxXML_ELEMENT_NODE)
    {
        universe = universe->GetNext();
    }
    if (universe == nullptr || universe->GetName() != "Universe")
    {
        return;
    }
    // Leave needs the old number and type, so it has to run before the lines below overwrite them.
    UniverseLink().Leave(m_Value.number, m_Value.type);
    m_Value.number = static_cast<int>(LeadingInteger(universe->GetAttribute("UniverseID", "-1")));
    const int type = tsPortUniverseCells::TypeFromName(universe->GetAttribute("UniverseType", ""));
    if (type >= 0)
    {
        m_Value.type = type;
    }
    // Only sACN universes carry a priority; a missing one keeps the port's, so an Art-Net
    // port does not come back with priority -1.
    if (universe->HasAttribute("UniversePriority"))
    {
        m_Value.priority =
            static_cast<int>(LeadingInteger(universe->GetAttribute("UniversePriority")));
    }
    UniverseLink().Join(m_Value.number, m_Value.type);
}

// Port record

int tsInputPortProperty::BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet)
{
    tsVeknetPortProgram program;
    program.length = m_Value.nodeGeneration == 3 ? Gen3RecordBytes : RecordBytes;
    program.port = static_cast<std::uint8_t>(devicePort);
    program.type = InputDirection;
    program.option = 1;
    // The device counts modes from 0, the enum from -1: Disabled is sent as 0, Normal as 1 and
    // Backup as 2.
    program.mode = static_cast<std::uint8_t>(m_Value.mode + 1);
    program.primary = tsVeknetPortBlock::EncodeUniverseCode(m_Value.number, m_Value.type);
    if (m_Value.nodeGeneration == 3)
    {
        program.priority = static_cast<std::uint8_t>(m_Value.priority & 0xFF);
    }
    return static_cast<int>(tsVeknetPortBlock::WritePortProgram(program, packet));
}

void tsInputPortProperty::ParseConfigReply(std::span<const std::uint8_t> block)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    if (!reply.mode || reply.type != InputDirection)
    {
        return;
    }
    // Undoes the +1 of BuildProgramPacket: byte 2 gives 1, Backup, while byte 3 gives 2, which is
    // out of range and becomes Disabled.
    const int mode = *reply.mode - 1;
    // Mode bytes beyond Backup name no mode of this port.
    m_Value.mode = mode >= Disabled && mode <= Backup ? mode : Disabled;
    if (m_Value.mode == Disabled || !reply.primary)
    {
        return;
    }
    // The node follows the device's universe: it leaves the old one and joins the new one.
    UniverseLink().Leave(m_Value.number, m_Value.type);
    const tsVeknetUniverse universe = tsVeknetPortBlock::DecodeUniverseCode(*reply.primary);
    m_Value.type = universe.type;
    m_Value.number = universe.number;
    // The show may not have the universe the device names, so it is made before the port joins it.
    tsUniverse::FindOrCreate(m_Value.number, m_Value.type);
    UniverseLink().Join(m_Value.number, m_Value.type);
    if (reply.size >= Gen3RecordBytes)
    {
        m_Value.priority = reply.priority.value_or(0);
    }
}

bool tsInputPortProperty::GetConfigDifferences(std::span<const std::uint8_t> block, bool)
{
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    const wxString& name = m_Value.portName;
    // A block of another direction is ignored by a read, so a verify ignores it too: judging
    // its bytes as an input's would report a difference that no read can clear.
    if (reply.type && *reply.type != InputDirection)
    {
        m_LookupName = name + " OK";
        return true;
    }
    // A block too short to hold a mode counts as a difference, as it cannot confirm the setting.
    if (!reply.mode || *reply.mode != m_Value.mode + 1)
    {
        m_LookupName = name + " InputMode";
        return false;
    }
    m_LookupName = name + " OK";
    if (m_Value.mode == Disabled)
    {
        return true;
    }
    if (!reply.primary ||
        !tsVeknetPortBlock::UniverseCodeMatches(*reply.primary, m_Value.type, m_Value.number))
    {
        m_LookupName = name + " PrimaryInputUniverse";
        return false;
    }
    // The priority is masked to its low byte just as BuildProgramPacket sends it. A record of full
    // length without a priority value compares unequal and is reported.
    if (m_Value.type == 0 && reply.size >= Gen3RecordBytes &&
        reply.priority != (m_Value.priority & 0xFF))
    {
        m_LookupName = name + " Priority";
        return false;
    }
    return true;
}
