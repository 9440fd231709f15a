// The port-mirroring setting: texts, grid cells, undo and the show file.
#include "TessraObjects/Switches/tsSwitchMonitorProperty.h"

#include <algorithm>
#include <array>

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbObject.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Object/kbPropertyMessages.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"
#include "TessraObjects/Switches/tsSwitchPortXml.h"

// Holds which port receives mirrored traffic and which direction is copied from each port, and
// carries that state between grid cells, value text, undo copies and the show file. Everything
// rests on m_MonitorPort, a zero-based index with -1 for disabled, and m_Directions, whose codes 0
// to 3 index the direction texts. The switch supplies the port count, so SetSwitch has to run
// before the grid rows, sub-names and saved port elements can cover any port. Edits arrive through
// the child cells; the root cell just displays text built from the state.
wxIMPLEMENT_DYNAMIC_CLASS(tsSwitchMonitorProperty, kbObject);

namespace
{
// Undo snapshot. It takes the whole direction array, not just the ports the switch has, so
// restoring does not depend on the port count.
struct MonitorCopy : kbValueCopy
{
    int monitorPort = -1;
    std::array<std::uint8_t, tsSwitchMonitorProperty::MaxPorts> directions{};
};

// The position is the direction code. These untranslated texts are also what the show file stores
// and what reading compares, so changing one makes saved shows read that direction as
// InvalidDirection.
const char* const MonitorDirectionTexts[] = {"Off", "In", "Out", "In/Out"};

// The single entry has the value 0, which is why the monitor's row selects 0 instead of its stored
// direction.
wxPGChoices MonitorOnlyChoice()
{
    wxPGChoices choices;
    choices.Add(_("Monitor"), 0);
    return choices;
}
} // namespace

tsSwitchMonitorProperty::tsSwitchMonitorProperty() = default;

void tsSwitchMonitorProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                   const wxString& name, std::uint32_t flags)
{
    m_Directions.fill(0);
    kbProperty::Init(owner, label, name, flags);
    // While no switch is set the port count is 0, so this picks the list without port rows.
    InitSubNames();
}

void tsSwitchMonitorProperty::SetSwitch(tsVEKSwitchZelV2Base* owner)
{
    m_Switch = owner;
    // The port count has just changed with the switch, so the sub-names must be picked again.
    InitSubNames();
}

int tsSwitchMonitorProperty::PortCount() const
{
    // The cap keeps loops over the ports inside m_Directions: a switch reporting 24 ports counts
    // as 18 here. Without a switch there are none.
    return m_Switch != nullptr ? std::min(m_Switch->GetSwitchPortCount(), MaxPorts) : 0;
}

void tsSwitchMonitorProperty::InitSubNames()
{
    // One list per port count, made once and shared: every switch sets them twice.
    static const std::array<kbSubNames, MaxPorts + 1> lists = [] {
        // The index is the port count, hence one more list than MaxPorts. List 0 holds two names;
        // list 2 adds "Ports.Port 1" and "Ports.Port 2".
        std::array<kbSubNames, MaxPorts + 1> made;
        for (int count = 0; count <= MaxPorts; ++count)
        {
            wxArrayString names;
            names.Add("Monitor Port");
            names.Add("Ports");
            for (int i = 0; i < count; ++i)
            {
                names.Add(wxString::Format("Ports.Port %d", i + 1));
            }
            made[static_cast<std::size_t>(count)] = names;
        }
        return made;
    }();
    // PortCount limits the top end only; the max keeps a negative count from becoming a huge
    // index.
    m_SubNames = lists[static_cast<std::size_t>(std::max(PortCount(), 0))];
}

void tsSwitchMonitorProperty::FillDirectionChoices(wxPGChoices& choices)
{
    choices.Clear();
    for (int d = 0; d < 4; ++d)
    {
        // The choice value equals the direction code, so a selected value can go into m_Directions
        // unconverted.
        choices.Add(wxGetTranslation(MonitorDirectionTexts[d]), d);
    }
}

std::uint8_t tsSwitchMonitorProperty::GetDirection(int port) const
{
    // An index outside the array, such as the -1 of a disabled monitor, yields InvalidDirection
    // instead of reading past the end.
    return port >= 0 && port < MaxPorts ? m_Directions[static_cast<std::size_t>(port)]
                                        : InvalidDirection;
}

void tsSwitchMonitorProperty::SetDirection(int port, std::uint8_t direction)
{
    if (port >= 0 && port < MaxPorts)
    {
        m_Directions[static_cast<std::size_t>(port)] = direction;
    }
}

wxString tsSwitchMonitorProperty::GetValueText(int) const
{
    // Ports are counted from 0 inside and from 1 in texts: index 2 reads "Monitor with Port 3".
    // Disabled gives an empty text.
    return m_MonitorPort == -1 ? wxString()
                               : wxString::Format(_("Monitor with Port %d"), m_MonitorPort + 1);
}

// ---- grid ----------------------------------------------------------------------------------

