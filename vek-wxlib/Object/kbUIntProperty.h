#pragma once
// A unsigned 32-bit number with a range (stepping past an end wraps to the other end)
// and, with flag 0x8, a value unique among the objects of its pool. With flag 0x800 a
// multi-object grid edit numbers the objects in sequence (previous value + m_Step).
#include <cstdint>

#include "Object/kbProperty.h"

class kbPool;

class kbUIntProperty : public kbProperty
{
public:
    kbUIntProperty() { Init(nullptr, wxString(), wxString(), 0, 0); }
    kbUIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                   std::uint32_t flags, std::uint32_t value)
    {
        Init(owner, label, name, flags, value);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, std::uint32_t value);

    std::uint32_t GetValue() const { return m_Value; }
    /// Applies the wrap and uniqueness rules; returns the value stored.
    std::uint32_t SetValue(std::uint32_t value);
    void SetRange(std::uint32_t minimum, std::uint32_t maximum);
    std::uint32_t GetMinimum() const { return m_Minimum; }
    std::uint32_t GetMaximum() const { return m_Maximum; }
    void SetPool(kbPool* pool) { m_Pool = pool; }
    kbPool* GetPool() const { return m_Pool; }
    /// The two low nibbles as "%1X-%1X": 0x2A gives "2-A".
    wxString FormatAsNibblePair() const;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<std::uint32_t>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    int GetInt() const override { return static_cast<int>(m_Value); }
    wxVariant GetVariant() const override
    {
        return wxVariant(static_cast<long>(static_cast<int>(m_Value)));
    }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return static_cast<double>(m_Value); }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

    /// Candidate stepped until no other object of the pool holds it.
    std::uint32_t UniqueCheck(std::uint32_t candidate, bool upward) const;

private:
    /// A value from outside (file, device, text): held inside the range, with a trace line.
    void SetFromOutside(long long candidate);

    std::uint32_t m_Value = 0;
    std::uint32_t m_Minimum = 0;
    std::uint32_t m_Maximum = 4294967295u;
    kbPool* m_Pool = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbUIntProperty);
};
