/*
 * Joins a filter box and a plan view into one page, so that the view shows what the box lets
 * through from a pool. A change to the filter or the pool arrives as an event, the box works out
 * the matching objects, and the view is handed the result. One object added outside a bulk update
 * is tested alone, while the other pool events go through the gate, which calls back for a full
 * refresh. The box and the view both depend on the pool, so its removal has to reach both of them
 * as well as the page's own pointer.
 */
#include "Canvas/tsFilterCanvas.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Canvas/tsCanvas.h"
#include "Controls/kbButton.h"
#include "Theme/tsButton.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFilterCanvas, wxPanel);

tsFilterCanvas::tsFilterCanvas() = default;

tsFilterCanvas::tsFilterCanvas(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                               const wxString& fixedFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The box works on the pool's own object list, not on a copy made here, so it must be given a
    // null list before or when the pool goes away.
    m_FilterBox =
        new kbFilterComboCtrl(this, FilterBoxId, pool != nullptr ? &pool->GetObjects() : nullptr,
                              fixedFilter, true, true);
    m_View = new tsCanvas(this, ViewId, name, pool);
    if (m_FilterBox->m_Text != nullptr)
    {
        m_FilterBox->m_Text->SetBackgroundColour(wxColour(150, 150, 150));
    }
    for (const int buttonId :
         {kbFilterComboCtrl::kDropButtonId, kbFilterComboCtrl::kRefreshButtonId})
    {
        // The cast gives null for a button that is missing or of another class, and that button is
        // then left unstyled.
        if (auto* button = dynamic_cast<kbButton*>(m_FilterBox->FindWindow(buttonId)))
        {
            StyleButton(button);
        }
    }
    sizer->Add(m_FilterBox, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_View, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    m_Pool = pool;
    SetName(name);

    Bind(kbEVT_FILTER_CHANGED, &tsFilterCanvas::OnFilterChanged, this);
    Bind(kbEVT_FILTER_ENTER, &tsFilterCanvas::OnGetTabInfo, this);
    Bind(kbEVT_POOL_CHANGED, &tsFilterCanvas::OnPoolChanged, this);
    Bind(kbEVT_OBJECT_DELETED, &tsFilterCanvas::OnPoolDeleted, this);
    Bind(kbEVT_OBJECT_SELECTED, [](wxCommandEvent&) { DebugPrint("Object selected"); });

    // Both callbacks capture this page. They tie the view to the box: it can read the typed part
    // of the filter and write a new text back.
    m_View->SetFilterTextSource([this] { return GetTypedFilter(); },
                                [this](const wxString& text) { m_FilterBox->SetFilterText(text); });
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
    }
    // Events sent while the children were being built had no handler yet, so the first result and
    // the columns are fetched here by hand. Both calls need m_FilterBox, and the columns also need
    // m_Pool.
    ShowFilterResult();
    UpdateFilterColumns();
}

tsFilterCanvas::~tsFilterCanvas()
{
    // A page made by the default constructor has neither pool nor view, hence both null checks.
    if (m_Pool != nullptr && !m_Pool->RemoveReference(this))
    {
        DebugPrint("Remove Ref m_ObjectPool failed");
    }
    m_Pool = nullptr;
    // The view is still alive here, because wxWidgets deletes child windows in the base class
    // destructor, after this body has run.
    if (m_View != nullptr)
    {
        m_View->SetObjects(nullptr);
    }
}

void tsFilterCanvas::RegisterPageKind()
{
    tsTabPanel::RegisterPageKind(tsPageKind::FilterCanvas,
                                 [](tsTabPanel& panel, const tsTabInfo& info) -> wxWindow*
                                 {
                                     auto* page = new tsFilterCanvas(&panel, wxID_ANY,
                                                                     tsTabPanel::GetDocumentPool(),
                                                                     info.m_Name, info.m_Filter);
                                     // A default page carries no view settings: it keeps those of a
                                     // new view.
                                     if (info.m_ViewOptions != 0 || info.m_Zoom != 0.0F)
                                     {
                                         page->GetView()->ApplyTabInfo(info);
                                     }
                                     return page;
                                 });
}

void tsFilterCanvas::SetFilter(const wxString& fixedFilter)
{
    // The fixed filter must be stored first, since ShowFilterResult has the box apply whatever it
    // holds at that moment.
    m_FilterBox->m_FixedFilter = fixedFilter;
    ShowFilterResult();
    m_View->Refresh(false);
}

void tsFilterCanvas::FillTabInfo(tsTabInfo& info)
{
    // The class name from the run-time class information serves as the page kind, so it has to
    // match the kind under which the page was registered.
    info.m_PageKind = GetClassInfo()->GetClassName();
    info.m_Name = GetName();
    info.m_Filter = m_FilterBox->m_FixedFilter;
    m_View->FillTabInfo(info);
}

