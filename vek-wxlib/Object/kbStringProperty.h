#pragma once
// A text with an optional maximum length. With flag 0x4 it is a password: its value text is
// masked (lists, filters, prints, the web remote, the change question) and it stays out of XML;
// only kbVALUE_TEXT_CLEAR and the TLV form to the device carry it in clear.
#include "Object/kbProperty.h"

class kbStringProperty : public kbProperty
{
public:
    kbStringProperty() { Init(nullptr, wxString(), wxString(), 0, wxString()); }
    kbStringProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                     std::uint32_t flags, const wxString& value)
    {
        Init(owner, label, name, flags, value);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxString& value)
    {
        kbProperty::Init(owner, label, name, flags);
        m_Value = value;
    }

    wxString GetValue() const { return m_Value; }
    /// The value without a copy, for readers that go over many objects.
    const wxString& GetValueRef() const { return m_Value; }
    virtual void SetValue(const wxString& value);
    void SetMaxLength(int maxLength);
    int GetMaxLength() const { return m_MaxLength; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<wxString>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override { SetValue(text); }
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override { return wxVariant(m_Value); }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

    /// Numbers before texts, numbers by value, texts in reverse character order.
    static int CompareTexts(const wxString& a, const wxString& b);

protected:
    wxString m_Value;
    int m_MaxLength = -1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbStringProperty);
};
