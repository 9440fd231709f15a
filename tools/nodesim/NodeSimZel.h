#pragma once
// A simulated gigabit switch of the maker on its first firmware (the 10-port model), from the
// protocol's byte tables: the switch report (code 0x11, tag "SwitchZel") with its link
// states; the 1354-byte configuration block (0x8041) with the four-bit port counts of its slave
// units; the global settings block (code 64), taken only after an accepted access password;
// the unit information reply (0x18); and the units' port, softpatch and port status requests,
// routed by the unit-coded port index (unit << 4 | port, unit A = 1) to simulated 8-port
// nodes. Units can be added and removed while it runs. Pure: datagrams in, datagrams out.
// One thread.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "NodeSimDevice.h"

class NodeSimZel
{
public:
    static constexpr int Ports = 10;
    static constexpr int MaxUnits = 15;
    static constexpr std::size_t BlockSize = 1354;

    NodeSimZel(unsigned id, const std::string& name, const std::string& version);

    std::vector<std::vector<std::uint8_t>> Handle(std::span<const std::uint8_t> datagram);
    void SetLinks(const std::vector<std::uint8_t>& links);
    /// Which unit slots (from A) hold an 8-port unit; a unit taken out and put back keeps
    /// what it was programmed with, as the device does.
    void SetUnits(const std::vector<bool>& present);
    void SetPassword(const std::string& password);
    /// Port i's 8-byte entry of the block.
    std::vector<std::uint8_t> Entry(int port) const;
    const NodeSimDevice* Unit(int slot) const;
    /// "key=value" lines: name, entryN (hex), units, counts, then each unit's lines as
    /// "unitA.key=value".
    std::string StateText() const;

private:
    std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size) const;
    std::vector<std::uint8_t> Report() const;
    std::vector<std::uint8_t> Block() const;
    std::vector<std::vector<std::uint8_t>> ToUnit(std::span<const std::uint8_t> datagram, int slot,
                                                  int unitIndex);

    unsigned m_Id;
    std::string m_Name;
    std::string m_Version;
    std::string m_Password;
    bool m_PasswordChecked = false;
    std::vector<std::uint8_t> m_Settings;
    std::vector<std::uint8_t> m_Links;
    NodeSimModel m_UnitModel;
    NodeSimDevice m_Gate; ///< answers the access password as the devices do
    std::array<std::unique_ptr<NodeSimDevice>, MaxUnits> m_Units;
    std::array<bool, MaxUnits> m_Present{};
    int m_BlockReads = 0;
    int m_BlockWrites = 0;
    int m_RefusedWrites = 0;
    int m_UnitInfos = 0;
    std::string m_Selects; ///< port indexes selected, comma-separated
};
