#include "Canvas/tsCanvas.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Dialog/tsDrawingResources.h"
#include "Dialog/tsScaleFactor.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraMain/tsGlobals.h"
#include "TessraObjects/tsVEKNode.h"

namespace
{
tsCanvas::UniverseRole& Roles()
{
    static tsCanvas::UniverseRole role;
    return role;
}

constexpr int kPresetAnimationMs = 400;

bool IsUniverse(kbObjectWithProperties* object)
{
    return object->GetValueString("GenericDescription") == "Universe";
}
} // namespace

tsCanvas::tsCanvas(wxWindow* parent, wxWindowID id, const wxString& name)
    : kbBaseCanvas(parent, id, name), m_State(static_cast<float>(gSettings.GridSize.Get()))
{
    SetName(name);
    m_Scale = gScaleFactor;
    m_Buttons.m_Colour = GetTextColour();
    m_Buttons.m_Font = GetAppFontForPixels(10);
    const int side = std::max(1, static_cast<int>(16 * gScaleFactor));
    for (int kind : {kbCanvasButton::Minus, kbCanvasButton::Plus, kbCanvasButton::DoubleArrow,
                     kbCanvasButton::Magnifier, kbCanvasButton::List, kbCanvasButton::Shapes,
                     kbCanvasButton::CrossHair})
    {
        auto* button = new kbCanvasButton(side, side, wxString(), true);
        button->m_Kind = kind;
        m_Buttons.AddButton(button);
    }
    std::vector<wxAcceleratorEntry> keys = {
        {wxACCEL_NORMAL, 'Z', 6034}, {wxACCEL_NORMAL, 'G', 6000}, {wxACCEL_NORMAL, 'S', 6001},
        {wxACCEL_NORMAL, 'L', 6002}, {wxACCEL_NORMAL, 'M', 6004}, {wxACCEL_NORMAL, 'C', 6005},
        {wxACCEL_NORMAL, 'D', 6006}, {wxACCEL_NORMAL, 'A', 6009}, {wxACCEL_NORMAL, 'O', 6016}};
    for (int k = 0; k < 9; ++k)
    {
        keys.push_back({wxACCEL_NORMAL, '1' + k, tsPlanViewState::CmdFirstPreset + k});
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    m_Buttons.SetScale(gScaleFactor);
    Bind(wxEVT_MENU, &tsCanvas::OnMenuCommand, this);
    SyncFramework();
}

tsCanvas::~tsCanvas()
{
    RemoveReferences();
}

void tsCanvas::SetUniverseRole(UniverseRole role)
{
    Roles() = std::move(role);
}

void tsCanvas::SetFilterTextSource(std::function<wxString()> get,
                                   std::function<void(const wxString&)> set)
{
    m_GetFilterText = std::move(get);
    m_SetFilterText = std::move(set);
}

void tsCanvas::SyncFramework()
{
    m_ShowGrid = m_State.Has(tsPlanViewState::FlagGrid);
    m_SnapToGrid = m_State.Has(tsPlanViewState::FlagSnap);
    m_RubberBandOnly = m_State.Has(tsPlanViewState::FlagDragLock);
    m_LockDrawObjects = m_State.Has(tsPlanViewState::FlagDisableSelectDrawObjects);
    m_DetailOption = m_State.Has(tsPlanViewState::FlagMatrixPixels);
    m_GridSize = m_State.m_GridSize;
    m_ForceRefresh = true;
    InvalidateCache();
    Refresh(false);
}

void tsCanvas::SetObjects(const kbObjectWithPropertiesPool* list)
{
    RemoveReferences();
    m_Objects.clear();
    if (list != nullptr)
    {
        for (kbObjectWithProperties* object : *list)
        {
            if (auto* item = dynamic_cast<kbCanvasObjectWithProperties*>(object))
            {
                AddObject(item);
            }
        }
    }
    m_VisibleObjects.clear();
    m_VisibleDrawObjects.clear();
    m_ForceRefresh = true;
    InvalidateCache();
    Refresh(false);
}

void tsCanvas::ApplyTabInfo(const tsTabInfo& info)
{
    m_State.ApplyTabInfo(info);
    GetZoomValue().Set(m_State.m_Zoom);
    GetViewXValue().Set(static_cast<float>(m_State.m_CentreX));
    GetViewYValue().Set(static_cast<float>(m_State.m_CentreY));
    SyncFramework();
}

void tsCanvas::FillTabInfo(tsTabInfo& info)
{
    m_State.m_Zoom = GetZoom();
    m_State.m_CentreX = GetViewX();
    m_State.m_CentreY = GetViewY();
    m_State.FillTabInfo(info);
}

bool tsCanvas::RunCommand(int id)
{
    if (m_State.ToggleCommand(id))
    {
        SyncFramework();
        return true;
    }
    double dx = 0.0;
    double dy = 0.0;
    if (tsPlanViewState::ArrowMove(id, gScaleFactor, dx, dy))
    {
        GetViewXValue().Set(static_cast<float>(GetViewX() + dx));
        GetViewYValue().Set(static_cast<float>(GetViewY() + dy));
        SyncFramework();
        return true;
    }
    if (id >= tsPlanViewState::CmdFirstPreset && id < tsPlanViewState::CmdFirstPreset + 10)
    {
        if (const tsViewPreset* preset = m_State.PresetOfCommand(id))
        {
            GetViewXValue().AnimateTo(preset->m_X, kPresetAnimationMs);
            GetViewYValue().AnimateTo(preset->m_Y, kPresetAnimationMs);
            SetZoom(preset->m_Zoom, kPresetAnimationMs);
            if (m_SetFilterText)
            {
                m_SetFilterText(preset->m_Filter);
            }
        }
        return true;
    }
    return false;
}

void tsCanvas::OnMenuCommand(wxCommandEvent& event)
{
    if (!RunCommand(event.GetId()))
    {
        event.Skip();
    }
}

void tsCanvas::OnKeyUp(wxKeyEvent& event)
{
    kbBaseCanvas::OnKeyUp(event);
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
        RunCommand(tsPlanViewState::CmdMoveLeft);
        break;
    case WXK_RIGHT:
        RunCommand(tsPlanViewState::CmdMoveRight);
        break;
    case WXK_UP:
        RunCommand(tsPlanViewState::CmdMoveUp);
        break;
    case WXK_DOWN:
        RunCommand(tsPlanViewState::CmdMoveDown);
        break;
    default:
        break;
    }
}

