// Values, texts, shortcuts, the loop-partner rule and the VLAN links of a Pim switch port.
#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"

#include <cmath>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "Object/kbObject.h"

// Turns typed text, shortcuts and dropped VLANs into a switch port's mode, VLAN, loop partner and
// port type, and builds the text that shows them. SetFromShortcut sorts the input and passes
// longer texts to SetFromValueText; both change the mode through SetModeAndPartner, which may ask
// the user and keeps the two ends of a loop pointing at each other. VLAN IDs from typed text are
// stored after that step has succeeded, followed by AttachVlan, so a cancelled question changes
// nothing. The edited settings sit together in m_Value, while the kind flags decide which parts
// are offered, shown and read.
tsSwitchPimPortProperty::tsSwitchPimPortProperty()
{
    SetDefaults(wxString(), 0, *NumberedNames(8));
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
    InitSubNames();
}

tsSwitchPimPortProperty::~tsSwitchPimPortProperty()
{
    // The switch leaves the VLAN's members once its last linking port is gone.
    ReleaseMembership(false);
}

void tsSwitchPimPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                   int kindWord, std::uint32_t flags, int portCount)
{
    Init(owner, label, kindWord, flags, *NumberedNames(portCount));
}

void tsSwitchPimPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                   int kindWord, std::uint32_t flags,
                                   const wxArrayString& portNames)
{
    SetDefaults(label, kindWord, portNames);
    kbProperty::Init(owner, label, wxString(), flags);
    // Must come after SetDefaults, which sets m_NoVlan from the kind word; the list of sub-names
    // depends on it.
    InitSubNames();
}

// Puts the port back to Normal on VLAN 1 without a partner. The old VLAN link is released, but no
// new one is made here.
void tsSwitchPimPortProperty::SetDefaults(const wxString& label, int kindWord,
                                          const wxArrayString& names)
{
    m_Value.autoTrunking = 1;
    ReleaseMembership(false);
    m_PortName = label;
    m_Value.alias.clear();
    m_Value.mode = Normal;
    SetPortKind(kindWord);
    // Taken from the names, so the count used to check partner numbers agrees with the names
    // offered.
    m_PortCount = static_cast<int>(names.size());
    m_Value.loopPartner = -1;
    m_Value.vlanId = 1;
    m_Value.portType = 0;
    SetPortNames(names);
}

// Each flag is set or cleared from its own bit, so a new word replaces the old kind completely.
// For example 0x14 is KindNoVlan plus KindFixedSpeed: the VLAN is left out of the sub-names and
// the port type out of the value text.
void tsSwitchPimPortProperty::SetPortKind(int word)
{
    m_FiberOffered = (word & KindFiber) != 0;
    m_NoVlan = (word & KindNoVlan) != 0;
    m_Stored = (word & KindStored) != 0;
    m_FixedSpeed = (word & KindFixedSpeed) != 0;
    m_IgmpOffered = (word & KindIgmp) != 0;
}

void tsSwitchPimPortProperty::InitSubNames()
{
    // Two lists, with and without the VLAN, made once and shared by every port.
    const auto make = [](bool vlan)
    {
        wxArrayString names;
        names.Add("Mode");
        if (vlan)
        {
            names.Add("VLAN");
        }
        names.Add("Loop Partner");
        names.Add("Port Type");
        names.Add("Art-Net Filter");
        names.Add("Enable Auto Trunking");
        names.Add("Alias");
        return kbSubNames(names);
    };
    static const kbSubNames withVlan = make(true);
    static const kbSubNames withoutVlan = make(false);
    // The choice is made once per call, so a later change of the port kind needs another call to
    // take effect here.
    m_SubNames = m_NoVlan ? withoutVlan : withVlan;
}

// ---- texts ---------------------------------------------------------------------------------

wxString tsSwitchPimPortProperty::ModeText(int mode)
{
    // From Disabled (-1) to LinkAggregation.
    static const char* const texts[] = {"Disabled", "Normal",  "Trunk/Loop",
                                        "IGMP enabled", "Monitor", "Link Aggregation"};
    // Modes start at -1, so subtracting Disabled gives the table index: Disabled is 0 and Monitor
    // (3) is 4. The table must keep the order of the enum.
    return mode >= Disabled && mode <= LinkAggregation ? wxGetTranslation(texts[mode - Disabled])
                                                       : wxString();
}

