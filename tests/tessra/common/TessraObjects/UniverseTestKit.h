/*
 * Puts a universe under test in surroundings that a test can script and read back. SetUp saves the
 * global settings, resets them and installs services whose callbacks write into the fixture's own
 * vectors, and TearDown withdraws those services before the vectors are destroyed. A test feeds
 * packets through Deliver and time through Second, then compares what was recorded. A derived
 * fixture that overrides SetUp or TearDown has to call these versions too, since the callbacks
 * hold a pointer to the fixture.
 */
#pragma once
// Shared set-up of the universe tests: recorded log rows, a recorded network side, a clock
// set by hand, default settings and an empty broadcast list.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseNetworkLink.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"
#include "support/FakeClock.h"
#include "support/WxTest.h"

namespace universetest
{
struct LogRow
{
    std::string text;
    const kbObjectWithProperties* sender = nullptr;
    bool alert = false;
};

struct NetworkCall
{
    std::string what; ///< "join", "leave", "forget", "list"
    int type = -1;
    std::uint32_t number = 0;
    bool operator==(const NetworkCall&) const = default;
};

// GoogleTest finds this operator through the argument's namespace, so a failed comparison prints
// join(0, 7) instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const NetworkCall& c)
{
    return os << c.what << "(" << c.type << ", " << c.number << ")";
}

class RecordingNetwork final : public tsUniverseNetworkLink
{
public:
    // The sACN calls bring no type of their own, so 0 is recorded, which keeps them comparable
    // with the typed "forget" rows.
    void JoinSacnUniverse(std::uint32_t number) override { calls.push_back({"join", 0, number}); }
    void LeaveSacnUniverse(std::uint32_t number) override { calls.push_back({"leave", 0, number}); }
    void ForgetUniverse(tsUniverseType type, std::uint32_t number) override
    {
        calls.push_back({"forget", static_cast<int>(type), number});
    }
    void SendUniverseList() override { calls.push_back({"list", -1, 0}); }
    std::vector<NetworkCall> calls;
};

constexpr std::uint32_t Ip(int a, int b, int c, int d)
{
    // Each part is widened before the shift, because 192 << 24 would not fit a signed int. Ip(10,
    // 0, 0, 9) gives 0x0A000009.
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

inline std::vector<std::uint8_t> Filled(std::size_t count, std::uint8_t value)
{
    // Parentheses matter: braces would select the list constructor and ask for two elements.
    return std::vector<std::uint8_t>(count, value);
}

class UniverseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSettings = std::make_unique<tsSettings>(gSettings);
        gSettings.SetDefaults();
        gBroadcastAddresses.Publish({});
        tsUniverseServices services;
        services.log =
            [this](const wxString& text, const kbObjectWithProperties* sender, bool alert)
        {
            // LogTexts takes the same lock. Reading log directly does not, so do that only when no
            // other thread can still be logging.
            std::lock_guard lock(m_LogMutex);
            log.push_back({text.ToStdString(), sender, alert});
        };
        services.findNetworkItem = [this](std::uint32_t address) -> kbObjectWithProperties*
        {
            // The first entry with the address wins, and an unlisted address yields null.
            for (auto& [a, item] : networkItems)
            {
                if (a == address)
                {
                    return item;
                }
            }
            return nullptr;
        };
        services.handOffOverrides = [this](const tsUniverseOverrideFrame& frame)
        { handOffs.push_back(frame); };
        services.network = &network;
        services.clock = &clock;
        tsUniverse::SetServices(services);
    }

    void TearDown() override
    {
        // Comes first because the installed callbacks capture this fixture and point at its
        // network and clock.
        tsUniverse::SetServices({});
        gBroadcastAddresses.Publish({});
        gSettings = *m_SavedSettings;
    }

    std::vector<std::string> LogTexts()
    {
        std::lock_guard lock(m_LogMutex);
        std::vector<std::string> texts;
        for (const LogRow& row : log)
        {
            texts.push_back(row.text);
        }
        return texts;
    }

    /// What a receive thread's cache does for one packet: select on a new source, then store.
    static void Deliver(tsUniverse& u, tsReceiverCacheEntry& entry, std::uint32_t sender,
                        std::span<const std::uint8_t> values, int priority = -1,
                        std::uint8_t sequence = 0)
    {
        // A repeated sender skips the selection, so the entry has to be kept between calls to act
        // like a cache.
        if (sender != entry.lastSender)
        {
            u.SelectSender(sender, entry);
            entry.lastSender = sender;
        }
        // Priority 0 still counts as sACN; only a negative one, the default, sends the packet as
        // Art-Net.
        if (priority >= 0)
        {
            u.ReceiveSacn(sender, static_cast<std::uint8_t>(priority), values, sequence);
        }
        else
        {
            u.ReceiveArtDmx(sender, sequence, values);
        }
    }

    /// One second of main-timer ticks.
    static void Second(tsUniverse& u)
    {
        // 20 ticks of 50 ms make 1000 ms. The loop leaves the fake clock alone, so a test that
        // depends on it moves it separately.
        for (int i = 0; i < 20; ++i)
        {
            u.OnTick(50);
        }
    }

    testing_support::FakeClock clock{0};
    RecordingNetwork network;
    std::vector<LogRow> log;
    std::vector<tsUniverseOverrideFrame> handOffs;
    std::vector<std::pair<std::uint32_t, kbObjectWithProperties*>> networkItems;

private:
    std::mutex m_LogMutex;
    std::unique_ptr<tsSettings> m_SavedSettings;
};
} // namespace universetest
