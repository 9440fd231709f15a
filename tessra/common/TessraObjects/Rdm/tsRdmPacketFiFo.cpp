/*
 * Adds strike counting and a black list to a first-in, first-out queue of RDM devices.
 * StrikeDevice makes one record per device; m_StrikeRecords owns it, while m_StrikeList and
 * m_BlackList only point to it. Push and Pop both consult the black list, so a device struck out
 * while it is still queued stays there until Pop meets it and drops it. Remove and Clear discard
 * records, after which a device counts from zero again.
 */
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"

#include <algorithm>

#include "TessraObjects/Rdm/tsRdmDevice.h"

tsRdmPacketFiFo::~tsRdmPacketFiFo()
{
    Clear();
}

bool tsRdmPacketFiFo::Push(wxObject* object)
{
    if (object == nullptr || IsBlackListed(object))
    {
        return false;
    }
    if (Contains(object))
    {
        return true;
    }
    return kbObjectFiFo::Push(object);
}

wxObject* tsRdmPacketFiFo::Pop()
{
    while (wxObject* object = kbObjectFiFo::Pop())
    {
        if (!IsBlackListed(object))
        {
            return object;
        }
    }
    return nullptr;
}

tsRdmDevice* tsRdmPacketFiFo::PopDevice()
{
    while (wxObject* object = Pop())
    {
        if (auto* device = dynamic_cast<tsRdmDevice*>(object))
        {
            return device;
        }
    }
    return nullptr;
}

void tsRdmPacketFiFo::Remove(wxObject* object, bool all)
{
    if (all)
    {
        m_BlackList.clear();
        m_StrikeList.clear();
        m_StrikeRecords.clear();
    }
    else if (tsRdmStrikeRecord* record = FindRecord(object, m_StrikeList))
    {
        // Both pointer lists must let go of the record before m_StrikeRecords frees it. Searching
        // m_StrikeList is enough, since a black-listed record is in that list too.
        std::erase(m_BlackList, record);
        std::erase(m_StrikeList, record);
        std::erase_if(m_StrikeRecords, [record](const auto& r) { return r.get() == record; });
    }
    kbObjectFiFo::Remove(object, all);
}

void tsRdmPacketFiFo::Clear()
{
    m_BlackList.clear();
    m_StrikeList.clear();
    m_StrikeRecords.clear();
    kbObjectFiFo::Clear();
}

bool tsRdmPacketFiFo::Contains(const wxObject* object) const
{
    return std::find(m_Entries.begin(), m_Entries.end(), object) != m_Entries.end();
}

tsRdmStrikeRecord* tsRdmPacketFiFo::FindRecord(const wxObject* device, const tsBlackList& list) const
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [device](const tsRdmStrikeRecord* r) { return r->device == device; });
    return it != list.end() ? *it : nullptr;
}

bool tsRdmPacketFiFo::IsBlackListed(const wxObject* device) const
{
    return !m_BlackList.empty() && FindRecord(device, m_BlackList) != nullptr;
}

int tsRdmPacketFiFo::GetStrikes(const wxObject* device) const
{
    const tsRdmStrikeRecord* record = FindRecord(device, m_StrikeList);
    return record != nullptr ? record->failedTurns : 0;
}

void tsRdmPacketFiFo::StrikeDevice(tsRdmDevice* device)
{
    if (device == nullptr)
    {
        return;
    }
    tsRdmStrikeRecord* record = FindRecord(device, m_StrikeList);
    if (record == nullptr)
    {
        m_StrikeRecords.push_back(std::make_unique<tsRdmStrikeRecord>());
        record = m_StrikeRecords.back().get();
        record->device = device;
        m_StrikeList.push_back(record);
    }
    ++record->failedTurns;
    // Turns one to five end here and the sixth goes on to the black list. A seventh still counts
    // but finds the record listed, so the device is neither listed nor marked twice.
    if (record->failedTurns < BlackListAt || FindRecord(device, m_BlackList) != nullptr)
    {
        return;
    }
    m_BlackList.push_back(record);
    DebugPrint("BlackListed Item: " + device->GetUidText() + "\n");
    device->Engine().SetBadCommunication();
}
