/*
 * Does the work that properties with several sub-values share whatever their value type: splitting
 * typed text, resolving dotted names, keeping the ids and finding the XML element.
 */
#include "Object/kbMultiProperty.h"

#include <algorithm>

#include <wx/xml/xml.h>

wxPGProperty* kbMultiProperty::GetPGPropertyById(int id)
{
    if (id == 0)
    {
        return m_PGProperty;
    }
    return nullptr;
}

bool kbMultiProperty::HasId(int id) const
{
    return std::find(m_SubIds.begin(), m_SubIds.end(), id) != m_SubIds.end();
}

wxArrayString kbMultiProperty::SplitSubValueTexts(const wxString& text, size_t count)
{
    wxArrayString parts = SplitString(text, ",");
    // Texts beyond count are dropped but missing ones are not filled in, so callers go by the size
    // of the result. "x=1, y=*" with count 2 gives "1" and "*".
    if (parts.size() > count)
    {
        parts.resize(count);
    }
    for (wxString& part : parts)
    {
        if (part.Find('=') != wxNOT_FOUND)
        {
            part = part.AfterFirst('=');
        }
        part.Trim(true).Trim(false);
    }
    return parts;
}

bool kbMultiProperty::MatchesName(const wxString& name) const
{
    // "<name>.<sub-value name>", compared in place: no joined text per sub-value.
    const wxString& own = GetName();
    // The length test comes first so that the character at own.length() exists. For the property
    // "Pos" and the name "Pos.x", rest is 4 and one character is left to compare with each
    // sub-value name.
    if (name.length() <= own.length() || name[own.length()] != '.' ||
        name.compare(0, own.length(), own) != 0)
    {
        return false;
    }
    const size_t rest = own.length() + 1;
    for (const wxString& s : m_SubNames)
    {
        if (name.length() - rest == s.length() && name.compare(rest, s.length(), s) == 0)
        {
            return true;
        }
    }
    return false;
}

wxString kbMultiProperty::GetSubValueText(int) const
{
    return GetValueText(0);
}

void kbMultiProperty::SetIdArrays(const std::vector<int>& ids, const std::vector<int>& indexes)
{
    if (&ids != &m_SubIds)
    {
        m_SubIds = ids;
    }
    if (&indexes != &m_SubIndexes)
    {
        m_SubIndexes = indexes;
    }
}

void kbMultiProperty::AddId(int id, int index)
{
    // Both arrays grow together, so an id and its index stand at the same position.
    m_SubIds.push_back(id);
    m_SubIndexes.push_back(index);
}

wxXmlNode* kbMultiProperty::FindOwnElement(wxXmlNode* element) const
{
    const wxString name = GetElementName();
    for (wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            return child;
        }
    }
    return nullptr;
}
