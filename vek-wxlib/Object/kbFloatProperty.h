/*
 * Holds a float behind the common property interface, so that grids, files, comparisons and copies
 * can handle it without knowing its type. The inline getters convert m_Value on each call and
 * store nothing, so the float stays the single source for the text, integer, double and variant
 * forms. SetValue is the way to change it with change tracking.
 */
#pragma once
// A single-precision number. Written with six decimals and shown with two, always in the C
// locale so files read the same everywhere; its TLV form is the six-decimal text.
#include "Object/kbProperty.h"

class kbFloatProperty : public kbProperty
{
public:
    kbFloatProperty() { Init(nullptr, wxString(), wxString(), 0, 0.0f); }
    kbFloatProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                    std::uint32_t flags, float value)
    {
        Init(owner, label, name, flags, value);
    }
    // Stores the starting value directly rather than through SetValue, so the assignment does not
    // count as a change.
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, float value)
    {
        kbProperty::Init(owner, label, name, flags);
        m_Value = value;
    }

    float GetValue() const { return m_Value; }
    float SetValue(float value);
    // Reaches the grid cell only, when AddPropertyToPropertyGrid creates it; the text and file
    // forms have their own fixed decimals.
    void SetPrecision(int precision) { m_Precision = precision; }
    int GetPrecision() const { return m_Precision; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    // Allocated with new and handed out as a raw pointer; SetValueFromCopy reads such a copy
    // without deleting it.
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<float>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override;
    wxString GetValueText(int = 0) const override { return wxString::FromCDouble(m_Value, 2); }
    int CompareValue(const kbProperty* other) const override;
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    int GetInt() const override { return static_cast<int>(m_Value); }
    wxVariant GetVariant() const override { return wxVariant(static_cast<double>(m_Value)); }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return m_Value; }
    /// Copies the exact value, not the two-decimal text.
    void CopyFrom(const kbProperty* other) override;
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    float m_Value = 0.0f;
    int m_Precision = 6;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbFloatProperty);
};
