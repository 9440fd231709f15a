#pragma once
// A text holding a file name. With a base path set (the show file's path), the file form holds
// the name relative to the base path's folder and reading makes it absolute again.
#include <wx/filename.h>

#include "Object/kbStringProperty.h"

class kbFileProperty : public kbStringProperty
{
public:
    kbFileProperty() = default;
    kbFileProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                   std::uint32_t flags, const wxString& value)
        : kbStringProperty(owner, label, name, flags, value)
    {
    }

    /// basePath is not owned; it names a file whose folder relative names are based on.
    void SetBasePath(const wxString* basePath) { m_BasePath = basePath; }
    const wxFileName& GetFileName() const { return m_FileName; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override { TakeText(text); }

private:
    bool TakeText(const wxString& text);

    wxFileName m_FileName;
    const wxString* m_BasePath = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbFileProperty);
};
