#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"

#include <algorithm>
#include <array>
#include <memory>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "Object/kbLoadNotes.h"
#include "Object/kbPeerText.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMANetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "Protocol/tsNetworkItemPollReply.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "platform/Cp1252.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

namespace
{
std::function<void(tsNetworkItem*)>& Placement()
{
    static std::function<void(tsNetworkItem*)> place;
    return place;
}
const platform::HookSlot kPlacementSlot("tsNetworkItemLookup::Placement",
                                        [] { return bool(Placement()); });

std::size_t& ItemLimit()
{
    static std::size_t limit = tsNetworkItemLookup::DefaultPollReplyItemLimit;
    return limit;
}

const wxXmlNode* ChildNamed(const wxXmlNode* parent, const wxString& name)
{
    for (const wxXmlNode* child = parent != nullptr ? parent->GetChildren() : nullptr;
         child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            return child;
        }
    }
    return nullptr;
}

// The port elements of an item's "Port" section.
std::vector<wxString> PortNames(const wxXmlNode* item)
{
    std::vector<wxString> names;
    if (const wxXmlNode* section = ChildNamed(item, "Port"))
    {
        for (const wxXmlNode* port = section->GetChildren(); port != nullptr;
             port = port->GetNext())
        {
            if (port->GetType() == wxXML_ELEMENT_NODE)
            {
                names.push_back(port->GetName());
            }
        }
    }
    return names;
}

// What the load of one item did not keep: a port its model lacks, an address that is not
// one. Told in the load notes, since the next save would lose it unseen.
void NoteWhatTheLoadChanged(tsNetworkItem* item, const wxXmlNode* element)
{
    // An address that is none is no address at all: read as another one, the program would
    // send to a device nobody named.
    const wxString address = item->GetIpAddressText();
    if (!address.empty() && address != "-" && !IsIpv4Text(address))
    {
        item->SetIpAddressText("-");
        kbLoadNotes::Add(item, wxString::Format(_("IP Address \"%s\" is no IPv4 address; it is "
                                                  "not read."),
                                                address));
    }
    // The V2 switches' mask and gateway and a console's second address are texts of their
    // own, sent or shown as they are: kept, and said.
    for (const char* label : {"Subnet Mask", "Gateway", "Ethercon 2 IP"})
    {
        const kbProperty* property = item->FindPropertyByLabel(wxGetTranslation(label));
        const wxString text = property != nullptr ? property->GetValueText(0) : wxString();
        if (!text.empty() && !IsIpv4Text(text))
        {
            kbLoadNotes::Add(item, wxString::Format(_("%s \"%s\" is no IPv4 address; it is kept "
                                                      "as the show has it."),
                                                    wxGetTranslation(label), text));
        }
    }
    if (!kbLoadNotes::Active())
    {
        return;
    }
    const std::vector<wxString> asked = PortNames(element);
    if (asked.empty())
    {
        return;
    }
    // What the item writes back is what it kept.
    wxXmlNode scratch(wxXML_ELEMENT_NODE, "NetworkItems");
    item->SaveToXml(&scratch);
    const std::vector<wxString> kept = PortNames(scratch.GetChildren());
    for (const wxString& name : asked)
    {
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
        {
            kbLoadNotes::Add(item, wxString::Format(_("port %s is no port of this model; its "
                                                      "settings were dropped."),
                                                    name));
        }
    }
}

// Every universe looks up its unknown senders once a second: a cast over the whole pool for
// each would cost more than all the DMX received.
kbPoolTypeIndex<tsNetworkItem>& ItemIndex()
{
    static kbPoolTypeIndex<tsNetworkItem> index;
    return index;
}

// A copy, as callers may change the pool while they walk it.
std::vector<tsNetworkItem*> PooledItems(const kbPool* pool)
{
    ItemIndex().SetPool(pool);
    return ItemIndex().Get();
}

