#pragma once
// RDM frames wrapped as ArtRdm in Ethernet/IPv4/UDP frames of a pcap file, as tshark's RDM
// dissector reads them, and a command's output for running tshark over the file.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace artrdm_capture
{
using Bytes = std::vector<std::uint8_t>;

// up to eight bytes: the capture header has a zero of eight
inline void PutLE(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline void PutBE(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

/// An Ethernet frame with an IPv4/UDP datagram from port 6454 to port 6454.
inline Bytes EthernetUdp(const Bytes& payload)
{
    Bytes ip;
    PutBE(ip, 0x4500, 2);
    PutBE(ip, static_cast<std::uint32_t>(20 + 8 + payload.size()), 2);
    PutBE(ip, 0, 4);
    ip.push_back(64);
    ip.push_back(17);
    PutBE(ip, 0, 2);
    for (std::uint8_t b : {198, 18, 0, 1, 198, 18, 0, 2})
    {
        ip.push_back(b);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < ip.size(); i += 2)
    {
        sum += static_cast<std::uint32_t>((ip[i] << 8) | ip[i + 1]);
    }
    while ((sum >> 16) != 0)
    {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    Bytes frame(6, 0);
    for (std::uint8_t b : {0x02, 0, 0, 0, 0, 0x01, 0x08, 0x00})
    {
        frame.push_back(b);
    }
    frame.insert(frame.end(), ip.begin(), ip.end());
    PutBE(frame, 6454, 2);
    PutBE(frame, 6454, 2);
    PutBE(frame, static_cast<std::uint32_t>(8 + payload.size()), 2);
    PutBE(frame, 0, 2);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

/// ArtRdm (OpCode 0x8300, protocol 14, RDM version 1, process command) around a frame.
inline Bytes ArtRdm(const Bytes& rdmFrame)
{
    Bytes packet{'A', 'r', 't', '-', 'N', 'e', 't', 0};
    PutLE(packet, 0x8300, 2);
    PutBE(packet, 14, 2);
    packet.push_back(1);
    packet.resize(packet.size() + 11, 0); // filler, spare, net, command, address
    packet.insert(packet.end(), rdmFrame.begin(), rdmFrame.end());
    return packet;
}

/// A pcap file (Ethernet) of the frames, one record each.
inline Bytes Pcap(const std::vector<Bytes>& frames)
{
    Bytes file;
    PutLE(file, 0xA1B2C3D4, 4);
    PutLE(file, 2, 2);
    PutLE(file, 4, 2);
    PutLE(file, 0, 8);
    PutLE(file, 65535, 4);
    PutLE(file, 1, 4); // Ethernet
    for (const Bytes& frame : frames)
    {
        PutLE(file, 0, 8);
        PutLE(file, static_cast<std::uint32_t>(frame.size()), 4);
        PutLE(file, static_cast<std::uint32_t>(frame.size()), 4);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

inline std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        {
            output += buffer.data();
        }
        ::pclose(pipe);
    }
    return output;
}
} // namespace artrdm_capture
