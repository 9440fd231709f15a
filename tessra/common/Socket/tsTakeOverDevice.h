#pragma once
// What the take-over thread needs of one of the maker's devices. Device objects implement it;
// the thread calls it with the network-item list locked, so nothing here may take that lock.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class tsTakeOverPort;

class tsTakeOverDevice
{
public:
    virtual ~tsTakeOverDevice() = default;
    virtual bool IsTakeOverOnline() const = 0;
    /// Entries of the device's port list.
    virtual std::size_t TakeOverPortCount() const = 0;
    virtual tsTakeOverPort* TakeOverPortAt(std::size_t index) = 0;
    /// Gigabit switches stream the ports of their slave units instead of their own.
    virtual std::size_t TakeOverSlaveUnitCount() const { return 0; }
    virtual tsTakeOverPort* TakeOverSlaveUnitPort(std::size_t unit, std::size_t index)
    {
        (void)unit;
        (void)index;
        return nullptr;
    }
    /// Writes the device's number for this port at offset 8 of the request; false when the
    /// device takes no request for that port number.
    virtual bool PreparePortRequest(int portNumber, std::span<std::uint8_t> request) = 0;
    /// Dotted "IP Address" text of the device.
    virtual std::string TakeOverAddress() const = 0;
};
