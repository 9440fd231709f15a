#pragma once
// Firmware images (".dfu"): an image starts with 0x55 0xAA, as stored or after descrambling
// it in place. Bytes 30-31 hold the platform code (in the info reply's byte order) and bytes
// 36-39 the erase parameter. Both programs read images through here so that they accept the
// same files. No toolkit here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// The descrambler's key and the constants of its eleven-step cycle (multiply, subtract, add,
/// divide, shift right, multiply, subtract, add, divide, add, multiply). Both programs read
/// them from the same settings; the defaults are the built-in values.
struct kbDescrambleKey
{
    std::uint32_t key = 0x7A3C19E5u;
    std::array<std::uint32_t, 11> constants{0x41C64E6Du, 0x3039u,     0x9E3779B9u, 3u,
                                            7u,          0x00010DCDu, 0x2545F491u, 0x3C6EF35Fu,
                                            5u,          0x6C8E9CF5u, 0x5851F42Du};
};

/// Descrambles length bytes in place. The byte stream depends only on key and length, so a
/// second call gives the bytes back. A divisor of 0 is taken as 1; shifts use the low 5 bits.
void DescrambleFirmwareImage(const kbDescrambleKey& key, std::uint8_t* bytes, std::size_t length);

enum class kbFirmwareImageError
{
    None,
    CannotOpen, ///< the file could not be read: no message of the channel's own
    Wrong,      ///< "Firmware File is wrong"
};

class kbFirmwareImage
{
public:
    static constexpr std::size_t MaxBytes = 1024 * 1024;
    static constexpr std::size_t MinBytes = 40;
    static constexpr const char* WrongText = "Firmware File is wrong";
    /// The check the last Accept failed on; None after a good image.
    enum class Check
    {
        None,
        Size,
        StartCode,
    };

    /// Reads and checks a file; a file over MaxBytes or under MinBytes is Wrong.
    kbFirmwareImageError Load(const std::string& path, const kbDescrambleKey& key = {});
    /// Checks bytes already read (descrambled in place when needed).
    kbFirmwareImageError Accept(std::vector<std::uint8_t> bytes, const kbDescrambleKey& key = {});

    Check FailedCheck() const { return m_Failed; }
    /// WrongText and which check failed, for the box (English, as WrongText).
    std::string WrongMessage() const;

    std::span<const std::uint8_t> Bytes() const { return m_Bytes; }
    std::size_t Size() const { return m_Bytes.size(); }
    bool WasScrambled() const { return m_WasScrambled; }
    std::array<std::uint8_t, 2> PlatformBytes() const;
    std::array<std::uint8_t, 4> EraseParameter() const;
    std::size_t BlockCount() const;
    /// The progress percent while the block at offset is in flight.
    unsigned ProgressPercent(std::size_t offset) const;

private:
    std::vector<std::uint8_t> m_Bytes;
    bool m_WasScrambled = false;
    Check m_Failed = Check::None;
    std::size_t m_FailedSize = 0;
};
