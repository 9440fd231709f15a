/*
 * Treats the ports of a slave unit as one property of the switch and hands edits, copies, texts
 * and grid cells on to them. Init gives each port the switch as owner and a name that starts with
 * the unit's name, and the list of those names is what MatchesName searches. An edited cell is
 * traced back to its port by name, and the port's own mark of the change is collected through
 * TakeChangedPort. The node pointer and port count are shared state behind GetPort, so a property
 * without a node behaves like one with no ports.
 */
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsSlaveNodeProperty, kbMultiProperty);

namespace
{
constexpr int SlaveGeneration = 3;

// Entry i belongs to port i and is null where that port was missing. Deleting this struct does not
// free the entries, so a copy has to go back through DeleteValueCopy.
struct SlaveCopy : kbValueCopy
{
    std::vector<kbValueCopy*> ports;
};
} // namespace

tsSlaveNodeProperty::tsSlaveNodeProperty() = default;

tsSlaveNodeProperty::~tsSlaveNodeProperty()
{
    // The ports belong to the node; they are left as they are.
    m_Slave = nullptr;
    m_PortCount = 0;
}

void tsSlaveNodeProperty::Init(const tsSlaveDescription& description)
{
    // The unit number is needed before the ports are numbered.
    m_UnitNumber = description.unitNumber;
    Apply(description);
}

void tsSlaveNodeProperty::Apply(const tsSlaveDescription& description)
{
    // Set before the loop below, as GetPortCount and GetPort read both the pointer and the count.
    m_Slave = description.slave;
    m_PortCount = description.portCount;
    m_SoftwareVersion = "-";
    m_IpAddress.clear();
    kbProperty::Init(description.master, description.name, wxString(), description.flags);
    if (description.master != nullptr && m_Slave != nullptr)
    {
        for (int i = 0; i < GetPortCount(); ++i)
        {
            tsBidirectionalPortProperty* port = GetPort(i);
            if (port == nullptr)
            {
                continue;
            }
            const wxString label = wxString::Format("Port %d", i + 1);
            // In unit 1 the port with i = 2 gets 16 * 2 + 2 = 34, or 0x22: unit plus one in the
            // upper four bits, port in the lower four.
            port->Init(description.master, label, description.name + label, SlaveGeneration,
                       kbPROP_TELL_OWNER, true, 16 * (m_UnitNumber + 1) + i);
            port->m_OfferStatusLed = true;
        }
    }
    // Has to come last, since the list is read from the ports after their Init.
    RebuildSubNames();
}

int tsSlaveNodeProperty::GetPortCount() const
{
    if (m_Slave == nullptr)
    {
        return 0;
    }
    // The smaller number wins: 8 described ports on a node that holds 4 give 4, so a loop up to
    // this count stays within the node's list.
    return std::min(m_PortCount, m_Slave->Ports().Count());
}

tsBidirectionalPortProperty* tsSlaveNodeProperty::GetPort(int index) const
{
    if (m_Slave == nullptr || index < 0 || index >= GetPortCount())
    {
        return nullptr;
    }
    // A port of another type gives null even for a valid index, which is why the loops over the
    // ports test for it.
    return dynamic_cast<tsBidirectionalPortProperty*>(m_Slave->Ports().At(index));
}

int tsSlaveNodeProperty::FindPort(const tsBasePortProperty* port) const
{
    // GetPort can be null for a valid index, so a null argument would otherwise match such a gap.
    if (port == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < GetPortCount(); ++i)
    {
        if (GetPort(i) == port)
        {
            return i;
        }
    }
    return -1;
}

// Hands out one port per call, lowest index first. With ports 0 and 2 marked, three calls return
// port 0, port 2 and null.
tsBidirectionalPortProperty* tsSlaveNodeProperty::TakeChangedPort()
{
    for (int i = 0; i < GetPortCount(); ++i)
    {
        tsBidirectionalPortProperty* port = GetPort(i);
        if (port != nullptr && port->IsChangedByGrid())
        {
            port->ClearChangedByGrid();
            return port;
        }
    }
    return nullptr;
}

void tsSlaveNodeProperty::SetUnitInfo(const wxString& version, const wxString& ipAddress)
{
    m_SoftwareVersion = version;
    m_IpAddress = ipAddress;
    m_Changed = true;
}

// Lists the unit's label, then each port's name and its sub-values as port name, dot, sub-name.
// The list is a snapshot taken by Apply; without a node it stays empty, so not even the label
// matches.
void tsSlaveNodeProperty::RebuildSubNames()
{
    m_SubNames.Clear();
    if (m_Slave == nullptr)
    {
        return;
    }
    m_SubNames.Add(GetLabel());
    for (int i = 0; i < GetPortCount(); ++i)
    {
        const tsBidirectionalPortProperty* port = GetPort(i);
        if (port == nullptr)
        {
            continue;
        }
        m_SubNames.Add(port->GetName());
        for (const wxString& sub : port->GetSubNames())
        {
            m_SubNames.Add(port->GetName() + "." + sub);
        }
    }
}

bool tsSlaveNodeProperty::MatchesName(const wxString& name) const
{
    return m_SubNames.Index(name) != wxNOT_FOUND;
}

wxColour tsSlaveNodeProperty::StatusColour(int status)
{
    switch (status)
    {
    case tsNetworkItemStatus::Lost:
        return *wxRED;
    case tsNetworkItemStatus::LoadedFromFile:
        return wxColour(150, 150, 150);
    default:
        // An invalid colour makes AddPropertyToPropertyGrid leave the cells as they are.
        return wxColour();
    }
}