void tsFilterCanvas::DetachDocument()
{
    if (m_Pool != nullptr)
    {
        // The reference is given up while the pointer is still set; after that a null m_Pool makes
        // OnPoolChanged and UpdateFilterColumns return early. The noted types and their columns
        // stay.
        m_Pool->RemoveReference(this);
    }
    m_Pool = nullptr;
    m_FilterBox->SetObjectList(nullptr);
    m_View->SetPool(nullptr);
    m_View->SetObjects(nullptr);
}

wxString tsFilterCanvas::GetTypedFilter() const
{
    if (m_FilterBox == nullptr || m_FilterBox->m_Text == nullptr)
    {
        return wxString();
    }
    wxString text = m_FilterBox->m_Text->GetValue();
    // With a completion showing, the control holds more than the user typed. If "Fix" was
    // completed to "Fixture", the typed length is 3 and Left(3) gives back "Fix". The lower bound
    // of 0 keeps a negative length from turning into a huge size_t.
    if (!m_FilterBox->GetSuggestion().empty())
    {
        text = text.Left(static_cast<size_t>(std::max(m_FilterBox->GetTypedLength(), 0)));
    }
    return text.Trim().Trim(false);
}

void tsFilterCanvas::OnFilterChanged(wxCommandEvent&)
{
    // The matches live only as long as this call, so the view must not hold on to the address of
    // this list.
    kbObjectWithPropertiesPool matches;
    m_FilterBox->GetFilteredObjects(matches);
    m_View->SetObjects(&matches);
}

void tsFilterCanvas::OnGetTabInfo(wxCommandEvent& event)
{
    auto* info = new tsTabInfo();
    FillTabInfo(*info);
    // The event is passed on synchronously, so once ProcessEvent returns its client data tells
    // whether the description was taken. Without a parent it is still set, and the description is
    // deleted below.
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

void tsFilterCanvas::OnPoolChanged(wxCommandEvent& event)
{
    if (m_Pool == nullptr)
    {
        return;
    }
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    // The short path needs an object and an open gate. An addition during a bulk update falls
    // through to the gate instead, like removals and the other codes.
    if (event.GetInt() == kbPOOL_OBJECT_ADDED && !m_Gate.IsFrozen() && object != nullptr)
    {
        // One object joins the view: it is checked alone, not the whole pool filtered again
        // (the network adds universes by the thousand). A new kind brings its filter columns.
        if (m_SeenTypes.Index(object->GetElementName()) == wxNOT_FOUND)
        {
            UpdateFilterColumns();
        }
        if (m_FilterBox->GetPoolFilter().Matches(object, m_FilterBox->GetFilterText()))
        {
            m_View->AddShownObject(object);
        }
        return;
    }
    m_Gate.OnPoolEvent(event.GetInt());
}

void tsFilterCanvas::OnPoolDeleted(wxCommandEvent& event)
{
    // A pool that goes before its pages leaves nothing to point at.
    if (m_Pool != nullptr && event.GetEventObject() == static_cast<wxObject*>(m_Pool))
    {
        m_Pool = nullptr;
        m_FilterBox->SetObjectList(nullptr);
        m_View->SetPool(nullptr);
        m_View->SetObjects(nullptr);
    }
}

void tsFilterCanvas::RefreshFromPool()
{
    // Runs when m_Gate calls back. Columns come first, so those of new types exist before the
    // filter is applied.
    UpdateFilterColumns();
    ShowFilterResult();
}

void tsFilterCanvas::ShowFilterResult()
{
    m_View->SetObjects(&m_FilterBox->ApplyFilter());
}

void tsFilterCanvas::AddColumnsOfNewTypes(kbPool& pool, wxArrayString& seenTypes,
                                          kbFilterComboCtrl& box)
{
    // Just the first object of a type is examined, so its properties decide the columns for the
    // whole type. With three objects of type X and one of type Y, properties are read twice. Since
    // seenTypes carries over between calls, later calls add columns only for types that are new by
    // then.
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        const wxString type = object->GetElementName();
        if (seenTypes.Index(type) != wxNOT_FOUND)
        {
            continue;
        }
        seenTypes.Add(type);
        for (kbProperty* property : object->GetProperties())
        {
            if (property != nullptr && property->HasFlag(kbPROP_COLUMN))
            {
                box.AddColumn(property->GetLabel(), property->GetName());
            }
        }
    }
}

void tsFilterCanvas::UpdateFilterColumns()
{
    if (m_Pool == nullptr)
    {
        return;
    }
    AddColumnsOfNewTypes(*m_Pool, m_SeenTypes, *m_FilterBox);
}
