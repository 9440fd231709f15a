#pragma once
// An RGB colour with alpha. Text form "(r,g,b)", followed by "Alpha: a" when alpha is not 255.
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "Object/kbProperty.h"

class kbColorProperty : public kbProperty
{
public:
    kbColorProperty() { Init(nullptr, wxString(), wxString(), 0, *wxWHITE); }
    kbColorProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                    std::uint32_t flags, const wxColour& colour)
    {
        Init(owner, label, name, flags, colour);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxColour& colour)
    {
        kbProperty::Init(owner, label, name, flags);
        m_Value = colour;
    }

    wxColour GetValue() const { return m_Value; }
    void SetValue(const wxColour& colour);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<wxColour>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    /// A long variant is 0xRRGGBB; a text "(r,g,b)", "(r,g,b)Alpha: a" or "(r,g,b,a)".
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override { TakeText(text); }
    wxString GetValueText(int = 0) const override;
    int CompareValue(const kbProperty*) const override { return 0; }
    int GetInt() const override;
    wxVariant GetVariant() const override { return wxVariant(); }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    /// A text from outside; true when the value changed.
    bool TakeText(const wxString& text);
    wxColour m_Value = *wxWHITE;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbColorProperty);
};
