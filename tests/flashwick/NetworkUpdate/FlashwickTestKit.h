#pragma once
// Helpers of the updater's tests: info replies from the byte table, a pool of devices that
// the tests own, and a socket over a fake transport.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NetworkUpdate/kbUpdateDevice.h"
#include "NetworkUpdate/kbUpdateSocket.h"
#include "Object/kbPool.h"
#include "support/FakeDatagramSocket.h"

namespace flashwick_test
{
using Bytes = std::vector<std::uint8_t>;

struct InfoFields
{
    std::string name = "Stage Left";
    std::uint16_t serial = 0x0123;
    std::uint32_t configured = 0x0A000032u;
    std::uint32_t mask = 0xFFFFFF00u;
    std::uint16_t platform = 0x0042;
    Bytes firmware = {0x55, 0xAA, 'V', '2', '.', '1'};
    std::uint32_t gateway = 0x0A000001u;
    std::size_t size = 186;
};

inline void PutBe(Bytes& d, std::size_t at, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

inline Bytes InfoReply(const InfoFields& f = {})
{
    Bytes d(std::max<std::size_t>(f.size, 186), 0);
    const std::uint8_t header[] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x11, 0, 0};
    std::copy(std::begin(header), std::end(header), d.begin());
    std::copy(f.name.begin(), f.name.end(), d.begin() + 8);
    PutBe(d, 32, f.serial, 2);
    PutBe(d, 40, f.configured, 4);
    PutBe(d, 44, f.mask, 4);
    PutBe(d, 48, f.platform, 2);
    std::copy(f.firmware.begin(), f.firmware.end(), d.begin() + 56);
    PutBe(d, 182, f.gateway, 4);
    d.resize(f.size);
    return d;
}

/// gDevicePool for one test: cleared with its devices, and gone, at the end.
class DevicePool
{
public:
    DevicePool() : m_Pool(std::make_unique<kbPool>()) { gDevicePool = m_Pool.get(); }
    ~DevicePool()
    {
        m_Pool->Clear(false, true, false);
        gDevicePool = nullptr;
    }
    kbPool& operator*() { return *m_Pool; }
    kbPool* operator->() { return m_Pool.get(); }

private:
    std::unique_ptr<kbPool> m_Pool;
};

/// A socket over a fake transport; the fake stays reachable through Fake().
class FakeSocket
{
public:
    FakeSocket()
    {
        auto fake = std::make_unique<testing_support::FakeDatagramSocket>();
        m_Fake = fake.get();
        m_Socket = std::make_unique<kbUpdateSocket>(nullptr, std::move(fake));
    }
    kbUpdateSocket& operator*() { return *m_Socket; }
    kbUpdateSocket* operator->() { return m_Socket.get(); }
    testing_support::FakeDatagramSocket& Fake() { return *m_Fake; }

private:
    testing_support::FakeDatagramSocket* m_Fake = nullptr;
    std::unique_ptr<kbUpdateSocket> m_Socket;
};
} // namespace flashwick_test