// The index itself, for walks that change nothing: a lookup per received answer would
// otherwise copy the list each time.
const std::vector<tsNetworkItem*>& IndexedItems(const kbPool* pool)
{
    ItemIndex().SetPool(pool);
    return ItemIndex().Get();
}

wxString NameText(const std::string& raw)
{
    // Names are read as UTF-8; a device that sends its code page gets it converted. Control
    // characters are shown escaped either way.
    const wxString text = wxString::FromUTF8(raw.data(), raw.size());
    if (text.empty() && !raw.empty())
    {
        return kbEscapePeerText(wxString::FromUTF8(platform::Cp1252ToUtf8(raw)));
    }
    return kbEscapePeerText(text);
}

bool AddNew(kbPool* pool, tsNetworkItem* item)
{
    if (Placement())
    {
        Placement()(item);
    }
    if (pool == nullptr || !pool->Add(item, true))
    {
        delete item;
        return false;
    }
    return true;
}

bool RoomForAnother(const kbPool* pool)
{
    return PooledItems(pool).size() < ItemLimit();
}
} // namespace

bool tsNetworkItemLookup::HasRoomForNewItem(const kbPool* pool)
{
    return RoomForAnother(pool);
}

void tsNetworkItemLookup::SetPlacement(std::function<void(tsNetworkItem*)> place)
{
    Placement() = std::move(place);
}

void tsNetworkItemLookup::SetPollReplyItemLimit(std::size_t limit)
{
    ItemLimit() = limit;
}

const std::vector<tsNetworkItem*>& tsNetworkItemLookup::ItemsOf(const kbPool* pool)
{
    ItemIndex().SetPool(pool);
    return ItemIndex().Get();
}

tsNetworkItem* tsNetworkItemLookup::Find(const kbPool* pool, std::uint32_t address,
                                         std::uint32_t macLow, std::uint32_t macHigh)
{
    const bool anyMac = macLow == 0 && macHigh == 0;
    for (tsNetworkItem* item : IndexedItems(pool))
    {
        if (item->GetIpAddress() == address &&
            (anyMac || (item->GetMacLow() == macLow && item->GetMacHigh() == macHigh)))
        {
            return item;
        }
    }
    return nullptr;
}

tsNetworkItem* tsNetworkItemLookup::FindByAddress(const kbPool* pool, std::uint32_t address,
                                                  std::uint32_t macLow, std::uint32_t macHigh)
{
    const bool anyMac = macLow == 0 && macHigh == 0;
    for (tsNetworkItem* item : IndexedItems(pool))
    {
        const bool itemKnowsNoMac = item->GetMacLow() == 0 && item->GetMacHigh() == 0;
        if (item->GetIpAddress() == address &&
            (anyMac || itemKnowsNoMac ||
             (item->GetMacLow() == macLow && item->GetMacHigh() == macHigh)))
        {
            return item;
        }
    }
    return nullptr;
}

