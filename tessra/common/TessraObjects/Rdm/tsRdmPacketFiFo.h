#pragma once
// The queue of one port's RDM devices waiting for their request turn (at most 1024). A device
// is queued once however often it asks; the queue keeps the failed turns (strikes) of the
// devices it has seen. It never owns the devices. No lock of its own: the port's lock guards
// it between the main thread and the take-over thread.
#include <map>

#include "Object/kbObjectFiFo.h"

class tsRdmDevice;

class tsRdmPacketFiFo : public kbObjectFiFo
{
public:
    static constexpr int Capacity = 1024;

    explicit tsRdmPacketFiFo(int maximum = Capacity) : kbObjectFiFo(maximum) {}

    /// False when the queue is full; true without a second entry for a queued device.
    bool Push(wxObject* object) override;
    /// The next device that has a request waiting; devices without one leave the queue.
    tsRdmDevice* PopDevice();
    /// Unlinks the device and forgets its strikes.
    void Remove(wxObject* object, bool all = false) override;
    void Clear() override;
    bool Contains(const wxObject* object) const;

    /// Counts one failed turn against the device.
    void StrikeDevice(const tsRdmDevice* device);
    int GetStrikes(const tsRdmDevice* device) const;

private:
    std::map<const tsRdmDevice*, int> m_Strikes;
};
