/*
 * Listens for older-protocol consoles and keeps one list of their items. Open prepares the socket;
 * after that HandlePacket checks each datagram by type, looks the sender up in the list, makes an
 * item through CreateConsoleItem if there is none, and passes the datagram on to that item, or for
 * a session name to the whole list. The list is fed both by the pool callbacks and directly on
 * creation, so additions go through AppendUnlessListed to keep an item from appearing twice.
 */
#include "TessraObjects/Consoles/tsMA2Socket.h"

#include <cstdio>

#include "Object/kbPool.h"
#include "Protocol/tsConsoleCodec.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "Object/kbObject.h"

bool tsMA2Socket::Open(std::span<const std::uint32_t> localAddresses)
{
    if (!Init(tsConsoleCodec::MA2Port, tsConsoleCodec::MA2Port, true, true))
    {
        return false;
    }
    // A time to live of 1 keeps multicast from being forwarded beyond the local network. Failure
    // here is printed but does not stop the socket from being used.
    if (!SetMulticastTtl(1))
    {
        std::fputs("MA2 LocalComponent multicast failed\n", stdout);
    }
    std::uint32_t group = 0;
    ParseAddress("236.4.0.0", group);
    for (std::uint32_t address : localAddresses)
    {
        if (address != 0 && address != 0x7F000001u && !JoinGroup(group, address))
        {
            std::fputs("Failed to Subcribe to MA2\n", stdout);
        }
    }
    return true;
}

tsMA2NetworkItem* tsMA2Socket::FindConsole(std::uint32_t address) const
{
    for (kbObjectWithProperties* object : m_Consoles)
    {
        // The cast needs no check because OnConsoleAdded, FillLists and CreateConsoleItem put
        // nothing but tsMA2NetworkItem objects in this list.
        auto* console = static_cast<tsMA2NetworkItem*>(object);
        if (console->GetIpAddress() == address)
        {
            return console;
        }
    }
    return nullptr;
}

void tsMA2Socket::HandlePacket(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    std::uint16_t type = 0;
    if (tsConsoleCodec::ParseMA2Type(packet, type) != tsConsoleError::None)
    {
        return;
    }
    // Check the type's own fields before an item is made from the datagram.
    bool complete = false;
    // These three serve only the completeness check; the handlers further down parse the datagram
    // again for themselves.
    tsMA2SessionName name;
    tsMA2ConsolePacket console;
    tsMA2ConsoleStatus status;
    switch (type)
    {
    case tsConsoleCodec::MA2SessionNameType:
        complete = tsConsoleCodec::ParseMA2SessionName(packet, name) == tsConsoleError::None;
        break;
    case tsConsoleCodec::MA2ConsolePacketType:
        complete = tsConsoleCodec::ParseMA2ConsolePacket(packet, console) == tsConsoleError::None;
        break;
    case tsConsoleCodec::MA2ConsoleStatusType:
        complete = tsConsoleCodec::ParseMA2ConsoleStatus(packet, status) == tsConsoleError::None;
        break;
    default:
        break;
    }
    if (!complete)
    {
        return;
    }
    tsMA2NetworkItem* item = FindConsole(sender);
    if (item == nullptr)
    {
        tsMANetworkItem* held = FindHeldConsole(sender);
        // tsMA3Socket does not promote a settled held item, so settling it here keeps a held
        // older-mode entry for this address from joining the pool beside the item made next.
        if (held != nullptr && held->GetGrandMaMode() == tsMANetworkItem::OlderMode && !held->IsSettled())
        {
            held->SetSettled(true);
        }
        item = CreateConsoleItem(packet);
        if (item == nullptr)
        {
            return;
        }
    }
    // A new item's first console packet is handled twice, in CreateConsoleItem and again here. The
    // second pass finds the session number already set, so it posts no second session change.
    switch (type)
    {
    case tsConsoleCodec::MA2SessionNameType:
        ApplySessionName(packet);
        break;
    case tsConsoleCodec::MA2ConsolePacketType:
        item->HandleConsolePacket(packet);
        break;
    case tsConsoleCodec::MA2ConsoleStatusType:
        item->HandleConsoleStatus(packet);
        break;
    default:
        break;
    }
}

tsMA2NetworkItem* tsMA2Socket::CreateConsoleItem(std::span<const std::uint8_t> packet)
{
    // Consoles count against the same bound as the other devices heard on the network.
    if (!tsNetworkItemLookup::HasRoomForNewItem(GetPool()))
    {
        return nullptr;
    }
    std::uint32_t address = 0;
    if (tsConsoleCodec::ParseMA2Address(packet, address) != tsConsoleError::None)
    {
        return nullptr;
    }
    auto* item = new tsMA2NetworkItem();
    item->SetIpAddress(address);
    item->SetIpAddressText(FormatIpAddress(address));
    // This only prints a note; a console whose address starts with 10. still gets its item.
    if (!item->GetIpAddressText().StartsWith("192."))
    {
        DebugPrint("Strange IP: " + item->GetIpAddressText() + "\n");
    }
    item->HandleConsolePacket(packet);
    // Set after the packet has been handled, so this is the status the item enters the pool with,
    // whatever the handler did.
    item->SetStatus(tsNetworkItemStatus::LoadedFromFile);
    item->SetCreatedAt(NowMs());
    // Unlike newer-protocol consoles, there is no hold-back: the item goes straight to the pool
    // and counts as settled at once.
    item->SetSettled(true);
    kbPool* pool = GetPool();
    // Ownership passes to the pool only when Add succeeds. Until then the item belongs to this
    // method, which must delete it on refusal or when no pool is attached.
    if (pool == nullptr || !pool->Add(item, true))
    {
        delete item;
        return nullptr;
    }
    // Also listed when the pool's event did not reach us (added inside a batch update).
    AppendUnlessListed(m_Consoles, item);
    return item;
}

void tsMA2Socket::ApplySessionName(std::span<const std::uint8_t> packet)
{
    tsMA2SessionName session;
    if (tsConsoleCodec::ParseMA2SessionName(packet, session) != tsConsoleError::None)
    {
        return;
    }
    const wxString name = wxString::FromUTF8(session.name);
    for (kbObjectWithProperties* object : m_Consoles)
    {
        // The result can be ignored because an item whose name changed posts its own events.
        static_cast<tsMA2NetworkItem*>(object)->ApplySessionName(session.sessionByte, name);
    }
}

void tsMA2Socket::OnConsoleAdded(kbObjectWithProperties* object)
{
    // The pool can report objects of other kinds; this filter is what the unchecked casts in
    // FindConsole and ApplySessionName depend on.
    if (dynamic_cast<tsMA2NetworkItem*>(object) != nullptr)
    {
        AppendUnlessListed(m_Consoles, object);
    }
}

void tsMA2Socket::OnConsoleRemoved(kbObjectWithProperties* object)
{
    // The list does not own its items, so a removed one must leave it before FindConsole reads it
    // again.
    RemoveFrom(m_Consoles, object);
}

void tsMA2Socket::FillLists(const kbObjectWithPropertiesPool& consoles)
{
    for (kbObjectWithProperties* object : consoles)
    {
        if (dynamic_cast<tsMA2NetworkItem*>(object) != nullptr)
        {
            AppendUnlessListed(m_Consoles, object);
        }
    }
}
