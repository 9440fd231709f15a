#pragma once
// What the console receive threads hand to the user-interface thread: copies of accepted
// datagrams, already cut to the size the console items read. Called from receive threads.
#include <cstdint>
#include <vector>

class tsConsoleEvents
{
public:
    virtual ~tsConsoleEvents() = default;
    virtual void MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender) = 0;
    virtual void MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress) = 0;
};
