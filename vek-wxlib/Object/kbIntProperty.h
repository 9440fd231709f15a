#pragma once
// A signed 32-bit number with a range (stepping past an end wraps to the other end)
// and, with flag 0x8, a value unique among the objects of its pool.
#include <cstdint>

#include "Object/kbIntegerPropertyBase.h"

class kbIntProperty : public kbIntegerPropertyBase<kbIntProperty, std::int32_t>
{
public:
    kbIntProperty() { Init(nullptr, wxString(), wxString(), 0, 0); }
    kbIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                  std::uint32_t flags, std::int32_t value)
    {
        Init(owner, label, name, flags, value);
    }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    wxString GetValueText(int flags = 0) const override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbIntProperty);
};

extern template class kbIntegerPropertyBase<kbIntProperty, std::int32_t>;
