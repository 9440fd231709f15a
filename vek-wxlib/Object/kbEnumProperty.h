#pragma once
// A value chosen from a fixed list of labelled numbers. A stored number that matches no choice
// is kept and shown as "?"; it is never replaced by another choice without a trace.
#include <wx/propgrid/property.h>

#include "Object/kbProperty.h"

/// Selects the constructors that share a fixed choice list (as InitShared does).
struct kbSharedChoicesTag
{
    explicit kbSharedChoicesTag() = default;
};
inline constexpr kbSharedChoicesTag kbSharedChoices{};

struct kbChoiceValue
{
    int value = 0;
    int index = 0;
    wxString shownText;
};

class kbEnumProperty : public kbProperty
{
public:
    kbEnumProperty() { Init(nullptr, wxString(), wxString(), 0, wxPGChoices(), 0); }
    kbEnumProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                   std::uint32_t flags, const wxPGChoices& choices, int value)
    {
        Init(owner, label, name, flags, choices, value);
    }
    /// Made as InitShared makes it, in one step (objects made by the thousand).
    kbEnumProperty(kbSharedChoicesTag, kbObjectWithProperties* owner, const wxString& label,
                   const wxString& name, std::uint32_t flags, const wxPGChoices& choices,
                   int value)
    {
        InitShared(owner, label, name, flags, choices, value);
    }
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, const wxPGChoices& choices, int value);
    /// As Init, sharing the entries of choices, a list that never changes (one for every
    /// object of a class) instead of copying them.
    void InitShared(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                    std::uint32_t flags, const wxPGChoices& choices, int value);

    int GetValue() const { return m_Value; }
    void SetValue(int value);
    int GetIndex() const { return m_Index; }
    /// For a change of the entries: this property's own list from then on.
    wxPGChoices& GetChoices() { return MakeChoicesOwn(); }
    const wxPGChoices& GetChoices() const { return m_Choices; }
    /// Takes the entries of choices, shared until either side changes them (what assigning
    /// to GetChoices() gives, without first copying the entries it replaces).
    void ShareChoices(const wxPGChoices& choices) { m_Choices = choices; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override;
    /// A typed text that is none of the entries (nor a number) is refused with a message.
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    wxString GetValueText(int = 0) const override { return wxString::Format("%d", m_Value); }
    wxString GetDisplayText() const override { return m_ShownText; }
    int CompareValue(const kbProperty* other) const override;
    int GetInt() const override { return m_Value; }
    wxVariant GetVariant() const override { return wxVariant(static_cast<long>(m_Value)); }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return m_Value; }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    wxPGChoices& MakeChoicesOwn();
    /// A number from outside; true when the value changed.
    bool TakeNumber(int number);
    int m_Value = 0;
    int m_Index = 0;
    wxString m_ShownText;
    wxPGChoices m_Choices;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbEnumProperty);
};
