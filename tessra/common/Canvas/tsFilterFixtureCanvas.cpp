/*
 * Shows the fixtures of a pool in a fixture view, narrowed by a filter box. Objects pass through
 * two stages: the fixtures of the document pool go into a sorted pool owned by the page, and the
 * box filters that into m_Filtered, which the view reads directly. Pool and filter changes mostly
 * just start a one-shot timer, whose handler refilters the list. Objects that are leaving are the
 * exception: they are taken out of the list at once, because the view could otherwise paint a
 * deleted object. The box and the view hold pointers into the page's data, so they are unhooked
 * before that data is freed.
 */
#include "Canvas/tsFilterFixtureCanvas.h"

#include <algorithm>
#include <unordered_set>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsFixtureCanvas.h"
#include "Controls/kbButton.h"
#include "Theme/tsButton.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "Object/kbSortedPool.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"

namespace
{
constexpr const char* kFixtureClause = "GenericDescription==Fixture";

// Tests the same property and value as the clause above, but directly on one object; the two must
// be changed together.
bool IsFixture(kbObjectWithProperties* object)
{
    return object != nullptr && object->GetValueText("GenericDescription") == "Fixture";
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(tsFilterFixtureCanvas, wxPanel);

tsFilterFixtureCanvas::tsFilterFixtureCanvas() = default;

tsFilterFixtureCanvas::tsFilterFixtureCanvas(wxWindow* parent, wxWindowID id, kbPool* pool,
                                             const wxString& name, const wxString& fixedFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel")
{
    m_Timer.SetOwner(this, TimerId);
    m_Pool = pool;
    m_FixturePool = std::make_unique<kbSortedPool>(2147483647);
    // Sorting on these properties brings like fixtures next to each other. The view starts a new
    // header whenever the library fixture changes from one row to the next, so a mixed order would
    // repeat headers.
    for (const char* property :
         {"GenericDescription", "GenericManufacturer", "GenericType", "GenericMode", "GenericName"})
    {
        m_FixturePool->AddSortProperty(property);
    }
    // Filled before the box is made, so that the box starts out with a complete list to filter.
    RebuildFixturePool();
    SetName(name);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_FilterBox = new kbFilterComboCtrl(this, FilterBoxId, &m_FixturePool->GetObjects(),
                                        WithFixtureClause(fixedFilter), true, true);
    // The view keeps this address, so any change to m_Filtered shows at the next paint without
    // being handed over again.
    m_View = new tsFixtureCanvas(this, ViewId, name, &m_Filtered);
    if (m_FilterBox->m_Text != nullptr)
    {
        m_FilterBox->m_Text->SetBackgroundColour(wxColour(150, 150, 150));
    }
    for (const int buttonId :
         {kbFilterComboCtrl::kDropButtonId, kbFilterComboCtrl::kRefreshButtonId})
    {
        if (auto* button = dynamic_cast<kbButton*>(m_FilterBox->FindWindow(buttonId)))
        {
            StyleButton(button);
        }
    }
    sizer->Add(m_FilterBox, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_View, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    // The first list is made directly rather than through the timer, so the page is not empty for
    // its first half second. The refresh counter stays at 0.
    m_FilterBox->GetFilteredObjects(m_Filtered);

    Bind(kbEVT_FILTER_CHANGED, &tsFilterFixtureCanvas::OnFilterChanged, this);
    Bind(kbEVT_FILTER_ENTER, &tsFilterFixtureCanvas::OnGetTabInfo, this);
    Bind(kbEVT_POOL_CHANGED, &tsFilterFixtureCanvas::OnPoolChanged, this);
    Bind(kbEVT_POOL_DELETING, &tsFilterFixtureCanvas::OnPoolDeleting, this);
    Bind(kbEVT_OBJECT_DELETED, &tsFilterFixtureCanvas::OnPoolDeleted, this);
    Bind(kbEVT_OBJECT_SELECTED, [](wxCommandEvent&) {});
    Bind(wxEVT_TIMER, &tsFilterFixtureCanvas::OnRefreshTimer, this, TimerId);
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
    }
    UpdateFilterColumns();
    m_View->UpdateVirtualSize();
}

tsFilterFixtureCanvas::~tsFilterFixtureCanvas()
{
    m_Timer.Stop();
    // Child windows are deleted by the base class after the members of this class are gone. The
    // view must therefore let go of m_Filtered, and the box of the fixture pool's list, before
    // either is destroyed.
    if (m_View != nullptr)
    {
        m_View->SetFixtures(nullptr);
    }
    if (m_FilterBox != nullptr)
    {
        m_FilterBox->SetObjectList(nullptr);
    }
    m_FixturePool.reset();
    if (m_Pool != nullptr && !m_Pool->RemoveReference(this))
    {
        DebugPrint("Remove Ref m_ObjectPool failed");
    }
    m_Pool = nullptr;
}

void tsFilterFixtureCanvas::RegisterPageKind()
{
    tsTabPanel::RegisterPageKind(tsPageKind::FilterFixtureCanvas,
                                 [](tsTabPanel& panel, const tsTabInfo& info) -> wxWindow*
                                 {
                                     auto* page = new tsFilterFixtureCanvas(
                                         &panel, wxID_ANY, tsTabPanel::GetDocumentPool(),
                                         info.m_Name, info.m_Filter);
                                     page->GetView()->ApplyTabInfo(info);
                                     return page;
                                 });
}

wxString tsFilterFixtureCanvas::WithFixtureClause(const wxString& filter)
{
    // A plain, case-sensitive text search, so a filter that already went through here is not
    // extended twice. An empty filter becomes the clause alone, and "A==1" becomes
    // "A==1,GenericDescription==Fixture".
    if (filter.Contains(kFixtureClause))
    {
        return filter;
    }
    return filter.empty() ? wxString(kFixtureClause) : filter + "," + kFixtureClause;
}

void tsFilterFixtureCanvas::SetFilter(const wxString& fixedFilter)
{
    m_FilterBox->m_FixedFilter = WithFixtureClause(fixedFilter);
    RebuildFixturePool();
    // The new filter takes effect in the list when the timer fires; until then the view goes on
    // showing the old result.
    StartRefreshTimer();
    m_View->Refresh(false);
}

void tsFilterFixtureCanvas::FillTabInfo(tsTabInfo& info)
{
    info.m_PageKind = GetClassInfo()->GetClassName();
    info.m_Name = GetName();
    info.m_Filter = m_FilterBox->m_FixedFilter;
    m_View->FillTabInfo(info);
}

void tsFilterFixtureCanvas::DetachDocument()
{
    m_Timer.Stop();
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
    }
    m_Pool = nullptr;
    // The view still points at m_Filtered, so the list is emptied rather than replaced. The box is
    // cut off before the fixture pool whose list it reads is destroyed.
    m_Filtered.clear();
    m_FilterBox->SetObjectList(nullptr);
    m_FixturePool.reset();
    m_View->UpdateVirtualSize();
}

void tsFilterFixtureCanvas::RebuildFixturePool()
{
    if (m_FixturePool == nullptr)
    {
        return;
    }
    // Emptied before the document pool is checked, so that a page without a pool ends up with no
    // fixtures instead of stale ones.
    m_FixturePool->Clear(false, false, false);
    if (m_Pool == nullptr)
    {
        return;
    }
    for (kbObjectWithProperties* object : m_Pool->GetObjects())
    {
        if (IsFixture(object))
        {
            m_FixturePool->Add(object, true);
        }
    }
}

void tsFilterFixtureCanvas::StartRefreshTimer()
{
    // A running timer is not restarted, so a steady stream of changes cannot put the refresh off.
    // Changes at 0, 200 and 400 ms share the refresh at 500 ms; one at 600 ms starts a new wait
    // that ends at 1100 ms.
    if (!m_Timer.IsRunning())
    {
        m_Timer.StartOnce(RefreshDelayMs);
    }
}

void tsFilterFixtureCanvas::OnRefreshTimer(wxTimerEvent&)
{
    // Cleared outside the condition, so a missing or empty pool gives an empty list. The size is
    // updated afterwards because the scroll range depends on the number of fixtures and groups.
    m_Filtered.clear();
    if (m_Pool != nullptr && m_FixturePool != nullptr && !m_Pool->GetObjects().empty())
    {
        m_FilterBox->GetFilteredObjects(m_Filtered);
    }
    ++m_Refreshes;
    m_View->UpdateVirtualSize();
    m_View->Refresh(false);
}

void tsFilterFixtureCanvas::OnFilterChanged(wxCommandEvent&)
{
    // Keystrokes that fall within one delay share a single pass of the filter.
    StartRefreshTimer();
    m_View->UpdateVirtualSize();
}

void tsFilterFixtureCanvas::OnGetTabInfo(wxCommandEvent& event)
{
    auto* info = new tsTabInfo();
    FillTabInfo(*info);
    event.SetClientData(info);
    if (GetParent() != nullptr)
    {
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
    // A handler that keeps the description clears the client data; otherwise it is ours.
    if (event.GetClientData() == info)
    {
        event.SetClientData(nullptr);
        delete info;
    }
}

void tsFilterFixtureCanvas::OnPoolChanged(wxCommandEvent& event)
{
    // The fixture pool's own events are ignored, since this handler changes that pool and would
    // otherwise react to its own work.
    if (m_Pool == nullptr || m_FixturePool == nullptr ||
        event.GetEventObject() == static_cast<wxObject*>(m_FixturePool.get()))
    {
        return;
    }
    const int code = event.GetInt();
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    if (code == kbPOOL_BEGIN_UPDATE)
    {
        m_Frozen = true;
    }
    else if (code == kbPOOL_END_UPDATE)
    {
        m_Frozen = false;
    }
    else if (code == kbPOOL_CLEARED)
    {
        m_FixturePool->Clear(false, false, false);
    }
    else if (code == kbPOOL_OBJECT_REMOVED && object != nullptr)
    {
        // Done ahead of the frozen check, so a removal takes effect even in the middle of a bulk
        // update.
        m_FixturePool->Remove(object);
        // Drawn until the refresh: the object may be deleted before it.
        if (std::erase(m_Filtered, object) != 0)
        {
            m_View->Refresh(false);
        }
    }
    if (m_Frozen)
    {
        return;
    }
    if (code == kbPOOL_END_UPDATE)
    {
        UpdateFilterColumns();
    }
    else if (code == kbPOOL_OBJECT_ADDED && IsFixture(object))
    {
        m_FixturePool->Add(object, true);
    }
    StartRefreshTimer();
}

void tsFilterFixtureCanvas::OnPoolDeleting(wxCommandEvent& event)
{
    // The view draws the filtered list until the next refresh, inside a bulk update too.
    const kbObjectWithPropertiesPool& leaving = kbDeletingObjects(event);
    // A hash set keeps each lookup cheap when both the batch and the list are large. Only
    // addresses are compared, so the objects are not touched.
    const std::unordered_set<const kbObjectWithProperties*> gone(leaving.begin(), leaving.end());
    const auto isGone = [&gone](const kbObjectWithProperties* object)
    { return gone.count(object) != 0; };
    if (std::erase_if(m_Filtered, isGone) != 0)
    {
        m_View->UpdateVirtualSize();
        m_View->Refresh(false);
    }
    // The search avoids a refill when none of the leaving objects is a fixture. The refill depends
    // on the leaving objects being out of m_Pool already; otherwise it would copy them back in.
    if (m_FixturePool != nullptr && m_Pool != nullptr &&
        std::any_of(m_FixturePool->GetObjects().begin(), m_FixturePool->GetObjects().end(), isGone))
    {
        // Refilled from what the pool keeps rather than searched per object: a show's clear
        // deletes 100,000 fixtures in one batch.
        RebuildFixturePool();
    }
}

void tsFilterFixtureCanvas::OnPoolDeleted(wxCommandEvent& event)
{
    // No reference is removed, as the pool is on its way out. Stopping the timer and clearing the
    // pointers leaves nothing that would read the pool later.
    if (m_Pool != nullptr && event.GetEventObject() == static_cast<wxObject*>(m_Pool))
    {
        m_Pool = nullptr;
        m_Timer.Stop();
        m_Filtered.clear();
        m_FilterBox->SetObjectList(nullptr);
        m_FixturePool.reset();
    }
}

void tsFilterFixtureCanvas::UpdateFilterColumns()
{
    if (m_Pool == nullptr)
    {
        return;
    }
    // The columns come from the document pool, not from the fixture pool, and share the
    // one-object-per-type rule of the plan-view page.
    tsFilterCanvas::AddColumnsOfNewTypes(*m_Pool, m_SeenTypes, *m_FilterBox);
}
