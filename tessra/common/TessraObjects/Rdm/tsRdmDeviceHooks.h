#pragma once
// What an RDM device asks of the areas that match it to fixtures and keep notes. Each hook
// has a working default (nothing happens) until those areas install theirs.
#include <cstdint>
#include <functional>

class tsRdmDevice;

struct tsRdmDeviceHooks
{
    /// The device's Fixture ID was changed in the grid: match it again.
    std::function<void(tsRdmDevice&, unsigned fixtureId)> fixtureIdChanged;
    /// The device's note was changed to a text that is not empty.
    std::function<void(tsRdmDevice&)> noteChanged;
    /// The device read its parameters (end of a refresh).
    std::function<void(tsRdmDevice&)> deviceFound;
    /// The device goes away: dissolve its fixture match.
    std::function<void(tsRdmDevice&)> unmatch;

    static tsRdmDeviceHooks& Get()
    {
        static tsRdmDeviceHooks hooks;
        return hooks;
    }
    void FixtureIdChanged(tsRdmDevice& device, unsigned fixtureId) const
    {
        if (fixtureIdChanged)
        {
            fixtureIdChanged(device, fixtureId);
        }
    }
    void NoteChanged(tsRdmDevice& device) const
    {
        if (noteChanged)
        {
            noteChanged(device);
        }
    }
    void DeviceFound(tsRdmDevice& device) const
    {
        if (deviceFound)
        {
            deviceFound(device);
        }
    }
    void Unmatch(tsRdmDevice& device) const
    {
        if (unmatch)
        {
            unmatch(device);
        }
    }
};
