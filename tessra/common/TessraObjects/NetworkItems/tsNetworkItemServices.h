#pragma once
// What network items need of the rest of the program, installed once by the main window
// (tests install their own): the network-item list, the log, the local adapters, the
// universes' sender records and the web view. Every member may be empty; an item then skips
// that step. An item's pool is the one that holds it (tsNetworkItem::GetPool), never one of
// these.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <wx/string.h>

class kbObjectWithProperties;
class tsNetworkItem;
class tsSingleTypeList;

struct tsNetworkItemServices
{
    /// The pool's network-item list, which the take-over thread walks under its lock (not
    /// owned); null: no walk runs.
    tsSingleTypeList* networkItems = nullptr;
    /// A log row (text, sending object, alert).
    std::function<void(const wxString&, const kbObjectWithProperties*, bool)> log;
    /// The local adapters' IPv4 addresses and subnet masks, host order, index for index.
    /// Empty: the system's adapter table is read (loopback left out).
    std::function<void(std::vector<std::uint32_t>& addresses, std::vector<std::uint32_t>& masks)>
        localAdapters;
    /// Drops every universe's sender records of that address (a network item went away).
    std::function<void(std::uint32_t address)> forgetSenderAddress;
    /// Opens a web-page tab after the current page (address, title).
    std::function<void(const wxString& url, const wxString& title)> openWebView;
    /// Opens the device view of one of the maker's devices in the current tab panel.
    std::function<void(tsNetworkItem* device)> openDeviceView;
    /// Sends an Art-Net datagram to the address text on the Art-Net port; false when not sent.
    std::function<bool(std::span<const std::uint8_t> datagram, const wxString& address)> sendArtNet;
};
