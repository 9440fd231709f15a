#pragma once
// What a device engine is handed to reach its device: the datagram and the device's IPv4
// address in host byte order. The owner binds it to a socket; tests and fuzzers to a fake.
#include <cstdint>
#include <functional>
#include <span>

using tsDeviceSend = std::function<bool(std::span<const std::uint8_t> bytes, std::uint32_t address)>;
