/*
 * Supplies the single-precision conversions that kbMultiValueProperty calls through its Derived
 * parameter. In TLV a number travels as text, so ReadItem can use the same Parse that serves grid
 * and XML input.
 */
#include "Object/kbMultiFloatProperty.h"

#include <cmath>
#include <string>

#include "Object/kbFixedText.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbMultiFloatProperty, kbObject);

bool kbMultiFloatProperty::Parse(const wxString& text, float& value)
{
    double d = 0.0;
    wxString t(text);
    t.Trim(true).Trim(false);
    // Text such as "inf" or "nan" is refused, and value is then left as it was.
    if (t.empty() || !t.ToCDouble(&d) || !std::isfinite(d))
    {
        return false;
    }
    value = static_cast<float>(d);
    return true;
}

void kbMultiFloatProperty::WriteItem(kbTlvStream& block, std::uint32_t tag, float v)
{
    const std::string text = kbFixedText(v, 6).ToStdString();
    block.WriteItem(tag, reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size()));
}

bool kbMultiFloatProperty::ReadItem(const kbTlvStream& sub, float& value)
{
    return Parse(ReadTlvText(sub, 512), value);
}

bool kbMultiFloatProperty::ItemEquals(const kbTlvStream& sub, float v)
{
    const wxString text = ReadTlvText(sub, 512);
    double d = 0.0;
    // Compared after narrowing to float, as Parse stores it: 0.1 read as a double is not equal to
    // 0.1f until it is cast.
    return !text.empty() && text.ToCDouble(&d) && static_cast<float>(d) == v;
}
