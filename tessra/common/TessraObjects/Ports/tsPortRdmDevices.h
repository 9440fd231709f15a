#pragma once
// The RDM devices one device port has discovered: the device list with its UID index, the
// queue of devices waiting for a turn, the port's RDM turn and the port's RDM settings (the
// mode of the show file, the mode last sent, whether the port's RDM is active). Owned by its
// port; discovery replies and responses arrive on the user-interface thread, the turn
// (RunTurn) may run on another thread under the turn's lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Devices/tsPortRdmTurn.h"
#include "TessraObjects/Rdm/tsRdmUidIndex.h"

class tsBasePortProperty;
class tsRdmDevice;
class tsRdmPacketFiFo;

class tsPortRdmDevices
{
public:
    static constexpr int LostStepMs = 5000;
    /// Devices made from discovery replies, at most, per port.
    static constexpr std::size_t MaxDevices = 512;
    /// What the port hands its node to send (the node waits 500 ms for the answer).
    using PacketSender = tsPortRdmTurn::PacketSender;

    /// The port is what the devices name as theirs.
    explicit tsPortRdmDevices(tsBasePortProperty& port);
    ~tsPortRdmDevices();
    tsPortRdmDevices(const tsPortRdmDevices&) = delete;
    tsPortRdmDevices& operator=(const tsPortRdmDevices&) = delete;

    void SetPacketSender(PacketSender sender) { m_Turn.SetSender(std::move(sender)); }
    /// Advances the turn timer (up to 200 ms) by the main timer's elapsed time; while RDM
    /// discovery is switched on and the port's RDM is active the hold-off counts down.
    void Tick(long elapsedMs);
    /// The turn's share of a rest of its node's (tsPortRdmTurn::CatchUp).
    void CatchUp(long restedMs);
    /// The time until RunTurn has something to do (tsPortRdmTurn::DueMs of its queue).
    std::optional<long> TurnDueMs() const;
    /// Queues the device for a turn; false when the queue is full or the RDM lock could not
    /// be had within 50 ms. The port's device is asked to tick.
    bool QueueDevice(tsRdmDevice* device);
    /// A discovery reply; entries beyond the reply's end are not read.
    void HandleDiscoveryReply(std::span<const std::uint8_t> reply);
    /// An RDM response with the message from byte 10; dropped when no device matches.
    void HandleResponse(std::span<const std::uint8_t> reply);
    /// One step of the turn over the queue; nothing leaves while the RdmMode2 setting is 0.
    void RunTurn();
    /// Index in the device list of the UID (6 bytes), -1 when none or short.
    int Find(std::span<const std::uint8_t> uid) const;
    void Clear();
    void RemoveLost();
    void Remove(tsRdmDevice* device);
    static bool IsValidUid(std::span<const std::uint8_t> uid);

    const std::vector<tsRdmDevice*>& Devices() const { return m_Devices; }
    const std::vector<std::uint32_t>& ManufacturerIds() const { return m_ManufacturerIds; }
    const std::vector<std::uint32_t>& DeviceIds() const { return m_DeviceIds; }
    tsRdmPacketFiFo& Queue() { return *m_Queue; }
    /// The turn: its state, timer, hold-off and lock.
    tsPortRdmTurn& Turn() { return m_Turn; }
    const tsPortRdmTurn& Turn() const { return m_Turn; }

    /// The show file's RDM mode of the port (-1 none).
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    /// The RDM mode last sent to the device for this port (0 off).
    int GetActiveMode() const { return m_ActiveMode; }
    void SetActiveMode(int mode) { m_ActiveMode = mode; }

private:
    void Forget(tsRdmDevice* device);

    tsBasePortProperty& m_Port;
    int m_Mode;
    bool m_Active = false;
    int m_ActiveMode = 0;
    /// The turn's lock guards the queue too, between the two threads.
    tsPortRdmTurn m_Turn;
    std::vector<std::uint32_t> m_ManufacturerIds;
    std::vector<std::uint32_t> m_DeviceIds;
    std::vector<tsRdmDevice*> m_Devices;
    tsRdmUidIndex m_UidIndex;
    std::unique_ptr<tsRdmPacketFiFo> m_Queue;
};
