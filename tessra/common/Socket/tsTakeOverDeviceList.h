#pragma once
// The devices that the take-over thread walks each tick: the maker's devices of the
// network-item list, visited in list order with the list's lock held for the whole walk.
#include <functional>

class tsTakeOverDevice;

class tsTakeOverDeviceList
{
public:
    virtual ~tsTakeOverDeviceList() = default;
    /// Visits every maker's device under the list's lock; false (and no visit) when the lock
    /// could not be had this time.
    virtual bool ForEachTakeOverDevice(const std::function<void(tsTakeOverDevice&)>& visit) = 0;
};
