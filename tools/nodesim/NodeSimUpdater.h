#pragma once
// The updater's side of a simulated device: UDP 6464 (info, connect, erase, blocks,
// disconnect, identify, MAC and serial, IP settings, screen image), written from the
// protocol's byte tables, with faults a test can ask for. No network here: Handle takes one
// datagram and gives the replies, each with the delay after which it goes out.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class NodeSimUpdater
{
public:
    struct Options
    {
        std::string name = "Sim Device";
        std::uint16_t serial = 0x0101;
        std::uint16_t platform = 3;
        std::array<std::uint8_t, 6> mac{0x00, 0x1B, 0xC5, 0x00, 0x01, 0x01};
        /// Reported after 55 AA; empty with noFirmware.
        std::string firmware = "V1.0";
        bool noFirmware = false;
        /// The firmware text after an update that received every block.
        std::string updatedFirmware = "V2.0";
        std::uint32_t address = 0; ///< the device's own address, host order
        std::uint32_t configuredAddress = 0;
        std::uint32_t mask = 0xFFFFFF00u;
        std::uint32_t gateway = 0;
        /// Answer MAC programming with 0x0082 and keep nothing.
        bool macFails = false;
        /// Block numbers as the request carries them (the first block is 2); -1: none.
        int silentFromBlock = -1; ///< this block and every later one get no answer
        int doubledBlock = -1;    ///< this block is answered twice
        int lostBlock = -1;       ///< this block is answered but not kept
        int eraseDelayMs = 0;     ///< the erase answer comes this late
    };
    struct Reply
    {
        std::vector<std::uint8_t> data;
        int delayMs = 0;
    };

    explicit NodeSimUpdater(Options options);

    std::vector<Reply> Handle(std::span<const std::uint8_t> datagram);
    /// "key=value" lines: state, bytes received, blocks, identify count, MAC, serial, ...
    std::string StateText() const;
    /// The image as received, up to the end of the highest block written.
    const std::vector<std::uint8_t>& Image() const { return m_Image; }
    const Options& Settings() const { return m_Options; }

    static constexpr std::uint16_t ScreenWidth = 128;
    static constexpr std::uint16_t ScreenHeight = 64;

private:
    std::vector<std::uint8_t> InfoReply() const;
    std::vector<std::uint8_t> ScreenReply() const;
    static std::vector<std::uint8_t> Header(std::uint16_t command, std::size_t size = 8);

    Options m_Options;
    std::string m_State = "idle";
    std::vector<std::uint8_t> m_Image;
    std::vector<bool> m_Have;
    std::array<std::uint8_t, 4> m_EraseParameter{};
    std::size_t m_BytesReceived = 0;
    unsigned m_Blocks = 0;
    unsigned m_Identified = 0;
    unsigned m_ScreenRequests = 0;
    unsigned m_IpSettings = 0;
};
