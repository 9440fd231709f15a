/*
 * Keeps a file path as text. Names from a variant or a text are made full in TakeText, edits from
 * the property grid are stored directly, and saving turns the path back into one relative to the
 * base file's folder. m_Value is the text that is shown and saved; m_FileName is the parsed form
 * the setters build it from.
 */
#include "Object/kbFileProperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbFileProperty, kbStringProperty);

wxPGProperty* kbFileProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxFileProperty(GetLabel(), GetName(), m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
    }
    return cell;
}

bool kbFileProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell != nullptr && !cell->GetValue().IsNull())
    {
        m_FileName = wxFileName(cell->GetValue().GetString());
        m_Value = m_FileName.GetFullPath();
    }
    return false;
}

void kbFileProperty::SaveToXml(wxXmlNode* element)
{
    wxString text = m_Value;
    if (m_BasePath != nullptr && !text.empty())
    {
        wxFileName name(text);
        // With base /shows/a.xml, /shows/img/b.png is written as img/b.png. A name on another
        // volume cannot be made relative and stays absolute.
        name.MakeRelativeTo(wxFileName(*m_BasePath).GetPath());
        text = name.GetFullPath();
    }
    element->AddAttribute(GetXmlName(), text);
}

bool kbFileProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    return TakeText(variant.GetString());
}

bool kbFileProperty::TakeText(const wxString& text)
{
    if (text.empty())
    {
        m_Value.clear();
        return false;
    }
    m_FileName = wxFileName(text);
    if (!m_FileName.IsAbsolute() && m_BasePath != nullptr)
    {
        // With base /shows/a.xml, img/b.png becomes /shows/img/b.png.
        m_FileName.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE,
                             wxFileName(*m_BasePath).GetPath());
    }
    else
    {
        m_FileName.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    }
    const wxString full = m_FileName.GetFullPath();
    // Compared after normalizing, so another spelling of the stored path is no change.
    const bool changed = full != m_Value;
    if (changed)
    {
        m_Changed = true;
    }
    m_Value = full;
    return changed;
}
