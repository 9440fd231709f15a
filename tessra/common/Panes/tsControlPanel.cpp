#include "Panes/tsControlPanel.h"

#include <wx/sizer.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Panes/tsControlPanelStandIn.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanel, wxPanel);

tsControlPanel::tsControlPanel() = default;

tsControlPanel::tsControlPanel(wxWindow* parent, wxWindowID id, kbPool* pool)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_pool(pool != nullptr ? pool : gObjectPool), m_globalPool(pool == nullptr)
{
    Bind(kbEVT_OBJECT_DELETED, &tsControlPanel::OnObjectDeleted, this);
    Bind(kbEVT_POOL_CHANGED, &tsControlPanel::OnPoolChanged, this);
    Bind(kbEVT_PROPERTY_CHANGED, &tsControlPanel::OnObjectChanged, this);
    Bind(kbEVT_OBJECT_SELECTED, &tsControlPanel::OnObjectChanged, this);
    Bind(kbEVT_OBJECT_DESELECTED, &tsControlPanel::OnObjectChanged, this);
    if (m_pool != nullptr)
    {
        m_pool->AddReference(this);
        for (kbObjectWithProperties* object : m_pool->GetObjects())
        {
            object->AddReference(this);
        }
    }
    SetTextForeground(this);
    SetBackgroundColour(GetControlBackgroundColour());
    m_placeholder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_placeholder->SetBackgroundColour(GetControlBackgroundColour());
    m_placeholder->Hide();
    m_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_sizer);
    SetWindowStyle(wxBORDER_NONE);
}

tsControlPanel::~tsControlPanel()
{
    DetachPool();
}

kbPool* tsControlPanel::LivePool() const
{
    // The main window deletes the global pool before its child windows go.
    if (m_globalPool && gObjectPool != m_pool)
    {
        return nullptr;
    }
    return m_pool;
}

void tsControlPanel::DetachPool()
{
    if (kbPool* pool = LivePool())
    {
        for (kbObjectWithProperties* object : pool->GetObjects())
        {
            object->RemoveReference(this);
        }
        pool->RemoveReference(this);
    }
    m_pool = nullptr;
}

void tsControlPanel::OnObjectDeleted(wxCommandEvent& event)
{
    if (m_pool != nullptr && event.GetEventObject() == m_pool)
    {
        m_pool = nullptr;
    }
}

wxWindow* tsControlPanel::GetSubPanel(Kind kind) const
{
    if (kind == Kind::Placeholder)
    {
        return m_placeholder;
    }
    return m_subPanels[static_cast<std::size_t>(kind)];
}

tsControlPanel::Kind tsControlPanel::KindFor(const kbObjectWithProperties& object,
                                             std::size_t selectedCount)
{
    const wxString name = object.GetClassInfo()->GetClassName();
    if (name == "tsFixture")
    {
        return Kind::Fixture;
    }
    if (name == "tsUniverse")
    {
        return Kind::Universe;
    }
    if (name == "tsRdmDevice")
    {
        return Kind::RdmDevice;
    }
    if (name == "tsScene")
    {
        return Kind::Scene;
    }
    if (object.IsKindOf(wxCLASSINFO(tsVEKNode)))
    {
        return name == "tsVEKSwitchDov" && selectedCount == 1 ? Kind::Switch : Kind::Node;
    }
    return Kind::Placeholder;
}

wxWindow* tsControlPanel::MakeSubPanel(Kind kind)
{
    static const char* const names[KindCount] = {"Fixture", "Universe", "Node",
                                                 "Switch",  "RDM Device", "Scene"};
    return new tsControlPanelStandIn(this, wxGetTranslation(names[static_cast<int>(kind)]));
}

void tsControlPanel::UpdateForSelection()
{
    kbPool* pool = LivePool();
    if (!IsShown() || pool == nullptr)
    {
        return;
    }
    kbObjectWithProperties* object = pool->GetFirstSelected(wxString());
    if (object == nullptr)
    {
        if (m_current != nullptr)
        {
            m_current->Hide();
        }
        return;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, wxString());
    const Kind kind = KindFor(*object, selected.size());
    wxWindow* chosen = m_placeholder;
    if (kind != Kind::Placeholder)
    {
        wxWindow*& slot = m_subPanels[static_cast<std::size_t>(kind)];
        if (slot == nullptr)
        {
            slot = MakeSubPanel(kind);
        }
        chosen = slot;
    }
    if (m_current != nullptr && (m_current != chosen || chosen == m_placeholder))
    {
        m_current->Hide();
    }
    if (auto* standIn = dynamic_cast<tsControlPanelStandIn*>(chosen))
    {
        standIn->SetObject(object);
    }
    m_current = chosen;
    m_current->Show();
    m_sizer->Clear(false);
    m_sizer->Add(m_current, 1, wxEXPAND, 0);
    SetAutoLayout(true);
    Layout();
}

void tsControlPanel::Tick(int elapsedMs)
{
    m_elapsedMs += elapsedMs;
    if (m_refreshPending && m_elapsedMs >= RefreshIntervalMs)
    {
        UpdateForSelection();
        m_elapsedMs = 0;
        m_refreshPending = false;
    }
}

void tsControlPanel::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
    case kbPOOL_OBJECT_PENDING:
        if (!m_poolUpdating && object != nullptr)
        {
            object->AddReference(this);
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        if (!m_poolUpdating && object != nullptr)
        {
            object->RemoveReference(this);
        }
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_poolUpdating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_poolUpdating = false;
        if (kbPool* pool = LivePool())
        {
            for (kbObjectWithProperties* each : pool->GetObjects())
            {
                each->RemoveReference(this);
                each->AddReference(this);
            }
        }
        break;
    default:
        break;
    }
}

void tsControlPanel::OnObjectChanged(wxCommandEvent&)
{
    m_refreshPending = true;
}
