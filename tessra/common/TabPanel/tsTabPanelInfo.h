#pragma once
// The description of one tab panel: its name, where its frame floats, which tab is selected,
// which one is the flex tab, and its tabs in page order (the plus tab not included). Plain
// value; a layout keeps one per panel and stores it as a "TabbedPanel" element.
// User-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "TabPanel/tsTabInfo.h"

class wxXmlNode;

class tsTabPanelInfo
{
public:
    /// Adds "AuiInfo" and then "Tabs" to element, which the layout has created as "TabbedPanel".
    void SaveToXml(wxXmlNode* element) const;
    /// Reads the children of a "TabbedPanel" element; tabs are appended to m_Tabs.
    void LoadFromXml(const wxXmlNode* element);

    bool operator==(const tsTabPanelInfo& other) const = default;

    /// A decimal number; "0" is the main window's own panel.
    wxString m_Name;
    tsTabInfoList m_Tabs;
    std::int32_t m_SelectedTab = 0;
    std::int32_t m_FlexTab = -1;
    bool m_Floating = false;
    std::int32_t m_DisplayNumber = 0;
    std::int32_t m_PositionX = 0;
    std::int32_t m_PositionY = 0;
    std::int32_t m_SizeX = 500;
    std::int32_t m_SizeY = 400;

private:
    void LoadAuiInfo(const wxXmlNode* node);
};

using tsTabPanelInfoList = std::vector<tsTabPanelInfo>;
