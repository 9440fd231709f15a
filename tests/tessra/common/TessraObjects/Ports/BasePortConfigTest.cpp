// A read followed by a verify of the same device reply must agree, for every port kind.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BasePortShow.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_base_port_config_test
{

namespace
{
class BasePortConfig : public port_show::PortShow
{
};

struct Case
{
    const char* what;
    int kind;       ///< 0 input port, 1 output port, 2 bidirectional port
    int generation; ///< softpatch generation (the node generation of an input port)
    bool offers;    ///< status LED and redundant backup offered
    int typeByte;   ///< byte 9
    std::size_t length;
    std::function<void(std::vector<std::uint8_t>&)> fill; ///< null: zero-filled
    const char* before = nullptr;                         ///< the port's shortcut before the read
};

std::unique_ptr<tsBasePortProperty> MakePort(const Case& c, kbObjectWithProperties* owner)
{
    std::unique_ptr<tsBasePortProperty> port;
    switch (c.kind)
    {
    case 0:
    {
        auto input = std::make_unique<tsInputPortProperty>();
        input->Init(owner, "Input 1", "Input1", c.generation, 512, 0);
        port = std::move(input);
        break;
    }
    case 1:
    {
        auto output = std::make_unique<tsOutputPortProperty>();
        output->Init(owner, "Output 1", "Port1", c.generation, 0, true, 0);
        port = std::move(output);
        break;
    }
    default:
    {
        auto bidirectional = std::make_unique<tsBidirectionalPortProperty>();
        bidirectional->Init(owner, "Port 1", "Port1", c.generation, 0, true, 0);
        port = std::move(bidirectional);
        break;
    }
    }
    port->m_OfferStatusLed = c.offers;
    port->m_OfferRedundantBackup = c.offers;
    port->m_OfferSerialLed = c.offers;
    port->m_OfferLumora = c.offers;
    return port;
}

/// Universe codes: sACN 5 at 12, Art-Net 3 at 20, Veldcast 2 at 26 and sACN 9 at 156.
void Universes(std::vector<std::uint8_t>& b)
{
    const auto put = [&](std::size_t at, std::uint16_t code)
    {
        if (b.size() >= at + 2)
        {
            b[at] = static_cast<std::uint8_t>(code >> 8);
            b[at + 1] = static_cast<std::uint8_t>(code & 0xFF);
        }
    };
    put(12, 768 + 5);
    put(20, 512 + 3);
    put(26, 255 + 2);
    put(156, 768 + 9);
}
} // namespace

TEST_F(BasePortConfig, AReplyReadBackVerifiesWithoutDifference)
{
    const auto mode = [](int wire)
    {
        return [wire](std::vector<std::uint8_t>& b)
        {
            Universes(b);
            b[11] = static_cast<std::uint8_t>(wire);
        };
    };
    const Case cases[] = {
        // Zero-filled blocks of each kind, as a device that was never set up answers.
        {"output gen 1 (156)", 1, 1, false, 2, 156, nullptr},
        {"output gen 2", 1, 2, false, 2, 164, nullptr},
        {"output gen 3", 1, 3, false, 2, 164, nullptr},
        {"output gen 2, long reply", 1, 2, true, 2, 180, nullptr},
        {"bidirectional disabled", 2, 2, false, 0, 10, nullptr},
        {"bidirectional input", 2, 2, false, 1, 14, nullptr},
        {"bidirectional input gen 3", 2, 3, true, 1, 22, nullptr},
        {"bidirectional input, long reply", 2, 2, true, 1, 180, nullptr},
        {"bidirectional output gen 1", 2, 1, false, 2, 156, nullptr},
        {"bidirectional output gen 2", 2, 2, true, 2, 164, nullptr},
        {"bidirectional output gen 3", 2, 3, true, 2, 164, nullptr},
        {"bidirectional output, long reply", 2, 2, true, 2, 180, nullptr},
        {"bidirectional serial LED", 2, 2, true, 3, 164, nullptr},
        {"bidirectional Lumora", 2, 2, true, 4, 14, nullptr},
        {"input port", 0, 2, false, 0, 14, nullptr},
        {"input port gen 3", 0, 3, true, 0, 22, nullptr},
        {"input port, long reply", 0, 2, true, 0, 180, nullptr},
        // Blocks with universes and modes set.
        {"output gen 2 HTP", 1, 2, true, 2, 164, mode(3)},
        {"output gen 3 softpatch", 1, 3, true, 2, 164, mode(9)},
        {"bidirectional output gen 2 softpatch", 2, 2, true, 2, 164, mode(8)},
        {"bidirectional output gen 3 priority", 2, 3, true, 2, 164, mode(6)},
        {"bidirectional serial LED mode 2", 2, 2, true, 3, 164, mode(2)},
        {"bidirectional input sACN", 2, 3, true, 1, 22, mode(1)},
        {"input port sACN", 0, 3, true, 1, 22, mode(1)},
        // Set-up ports reading a block that turns them into something else.
        {"input port Normal, zero block", 0, 2, false, 1, 14, nullptr, "n,s9"},
        {"input port Normal, block of another direction", 0, 2, false, 0, 14, nullptr, "n,s9"},
        {"input port Backup, output block", 0, 3, false, 2, 164, mode(3), "b,s9"},
        {"output port Priority, zero block", 1, 2, false, 2, 164, nullptr, "p,s1,s2"},
        {"bidirectional output, zero input block", 2, 2, false, 1, 14, nullptr, "o,p,s1,s2"},
        {"bidirectional output, unknown type code", 2, 2, false, 7, 164, nullptr, "o,p,s1,s2"},
        {"bidirectional input, zero output block", 2, 3, true, 2, 164, nullptr, "i,n,s4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<tsBasePortProperty> port = MakePort(c, &m_Node);
        if (c.before != nullptr)
        {
            port->SetFromShortcut(c.before);
            ASSERT_TRUE(port->IsActive());
        }
        std::vector<std::uint8_t> block(c.length, 0);
        block[6] = 0x80;
        block[7] = 0x30;
        if (c.fill)
        {
            c.fill(block);
        }
        block[9] = static_cast<std::uint8_t>(c.typeByte);
        port->ParseConfigReply(block);
        EXPECT_TRUE(port->GetConfigDifferences(block, false)) << port->GetLookupName();
        // And what the port then builds verifies against its own read as well.
        std::vector<std::uint8_t> built(200, 0);
        const int length = port->BuildProgramPacket(0, built);
        EXPECT_GT(length, 0);
        built.resize(static_cast<std::size_t>(std::max(length, 10)));
        EXPECT_TRUE(port->GetConfigDifferences(built, false)) << port->GetLookupName();
    }
}

} // namespace objects_base_port_config_test
