#pragma once
// One RDM responder found behind a node port: what the port's discovery sets on it (UID, its
// texts, port and node, lost-detection countdown, discovery count), what the port reads back
// (expected sub-device, found-again and refresh flags, sub-devices) and the port's request
// turn (PopNextRequest, HandleResponse). A pool object; the port only refers to it, and the
// device leaves its port and node when it is destroyed. The request side is a small stand-in:
// requests are queued by whoever wants to ask the device (QueueRequest) and answers are kept.
// User-interface thread, except PopNextRequest and HasPendingRequest (take-over thread).
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbStringProperty.h"

class tsBasePortProperty;

class tsRdmDevice : public kbObjectWithPropertiesDV
{
public:
    static constexpr std::size_t RequestBytes = 256;
    using Request = std::array<std::uint8_t, RequestBytes>;
    using Uid = std::array<std::uint8_t, 6>;

    tsRdmDevice();
    ~tsRdmDevice() override;

    /// "%02X%02X-%02X%02X%02X%02X" of the six bytes.
    static wxString FormatUid(const Uid& uid);
    /// The 48 bits, manufacturer first.
    static std::uint64_t UidNumber(const Uid& uid);

    // What the discovering port sets.
    void SetUid(const Uid& uid);
    const Uid& GetUid() const { return m_Uid; }
    std::uint64_t GetUidNumber() const { return m_UidNumber; }
    wxString GetUidText() const { return m_UidText.GetValue(); }
    void SetPortLabel(const wxString& label) { m_PortLabel.SetValue(label); }
    wxString GetPortLabel() const { return m_PortLabel.GetValue(); }
    void SetPortNumber(int number) { m_PortNumber = number; }
    int GetPortNumber() const { return m_PortNumber; }
    void SetNodeName(const wxString& name) { m_NodeName.SetValue(name); }
    wxString GetNodeName() const { return m_NodeName.GetValue(); }
    void SetLostCountdown(int ms) { m_LostCountdownMs = ms < 0 ? 0 : ms; }
    int GetLostCountdown() const { return m_LostCountdownMs; }
    bool IsLost() const { return m_LostCountdownMs <= 0; }
    void SetDiscovery(int count, std::uint8_t extra)
    {
        m_DiscoveryCount = count;
        m_DiscoveryExtra = extra;
    }
    int GetDiscoveryCount() const { return m_DiscoveryCount; }
    std::uint8_t GetDiscoveryExtra() const { return m_DiscoveryExtra; }
    /// The node (a network item) and the port the device was found on; neither is owned.
    void SetOwners(kbObjectWithProperties* node, tsBasePortProperty* port);
    kbObjectWithProperties* GetNode() const { return m_Node; }
    tsBasePortProperty* GetPort() const { return m_Port; }
    /// The port no longer lists the device (it stays with its node).
    void DetachPort();

    // What the port reads.
    int GetExpectedSubDevice() const { return m_ExpectedSubDevice; }
    void SetExpectedSubDevice(int subDevice) { m_ExpectedSubDevice = subDevice; }
    bool IsAnswering() const { return m_Answering; }
    bool IsFoundAgain() const { return m_FoundAgain; }
    bool NeedsRefresh() const { return m_Refresh; }
    void SetFoundAgain(bool found) { m_FoundAgain = found; }
    void SetRefresh(bool refresh) { m_Refresh = refresh; }
    /// Sub-devices share the root's UID and countdown; not owned.
    std::vector<tsRdmDevice*>& GetSubDevices() { return m_SubDevices; }

    // Request turn.
    /// Queues a request (its byte 1 is the message length); the device then asks its port
    /// for a turn on its next tick.
    void QueueRequest(const Request& request);
    bool HasPendingRequest() const;
    /// The next request, or none.
    std::optional<Request> PopNextRequest();
    /// A response addressed to this device (the RDM message from its start code on).
    virtual void HandleResponse(std::span<const std::uint8_t> message);
    std::size_t GetResponseCount() const { return m_Responses; }
    const std::vector<std::uint8_t>& GetLastResponse() const { return m_LastResponse; }

    /// Counts the lost-detection countdown down and asks the port for a turn while a request
    /// waits.
    void OnTick(long elapsedMs) override;

private:
    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
    kbStringProperty m_UidText;
    kbStringProperty m_PortLabel;
    kbStringProperty m_NodeName;

    Uid m_Uid{};
    std::uint64_t m_UidNumber = 0;
    int m_PortNumber = -1;
    int m_LostCountdownMs = 0;
    int m_DiscoveryCount = 0;
    std::uint8_t m_DiscoveryExtra = 0;
    kbObjectWithProperties* m_Node = nullptr;
    tsBasePortProperty* m_Port = nullptr;
    int m_ExpectedSubDevice = 0;
    bool m_Answering = false;
    bool m_FoundAgain = false;
    bool m_Refresh = false;
    std::vector<tsRdmDevice*> m_SubDevices;

    mutable std::mutex m_RequestLock;
    std::deque<Request> m_Requests;
    std::size_t m_Responses = 0;
    std::vector<std::uint8_t> m_LastResponse;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsRdmDevice);
};
