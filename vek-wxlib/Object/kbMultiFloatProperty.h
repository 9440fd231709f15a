#pragma once
// Several named single-precision numbers under one name: "x=1, y=2" as text, one child element with
// an attribute per sub-value in XML (read back by the element's own name), a nested block with one
// item per sub-value (tags 1, 2, ...) in TLV.
#include <cstdint>

#include "Object/kbMultiValueProperty.h"

class kbMultiFloatProperty : public kbMultiValueProperty<kbMultiFloatProperty, float>
{
public:
    kbMultiFloatProperty() { Init(nullptr, wxString(), wxString(), 0, wxArrayString()); }
    kbMultiFloatProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                         std::uint32_t flags, const wxArrayString& subNames)
    {
        Init(owner, label, name, flags, subNames);
    }

private:
    friend class kbMultiValueProperty<kbMultiFloatProperty, float>;

    static bool Parse(const wxString& text, float& value);
    static wxString Format(float v) { return wxString::FromCDouble(v, 2); }
    static wxString FormatXml(float v) { return wxString::FromCDouble(v, 6); }
    static void WriteItem(kbTlvStream& block, std::uint32_t tag, float v);
    static bool ReadItem(const kbTlvStream& sub, float& value);
    static bool ItemEquals(const kbTlvStream& sub, float v);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbMultiFloatProperty);
};

extern template class kbMultiValueProperty<kbMultiFloatProperty, float>;
