#pragma once
// A document object of any kind the show file holds: its element name and description say
// which, an ID and a group ID order the sorted sections, and a name tells objects apart.
#include "Object/kbCategoryProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Show/tsShowSections.h"

namespace showtest
{
class Object : public kbObjectWithProperties
{
public:
    Object(const wxString& element, const wxString& description, int id = 0,
           const wxString& name = wxString())
    {
        SetElementName(element);
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxString(), 0, description);
        m_Id.Init(this, "ID", wxString(), 0, id);
        m_GroupId.Init(this, "GroupID", wxString(), 0, id);
        m_Name.Init(this, "Name", wxString(), 0, name);
        for (kbProperty* p : std::initializer_list<kbProperty*>{&m_Generic, &m_Description, &m_Id,
                                                                &m_GroupId, &m_Name})
        {
            AddProperty(p);
        }
    }

    wxString Name() const { return m_Name.GetValue(); }
    int Id() const { return m_Id.GetValue(); }

private:
    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
    kbIntProperty m_Id;
    kbIntProperty m_GroupId;
    kbStringProperty m_Name;
};

struct Kind
{
    const char* section;
    const char* element;
    const char* description;
};

// Every section that holds pool objects, with the element and description of its objects.
inline const Kind kKinds[] = {
    {"Universes", "Universe", "Universe"},
    {"NetworkItems", "NetworkItem", "Network Item"},
    {"Fixtures", "Fixture", "Fixture"},
    {"Groups", "Group", "Group"},
    {"Scenes", "Scene", "Scene"},
    {"DrawObjects", "DrawObject", "Draw Object"},
    {"Tools", "Tool", "Tool"},
    {"Layouts", "Layout", "Layout"},
    {"VLANs", "VLAN", "VLAN"},
};

/// The standard table with a reader for every pool section, making test objects.
inline tsShowSections Sections()
{
    tsShowSections sections = tsShowSections::Standard();
    for (const Kind& k : kKinds)
    {
        const wxString element = k.element;
        const wxString description = k.description;
        sections.SetReader(
            k.section, tsShowSections::PoolReader(element, [element, description](const wxXmlNode&)
                                                  { return new Object(element, description); }));
    }
    return sections;
}
} // namespace showtest
