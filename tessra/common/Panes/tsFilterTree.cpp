/*
 * Keeps a resource tree in step with a pool and a filter text. Pool events arrive at
 * OnPoolChanged, which either collects additions in m_Added for the batch timer or rebuilds the
 * tree, at once or in slices. Both ways of rebuilding drop the pending additions, because they
 * read the pool anew. FlushAdded hands a batch to the tree's sorted insert and falls back to a
 * full rebuild when the tree refuses it.
 */
#include "Panes/tsFilterTree.h"

#include <unordered_set>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Theme/tsButton.h"
#include "Theme/tsDrawingResources.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbPoolFilter.h"
#include "Panes/tsResourceTree.h"
#include "Settings/tsGlobals.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFilterTree, wxPanel);

tsFilterTree::tsFilterTree() = default;

tsFilterTree::tsFilterTree(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                           const wxString& fixedFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_FilterBox = new kbFilterComboCtrl(this, FilterBoxId,
                                        pool != nullptr ? &pool->GetObjects() : nullptr,
                                        fixedFilter);
    m_Tree = new tsResourceTree(this, TreeId, pool);
    sizer->Add(m_FilterBox, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_Tree, 1, wxEXPAND, 0);
    SetSizer(sizer);
    if (m_FilterBox->m_Text != nullptr)
    {
        m_FilterBox->m_Text->SetBackgroundColour(wxColour(150, 150, 150));
    }
    for (wxWindow* child : m_FilterBox->GetChildren())
    {
        StyleButton(dynamic_cast<kbButton*>(child));
    }
    SetBackgroundColour(*wxBLACK);
    Bind(kbEVT_FILTER_CHANGED, &tsFilterTree::OnFilterChanged, this);
    Bind(kbEVT_POOL_CHANGED, &tsFilterTree::OnPoolChanged, this);
    Bind(kbEVT_OBJECT_DELETED, &tsFilterTree::OnPoolDeleted, this);
    m_BatchTimer.SetOwner(this);
    // The timer gets its id in SetOwner, so the binding has to come after that call.
    Bind(wxEVT_TIMER, &tsFilterTree::OnBatchTimer, this, m_BatchTimer.GetId());
    const std::pair<const char*, const char*> columns[] = {
        {"GenericName", "Name"},         {"GenericID", "ID"},
        {"GenericManufacturer", "Manufacturer"}, {"GenericType", "Type"},
        {"GenericMode", "Mode"},         {"GenericLocation", "Location"}};
    for (const auto& [property, heading] : columns)
    {
        m_FilterBox->AddColumn(wxGetTranslation(heading), property);
    }
    // SetPool registers this window with the pool but fills nothing, so the first filling needs
    // the RefreshTree after it.
    SetPool(pool);
    RefreshTree();
}

tsFilterTree::~tsFilterTree()
{
    // The child windows still exist at this point, so SetPool can make the tree give back its
    // references to the objects before this window leaves the pool.
    m_BatchTimer.Stop();
    SetPool(nullptr);
}

void tsFilterTree::SetPool(kbPool* pool)
{
    // The pending addresses belong to the old pool and must not be looked up in the new one.
    m_Added.clear();
    m_BatchTimer.Stop();
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
    }
    m_Pool = pool;
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
    }
    if (m_FilterBox != nullptr)
    {
        m_FilterBox->SetObjectList(m_Pool != nullptr ? &m_Pool->GetObjects() : nullptr);
    }
    if (m_Tree != nullptr)
    {
        if (m_Pool == nullptr)
        {
            // Without a pool the tree lets go of its objects now; on a change to another pool the
            // next rebuild does that.
            m_Tree->ForgetObjects();
        }
        m_Tree->SetPool(m_Pool);
    }
}

