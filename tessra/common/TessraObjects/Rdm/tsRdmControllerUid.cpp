/*
 * Holds the controller UID of this process in one function-local static, which gets a random value
 * at the first call. Install then replaces it with the UID kept under ConfigKey; when Parse
 * refuses the kept text, it makes a new one, writes it back and flushes the store, so the next
 * start finds the same UID.
 */
#include "TessraObjects/Rdm/tsRdmControllerUid.h"
#include "Settings/tsSettings.h"

#include <random>

#include <wx/config.h>

namespace
{
std::uint32_t FreshRandom()
{
    std::random_device device;
    return static_cast<std::uint32_t>(device());
}

tsRdmUid& Current()
{
    static tsRdmUid uid = tsRdmControllerUid::Make(FreshRandom());
    return uid;
}
} // namespace

namespace tsRdmControllerUid
{
const tsRdmUid& Get()
{
    return Current();
}

void Set(const tsRdmUid& uid)
{
    Current() = uid;
}

// The remainder is 0 to 0xFFFFFFFD, so adding 1 gives 1 to 0xFFFFFFFE. A random 0 gives device 1,
// and so does 0xFFFFFFFE.
tsRdmUid Make(std::uint32_t random)
{
    // Neither 0 nor the broadcast 0xFFFFFFFF.
    std::uint32_t device = random % 0xFFFFFFFEu + 1u;
    return {static_cast<std::uint8_t>(Manufacturer >> 8), static_cast<std::uint8_t>(Manufacturer),
            static_cast<std::uint8_t>(device >> 24),      static_cast<std::uint8_t>(device >> 16),
            static_cast<std::uint8_t>(device >> 8),       static_cast<std::uint8_t>(device)};
}

wxString Format(const tsRdmUid& uid)
{
    return wxString::Format("%02X%02X:%02X%02X%02X%02X", uid[0], uid[1], uid[2], uid[3], uid[4],
                            uid[5]);
}

std::optional<tsRdmUid> Parse(const wxString& text)
{
    const wxString manufacturer = text.BeforeFirst(':');
    const wxString device = text.AfterFirst(':');
    unsigned long m = 0;
    unsigned long d = 0;
    if (manufacturer.length() != 4 || device.length() != 8 || !manufacturer.ToULong(&m, 16) ||
        !device.ToULong(&d, 16) || m == 0 || m >= 0xFFFF || d == 0 || d >= 0xFFFFFFFFul)
    {
        return std::nullopt;
    }
    return tsRdmUid{static_cast<std::uint8_t>(m >> 8),  static_cast<std::uint8_t>(m),
                    static_cast<std::uint8_t>(d >> 24), static_cast<std::uint8_t>(d >> 16),
                    static_cast<std::uint8_t>(d >> 8),  static_cast<std::uint8_t>(d)};
}

void Install(wxConfigBase& config)
{
    // An absent key reads as an empty text, which Parse refuses by its length.
    if (const auto kept = Parse(config.Read(ConfigKey, wxString())))
    {
        Set(*kept);
        return;
    }
    Set(Make(FreshRandom()));
    config.Write(ConfigKey, Format(Get()));
    tsSettings::FlushStore(config);
}
} // namespace tsRdmControllerUid
