#pragma once
// Devices with real output ports for the read, verify and program tests, a scripted set of
// device windows, and helpers that answer a device's requests.
#include <memory>
#include <string>
#include <vector>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "NodeEngineTestSupport.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

namespace node_program_test
{
/// Adds n ports "Port 1" ... (output ports unless told) to the device's "Port" category.
template <class Base, class PortKind = tsOutputPortProperty> class PortedNode : public Base
{
public:
    explicit PortedNode(int ports = 2)
    {
        this->SetItemType("VEK Tessra nodetolva");
        for (int i = 0; i < ports; ++i)
        {
            auto port = std::make_unique<PortKind>();
            port->Init(this, wxString::Format("Port %d", i + 1), wxString(),
                       static_cast<int>(this->m_NodeGeneration.GetValue()), 0x200, true, i);
            this->AddProperty(port.get());
            m_Owned.push_back(std::move(port));
        }
        // A model setting that is neither global nor a port.
        m_SpecialCategory.Init(this, "Special");
        this->AddProperty(&m_SpecialCategory);
        m_Special.Init(this, "Test Mode", wxString(), 0x200, false);
        this->AddProperty(&m_Special);
    }
    PortKind& Port(int i) { return *m_Owned.at(static_cast<std::size_t>(i)); }
    kbBoolProperty& LockProperty() { return this->m_Lock; }
    kbEnumProperty& BacklightProperty() { return this->m_Backlight; }
    void SetGeneration(unsigned g) { this->m_NodeGeneration.SetValue(g); }
    unsigned Generation() const { return this->m_NodeGeneration.GetValue(); }
    // Test access to the protected reply handlers is through HandleReply.

private:
    std::vector<std::unique_ptr<PortKind>> m_Owned;
    kbCategoryProperty m_SpecialCategory;
    kbBoolProperty m_Special;
};
using NodeV2 = PortedNode<tsVEKNodeV2>;
using NodeV3 = PortedNode<tsVEKNodeV3>;
using BidirectionalNodeV2 = PortedNode<tsVEKNodeV2, tsBidirectionalPortProperty>;

/// Records what the devices asked and answers nothing by itself.
class ScriptedNodeDialogs : public tsVEKNodeDialogs
{
public:
    struct Shown
    {
        tsVEKNode* node;
        int window;
        wxString title;
        wxString text;
        wxArrayString differences;
    };
    void AskProgramming(tsVEKNode& node, const wxString& title, const wxString& message,
                        const wxArrayString& differences) override
    {
        shown.push_back({&node, Programming, title, message, differences});
    }
    void AskPassword(tsVEKNode& node, const wxString& caption, const wxString& prompt) override
    {
        shown.push_back({&node, PasswordPrompt, caption, prompt, {}});
    }
    void ShowMessage(tsVEKNode& node, const wxString& caption, const wxString& text) override
    {
        shown.push_back({&node, Message, caption, text, {}});
    }
    void CloseProgramming(tsVEKNode& node) override { closed.push_back(&node); }
    std::vector<Shown> shown;
    /// The devices whose question was closed by a write.
    std::vector<tsVEKNode*> closed;
};

class NodeProgramTestBase : public node_engine_test::NodeEngineTestBase
{
protected:
    void SetUp() override
    {
        NodeEngineTestBase::SetUp();
        tsVEKNode::NodeServices().dialogs = &dialogs;
        localAddresses = {network_item_test::Ip(10, 0, 0, 1)};
        localMasks = {0xFF000000u};
    }
    /// A device online at 10.0.0.9.
    template <class T> T& Online(T& node)
    {
        node.SetIpAddress(network_item_test::Ip(10, 0, 0, 9));
        node.SetStatus(tsNetworkItemStatus::Online);
        return node;
    }
    /// Code byte (low byte of the opcode) of the i-th request sent.
    int CodeOf(std::size_t i) const { return i < sent.size() ? sent[i].bytes[7] : -1; }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& s : sent)
        {
            codes.push_back(s.bytes[7]);
        }
        return codes;
    }
    static void Answer(tsVEKNode& node, std::uint16_t opcode, std::size_t size = 16)
    {
        node.HandleReply(Reply(opcode, size), network_item_test::Ip(10, 0, 0, 9));
    }
    static void Answer(tsVEKNode& node, const std::vector<std::uint8_t>& reply)
    {
        node.HandleReply(reply, network_item_test::Ip(10, 0, 0, 9));
    }
    /// A port block reply (0x8031) for a port: output, mode code, primary universe code.
    static std::vector<std::uint8_t> PortReply(int port, int modeCode, std::uint16_t universe = 0)
    {
        auto p = Reply(0x8031, 164);
        p[8] = static_cast<std::uint8_t>(port);
        p[9] = 2;
        p[10] = 1;
        p[11] = static_cast<std::uint8_t>(modeCode);
        p[12] = static_cast<std::uint8_t>(universe >> 8);
        p[13] = static_cast<std::uint8_t>(universe);
        return p;
    }
    /// A configuration reply (0x8021) of 222 bytes.
    static std::vector<std::uint8_t> ConfigReply(const std::string& name, std::uint8_t flags,
                                                 std::uint8_t lock, std::uint8_t backlight,
                                                 const std::string& version = "")
    {
        auto p = Reply(0x8021, 222);
        std::copy(name.begin(), name.end(), p.begin() + 8);
        p[25] = flags;
        p[34] = lock;
        p[35] = backlight;
        std::copy(version.begin(), version.end(), p.begin() + 36);
        return p;
    }

    ScriptedNodeDialogs dialogs;
};
} // namespace node_program_test