tsNetworkItem* tsNetworkItemLookup::ProcessArtPollReply(kbPool* pool, std::uint32_t sender,
                                                        std::span<const std::uint8_t> reply)
{
    tsNetworkItemPollReply r;
    if (!tsNetworkItemPollReply::Parse(reply, r))
    {
        return nullptr;
    }
    if (r.bindIndex > tsNetworkItemPollReply::MaxShownBindIndex)
    {
        // A bound device's further ports: RDM reaches them through the root's item, and the
        // reply shows nothing of its own.
        tsNetworkItem* root = FindByAddress(pool, sender, r.macLow, r.macHigh);
        if (root != nullptr && !root->IsVEKNode())
        {
            root->FollowRdmPorts(r.bindIndex, r.RdmPortAddresses());
        }
        return root;
    }
    const wxString shortName = NameText(r.shortName);
    const wxString longName = NameText(r.longName);
    const long deviceId = tsNetworkItemPollReply::DeviceId(r.longName);

    if (tsNetworkItemPollReply::HasBrandToken(r.longName) && deviceId != -1)
    {
        tsNetworkItem* match = nullptr;
        for (tsNetworkItem* item : PooledItems(pool))
        {
            if (deviceId != 0)
            {
                if (static_cast<long>(item->GetId()) == deviceId && item->GetOemCode() == r.oemCode)
                {
                    match = item;
                    break;
                }
            }
            else if (item->GetIpAddress() == sender &&
                     ((item->GetMacLow() == 0 && item->GetMacHigh() == 0) ||
                      (item->GetMacLow() == r.macLow && item->GetMacHigh() == r.macHigh)))
            {
                match = item;
                break;
            }
        }
        if (match == nullptr)
        {
            if (!RoomForAnother(pool))
            {
                return nullptr;
            }
            tsNetworkItem* created = tsNetworkItemFactory::CreateFromOemCode(r.oemCode, longName);
            if (created == nullptr)
            {
                return nullptr; // OEM code 159: nothing is made, nothing refreshed
            }
            created->SetId(static_cast<unsigned>(std::max(deviceId, 0L)));
            created->SetName(shortName);
            created->SetIpAddressText(FormatIpAddress(sender));
            created->SetMac(r.macLow, r.macHigh);
            created->SetIpAddress(sender);
            created->SetOemCode(r.oemCode);
            created->SetStatus(tsNetworkItemStatus::Offline);
            if (!AddNew(pool, created))
            {
                return nullptr;
            }
            match = created;
        }
        match->OnArtPollReply(reply);
        match->RefreshSender(sender, shortName, r.macLow, r.macHigh);
        if (auto* node = dynamic_cast<tsVEKNode*>(match))
        {
            node->TakeOver().Sync();
        }
        return match;
    }

    // The port addresses of every reply: a node patched after it was found moves its ports.
    // Only the root's reply of a node with more ports than one reply carries speaks for it.
    std::array<int, 4> outputs{};
    std::array<int, 4> inputs{};
    const int base = ((r.netSwitch & 0x7F) << 8) | ((r.subSwitch & 0x0F) << 4);
    for (std::size_t k = 0; k < 4; ++k)
    {
        outputs[k] = base | (r.swOut[k] & 0x0F);
        inputs[k] = base | (r.swIn[k] & 0x0F);
    }
    tsNetworkItem* item = FindByAddress(pool, sender, r.macLow, r.macHigh);
    if (item != nullptr)
    {
        if (!item->IsVEKNode())
        {
            if (r.bindIndex <= 1)
            {
                item->FollowPortAddresses(outputs, inputs);
            }
            item->FollowRdmPorts(r.bindIndex, r.RdmPortAddresses());
        }
        for (const auto& entry : item->GetSenders())
        {
            if (entry->name == shortName)
            {
                entry->countdown = tsNetworkItemSender::FreshCountdown;
                return item;
            }
        }
    }
    else
    {
        if (!RoomForAnother(pool))
        {
            return nullptr;
        }
        item = new tsNetworkItem();
        item->SetName(shortName);
        item->SetIpAddressText(FormatIpAddress(sender));
        item->SetMac(r.macLow, r.macHigh);
        item->SetIpAddress(sender);
        item->SetStatus(tsNetworkItemStatus::Offline);
        for (int i = 0; i < 4; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            item->SetOutputPortAddress(i, outputs[k]);
            item->SetInputPortAddress(i, inputs[k]);
        }
        if (!AddNew(pool, item))
        {
            return nullptr;
        }
        item->FollowRdmPorts(r.bindIndex, r.RdmPortAddresses());
    }
    // A new name from the same device is a second sender entry (the name shows both).
    if (item->AppendSender(sender, shortName, r.macLow, r.macHigh))
    {
        item->RebuildNameFromSenders();
    }
    return item;
}

wxString tsNetworkItemLookup::ReadItemType(wxXmlNode* element)
{
    wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr;
    while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE)
    {
        child = child->GetNext();
    }
    return child != nullptr ? child->GetAttribute("Item_Type", wxString()) : wxString();
}

