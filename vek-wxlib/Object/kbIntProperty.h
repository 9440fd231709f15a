#pragma once
// A signed 32-bit number with a range (stepping past an end wraps to the other end)
// and, with flag 0x8, a value unique among the objects of its pool.
#include <cstdint>

#include "Object/kbProperty.h"

class kbPool;

class kbIntProperty : public kbProperty
{
public:
    kbIntProperty() { Init(nullptr, wxString(), wxString(), 0, 0); }
    kbIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                  std::uint32_t flags, std::int32_t value)
    {
        Init(owner, label, name, flags, value);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, std::int32_t value);

    std::int32_t GetValue() const { return m_Value; }
    /// Applies the wrap and uniqueness rules; returns the value stored.
    std::int32_t SetValue(std::int32_t value);
    void SetRange(std::int32_t minimum, std::int32_t maximum);
    std::int32_t GetMinimum() const { return m_Minimum; }
    std::int32_t GetMaximum() const { return m_Maximum; }
    void SetPool(kbPool* pool) { m_Pool = pool; }
    kbPool* GetPool() const { return m_Pool; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<std::int32_t>(m_Value); }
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
    std::int32_t UniqueCheck(std::int32_t candidate, bool upward) const;

private:
    /// A value from outside (file, device, text): held inside the range, with a trace line.
    void SetFromOutside(long long candidate);

    std::int32_t m_Value = 0;
    std::int32_t m_Minimum = -2147483647 - 1;
    std::int32_t m_Maximum = 2147483647;
    kbPool* m_Pool = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbIntProperty);
};
