/*
 * Implements a port that can be switched between input, output, Lumora, serial LED and disabled,
 * with its settings kept together in m_Value. Typed text becomes shortcut parts, either through
 * ValueTextShortcut() or by a split at commas; ReadsShortcut() checks them and ApplyShortcut()
 * stores them. SetFromShortcut() goes to ApplyShortcut() without that check. Universe numbers
 * change together with UniverseLink(), which has to learn of the old universe before it is
 * overwritten. A change of port type must be followed by PublishOutputActive().
 */
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <wx/intl.h>

#include "Object/kbColorProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "TessraObjects/Ports/tsPortSettingsCopy.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// CellName() indexes this list by cell number, so the order must follow the Cell constants and
// there must be CellCount entries.
const char* const CellNames[] = {"Type",
                                 "Input Mode",
                                 "Universe",
                                 "Priority",
                                 "Output Mode",
                                 "Serial LED Mode",
                                 "Primary",
                                 "Secondary",
                                 "Tertiary",
                                 "Dual Custom",
                                 "Softpatch",
                                 "Rate",
                                 "Resend",
                                 "Hold",
                                 "RDM Mode",
                                 "Area ID",
                                 "Serial Protocol",
                                 "Redundant DMX Backup",
                                 "Status LED Mode",
                                 "Status LED Address",
                                 "Status LED Colour",
                                 "Unicast IP Address",
                                 "Alias"};
// Takes a token of exactly one character in either case. The letter passed in must be lower case:
// 's' matches "s" and "S", but 'S' would miss "s".
bool IsLetter(const wxString& token, char letter)
{
    return token.length() == 1 && (token[0] == letter || token[0] == wxToupper(letter));
}

/// A universe the shortcut takes from a lone token: a number, or s/a/n and a number.
bool LooksLikeUniverse(const wxString& token)
{
    if (token.empty())
    {
        return false;
    }
    // Only the first character is looked at, so "12x" passes here; ReadsShortcut() adds
    // ReadsUniverses() to check the rest.
    if (wxIsdigit(token[0]))
    {
        return true;
    }
    const wxChar first = static_cast<wxChar>(wxTolower(token[0]));
    // The digit after the letter keeps a universe such as "s5" apart from the lone "s" for serial
    // LED.
    return token.length() >= 2 && (first == 'a' || first == 's' || first == 'n') &&
           wxIsdigit(token[1]);
}

kbProperty* FindLabelled(const kbObjectWithProperties* object, const wxString& label)
{
    return object != nullptr ? object->FindPropertyByLabel(label) : nullptr;
}

// Without a universe, or without a colour property of that label, the result is a default wxColour
// whose IsOk() is false. GetStatusLedValue() relies on that.
wxColour UniverseColour(const tsUniverse* universe)
{
    const auto* colour =
        dynamic_cast<const kbColorProperty*>(FindLabelled(universe, "Universe Color"));
    return colour != nullptr ? colour->GetValue() : wxColour();
}

/// The sub-value names are the cell names but for two older spellings, which the sub-value
/// lists keep.
wxString BidirectionalSubValueName(int cell)
{
    using Port = tsBidirectionalPortProperty;
    if (cell == Port::CellSerialProtocol || cell == Port::CellUnicast)
    {
        return cell == Port::CellUnicast ? "Unicast IP" : "Serial Protcol";
    }
    return Port::CellName(cell);
}
} // namespace

tsBidirectionalPortProperty::tsBidirectionalPortProperty()
{
    Reset();
    SetSubNames(CellCount, &BidirectionalSubValueName);
}

// Leaves the universes of all six places in the settings: three sources, resend, input and flex. A
// universe field added to the settings needs its Leave() here too.
tsBidirectionalPortProperty::~tsBidirectionalPortProperty()
{
    SoftpatchEditor().Close();
    for (int i = 0; i < 3; ++i)
    {
        const auto s = static_cast<size_t>(i);
        UniverseLink().Leave(m_Value.number[s], m_Value.type[s]);
    }
    UniverseLink().Leave(m_Value.resendNumber, m_Value.resendType);
    // The input and flex universes hold the node too; leaving them out would leave a pointer
    // to a destroyed node in their fixture lists.
    UniverseLink().Leave(m_Value.input.number, m_Value.input.type);
    UniverseLink().Leave(m_Value.flexNumber, m_Value.flexType);
}

void tsBidirectionalPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                       const wxString& name, int generation, std::uint32_t flags,
                                       bool outputActive, int devicePort)
{
    // Has to come first: it clears the settings and the softpatch generation that the following
    // lines fill in.
    Reset();
    m_DevicePortIndex = devicePort;
    m_OutputActive = outputActive;
    m_Value.portName = label;
    m_SoftpatchGeneration = generation;
    kbProperty::Init(owner, label, name, flags);
    SetSubNames(CellCount, &BidirectionalSubValueName);
    // Comes last because the published state depends on m_OutputActive and on the port type, both
    // settled above.
    PublishOutputActive();
}

// Overwrites the universe numbers without calling UniverseLink().Leave(), so it suits a port that
// has joined no universe. m_OutputActive and the device port index are left as they are.
void tsBidirectionalPortProperty::Reset()
{
    m_Value = tsBidirectionalPortSettings{};
    m_SoftpatchName.clear();
    m_UnicastAddress = "0.0.0.0";
    m_GridChanged = false;
    m_SoftpatchGeneration = 0;
    m_Kind = BidirectionalKind;
}

wxString tsBidirectionalPortProperty::CellName(int cell)
{
    // A cell number out of range gives an empty name and does not read past the list.
    return cell >= 0 && cell < CellCount ? CellNames[cell] : "";
}

// Kind questions

bool tsBidirectionalPortProperty::UsesSoftpatch() const
{
    return m_Value.portType == TypeOutput && m_Value.mode == Softpatch;
}

bool tsBidirectionalPortProperty::IsOutputActive() const
{
    // The device's flag alone is not enough, the port type counts too. That is why a change of
    // type has to be published although m_OutputActive stays the same.
    return m_OutputActive && (m_Value.portType == TypeOutput || m_Value.portType == TypeLumora);
}

bool tsBidirectionalPortProperty::IsActive() const
{
    // Inputs and outputs are judged by separate mode fields. A serial LED port lands in the
    // default branch and counts as not active.
    switch (m_Value.portType)
    {
    case TypeInput:
        return m_Value.input.mode != 0;
    case TypeOutput:
        return m_Value.mode != Disabled;
    case TypeLumora:
        return true;
    default:
        return false;
    }
}

tsUniverse* tsBidirectionalPortProperty::GetUniverse(int index) const
{
    if (index < 0 || index > 2)
    {
        return nullptr;
    }
    const auto i = static_cast<size_t>(index);
    // Looks the universe up without creating it, so callers must expect null even for a valid
    // index.
    return tsUniverse::FindInList(tsUniverse::ShowUniverseList(), m_Value.type[i], m_Value.number[i]);
}

wxString tsBidirectionalPortProperty::GetUniverseShortText() const
{
    const int number = m_Value.number[0];
    if (m_Value.type[0] == 1)
    {
        // Type 1 is shown as two groups of four bits: 37 is 0x25 and becomes "2-5". Higher bits
        // are not shown.
        return wxString::Format("%d-%d", (number >> 4) & 0xF, number & 0xF);
    }
    return wxString::Format("%d", number);
}

int tsBidirectionalPortProperty::GetUniverseRole(int number, int type) const
{
    const tsBidirectionalPortSettings& v = m_Value;
    auto is = [&](size_t i) { return v.number[i] == number && v.type[i] == type; };
    if (v.portType == TypeInput && (v.input.mode == 1 || v.input.mode == 2) &&
        v.input.number == number && v.input.type == type)
    {
        // The input's mode serves as the role: 1 for normal, 2 for backup.
        return v.input.mode;
    }
    if (v.portType == TypeOutput && v.mode == Single && is(0))
    {
        return 3;
    }
    if (v.portType == TypeOutput && v.mode > Single && (is(0) || is(1) || is(2)))
    {
        return 4;
    }
    // The resend universe is matched whatever the port type, but after the roles above, so a
    // universe that is both source and resend reports its source role.
    return v.resendNumber == number && v.resendType == type ? 1 : 0;
}

// Texts

