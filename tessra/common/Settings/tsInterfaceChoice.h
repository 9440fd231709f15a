#pragma once
// The network interface choice of the settings and the broadcast address list built from it.
// Knows nothing of windows: the dialog shows Choices() and passes the selected index in.
//
// Owned by the settings dialog; every method runs on the user-interface thread. Only the
// published broadcast list (tsBroadcastAddressList) is read from other threads.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/config.h>
#include <wx/string.h>

class tsBroadcastAddressList;
class tsSettings;

class tsInterfaceChoice
{
public:
    /// Same contract as GetAdapterAddresses: descriptions out, table-order numbers in the spans.
    using AdapterQuery =
        std::function<std::vector<std::string>(std::span<std::uint32_t>, std::span<std::uint32_t>)>;

    /// At most this many adapters are looked at in one pass.
    static constexpr std::size_t MaxAdapters = 10;

    /// query defaults to the host's adapters; broadcasts defaults to gBroadcastAddresses.
    explicit tsInterfaceChoice(AdapterQuery query = {},
                               tsBroadcastAddressList* broadcasts = nullptr);

    /// Re-reads the adapters and rebuilds every adapter list; true when the broadcast,
    /// address or mask numbers differ from the previous pass.
    bool BuildInterfaceChoice();

    /// Publishes the broadcast list for a choice index (0 all interfaces, k adapter k-1);
    /// true when it differs from the list before. A negative index (no choice shown yet)
    /// does nothing and gives false.
    bool BuildBroadcastList(int selection);

    /// BuildInterfaceChoice for a choice control about to be rebuilt with Choices(): returns
    /// the index to select, the old one while it still names an entry, else 0.
    int RefreshInterfaceChoice(int oldSelection);

    /// BuildInterfaceChoice, then BuildBroadcastList; true when either reported a change.
    bool ApplyNetworkSettings(int selection);

    /// "Use all network interfaces" followed by one entry per accepted adapter.
    wxArrayString Choices() const;
    /// The index to select for a stored "NetworkInterface" value.
    int SelectionForSetting(const wxString& networkInterface) const;
    /// The "NetworkInterface" value for a choice index; none when the index names no entry.
    std::optional<wxString> SettingForSelection(int selection) const;

    /// The Network page save: rebuilds the broadcast list from the choice, then stores the
    /// choice and the page's other keys. When the index names no entry nothing is written.
    void SaveNetworkSettings(int selection, tsSettings& settings, wxConfigBase& config);

    const std::vector<wxString>& AdapterNames() const { return m_AdapterNames; }
    const std::vector<wxString>& AdapterEntries() const { return m_AdapterEntries; }
    const std::vector<std::string>& AdapterBroadcastTexts() const
    {
        return m_AdapterBroadcastTexts;
    }
    /// Host order, one entry per accepted adapter, in adapter order.
    const std::vector<std::uint32_t>& AdapterBroadcasts() const { return m_AdapterBroadcasts; }
    const std::vector<std::uint32_t>& AdapterAddresses() const { return m_AdapterAddresses; }
    const std::vector<std::uint32_t>& AdapterMasks() const { return m_AdapterMasks; }

    static bool IntListsEqual(const std::vector<std::uint32_t>& a,
                              const std::vector<std::uint32_t>& b);

private:
    AdapterQuery m_Query;
    tsBroadcastAddressList* m_Broadcasts;
    std::vector<wxString> m_AdapterNames;
    std::vector<wxString> m_AdapterEntries;
    std::vector<std::string> m_AdapterBroadcastTexts;
    std::vector<std::uint32_t> m_AdapterBroadcasts;
    std::vector<std::uint32_t> m_AdapterAddresses;
    std::vector<std::uint32_t> m_AdapterMasks;
};
