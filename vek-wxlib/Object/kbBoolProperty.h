/*
 * Holds one bool and presents it in the forms the property base class asks for. The text, number
 * and variant getters derive from m_Value on each call, so there is no second copy to keep in
 * step. Both constructors go through Init, which sets up the base before storing the value.
 */
#pragma once
// A truth value: "True"/"False" in XML, "yes"/"no" as value text, one byte in TLV.
#include "Object/kbProperty.h"

class kbBoolProperty : public kbProperty
{
public:
    kbBoolProperty() { Init(nullptr, wxString(), wxString(), 0, false); }
    kbBoolProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                   std::uint32_t flags, bool value)
    {
        Init(owner, label, name, flags, value);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, bool value)
    {
        kbProperty::Init(owner, label, name, flags);
        // Stored directly, not through SetValue, so an initial value of true doesn't count as a
        // change.
        m_Value = value;
    }

    bool GetValue() const { return m_Value; }
    bool SetValue(bool value);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<bool>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    /// "yes" and "True" are true; other texts are read as a number, true when not 0.
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override;
    // The lower-case form matters: ReadValueText matches "yes" exactly, while the "Yes" of
    // GetDisplayText is meant for display and has no such match.
    wxString GetValueText(int = 0) const override { return m_Value ? "yes" : "no"; }
    wxString GetDisplayText() const override { return m_Value ? "Yes" : "No"; }
    int CompareValue(const kbProperty* other) const override;
    // Exactly 0 or 1, which CompareValue and CompareTlv rely on when they compare this property as
    // a number.
    int GetInt() const override { return m_Value ? 1 : 0; }
    wxVariant GetVariant() const override { return wxVariant(m_Value); }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return m_Value ? 1.0 : 0.0; }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    bool m_Value = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbBoolProperty);
};
