// The maker's RDM replies (0xB0 mode, 0xB1 discovery table, 0xB2 answers) as a node gets them
// for its own kept request: fuzzed flags, port and body. Every reply is read inside the
// datagram, and each RDM device made belongs to a port the node has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/log.h>

#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/WxTest.h"

namespace
{
constexpr std::uint32_t Address = 0x0A000120u;
constexpr int Ports = 4;

// The tests reach the protected m_Rdm by deriving from the node, so the fuzzed node is RDM capable
// without being built as a particular node generation.
class FuzzNode : public tsVEKNode
{
public:
    FuzzNode() { m_Rdm.SetCapable(true); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    // The switch is global and outlives one input. It is put back at the end, so that the next
    // input in the same process starts alike.
    const bool savedEnabled = gRdmEnabled;
    kbPool pool;
    tsNetworkItem::Services() = tsNetworkItemServices();
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    // The stub reports success for whatever the node sends, so requests go the way of sent ones
    // while nothing reaches a network.
    tsVEKNode::NodeServices().send = [](std::span<const std::uint8_t>, std::uint32_t)
    { return true; };
    auto* node = new FuzzNode();
    node->SetIpAddress(Address);
    for (int i = 0; i < Ports; ++i)
    {
        auto port = std::make_unique<tsOutputPortProperty>();
        port->Init(node, "Output", wxString::Format("Port%d", i + 1), 2, 0, true, i);
        port->Rdm().SetMode(1);
        port->Rdm().SetActiveMode(1);
        node->Ports().Add(std::move(port));
    }
    pool.Add(node, false);
    // These three calls bring the node through its first contact and read with the RDM switch
    // still at its saved value. The switch goes on only after them.
    node->RefreshSender(Address, "n", 0, 0);
    node->OnTick(1000);
    node->OnReadComplete();
    gRdmEnabled = true;

    fuzz_input::Input in(data, size);
    while (!in.Empty())
    {
        const std::uint8_t kind = in.Byte();
        // The modulus is one more than the number of ports, giving 0 to 4. Port 4 is one the node
        // lacks, so requests for an unknown port are tried too.
        const int port = in.Byte() % (Ports + 1);
        std::uint8_t code = 0xB0;
        // The matching request goes out before its reply is built, since a reply is read against
        // the request the node has kept. The code follows the same choice.
        if (kind % 3 == 0)
        {
            node->Rdm().SendPortMode(in.Byte() % 5, port);
        }
        else if (kind % 3 == 1)
        {
            code = 0xB1;
            node->Rdm().SendDiscoveryRequest(port);
        }
        else
        {
            code = 0xB2;
            std::vector<std::uint8_t> request(270, 0);
            tsVeknetCodec::WriteHeader(request, 0xB2);
            node->Rdm().SendPacket(request);
        }
        // Only the two top bits survive, as the high byte of the opcode: an input byte of 0xC5
        // gives 0xC000, which with code 0xB1 makes opcode 0xC0B1.
        const auto flags = static_cast<std::uint16_t>((in.Byte() & 0xC0) << 8);
        std::vector<std::uint8_t> packet(tsVeknetCodec::HeaderSize, 0);
        tsVeknetCodec::WriteHeader(packet, static_cast<std::uint16_t>(flags | code));
        const auto body = in.Bytes(in.Length(1536 - tsVeknetCodec::HeaderSize));
        packet.insert(packet.end(), body.begin(), body.end());
        node->HandleReply(packet, Address);
        // The top bit of the kind byte decides whether time passes after the reply, so devices
        // just made may act between two replies or several replies may come in a row.
        if (kind & 0x80)
        {
            const kbObjectWithPropertiesPool& objects = pool.GetObjects();
            // The size is read anew at each step, so the loop stays valid if a tick changes the
            // list.
            for (std::size_t i = 0; i < objects.size(); ++i)
            {
                objects[i]->OnTick(250);
            }
        }
    }
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        if (auto* device = dynamic_cast<tsRdmDevice*>(object))
        {
            if (device->GetNode() != node || device->GetPortNumber() < 0 ||
                device->GetPortNumber() >= Ports)
            {
                // Aborting turns a misplaced device into a crash, which is the way a fuzz target
                // reports a failure.
                std::abort();
            }
        }
    }
    // The pool is emptied while the stub is still in place. The services go back to their defaults
    // only once the node and its devices are gone.
    pool.Clear(false, true);
    gRdmEnabled = savedEnabled;
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    tsNetworkItem::Services() = tsNetworkItemServices();
    return 0;
}
