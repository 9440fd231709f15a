/*
 * Finds the device in the show that an incoming datagram belongs to and hands it over; a report
 * from a switch that nobody matches can create one. Attach must come first: it fills m_Known from
 * the pool, and the pool's events keep that list in step. RoutePacket gathers candidates from
 * m_Known by address, ID and tag, narrows them to one target, then falls back to wider searches
 * before Dispatch or CreateSwitch. The listed pointers are not owned, so each one has to leave
 * m_Known before its object is deleted.
 */
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"

#include <algorithm>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Object/kbPeerText.h"

namespace
{
// The model text takes bytes 26 to 40, at most 15 characters.
constexpr std::size_t TagOffset = 26;
constexpr std::size_t TagEnd = 41;

// Null and items that are not tsVEKNode count as the plain Node family, so the switch tests below
// are false for them and callers may cast after IsV2.
tsVEKNodeFamily FamilyOf(const tsNetworkItem* item)
{
    const auto* node = dynamic_cast<const tsVEKNode*>(item);
    return node != nullptr ? node->Model().Family() : tsVEKNodeFamily::Node;
}

bool IsV2(const tsNetworkItem* item)
{
    return FamilyOf(item) == tsVEKNodeFamily::SwitchV2;
}

bool IsV3(const tsNetworkItem* item)
{
    return FamilyOf(item) == tsVEKNodeFamily::SwitchV3;
}

int ReportedPorts(const tsNetworkItem* item)
{
    const auto* node = dynamic_cast<const tsVEKNode*>(item);
    return node != nullptr ? node->Ports().ReportedCount() : 0;
}

// Ends at the first zero byte, at the end of the field or at the end of the packet, whichever
// comes first. A packet of 30 bytes gives at most bytes 26 to 29, and one of 26 or fewer gives an
// empty text.
std::string TextAt26(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() <= TagOffset)
    {
        return {};
    }
    const auto field = bytes.subspan(TagOffset, std::min(bytes.size(), TagEnd) - TagOffset);
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), nul);
}
} // namespace

tsVEKNodeDispatcher::~tsVEKNodeDispatcher()
{
    // The pool must not keep a reference to a dispatcher that is gone.
    Detach();
}

// Detaching first keeps a second Attach from binding the handlers twice or staying registered with
// the old pool. A null pool leaves the dispatcher detached with an empty list.
void tsVEKNodeDispatcher::Attach(kbPool* pool)
{
    Detach();
    m_Pool = pool;
    m_PooledNodes.SetPool(pool);
    if (m_Pool != nullptr)
    {
        Bind(kbEVT_POOL_CHANGED, &tsVEKNodeDispatcher::OnPoolChanged, this);
        Bind(kbEVT_POOL_DELETING, &tsVEKNodeDispatcher::OnPoolDeleting, this);
        m_Pool->AddReference(this);
    }
    Refill();
}

void tsVEKNodeDispatcher::Detach()
{
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
        Unbind(kbEVT_POOL_CHANGED, &tsVEKNodeDispatcher::OnPoolChanged, this);
        Unbind(kbEVT_POOL_DELETING, &tsVEKNodeDispatcher::OnPoolDeleting, this);
    }
    m_Pool = nullptr;
    m_PooledNodes.SetPool(nullptr);
    m_Known.clear();
}

void tsVEKNodeDispatcher::Refill()
{
    m_Known.clear();
    if (m_Pool == nullptr)
    {
        return;
    }
    // The pool's objects of the kind "Network Item", from its kind index: a bulk change's end
    // does not read every object's text again.
    for (kbObjectWithProperties* object : m_Pool->GetObjectsOfKind("Network Item"))
    {
        if (auto* item = dynamic_cast<tsNetworkItem*>(object))
        {
            m_Known.push_back(item);
        }
    }
}

void tsVEKNodeDispatcher::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
        // During a bulk update additions are skipped, since Refill at its end collects them all at
        // once.
        if (!m_PoolUpdate)
        {
            // The search for duplicates is needed because FindSwitchInPool may already have listed
            // the node.
            if (auto* item = dynamic_cast<tsNetworkItem*>(object);
                item != nullptr && std::find(m_Known.begin(), m_Known.end(), item) == m_Known.end())
            {
                m_Known.push_back(item);
            }
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        // At once, inside a bulk update too: the object may be deleted before its end.
        Forget(object);
        break;
    case kbPOOL_CLEARED:
        m_Known.clear();
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_PoolUpdate = true;
        break;
    case kbPOOL_END_UPDATE:
        m_PoolUpdate = false;
        Refill();
        break;
    default:
        break;
    }
    // Lets other handlers of the same event see it too.
    event.Skip();
}

