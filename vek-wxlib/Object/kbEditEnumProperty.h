#pragma once
// A choice list that also takes a typed whole number within a range. A number outside the
// range is refused with a message and leaves the value as it was.
#include <wx/propgrid/property.h>

#include "Object/kbEnumProperty.h"
#include "Object/kbProperty.h"

class kbEditEnumProperty : public kbProperty
{
public:
    kbEditEnumProperty() { Init(nullptr, wxString(), wxString(), 0, wxPGChoices(), -1); }
    kbEditEnumProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                       std::uint32_t flags, const wxPGChoices& choices, int index)
    {
        Init(owner, label, name, flags, choices, index);
    }
    /// Made as InitShared makes it, in one step (objects made by the thousand).
    kbEditEnumProperty(kbSharedChoicesTag, kbObjectWithProperties* owner, const wxString& label,
                       const wxString& name, std::uint32_t flags, const wxPGChoices& choices,
                       int index)
    {
        InitShared(owner, label, name, flags, choices, index);
    }
    /// index selects the starting choice (-1: none, value 0).
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxPGChoices& choices, int index);
    /// As Init, sharing the entries of choices, a list that never changes (one for every
    /// object of a class) instead of copying them.
    void InitShared(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                    std::uint32_t flags, const wxPGChoices& choices, int index);

    int GetValue() const { return m_Value; }
    /// False (and a message) when value lies outside the range.
    bool SetValue(int value);
    void SetRange(int minimum, int maximum);
    int GetIndex() const { return m_Index; }
    wxString GetShownText() const { return m_ShownText; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    /// A typed text that is none of the entries (nor a number) is refused with a message.
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    wxString GetValueText(int = 0) const override { return m_ShownText; }
    int CompareValue(const kbProperty* other) const override;
    int GetInt() const override { return m_Value; }
    wxVariant GetVariant() const override { return wxVariant(m_ShownText); }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return m_Value; }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    /// The starting choice of Init (-1: none, value 0).
    void SelectIndex(int index);
    /// This property's own list from here on (InitShared shares it with others).
    wxPGChoices& MakeChoicesOwn();

    int m_Value = 0;
    int m_Index = -1;
    wxString m_ShownText;
    wxPGChoices m_Choices;
    int m_Minimum = -2147483647 - 1;
    int m_Maximum = 2147483647;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbEditEnumProperty);
};
