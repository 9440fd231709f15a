/*
 * Holds one switch port's settings in m_Value and converts them to and from display text, grid
 * cells, show-file nodes and the port's entry in a settings packet. Typed text passes through
 * ReadTypedText, which checks it before handing shortcuts to SetFromShortcut; edited cells arrive
 * in TakeChildCell. The packet functions share one mode numbering and treat the universe list as a
 * set of table bits. Filter settings stay in m_Value when another mode is picked in the grid, so
 * code that uses them has to look at the mode first.
 */
#include "TessraObjects/Switches/tsSwitchPortProperty.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbUndoController.h"
#include "PropertyGridBaseClasses/tsButtonEnumProperty.h"
#include "Protocol/tsVeknetPortBlock.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Switches/tsSwitchPortXml.h"

namespace
{
// The 32-bit MA-Net field is all ones for blocked and 0 for open. Reading takes only the exact
// pattern as blocked, so a field of 1 reads as not blocked.
constexpr std::uint32_t MaNetBlocked = 0xFFFFFFFFu;

using tsPortGridCells::ChildCell;
} // namespace

tsSwitchPortProperty::tsSwitchPortProperty()
{
    // The class's own Init hides the base's, hence the qualified call. m_Value keeps its member
    // defaults here, so a new port starts in mode 0, Normal.
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
    InitSubNames();
}

void tsSwitchPortProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                const wxString& name, std::uint32_t flags)
{
    // The label serves twice: as the property's label and as the portName that XmlLabel returns.
    m_Value.portName = label;
    m_Value.alias.clear();
    m_Value.mode = Normal;
    m_Value.artNetFilter = 0;
    m_Value.maNetBlock = 0;
    kbProperty::Init(owner, label, name, flags);
    InitSubNames();
}

void tsSwitchPortProperty::InitSubNames()
{
    // The same for every port: made once and shared.
    static const kbSubNames names = []
    {
        wxArrayString list;
        for (const char* name : {"Mode", "Art-Net Filter", "MA-Net", "Alias"})
        {
            list.Add(name);
        }
        return kbSubNames(list);
    }();
    // These strings match the cell names that ShowChildCells looks up and TakeChildCell compares,
    // so a rename has to be made in all of those places.
    m_SubNames = names;
}

wxString tsSwitchPortProperty::ModeText(int mode)
{
    // From Disabled (-1) to Monitor.
    static const char* const texts[] = {"Disabled", "Normal", "Loop", "Filter", "Monitor"};
    // Disabled is -1, so the index is shifted by one: Filter, 2, reads texts[3]. A mode outside
    // the table gives an empty text instead of an index past its end.
    return mode >= Disabled && mode <= Monitor ? wxGetTranslation(texts[mode - Disabled])
                                               : wxString();
}

// Device codes run one above the modes, Disabled 0 to Filter 3, except that Monitor is sent as 5
// where the shift alone would give 4.
int tsSwitchPortProperty::ModeCode(int mode)
{
    return mode == Monitor ? 5 : mode + 1;
}

// Undoes ModeCode: 0 gives Disabled and 3 gives Filter. Both 4 and 5 give Monitor, so a reply with
// either code is understood.
int tsSwitchPortProperty::ModeOfCode(int code)
{
    return code == 5 || code == 4 ? Monitor : (code > 5 ? code - 1 : code - 1);
}

// Builds the text that ReadTypedText can take back, such as "Filter | Art-Net Block | MA-Net
// Block". The blocks are named only in Filter mode, because their flags may still be set from
// earlier while another mode is active.
wxString tsSwitchPortProperty::GetValueText(int) const
{
    wxString text = ModeText(m_Value.mode);
    if (m_Value.mode == Filter)
    {
        if (m_Value.artNetFilter != 0)
        {
            text += " | " + wxString(_("Art-Net Block"));
        }
        if (m_Value.maNetBlock != 0)
        {
            text += " | " + wxString(_("MA-Net Block"));
        }
    }
    return text;
}