void tsVEKNodeDispatcher::OnPoolDeleting(wxCommandEvent& event)
{
    for (kbObjectWithProperties* object : kbDeletingObjects(event))
    {
        Forget(object);
    }
}

// The cast needs a living object, so this must run from the removal or deletion notice and not
// after it.
void tsVEKNodeDispatcher::Forget(kbObjectWithProperties* object)
{
    // Alive still: the notices come before the deletion.
    if (auto* item = dynamic_cast<tsNetworkItem*>(object))
    {
        std::erase(m_Known, item);
    }
}

// Two tags are matched by OEM code (8 and 241) and two by family. Any other tag, "SwitchTamo"
// among them, matches nothing here, so such a switch is found by its address instead.
bool tsVEKNodeDispatcher::MatchesSwitchTag(const std::string& tag, const tsNetworkItem* item)
{
    if (item == nullptr)
    {
        return false;
    }
    return (tag == "SwitchDov" && item->GetOemCode() == 8) ||
           (tag == "SwitchPim" && item->GetOemCode() == 241) ||
           (tag == "SwitchZelV2" && FamilyOf(item) == tsVEKNodeFamily::SwitchZelV2) ||
           (tag == "SwitchZel" && IsV3(item));
}

// Picks at most one target. Reports are matched by ID as well as by address, other packets by
// address alone, because they carry no ID that is read here.
void tsVEKNodeDispatcher::RoutePacket(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                                      std::uint32_t sender)
{
    Packet p;
    p.bytes = packet;
    p.opcode = opcode;
    p.sender = sender;
    p.isReport = opcode == tsVeknetCodec::OpSwitchReport;
    if (p.isReport && tsVeknetCodec::ParseSwitchReport(packet, p.report) != tsVeknetError::None)
    {
        return; // too short for the fields a report must carry
    }
    const std::uint32_t reportId = p.isReport ? p.report.reportId : 0;
    const std::string& tag = p.report.tag;

    std::vector<tsNetworkItem*> candidates;
    for (tsNetworkItem* item : m_Known)
    {
        const std::uint32_t address = item->GetIpAddress();
        const bool sameId = item->GetId() == reportId;
        bool add = false;
        // An item without an address yet can be found by its ID and tag, so a report reaches it
        // before its address is known.
        if (address == 0 && sameId && MatchesSwitchTag(tag, item))
        {
            add = true;
        }
        else if (address == sender && !p.isReport)
        {
            add = true;
        }
        else if (address == sender && p.isReport && sameId)
        {
            // Several items may share one address, so a report must name the item's ID as well.
            add = true;
        }
        else if (address != sender && p.isReport && reportId != 0 && sameId && tag != "SwitchDov" &&
                 tag != "SwitchTamo")
        {
            if (tag == "SwitchZel" && IsV3(item))
            {
                // "SwitchZel" covers models of different size, so the port count must agree too: a
                // report with ID 7 and 10 ports passes over an item with ID 7 that has 18.
                add = p.report.portCount == ReportedPorts(item);
            }
            else
            {
                add = MatchesSwitchTag(tag, item);
            }
        }
        if (add)
        {
            candidates.push_back(item);
        }
    }

    tsNetworkItem* target = nullptr;
    if (candidates.size() == 1)
    {
        tsNetworkItem* only = candidates.front();
        // A single candidate is taken even when it is offline. Only a V2 item has to be resolved
        // first, and a null result leads on to the fallback searches below.
        target =
            IsV2(only) ? ResolveSwitchItem(static_cast<tsVEKNode*>(only), p, &candidates) : only;
    }
    else
    {
        // With several candidates the first usable one in the order of m_Known wins. Items other
        // than V2 must be online or of the named switch type to be chosen.
        for (tsNetworkItem* candidate : candidates)
        {
            if (IsV2(candidate))
            {
                if (tsVEKNode* resolved =
                        ResolveSwitchItem(static_cast<tsVEKNode*>(candidate), p, &candidates))
                {
                    target = resolved;
                    break;
                }
            }
            else if (candidate->GetStatus() == tsNetworkItemStatus::Online ||
                     candidate->GetItemType().Contains("VEK Tessra switchmarl Dov"))
            {
                target = candidate;
                break;
            }
        }
    }
    if (target == nullptr)
    {
        // A poll gets no wider search: when no candidate took it, it is dropped.
        if (opcode != tsVeknetCodec::OpPoll)
        {
            target = FindItemByReply(p);
            if (target == nullptr)
            {
                target = FindSwitchInPool(p);
            }
        }
        if (target == nullptr)
        {
            // Only reports carry the tag and port count needed to create an item. The new switch
            // takes its data from the report inside CreateSwitch, so this packet is not dispatched
            // again.
            if (p.isReport)
            {
                CreateSwitch(p);
            }
            return;
        }
    }
    Dispatch(target, p);
}

