#pragma once
// The description of one workspace tab: which view (its page kind, the view's run-time class
// name), under which name, showing what, with which view settings. Plain value, independent of
// any window; layouts store it as a "TabInfo" element, tab panels create pages from it.
// User-interface thread only (it holds wxStrings).
#include <array>
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "TabPanel/tsViewPreset.h"

class wxXmlNode;

/// The page kinds that a layout can hold.
namespace tsPageKind
{
inline constexpr const char* FilterList = "tsFilterList";
inline constexpr const char* FilterCanvas = "tsFilterCanvas";
inline constexpr const char* FilterFixtureCanvas = "tsFilterFixtureCanvas";
inline constexpr const char* UniverseCanvas = "tsUniverseCanvas";
inline constexpr const char* NetworkItemCanvas = "tsNetworkItemCanvas";
inline constexpr const char* Webview = "tsWebview";
} // namespace tsPageKind

class tsTabInfo
{
public:
    /// Empty texts and lists, every number zero (free presets included).
    tsTabInfo();

    /// Writes into element, which the caller has created as "TabInfo".
    void SaveToXml(wxXmlNode* element) const;
    /// Reads a "TabInfo" element; any other element leaves the description unchanged.
    void LoadFromXml(const wxXmlNode* element);

    bool operator==(const tsTabInfo& other) const = default;

    wxString m_Name;
    wxString m_Filter;
    wxString m_PageKind;
    wxString m_Url;
    wxArrayString m_ColumnNames;
    /// Unscaled pixels (on-screen width / gScaleFactor), as long as m_ColumnNames.
    std::vector<std::int32_t> m_ColumnWidths;
    std::int32_t m_UniverseNumber = 0;
    /// 0 sACN, 1 Art-Net, 2 Veldcast.
    std::int32_t m_UniverseType = 0;
    double m_PositionX = 0.0;
    double m_PositionY = 0.0;
    /// Plan view: zoom factor; universe view: history window in ms.
    float m_Zoom = 0.0f;
    float m_GridSize = 0.0f;
    /// As the network item holds it, most significant byte first; 0 = none.
    std::uint32_t m_IpAddress = 0;
    std::array<tsViewPreset, tsViewPreset::Count> m_Presets{};
    std::int32_t m_ViewOptions = 0;

private:
    void SaveColumns(wxXmlNode* element) const;
    void SavePresets(wxXmlNode* element) const;
    void LoadColumns(const wxXmlNode* element);
    void LoadPresets(const wxXmlNode* element);
};

using tsTabInfoList = std::vector<tsTabInfo>;
