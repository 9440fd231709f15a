#pragma once
// The device side of the maker's protocol socket: keeps the list of known network items in
// step with the pool, finds the device that sent a datagram (switches are told apart by their
// reports' IDs, model tags and port counts), creates switches from their first port report,
// and hands the datagram to the device's request engine. User-interface thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "Object/kbPoolTypeIndex.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsVeknetRouter.h"

class kbPool;
class tsNetworkItem;
class tsVEKNode;

class tsVEKNodeDispatcher : public wxEvtHandler, public tsVeknetRouter
{
public:
    tsVEKNodeDispatcher() = default;
    ~tsVEKNodeDispatcher() override;

    /// Listens to the pool and fills the known list from it.
    void Attach(kbPool* pool);
    void Detach();

    void RoutePacket(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                     std::uint32_t sender) override;

    const std::vector<tsNetworkItem*>& GetKnownItems() const { return m_Known; }
    void OnPoolChanged(wxCommandEvent& event);
    /// A batch about to be deleted (kbEVT_POOL_DELETING) leaves the known items.
    void OnPoolDeleting(wxCommandEvent& event);

    /// Tag and item agree: "SwitchDov" OEM 8, "SwitchPim" OEM 241, "SwitchZelV2" the V2 line of
    /// the gigabit switches, "SwitchZel" a gigabit switch.
    static bool MatchesSwitchTag(const std::string& tag, const tsNetworkItem* item);

    /// Makes the item for a switch's first report from its class name (the factory's by
    /// default; a rig that keeps its switches between runs hands out its own). The item joins
    /// the pool, and is deleted when the pool has no room for it.
    using SwitchMaker = std::function<tsVEKNode*(const wxString& className)>;
    void SetSwitchMaker(SwitchMaker maker) { m_SwitchMaker = std::move(maker); }

private:
    struct Packet
    {
        std::span<const std::uint8_t> bytes;
        std::uint16_t opcode = 0;
        std::uint32_t sender = 0;
        bool isReport = false;
        tsVeknetSwitchReport report;
    };

    void Refill();
    void Forget(kbObjectWithProperties* object);
    tsVEKNode* ResolveSwitchItem(tsVEKNode* item, const Packet& p,
                                 const std::vector<tsNetworkItem*>* candidates);
    tsNetworkItem* FindItemByReply(const Packet& p);
    tsNetworkItem* FindSwitchInPool(const Packet& p);
    void CreateSwitch(const Packet& p);
    void Dispatch(tsNetworkItem* target, const Packet& p);

    kbPool* m_Pool = nullptr;
    std::vector<tsNetworkItem*> m_Known;
    /// The pool's nodes, for the last resort of a reply no known item claims: a walk of the
    /// whole pool per datagram grew with every RDM device and fixture of the show.
    kbPoolTypeIndex<tsVEKNode> m_PooledNodes;
    bool m_PoolUpdate = false;
    SwitchMaker m_SwitchMaker;
};
