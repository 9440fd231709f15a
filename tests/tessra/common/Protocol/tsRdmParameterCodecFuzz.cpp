// RDM parameter data of any length and content, through every parser: a refused answer is one
// shorter than its fixed fields, texts hold no NUL and no byte from outside the data, lists no
// more records than the data hold. The first byte also picks a manufacturer-specific data type
// and a place for the number writer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Protocol/tsRdmParameterCodec.h"

namespace
{
void FuzzRdmParameterCheck(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

void FuzzRdmParameterText(const std::string& text, std::size_t room)
{
    FuzzRdmParameterCheck(text.size() <= room && text.find('\0') == std::string::npos);
}

template <typename T>
bool FuzzRdmParameterFixed(std::span<const std::uint8_t> data, std::size_t fixed,
                           tsRdmParameterError (*parse)(std::span<const std::uint8_t>, T&), T& out)
{
    const tsRdmParameterError error = parse(data, out);
    FuzzRdmParameterCheck((error == tsRdmParameterError::TooShort) == (data.size() < fixed));
    return error == tsRdmParameterError::None;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    using C = tsRdmParameterCodec;
    const std::span<const std::uint8_t> data(bytes, size);

    tsRdmDeviceInfo info;
    FuzzRdmParameterFixed(data, 19, &C::ParseDeviceInfo, info);
    tsRdmParameterDescription description;
    if (FuzzRdmParameterFixed(data, 20, &C::ParseParameterDescription, description))
    {
        FuzzRdmParameterText(description.description, size - 20);
    }
    tsRdmSelection selection;
    FuzzRdmParameterFixed(data, 2, &C::ParseSelection, selection);
    tsRdmPersonalityDescription personality;
    if (FuzzRdmParameterFixed(data, 3, &C::ParsePersonalityDescription, personality))
    {
        FuzzRdmParameterText(personality.description, size - 3);
    }
    tsRdmNumberedText numbered;
    if (FuzzRdmParameterFixed(data, 1, &C::ParseNumberedText, numbered))
    {
        FuzzRdmParameterText(numbered.text, size - 1);
    }
    tsRdmSlotDescription slot;
    if (FuzzRdmParameterFixed(data, 2, &C::ParseSlotDescription, slot))
    {
        FuzzRdmParameterText(slot.description, size - 2);
    }
    tsRdmBlockAddress block;
    FuzzRdmParameterFixed(data, 4, &C::ParseBlockAddress, block);
    tsRdmSensorDefinition sensor;
    if (FuzzRdmParameterFixed(data, 13, &C::ParseSensorDefinition, sensor))
    {
        FuzzRdmParameterText(sensor.description, size - 13);
    }
    tsRdmSensorValue value;
    FuzzRdmParameterFixed(data, 3, &C::ParseSensorValue, value);
    tsRdmClock clock;
    FuzzRdmParameterFixed(data, 7, &C::ParseClock, clock);
    std::uint8_t byte = 0;
    FuzzRdmParameterFixed(data, 1, &C::ParseByte, byte);
    std::uint16_t word = 0;
    FuzzRdmParameterFixed(data, 2, &C::ParseWord, word);
    std::uint32_t dword = 0;
    FuzzRdmParameterFixed(data, 4, &C::ParseDword, dword);
    FuzzRdmParameterText(C::ParseText(data), size);

    std::vector<tsRdmStatusMessage> messages;
    FuzzRdmParameterCheck(C::ParseStatusMessages(data, messages) == tsRdmParameterError::None &&
                          messages.size() == size / 9);
    std::vector<std::uint16_t> pids;
    FuzzRdmParameterCheck(C::ParseSupportedParameters(data, pids) == tsRdmParameterError::None &&
                          pids.size() == size / 2);
    std::vector<tsRdmSlotInfo> slots;
    FuzzRdmParameterCheck(C::ParseSlotInfo(data, slots) == tsRdmParameterError::None &&
                          slots.size() == size / 5);
    std::vector<tsRdmSlotDefault> defaults;
    FuzzRdmParameterCheck(C::ParseSlotDefaults(data, defaults) == tsRdmParameterError::None &&
                          defaults.size() == size / 3);

    if (size == 0)
    {
        return 0;
    }
    // A manufacturer-specific value of the first byte's type, from the rest.
    const std::uint8_t dataType = bytes[0] & 0x0F;
    const std::span<const std::uint8_t> rest = data.subspan(1);
    tsRdmTypedValue typed;
    if (C::ParseTypedValue(rest, dataType, typed) == tsRdmParameterError::None)
    {
        FuzzRdmParameterCheck(typed.isText == (dataType == C::DataTypeAscii));
        if (typed.isText)
        {
            FuzzRdmParameterText(typed.text, rest.size());
        }
        else if (dataType == C::DataTypeUnsignedWord && rest.size() >= 2)
        {
            // What the writer puts, the reader gives back.
            std::vector<std::uint8_t> again(2);
            FuzzRdmParameterCheck(
                C::WriteNumber(again, 0, 2, static_cast<std::uint32_t>(typed.number)) &&
                std::equal(again.begin(), again.end(), rest.begin()));
        }
    }
    else
    {
        FuzzRdmParameterCheck(typed.number == 0 && rest.size() < 4);
    }
    // The writer, at a place and width the first byte picks, in a buffer of the rest's size.
    std::vector<std::uint8_t> buffer(rest.begin(), rest.end());
    const std::size_t offset = bytes[0] >> 4;
    const std::size_t width = (bytes[0] & 0x07) + 1;
    const bool fits = width <= 4 && offset + width <= buffer.size();
    FuzzRdmParameterCheck(C::WriteNumber(buffer, offset, width, 0xA5A5A5A5u) == fits);
    return 0;
}