wxString tsBidirectionalPortProperty::UniverseName(int number, int type) const
{
    const wxString text = tsPortUniverseCells::GetUniverseDisplayText(number, type);
    // Gives the universe a formatted name when its display text is empty, so the field in the
    // value text and shortcut is filled from number and type.
    return !text.empty() ? text : tsUniverseAddress::FormatName(type, number);
}

wxString tsBidirectionalPortProperty::RootLabel() const
{
    return m_Value.alias.empty() ? GetLabel() : GetLabel() + " (" + m_Value.alias + ")";
}

// ValueTextShortcut() reads this text back, so the words, their order and the "|" between fields
// must change in both places together.
wxString tsBidirectionalPortProperty::GetValueText(int) const
{
    const tsBidirectionalPortSettings& v = m_Value;
    switch (v.portType)
    {
    case TypeDisabled:
        return _("Disabled");
    case TypeInput:
    {
        wxString text = _("Input");
        // A mode other than 1 or 2 reads as disabled, the same rule GetShortcutText() applies when
        // it gives "i,-".
        if (v.input.mode != 1 && v.input.mode != 2)
        {
            return text + " | " + _("Disabled");
        }
        text += v.input.mode == 1 ? " | " + _("Normal") : " | " + _("Backup");
        return text + " | " + UniverseName(v.input.number, v.input.type);
    }
    case TypeOutput:
    {
        wxString text =
            _("Output") + " | " + wxGetTranslation(tsOutputPortProperty::ModeLabel(v.mode));
        // These modes have no source universe, so the text ends with the mode's label.
        if (v.mode <= OutZero || v.mode > Softpatch)
        {
            return text;
        }
        text += " | " + UniverseName(v.number[0], v.type[0]);
        if (v.mode > Single)
        {
            text += " | " + UniverseName(v.number[1], v.type[1]);
        }
        // The tertiary source appears for generation 3 alone and for modes above Priority;
        // Priority shows two sources.
        if (v.mode > Priority && m_SoftpatchGeneration == 3)
        {
            text += " | " + UniverseName(v.number[2], v.type[2]);
        }
        if (m_SoftpatchGeneration == 3 && v.resendNumber != -1 && v.resendType != -1)
        {
            const wxString resend = tsPortUniverseCells::GetUniverseDisplayText(v.resendNumber, v.resendType);
            text += !resend.empty() ? " | Resend as " + resend : wxString(" | Resends as ");
        }
        // Added without a "|", so the word shares the last field with what stands before it, as in
        // "5 Backup".
        if (v.redundant)
        {
            text += " Backup";
        }
        return text;
    }
    case TypeLumora:
        return wxString::Format("Lumora | %d", v.areaId);
    case TypeSerialLed:
        return _("Serial LED");
    default:
        return {};
    }
}

wxString tsBidirectionalPortProperty::GetShortcutText() const
{
    const tsBidirectionalPortSettings& v = m_Value;
    switch (v.portType)
    {
    case TypeSerialLed:
        return "s";
    case TypeLumora:
        return wxString::Format("v, %d", v.areaId);
    case TypeInput:
        if (v.input.mode != 1 && v.input.mode != 2)
        {
            return "i,-";
        }
        return wxString(v.input.mode == 1 ? "i,n," : "i,b,") +
               UniverseName(v.input.number, v.input.type);
    case TypeOutput:
    {
        // "o,z" and "o,-" are the forms ApplyShortcut() turns back into OutZero and Disabled;
        // neither names a universe.
        if (v.mode <= OutZero || v.mode > Softpatch)
        {
            return v.mode == OutZero ? "o,z" : "o,-";
        }
        wxString text = wxString("o,") + tsOutputPortProperty::ShortcutLetter(v.mode) + "," +
                        UniverseName(v.number[0], v.type[0]);
        if (v.mode > Single)
        {
            text += "," + UniverseName(v.number[1], v.type[1]);
            // With the tertiary source the shortcut has five parts, the form that ApplyShortcut()
            // accepts for generation 3.
            if (m_SoftpatchGeneration == 3)
            {
                text += "," + UniverseName(v.number[2], v.type[2]);
            }
        }
        return text;
    }
    default:
        return "-";
    }
}

// Shortcuts