wxPGProperty* tsSlaveNodeProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    if (page == nullptr)
    {
        return nullptr;
    }
    const wxColour colour =
        StatusColour(m_Slave != nullptr ? m_Slave->GetStatus() : tsNetworkItemStatus::Online);
    // The unit number keeps the cell names apart on a page where several units add the same two
    // labels.
    auto* version = page->Append(new wxStringProperty(
        _("Software Version"), wxString::Format("Software Version%d", m_UnitNumber),
        m_SoftwareVersion));
    page->DisableProperty(version);
    auto* address = page->Append(new wxStringProperty(
        _("IP Address"), wxString::Format("IP Address%d", m_UnitNumber), m_IpAddress));
    page->DisableProperty(address);
    if (colour.IsOk())
    {
        page->SetPropertyBackgroundColour(address, colour);
    }
    m_PGProperty = address;
    for (int i = 0; i < GetPortCount(); ++i)
    {
        tsBidirectionalPortProperty* port = GetPort(i);
        if (port == nullptr)
        {
            continue;
        }
        wxPGProperty* cell = port->AddPropertyToPropertyGrid(page);
        if (cell != nullptr && colour.IsOk())
        {
            page->SetPropertyBackgroundColour(cell, colour, wxPG_RECURSE);
        }
    }
    return m_PGProperty;
}

void tsSlaveNodeProperty::SaveToXml(wxXmlNode* element)
{
    if (m_Slave != nullptr && element != nullptr)
    {
        m_Slave->SaveToXml(element);
    }
}

bool tsSlaveNodeProperty::ReadXmlAttribute(wxXmlNode*)
{
    return true; // the switch loads its units
}

// Finds the port by stripping the cell name. With category "Unit A", the cell "Unit APort 2.Mode"
// loses ".Mode", becomes "Unit_APort_2" and leaves "Port_2" after the category, which matches the
// port labelled "Port 2". That port receives the original cell, so it can still tell which
// sub-value was edited.
bool tsSlaveNodeProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    wxString part = cell->GetName();
    if (part.Contains("."))
    {
        part = part.BeforeLast('.');
    }
    // Cell name and port label are compared in the same XML form: blanks become "_" in both.
    part = ToXmlName(part);
    const wxString category = MakeXmlName(GetCategory());
    // Every text starts with an empty one, so without this test an empty category would let any
    // cell through.
    if (category.empty() || !part.StartsWith(category))
    {
        return false;
    }
    const wxString rest = part.Mid(category.length()).BeforeFirst('.');
    for (int i = 0; i < GetPortCount(); ++i)
    {
        tsBidirectionalPortProperty* port = GetPort(i);
        if (port != nullptr && MakeXmlName(port->GetLabel()) == rest)
        {
            return port->SetValueFromPGProperty(cell, previous);
        }
    }
    return false;
}

kbValueCopy* tsSlaveNodeProperty::GetValueCopy()
{
    auto copy = std::make_unique<SlaveCopy>();
    for (int i = 0; i < GetPortCount(); ++i)
    {
        tsBidirectionalPortProperty* port = GetPort(i);
        // A missing port still takes up a null entry, so later entries keep the index of their
        // port.
        copy->ports.push_back(port != nullptr ? port->GetValueCopy() : nullptr);
    }
    return copy.release();
}

void tsSlaveNodeProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    const auto* slaveCopy = dynamic_cast<const SlaveCopy*>(copy);
    if (slaveCopy == nullptr)
    {
        return;
    }
    // The copy may hold more or fewer entries than the unit now has ports; the surplus on either
    // side is left alone.
    for (int i = 0; i < GetPortCount() && i < static_cast<int>(slaveCopy->ports.size()); ++i)
    {
        if (tsBidirectionalPortProperty* port = GetPort(i);
            port != nullptr && slaveCopy->ports[static_cast<std::size_t>(i)] != nullptr)
        {
            port->SetValueFromCopy(slaveCopy->ports[static_cast<std::size_t>(i)]);
        }
    }
}

void tsSlaveNodeProperty::DeleteValueCopy(kbValueCopy* copy)
{
    auto* slaveCopy = dynamic_cast<SlaveCopy*>(copy);
    if (slaveCopy == nullptr)
    {
        delete copy;
        return;
    }
    // Runs over the entries, not up to GetPortCount, so none is left out when the unit has fewer
    // ports than at copying time. An entry without a port is deleted directly.
    for (std::size_t i = 0; i < slaveCopy->ports.size(); ++i)
    {
        tsBidirectionalPortProperty* port = GetPort(static_cast<int>(i));
        if (port != nullptr)
        {
            port->DeleteValueCopy(slaveCopy->ports[i]);
        }
        else
        {
            delete slaveCopy->ports[i];
        }
    }
    delete slaveCopy;
}

bool tsSlaveNodeProperty::SetValueFromVariant(const wxVariant&)
{
    return false;
}

void tsSlaveNodeProperty::UpdatePGProperty(wxPGProperty*) {}

wxString tsSlaveNodeProperty::GetValueText(int flags) const
{
    wxString text;
    for (int i = 0; i < GetPortCount(); ++i)
    {
        if (const tsBidirectionalPortProperty* port = GetPort(i))
        {
            // Tests the text, not the index, so a missing first port leaves no leading separator:
            // missing, "a", "b" gives "a | b".
            if (!text.empty())
            {
                text += " | ";
            }
            text += port->GetValueText(flags);
        }
    }
    return text;
}

int tsSlaveNodeProperty::CompareValue(const kbProperty*) const
{
    return 0;
}

// For reading only: SetValueFromVariant refuses every variant, so this joined text cannot be
// written back.
wxVariant tsSlaveNodeProperty::GetVariant() const
{
    return wxVariant(GetValueText());
}