void tsNetworkItemLookup::LoadNetworkItems(wxXmlNode* section, kbPool& pool, bool partial,
                                           std::vector<tsVEKNode*>* toWrite)
{
    if (section == nullptr)
    {
        return;
    }
    // From the kind index: a filter of the whole pool here read every universe of a large
    // show at each load, network items or not.
    const kbObjectWithPropertiesPool& items = pool.GetObjectsOfKind("Network Item");
    std::vector<kbObjectWithProperties*> existing(items.begin(), items.end());
    for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("NetworkItem"))
        {
            continue;
        }
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        tsVEKNode* node = tsNetworkItemFactory::CreateFromTypeString(ReadItemType(child));
        tsNetworkItem* item = node;
        if (item == nullptr)
        {
            // Consoles keep their own kind, so they stay out of the network item list.
            item = CreateConsoleItemFromXml(child);
        }
        if (item == nullptr)
        {
            item = new tsNetworkItem();
        }
        unsigned classGeneration = 0;
        if (node != nullptr)
        {
            classGeneration = node->GetValueText("Node_InformationNode Generation").empty()
                                  ? 0u
                                  : static_cast<unsigned>(wxAtoi(
                                        node->GetValueText("Node_InformationNode Generation")));
        }
        item->LoadFromXml(child);
        item->SetStatus(tsNetworkItemStatus::LoadedFromFile);
        NoteWhatTheLoadChanged(item, child);
        if (node != nullptr && classGeneration != 0)
        {
            const int loaded = wxAtoi(node->GetValueText("Node_InformationNode Generation"));
            if (loaded == 0)
            {
                if (auto* p = dynamic_cast<kbUIntProperty*>(
                        node->FindProperty("Node_InformationNode Generation")))
                {
                    p->SetValue(classGeneration);
                }
            }
            else if (static_cast<unsigned>(loaded) != classGeneration)
            {
                for (tsBasePortProperty* port : node->Ports().List())
                {
                    port->SetSoftpatchGeneration(loaded);
                }
            }
        }
        if (!partial)
        {
            // Made by the load: no copy of it to search the pool for.
            if (!pool.Add(item, false, true))
            {
                delete item;
            }
            continue;
        }
        // Only a model of the maker can take a template.
        tsVEKNode* counterpart = nullptr;
        for (kbObjectWithProperties* object : existing)
        {
            auto* other = node != nullptr ? dynamic_cast<tsVEKNode*>(object) : nullptr;
            if (other != nullptr && other->GetItemType() == item->GetItemType() &&
                other->GetId() == item->GetId())
            {
                counterpart = other;
                break;
            }
        }
        if (counterpart != nullptr)
        {
            // The loaded settings reach the device that is there as a template (settings
            // only: its address and identity stay), then the device itself.
            counterpart->Model().RemoveSlaveUnits();
            wxXmlDocument settings;
            tsVEKNodeTemplate(*node).Write(settings, false);
            tsVEKNodeTemplate(*counterpart).Read(settings, false);
            if (toWrite != nullptr)
            {
                if (std::find(toWrite->begin(), toWrite->end(), counterpart) == toWrite->end())
                {
                    toWrite->push_back(counterpart);
                }
            }
            else
            {
                counterpart->StartWriteConfig(true);
            }
            delete item;
        }
        else if (!pool.Add(item, true))
        {
            delete item;
        }
    }
    UpdateAddressesFromText(pool);
}

void tsNetworkItemLookup::UpdateAddressesFromText(const kbPool& pool)
{
    for (tsNetworkItem* item : ItemsOf(&pool))
    {
        item->SetIpAddress(ParseIpAddress(item->GetIpAddressText()));
        if (auto* node = dynamic_cast<tsVEKNode*>(item))
        {
            node->TakeOver().Sync();
        }
    }
}
