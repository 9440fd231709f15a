#pragma once
// RDM responders behind a simulated node's output port, from E1.20's tables: GET and SET of
// DEVICE_LABEL, IDENTIFY_DEVICE and DMX_START_ADDRESS, GET of DEVICE_INFO,
// SUPPORTED_PARAMETERS and SOFTWARE_VERSION_LABEL; any other parameter is answered
// NACK_REASON UNKNOWN_PID. Messages are handled from the sub-START code on, without the START
// code, as the maker's node carries them; answers end with the E1.20 checksum.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class NodeSimRdmResponder
{
public:
    using Uid = std::array<std::uint8_t, 6>;
    NodeSimRdmResponder(const Uid& uid, const std::string& label);

    /// The answer to a request addressed to this responder; none for another UID, a
    /// broadcast, a malformed request or a command class it does not answer.
    std::optional<std::vector<std::uint8_t>> Answer(std::span<const std::uint8_t> request);

    const Uid& GetUid() const { return m_Uid; }
    const std::string& Label() const { return m_Label; }
    bool Identifying() const { return m_Identify != 0; }
    int StartAddress() const { return m_StartAddress; }
    int Gets() const { return m_Gets; }
    int Sets() const { return m_Sets; }

    static constexpr std::uint16_t PidSupportedParameters = 0x0050;
    static constexpr std::uint16_t PidDeviceInfo = 0x0060;
    static constexpr std::uint16_t PidDeviceLabel = 0x0082;
    static constexpr std::uint16_t PidSoftwareVersionLabel = 0x00C0;
    static constexpr std::uint16_t PidDmxStartAddress = 0x00F0;
    static constexpr std::uint16_t PidIdentifyDevice = 0x1000;

private:
    std::vector<std::uint8_t> Reply(std::span<const std::uint8_t> request, std::uint8_t type,
                                    const std::vector<std::uint8_t>& data) const;

    Uid m_Uid;
    std::string m_Label;
    std::uint8_t m_Identify = 0;
    int m_StartAddress = 1;
    int m_Gets = 0;
    int m_Sets = 0;
};
