#pragma once
// The take-over thread's side of one of the maker's devices: its ports' take-over data, its
// online state and its address text. The device owns it and refreshes the copies here after
// every tick and reply (Sync, user-interface thread); the take-over thread reads them with the
// network-item list locked, so none of it may take that lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "Socket/tsTakeOverDevice.h"

class tsVEKNode;

class tsVEKNodeTakeOver : public tsTakeOverDevice
{
public:
    explicit tsVEKNodeTakeOver(tsVEKNode& device) : m_Device(device) {}
    tsVEKNodeTakeOver(const tsVEKNodeTakeOver&) = delete;
    tsVEKNodeTakeOver& operator=(const tsVEKNodeTakeOver&) = delete;

    // tsTakeOverDevice (take-over thread, list locked)
    bool IsTakeOverOnline() const override { return m_Online.load(); }
    std::size_t TakeOverPortCount() const override;
    tsTakeOverPort* TakeOverPortAt(std::size_t index) override;
    /// Writes the device's number of the port at offset 8: port numbers from the first one
    /// of SetPortNumbers on count from 0; false for one outside them.
    bool PreparePortRequest(int portNumber, std::span<std::uint8_t> request) override;
    std::string TakeOverAddress() const override;

    /// The port numbers the device takes requests for (all of 0-255 unless a model says
    /// otherwise): first ... first + count - 1, written as 0 ... count - 1.
    void SetPortNumbers(int first, int count);
    /// Refreshes the status and address copies the take-over thread reads; called after every
    /// tick and reply, and by whoever changes them otherwise. A device coming online wakes the
    /// take-over worker.
    void Sync();
    /// A control value of the port's take-over data (a fixture's channel); nothing for an
    /// index beyond the ports.
    void SetControlValue(int channel, int value, int portIndex);

private:
    tsVEKNode& m_Device;
    std::atomic<bool> m_Online{false};
    mutable std::mutex m_AddressMutex;
    std::string m_Address;
    std::optional<std::uint32_t> m_AddressOf; ///< the address m_Address shows
    int m_FirstPortNumber = 0;
    int m_PortNumbers = 256;
};
