/*
 * Listens for newer-protocol consoles and delays their entry into the pool. A first packet makes
 * an item that is only held; later packets from the same address leave it unchanged until one
 * arrives after the hold-back time and moves it into the pool. From then on FindConsole returns it
 * and packets update it. Lookup therefore runs in a fixed order: listed items, then held ones,
 * then creation.
 */
#include "TessraObjects/Consoles/tsMA3Socket.h"

#include <cstdio>

#include "Object/kbPool.h"
#include "Protocol/tsConsoleCodec.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"

bool tsMA3Socket::Open(std::span<const std::uint32_t> localAddresses)
{
    if (!Init(tsConsoleCodec::MA3Port, tsConsoleCodec::MA3Port, true, true))
    {
        return false;
    }
    if (!SetMulticastTtl(1))
    {
        std::fputs("MA3 LocalComponent multicast failed\n", stdout);
    }
    std::uint32_t group = 0;
    ParseAddress("236.4.1.0", group);
    for (std::uint32_t address : localAddresses)
    {
        if (address != 0 && address != 0x7F000001u && !JoinGroup(group, address))
        {
            std::fputs("Failed to Subcribe to MA3\n", stdout);
        }
    }
    return true;
}

tsMANetworkItem* tsMA3Socket::FindConsole(std::uint32_t address) const
{
    // The newer list is searched first, so its item wins when both lists hold the address. Both
    // lists contain only tsMANetworkItem objects, which makes the cast below valid.
    for (const auto* list : {&m_Newer, &m_Older})
    {
        for (kbObjectWithProperties* object : *list)
        {
            auto* console = static_cast<tsMANetworkItem*>(object);
            if (console->GetIpAddress() == address)
            {
                return console;
            }
        }
    }
    return nullptr;
}

void tsMA3Socket::HandlePacket(std::span<const std::uint8_t> packet, std::uint32_t consoleAddress)
{
    tsMA3ConsolePacket fields;
    if (tsConsoleCodec::ParseMA3ConsolePacket(packet, fields) != tsConsoleError::None)
    {
        return;
    }
    tsMANetworkItem* item = FindConsole(consoleAddress);
    if (item == nullptr)
    {
        tsMANetworkItem* held = FindHeldConsole(consoleAddress);
        if (held != nullptr)
        {
            // Heard again after the hold-back time: into the pool, listed by its event.
            kbPool* pool = GetPool();
            // The limit is exclusive: an item made at 10000 ms stays held at 15000 and can move at
            // 15001. With no pool, a full one or a refused Add, it stays held and the next packet
            // tries again.
            if (NowMs() - held->GetCreatedAt() > HoldBackMs && !held->IsSettled() &&
                pool != nullptr && tsNetworkItemLookup::HasRoomForNewItem(pool) &&
                pool->Add(held, true))
            {
                // Taken off the held list only after the pool has accepted it, so a refusal never
                // leaves the item without an owner.
                RemoveHeldConsole(held);
                held->SetSettled(true);
                // Called directly as well as through the pool's event, in case that has not
                // arrived; an item already listed is not added twice.
                OnConsoleAdded(held);
            }
            // The packet is dropped even when it promoted the item, which still shows its first
            // packet's values until the next one arrives.
            return;
        }
        item = CreateConsoleItem(packet);
        if (item == nullptr)
        {
            return;
        }
    }
    // An older-protocol item can be found at this address too. It ignores the packet, and its
    // presence also prevents a newer item from being made for the same address.
    if (item->GetGrandMaMode() == tsMANetworkItem::NewerMode)
    {
        item->HandleConsolePacket(packet);
    }
}

tsMA3NetworkItem* tsMA3Socket::CreateConsoleItem(std::span<const std::uint8_t> packet)
{
    // Consoles count against the same bound as the other devices heard on the network.
    if (!tsNetworkItemLookup::HasRoomForNewItem(GetPool()))
    {
        return nullptr;
    }
    tsMA3ConsolePacket fields;
    if (tsConsoleCodec::ParseMA3ConsolePacket(packet, fields) != tsConsoleError::None)
    {
        return nullptr;
    }
    auto* item = new tsMA3NetworkItem();
    item->SetIpAddress(fields.address);
    item->SetIpAddressText(FormatIpAddress(fields.address));
    item->HandleConsolePacket(packet);
    // Replaces the status the handler has just set. HandlePacket then handles the same packet
    // again, which sets Online or ConsoleState and, as the status differs, posts a refresh.
    item->SetStatus(tsNetworkItemStatus::LoadedFromFile);
    // Starts the hold-back time that HandlePacket measures.
    item->SetCreatedAt(NowMs());
    // On success the held list keeps the item; on refusal it is still this method's to delete.
    if (!AddConsoleToList(item))
    {
        delete item;
        return nullptr;
    }
    return item;
}

void tsMA3Socket::OnConsoleAdded(kbObjectWithProperties* object)
{
    if (dynamic_cast<tsMA3NetworkItem*>(object) != nullptr)
    {
        AppendUnlessListed(m_Newer, object);
    }
}

void tsMA3Socket::OnConsoleRemoved(kbObjectWithProperties* object)
{
    // Both lists: an older item left in the second list would dangle once deleted.
    RemoveFrom(m_Newer, object);
    RemoveFrom(m_Older, object);
}

void tsMA3Socket::ClearLists()
{
    m_Newer.clear();
    m_Older.clear();
}

void tsMA3Socket::FillLists(const kbObjectWithPropertiesPool& consoles)
{
    for (kbObjectWithProperties* object : consoles)
    {
        auto* console = dynamic_cast<tsMANetworkItem*>(object);
        if (console == nullptr)
        {
            continue;
        }
        // Sorted by the mode property rather than by class, so an item of the base class is listed
        // too. One with any other mode goes into neither list.
        if (console->GetGrandMaMode() == tsMANetworkItem::NewerMode)
        {
            AppendUnlessListed(m_Newer, object);
        }
        else if (console->GetGrandMaMode() == tsMANetworkItem::OlderMode)
        {
            AppendUnlessListed(m_Older, object);
        }
    }
}
