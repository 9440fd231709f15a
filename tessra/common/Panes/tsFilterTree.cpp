#include "Panes/tsFilterTree.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Theme/tsButton.h"
#include "Theme/tsDrawingResources.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Panes/tsResourceTree.h"
#include "Settings/tsGlobals.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFilterTree, wxPanel);

tsFilterTree::tsFilterTree() = default;

tsFilterTree::tsFilterTree(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                           const wxString& fixedFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_filterBox = new kbFilterComboCtrl(this, FilterBoxId,
                                        pool != nullptr ? &pool->GetObjects() : nullptr,
                                        fixedFilter);
    m_tree = new tsResourceTree(this, TreeId, pool);
    sizer->Add(m_filterBox, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_tree, 1, wxEXPAND, 0);
    SetSizer(sizer);
    if (m_filterBox->m_Text != nullptr)
    {
        m_filterBox->m_Text->SetBackgroundColour(wxColour(150, 150, 150));
    }
    for (wxWindow* child : m_filterBox->GetChildren())
    {
        StyleButton(dynamic_cast<kbButton*>(child));
    }
    SetBackgroundColour(*wxBLACK);
    Bind(kbEVT_FILTER_CHANGED, &tsFilterTree::OnFilterChanged, this);
    Bind(kbEVT_POOL_CHANGED, &tsFilterTree::OnPoolChanged, this);
    Bind(kbEVT_OBJECT_DELETED, &tsFilterTree::OnPoolDeleted, this);
    const std::pair<const char*, const char*> columns[] = {
        {"GenericName", "Name"},         {"GenericID", "ID"},
        {"GenericManufacturer", "Manufacturer"}, {"GenericType", "Type"},
        {"GenericMode", "Mode"},         {"GenericLocation", "Location"}};
    for (const auto& [property, heading] : columns)
    {
        m_filterBox->AddColumn(wxGetTranslation(heading), property);
    }
    SetPool(pool);
    Refresh();
}

tsFilterTree::~tsFilterTree()
{
    // The main window deletes the global pool before its child windows go.
    if (m_poolIsGlobal && gObjectPool != m_pool)
    {
        m_pool = nullptr;
    }
    SetPool(nullptr);
}

void tsFilterTree::SetPool(kbPool* pool)
{
    if (m_pool != nullptr)
    {
        m_pool->RemoveReference(this);
    }
    m_pool = pool;
    m_poolIsGlobal = pool != nullptr && pool == gObjectPool;
    if (m_pool != nullptr)
    {
        m_pool->AddReference(this);
    }
    if (m_filterBox != nullptr)
    {
        m_filterBox->SetObjectList(m_pool != nullptr ? &m_pool->GetObjects() : nullptr);
    }
    if (m_tree != nullptr)
    {
        if (m_pool == nullptr)
        {
            m_tree->ForgetObjects();
        }
        m_tree->SetPool(m_pool);
    }
}

void tsFilterTree::Refresh()
{
    if (m_filterBox == nullptr || m_tree == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool objects;
    m_filterBox->GetFilteredObjects(objects);
    m_tree->Rebuild(objects);
}

void tsFilterTree::OnPoolChanged(wxCommandEvent& event)
{
    if (m_pool == nullptr)
    {
        return;
    }
    switch (event.GetInt())
    {
    case kbPOOL_BEGIN_UPDATE:
        m_updating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_updating = false;
        Refresh();
        break;
    default:
        if (!m_updating)
        {
            Refresh();
        }
        break;
    }
}

void tsFilterTree::OnFilterChanged(wxCommandEvent&)
{
    if (m_pool != nullptr)
    {
        for (kbObjectWithProperties* object : m_pool->GetObjects())
        {
            object->SetSelected(false, true);
        }
    }
    m_tree->ForgetObjects();
    Refresh();
}

void tsFilterTree::OnPoolDeleted(wxCommandEvent& event)
{
    if (m_pool != nullptr && event.GetEventObject() == m_pool)
    {
        m_pool = nullptr;
        m_filterBox->SetObjectList(nullptr);
        m_tree->SetPool(nullptr);
    }
    event.Skip();
}