// Applies a shortcut of one letter, or of "f" with a second letter for the block. It does not
// report bad input: an unknown single letter means Disabled, and a pair that does not start with
// "f" changes nothing. ReadTypedText therefore filters the text first.
void tsSwitchPortProperty::SetFromShortcut(const wxString& text)
{
    const wxArrayString parts = SplitString(text, ",");
    if (parts.empty())
    {
        m_Value.mode = Disabled;
        return;
    }
    const wxString first = parts[0];
    // Accepts the letter in either case. Upper-case ASCII letters lie 32 below the lower-case
    // ones: 'n' is 110 and 'N' is 78.
    const auto is = [](const wxString& part, char lower)
    { return part == wxString(lower) || part == wxString(static_cast<char>(lower - 32)); };
    if (parts.size() == 1)
    {
        // A lone "f" selects Filter but keeps the block flags and the universe list as they were.
        m_Value.mode = is(first, 'n') ? Normal
                 : is(first, 'f') ? Filter
                 : is(first, 'l') ? Loop
                 : is(first, 'm') ? Monitor
                                  : Disabled;
        return;
    }
    if (!is(first, 'f'))
    {
        return;
    }
    // The two-letter form starts with an empty universe list, so after "f,a" the filter is on and
    // WriteConfigEntry sets no table bit until universes are added. The second letter only
    // switches its own block on; the other flag keeps its value.
    m_Value.universes.clear();
    m_Value.mode = Filter;
    if (is(parts[1], 'm'))
    {
        m_Value.maNetBlock = 1;
    }
    else if (is(parts[1], 'a'))
    {
        m_Value.artNetFilter = 1;
    }
}

// Tries the full value text first, then the shortcuts. m_Value is written only once the whole text
// has been accepted, so a false return leaves the port unchanged.
bool tsSwitchPortProperty::ReadTypedText(const wxString& text)
{
    const wxArrayString fields = SplitString(text, "|");
    for (int mode = Disabled; mode <= Monitor && !fields.empty(); ++mode)
    {
        // Compared without regard to case and against the translated mode name, the same text that
        // GetValueText shows.
        if (!fields[0].IsSameAs(ModeText(mode), false))
        {
            continue;
        }
        bool artNet = false;
        bool maNet = false;
        for (size_t i = 1; i < fields.size(); ++i)
        {
            const bool a = fields[i].IsSameAs(_("Art-Net Block"), false);
            const bool m = fields[i].IsSameAs(_("MA-Net Block"), false);
            // Block names belong to Filter alone: "Normal | MA-Net Block" is refused, and so is
            // "Filter | abc". Refusing here also keeps such a text from being tried as a shortcut.
            if (mode != Filter || (!a && !m))
            {
                return false;
            }
            artNet = artNet || a;
            maNet = maNet || m;
        }
        m_Value.mode = mode;
        // In Filter mode the text states both blocks, so plain "Filter" switches both off. Another
        // mode leaves the flags alone, and they are still there when the port goes back to Filter.
        if (mode == Filter)
        {
            m_Value.artNetFilter = artNet ? 1 : 0;
            m_Value.maNetBlock = maNet ? 1 : 0;
        }
        return true;
    }
    const wxArrayString parts = SplitString(text, ",");
    const auto is = [&](size_t i, const char* letters)
    {
        // The length test is needed because Contains looks for a substring: "fl" is found in
        // "nflm" but is not a shortcut.
        return i < parts.size() && parts[i].length() == 1 &&
               wxString(letters).Contains(parts[i].Lower());
    };
    // Accepts n, f, l, m or "-" alone, or "f" followed by m or a. The "-" matches no letter in
    // SetFromShortcut and so ends as Disabled there.
    const bool readable = (parts.size() == 1 && (is(0, "nflm") || parts[0] == "-")) ||
                          (parts.size() == 2 && is(0, "f") && is(1, "ma"));
    if (!readable)
    {
        return false;
    }
    SetFromShortcut(text);
    return true;
}

// ---- grid ----------------------------------------------------------------------------------

bool tsSwitchPortProperty::AppendChildCells(wxPGProperty* root)
{
    // The choice values equal the Mode enumerators, which lets TakeChildCell store the cell's
    // number as the mode without a conversion.
    AppendChoiceCell(root, "Mode",
                     tsPortGridCells::Choices({{"Disabled", -1},
                                               {"Normal", 0},
                                               {"Loop", 1},
                                               {"Filter", 2},
                                               {"Monitor", 3}}),
                     _("Set the port mode"));
    auto* filter = new tsButtonEnumProperty(this, "Art-Net Filter", "Art-Net Filter");
    filter->SetChoices(tsPortGridCells::Choices({{"Disabled", 0}, {"Enabled", 1}}));
    AppendCell(root, filter, _("Setup an Art-Net filter"));
    AppendChoiceCell(root, "MA-Net", tsPortGridCells::Choices({{"Enable", 0}, {"Block", 1}}),
                     _("Enable/Block MA-Net"));
    return true;
}