// Works in three ways: by ID for a report with one, by address and item type for a report with ID
// 0, and by the senders' countdowns for other packets. The result may be another item than the one
// passed in; null means that nothing fits.
tsVEKNode* tsVEKNodeDispatcher::ResolveSwitchItem(tsVEKNode* item, const Packet& p,
                                                  const std::vector<tsNetworkItem*>* candidates)
{
    if (p.isReport && p.report.reportId != 0)
    {
        if (item->GetId() != p.report.reportId)
        {
            // The ID outweighs the item passed in: another V2 item with the reported ID takes the
            // packet.
            for (tsNetworkItem* known : m_Known)
            {
                if (IsV2(known) && known->GetId() == p.report.reportId)
                {
                    return static_cast<tsVEKNode*>(known);
                }
            }
            return nullptr;
        }
        if (IsV3(item))
        {
            return p.report.tag == "SwitchZel" &&
                           p.report.portCount == item->Ports().ReportedCount()
                       ? item
                       : nullptr;
        }
        return item;
    }
    if (p.isReport)
    {
        // With ID 0 only items that have no ID either can match, and the sender's address and the
        // item type must tell them apart.
        for (tsNetworkItem* known : m_Known)
        {
            if (IsV2(known) && known->GetId() == 0 && known->GetIpAddress() == p.sender &&
                known->GetItemType() == item->GetItemType())
            {
                return static_cast<tsVEKNode*>(known);
            }
        }
        return nullptr;
    }
    // FindSwitchInPool passes no candidates, so a packet that is not a report cannot be resolved
    // from there.
    if (candidates == nullptr)
    {
        return nullptr;
    }
    tsVEKNode* best = nullptr;
    int bestCountdown = 0;
    // Takes the V2 candidate whose first sender has the highest countdown: of 3000 and 5000 the
    // second wins, and on a tie the earlier one stays. Candidates without a sender are passed
    // over, so the result is null when none has one.
    for (tsNetworkItem* candidate : *candidates)
    {
        const tsNetworkItemSender* first = candidate->GetFirstSender();
        if (IsV2(candidate) && first != nullptr &&
            (best == nullptr || first->countdown > bestCountdown))
        {
            best = static_cast<tsVEKNode*>(candidate);
            bestCountdown = first->countdown;
        }
    }
    return best;
}

// Address, item type and ID must all agree. A packet that is not a report counts as ID 0 and so
// finds only items without an ID.
tsNetworkItem* tsVEKNodeDispatcher::FindItemByReply(const Packet& p)
{
    const std::uint32_t reportId = p.isReport ? p.report.reportId : 0;
    // The model text at offset 26; in a report that is its tag.
    const wxString text = wxString::FromUTF8(TextAt26(p.bytes));
    for (tsNetworkItem* item : m_Known)
    {
        if (item->GetIpAddress() == p.sender && item->GetItemType() == text &&
            item->GetId() == reportId)
        {
            return item;
        }
    }
    return nullptr;
}

// Searches the pool's nodes instead of m_Known, which may lag behind during a bulk update. A
// SwitchDov node needs only the sender's address, while V2 and V3 nodes go through
// ResolveSwitchItem.
tsNetworkItem* tsVEKNodeDispatcher::FindSwitchInPool(const Packet& p)
{
    if (m_Pool == nullptr)
    {
        return nullptr;
    }
    for (tsVEKNode* node : m_PooledNodes.Get())
    {
        if (node->Model().Family() == tsVEKNodeFamily::SwitchDov &&
            node->GetIpAddress() == p.sender)
        {
            if (std::find(m_Known.begin(), m_Known.end(), node) == m_Known.end())
            {
                m_Known.push_back(node);
            }
            return node;
        }
        if (IsV2(node) || IsV3(node))
        {
            if (tsVEKNode* resolved = ResolveSwitchItem(node, p, nullptr))
            {
                return resolved;
            }
        }
    }
    return nullptr;
}

