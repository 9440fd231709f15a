/*
 * The value methods are overridden to do nothing or to report no change, so a heading can stand in
 * a list of properties beside those with values. Its own state is the expanded flag, which
 * AddPropertyToPropertyGrid reads.
 */
#pragma once
// A heading: groups the properties added after it, names their XML child element and their
// TLV block. Carries no value.
#include "Object/kbProperty.h"

class kbCategoryProperty : public kbProperty
{
public:
    kbCategoryProperty() { Init(nullptr, wxString()); }
    kbCategoryProperty(kbObjectWithProperties* owner, const wxString& label) { Init(owner, label); }
    void Init(kbObjectWithProperties* owner, const wxString& label)
    {
        // One text serves as both label and name, so a different label also gives a different
        // name.
        kbProperty::Init(owner, label, label, 0);
    }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void SaveToXml(wxXmlNode*) override {}
    bool SetValueFromVariant(const wxVariant&) override { return false; }
    bool SetValueFromPGProperty(wxPGProperty*, kbProperty*) override { return false; }
    void UpdatePGProperty(wxPGProperty*) override {}
    wxString GetValueText(int = 0) const override { return wxString(); }
    bool IsCategory() const override { return true; }
    int CompareValue(const kbProperty*) const override { return 0; }
    wxVariant GetVariant() const override { return wxVariant(); }
    void SetExpanded(bool expanded) override { m_CategoryExpanded = expanded; }
    bool IsExpanded() const { return m_CategoryExpanded; }

private:
    // Read when the cell is made: a later SetExpanded does not touch a cell that already exists.
    bool m_CategoryExpanded = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbCategoryProperty);
};