wxPGProperty* tsSwitchMonitorProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* root = new wxStringProperty(GetLabel(), GetName(), GetValueText());
    // The switch's configuration has no place for mirroring: it stays in the show.
    root->SetHelpString(_("With Port monitoring you can view all the network traffic of the "
                          "configured ports, even when it is unicast traffic.") +
                        " " + _("Kept in the show file only, not sent to the switch."));
    // With a null page the cells are still built and returned, attached to no page.
    if (page != nullptr)
    {
        page->Append(root);
    }
    wxPGChoices monitors;
    // The value -1 is the member's own mark for disabled, so the selection can be stored as it is.
    monitors.Add(_("Disabled"), -1);
    for (int i = 0; i < PortCount(); ++i)
    {
        monitors.Add(wxString::Format("Port %d", i + 1), i);
    }
    auto* monitor = new wxEnumProperty("Monitor Port", "Monitor Port", monitors);
    monitor->SetHelpString(_("Select a port to monitor the other port's traffic"));
    root->AppendChild(monitor);
    tsPortGridCells::SelectValue(monitor, m_MonitorPort);
    auto* ports = new wxStringProperty("Ports", "Ports", wxString());
    root->AppendChild(ports);
    wxPGChoices directions;
    FillDirectionChoices(directions);
    for (int i = 0; i < PortCount(); ++i)
    {
        const wxString name = wxString::Format("Port %d", i + 1);
        const bool isMonitor = i == m_MonitorPort;
        // The monitor receives the copies, so its row offers just "Monitor" and is locked. Its
        // entry in m_Directions stays, ready for when another port becomes the monitor.
        wxPGChoices rowChoices = isMonitor ? MonitorOnlyChoice() : directions;
        auto* row = new wxEnumProperty(name, name, rowChoices);
        ports->AppendChild(row);
        tsPortGridCells::SelectValue(row, isMonitor ? 0 : m_Directions[static_cast<std::size_t>(i)]);
        if (isMonitor)
        {
            row->Enable(false);
        }
    }
    // Has to follow the AppendChild calls, because UpdatePGProperty returns at once for a cell
    // without children.
    UpdatePGProperty(root);
    root->SetExpanded(false);
    m_PGProperty = root;
    return root;
}

void tsSwitchMonitorProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr || cell->GetChildCount() == 0)
    {
        return;
    }
    // Everything is hidden first and the cells that apply are shown again, so "Ports" appears only
    // while a monitor port is chosen.
    for (unsigned int i = 0; i < cell->GetChildCount(); ++i)
    {
        cell->Item(i)->Hide(true);
    }
    if (wxPGProperty* c = cell->GetPropertyByName("Monitor Port"))
    {
        c->Hide(false);
    }
    if (wxPGProperty* c = cell->GetPropertyByName("Ports"))
    {
        c->Hide(m_MonitorPort == -1);
    }
    cell->SetValue(wxVariant(GetValueText()));
}

bool tsSwitchMonitorProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    // A child's name is a dotted path: the root gives one part, the monitor choice two, and a port
    // row such as "Ports.Port 3" under the root gives three.
    const wxArrayString parts = SplitString(cell->GetName(), ".");
    if (parts.empty() || parts[0] != GetName())
    {
        return false;
    }
    if (parts.size() == 1 ? cell->GetValueAsString() != GetValueText()
                          : !tsPortGridCells::ReadsCell(cell))
    {
        // Only the child cells set the mirror; a text they do not offer is refused.
        kbPropertyMessage(wxString::Format(_("%s: \"%s\" cannot be read; it stays %s."),
                                           GetLabel(), cell->GetValueAsString(), GetValueText()),
                          _("Warning"));
        wxPGProperty* root = cell;
        // The refused cell may be a child, so climb to this property's root, where the refresh
        // restores the displayed text.
        while (root->GetParent() != nullptr && root->GetName() != GetName())
        {
            root = root->GetParent();
        }
        UpdatePGProperty(root);
        return false;
    }
    if (parts.size() == 2 && parts[1] == "Monitor Port")
    {
        // Kept before the overwrite, since the row that stops being the monitor must be found
        // afterwards.
        const int previous = m_MonitorPort;
        const wxVariant value = cell->GetValue();
        m_MonitorPort = static_cast<int>(value.IsType("long") ? value.GetLong()
                                                              : tsPortUniverseCells::CellInt(cell));
        wxPGProperty* root = cell->GetParent();
        wxPGProperty* ports = root != nullptr ? root->GetPropertyByName("Ports") : nullptr;
        if (ports != nullptr)
        {
            wxPGChoices directions;
            FillDirectionChoices(directions);
            // Moving the monitor from port 2 to port 5 gives row 2 its direction choices and
            // stored direction back, then locks row 5. Coming from disabled, previous is -1 and
            // the name "Port 0" matches no row.
            if (wxPGProperty* old = ports->GetPropertyByName(wxString::Format("Port %d", previous + 1)))
            {
                old->Enable(true);
                old->SetChoices(directions);
                tsPortGridCells::SelectValue(old, GetDirection(previous));
            }
            if (wxPGProperty* now = ports->GetPropertyByName(wxString::Format("Port %d", m_MonitorPort + 1)))
            {
                wxPGChoices only = MonitorOnlyChoice();
                now->SetChoices(only);
                now->SetChoiceSelection(0);
                now->Enable(false);
            }
        }
        // Runs after m_MonitorPort has changed, because that decides both the root text and
        // whether the port rows show.
        UpdatePGProperty(root);
    }
    else if (parts.size() == 3)
    {
        // "Port 12" gives 12 and is stored at index 11. A name without a number gives 0, and
        // SetDirection ignores the resulting -1.
        const int n = wxAtoi(parts[2].AfterLast(' '));
        const wxVariant value = cell->GetValue();
        SetDirection(n - 1, static_cast<std::uint8_t>(value.IsType("long") ? value.GetLong()
                                                                           : tsPortUniverseCells::CellInt(cell)));
    }
    return false;
}

