#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"

#include <algorithm>

#include "TessraObjects/Rdm/tsRdmDevice.h"

bool tsRdmPacketFiFo::Push(wxObject* object)
{
    if (object == nullptr)
    {
        return false;
    }
    if (Contains(object))
    {
        return true;
    }
    return kbObjectFiFo::Push(object);
}

tsRdmDevice* tsRdmPacketFiFo::PopDevice()
{
    while (wxObject* object = Pop())
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        if (device != nullptr && device->HasPendingRequest())
        {
            return device;
        }
    }
    return nullptr;
}

void tsRdmPacketFiFo::Remove(wxObject* object, bool all)
{
    kbObjectFiFo::Remove(object, all);
    m_Strikes.erase(dynamic_cast<const tsRdmDevice*>(object));
}

void tsRdmPacketFiFo::Clear()
{
    kbObjectFiFo::Clear();
    m_Strikes.clear();
}

bool tsRdmPacketFiFo::Contains(const wxObject* object) const
{
    return std::find(m_Entries.begin(), m_Entries.end(), object) != m_Entries.end();
}

void tsRdmPacketFiFo::StrikeDevice(const tsRdmDevice* device)
{
    if (device != nullptr)
    {
        ++m_Strikes[device];
    }
}

int tsRdmPacketFiFo::GetStrikes(const tsRdmDevice* device) const
{
    const auto it = m_Strikes.find(device);
    return it != m_Strikes.end() ? it->second : 0;
}
