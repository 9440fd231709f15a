#pragma once
// Finding network items in the document pool, device discovery from Art-Net poll replies, and
// the "NetworkItems" section of a show. Each call is handed the pool of the show it works on
// (null: it finds nothing and adds nothing). Everything here runs on the user-interface
// thread: poll replies reach it as posted copies.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class kbObjectWithProperties;
class kbPool;
class tsNetworkItem;
class tsVEKNode;
class wxXmlNode;
class wxString;

class tsNetworkItemLookup
{
public:
    /// Art-Net lets any host announce itself: discovery makes no new item once the pool holds
    /// this many network items.
    static constexpr std::size_t DefaultPollReplyItemLimit = 1000;

    /// The first pooled network item with the address and, unless both halves are 0, the MAC.
    static tsNetworkItem* Find(const kbPool* pool, std::uint32_t address, std::uint32_t macLow,
                               std::uint32_t macHigh);
    /// As Find, but an item that knows no MAC matches any MAC.
    static tsNetworkItem* FindByAddress(const kbPool* pool, std::uint32_t address,
                                        std::uint32_t macLow, std::uint32_t macHigh);
    /// The network items of pool in its order, from the index the lookups share, which follows
    /// the pool (a walk of the pool per datagram grows with every RDM device and fixture);
    /// valid until the pool next changes.
    static const std::vector<tsNetworkItem*>& ItemsOf(const kbPool* pool);

    /// Discovery from one poll reply: refreshes the item that sent it or creates, places and
    /// pools a new one. The reply is read from a copy; a short one is dropped (null result).
    static tsNetworkItem* ProcessArtPollReply(kbPool* pool, std::uint32_t sender,
                                              std::span<const std::uint8_t> reply);
    /// Gives a new item its start position before it joins the pool; empty: none.
    static void SetPlacement(std::function<void(tsNetworkItem*)> place);
    static void SetPollReplyItemLimit(std::size_t limit);
    /// Whether discovery may add one more network item to the pool.
    static bool HasRoomForNewItem(const kbPool* pool);

    /// "Item_Type" of the element's first child element; empty when absent.
    static wxString ReadItemType(wxXmlNode* element);
    /// Builds the items of a "NetworkItems" section: each joins the pool (without notification;
    /// with notification for a partial load, where a device that matches an existing one by
    /// Item Type and ID programs that one instead).
    /// With toWrite given, the merge leaves the writes to the caller (network input may be
    /// suspended: a write sent now would be lost) and lists the devices to write.
    static void LoadNetworkItems(wxXmlNode* section, kbPool& pool, bool partial,
                                 std::vector<tsVEKNode*>* toWrite = nullptr);
    /// Every network item's address of the pool from its "IP Address" text.
    static void UpdateAddressesFromText(const kbPool& pool);
};
