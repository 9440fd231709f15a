/*
 * Starts from a default-built key and overwrites just the numbers the configuration holds, so
 * stored and built-in values can mix.
 */
#include "Update/kbDescrambleKeySettings.h"

#include <wx/config.h>

kbDescrambleKey ReadDescrambleKey(wxConfigBase* config)
{
    kbDescrambleKey key;
    // false keeps Get from creating a configuration object when none is set.
    if (config == nullptr)
        config = wxConfigBase::Get(false);
    if (config == nullptr)
        return key;
    auto read = [config](const wxString& name, std::uint32_t& value) {
        long stored = 0;
        if (config->Read(name, &stored))
            value = static_cast<std::uint32_t>(stored);
    };
    read("/Firmware/DescrambleKey", key.key);
    // Entry names count from 1: constants[0] comes from DescrambleConstant1.
    for (std::size_t i = 0; i < key.constants.size(); ++i)
        read(wxString::Format("/Firmware/DescrambleConstant%zu", i + 1), key.constants[i]);
    return key;
}
