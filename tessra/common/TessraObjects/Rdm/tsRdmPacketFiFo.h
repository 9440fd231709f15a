#pragma once
// The queue of one port's RDM devices waiting for their request turn (at most 1024), with the
// failed turns (strikes) of the devices it has seen and the black list of those that failed
// six. A device is queued once however often it asks; a black-listed one is neither accepted
// nor handed out. It never owns the devices. No lock of its own: the port's RDM lock guards it
// between the user-interface thread and the take-over thread, Remove and Clear included.
#include <memory>
#include <vector>

#include "Object/kbObjectFiFo.h"

class tsRdmDevice;

struct tsRdmStrikeRecord
{
    const wxObject* device = nullptr;
    int failedTurns = 0;
};

using tsBlackList = std::vector<tsRdmStrikeRecord*>;

class tsRdmPacketFiFo : public kbObjectFiFo
{
public:
    static constexpr int Capacity = 1024;
    /// The failed turn that black-lists a device.
    static constexpr int BlackListAt = 6;

    explicit tsRdmPacketFiFo(int maximum = Capacity) : kbObjectFiFo(maximum) {}
    ~tsRdmPacketFiFo() override;

    /// False for a black-listed device and when the queue is full; true without a second
    /// entry for a queued device.
    bool Push(wxObject* object) override;
    /// The oldest entry that is not black-listed; black-listed ones met on the way leave.
    wxObject* Pop() override;
    /// The next device (entries of other kinds leave the queue).
    tsRdmDevice* PopDevice();
    /// Unlinks the device. With all, every entry of it and every strike of the port go
    /// (a removal gives every device of the port a fresh start); without, its own record.
    void Remove(wxObject* object, bool all = false) override;
    void Clear() override;
    bool Contains(const wxObject* object) const;

    /// Counts one failed turn; the sixth black-lists the device (Bad Communication).
    void StrikeDevice(tsRdmDevice* device);
    int GetStrikes(const wxObject* device) const;
    bool IsBlackListed(const wxObject* device) const;
    tsRdmStrikeRecord* FindRecord(const wxObject* device, const tsBlackList& list) const;
    const tsBlackList& GetBlackList() const { return m_BlackList; }

private:
    tsBlackList m_BlackList;
    std::vector<std::unique_ptr<tsRdmStrikeRecord>> m_StrikeRecords;
    tsBlackList m_StrikeList;
};
