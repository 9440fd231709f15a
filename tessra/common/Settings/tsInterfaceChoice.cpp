/*
 * Reads the host's adapters, offers them as choices and publishes the broadcast addresses that
 * follow from the selected one. BuildInterfaceChoice fills parallel lists in which one index
 * describes one adapter; choice 0 means all, so choice k uses index k-1. The adapter lists must be
 * built before a broadcast list, a choice or a stored setting can be worked out from them.
 */
#include "Settings/tsInterfaceChoice.h"

#include <algorithm>
#include <array>

#include <arpa/inet.h>

#include <wx/intl.h>

#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"

namespace
{
// Sent when no single interface is chosen: the legacy Art-Net broadcast and the limited one.
constexpr const char* ArtNetBroadcast = "2.255.255.255";
constexpr const char* LimitedBroadcast = "255.255.255.255";

void AppendOnce(std::vector<std::string>& list, const std::string& text)
{
    // Adapters on the same subnet share a broadcast address; listing it once avoids sending
    // duplicates. The order of first appearance is kept.
    if (std::find(list.begin(), list.end(), text) == list.end())
    {
        list.push_back(text);
    }
}
} // namespace

tsInterfaceChoice::tsInterfaceChoice(AdapterQuery query, tsBroadcastAddressList* broadcasts)
    : m_Query(query ? std::move(query) : AdapterQuery(GetAdapterAddresses)),
      m_Broadcasts(broadcasts != nullptr ? broadcasts : &gBroadcastAddresses)
{
}

bool tsInterfaceChoice::IntListsEqual(const std::vector<std::uint32_t>& a,
                                      const std::vector<std::uint32_t>& b)
{
    return a == b;
}

bool tsInterfaceChoice::BuildInterfaceChoice()
{
    // The old numbers are moved aside for the comparison at the end. The clears below are still
    // needed, since a moved-from vector has no guaranteed content.
    const auto oldBroadcasts = std::move(m_AdapterBroadcasts);
    const auto oldAddresses = std::move(m_AdapterAddresses);
    const auto oldMasks = std::move(m_AdapterMasks);
    m_AdapterNames.clear();
    m_AdapterEntries.clear();
    m_AdapterBroadcastTexts.clear();
    m_AdapterBroadcasts.clear();
    m_AdapterAddresses.clear();
    m_AdapterMasks.clear();

    std::array<std::uint32_t, MaxAdapters> addresses{};
    std::array<std::uint32_t, MaxAdapters> masks{};
    const auto names = m_Query(addresses, masks);
    // The query may name more adapters than the arrays have room for; only the first MaxAdapters
    // have numbers to read.
    const std::size_t count = std::min(names.size(), MaxAdapters);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t address = ntohl(addresses[i]);
        const std::uint32_t mask = ntohl(masks[i]);
        const std::uint32_t first = address >> 24;
        // Loopback and multicast or reserved addresses carry no broadcasts.
        if (first == 127 || first >= 224)
        {
            continue;
        }
        const std::uint32_t broadcast = address | ~mask;
        const std::string broadcastText = IpToString(broadcast);
        const wxString name = wxString::FromUTF8(names[i]);
        // All the lists grow together, and a skipped adapter is added to none, so their indexes
        // stay aligned.
        m_AdapterBroadcastTexts.push_back(broadcastText);
        m_AdapterBroadcasts.push_back(broadcast);
        m_AdapterMasks.push_back(mask);
        m_AdapterAddresses.push_back(address);
        m_AdapterNames.push_back(name);
        m_AdapterEntries.push_back(name + " (IP: " + wxString::FromUTF8(IpToString(address)) +
                                   ", Broadcast Addr.: " + wxString::FromUTF8(broadcastText) + ")");
    }
    // The comparison is by position, so a changed adapter order counts as a change, while a
    // changed name alone does not.
    return !(IntListsEqual(oldBroadcasts, m_AdapterBroadcasts) &&
             IntListsEqual(oldMasks, m_AdapterMasks) &&
             IntListsEqual(oldAddresses, m_AdapterAddresses));
}

bool tsInterfaceChoice::BuildBroadcastList(int selection)
{
    if (selection < 0)
    {
        return false;
    }
    std::vector<std::string> list;
    const auto k = static_cast<std::size_t>(selection);
    if (k == 0)
    {
        for (const auto& text : m_AdapterBroadcastTexts)
        {
            AppendOnce(list, text);
        }
        AppendOnce(list, ArtNetBroadcast);
        AppendOnce(list, LimitedBroadcast);
    }
    else if (k - 1 < m_AdapterBroadcastTexts.size())
    {
        // A single adapter gets its own subnet broadcast only, without the two general addresses.
        list.push_back(m_AdapterBroadcastTexts[k - 1]);
    }
    else
    {
        // The index lies past the adapters now present, for instance after one was removed, so the
        // general addresses are used.
        list = {ArtNetBroadcast, LimitedBroadcast};
    }
    return m_Broadcasts->Publish(std::move(list));
}

int tsInterfaceChoice::RefreshInterfaceChoice(int oldSelection)
{
    BuildInterfaceChoice();
    // One more than the adapters, for the "all" entry: with two adapters 0 to 2 are kept and 3
    // falls back to 0. The position is kept, not the adapter's name.
    const auto entries = m_AdapterEntries.size() + 1;
    return oldSelection >= 0 && static_cast<std::size_t>(oldSelection) < entries ? oldSelection : 0;
}

bool tsInterfaceChoice::ApplyNetworkSettings(int selection)
{
    // Both calls run before the results are combined; joined directly with ||, a change in the
    // adapters would skip publishing the list. The adapters come first because the list is made
    // from their texts.
    const bool adapters = BuildInterfaceChoice();
    const bool list = BuildBroadcastList(selection);
    return adapters || list;
}

wxArrayString tsInterfaceChoice::Choices() const
{
    wxArrayString choices;
    choices.Add(_("Use all network interfaces"));
    for (const auto& entry : m_AdapterEntries)
    {
        choices.Add(entry);
    }
    return choices;
}

int tsInterfaceChoice::SelectionForSetting(const wxString& networkInterface) const
{
    if (networkInterface == "All")
    {
        return 0;
    }
    // When adapters share a description, the first one is selected. A name no longer present falls
    // back to all interfaces.
    const auto found = std::find(m_AdapterNames.begin(), m_AdapterNames.end(), networkInterface);
    if (found == m_AdapterNames.end())
    {
        return 0;
    }
    return static_cast<int>(found - m_AdapterNames.begin()) + 1;
}

std::optional<wxString> tsInterfaceChoice::SettingForSelection(int selection) const
{
    if (selection == 0)
    {
        return wxString("All");
    }
    if (selection > 0 && static_cast<std::size_t>(selection) <= m_AdapterNames.size())
    {
        return m_AdapterNames[static_cast<std::size_t>(selection) - 1];
    }
    return std::nullopt;
}

void tsInterfaceChoice::SaveNetworkSettings(int selection, tsSettings& settings,
                                            wxConfigBase& config)
{
    // Publishing comes before the index is checked, so an index past the entries still publishes
    // the general addresses although no setting is stored.
    BuildBroadcastList(selection);
    const auto value = SettingForSelection(selection);
    if (!value)
    {
        return;
    }
    settings.NetworkInterface = *value;
    settings.SaveNetworkSettings(config);
}