wxString tsSwitchPimPortProperty::PortTypeText(int type)
{
    switch (type)
    {
    case 0:
        return _("Auto");
    case 1:
        return "100MB";
    case 2:
        return "10MB";
    // Types 3 and 4 share one text, so reading the text back can only yield one of them;
    // SetFromValueText takes 3.
    case 3:
    case 4:
        return _("Fiber");
    default:
        return wxString();
    }
}

wxString tsSwitchPimPortProperty::NameAt(int index) const
{
    // Callers pass partner indexes unchecked, including -1 for no partner, and treat the empty
    // result as "no such port".
    return index >= 0 && index < static_cast<int>(PortNames().size())
               ? PortNames()[static_cast<std::size_t>(index)]
               : wxString();
}

wxString tsSwitchPimPortProperty::GetLagText() const
{
    // This index counts from 1, unlike the loop partner: 3 names the port at position 2. An index
    // of 0, one above the port count or an empty name gives the placeholder text.
    const int i = m_DevicePortIndex;
    if (i >= 1 && i <= m_PortCount && !NameAt(i - 1).empty())
    {
        return _("Link Aggregation, bond with ") + NameAt(i - 1);
    }
    return "LAG -X-";
}

// Builds the parts joined by " | " that SetFromValueText reads back, so a change to the form here
// needs the same change there. A known VLAN name takes the place of the number.
wxString tsSwitchPimPortProperty::GetValueText(int) const
{
    wxString text;
    switch (m_Value.mode)
    {
    case Disabled:
        text = _("Disabled");
        break;
    case Normal:
        if (m_NoVlan)
        {
            text = _("Normal");
        }
        else
        {
            text = _("Normal") + " | " +
                   (m_VlanName.empty() ? wxString::Format("%d", m_Value.vlanId) : m_VlanName);
        }
        break;
    case TrunkLoop:
    {
        // A partner index that names no port (an old file) shows as no partner.
        const wxString partner = NameAt(m_Value.loopPartner);
        text = _("Trunk/Loop | Partner: ") + (partner.empty() ? _("None") : partner);
        break;
    }
    case Igmp:
        text = _("IGMP enabled") + " | " +
               (m_VlanName.empty() ? wxString::Format("%d", m_Value.vlanId) : m_VlanName);
        break;
    case Monitor:
        text = _("Monitor");
        break;
    case LinkAggregation:
        text = GetLagText();
        break;
    default:
        break;
    }
    // Fixed-speed ports have no type part, and SetFromValueText does not look for one on them
    // either.
    if (!m_FixedSpeed)
    {
        text += " | " + PortTypeText(m_Value.portType);
    }
    return text;
}

// ---- loop partners -------------------------------------------------------------------------

bool tsSwitchPimPortProperty::SetModeAndPartner(int mode, int partner, bool ask)
{
    // The values from before the change are kept, because the questions and the release of the old
    // partner depend on them after the members are overwritten.
    const int current = m_Value.mode;
    const int oldPartner = m_Value.loopPartner;
    const int own = OwnIndex();
    // A port cannot be its own partner, so its own index means none. The "n" shortcut relies on
    // this by passing OwnIndex.
    if (partner == own)
    {
        partner = -1;
    }
    wxString message;
    bool resetOld = false;
    bool setNew = false;
    // The port stays in a loop but changes partner: the old partner is released and the new one
    // paired. A new partner of -1 skips the pairing below.
    if (mode == current && current == TrunkLoop && partner != oldPartner)
    {
        if (oldPartner == -1)
        {
            message = _("This will change the Loop Partner Port to Trunk, Loop Partner '") +
                      NameAt(partner) + _("' and it's current partner to Normal\n");
        }
        else if (partner == -1)
        {
            message = _("This will change the current Loop Partner to Normal\n");
        }
        resetOld = true;
        setNew = true;
    }
    else if (mode == current)
    {
    }
    else if (mode == TrunkLoop)
    {
        if (oldPartner != -1)
        {
            message = _("This will change the Loop Partner Port to Trunk, Loop Partner '") +
                      NameAt(own) + _("' and it's current partner to Normal\n");
        }
        setNew = true;
    }
    else if (current == TrunkLoop)
    {
        if (oldPartner != -1)
        {
            message = _("This will also change the current Loop Partner to Normal\n");
        }
        // The port leaves its loop, so the old partner must be released or it would go on naming
        // this port.
        resetOld = true;
    }
    if (!message.empty() && !m_NoVlan)
    {
        message += ", VLAN: 1";
    }
    // The question comes before the first write, so a cancel leaves this port and its siblings
    // untouched.
    if (!message.empty() && ask &&
        kbShowMessage(message, _("Warning"), wxOK | wxCANCEL | wxICON_WARNING) == wxCANCEL)
    {
        return false;
    }
    // A port recorded as its own partner must not be reset here, as that would act on this port
    // instead of a sibling.
    if (resetOld && oldPartner != own)
    {
        if (tsSwitchPimPortProperty* old = Sibling(oldPartner))
        {
            old->ResetToNormal();
        }
    }
    m_Value.loopPartner = partner;
    m_Value.mode = mode;
    if (setNew && partner != -1)
    {
        // Makes the pairing mutual. With pairs 0-1 and 2-3, port 0 choosing port 2 first resets
        // port 1; port 2 then resets port 3 and records 0 as its partner.
        if (tsSwitchPimPortProperty* other = Sibling(partner))
        {
            other->SetLoopPartner(own);
        }
    }
    // Told last, when both ends of the loop already agree.
    TellOwner();
    return true;
}

