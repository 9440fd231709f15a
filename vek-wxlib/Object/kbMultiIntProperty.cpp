/*
 * Supplies the whole-number conversions for kbMultiValueProperty; in TLV a value travels as a
 * number item, not as text.
 */
#include "Object/kbMultiIntProperty.h"

#include <cstdint>

#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbMultiIntProperty, kbObject);

bool kbMultiIntProperty::Parse(const wxString& text, int& value)
{
    long long n = 0;
    wxString t(text);
    t.Trim(true).Trim(false);
    // Read as 64 bits first, so that 2147483648 is seen to be too large and refused instead of
    // wrapping.
    if (!t.ToLongLong(&n) || n < INT32_MIN || n > INT32_MAX)
    {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

void kbMultiIntProperty::WriteItem(kbTlvStream& block, std::uint32_t tag, int v)
{
    block.WriteNumber(tag, v);
}

bool kbMultiIntProperty::ReadItem(const kbTlvStream& sub, int& value)
{
    value = sub.ItemNumber();
    return true;
}

bool kbMultiIntProperty::ItemEquals(const kbTlvStream& sub, int v)
{
    return sub.ItemNumber() == v;
}