// ---- undo ----------------------------------------------------------------------------------

kbValueCopy* tsSwitchMonitorProperty::GetValueCopy()
{
    // The caller owns the copy and gives it back through DeleteValueCopy.
    auto* copy = new MonitorCopy();
    copy->monitorPort = m_MonitorPort;
    copy->directions = m_Directions;
    return copy;
}

void tsSwitchMonitorProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // Null or a copy of another type fails the cast and leaves the setting as it is.
    if (const auto* c = dynamic_cast<const MonitorCopy*>(copy))
    {
        m_MonitorPort = c->monitorPort;
        m_Directions = c->directions;
    }
}

// ---- show file -----------------------------------------------------------------------------

void tsSwitchMonitorProperty::SaveToXml(wxXmlNode* element)
{
    if (element == nullptr)
    {
        return;
    }
    auto* mirror = new wxXmlNode(element, wxXML_ELEMENT_NODE, ToXmlName(GetLabel()));
    // A disabled mirror is saved as an empty element; reading finds no MonitorPort and falls back
    // to -1.
    if (m_MonitorPort == -1)
    {
        return;
    }
    mirror->AddAttribute("MonitorPort", wxString::Format("%d", m_MonitorPort));
    for (int n = 1; n <= PortCount(); ++n)
    {
        if (n - 1 == m_MonitorPort)
        {
            continue;
        }
        auto* port = new wxXmlNode(mirror, wxXML_ELEMENT_NODE, ToXmlName(wxString::Format("Port %d", n)));
        const std::uint8_t d = m_Directions[static_cast<std::size_t>(n - 1)];
        // A code outside the table is written as an empty text, which matches no direction on
        // reading and becomes InvalidDirection again.
        port->AddAttribute("Direction", d < 4 ? wxString(MonitorDirectionTexts[d]) : wxString());
    }
}

bool tsSwitchMonitorProperty::ReadXmlAttribute(wxXmlNode* element)
{
    const wxString name = ToXmlName(GetLabel());
    wxXmlNode* mirror = tsSwitchPortXml::ChildElement(element, name);
    // An older show without mirroring keeps the property as it is, and saves it again later.
    if (mirror == nullptr)
    {
        return true;
    }
    long monitor = -1;
    if (!mirror->GetAttribute("MonitorPort", "-1").ToLong(&monitor))
    {
        monitor = -1;
    }
    m_MonitorPort = static_cast<int>(monitor);
    for (wxXmlNode* child = mirror->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        long n = 0;
        // The port number follows the last underscore and counts from 1. The range check keeps the
        // array write in bounds: 18 goes to index 17, while 0 and 19 are skipped.
        if (!child->GetName().AfterLast('_').ToLong(&n) || n < 1 || n > MaxPorts)
        {
            continue;
        }
        // A missing attribute counts as Off, whereas a text that is present but unknown leaves
        // InvalidDirection.
        const wxString text = child->GetAttribute("Direction", MonitorDirectionTexts[0]);
        std::uint8_t d = InvalidDirection;
        for (std::uint8_t k = 0; k < 4; ++k)
        {
            if (text == MonitorDirectionTexts[k])
            {
                d = k;
            }
        }
        m_Directions[static_cast<std::size_t>(n - 1)] = d;
    }
    return true;
}

bool tsSwitchMonitorProperty::SetValueFromVariant(const wxVariant&)
{
    return false;
}

int tsSwitchMonitorProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const tsSwitchMonitorProperty*>(other);
    if (o == nullptr)
    {
        return 1;
    }
    // Sorts by monitor port alone, with disabled (-1) first; the directions play no part.
    return m_MonitorPort < o->m_MonitorPort ? -1 : (m_MonitorPort == o->m_MonitorPort ? 0 : 1);
}

wxVariant tsSwitchMonitorProperty::GetVariant() const
{
    return wxVariant(GetValueText());
}