// The receiving end of a pairing: it asks nothing and does not call back to the port that chose
// it, so the two cannot call each other without end.
void tsSwitchPimPortProperty::SetLoopPartner(int index)
{
    // The partner from an earlier loop is released before its index is overwritten. Nothing is
    // released when the index is unchanged or names this port itself.
    if (m_Value.mode == TrunkLoop && m_Value.loopPartner != index && m_Value.loopPartner != OwnIndex())
    {
        if (tsSwitchPimPortProperty* old = Sibling(m_Value.loopPartner))
        {
            old->ResetToNormal();
        }
    }
    m_Value.loopPartner = index;
    m_Value.mode = TrunkLoop;
    TellOwner();
}

// Changes just this port's values and follows no partner, so releasing one port cannot run on into
// other pairs.
void tsSwitchPimPortProperty::ResetToNormal()
{
    m_Value.mode = Normal;
    m_Value.vlanId = 1;
    m_Value.loopPartner = -1;
}

// ---- shortcuts -----------------------------------------------------------------------------

bool tsSwitchPimPortProperty::ReadNumber(const wxString& text, double& number)
{
    // ToCDouble expects a decimal point whatever the locale. Empty text, infinities and NaN are
    // refused, so callers can compare and convert the number.
    return !text.empty() && text.ToCDouble(&number) && std::isfinite(number);
}

void tsSwitchPimPortProperty::TakeVlanFromText(const wxString& text)
{
    double number = 0;
    // The limits are those of a 32-bit int, because converting a larger double would be undefined.
    // A fraction is cut off: "100.7" becomes 100. Text that is no number leaves the VLAN as it
    // was.
    if (ReadNumber(text, number) && number >= -2147483648.0 && number <= 2147483647.0)
    {
        m_Value.vlanId = static_cast<int>(number);
        AttachVlan(nullptr);
    }
}

