#pragma once
// A simulated gigabit switch of the maker on its V2 firmware (10 or 18 network ports): the
// switch report (code 0x11, tag "SwitchZelV2"), the TLV read and verify (command 192, answered
// with the settings as TLV items, optionally over two datagrams of one sequence number) and
// the TLV write (193), whose items it keeps. Its TLV coder is its own, written from the
// format: an item is a header byte (low four bits the tag difference to the previous item,
// high four bits the length; 12-15 announce 1-4 extra big-endian bytes), the extra tag bytes,
// the extra length bytes, the data; 0x10 restarts the tag count, 0x00 ends the items. Pure:
// datagrams in, datagrams out. One thread.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class NodeSimZelV2
{
public:
    static constexpr std::size_t MaxPayload = 1200;

    NodeSimZelV2(int ports, unsigned id, const std::string& name, const std::string& version);

    std::vector<std::vector<std::uint8_t>> Handle(std::span<const std::uint8_t> datagram);
    /// Replies from now on travel as two datagrams of one sequence number.
    void SetSplit(bool split) { m_Split = split; }
    int Ports() const { return m_Ports; }

    struct Port
    {
        int mode = 1;
        int vlan = 1;
        int speed = 0;
        std::array<int, 16> trunk{};
    };
    Port PortAt(int index) const;
    void SetPort(int index, const Port& port);
    void SetControlVlan(int vlan);
    /// The TLV payload of a reply: every category the switch has, with its items.
    std::vector<std::uint8_t> Payload() const;
    /// "key=value" lines: name, controlvlan, primary, backup, portN=mode,vlan,speed,trunk...,
    /// reads, verifies, writes (datagrams), splits.
    std::string StateText() const;

    // The coder (public for the tests).
    static void PutItem(std::vector<std::uint8_t>& out, std::uint32_t& last, std::uint32_t tag,
                        std::span<const std::uint8_t> data);
    static std::vector<std::uint8_t> Number(std::int32_t value);
    struct Item
    {
        std::uint32_t tag;
        std::vector<std::uint8_t> data;
    };
    /// The items of a sequence, to its end byte or the first malformed item.
    static std::vector<Item> Items(std::span<const std::uint8_t> bytes);

private:
    std::vector<std::uint8_t> Frame(std::uint16_t command, std::uint16_t sequence,
                                     std::span<const std::uint8_t> payload) const;
    void Apply(std::span<const std::uint8_t> payload);

    int m_Ports;
    unsigned m_Id;
    /// Category id -> item tag -> item data, as written or as the device starts.
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::uint8_t>>> m_Values;
    bool m_Split = false;
    std::uint16_t m_ReplySequence = 0;
    int m_Reads = 0;
    int m_Verifies = 0;
    int m_Writes = 0;
    int m_Splits = 0;
};

/// The switch's control lines: "split=1" makes its replies travel in two datagrams;
/// "controlvlan=N" and "portN=mode,vlan,speed,trunk..." set what it holds, as a user at the
/// device would.
void ReadControl(const std::string& path, NodeSimZelV2& device, std::string& last);