void tsBidirectionalPortProperty::SetUniverseSlot(int index, const wxString& text)
{
    const auto i = static_cast<size_t>(index);
    // The link receives the slot's own number and type and changes them in place. The index is not
    // checked here; callers pass 0 to 2.
    UniverseLink().SetFromText(text, m_Value.number[i], m_Value.type[i]);
}

void tsBidirectionalPortProperty::ClearUniverseSlot(int index)
{
    const auto i = static_cast<size_t>(index);
    // Must run before the next line, because the old number and type identify the universe to
    // leave.
    UniverseLink().Leave(m_Value.number[i], m_Value.type[i]);
    m_Value.number[i] = m_Value.type[i] = -1;
}

// Disabled doubles as the answer for a letter that is not recognised, and ReadsShortcut() uses it
// to refuse the text. The letter "d" counts for generation 1 only, and when the caller allows it.
int tsBidirectionalPortProperty::ShortcutOutputMode(const wxString& letter,
                                                    bool allowDualCustom) const
{
    if (IsLetter(letter, 's'))
    {
        return Single;
    }
    if (IsLetter(letter, 'p'))
    {
        return Priority;
    }
    if (IsLetter(letter, 'h'))
    {
        return Htp;
    }
    if (IsLetter(letter, 'l'))
    {
        return Ltp;
    }
    if (allowDualCustom && m_SoftpatchGeneration == 1 && IsLetter(letter, 'd'))
    {
        return DualCustom;
    }
    // Two characters are beyond IsLetter(), so both spellings are listed; a mixed "Sp" gives
    // Disabled.
    if (letter == "sp" || letter == "SP")
    {
        return Softpatch;
    }
    return Disabled;
}

// Applies the parts without asking ReadsShortcut(), so an unknown text has an effect: "x" sets the
// port to disabled. ReadTypedText() is the path that refuses such text.
void tsBidirectionalPortProperty::SetFromShortcut(const wxString& text)
{
    wxArrayString parts = wxSplit(text, ',', '\0');
    for (wxString& part : parts)
    {
        part.Trim(true).Trim(false);
    }
    ApplyShortcut(parts);
    // RDM stays on for the output type alone, so a change to another type switches it off.
    if (m_Value.portType != TypeOutput)
    {
        Rdm().SetActive(false);
    }
    PublishOutputActive();
}

