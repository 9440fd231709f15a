#pragma once
// The shared body of the multi-value kinds: one array of T sized by the sub-value names, with
// the text, grid, XML, copy and TLV forms. Derived supplies how one sub-value is read and
// written: Parse, Format (display), FormatXml, WriteItem, ReadItem and ItemEquals (one TLV
// item). Instantiated in kbMultiValueProperty.cpp for each kind.
#include <cstdint>
#include <vector>

#include "Object/kbMultiProperty.h"

template <class Derived, typename T> class kbMultiValueProperty : public kbMultiProperty
{
public:
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxArrayString& subNames);

    T GetValue(int index) const;
    void SetValue(T value, int index);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<std::vector<T>>(m_Values); }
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

protected:
    kbMultiValueProperty() = default;

    std::vector<T> m_Values;
};
