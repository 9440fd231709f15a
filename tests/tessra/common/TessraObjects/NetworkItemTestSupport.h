#pragma once
// Shared set-up for the network item tests: a pool, a recording log, fixed local adapters
// and a counter of property-changed events, installed as the items' services.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemPartner.h"
#include "support/WxTest.h"

namespace network_item_test
{
struct LogRow
{
    std::string text;
    const kbObjectWithProperties* sender;
    bool alert;
};

constexpr std::uint32_t Ip(int a, int b, int c, int d)
{
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}

/// A fixture stand-in that can be linked as a partner.
class FakeFixture : public kbObjectWithProperties, public tsNetworkItemPartner
{
public:
    FakeFixture(unsigned id, const wxString& name) : m_Id(id), m_Name(name) {}
    unsigned GetPartnerId() const override { return m_Id; }
    wxString GetPartnerName() const override { return m_Name; }
    void ClearPartner() override { ++clearCalls; }
    int clearCalls = 0;

private:
    unsigned m_Id;
    wxString m_Name;
};

/// Counts the property-changed events an object sends.
class EventCounter : public wxEvtHandler
{
public:
    EventCounter()
    {
        Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent&) { ++changed; });
    }
    int changed = 0;
};

class NetworkItemTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        auto& services = tsNetworkItem::Services();
        services = tsNetworkItemServices();
        services.log = [this](const wxString& text, const kbObjectWithProperties* sender,
                              bool alert) {
            log.push_back({text.utf8_string(), sender, alert});
        };
        services.localAdapters =
            [this](std::vector<std::uint32_t>& addresses, std::vector<std::uint32_t>& masks)
        {
            addresses = localAddresses;
            masks = localMasks;
        };
    }
    void TearDown() override
    {
        pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
    }

    /// A network item owned by the pool.
    tsNetworkItem* AddItem()
    {
        auto* item = new tsNetworkItem();
        pool.Add(item, false);
        return item;
    }

    kbPool pool;
    std::vector<LogRow> log;
    // One local network, 10.0.0.0/8.
    std::vector<std::uint32_t> localAddresses{Ip(10, 0, 0, 1)};
    std::vector<std::uint32_t> localMasks{Ip(255, 0, 0, 0)};
};
} // namespace network_item_test