// Chooses by the number of parts first and by the leading letter second. No parts, or more than
// five, change nothing. It does not publish the output state or touch RDM; its callers see to
// both.
void tsBidirectionalPortProperty::ApplyShortcut(const wxArrayString& parts)
{
    tsBidirectionalPortSettings& v = m_Value;
    const size_t count = parts.size();
    if (count == 0 || count > 5)
    {
        return;
    }
    const wxString& first = parts[0];
    const bool isInput = IsLetter(first, 'i');
    const bool isOutput = IsLetter(first, 'o');
    const bool isSerial = IsLetter(first, 's');
    // Runs the universe assignments only when the device offers serial LED. Otherwise the port
    // becomes disabled and its universe slots keep their values.
    auto serialOr = [&](auto apply)
    {
        if (!m_OfferSerialLed)
        {
            v.portType = TypeDisabled;
            return;
        }
        v.portType = TypeSerialLed;
        apply();
    };
    switch (count)
    {
    case 1:
        if (isInput)
        {
            v.portType = TypeInput;
        }
        else if (isOutput)
        {
            v.portType = TypeOutput;
        }
        else if (IsLetter(first, 'v'))
        {
            v.portType = TypeLumora;
        }
        else if (isSerial)
        {
            v.portType = TypeSerialLed;
        }
        else if (first == "-")
        {
            v.portType = TypeDisabled;
        }
        else
        {
            const bool number = !first.empty() && wxIsdigit(first[0]);
            // A text that does not begin with a digit disables the port first: "x" ends there,
            // while "a5" goes on and becomes an output below.
            if (!number)
            {
                v.portType = TypeDisabled;
            }
            // A lone universe is short for an output: "5" is applied again as "o" and "5", which
            // gives mode Single with the universe in slot 0.
            if (LooksLikeUniverse(first))
            {
                wxArrayString asOutput;
                asOutput.Add("o");
                asOutput.Add(first);
                ApplyShortcut(asOutput);
            }
        }
        break;
    case 2:
        if (isInput)
        {
            v.portType = TypeInput;
            // "i,-" is what an input with mode Disabled gives: keep it disabled.
            if (parts[1] == "-")
            {
                v.input.mode = 0;
                break;
            }
            // The short form names no mode, so "i,5" means a normal input.
            v.input.mode = 1;
            UniverseLink().SetFromText(parts[1], v.input.number, v.input.type);
        }
        else if (isOutput)
        {
            v.portType = TypeOutput;
            if (IsLetter(parts[1], 'z'))
            {
                v.mode = OutZero;
                v.rate = 30;
            }
            else if (parts[1] == "-")
            {
                // "o,-" is what an output with mode Disabled gives: keep it disabled.
                v.mode = Disabled;
            }
            else
            {
                v.mode = Single;
                // Slots 1 and 2 keep their values; the text and role of a Single output look at
                // slot 0 only.
                SetUniverseSlot(0, parts[1]);
            }
        }
        else if (isSerial)
        {
            serialOr([&] { SetUniverseSlot(0, parts[1]); });
        }
        else if (IsLetter(first, 'v'))
        {
            v.portType = TypeLumora;
            v.areaId = static_cast<int>(LeadingInteger(parts[1]));
        }
        else
        {
            v.portType = TypeDisabled;
        }
        break;
    case 3:
        if (isInput)
        {
            v.portType = TypeInput;
            // The letter "n" gives 1 and "b" gives 2; another letter gives 0, a disabled input,
            // though the universe is still taken.
            v.input.mode = IsLetter(parts[1], 'n') ? 1 : (IsLetter(parts[1], 'b') ? 2 : 0);
            UniverseLink().SetFromText(parts[2], v.input.number, v.input.type);
        }
        else if (isOutput)
        {
            v.portType = TypeOutput;
            v.mode = ShortcutOutputMode(parts[1], true);
            SetUniverseSlot(0, parts[2]);
            // The text names one source, so slots 1 and 2 are left and emptied. Otherwise "o,h,5"
            // would go on merging sources from the previous setting.
            ClearUniverseSlot(1);
            ClearUniverseSlot(2);
        }
        else if (isSerial)
        {
            serialOr(
                [&]
                {
                    SetUniverseSlot(0, parts[1]);
                    SetUniverseSlot(1, parts[2]);
                });
        }
        else
        {
            v.portType = TypeDisabled;
        }
        break;
    case 4:
        if (isOutput)
        {
            v.portType = TypeOutput;
            v.mode = ShortcutOutputMode(parts[1], true);
            SetUniverseSlot(0, parts[2]);
            SetUniverseSlot(1, parts[3]);
            // Two sources were named, so a tertiary one from before must not stay.
            ClearUniverseSlot(2);
        }
        else if (isSerial)
        {
            serialOr(
                [&]
                {
                    for (int i = 0; i < 3; ++i)
                    {
                        // Slot i takes part i + 1, since the universes follow the "s" directly:
                        // "s,1,2,3" fills slots 0 to 2.
                        SetUniverseSlot(i, parts[static_cast<size_t>(i) + 1]);
                    }
                });
        }
        break;
    default:
        // Five parts belong to generation 3. For another generation the mode is disabled and the
        // port type kept.
        if (m_SoftpatchGeneration != 3)
        {
            v.mode = Disabled;
        }
        else if (isOutput)
        {
            v.portType = TypeOutput;
            v.mode = ShortcutOutputMode(parts[1], false);
            for (int i = 0; i < 3; ++i)
            {
                // Slot i takes part i + 2, after the "o" and the mode letter: in "o,h,1,2,3" the 3
                // goes to slot 2.
                SetUniverseSlot(i, parts[static_cast<size_t>(i) + 2]);
            }
        }
        break;
    }
}

