/*
 * Keeps the patch of one part in plain fields, of which the mode decides the ones that apply, and
 * turns them into texts, sort order, undo records and XML and back. A patch text is shortened,
 * split at its dots and handed to SetPatchPieces, which stores the mode, then the universe or node
 * and port, and leaves the address to SetAddressText. Each step writes as it goes, so a refused
 * text can leave some fields changed; a caller that wants the old patch takes CreateValueCopy
 * first and gives it to TakeBack. SetUniverse, TakeBack and ReadXmlAttribute also update the
 * universes' fixture lists, while the plain copy and restore methods touch fields only.
 */
#include "TessraObjects/Patch/tsPatchProperty.h"

#include <cmath>

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbFixedText.h"
#include "Object/kbProperty.h"
#include "Object/kbPropertyMessages.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsPatchProperty, kbMultiProperty);

namespace
{
constexpr int kLastChannel = 512;

// Patch texts are typed by users: "1e3", "0x10" or locale commas are not numbers here.
bool ReadNumber(const wxString& text, double& value)
{
    // Infinities and NaN stop here: comparisons with NaN are false, so it would pass the "greater
    // than 512" tests and reach the cast in Truncate.
    return !text.empty() && ReadCDouble(text, value) && std::isfinite(value);
}

// Cuts toward zero (101.9 gives 101) and holds the result within the int range, because casting a
// double that does not fit is undefined in C++. NaN must be ruled out before the call, as
// ReadNumber does.
int Truncate(double value)
{
    if (value >= 2147483647.0)
    {
        return 2147483647;
    }
    if (value <= -2147483648.0)
    {
        // Written as a subtraction because 2147483648 alone does not fit an int, so its negation
        // would not be an int constant.
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

void AddToUniverse(kbObjectWithProperties* owner, int number, int type)
{
    // -1 stands for no universe; without this test the call below would be asked to create one
    // with that number.
    if (number == -1)
    {
        return;
    }
    if (tsDmxOverrideTarget* u = tsFixtureContext::Get().FindOrCreateUniverse(type, number))
    {
        u->AddFixture(owner, true);
    }
}

void RemoveFromUniverse(kbObjectWithProperties* owner, int number, int type)
{
    // Looks up without creating: a universe that does not exist has no list to leave.
    if (tsDmxOverrideTarget* u = tsFixtureContext::Get().FindUniverse(type, number))
    {
        u->RemoveFixture(owner, true);
    }
}

// -1 on this side sorts first whatever the other holds; otherwise the larger value first.
int Rank(int a, int b)
{
    if (a == -1)
    {
        return -1;
    }
    if (a < b)
    {
        return 1;
    }
    return a > b ? -1 : 0;
}

// The long text reads as the short one it stands for: "Unpatched" is "-", "Node Id 20 Port
// B.1" is "20.Port B.1"; so a cell takes back what it shows.
wxString ShortForm(const wxString& text)
{
    const wxString t = wxString(text).Trim(true).Trim(false);
    // The words tested here are the translated ones GetValueText writes, so the two must change
    // together or a cell no longer accepts its own text.
    if (t == _("Unpatched"))
    {
        return "-";
    }
    const wxString node = _("Node Id") + " ";
    if (!t.StartsWith(node))
    {
        return text;
    }
    // Only the first blank, the one behind the ID, becomes a dot. "Node Id 20 Port B.1" leaves "20
    // Port B.1", then "20.Port B.1", which splits into the three pieces "20", "Port B" and "1".
    const wxString rest = t.Mid(node.length());
    const int blank = rest.Find(' ');
    return blank == wxNOT_FOUND ? text
                                : rest.Left(static_cast<size_t>(blank)) + "." +
                                      rest.Mid(static_cast<size_t>(blank) + 1);
}
} // namespace

// The wxWidgets class information creates objects through this constructor, which is why it takes
// no arguments. Such a part has no owner and size 0.
tsPatchProperty::tsPatchProperty()
{
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
}

tsPatchProperty::tsPatchProperty(kbObjectWithProperties* owner, const wxString& label, int size,
                                 std::uint32_t flags)
    : kbMultiProperty(owner), m_Size(size), m_PartName(label)
{
    kbProperty::Init(owner, label, wxString(), flags);
}

tsPatchProperty::tsPatchProperty(kbObjectWithProperties* owner, const tsPatchProperty& like,
                                 int size, std::uint32_t flags)
    : kbMultiProperty(owner), m_Size(size), m_PartName(like.m_PartName)
{
    // The patch fields are not taken from like: they keep the unpatched defaults of their
    // declarations.
    InitLike(owner, like, flags);
}

bool tsPatchProperty::SetPatchText(const wxString& text, tsMultiPatchProperty* preceding,
                                   wxPGProperty* cell, bool typed)
{
    const bool accepted = SetPatchPieces(SplitString(ShortForm(text), L"."), preceding, typed);
    // The cells are rewritten only for an accepted text; after a refusal the fields may be half
    // changed and are not shown.
    if (accepted && cell != nullptr)
    {
        RefreshGridCells(cell);
    }
    return accepted;
}

bool tsPatchProperty::SetPatchPieces(const wxArrayString& pieces, tsMultiPatchProperty* preceding,
                                     bool typed)
{
    tsFixtureContext& context = tsFixtureContext::Get();
    // The number of pieces selects the form: one is "-" or a universe alone, two are universe and
    // address, three are node, port and address.
    switch (pieces.size())
    {
    case 1:
    {
        if (pieces[0] == L"-")
        {
            // Only the mode changes. Universe, node, port and address stay stored, and the owner
            // stays in the universe's fixture list.
            m_Mode = Unpatched;
            return true;
        }
        m_Mode = PatchToUniverse;
        if (preceding == nullptr)
        {
            // A typed universe that does not read is no patch: the text is refused.
            if (!SetUniverseText(pieces[0]) && typed)
            {
                return false;
            }
        }
        else
        {
            // In a run the piece itself is not read: the universe is that of the part with the
            // same index in the preceding fixture.
            tsDmxOverrideTarget* before = preceding->GetPartUniverse(m_Index);
            if (before == nullptr)
            {
                return false;
            }
            SetUniverse(before->GetUniverseNumber(), before->GetUniverseType());
        }
        // Address 0 would put the first channel at index -1: the part stays without address
        // until a free one is found.
        m_Address = -1;
        tsDmxOverrideTarget* universe = context.FindOrCreateUniverse(m_UniverseType, m_Universe);
        if (universe == nullptr)
        {
            // Accepted without an address, as there is no universe in which to look for a free
            // one.
            return true;
        }
        // A full universe gives -1, which SetAddressText refuses outside a run. In a run the
        // number only has to pass the first range test, since the address then follows from the
        // preceding part.
        const int next = tsMultiPatchProperty::GetNextFreeAddress(universe, m_Owner);
        if (SetAddressText(wxString::Format("%d", next), preceding))
        {
            return true;
        }
        if (preceding == nullptr)
        {
            return false;
        }
        tsDmxOverrideTarget* before = preceding->GetPartUniverse(m_Index);
        if (before == nullptr)
        {
            return false;
        }
        // The part did not fit behind its predecessor, so the run goes on at channel 1 of the
        // universe with the next number. With a valid patch required, a predecessor at 500 with 10
        // channels puts a part of 10 at 510 to 519, which is refused and leads here. No
        // predecessor is passed on, or the 1 would be replaced by a chained address.
        SetUniverse(before->GetUniverseNumber() + 1, before->GetUniverseType());
        return SetAddressText("1", nullptr);
    }
    case 2:
        m_Mode = PatchToUniverse;
        // Even in a run the universe comes from the text here; only the address is chained.
        if (!SetUniverseText(pieces[0]) && typed)
        {
            return false;
        }
        return SetAddressText(pieces[1], preceding);
    case 3:
    {
        m_Mode = PatchToNode;
        double node = 0.0;
        if (!ReadNumber(pieces[0], node))
        {
            return false;
        }
        m_NodeId = Truncate(node);
        // The node's own port label ("Port 2" or the model's), then "Port B" as the long text
        // writes a port the list does not know.
        for (const auto& entry : context.GetNodePorts(m_NodeId))
        {
            // The label is compared before any letter or number is read, because the node's list
            // gives the port number that belongs to it, which need not follow from the label's
            // text.
            if (entry.label == pieces[1])
            {
                m_Port = entry.number;
                return SetAddressText(pieces[2], preceding);
            }
        }
        wxString port = pieces[1];
        wxString letter;
        // The rest behind the prefix is stored only on a match: "Port B" gives "B", while a bare
        // "B" stays as it is.
        if (port.StartsWith(_("Port") + " ", &letter))
        {
            port = letter;
        }
        const wxUniChar first = port.empty() ? wxUniChar(' ') : port[0];
        // Only the first character counts, and A to H in either case give 0 to 7.
        if (first >= 'A' && first <= 'H')
        {
            m_Port = static_cast<int>(first.GetValue() - 'A');
        }
        else if (first >= 'a' && first <= 'h')
        {
            m_Port = static_cast<int>(first.GetValue() - 'a');
        }
        else
        {
            double n = 0.0;
            // A negative port names no port of any node and has no letter: refused.
            if (!ReadNumber(port, n) || n < 0.0)
            {
                return false;
            }
            if (n - 1.0 < 8.0)
            {
                // Numbers in the text count from 1 and m_Port from 0: "2" gives 1, the same port
                // as "B", and "0" gives -1, no port.
                m_Port = n < 1.0 ? -1 : Truncate(n - 1.0);
            }
        }
        return SetAddressText(pieces[2], preceding);
    }
    default:
        // Any other number of pieces changes nothing and still counts as accepted.
        return true;
    }
}

// Without a preceding fixture the start in the text becomes the address. In a run the start must
// still be readable and in range, but the address is counted from the preceding part: with that
// part at 101 and 16 channels, "1" gives 117 and "1/20" gives 121.
bool tsPatchProperty::SetAddressText(const wxString& text, tsMultiPatchProperty* preceding)
{
    const int slash = text.Find('/');
    // A plain address ("101") is read as it is: an import patches thousands.
    const bool plain = slash == wxNOT_FOUND && !HasTrimmedEnds(text);
    wxString cut;
    if (!plain)
    {
        cut = slash == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(slash));
        cut.Trim(true).Trim(false);
    }
    const wxString& startText = plain ? text : cut;
    double start = 0.0;
    if (!ReadNumber(startText, start))
    {
        return false;
    }
    const bool onlyValid = gSettings.OnlyAllowValidPatch.Get();
    // With the setting on, the whole part must fit: 13 channels from 500 end at 512 and pass, 14
    // do not. With it off, only the start is held to 512. A refusal up to here keeps the old
    // address; later ones leave -1.
    if (onlyValid ? start + m_Size - 1 > kLastChannel : start > kLastChannel)
    {
        return false;
    }
    m_Address = -1;
    double candidate = start;
    // -2 covers both no preceding fixture and one without a part of this index; the start from the
    // text then stands. -1 means the part is there but has no address to count from, so the text
    // is refused.
    const int before = preceding != nullptr ? preceding->GetPartAddress(m_Index) : -2;
    if (preceding != nullptr && before == -1)
    {
        return false;
    }
    if (slash == wxNOT_FOUND)
    {
        if (before >= 0)
        {
            candidate = static_cast<double>(before) + preceding->GetPartSize(m_Index);
        }
    }
    else
    {
        double align = 0.0;
        // The align value must be readable even outside a run, where it is not used.
        if (!ReadNumber(text.Mid(static_cast<size_t>(slash) + 1), align))
        {
            return false;
        }
        if (before >= 0)
        {
            // The align value replaces the preceding part's size as the step, so "1/0" repeats the
            // preceding address.
            candidate = static_cast<double>(before) + align;
        }
    }
    const int c = Truncate(candidate);
    // Channels count from 1; address 0 is not a patch.
    const bool valid = onlyValid ? c >= 1 && static_cast<long long>(c) + m_Size - 1 <= kLastChannel
                                 : c >= 1 && c <= kLastChannel;
    if (!valid)
    {
        return false;
    }
    m_Address = c;
    if (tsDmxOverrideTarget* u =
            tsFixtureContext::Get().FindOrCreateUniverse(m_UniverseType, m_Universe))
    {
        // Comes after the address is stored, so whoever reacts reads the new one. It goes to the
        // universe in the fields whatever the mode, so also for a node port.
        u->NotifyPatchChanged();
    }
    return true;
}

void tsPatchProperty::SetUniverse(int number, int type)
{
    // The old pair is saved first because the fields are overwritten before the lists change; code
    // reached by the two calls below therefore already sees the new universe.
    const int oldNumber = m_Universe;
    const int oldType = m_UniverseType;
    m_Universe = number;
    m_UniverseType = type;
    RemoveFromUniverse(m_Owner, oldNumber, oldType);
    AddToUniverse(m_Owner, number, type);
}

bool tsPatchProperty::SetUniverseText(const wxString& text)
{
    // Parsed into locals, so a refused text cannot leave a new type beside an old number.
    int type = m_UniverseType;
    int number = m_Universe;
    if (!tsFixtureContext::Get().ParseUniverseText(text, type, number))
    {
        return false;
    }
    SetUniverse(number, type);
    return true;
}

void tsPatchProperty::TakeBack(const tsPatchValueCopy& copy)
{
    const int number = m_Universe;
    const int type = m_UniverseType;
    RestoreValueCopy(copy);
    // Compared after the restore, so an owner whose universe did not change is not taken out of
    // its list and put back.
    if (number != m_Universe || type != m_UniverseType)
    {
        RemoveFromUniverse(m_Owner, number, type);
        AddToUniverse(m_Owner, m_Universe, m_UniverseType);
    }
}

// Copies fields only: the owner and the universes' fixture lists stay as they are. A new field has
// to be added here and in CreateValueCopy, RestoreValueCopy and tsPatchValueCopy, or copies and
// undo lose it.
void tsPatchProperty::CopyValueFrom(const tsPatchProperty& other)
{
    m_Mode = other.m_Mode;
    m_Universe = other.m_Universe;
    m_UniverseType = other.m_UniverseType;
    m_NodeId = other.m_NodeId;
    m_Port = other.m_Port;
    m_Address = other.m_Address;
    m_Size = other.m_Size;
    m_PartName = other.m_PartName;
    m_Index = other.m_Index;
}

void tsPatchProperty::CopyFrom(const kbProperty* other)
{
    // A null pointer or another kind of property fails the cast and changes nothing.
    if (const auto* part = dynamic_cast<const tsPatchProperty*>(other))
    {
        CopyValueFrom(*part);
    }
}

// Writes the raw number without a range test, a notice or a move between universes; SetUniverse is
// the way to change the universe together with the lists. An unknown index is ignored.
void tsPatchProperty::SetSubValue(const wxVariant& value, int index)
{
    const int v = static_cast<int>(value.GetLong());
    switch (index)
    {
    case SubPatchMode:
        m_Mode = v;
        break;
    case SubUniverse:
        m_Universe = v;
        break;
    case SubNodeId:
        m_NodeId = v;
        break;
    case SubPort:
        m_Port = v;
        break;
    case SubAddress:
        m_Address = v;
        break;
    case SubUniverseType:
        m_UniverseType = v;
        break;
    default:
        break;
    }
}

tsPatchValueCopy tsPatchProperty::CreateValueCopy() const
{
    // The values fill the struct by position. The first seven are all ints, so a changed order
    // would still compile and mix up the fields.
    return tsPatchValueCopy{m_Mode,    m_Universe, m_UniverseType, m_NodeId, m_Port,
                            m_Address, m_Size,     m_PartName,     m_Index};
}

void tsPatchProperty::RestoreValueCopy(const tsPatchValueCopy& copy)
{
    m_Mode = copy.mode;
    m_Universe = copy.universe;
    m_UniverseType = copy.universeType;
    m_NodeId = copy.nodeId;
    m_Port = copy.port;
    m_Address = copy.address;
    m_Size = copy.size;
    m_PartName = copy.name;
    m_Index = copy.index;
}

wxString tsPatchProperty::AddressText() const
{
    return m_Address == -1 ? wxString("-") : wxString::Format("%d", m_Address);
}

wxString tsPatchProperty::UniverseText() const
{
    return tsFixtureContext::Get().GetUniverseName(m_UniverseType, m_Universe);
}

wxString tsPatchProperty::GetDisplayText() const
{
    switch (m_Mode)
    {
    case Unpatched:
        return "-";
    case PatchToUniverse:
        return UniverseText() + "." + AddressText();
    case PatchToNode:
    {
        wxString text = m_NodeId == -1 ? wxString("-.") : wxString::Format("%d.", m_NodeId);
        wxString label;
        // Tested before the letter is formed, as 'A' plus -1 would give "@". Port 1 of a node
        // without a label for it reads "B".
        if (m_Port == -1)
        {
            text += "-.";
        }
        else if (tsFixtureContext::Get().GetNodePortLabel(m_NodeId, m_Port, label))
        {
            text += label + ".";
        }
        else
        {
            text += wxString::Format("%c.", static_cast<char>('A' + m_Port));
        }
        return text + AddressText();
    }
    default:
        // The mode can be any number, since SetSubValue and ReadXmlAttribute store what they get;
        // one that is none of the three shows as empty text.
        return wxString();
    }
}

wxString tsPatchProperty::GetValueText(int) const
{
    switch (m_Mode)
    {
    case Unpatched:
        return _("Unpatched");
    case PatchToUniverse:
        return (m_Universe == -1 || m_UniverseType == -1 ? wxString("-.") : UniverseText() + ".") +
               AddressText();
    case PatchToNode:
    {
        // The blank behind the ID matters: ShortForm cuts there when it reads this text back.
        wxString text = m_NodeId == -1 ? _("Node Id") + " - "
                                       : _("Node Id") + wxString::Format(" %d ", m_NodeId);
        wxString label;
        if (m_Port == -1)
        {
            text += _("Port") + " -.";
        }
        else if (tsFixtureContext::Get().GetNodePortLabel(m_NodeId, m_Port, label))
        {
            // The label stands without the word "Port" in front, so that SetPatchPieces can match
            // the piece with the node's port list as it is.
            text += label + ".";
        }
        else
        {
            text += _("Port") + wxString::Format(" %c.", static_cast<char>('A' + m_Port));
        }
        return text + AddressText();
    }
    default:
        return wxString();
    }
}

int tsPatchProperty::CompareValue(const kbProperty* otherProperty) const
{
    const auto* other = dynamic_cast<const tsPatchProperty*>(otherProperty);
    if (other == nullptr)
    {
        return 0;
    }
    // In ascending order unpatched parts come first, then node ports, then universes; within one
    // mode the fields are compared one after the other until two differ.
    switch (m_Mode)
    {
    case Unpatched:
        return other->m_Mode != Unpatched ? -1 : 0;
    case PatchToUniverse:
        if (other->m_Mode == Unpatched || other->m_Mode == PatchToNode)
        {
            return 1;
        }
        if (m_UniverseType != other->m_UniverseType)
        {
            // The larger type sorts first, the same direction Rank gives numbers: type 0 against
            // type 1 returns 1.
            return m_UniverseType < other->m_UniverseType ? 1 : -1;
        }
        if (const int r = Rank(m_Universe, other->m_Universe); r != 0)
        {
            return r;
        }
        return Rank(m_Address, other->m_Address);
    case PatchToNode:
        if (other->m_Mode == Unpatched)
        {
            return 1;
        }
        if (other->m_Mode == PatchToUniverse)
        {
            return -1;
        }
        if (const int r = Rank(m_NodeId, other->m_NodeId); r != 0)
        {
            return r;
        }
        if (const int r = Rank(m_Port, other->m_Port); r != 0)
        {
            return r;
        }
        return Rank(m_Address, other->m_Address);
    default:
        return 0;
    }
}

void tsPatchProperty::SaveToXml(wxXmlNode* parent)
{
    if (parent == nullptr)
    {
        return;
    }
    // Made without a parent: that constructor would put it in front of the earlier parts.
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, ToXmlName(m_PartName));
    // Appends behind the parts already saved, and the parent owns the element from here on.
    parent->AddChild(element);
    // Written by hand, not through a format and a narrow-text conversion: a save writes
    // these for every fixture of the show.
    // The names are made once: widening each again was most of this.
    static const wxString kPatchMode = "Patch_Mode";
    static const wxString kUniverse = "Universe";
    static const wxString kUniverseType = "Universe_Type";
    static const wxString kAddress = "Address";
    static const wxString kNodeId = "Node_ID";
    static const wxString kPort = "Port";
    auto add = [element](const wxString& name, int value)
    { element->AddAttribute(name, kbIntText(value)); };
    // Only the fields of the current mode follow, and those at -1 are left out, which
    // ReadXmlAttribute reads back as -1. An unpatched part thus loses its remembered universe and
    // address in the file. Size and index are not written.
    add(kPatchMode, m_Mode);
    if (m_Mode == PatchToUniverse)
    {
        if (m_Universe != -1)
        {
            add(kUniverse, m_Universe);
            add(kUniverseType, m_UniverseType);
        }
        if (m_Address != -1)
        {
            add(kAddress, m_Address);
        }
    }
    else if (m_Mode == PatchToNode)
    {
        if (m_NodeId != -1)
        {
            add(kNodeId, m_NodeId);
        }
        if (m_Port != -1)
        {
            add(kPort, m_Port);
        }
        if (m_Address != -1)
        {
            add(kAddress, m_Address);
        }
    }
}

bool tsPatchProperty::ReadXmlAttribute(wxXmlNode* element)
{
    if (element == nullptr)
    {
        // No element is no error: the part keeps the values it has.
        return true;
    }
    auto read = [element](const char* name, int fallback)
    {
        wxString text;
        return element->GetAttribute(name, &text) ? static_cast<int>(LeadingInteger(text))
                                                  : fallback;
    };
    // A missing mode reads as -1, which is Unpatched.
    m_Mode = read("Patch_Mode", -1);
    m_Universe = read("Universe", -1);
    m_UniverseType = read("Universe_Type", 0);
    // Creates the universe when it does not exist yet; a number of -1 joins none.
    AddToUniverse(m_Owner, m_Universe, m_UniverseType);
    m_NodeId = read("Node_ID", -1);
    m_Port = read("Port", -1);
    m_Address = read("Address", -1);
    return true;
}

bool tsPatchProperty::SetValueFromVariant(const wxVariant& variant)
{
    // Counts as not typed, so a universe that does not read keeps the one the part had, and the
    // address is still applied. No grid cell is refreshed.
    return SetPatchText(variant.GetString(), nullptr);
}