// Reads all parts into local values first and applies them only when every part is understood.
// "Normal | 100 | Auto" loses its last part as port type 0, which leaves mode Normal and VLAN 100.
bool tsSwitchPimPortProperty::SetFromValueText(const wxString& text)
{
    wxArrayString parts = SplitString(text, "|");
    if (parts.empty())
    {
        return false;
    }
    const auto same = [](const wxString& a, const wxString& b) { return a.IsSameAs(b, false); };
    int portType = m_Value.portType;
    bool typeGiven = false;
    if (!m_FixedSpeed && parts.size() > 1)
    {
        // Type 4 is not tried, as it has the same text as 3. On a port without fiber the word is
        // not taken as a type and stays among the parts.
        for (int type : {0, 1, 2, 3})
        {
            if (same(parts.Last(), PortTypeText(type)) && (type != 3 || m_FiberOffered))
            {
                portType = type;
                typeGiven = true;
            }
        }
        if (typeGiven)
        {
            // With the type gone, the checks below only have to deal with a mode and at most one
            // value.
            parts.RemoveAt(parts.size() - 1);
        }
    }
    int mode = Monitor; // none of those the text can set
    if (same(parts[0], _("Disabled")))
    {
        mode = Disabled;
    }
    else if (same(parts[0], _("Normal")))
    {
        mode = Normal;
    }
    else if (same(parts[0], _("Trunk/Loop")))
    {
        mode = TrunkLoop;
    }
    else if (same(parts[0], _("IGMP enabled")))
    {
        mode = Igmp;
    }
    // What the text leaves out keeps its value: "Normal | Auto" keeps the VLAN ID and "Trunk/Loop
    // | Auto" keeps the partner. Modes other than Trunk/Loop drop the partner.
    int vlanId = m_Value.vlanId;
    int partner = mode == TrunkLoop ? m_Value.loopPartner : -1;
    bool readable = false;
    switch (mode)
    {
    case Disabled:
        readable = parts.size() == 1;
        break;
    case Normal:
    case Igmp:
        if (parts.size() == 1)
        {
            readable = true;
        }
        else if (parts.size() == 2 && (!m_NoVlan || mode == Igmp))
        {
            // A VLAN of the show by its name, or any VLAN by its number.
            for (kbObjectWithProperties* object : tsVLAN::PoolVlans(OwnerPool()))
            {
                auto* vlan = dynamic_cast<tsVLAN*>(object);
                // Names are tried before numbers, so a VLAN named "100" with the ID 7 gives 7.
                if (vlan != nullptr && same(vlan->GetName(), parts[1]))
                {
                    vlanId = vlan->GetVlanId();
                    readable = true;
                    break;
                }
            }
            double number = 0;
            // 1 to 4094 are the usable VLAN IDs, and only whole numbers count: "4095" and "10.5"
            // are refused. The number need not belong to a VLAN of the show.
            if (!readable && ReadNumber(parts[1], number) && number >= 1 && number <= 4094 &&
                number == std::floor(number))
            {
                vlanId = static_cast<int>(number);
                readable = true;
            }
        }
        break;
    case TrunkLoop:
    {
        wxString head = _("Partner:");
        // Removes trailing blanks a translation may carry, so the prefix matches with or without a
        // blank after the colon.
        head.Trim();
        if (parts.size() == 1)
        {
            readable = true;
        }
        else if (parts.size() == 2 && parts[1].Lower().StartsWith(head.Lower()))
        {
            wxString name = parts[1].Mid(head.length());
            name.Trim(false);
            if (same(name, _("None")))
            {
                partner = -1;
                readable = true;
            }
            for (int k = 0; k < static_cast<int>(PortNames().size()) && !readable; ++k)
            {
                // "Partner: Port 2" gives index 1. The port's own name is passed over, so the text
                // counts as unreadable instead of clearing the partner.
                if (k != OwnIndex() && same(NameAt(k), name))
                {
                    partner = k;
                    readable = true;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    if (!readable)
    {
        return false;
    }
    // A cancel still returns true because the text was readable; false would make the caller
    // report it as refused. VLAN and port type are not applied then.
    if (!SetModeAndPartner(mode, partner, true))
    {
        return true; // the user kept the loop as it was
    }
    // An unchanged ID skips the linking step.
    if ((mode == Normal || mode == Igmp) && vlanId != m_Value.vlanId)
    {
        m_Value.vlanId = vlanId;
        AttachVlan(nullptr);
    }
    m_Value.portType = portType;
    TellOwner();
    return true;
}

// Takes three forms: a value text with "|", a single letter such as "n", or a letter and an
// argument such as "n,100" or "l,3".
void tsSwitchPimPortProperty::SetFromShortcut(const wxString& text)
{
    // The value text as the grid shows it, edited in place; a text that cannot be read leaves
    // the port as it was and says so, rather than disabling it.
    if (text.Contains("|"))
    {
        if (!SetFromValueText(text))
        {
            RefuseTypedText(text);
        }
        return;
    }
    const wxArrayString parts = SplitString(text, ",");
    if (parts.empty())
    {
        // Text without any part disables the port, though the user is still asked if that would
        // break up a loop.
        SetModeAndPartner(Disabled, -1, true);
        return;
    }
    const wxString& first = parts[0];
    const auto is = [&first](char lower)
    {
        // Accepts exactly one letter in either case; in ASCII the capital lies 32 below, so 'n'
        // (110) also matches 'N' (78).
        return first == wxString(lower) || first == wxString(static_cast<char>(lower - 32));
    };
    if (parts.size() == 1)
    {
        if (is('n'))
        {
            // Leaving a loop asks first, so a cancel leaves the port and its VLAN as they were.
            if (!SetModeAndPartner(Normal, OwnIndex(), true))
            {
                return;
            }
            m_Value.vlanId = 1;
            AttachVlan(nullptr);
        }
        else if (is('l'))
        {
            // Picks the next port and wraps round: with 8 ports, index 7 pairs with 0. The lower
            // limit of 1 prevents a division by zero, and a single port gets itself, which the
            // loop rule turns into no partner.
            const int count = std::max(1, m_PortCount);
            SetModeAndPartner(TrunkLoop, (OwnIndex() + 1) % count, true);
        }
        else if (is('t'))
        {
            SetModeAndPartner(TrunkLoop, -1, true);
        }
        else if (is('i'))
        {
            SetModeAndPartner(Igmp, -1, true);
        }
        else if (!SetFromValueText(text))
        {
            // Reached by a longer text without a bar that is no mode name; a plain "Disabled" is
            // read by the value-text form.
            RefuseTypedText(text);
        }
        return;
    }
    const wxString& second = parts[1];
    if (is('n') || is('i'))
    {
        // The rule runs for the mode change itself, so a loop partner never stays one-sided.
        if (!SetModeAndPartner(is('n') ? Normal : Igmp, -1, true))
        {
            return;
        }
        // Runs only once the mode change has gone through. If the second part is no number, the
        // new mode stays with the old VLAN ID.
        TakeVlanFromText(second);
    }
    else if (is('l'))
    {
        double number = 0;
        if (ReadNumber(second, number))
        {
            const int x = static_cast<int>(number);
            // Typed numbers count from 1, so "l,3" chooses index 2. The port's own number, 0 and
            // numbers above the port count are ignored.
            if (x != OwnIndex() + 1 && x <= m_PortCount && x > 0)
            {
                SetModeAndPartner(TrunkLoop, x - 1, true);
            }
            return;
        }
        wxString name = second.Lower();
        if (!name.empty())
        {
            // The search for the name is case-sensitive, so the text is brought to the form of
            // "Port 3": "PORT 3" matches after this.
            name[0] = wxToupper(name[0]);
        }
        const int k = PortNames().Index(name, true);
        if (k != wxNOT_FOUND && k != OwnIndex())
        {
            SetModeAndPartner(TrunkLoop, k, true);
        }
    }
    else
    {
        RefuseTypedText(text);
    }
}

bool tsSwitchPimPortProperty::AssignFromObjectList(const kbObjectWithPropertiesPool& objects)
{
    for (kbObjectWithProperties* object : objects)
    {
        if (auto* vlan = dynamic_cast<tsVLAN*>(object))
        {
            // Going through the shortcut applies the loop rule and its question to a dropped VLAN
            // too. Only the first VLAN in the list is used.
            SetFromShortcut(wxString::Format("n,%d", vlan->GetVlanId()));
            return true;
        }
    }
    return false;
}

// ---- VLAN links ----------------------------------------------------------------------------

void tsSwitchPimPortProperty::DropVlan(tsVLAN* vlan)
{
    // The shown name is cleared only when LeaveVlan reports success, so a port linked to another
    // VLAN keeps its name.
    if (LeaveVlan(vlan))
    {
        m_VlanName.clear();
    }
}

// ---- device pictures -----------------------------------------------------------------------

wxColour tsSwitchPimPortProperty::GetVlanColour(const wxColour& defaultColour) const
{
    if (m_Membership == nullptr)
    {
        return defaultColour;
    }
    // A linked port in Trunk/Loop mode is drawn white instead of in its VLAN's colour.
    return m_Value.mode == TrunkLoop ? *wxWHITE : m_Membership->GetColour();
}

wxColour tsSwitchPimPortProperty::GetPortColour() const
{
    // Modes other than Trunk/Loop and Normal pass false for both.
    return ColourOf(m_Value.mode == TrunkLoop, m_Value.mode == Normal);
}