// The class follows from the tag and, for the two Zel tags, the port count. "SwitchZelV2" with 0
// ports is created as the 18-port class; a pair not listed, such as "SwitchZel" with 12 ports,
// creates nothing.
void tsVEKNodeDispatcher::CreateSwitch(const Packet& p)
{
    const std::string& tag = p.report.tag;
    const int ports = p.report.portCount;
    wxString className;
    if (tag == "SwitchDov")
    {
        className = "tsVEKSwitchDov";
    }
    else if (tag == "SwitchPim")
    {
        className = "tsVEKSwitchPim";
    }
    else if (tag == "SwitchTamo")
    {
        className = "tsVEKSwitchTamo";
    }
    else if (tag == "SwitchZelV2" && ports == 10)
    {
        className = "tsVEKSwitchAsterZelV2";
    }
    else if (tag == "SwitchZelV2" && (ports == 18 || ports == 0))
    {
        className = "tsVEKSwitchBrynZelV2";
    }
    else if (tag == "SwitchZel" && ports == 8)
    {
        className = "tsVEKSwitchZelCove";
    }
    else if (tag == "SwitchZel" && ports == 10)
    {
        className = "tsVEKSwitchAsterZel";
    }
    else if (tag == "SwitchZel" && ports == 18)
    {
        className = "tsVEKSwitchBrynZel";
    }
    if (className.empty() || m_Pool == nullptr || !tsNetworkItemLookup::HasRoomForNewItem(m_Pool))
    {
        return;
    }
    // An installed m_SwitchMaker replaces the factory; a null result from either one ends the
    // creation.
    tsVEKNode* item = m_SwitchMaker ? m_SwitchMaker(className)
                                    : tsNetworkItemFactory::CreateByClassName(className);
    if (item == nullptr)
    {
        return;
    }
    // Name and address first, so the first request goes to the switch.
    item->SetName(kbEscapePeerText(wxString::FromUTF8(p.report.name)));
    item->SetIpAddressText(FormatIpAddress(p.sender));
    item->SetIpAddress(p.sender);
    item->SetStatus(tsNetworkItemStatus::Offline);
    // A SwitchDov takes its state from the whole report and gets no ID here; the other switches
    // take the ID by which later reports find them.
    if (tag == "SwitchDov")
    {
        item->HandleSwitchPortStatus(p.bytes);
    }
    else
    {
        item->SetId(p.report.reportId);
    }
    item->RefreshSender(p.sender, wxString(), 0, 0);
    if (tag == "SwitchPim" || tag == "SwitchTamo")
    {
        // These two kinds have their configuration read at once, which needs the address set
        // above.
        item->StartReadConfig();
    }
    item->TakeOver().Sync();
    // Once added, the item belongs to the pool. A refused item is still ours and has to be deleted
    // here.
    if (!m_Pool->Add(item, true))
    {
        delete item;
    }
}

void tsVEKNodeDispatcher::Dispatch(tsNetworkItem* target, const Packet& p)
{
    auto* node = dynamic_cast<tsVEKNode*>(target);
    // m_Known holds network items of every make, so the target may be one that cannot take these
    // packets; it is dropped without notice.
    if (node == nullptr || !target->IsVEKNode())
    {
        return;
    }
    if (p.isReport)
    {
        const std::string& tag = p.report.tag;
        if (tag == "SwitchDov")
        {
            node->RefreshSender(p.sender, wxString(), 0, 0);
            node->HandleSwitchPortStatus(p.bytes);
        }
        else if (tag == "SwitchPim" || tag == "SwitchTamo" || tag == "SwitchZel" ||
                 tag == "SwitchZelV2")
        {
            // For this tag the report only refreshes the sender and the status; its port data is
            // not read here.
            if (tag != "SwitchZelV2")
            {
                node->HandleSwitchPortStatus(p.bytes);
            }
            node->RefreshSender(p.sender, wxString(), 0, 0);
            node->UpdateStatus();
        }
    }
    // The socket read the header: the opcode goes with the datagram, not read again.
    node->HandleReply(tsVeknetSession::ReplyOf(p.bytes, p.opcode, p.sender));
}