std::vector<tsPlanConnection> tsCanvas::CollectConnections() const
{
    std::vector<tsPlanConnection> lines;
    const UniverseRole& role = Roles();
    if (!role)
    {
        return lines;
    }
    std::vector<kbCanvasObjectWithProperties*> nodes;
    for (kbObjectWithProperties* object : m_Objects)
    {
        auto* item = dynamic_cast<kbCanvasObjectWithProperties*>(object);
        if (item != nullptr && !item->m_Moving && dynamic_cast<tsVEKNode*>(object) != nullptr)
        {
            nodes.push_back(item);
        }
    }
    for (kbObjectWithProperties* object : m_Objects)
    {
        auto* universe = dynamic_cast<kbCanvasObjectWithProperties*>(object);
        if (universe == nullptr || universe->m_Moving || !IsUniverse(object))
        {
            continue;
        }
        long id = 0;
        object->GetValueString("ID").ToLong(&id);
        const wxString typeText = object->GetValueString("Universe Type");
        const int type = typeText == "Art-Net" ? 1 : (typeText == "sACN" ? 0 : 2);
        for (kbCanvasObjectWithProperties* node : nodes)
        {
            if (!universe->IsSelected() && !node->IsSelected())
            {
                continue;
            }
            if (const auto colour =
                    tsPlanViewState::ConnectionColour(role(node, static_cast<int>(id), type)))
            {
                lines.push_back({node, universe, *colour});
            }
        }
    }
    return lines;
}

void tsCanvas::RenderScene(wxGraphicsContext* gc, float zoom, double width, double height,
                           double centreX, double centreY,
                           const kbObjectWithPropertiesPool& objects,
                           const kbObjectWithPropertiesPool& drawObjects)
{
    if (gNetworkInputSuspended.load())
    {
        return;
    }
    const wxColour background = GetCanvasBackgroundColour();
    gc->SetPen(wxPen(background, 1));
    gc->SetBrush(wxBrush(background));
    gc->DrawRectangle(0, 0, width, height);
    gc->PushState();
    if (m_State.Has(tsPlanViewState::FlagGrid) && m_State.m_GridSize > 0.0F)
    {
        DrawGrid(gc, zoom, width, height, centreX, centreY, GetGuideColour());
    }
    ApplyViewTransform(gc, zoom, width, height, centreX, centreY);
    if (m_State.Has(tsPlanViewState::FlagDrawObjects))
    {
        DrawDrawObjects(gc, drawObjects, false);
    }
    DrawObjectLayer(gc, objects, false);
    if (m_State.Has(tsPlanViewState::FlagConnections))
    {
        for (const tsPlanConnection& line : CollectConnections())
        {
            gc->SetPen(wxPen(line.colour, 1));
            const wxRealPoint a = line.node->GetPosition();
            const wxRealPoint b = line.universe->GetPosition();
            gc->StrokeLine(a.x, a.y, b.x, b.y);
        }
    }
    gc->PopState();
}

wxColour tsCanvas::GetGuideColour()
{
    return wxColour(60, 60, 60);
}

wxColour tsCanvas::GetCanvasTextColour()
{
    return GetTextColour();
}

wxColour tsCanvas::GetCanvasBackgroundColour()
{
    return *wxBLACK;
}

wxFont tsCanvas::GetCanvasFont(int size)
{
    return GetAppFontForPixels(size);
}

wxBitmap tsCanvas::GetPictureXpm(int)
{
    return wxBitmap();
}

tsCanvas* MakePlanView(wxWindow* parent, const wxString& name)
{
    return new tsCanvas(parent, 6000, name);
}
