/*
 * Turns a tab description into the attributes and child elements of one XML element, and back.
 * Name, filter and page kind come first in both directions, and the kind then decides which fields
 * follow, so a load leaves the fields of other kinds as they were, the URL excepted. Columns and
 * presets become child elements, each put in front of the one before. LoadColumns turns that order
 * round again, while presets carry their slot number and so depend on no order.
 */
#include "TabPanel/tsTabInfo.h"

#include <wx/xml/xml.h>

#include "TabPanel/tsTabXmlText.h"

using namespace tsTabXmlText;

namespace
{
// Child elements go in front of those already written, so the last one written comes first.
wxXmlNode* PrependElement(wxXmlNode* parent, const wxString& name)
{
    auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    // The parent owns the child from here on. For the first child GetChildren() is null, and
    // InsertChild then simply adds it.
    parent->InsertChild(child, parent->GetChildren());
    return child;
}
} // namespace

tsTabInfo::tsTabInfo()
{
    // Sets the zoom explicitly, so a new description starts with free presets whatever zoom a
    // preset begins with.
    for (tsViewPreset& preset : m_Presets)
    {
        preset.m_Zoom = 0.0f;
    }
}

void tsTabInfo::SaveToXml(wxXmlNode* element) const
{
    element->AddAttribute("Name", m_Name);
    element->AddAttribute("Filter", m_Filter);
    element->AddAttribute("Type", m_PageKind);
    if (m_PageKind == tsPageKind::UniverseCanvas)
    {
        element->AddAttribute("Universe_ID", FormatInt(m_UniverseNumber));
        element->AddAttribute("Universe_Type", FormatInt(m_UniverseType));
        element->AddAttribute("Zoom", FormatFixed(m_Zoom, 2));
        element->AddAttribute("Options", FormatInt(m_ViewOptions));
    }
    else if (m_PageKind == tsPageKind::FilterList)
    {
        SaveColumns(element);
    }
    else if (m_PageKind == tsPageKind::FilterCanvas)
    {
        element->AddAttribute("PositionX", FormatFixed(m_PositionX, 2));
        element->AddAttribute("PositionY", FormatFixed(m_PositionY, 2));
        element->AddAttribute("Zoom", FormatFixed(m_Zoom, 2));
        element->AddAttribute("GridSize", FormatFixed(m_GridSize, 2));
        element->AddAttribute("Options", FormatInt(m_ViewOptions));
        SavePresets(element);
    }
    else if (m_PageKind == tsPageKind::FilterFixtureCanvas)
    {
        element->AddAttribute("Options", FormatInt(m_ViewOptions));
    }
    else if (m_PageKind == tsPageKind::NetworkItemCanvas)
    {
        element->AddAttribute("IpAddress", FormatUInt(m_IpAddress));
    }
    else if (m_PageKind == tsPageKind::Webview)
    {
        element->AddAttribute("URL", m_Url);
    }
}

void tsTabInfo::SaveColumns(wxXmlNode* element) const
{
    // Columns A, B, C end up as the elements C, B, A.
    for (std::size_t i = 0; i < m_ColumnNames.size(); ++i)
    {
        wxXmlNode* column = PrependElement(element, "Column");
        column->AddAttribute("Name", m_ColumnNames[i]);
        // A width list shorter than the names is tolerated: the columns past its end are stored
        // with width 0.
        const std::int32_t width = i < m_ColumnWidths.size() ? m_ColumnWidths[i] : 0;
        column->AddAttribute("Size", FormatInt(width));
    }
}