// Checks the forms that ApplyShortcut() stores but changes nothing, so a refused text needs no
// undoing. It is stricter: "x" is refused here, while ApplyShortcut() would disable the port. A
// form added to one of the two belongs in the other as well.
bool tsBidirectionalPortProperty::ReadsShortcut(const wxArrayString& parts) const
{
    const size_t count = parts.size();
    if (count == 0 || count > 5)
    {
        return false;
    }
    const wxString& first = parts[0];
    const bool isInput = IsLetter(first, 'i');
    const bool isOutput = IsLetter(first, 'o');
    const bool isSerial = IsLetter(first, 's');
    const bool isLumora = IsLetter(first, 'v');
    // The argument is the index of the first part that has to be a universe: 2 after "o" and a
    // mode letter, 1 directly after the type letter.
    const auto universes = [&](size_t from)
    { return tsOutputPortProperty::ReadsUniverses(parts, from); };
    // Reads parts[1], so it is used only in the branches with three or more parts.
    const auto mode = [&](bool allowDualCustom)
    { return ShortcutOutputMode(parts[1], allowDualCustom) != Disabled; };
    switch (count)
    {
    case 1:
        return isInput || isOutput || isSerial || isLumora || first == "-" ||
               (LooksLikeUniverse(first) && universes(0));
    case 2:
        if (isLumora)
        {
            long area = 0;
            // ToLong() needs the whole text to be a number, so "12x" fails, as do 0 and 101.
            // ApplyShortcut() itself does not check the range.
            return parts[1].ToLong(&area) && area >= 1 && area <= 100;
        }
        if (isOutput && (IsLetter(parts[1], 'z') || parts[1] == "-"))
        {
            return true;
        }
        return (isInput && (parts[1] == "-" || universes(1))) || (isOutput && universes(1)) ||
               (isSerial && m_OfferSerialLed && universes(1));
    case 3:
        if (isInput)
        {
            return (IsLetter(parts[1], 'n') || IsLetter(parts[1], 'b')) && universes(2);
        }
        return (isOutput && mode(true) && universes(2)) ||
               (isSerial && m_OfferSerialLed && universes(1));
    case 4:
        return (isOutput && mode(true) && universes(2)) ||
               (isSerial && m_OfferSerialLed && universes(1));
    default:
        return isOutput && m_SoftpatchGeneration == 3 && mode(false) && universes(2);
    }
}

// Translates a text in the form of GetValueText() into shortcut parts. False means the first field
// is no known type, so the caller tries the comma form. True with no parts means the type was
// known but the rest did not fit; ReadsShortcut() then refuses the empty list.
bool tsBidirectionalPortProperty::ValueTextShortcut(const wxString& text, wxArrayString& parts,
                                                    bool& output, std::optional<wxString>& resend,
                                                    bool& backup) const
{
    const wxArrayString fields = SplitString(text, "|");
    // The index is tested before the field is read, so asking for a field beyond the end is simply
    // false. Case is ignored.
    const auto is = [&](size_t i, const wxString& word)
    { return i < fields.size() && fields[i].IsSameAs(word, false); };
    const size_t count = fields.size();
    parts.clear();
    output = false;
    if (is(0, _("Disabled")) || is(0, _("Serial LED")))
    {
        // These two types have no further fields; with extra ones the parts stay empty and the
        // text is refused.
        if (count == 1)
        {
            parts.Add(is(0, _("Disabled")) ? "-" : "s");
        }
        return true;
    }
    if (is(0, "Lumora"))
    {
        parts.Add("v");
        if (count == 2)
        {
            // "Lumora | 12" becomes "v" and "12", and the number is then checked by
            // ReadsShortcut().
            parts.Add(fields[1]);
        }
        return true;
    }
    if (is(0, _("Input")))
    {
        parts.Add("i");
        if (count == 2 && is(1, _("Disabled")))
        {
            parts.Add("-");
        }
        else if (count == 3 && (is(1, _("Normal")) || is(1, _("Backup"))))
        {
            parts.Add(is(1, _("Normal")) ? "n" : "b");
            parts.Add(fields[2]);
        }
        else if (count != 1)
        {
            // A field count or mode word that does not fit, such as "Input | Normal" without a
            // universe, drops the "i" again so the text is refused.
            parts.clear();
        }
        return true;
    }
    if (!is(0, _("Output")))
    {
        return false;
    }
    parts.Add("o");
    if (count == 1)
    {
        return true;
    }
    // A label that is not recognised gives a negative mode, which is tested further down.
    const int mode = tsOutputPortProperty::ModeOfLabel(fields[1]);
    if (mode == Disabled || mode == OutZero)
    {
        // These modes take no source, so a third field makes the text unreadable.
        if (count == 2)
        {
            parts.Add(mode == OutZero ? "z" : "-");
        }
        else
        {
            parts.clear();
        }
        return true;
    }
    const tsOutputPortProperty::OutputTextFields sources =
        tsOutputPortProperty::ReadOutputFields(fields, 2);
    if (mode < 0 || sources.sources.empty())
    {
        parts.clear();
        return true;
    }
    parts.Add(tsOutputPortProperty::ShortcutLetter(mode));
    // Two sources give four parts, "o", the mode letter and both universes, which is the four-part
    // form of ApplyShortcut().
    for (const wxString& source : sources.sources)
    {
        parts.Add(source);
    }
    // Tells ReadTypedText() that the resend and backup results were read from the text; on the
    // other paths they must not be applied.
    output = true;
    resend = sources.resend;
    backup = sources.backup;
    return true;
}

