#pragma once
// Several named whole numbers under one name: "x=1, y=2" as text, one child element with an
// attribute per sub-value in XML (read back by the element's own name), a nested block with
// one item per sub-value (tags 1, 2, ...) in TLV.
#include <cstdint>

#include "Object/kbMultiValueProperty.h"

class kbMultiIntProperty : public kbMultiValueProperty<kbMultiIntProperty, int>
{
public:
    kbMultiIntProperty() { Init(nullptr, wxString(), wxString(), 0, wxArrayString()); }
    kbMultiIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                       std::uint32_t flags, const wxArrayString& subNames)
    {
        Init(owner, label, name, flags, subNames);
    }

private:
    friend class kbMultiValueProperty<kbMultiIntProperty, int>;

    static bool Parse(const wxString& text, int& value);
    static wxString Format(int v) { return wxString::Format("%d", v); }
    static wxString FormatXml(int v) { return wxString::Format("%d", v); }
    static void WriteItem(kbTlvStream& block, std::uint32_t tag, int v);
    static bool ReadItem(const kbTlvStream& sub, int& value);
    static bool ItemEquals(const kbTlvStream& sub, int v);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbMultiIntProperty);
};

extern template class kbMultiValueProperty<kbMultiIntProperty, int>;
