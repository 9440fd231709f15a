#pragma once
// A simulated 8-port switch of the maker (the Pim, the Tamo or the Dov), from the protocol's
// byte tables: the switch report (code 0x11, answering the poll) with its tag, port count,
// link states and (Dov) loop words; the configuration reply 0x8041; the settings packet
// (code 64, 450 or 1438 bytes), taken only after an accepted access password; the merge
// outputs' port and softpatch requests (not on a Pim or Tamo before firmware 2.11); and the
// Dov's cable test. Pure: datagrams in, datagrams out. One thread.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "NodeSimDevice.h"

class NodeSimSwitch
{
public:
    enum class Kind
    {
        Pim,
        Tamo,
        Dov,
    };
    static constexpr int Ports = 8;

    /// key "pim", "tamo" or "dov"; false for another.
    static bool KindOf(const std::string& key, Kind& kind);

    NodeSimSwitch(Kind kind, unsigned id, const std::string& name, const std::string& version);

    std::vector<std::vector<std::uint8_t>> Handle(std::span<const std::uint8_t> datagram);

    /// Link states (Pim, Tamo: 0-3; Dov: 0 or connected) the next reports carry.
    void SetLinks(const std::array<std::uint8_t, Ports>& links) { m_Links = links; }
    /// The Dov's four loop words.
    void SetLoops(const std::array<std::uint16_t, 4>& loops) { m_Loops = loops; }
    void SetPassword(const std::string& password) { m_Password = password; }
    /// The 16 bytes of a port's entry as the device holds it.
    std::vector<std::uint8_t> Entry(int port) const;
    /// The Dov's universe pass table (256 bytes).
    std::vector<std::uint8_t> Table() const;
    int SettingsWrites() const { return m_SettingsWrites; }
    bool HasMerges() const;
    /// Takes name, entries and table back from a state text of an earlier run.
    void Restore(const std::string& stateText);
    /// "key=value" lines: name, entryN (hex), table (Dov, hex), counts.
    std::string StateText() const;

private:
    std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size) const;
    std::vector<std::uint8_t> Report() const;
    std::vector<std::uint8_t> ConfigReply() const;
    std::size_t EntryAt(int port) const;

    Kind m_Kind;
    unsigned m_Id;
    std::string m_Name;
    std::string m_Version;
    std::string m_Password;
    bool m_PasswordChecked = false;
    /// The settings as the device holds them, in the settings packet's layout.
    std::vector<std::uint8_t> m_Settings;
    std::array<std::uint8_t, Ports> m_Links{};
    std::array<std::uint16_t, 4> m_Loops{};
    NodeSimModel m_MergeModel;
    NodeSimDevice m_Merges;
    int m_SettingsWrites = 0;
    int m_ConfigReads = 0;
    int m_MergeSelects = 0;
    /// "ID:name" of each VLAN of the last VLAN list heard (code 0x43), comma-separated.
    std::string m_VlanList;
    int m_RefusedWrites = 0;
};
