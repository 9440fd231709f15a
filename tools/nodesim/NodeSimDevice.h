#pragma once
// One simulated device of the maker, speaking the maker's protocol on UDP 6517 from the
// protocol's byte tables: it answers the poll, the configuration, port, softpatch, password,
// connection-test and port-status requests, keeps what it is programmed with (only after an
// accepted access password, as the device does), and makes the Art-Net poll reply by which
// the program finds it. Pure: datagrams in, datagrams out; no sockets, no clock. One thread.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "NodeSimRdm.h"

struct NodeSimModel
{
    std::string key;        ///< "tolva" (second generation) or "ambry" (third generation)
    std::string longName;   ///< the Art-Net long name before " ID:"
    std::uint16_t oemCode;
    int generation;         ///< 2 or 3
    int ports;
    std::string version;    ///< software version text (sent by third-generation devices)
    bool ledAddress = false;      ///< carries an LED Address at 90 (the two-port node)
    std::uint8_t moduleFront = 0; ///< byte 96 of the configuration reply: bays A, B
    std::uint8_t moduleBack = 0;  ///< byte 97: bays D, C
    std::string nodeReport;       ///< the poll reply's node report
    bool portStatus = true;       ///< answers port status requests

    /// The models the simulator knows; null for another key.
    static const NodeSimModel* Find(const std::string& key);
};

class NodeSimDevice
{
public:
    static constexpr std::size_t PortBlockSize = 164;
    static constexpr std::size_t SoftpatchSize = 522;
    static constexpr std::size_t SoftpatchData = 512;

    NodeSimDevice(const NodeSimModel& model, unsigned id, const std::string& name);

    /// The answers to one datagram (none for a bad or unanswered one).
    std::vector<std::vector<std::uint8_t>> Handle(std::span<const std::uint8_t> datagram);
    /// Art-Net poll reply (239 bytes) for the device's own address (host order).
    std::vector<std::uint8_t> ArtPollReply(std::uint32_t ownAddress) const;
    /// True for an Art-Net poll.
    static bool IsArtPoll(std::span<const std::uint8_t> datagram);

    // What the device holds
    const std::string& Name() const { return m_Name; }
    int Lock() const { return m_Lock; }
    int Backlight() const { return m_Backlight; }
    int BacklightIntensity() const { return m_BacklightIntensity; }
    int LedsIntensity() const { return m_LedsIntensity; }
    std::uint32_t LedAddress() const { return m_LedAddress; }
    const std::array<std::uint8_t, PortBlockSize>& PortBlock(int port) const;
    /// The 512 bytes of a softpatch block of a port (zero when never written).
    std::vector<std::uint8_t> SoftpatchBlock(int port, int block) const;
    int Ports() const { return m_Model.ports; }
    int Identifies() const { return m_Identifies; }
    bool PasswordIs(const std::string& password) const { return m_Password == password; }
    void SetPassword(const std::string& password) { m_Password = password; }
    void SetName(const std::string& name) { m_Name = name.substr(0, 16); }
    /// Line status (1 open, 2 terminated, ...) that the next port status report carries.
    void SetLineStatus(int port, int status);
    /// Counts of what was programmed: global blocks, port blocks, softpatch blocks.
    int GlobalWrites() const { return m_GlobalWrites; }
    int PortWrites() const { return m_PortWrites; }
    int SoftpatchWrites() const { return m_SoftpatchWrites; }
    /// Settings datagrams dropped because no accepted password came before them.
    int RefusedWrites() const { return m_RefusedWrites; }
    int RefusedPasswords() const { return m_RefusedPasswords; }
    /// "key=value" lines of the settings (the password is never written out).
    std::string StateText() const;

    // RDM behind the output ports (0xB0 mode, 0xB1 discovery table, 0xB2 requests).
    static constexpr std::size_t RdmModeSize = 14;
    static constexpr std::size_t RdmDiscoverySize = 1454;
    static constexpr std::size_t RdmRequestSize = 270;
    /// Puts count responders behind a port: UIDs 7FF0-IIPPNNNN (ID, port, number from 1).
    void AddRdmResponders(int port, int count);
    std::vector<NodeSimRdmResponder>& RdmResponders(int port);
    /// The mode a port was last set to (0 off, 1 on, 3 or 4 a discovery started).
    int RdmMode(int port) const;
    /// The type byte of a port's block (0 disabled, 1 input, 2 output).
    void SetPortType(int port, std::uint8_t type);
    /// Makes a port output one universe alone (mode Single), given by its two-byte code as
    /// the port block carries it (0x02nn Art-Net, 0x03nn and up sACN).
    void SetPortOutput(int port, std::uint16_t universeCode);
    /// Every output port sends, in single mode, to this sACN universe (1-63999).
    void SetOutputUniverse(int sacnUniverse);
    /// Ports refuse RDM requests while true (the refused flag 0x4000).
    void SetRdmRefused(bool refused) { m_RdmRefused = refused; }

private:
    std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size) const;
    std::vector<std::uint8_t> ConfigReply() const;
    bool PortInRange(std::span<const std::uint8_t> d) const;

    NodeSimModel m_Model;
    unsigned m_Id;
    std::string m_Name;
    int m_Lock = 1;
    int m_Backlight = 1;
    int m_BacklightIntensity = 3;
    int m_LedsIntensity = 3;
    std::uint32_t m_LedAddress = 0;
    std::string m_Password;
    bool m_PasswordChecked = false;
    int m_PasswordChanges = 0;
    int m_RefusedPasswords = 0;
    std::vector<std::array<std::uint8_t, PortBlockSize>> m_PortBlocks;
    std::map<std::pair<int, int>, std::vector<std::uint8_t>> m_Softpatch;
    std::vector<int> m_LineStatus;
    int m_Identifies = 0;
    int m_GlobalWrites = 0;
    int m_PortWrites = 0;
    int m_SoftpatchWrites = 0;
    int m_RefusedWrites = 0;
    std::vector<std::vector<NodeSimRdmResponder>> m_Rdm;
    std::vector<int> m_RdmModes;
    std::vector<int> m_RdmDiscoveries;
    int m_RdmModeRequests = 0;
    int m_RdmRequests = 0;
    int m_OutputRequests = 0; ///< port output data requests (0x80) answered
    bool m_RdmRefused = false;
    std::vector<std::uint8_t> RdmReply(std::span<const std::uint8_t> d);
};
