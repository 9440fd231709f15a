/*
 * Writes one tab panel's description to XML and reads it back. Saving adds two children to the
 * given element: one holds the panel's own values as attributes, the other one child per tab,
 * filled in by the tab's own description. Loading accepts the two in either order and passes over
 * elements of other names. Numbers go through the tsTabXmlText helpers, so malformed ones are not
 * reported.
 */
#include "TabPanel/tsTabPanelInfo.h"

#include <wx/xml/xml.h>

#include "TabPanel/tsTabXmlText.h"

using namespace tsTabXmlText;

void tsTabPanelInfo::SaveToXml(wxXmlNode* element) const
{
    auto* aui = new wxXmlNode(wxXML_ELEMENT_NODE, "AuiInfo");
    aui->AddAttribute("Name", m_Name);
    aui->AddAttribute("SelectedTab", FormatInt(m_SelectedTab));
    aui->AddAttribute("FlexTab", FormatInt(m_FlexTab));
    aui->AddAttribute("Floating", m_Floating ? "1" : "0");
    aui->AddAttribute("DisplayNr", FormatInt(m_DisplayNumber));
    aui->AddAttribute("PositionX", FormatInt(m_PositionX));
    aui->AddAttribute("PositionY", FormatInt(m_PositionY));
    aui->AddAttribute("SizeX", FormatInt(m_SizeX));
    aui->AddAttribute("SizeY", FormatInt(m_SizeY));
    // From here element owns the node and deletes it with the tree.
    element->AddChild(aui);

    auto* tabs = new wxXmlNode(wxXML_ELEMENT_NODE, "Tabs");
    element->AddChild(tabs);
    for (const tsTabInfo& tab : m_Tabs)
    {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "TabInfo");
        tabs->AddChild(node);
        tab.SaveToXml(node);
    }
}

void tsTabPanelInfo::LoadFromXml(const wxXmlNode* element)
{
    if (element == nullptr)
    {
        return;
    }
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        if (child->GetName() == "AuiInfo")
        {
            LoadAuiInfo(child);
        }
        else if (child->GetName() == "Tabs")
        {
            for (const wxXmlNode* tab = child->GetChildren(); tab != nullptr; tab = tab->GetNext())
            {
                if (tab->GetType() != wxXML_ELEMENT_NODE)
                {
                    continue;
                }
                // An element of another name still adds a description; it makes no page.
                tsTabInfo info;
                info.LoadFromXml(tab);
                // Tabs are appended, so loading twice into one object keeps the tabs of both
                // loads.
                m_Tabs.push_back(std::move(info));
            }
        }
    }
}

void tsTabPanelInfo::LoadAuiInfo(const wxXmlNode* node)
{
    // A missing attribute overwrites its member with the fallback, which for display and position
    // is -1, not a new record's 0. Without an "AuiInfo" element these members keep their values.
    m_Name = AttributeText(node, "Name");
    m_SelectedTab = AttributeInt(node, "SelectedTab", 0);
    m_FlexTab = AttributeInt(node, "FlexTab", -1);
    m_Floating = AttributeInt(node, "Floating", 0) != 0;
    m_DisplayNumber = AttributeInt(node, "DisplayNr", -1);
    m_PositionX = AttributeInt(node, "PositionX", -1);
    m_PositionY = AttributeInt(node, "PositionY", -1);
    m_SizeX = AttributeInt(node, "SizeX", 500);
    // A missing height reads 500, although a new record has 400.
    m_SizeY = AttributeInt(node, "SizeY", 500);
}
