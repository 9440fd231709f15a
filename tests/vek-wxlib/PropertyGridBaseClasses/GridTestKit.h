#pragma once
// Document objects for the grid and list tests: a "Generic" heading with an ID, a name, a
// level that asks before it changes, a "Net Settings" heading with an address, and a kind
// without the second heading.
#include <wx/event.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

namespace gridtest
{
class Thing : public kbObjectWithProperties
{
public:
    explicit Thing(unsigned id = 0, const wxString& name = wxString(), int level = 0,
                   bool withNet = true)
    {
        SetElementName(withNet ? "Thing" : "Plain Thing");
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxString(), kbPROP_COLUMN,
                           withNet ? "Thing" : "Plain");
        m_Id.Init(this, "ID", wxString(), kbPROP_COLUMN, id);
        m_Id.SetRange(0, 100000);
        m_Name.Init(this, "Name", wxString(), kbPROP_COLUMN, name);
        m_Level.Init(this, "Level", wxString(), kbPROP_ASK | kbPROP_COLUMN, level);
        m_Level.SetRange(-1000, 1000);
        m_Net.Init(this, "Net Settings");
        m_Address.Init(this, "IP Address", wxString(), 0, "2.0.0.1");
        m_Name.m_Id = 3;
        m_Level.m_Id = 4;
        AddProperty(&m_Generic);
        AddProperty(&m_Description);
        AddProperty(&m_Id);
        AddProperty(&m_Name);
        AddProperty(&m_Level);
        if (withNet)
        {
            AddProperty(&m_Net);
            AddProperty(&m_Address);
        }
    }
    void OnPropertyChanged(const wxString& name) override { told.push_back(name); }
    void OpenView() override { ++opened; }

    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbIntProperty m_Level;
    kbCategoryProperty m_Net;
    kbStringProperty m_Address;
    std::vector<wxString> told;
    int opened = 0;
};
} // namespace gridtest