bool tsBidirectionalPortProperty::ReadTypedText(const wxString& text)
{
    tsBidirectionalPortSettings& v = m_Value;
    wxArrayString parts;
    bool output = false;
    bool backup = false;
    std::optional<wxString> resend;
    if (!ValueTextShortcut(text, parts, output, resend, backup))
    {
        parts = SplitString(text, ",");
    }
    // The checks stand together before the first change, so a refusal leaves the port as it was. A
    // Backup word is accepted if the device offers it or the port already has it set.
    if (!ReadsShortcut(parts) || (resend && !tsPortUniverseLink::Reads(*resend)) ||
        (backup && !m_OfferRedundantBackup && !v.redundant))
    {
        return false;
    }
    ApplyShortcut(parts);
    if (output)
    {
        // A text without a resend field leaves the stored resend universe alone.
        if (resend)
        {
            UniverseLink().SetFromText(*resend, v.resendNumber, v.resendType);
        }
        // Unlike the resend universe, a missing Backup word switches the setting off.
        v.redundant = backup;
    }
    if (v.portType != TypeOutput)
    {
        Rdm().SetActive(false);
    }
    // The output state is not published here because TakeTypedText() does so once it gets true.
    return true;
}

bool tsBidirectionalPortProperty::AssignFromObjectList(const kbObjectWithPropertiesPool& objects)
{
    for (kbObjectWithProperties* object : objects)
    {
        // Other kinds of object are skipped; the first universe found is used and the rest of the
        // list ignored.
        const auto* universe = dynamic_cast<const tsUniverse*>(object);
        if (universe == nullptr)
        {
            continue;
        }
        // Taken by number and type, not through the universe's shortcut text, whose Art-Net
        // form is hexadecimal whatever the ArtNetHex setting says.
        m_Value.portType = TypeOutput;
        m_Value.mode = Single;
        // The old universe is left while its number and type are still in the slot; Join() needs
        // the new ones and so follows the assignments.
        UniverseLink().Leave(m_Value.number[0], m_Value.type[0]);
        m_Value.number[0] = universe->GetUniverseNumber();
        m_Value.type[0] = universe->GetUniverseType();
        UniverseLink().Join(m_Value.number[0], m_Value.type[0]);
        PublishOutputActive();
        return true;
    }
    return false;
}

// Status LED and indicators

std::uint32_t tsBidirectionalPortProperty::GetStatusLedValue()
{
    tsBidirectionalPortSettings& v = m_Value;
    // The mode fills the top byte and the lower 24 bits hold an address or a colour, depending on
    // the mode.
    const auto mode = static_cast<std::uint32_t>(v.led.mode & 0xFF) << 24;
    if (v.led.mode == 2)
    {
        // The stored address counts from 1 and the packed one from 0: mode 2 with address 11 gives
        // 0x0200000A.
        return mode | (static_cast<std::uint32_t>(v.led.address - 1) & 0xFFFFFF);
    }
    if (v.led.mode == 3)
    {
        if (const tsUniverse* universe = GetUniverse(0))
        {
            // Mode 3 takes over the colour of the first universe and stores it in the settings,
            // which is why this getter is not const. If that universe is not found, the stored
            // colour is used.
            v.led.colour = UniverseColour(universe);
        }
    }
    // Without a valid colour the whole value is 0, so the mode is dropped as well.
    if (!v.led.colour.IsOk())
    {
        return 0;
    }
    // Red is the lowest byte: mode 1 with red 255, green 128 and blue 0 gives 0x010080FF.
    return mode | static_cast<std::uint32_t>(v.led.colour.Red()) |
           static_cast<std::uint32_t>(v.led.colour.Green()) << 8 |
           static_cast<std::uint32_t>(v.led.colour.Blue()) << 16;
}