void tsTabInfo::SavePresets(wxXmlNode* element) const
{
    for (std::size_t i = 0; i < m_Presets.size(); ++i)
    {
        const tsViewPreset& preset = m_Presets[i];
        // Leaving out free slots makes gaps in the numbers: with slots 0 and 3 in use, the element
        // holds Number 3 and then Number 0.
        if (preset.IsFree())
        {
            continue;
        }
        wxXmlNode* node = PrependElement(element, "Preset");
        node->AddAttribute("Number", FormatInt(static_cast<std::int32_t>(i)));
        node->AddAttribute("Name", preset.m_Name);
        node->AddAttribute("Filter", preset.m_Filter);
        node->AddAttribute("Scale", FormatFixed(preset.m_Zoom, 3));
        node->AddAttribute("X", FormatFixed(preset.m_X, 3));
        node->AddAttribute("Y", FormatFixed(preset.m_Y, 3));
    }
}

void tsTabInfo::LoadFromXml(const wxXmlNode* element)
{
    if (element == nullptr || element->GetName() != "TabInfo")
    {
        return;
    }
    m_Name = AttributeText(element, "Name");
    m_Filter = AttributeText(element, "Filter");
    // Has to be read before the branches below, which compare it with the known kinds; an unknown
    // kind keeps just the common fields.
    m_PageKind = AttributeText(element, "Type");
    m_Url = AttributeText(element, "URL");
    if (m_PageKind == tsPageKind::UniverseCanvas)
    {
        m_UniverseNumber = AttributeInt(element, "Universe_ID", 0);
        m_UniverseType = AttributeInt(element, "Universe_Type", 0);
        m_Zoom = ToFloat(AttributeDouble(element, "Zoom", 1.0));
        m_ViewOptions = AttributeInt(element, "Options", 0);
    }
    else if (m_PageKind == tsPageKind::FilterList)
    {
        LoadColumns(element);
    }
    else if (m_PageKind == tsPageKind::FilterCanvas)
    {
        m_PositionX = AttributeDouble(element, "PositionX", 0.0);
        m_PositionY = AttributeDouble(element, "PositionY", 0.0);
        m_Zoom = ToFloat(AttributeDouble(element, "Zoom", 1.0));
        m_GridSize = ToFloat(AttributeDouble(element, "GridSize", 50.0));
        m_ViewOptions = AttributeInt(element, "Options", 0);
        LoadPresets(element);
    }
    else if (m_PageKind == tsPageKind::FilterFixtureCanvas)
    {
        // Without the attribute the options are 1 here, not 0 as for the universe and filter
        // canvases.
        m_ViewOptions = AttributeInt(element, "Options", 1);
    }
    else if (m_PageKind == tsPageKind::NetworkItemCanvas)
    {
        m_IpAddress = AttributeUInt(element, "IpAddress", 0);
    }
}

void tsTabInfo::LoadColumns(const wxXmlNode* element)
{
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Column")
        {
            continue;
        }
        // Written last column first: each one read goes to the front.
        m_ColumnNames.Insert(AttributeText(child, "Name"), 0);
        // Goes to the front together with its name, so one index means the same column in both
        // lists. Reading C, B, A gives C, then B C, then A B C.
        m_ColumnWidths.insert(m_ColumnWidths.begin(), AttributeInt(child, "Size", 0));
    }
}

void tsTabInfo::LoadPresets(const wxXmlNode* element)
{
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        // A child without a number reads as -1 and is passed over, as is one beyond the last slot,
        // so the array index below stays in range.
        const std::int32_t number = AttributeInt(child, "Number", -1);
        if (number < 0 || number >= tsViewPreset::Count)
        {
            continue;
        }
        tsViewPreset& preset = m_Presets[static_cast<std::size_t>(number)];
        preset.m_Name = AttributeText(child, "Name");
        preset.m_Filter = AttributeText(child, "Filter");
        // A missing scale means 1.0, not the 0.0 that a new description gives its presets.
        preset.m_Zoom = ToFloat(AttributeDouble(child, "Scale", 1.0));
        preset.m_X = ToFloat(AttributeDouble(child, "X", 0.0));
        preset.m_Y = ToFloat(AttributeDouble(child, "Y", 0.0));
    }
}