void tsSwitchPortProperty::ShowChildCells(wxPGProperty* root)
{
    // Hides every child first, then shows those that fit the mode, so a cell not named below stays
    // hidden. The cells made by AppendChildCells and one named "Alias" must be under root before
    // this runs.
    for (unsigned int i = 0; i < root->GetChildCount(); ++i)
    {
        root->Item(i)->Hide(true);
    }
    const bool filter = m_Value.mode == Filter;
    for (const char* name : {"Mode", "Alias"})
    {
        ChildCell(root, name)->Hide(false);
    }
    ChildCell(root, "Art-Net Filter")->Hide(!filter);
    ChildCell(root, "MA-Net")->Hide(!filter);
    // Selections are set for hidden cells too, so the filter cells already show the stored flags
    // when the mode becomes Filter.
    tsPortGridCells::SelectValue(ChildCell(root, "Mode"), m_Value.mode);
    tsPortGridCells::SelectValue(ChildCell(root, "Art-Net Filter"), m_Value.artNetFilter != 0 ? 1 : 0);
    tsPortGridCells::SelectValue(ChildCell(root, "MA-Net"), m_Value.maNetBlock != 0 ? 1 : 0);
}

// parts[1] is the name of the edited cell, so parts needs at least two entries. A name not listed
// here changes nothing.
void tsSwitchPortProperty::TakeChildCell(wxPGProperty* cell, const wxArrayString& parts)
{
    const wxString& sub = parts[1];
    const int value = tsPortUniverseCells::CellInt(cell);
    if (sub == "Mode")
    {
        m_Value.mode = value;
    }
    else if (sub == "Art-Net Filter")
    {
        m_Value.artNetFilter = cell->GetValueAsString() == _("Enabled") ? 1 : 0;
    }
    else if (sub == "MA-Net")
    {
        m_Value.maNetBlock = value;
    }
}

// ---- show file -----------------------------------------------------------------------------

std::span<const tsSwitchPortXml::NamedMode> tsSwitchPortProperty::XmlModes() const
{
    // Static, because the returned span only points at the array and is used after this function
    // has returned.
    static constexpr tsSwitchPortXml::NamedMode Modes[] = {
        {"Disabled", Disabled}, {"Normal", Normal},   {"Loop", Loop},
        {"Filter", Filter},     {"Monitor", Monitor}};
    return Modes;
}

void tsSwitchPortProperty::WriteModeAttributes(wxXmlNode& port) const
{
    if (m_Value.mode != Filter)
    {
        return;
    }
    // Children are put in front of their siblings: "MA-Net" first so "Art-Net" reads first.
    auto* maNet = new wxXmlNode(&port, wxXML_ELEMENT_NODE, "MA-Net");
    maNet->AddAttribute("Filter", m_Value.maNetBlock != 0 ? "Blocked" : "Enabled");
    auto* artNet = new wxXmlNode(wxXML_ELEMENT_NODE, "Art-Net");
    // Passing the parent to the constructor has already linked maNet into port, so it can serve
    // here as the sibling to insert before. The port node owns both elements from then on.
    port.InsertChild(artNet, maNet);
    artNet->AddAttribute("Filter", m_Value.artNetFilter != 0 ? "Enabled" : "Disabled");
    // With the filter off the universe list is not saved, only the "Disabled" state.
    if (m_Value.artNetFilter == 0)
    {
        return;
    }
    // Remembers the last element so that each universe is linked directly behind it. The file
    // keeps the list's order without walking the siblings for every entry.
    wxXmlNode* last = nullptr;
    for (const tsFilterUniverse& u : m_Value.universes)
    {
        auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "Universe");
        child->AddAttribute("ID", wxString::Format("%d", u.number));
        // Every entry keeps its type, so an sACN entry comes back on the next load.
        child->AddAttribute("UniverseType", u.type == 1 ? "Art-Net" : "sACN");
        if (last == nullptr)
        {
            artNet->AddChild(child);
        }
        else
        {
            artNet->InsertChildAfter(child, last);
        }
        last = child;
    }
}

void tsSwitchPortProperty::ReadModeAttributes(const wxXmlNode& port, const wxString& mode)
{
    // Tests the show-file text, not m_Value.mode. For another mode the filter values stay as they
    // are.
    if (mode != "Filter")
    {
        return;
    }
    for (const wxXmlNode* child = port.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        if (child->GetName() == "Art-Net")
        {
            // A missing attribute reads as empty and so counts as filter off. The universe
            // children are read only when the filter is on.
            if (child->GetAttribute("Filter", wxString()) == "Enabled")
            {
                m_Value.artNetFilter = 1;
                // The element is the whole list: reading it twice must not double it.
                m_Value.universes.clear();
                tsSwitchPortFilter::ReadUniverseChildren(child, m_Value.universes);
            }
            else
            {
                m_Value.artNetFilter = 0;
            }
        }
        else if (child->GetName() == "MA-Net")
        {
            m_Value.maNetBlock = child->GetAttribute("Filter", wxString()) == "Blocked" ? 1 : 0;
        }
    }
}

// ---- settings packet -----------------------------------------------------------------------

