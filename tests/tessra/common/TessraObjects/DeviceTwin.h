#pragma once
// A device of the maker brought back to the state of one just made, from an untouched twin
// of its model: the fuzz targets keep their devices between inputs, as making one (up to some
// 500 heap blocks of properties) took most of an input's time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "Object/kbObject.h"
#include "Object/kbProperty.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace device_twin
{
/// The services a rig's devices are made with, installed for its life: a station in the
/// devices' subnet (so that their reads and writes go out: an unreachable device's
/// wait for it to come back), the maker's send (what goes out is kept when asked), no debug
/// print. Made before the devices, which take the send as they are made.
class Services
{
public:
    Services(std::uint32_t subnet, bool record) : m_Record(record)
    {
        SetDebugPrintSink([](const wxString&) {});
        tsNetworkItem::Services() = tsNetworkItemServices();
        tsNetworkItem::Services().localAdapters =
            [subnet](std::vector<std::uint32_t>& locals, std::vector<std::uint32_t>& masks)
        {
            locals.assign(1, (subnet & 0xFFFFFF00u) | 0xFEu);
            masks.assign(1, 0xFFFFFF00u);
        };
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        tsVEKNode::NodeServices().send =
            [this](std::span<const std::uint8_t> bytes, std::uint32_t to)
        {
            if (m_Record)
            {
                m_Sent.emplace_back(bytes.begin(), bytes.end());
                m_Sent.back().push_back(static_cast<std::uint8_t>(to & 0xFF));
            }
            return true;
        };
    }
    ~Services()
    {
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        tsNetworkItem::Services() = tsNetworkItemServices();
        SetDebugPrintSink({});
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    /// What went out, each datagram followed by the last byte of its address.
    std::vector<std::vector<std::uint8_t>>& Sent() { return m_Sent; }

private:
    bool m_Record;
    std::vector<std::vector<std::uint8_t>> m_Sent;
};

/// Its queued changes dropped, its property values and flags the twin's, its exchange with the
/// device forgotten. False, and nothing changed, when its property list is no longer the
/// twin's (units joined it): the caller makes it anew.
inline bool Restore(tsVEKNode& device, const tsVEKNode& twin)
{
    const kbPropertyList& own = device.GetProperties();
    const kbPropertyList& theirs = twin.GetProperties();
    if (own.size() != theirs.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < own.size(); ++i)
    {
        if (own[i]->GetName() != theirs[i]->GetName())
        {
            return false;
        }
    }
    device.UpdateQueue().Clear();
    for (std::size_t i = 0; i < own.size(); ++i)
    {
        if (!own[i]->IsCategory())
        {
            own[i]->CopyFrom(theirs[i]);
        }
        own[i]->m_Flags = theirs[i]->m_Flags;
    }
    device.SetModifiedBy(twin.GetLastChanger(), twin.IsModified());
    device.ForgetExchange();
    return true;
}

/// Bytes as lower-case hex digits.
inline std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

/// Everything of a device that its replies and ticks can change, as text (tests compare a
/// restored device with a new one by it).
inline std::string Describe(const tsVEKNode& device)
{
    std::ostringstream out;
    out << wxString(device.GetClassInfo()->GetClassName()).ToStdString() << " at "
        << device.GetIpAddress() << "\n";
    for (const kbProperty* p : device.GetProperties())
    {
        out << p->GetName().ToStdString() << "="
            << p->GetValueText(kbVALUE_TEXT_CLEAR).ToStdString() << " flags " << p->m_Flags
            << " id " << p->m_TlvId << "\n";
    }
    const tsVeknetSession& session = device.Session();
    out << "operation " << session.GetOperation() << " tlv " << Hex(session.TlvBuffer()) << "/"
        << session.TlvFilled() << " kept " << session.KeptLength() << " wait "
        << session.ReplyWait() << " resends " << session.ResendsLeft() << " walk "
        << session.Walk().step << "/" << session.Walk().port << "/" << session.Walk().block
        << " test " << session.IsConnectionTestRunning() << " prompt "
        << session.IsPasswordPromptOpen() << "\n";
    out << "status " << device.GetStatus() << " device modified " << device.IsDeviceModified()
        << " modified " << device.IsModified() << " changer "
        << (device.GetLastChanger() != nullptr) << "\nqueued:";
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == &device)
        {
            out << " " << entry.key.ToStdString() << "/" << entry.lookupName.ToStdString();
        }
    }
    out << "\n";
    return out.str();
}
} // namespace device_twin