void tsFilterTree::RefreshTree()
{
    // A rebuild shows every pending object too.
    m_Added.clear();
    m_BatchTimer.Stop();
    if (m_FilterBox == nullptr || m_Tree == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool objects;
    m_FilterBox->GetFilteredObjects(objects);
    m_Tree->Rebuild(objects);
}

void tsFilterTree::RefreshTreeInSlices()
{
    m_Added.clear();
    m_BatchTimer.Stop();
    if (m_FilterBox == nullptr || m_Tree == nullptr || m_Pool == nullptr)
    {
        return;
    }
    // A pool of exactly 2000 objects is still rebuilt in one go, one of 2001 in slices. When
    // SelectsMatches is true the size does not matter and the whole list is filtered at once.
    if (m_Pool->GetCount() <= SlicedFrom || m_FilterBox->SelectsMatches())
    {
        RefreshTree();
        return;
    }
    // The filter as it is now; a change of it rebuilds again.
    m_Tree->StartRebuild(m_Pool->GetObjects(),
                         [this, filter = m_FilterBox->GetFilterText()](
                             const kbObjectWithPropertiesPool& objects, std::size_t from,
                             std::size_t to, kbObjectWithPropertiesPool& passed)
                         {
                             // The range is half open: from 1024 to 2048 covers the indexes 1024
                             // to 2047.
                             m_FilterBox->GetPoolFilter().FilterRange(
                                 passed, filter, objects.data() + from, objects.data() + to);
                         });
}

void tsFilterTree::OnPoolChanged(wxCommandEvent& event)
{
    if (m_Pool == nullptr)
    {
        return;
    }
    switch (event.GetInt())
    {
    case kbPOOL_BEGIN_UPDATE:
        // Until the end notice, additions and other changes are passed over here, since the
        // rebuild at the end reads the whole pool.
        m_Updating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_Updating = false;
        RefreshTreeInSlices();
        break;
    case kbPOOL_OBJECT_ADDED:
        if (m_Updating)
        {
            break;
        }
        // A notice that names no object gives nothing to insert, so the tree is rebuilt.
        if (event.GetClientData() == nullptr)
        {
            RefreshTree();
            break;
        }
        m_Added.push_back(static_cast<kbObjectWithProperties*>(event.GetClientData()));
        // A running timer is not started again: a steady stream of additions would otherwise keep
        // pushing the batch back.
        if (!m_BatchTimer.IsRunning())
        {
            m_BatchTimer.StartOnce(BatchDelayMs);
        }
        break;
    default:
        if (!m_Updating)
        {
            RefreshTree();
        }
        break;
    }
}

void tsFilterTree::OnBatchTimer(wxTimerEvent&)
{
    FlushAdded(SliceObjects);
}

// With 70 objects pending and a limit of 32, successive calls take 32, 32 and 6; the first two
// start the timer again for the rest.
void tsFilterTree::FlushAdded(std::size_t most)
{
    m_BatchTimer.Stop();
    if (m_Tree != nullptr && m_Tree->IsRebuilding())
    {
        // The rebuild was given the pool before these came: they are inserted after it.
        if (!m_Added.empty())
        {
            m_BatchTimer.StartOnce(SliceDelayMs);
        }
        return;
    }
    std::vector<kbObjectWithProperties*> added;
    added.swap(m_Added);
    if (added.size() > most)
    {
        // The rest keep their order ahead of what comes meanwhile.
        m_Added.assign(added.begin() + static_cast<std::ptrdiff_t>(most), added.end());
        added.resize(most);
        m_BatchTimer.StartOnce(SliceDelayMs);
    }
    if (added.empty() || m_Pool == nullptr || m_FilterBox == nullptr || m_Tree == nullptr)
    {
        return;
    }
    // An object may have gone since its notice: only what the pool still holds is read. One
    // pass over the pool per batch, not per object.
    const std::unordered_set<const kbObjectWithProperties*> pooled(m_Pool->GetObjects().begin(),
                                                                   m_Pool->GetObjects().end());
    const wxString filter = m_FilterBox->GetFilterText();
    kbObjectWithPropertiesPool shown;
    shown.reserve(added.size());
    for (kbObjectWithProperties* object : added)
    {
        if (pooled.count(object) != 0 && m_FilterBox->GetPoolFilter().Matches(object, filter))
        {
            shown.push_back(object);
        }
    }
    // The tree returns false when it cannot place objects by its order lists. RefreshTree then
    // also clears what is still pending, as it reads the pool itself.
    if (!m_Tree->InsertObjects(shown))
    {
        RefreshTree();
    }
}

void tsFilterTree::OnFilterChanged(wxCommandEvent&)
{
    if (m_Pool != nullptr)
    {
        for (kbObjectWithProperties* object : m_Pool->GetObjects())
        {
            object->SetSelected(false, true);
        }
    }
    // This also ends a sliced rebuild that is still filtering by the old text.
    m_Tree->ForgetObjects();
    RefreshTree();
}

void tsFilterTree::OnPoolDeleted(wxCommandEvent& event)
{
    if (m_Pool != nullptr && event.GetEventObject() == m_Pool)
    {
        // Cleared without RemoveReference, as the pool is already going away. A batch still
        // pending is then dropped unread by FlushAdded.
        m_Pool = nullptr;
        m_FilterBox->SetObjectList(nullptr);
        m_Tree->SetPool(nullptr);
    }
    event.Skip();
}
