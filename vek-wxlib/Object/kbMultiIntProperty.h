#pragma once
// Several named whole numbers under one name: "x=1, y=2" as text, one child element with an
// attribute per sub-value in XML (read back by the element's own name), a nested block with
// one item per sub-value (tags 1, 2, ...) in TLV.
#include <vector>

#include "Object/kbMultiProperty.h"

class kbMultiIntProperty : public kbMultiProperty
{
public:
    kbMultiIntProperty() { Init(nullptr, wxString(), wxString(), 0, wxArrayString()); }
    kbMultiIntProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                       std::uint32_t flags, const wxArrayString& subNames)
    {
        Init(owner, label, name, flags, subNames);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxArrayString& subNames);

    int GetValue(int index) const;
    void SetValue(int value, int index);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<std::vector<int>>(m_Values); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    /// "x=1, y=2" or "1, 2"; "*" keeps a sub-value. False when nothing could be read.
    bool SetValueFromVariant(const wxVariant& variant) override;
    wxString GetValueText(int = 0) const override;
    wxString GetSubValueText(int index) const override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override { return wxVariant(); }
    void CopyFrom(const kbProperty* other) override;
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    static bool Parse(const wxString& text, int& value);
    static wxString Format(int v) { return wxString::Format("%d", v); }

    std::vector<int> m_Values;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbMultiIntProperty);
};
