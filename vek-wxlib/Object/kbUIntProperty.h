#pragma once
// A unsigned 32-bit number with a range (stepping past an end wraps to the other end)
// and, with flag 0x8, a value unique among the objects of its pool. With flag 0x800 a
// multi-object grid edit numbers the objects in sequence (previous value + m_Step).
#include <cstdint>

#include "Object/kbIntegerPropertyBase.h"

class kbUIntProperty : public kbIntegerPropertyBase<kbUIntProperty, std::uint32_t>
{
public:
    kbUIntProperty() { Init(nullptr, wxString(), wxString(), 0, 0); }
    kbUIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                   std::uint32_t flags, std::uint32_t value)
    {
        Init(owner, label, name, flags, value);
    }

    /// The two low nibbles as "%1X-%1X": 0x2A gives "2-A".
    wxString FormatAsNibblePair() const;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    wxString GetValueText(int flags = 0) const override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbUIntProperty);
};

extern template class kbIntegerPropertyBase<kbUIntProperty, std::uint32_t>;
