#pragma once
// The take-over thread's view of the network-item list: the maker's devices of a per-type
// list, walked with the list's lock held (skipped when the lock is busy). Worker thread.
#include "Socket/tsTakeOverDeviceList.h"

class tsSingleTypeList;

class tsVEKNodeTakeOverList : public tsTakeOverDeviceList
{
public:
    explicit tsVEKNodeTakeOverList(tsSingleTypeList& items) : m_Items(items) {}

    bool ForEachTakeOverDevice(const std::function<void(tsTakeOverDevice&)>& visit) override;

private:
    tsSingleTypeList& m_Items;
};