void tsSwitchPortProperty::WriteConfigEntry(std::span<std::uint8_t> packet, int index) const
{
    tsVeknetSwitchPortEntry entry;
    entry.mode = static_cast<std::uint8_t>(ModeCode(m_Value.mode));
    entry.filter = m_Value.artNetFilter != 0 ? 1 : 0;
    entry.maNet = m_Value.maNetBlock != 0 ? MaNetBlocked : 0u;
    // A set bit lets a universe pass. With the filter off all 256 bits are set; with it on the
    // table starts empty and only the listed universes are added.
    if (m_Value.artNetFilter == 0)
    {
        entry.universes.set();
    }
    for (const tsFilterUniverse& u : m_Value.universes)
    {
        // The table has places for Art-Net 0-255 only; others are not the device's to filter.
        if (m_Value.artNetFilter != 0 && u.type == 1 && u.number >= 0 &&
            u.number < static_cast<int>(TableSize))
        {
            // Universe 5 of type 1 sets bit 5, while universe 300 or an sACN entry sets none. A
            // repeated number sets the same bit again and does no harm.
            entry.universes.set(static_cast<std::size_t>(u.number));
        }
    }
    (void)tsVeknetPortBlock::WriteSwitchPortEntry(packet, index, entry);
}

void tsSwitchPortProperty::ReadConfigEntry(std::span<const std::uint8_t> reply, int index)
{
    tsVeknetSwitchPortEntry entry;
    // The entry is parsed into a local first, so a reply that cannot be parsed leaves the port's
    // settings untouched.
    if (tsVeknetPortBlock::ParseSwitchPortEntry(reply, index, entry) != tsVeknetPortError::None)
    {
        return;
    }
    m_Value.mode = ModeOfCode(entry.mode);
    m_Value.maNetBlock = entry.maNet == MaNetBlocked ? 1 : 0;
    // Uses the mode set just above, so that assignment has to come first. Only bit 0 of the field
    // is the switch: 3 reads as on and 2 as off.
    m_Value.artNetFilter = (entry.filter & 1) != 0 && m_Value.mode == Filter ? 1 : 0;
    // The list is the device's: emptied first, so a read never doubles it.
    m_Value.universes.clear();
    if (m_Value.artNetFilter == 0)
    {
        return;
    }
    for (int u = 0; u < static_cast<int>(TableSize); ++u)
    {
        if (entry.universes.test(static_cast<std::size_t>(u)))
        {
            // Type 1 is Art-Net, the only kind the table describes; the bit's position is the
            // universe number.
            m_Value.universes.push_back({u, 1});
        }
    }
}

// Compares a reply with the settings as far as they matter in the current mode. A reply that
// cannot be parsed counts as a difference.
bool tsSwitchPortProperty::VerifyConfigEntry(std::span<const std::uint8_t> reply, int index) const
{
    tsVeknetSwitchPortEntry entry;
    if (tsVeknetPortBlock::ParseSwitchPortEntry(reply, index, entry) != tsVeknetPortError::None)
    {
        return false;
    }
    const int code = entry.mode;
    // Code 5 fits only Monitor. Any other code must be one above the mode, so 4 is accepted for
    // Monitor as well, in line with ModeOfCode.
    if (code == 5 ? m_Value.mode != Monitor : code != m_Value.mode + 1)
    {
        return false;
    }
    // For a disabled port the code alone decides; the other fields may hold anything.
    if (m_Value.mode == Disabled && code == 0)
    {
        return true;
    }
    if (entry.maNet != (m_Value.maNetBlock != 0 ? MaNetBlocked : 0u))
    {
        return false;
    }
    // Outside Filter mode the flag and the table are ignored, since m_Value may still carry them
    // from an earlier Filter setting.
    if (m_Value.mode != Filter)
    {
        return true;
    }
    if ((entry.filter & 1) != (m_Value.artNetFilter != 0 ? 1 : 0))
    {
        return false;
    }
    if (m_Value.artNetFilter == 0)
    {
        return true;
    }
    // Only the entries the table can hold are counted: another kind of entry would make
    // the port differ for ever.
    const auto writable = static_cast<std::size_t>(
        std::count_if(m_Value.universes.begin(), m_Value.universes.end(), [](const tsFilterUniverse& u)
                      { return u.type == 1 && u.number >= 0 && u.number < 256; }));
    // Equal counts together with the test below prove equal sets. For a list of 1 and 5, a table
    // with 1, 5 and 9 fails here, and one with 1 and 9 passes here but fails below on 5. This
    // needs each universe to be listed once, as a repeat would raise the count but not the number
    // of bits.
    if (entry.universes.count() != writable)
    {
        return false;
    }
    return std::all_of(m_Value.universes.begin(), m_Value.universes.end(),
                       [&](const tsFilterUniverse& u)
                       {
                           return u.type != 1 || u.number < 0 ||
                                  u.number >= static_cast<int>(TableSize) ||
                                  entry.universes.test(static_cast<std::size_t>(u.number));
                       });
}