void tsBidirectionalPortProperty::SetStatusLedValue(std::uint32_t value)
{
    tsBidirectionalPortSettings& v = m_Value;
    v.led.mode = static_cast<int>(value >> 24);
    if (v.led.mode == 2)
    {
        // Undoes the shift of GetStatusLedValue(): 0x0200000A gives address 11. The stored colour
        // is not touched in this mode.
        v.led.address = static_cast<int>(value & 0xFFFF) + 1;
        return;
    }
    v.led.colour = wxColour(static_cast<unsigned char>(value & 0xFF),
                           static_cast<unsigned char>((value >> 8) & 0xFF),
                           static_cast<unsigned char>((value >> 16) & 0xFF), 255);
}

int tsBidirectionalPortProperty::GetIndicatorState() const
{
    const tsBidirectionalPortSettings& v = m_Value;
    // Checked first, so a line status above 2 hides whatever state the port type would give.
    if (StatusReport().GetLineStatus() > 2)
    {
        return 3;
    }
    if (v.portType == TypeOutput)
    {
        if (v.mode == OutZero)
        {
            return 4;
        }
        // A redundant port reports its backup status and does not look at the universe, so it has
        // a state even when that universe is missing.
        if (v.redundant)
        {
            return StatusReport().GetBackupStatus() == 1 ? 1 : 6;
        }
        const tsUniverse* universe = GetUniverse(0);
        if (universe == nullptr)
        {
            return -1;
        }
        // Overrides come before the universe's own state, so an overridden universe gives 2 in
        // either case.
        if (universe->HasOverrides())
        {
            return 2;
        }
        return universe->GetUniverseState() == 2 ? 1 : 0;
    }
    if (v.portType == TypeInput)
    {
        const tsUniverse* universe =
            tsUniverse::FindInList(tsUniverse::ShowUniverseList(), v.input.type, v.input.number);
        if (universe == nullptr)
        {
            return -1;
        }
        const kbProperty* sender = FindLabelled(universe, "Sender");
        const kbProperty* address = FindLabelled(m_Owner, "IP Address");
        // Gives 1 when the universe's sender has the same text as the owner's IP address, so the
        // data comes from this device. A missing property gives 0.
        return sender != nullptr && address != nullptr &&
                       sender->GetValueText(0) == address->GetValueText(0)
                   ? 1
                   : 0;
    }
    // Lumora, serial LED and disabled ports have no state to show.
    return -1;
}

wxColour tsBidirectionalPortProperty::GetIndicatorColour() const
{
    const tsBidirectionalPortSettings& v = m_Value;
    if (v.portType == TypeDisabled)
    {
        return *wxBLACK;
    }
    if (v.portType == TypeOutput && v.mode >= Single && (v.led.mode == 2 || v.led.mode == 3))
    {
        // Painting looks the universe up only: creating show universes from a paint would
        // change the show behind the user's back.
        const tsUniverse* universe = GetUniverse(0);
        if (universe == nullptr)
        {
            return *wxBLACK;
        }
        if (v.led.mode == 3)
        {
            // Reads the universe's colour afresh, since the copy in the settings is renewed only
            // when GetStatusLedValue() runs.
            return UniverseColour(universe);
        }
        auto level = [&](int offset)
        {
            // Clamped before the cast, which would otherwise wrap: 300 becomes 255 and a negative
            // value 0.
            const int value = universe->GetEffectiveValue(v.led.address + offset);
            return static_cast<unsigned char>(value < 0 ? 0 : (value > 255 ? 255 : value));
        };
        // Three channels in a row give red, green and blue: with LED address 11 they are 11, 12
        // and 13.
        return wxColour(level(0), level(1), level(2));
    }
    return v.led.colour;
}
