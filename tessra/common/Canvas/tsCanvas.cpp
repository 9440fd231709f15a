/*
 * Draws and edits the plan view. Menus, keys and on-canvas buttons become command ids, RunCommand
 * carries them out, and the next paint shows the result. Toggles, grid size and presets live in
 * m_State; SyncFramework copies part of it into the canvas's own members, so it has to follow a
 * change there. RenderScene draws the background, grid, objects and connection lines, while
 * PaintView puts down the cached picture and adds the live parts and the overlays. Additions and
 * deletions go through m_Pool, which may be null.
 */
#include "Canvas/tsCanvas.h"
#include "Canvas/tsMenuTrace.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <wx/accel.h>
#include <wx/brush.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/textctrl.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Canvas/kbDrawObject.h"
#include "Canvas/kbDrawObjectConnection.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbScaleDialog.h"
#include "Dialog/kbTextWithOptionsDialog.h"
#include "Dialog/tsStringDialog.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsTabInfo.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Wizard/kbArrangeObjectsWizard.h"
#include "Wizard/kbDrawObjectWizard.h"

namespace
{
// How a node uses a universe: the first of its ports, in port order, that uses it at all.
int PortUniverseRole(kbObjectWithProperties* object, int id, int type)
{
    // An object that is no tsVEKNode gives 0, the same answer as a node without a port that uses
    // the universe.
    const auto* node = dynamic_cast<const tsVEKNode*>(object);
    if (node == nullptr)
    {
        return 0;
    }
    for (const tsBasePortProperty* port : node->Ports().List())
    {
        // A null port counts as no use and the search goes on: ports that answer 0, 0, 2 give 2,
        // and the ports after them are not asked.
        const int role = port != nullptr ? port->GetUniverseRole(id, type) : 0;
        if (role != 0)
        {
            return role;
        }
    }
    return 0;
}

// The one role function that all canvases share. The local static is built on the first call, so
// it cannot be used before it exists.
tsCanvas::UniverseRole& Roles()
{
    static tsCanvas::UniverseRole role = PortUniverseRole;
    return role;
}

// Number and type (0 sACN, 1 Art-Net, 2 Veldcast) of an object that shows a universe. The ID's
// text may be offset or hexadecimal, so a real universe is asked for its stored number.
void UniverseKey(kbObjectWithProperties* object, int& id, int& type)
{
    if (const auto* universe = dynamic_cast<const tsUniverse*>(object))
    {
        id = universe->GetUniverseNumber();
        type = universe->GetUniverseType();
        return;
    }
    // Starts at zero because the result of the conversion is not checked: an empty text gives
    // number 0.
    long number = 0;
    object->GetValueText("GenericID").ToLong(&number);
    id = static_cast<int>(number);
    const wxString typeText = object->GetValueString("GenericUniverse Type");
    // The match is exact and case-sensitive: "Art-Net" gives 1, "sACN" gives 0, and any other text
    // counts as 2.
    type = typeText == "Art-Net" ? 1 : (typeText == "sACN" ? 0 : 2);
}

constexpr int kPresetAnimationMs = 400;
constexpr int kZoomStepMs = 125;
// Factor of one zoom step. ZoomStep multiplies the zoom value by it or by its inverse: a zoom of 2
// becomes 2.5 or 1.6.
constexpr float kZoomStep = 1.25F;

wxString KindOf(kbObjectWithProperties* object)
{
    return object->GetValueText("GenericDescription");
}

bool IsUniverse(kbObjectWithProperties* object)
{
    return object->GetValueString("GenericDescription") == "Universe";
}

// Applies the display scale and drops the fraction: at a scale of 1.25, 16 gives 20 and 5 gives 6.
// Small values can end at 0, so sizes that must stay visible are held to at least 1 by the caller.
int Scaled(double value)
{
    return static_cast<int>(value * gScaleFactor);
}

// A colour setting in "(r,g,b)" form; an unreadable text falls back.
wxColour SettingColour(const wxString& text, const wxColour& fallback)
{
    const wxColour colour = ColourFromText(text);
    return colour.IsOk() ? colour : fallback;
}
} // namespace

// Prepares undo, the button strip and the keys, then lets SyncFramework apply the initial flags.
// The pool may be null, which leaves the canvas without an undo controller.
tsCanvas::tsCanvas(wxWindow* parent, wxWindowID id, const wxString& name, kbPool* pool)
    : kbBaseCanvas(parent, id, name), m_State(static_cast<float>(gSettings.GridSize.Get())),
      m_Pool(pool)
{
    SetName(name);
    // Moves and arrangements are undone with the show's other changes.
    m_UndoController = pool != nullptr ? pool->GetUndoController() : nullptr;
    m_Scale = gScaleFactor;
    m_Buttons.m_Colour = GetTextColour();
    m_Buttons.m_Font = GetAppFont(10);
    const int side = std::max(1, Scaled(16));
    // The order matters: OnCanvasButton is given a button's index in this list and compares it
    // with the Button constants, so a kind that is moved or inserted here shifts the meaning of
    // those after it.
    for (int kind : {kbCanvasButton::Minus, kbCanvasButton::Plus, kbCanvasButton::DoubleArrow,
                     kbCanvasButton::Magnifier, kbCanvasButton::List, kbCanvasButton::Shapes,
                     kbCanvasButton::CrossHair})
    {
        auto* button = new kbCanvasButton(side, side, wxString(), true);
        button->m_Kind = kind;
        m_Buttons.AddButton(button);
    }
    // Plain keys, without a modifier. The ids from 6000 to 6006 are also those of the entries in
    // MakeViewOptionsMenu, so a key and its check item end in the same command.
    std::vector<wxAcceleratorEntry> keys = {{wxACCEL_NORMAL, 'Z', CmdZoomToFit},
                                            {wxACCEL_NORMAL, 'G', 6000},
                                            {wxACCEL_NORMAL, 'S', 6001},
                                            {wxACCEL_NORMAL, 'L', 6002},
                                            {wxACCEL_NORMAL, 'M', 6004},
                                            {wxACCEL_NORMAL, 'C', 6005},
                                            {wxACCEL_NORMAL, 'D', 6006},
                                            {wxACCEL_NORMAL, 'A', CmdArrange},
                                            {wxACCEL_NORMAL, 'O', CmdAddDrawObject}};
    // The digits 1 to 9 recall the first nine presets: k = 2 binds '3' to CmdFirstPreset + 2. The
    // tenth preset has no key and is reached through the menu.
    for (int k = 0; k < 9; ++k)
    {
        keys.push_back({wxACCEL_NORMAL, '1' + k, tsPlanViewState::CmdFirstPreset + k});
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    m_Buttons.SetScale(gScaleFactor);
    // Accelerator keys and popup menus both arrive as wxEVT_MENU, so this one handler serves both.
    Bind(wxEVT_MENU, &tsCanvas::OnMenuCommand, this);
    SyncFramework();
}

tsCanvas::~tsCanvas()
{
    // Stopped first, so that no tick reaches a canvas that is being taken apart.
    m_Timer.Stop();
    // Open confirmations are children of the view and go with it.
    while (m_Dialogs.TakeClosedDialog() != nullptr)
    {
    }
    RemoveReferences();
}

// Takes effect for all canvases, since the function is shared. An empty one restores the built-in
// port search.
void tsCanvas::SetUniverseRole(UniverseRole role)
{
    Roles() = role ? std::move(role) : UniverseRole(PortUniverseRole);
}

// Connects the view's filter text to the presets: SavePreset reads it through get and RecallPreset
// writes it through set. Either may be empty; a preset is then saved with an empty filter, or
// recalled without touching the filter.
void tsCanvas::SetFilterTextSource(std::function<wxString()> get,
                                   std::function<void(const wxString&)> set)
{
    m_GetFilterText = std::move(get);
    m_SetFilterText = std::move(set);
}

// Copies flags and grid size from m_State and marks the picture for a full redraw. The flags for
// connections, details, draw objects and mouse position are not copied, because painting reads
// them from m_State directly.
void tsCanvas::SyncFramework()
{
    m_ShowGrid = m_State.Has(tsPlanViewState::FlagGrid);
    m_SnapToGrid = m_State.Has(tsPlanViewState::FlagSnap);
    m_RubberBandOnly = m_State.Has(tsPlanViewState::FlagDragLock);
    m_LockDrawObjects = m_State.Has(tsPlanViewState::FlagDisableSelectDrawObjects);
    m_DetailOption = m_State.Has(tsPlanViewState::FlagMatrixPixels);
    m_GridSize = m_State.m_GridSize;
    m_ForceRefresh = true;
    m_ViewChanged = true;
    InvalidateLooks();
    Refresh(false);
}

// Replaces the shown list. The selection and the moving, grabbed and last double-clicked objects
// are dropped before the new list is walked, so no pointer into the old list is left in them.
// Entries that are not canvas objects are skipped, and a null list empties the canvas.
void tsCanvas::SetObjects(const kbObjectWithPropertiesPool* list)
{
    RemoveReferences();
    m_Objects.clear();
    ResetIndex();
    m_SelectedObjects.clear();
    m_MovingObjects.clear();
    m_GrabbedObject = nullptr;
    m_LastDoubleClicked = nullptr;
    if (list != nullptr && m_IndexObjects)
    {
        // Each once, without a search of the canvas per object (a show lists 100,000): the
        // index, built in the same walk, knows which it holds.
        m_Index.Start();
        for (kbObjectWithProperties* object : *list)
        {
            auto* item = dynamic_cast<kbCanvasObjectWithProperties*>(object);
            if (item != nullptr && m_Index.Append(*item))
            {
                AddNewObject(item);
            }
        }
    }
    else if (list != nullptr)
    {
        // Without the index, a hash set catches duplicates: insert reports false when the same
        // pointer comes again. A list of A, B, A adds A and then B.
        std::unordered_set<const kbCanvasObjectWithProperties*> added;
        for (kbObjectWithProperties* object : *list)
        {
            auto* item = dynamic_cast<kbCanvasObjectWithProperties*>(object);
            if (item != nullptr && added.insert(item).second)
            {
                AddNewObject(item);
            }
        }
    }
    m_VisibleObjects.clear();
    m_VisibleDrawObjects.clear();
    m_ViewChanged = true;
    m_ForceRefresh = true;
    InvalidateCache();
    Refresh(false);
}

void tsCanvas::AddShownObject(kbObjectWithProperties* object)
{
    auto* item = dynamic_cast<kbCanvasObjectWithProperties*>(object);
    if (item == nullptr)
    {
        return;
    }
    // Taken before AddObject, so that the early return below can put both flags back. A redraw
    // that was already due stays due; one caused by this object alone is dropped.
    const bool sceneChanged = m_SceneChanged;
    const bool viewChanged = m_ViewChanged;
    AddObject(item);
    if (m_SelectedObjects.empty() && !IsInView(*item))
    {
        // Beyond the view, with nothing selected (no line can reach it), the picture stays
        // as it is: a network that brings thousands of universes, placed one after another
        // beyond the view, would otherwise redraw the whole plan for each one.
        m_SceneChanged = sceneChanged;
        m_ViewChanged = viewChanged;
        return;
    }
    m_ViewChanged = true;
    m_ForceRefresh = true;
    InvalidateCache();
    Refresh(false);
}

// Restores a saved view: m_State reads the tab info first, then its zoom and centre go into the
// values that painting uses. FillTabInfo goes the opposite way.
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
    // The user may have zoomed or scrolled since m_State last received these values, so the live
    // ones are copied back first. Otherwise the tab would store an outdated view.
    m_State.m_Zoom = GetZoom();
    m_State.m_CentreX = GetViewX();
    m_State.m_CentreY = GetViewY();
    m_State.FillTabInfo(info);
}

// Chooses what rotating, scaling and mirroring work on: the selection, or the whole pool when
// nothing is selected. With neither, the result is empty. It is returned by value, so a later
// change of the selection does not alter it.
kbObjectWithPropertiesPool tsCanvas::SelectionOrPool() const
{
    if (!m_SelectedObjects.empty())
    {
        return m_SelectedObjects;
    }
    return m_Pool != nullptr ? m_Pool->GetObjects() : kbObjectWithPropertiesPool();
}

// Carries out a command id and answers whether it knew it. Toggles are tried first, then arrow
// moves, the ten presets and the single commands. On false, OnMenuCommand offers the event to the
// object under the mouse.
bool tsCanvas::RunCommand(int id)
{
    m_ForceRefresh = true;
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
    // Ten ids in a row, the last being CmdFirstPreset + 9. RecallPreset returns quietly when the
    // state has no preset for the id, and the command still counts as handled.
    if (id >= tsPlanViewState::CmdFirstPreset && id < tsPlanViewState::CmdFirstPreset + 10)
    {
        RecallPreset(id);
        return true;
    }
    switch (id)
    {
    case CmdGridSize:
    {
        wxString text = m_State.GridSizeText();
        if (AskGridSize(text))
        {
            m_State.ApplyGridSizeText(text);
        }
        SyncFramework();
        return true;
    }
    case CmdArrange:
        kbArrangeObjectsWizard::ArrangeObjects(*this);
        return true;
    case CmdRemoveSelected:
        DeleteSelectedObjects();
        return true;
    case CmdSetOrigin:
        // This just switches the mode on; nothing moves yet. The click count starts again so that
        // earlier clicks do not count, and PaintView draws the guides as long as the flag is set.
        m_SetOrigin = true;
        m_ClickCount = 0;
        Refresh(false);
        return true;
    case CmdRotate:
        RotateObjects(SelectionOrPool());
        SyncFramework();
        return true;
    case CmdScale:
        // The scaling itself is done by the callback that AskScale gives its dialog, so on success
        // there is nothing left to apply here.
        if (!AskScale(SelectionOrPool()))
        {
            m_ViewChanged = true;
        }
        InvalidateCache();
        return true;
    case CmdMirrorX:
    case CmdMirrorY:
        MirrorObjects(id == CmdMirrorX ? 0 : 1, SelectionOrPool());
        SyncFramework();
        return true;
    case CmdAddDrawObject:
        // The new shape is placed at the centre of the view, rounded to whole units: a centre of
        // 12.6 gives 13, and -12.5 gives -13.
        AddDrawObject(this,
                      wxPoint(static_cast<int>(std::lround(GetViewX())),
                              static_cast<int>(std::lround(GetViewY()))),
                      m_Pool);
        return true;
    case CmdAddConnection:
        AddConnection();
        return true;
    case CmdCreateHybrid:
        CreateHybrid();
        return true;
    case CmdRemoveHybrid:
        RemoveHybrid();
        return true;
    case tsPlanViewState::CmdSavePreset:
        SavePreset();
        return true;
    case CmdZoomToFit:
        // The flag flips after the zoom, so each use leaves the opposite value for the next one.
        // OnObjectDoubleClick works the other way round: it sets the flag and then zooms.
        ZoomToFit();
        m_FitAll = !m_FitAll;
        return true;
    default:
        break;
    }
    return false;
}

void tsCanvas::OnMenuCommand(wxCommandEvent& event)
{
    if (RunCommand(event.GetId()))
    {
        return;
    }
    // Entries the object under the mouse added to its context menu.
    if (kbCanvasObjectWithProperties* object = GetObjectAt(m_PointerX, m_PointerY))
    {
        object->OnMenuCommand(event, this);
        m_ForceRefresh = true;
        return;
    }
    // With no object there either, Skip lets the search for a handler go on beyond the canvas.
    event.Skip();
}

void tsCanvas::RecallPreset(int id)
{
    const tsViewPreset* preset = m_State.PresetOfCommand(id);
    if (preset == nullptr)
    {
        return;
    }
    // A copy, because the calls below, the filter callback among them, run other code, and the
    // pointer leads into the state's own presets.
    const tsViewPreset copy = *preset;
    // Both coordinates and the zoom take the same 400 ms, so they arrive together. The filter
    // changes at once.
    GetViewXValue().AnimateTo(copy.m_X, kPresetAnimationMs);
    GetViewYValue().AnimateTo(copy.m_Y, kPresetAnimationMs);
    m_ViewChanged = true;
    SetZoom(copy.m_Zoom, kPresetAnimationMs);
    if (m_SetFilterText)
    {
        m_SetFilterText(copy.m_Filter);
    }
}

void tsCanvas::SavePreset()
{
    wxString name;
    int index = -1;
    if (!AskPreset(name, index))
    {
        return;
    }
    // The state's own zoom and centre may be old, so the live values go in before the preset is
    // saved.
    m_State.m_Zoom = GetZoom();
    m_State.m_CentreX = GetViewX();
    m_State.m_CentreY = GetViewY();
    m_State.SavePreset(index, name, m_GetFilterText ? m_GetFilterText() : wxString());
}

// Connects the objects shown in the property grid. The canvas selection is used when there is no
// grid or it shows nothing.
void tsCanvas::AddConnection()
{
    if (m_Pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool ends;
    if (gPropertyGrid != nullptr)
    {
        ends = gPropertyGrid->GetShownObjects();
    }
    if (ends.empty())
    {
        ends = m_SelectedObjects;
    }
    auto* connection = new kbDrawObjectConnection(gPropertyGrid);
    connection->ConnectShownObjects(ends);
    // The pool takes the connection over when Add succeeds. A refused one still belongs to this
    // method and has to be deleted here.
    if (!m_Pool->Add(connection))
    {
        delete connection;
    }
}

void tsCanvas::CreateHybrid()
{
    if (m_SelectedObjects.empty())
    {
        return;
    }
    kbObjectWithProperties* first = m_SelectedObjects.front();
    kbObjectWithProperties* last = m_SelectedObjects.back();
    // The two may have been selected in either order. With a network item first and a fixture
    // last, the swap brings the fixture to the front, where the cast below expects it.
    if (KindOf(first) != "Fixture")
    {
        std::swap(first, last);
    }
    // Anything but a fixture and a network item stays unlinked.
    auto* fixture = dynamic_cast<tsFixture*>(first);
    auto* item = dynamic_cast<tsNetworkItem*>(last);
    if (fixture == nullptr || item == nullptr)
    {
        return;
    }
    // Linked from both sides, so that each object knows the other. RemoveHybrid likewise clears
    // each selected object through its own ClearPartner.
    fixture->SetPartner(item);
    item->SetPartner(fixture);
}

void tsCanvas::RemoveHybrid()
{
    // The walk uses a copy, so it holds even if clearing a partner leads to a change of the
    // selection.
    const kbObjectWithPropertiesPool selected = m_SelectedObjects;
    for (kbObjectWithProperties* object : selected)
    {
        const wxString kind = KindOf(object);
        if (kind == "Fixture")
        {
            if (auto* fixture = dynamic_cast<tsFixture*>(object))
            {
                fixture->ClearPartner();
            }
        }
        else if (kind == "Network Item")
        {
            if (auto* item = dynamic_cast<tsNetworkItem*>(object))
            {
                item->ClearPartner();
            }
        }
    }
}

// Removes what the pool reports as selected, not what m_SelectedObjects holds, so the result does
// not depend on this canvas's own list. Without a pool it does nothing.
void tsCanvas::DeleteSelectedObjects()
{
    if (m_Pool == nullptr)
    {
        return;
    }
    // A separate list, so that taking objects out of the pool does not disturb the loop over them.
    kbObjectWithPropertiesPool selected;
    m_Pool->GetSelectedObjects(&selected, wxString());
    for (kbObjectWithProperties* object : selected)
    {
        // Deselected while the object is still in the pool; after Remove it may no longer be there
        // to touch.
        object->SetSelected(false, true);
        m_Pool->Remove(object, true, true, true);
    }
    m_ForceRefresh = true;
}

// Offers the current text for editing. The caller's text is changed on OK alone, so a cancelled
// question leaves the grid size as it was.
bool tsCanvas::AskGridSize(wxString& text)
{
    tsStringDialog dialog(this, wxID_ANY, _("Set grid size"), _("Grid size"), text, false);
    if (dialog.ShowModal() != wxID_OK)
    {
        return false;
    }
    text = dialog.GetValue();
    return true;
}

// Fills name and index even when the dialog is cancelled, so a caller has to go by the returned
// flag.
bool tsCanvas::AskPreset(wxString& name, int& index)
{
    wxArrayString choices;
    for (int k = 1; k <= 10; ++k)
    {
        choices.Add(wxString::Format(_("Preset %d"), k));
    }
    auto* dialog = new kbTextWithOptionsDialog(this, wxID_ANY, _("Save Preset"), _("Preset name"),
                                               choices, _("Preset Number"), wxString());
    dialog->ShowModal();
    const bool ok = dialog->GetRecordedResult() == kbMessageDialog::ResultOk;
    name = dialog->GetText()->GetValue();
    // Counts from zero, as MakePresetsMenu does for its entries: "Preset 3" gives 2. It is read
    // before Destroy, as the choice belongs to the dialog.
    index = dialog->GetChoice()->GetSelection();
    dialog->Destroy();
    return ok;
}

bool tsCanvas::AskScale(const kbObjectWithPropertiesPool& objects)
{
    // The callback keeps its own copy of the objects and scales them with the ratio it is given.
    // The returned flag tells just how the dialog ended.
    auto* dialog = new kbScaleDialog(
        this, wxID_ANY, _("Set scale"), _("Scale"),
        [this, objects](double ratio) { ApplyScale(objects, ratio); }, GetPictureXpm(218));
    dialog->ShowModal();
    const bool ok = dialog->GetRecordedResult() == kbMessageDialog::ResultOk;
    dialog->Destroy();
    return ok;
}

void tsCanvas::ShowMenu(wxMenu& menu, const wxPoint& at)
{
    // Written before the menu opens, because PopupMenu returns when the menu has been closed. That
    // is also why callers can keep the menu in a local pointer.
    DebugPrint("Plan view menu: " + tsMenuTrace::Describe(menu) + "\n");
    PopupMenu(&menu, at);
}

std::unique_ptr<wxMenu> tsCanvas::MakeViewOptionsMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    // One row for each toggle: its command id, its texts and the flag behind the check mark. The
    // id has to be one that ToggleCommand handles with that same flag, or the mark and the effect
    // would disagree. The texts are plain literals here and are translated when the entry is made.
    const struct
    {
        int id;
        const char* label;
        const char* help;
        tsPlanViewState::Flag flag;
    } checks[] = {
        {6000, "Grid On", "If checked, the grid is visible", tsPlanViewState::FlagGrid},
        {6001, "Snap To Grid On", "If checked, the objects snap to the grid when dragging",
         tsPlanViewState::FlagSnap},
        {6002, "Drag Lock On", "If checked, the objects can't be dragged",
         tsPlanViewState::FlagDragLock},
        {6004, "Show Mouse Position", "If checked, the mouse position is displayed",
         tsPlanViewState::FlagMousePosition},
        {6005, "Show Connections",
         "If checked, the connections from Network Items to Universes are shown",
         tsPlanViewState::FlagConnections},
        {6006, "Show Details", "If checked, the details of the objects are shown",
         tsPlanViewState::FlagDetails},
        {6007, "Show Matrix Pixels",
         "If checked, all the individual pixels are shown in the Fixture Details",
         tsPlanViewState::FlagMatrixPixels},
    };
    for (const auto& c : checks)
    {
        menu->AppendCheckItem(c.id, wxGetTranslation(c.label), wxGetTranslation(c.help));
        // An entry can be checked once it has been appended. The mark shows the flag at this
        // moment, so the menu is built anew each time it is opened.
        menu->Check(c.id, m_State.Has(c.flag));
    }
    menu->Append(CmdGridSize, _("Set Grid Size"), _("Set the grid size"));
    menu->Append(CmdArrange, _("Arrange Selected Objects"), _("Arrange the selected objects"));
    menu->Append(CmdSetOrigin, _("Set Origin"),
                 wxGetTranslation(
                     wxString::FromUTF8("Select a new position for the (0,0) co\xc3\xb6rdinate")));
    menu->Append(CmdRotate, _("Rotate Plan View"),
                 _("Rotate the Plan View 90 degrees clockwise around the Origin"));
    menu->Append(CmdScale, _("Scale Object Positions"),
                 _("Scales the position of all the objects on the Plan View"));
    // A bare pointer, because AppendSubMenu hands the submenu to its parent menu, which deletes
    // it.
    auto* mirror = new wxMenu();
    mirror->Append(CmdMirrorX, _("Mirror X"),
                   _("Mirrors the X position of all the objects on the Plan View"));
    mirror->Append(CmdMirrorY, _("Mirror Y"),
                   _("Mirrors the Y position of all the objects on the Plan View"));
    menu->AppendSubMenu(mirror, _("Mirror"));
    return menu;
}

std::unique_ptr<wxMenu> tsCanvas::MakeDrawObjectsMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(CmdAddDrawObject, _("Add Draw Object"), _("Add a Line, Rectangle, etc."));
    // SyncFramework passes this flag on as m_LockDrawObjects. It is separate from the flag that
    // shows or hides the draw objects, so they can be visible and yet not selectable.
    menu->AppendCheckItem(tsPlanViewState::CmdDisableSelectDrawObjects,
                          _("Disable Select Draw Object"),
                          _("Disables the selection of Draw Objects"));
    menu->Check(tsPlanViewState::CmdDisableSelectDrawObjects,
                m_State.Has(tsPlanViewState::FlagDisableSelectDrawObjects));
    menu->AppendCheckItem(tsPlanViewState::CmdShowDrawObjects, _("Show Draw Objects"),
                          _("If checked, the plan view shows the Draw Objects"));
    menu->Check(tsPlanViewState::CmdShowDrawObjects, m_State.Has(tsPlanViewState::FlagDrawObjects));
    return menu;
}

std::unique_ptr<wxMenu> tsCanvas::MakePresetsMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(tsPlanViewState::CmdSavePreset, _("Save Preset"),
                 _("Save the current Zoom, Position and Filter"));
    for (int k = 0; k < 10; ++k)
    {
        // Ids run in step with the slots: k = 4 gives CmdFirstPreset + 4, which is also what the
        // key 5 sends.
        const int id = tsPlanViewState::CmdFirstPreset + k;
        menu->Append(id, m_State.PresetLabel(k), _("Recall this Preset"));
        // A free slot stays in the menu but cannot be picked, so the ten positions remain fixed.
        menu->Enable(id, !m_State.IsPresetFree(k));
    }
    return menu;
}

std::unique_ptr<wxMenu> tsCanvas::MakeObjectMenu(kbObjectWithProperties* object) const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(CmdRemoveSelected, _("Remove Selected Objects"), _("Remove the selected objects"));
    menu->Append(CmdRemoveHybrid, _("Remove Hybrid Partner"),
                 _("Remove the hybrid partnership from these objects"));
    menu->Append(CmdArrange, _("Arrange Objects"), _("Arrange the selected objects"));
    // The size of the selection decides the next entries. One object gets neither, three get the
    // connection, and a hybrid needs exactly two, a fixture and a network item in either order.
    const std::size_t count = m_SelectedObjects.size();
    if (count > 1)
    {
        menu->Append(CmdAddConnection, _("Add Connection"), _("Connect the selected objects"));
    }
    if (count == 2)
    {
        const wxString a = KindOf(m_SelectedObjects[0]);
        const wxString b = KindOf(m_SelectedObjects[1]);
        if ((a == "Fixture" && b == "Network Item") || (a == "Network Item" && b == "Fixture"))
        {
            menu->Append(CmdCreateHybrid, _("Create Hybrid Fixture"),
                         _("Create a hybrid fixture from the selected objects"));
        }
    }
    menu->AppendSeparator();
    if (object != nullptr)
    {
        // The object's own entries come last, and their events return to it through OnMenuCommand.
        // RunCommand is asked first there, so an entry that reuses one of the canvas's ids would
        // run the canvas's command instead.
        object->AddMenuItems(menu.get());
    }
    return menu;
}

wxString tsCanvas::GetMouseText() const
{
    if (m_MouseState == kbMOUSE_OUTSIDE)
    {
        return "Mouse: N/A";
    }
    // These are plan coordinates, not window pixels, rounded for display: 12.6 is shown as 13.
    return wxString::Format("Mouse: %.0f, %.0f", m_PointerX, m_PointerY);
}

void tsCanvas::OnCanvasButton(int index)
{
    switch (index)
    {
    case ButtonZoomOut:
        ZoomStep(kZoomStep);
        break;
    case ButtonZoomIn:
        ZoomStep(1.0F / kZoomStep);
        break;
    case ButtonPan:
        // Flips the lowest bit and leaves the others alone, so a second press ends the pan mode.
        // The cursor below is chosen by the same bit.
        m_PanOnDrag ^= 1;
        break;
    case ButtonFit:
        RunCommand(CmdZoomToFit);
        break;
    case ButtonViewOptions:
    case ButtonDrawObjects:
    case ButtonPresets:
    {
        std::unique_ptr<wxMenu> menu = index == ButtonViewOptions   ? MakeViewOptionsMenu()
                                       : index == ButtonDrawObjects ? MakeDrawObjectsMenu()
                                                                    : MakePresetsMenu();
        const wxPoint at = m_Buttons.GetButtonPosition(index) + wxPoint(Scaled(8), Scaled(10));
        ShowMenu(*menu, at);
        break;
    }
    default:
        break;
    }
    SetCursor(wxCursor((m_PanOnDrag & 1) != 0 ? wxCURSOR_SIZING : wxCURSOR_ARROW));
    m_ForceRefresh = true;
}

void tsCanvas::ZoomStep(float factor)
{
    ScrollBy(0.0F, 0.0F, 0);
    SetZoom(GetZoom() * factor, kZoomStepMs);
    // A zoom step made by hand starts the alternation over: the next fit command finds the flag
    // false and leaves it true.
    m_FitAll = false;
}

void tsCanvas::OnObjectRightClick(kbCanvasObjectWithProperties* object)
{
    std::unique_ptr<wxMenu> menu = MakeObjectMenu(object);
    // The mouse position comes in screen coordinates, while the popup expects them relative to
    // this window.
    ShowMenu(*menu, ScreenToClient(wxGetMousePosition()));
}

// Looks the object up again under the pointer instead of using the argument. Double clicks on the
// same object zoom with m_FitAll false, then true, then false again; another object or empty
// ground starts over with false.
void tsCanvas::OnObjectDoubleClick(kbCanvasObjectWithProperties*)
{
    kbCanvasObjectWithProperties* object = GetObjectAt(m_PointerX, m_PointerY);
    SelectObject(object);
    if (object != nullptr && object == m_LastDoubleClicked)
    {
        m_FitAll = !m_FitAll;
    }
    else
    {
        m_LastDoubleClicked = object;
        m_FitAll = false;
    }
    ZoomToFit();
}

// Hands SelectOnly the whole pool, so that it can also reach objects this canvas does not show.
// Without a pool it gets the canvas's own list.
void tsCanvas::SelectObject(kbCanvasObjectWithProperties* object)
{
    if (m_Pool == nullptr)
    {
        SelectOnly(object, m_Objects);
        return;
    }
    SelectOnly(object, m_Pool->GetObjects());
}

// Turns the whole pool, unlike CmdRotate, which prefers the selection.
void tsCanvas::RotateAll()
{
    if (m_Pool != nullptr)
    {
        RotateObjects(m_Pool->GetObjects());
    }
}

// Shifts the whole pool, whatever is selected: shifting a part of it would change the distances
// between objects.
void tsCanvas::SetOrigin(double x, double y)
{
    if (m_Pool != nullptr)
    {
        ShiftOrigin(x, y, m_Pool->GetObjects());
    }
}

void tsCanvas::OnTimer(wxTimerEvent& event)
{
    // Nothing is drawn while network input is suspended: the resumption repaints.
    const bool suspended = gNetworkInputSuspended.load();
    // Compared with the state at the last tick, so a change forces one repaint, not one on each
    // tick.
    if (suspended != m_PaintedSuspended)
    {
        m_PaintedSuspended = suspended;
        m_ForceRefresh = true;
    }
    kbBaseCanvas::OnTimer(event);
    while (wxWindow* dialog = m_Dialogs.TakeClosedDialog())
    {
        // The return code is read before Destroy. Other closed dialogs, and answers other than
        // Yes, are just destroyed.
        const bool yes =
            dialog->GetId() == DeleteDialogId && dynamic_cast<wxDialog*>(dialog) != nullptr &&
            static_cast<wxDialog*>(dialog)->GetReturnCode() == kbMessageDialog::ResultYes;
        dialog->Destroy();
        if (yes)
        {
            // The objects selected now, not when the question was asked.
            DeleteSelectedObjects();
        }
    }
}

// The base class handles the key first; Skip(false) then takes back any Skip it made, so the
// arrows and a Delete that is acted on go no further.
void tsCanvas::OnKeyDown(wxKeyEvent& event)
{
    kbBaseCanvas::OnKeyDown(event);
    const int key = event.GetKeyCode();
    if (key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN)
    {
        event.Skip(false); // they move the view when released
        return;
    }
    if (key != WXK_DELETE || m_SelectedObjects.empty())
    {
        return;
    }
    event.Skip(false);
    // The answer is not awaited here. The dialog goes to m_Dialogs, and OnTimer picks it up after
    // it has closed and deletes the objects on Yes.
    auto* dialog = new kbMessageDialog(this, DeleteDialogId, _("Warning"),
                                       _("Are you sure you want to delete the selected objects?"),
                                       wxYES | wxCANCEL, GetMessageBitmapXpm());
    m_Dialogs.AddDialog(dialog, true);
}

void tsCanvas::OnKeyUp(wxKeyEvent& event)
{
    kbBaseCanvas::OnKeyUp(event);
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
        // Going through RunCommand gives the step its size from ArrowMove and refreshes the view,
        // one step for each key-up event.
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

// Returns the nodes and, on request, the universes among m_Objects, kept in m_Ends while the list
// and scene versions stay the same. Without the index they are gathered on each call. The
// reference leads into that cache, so a later call can change its contents.
const tsCanvas::ConnectionEnds& tsCanvas::GetConnectionEnds(bool universes) const
{
    // A kind is a class or a property: a new list or a property event takes them anew.
    if (!m_IndexObjects || !m_Ends.valid || m_Ends.list != GetListVersion() ||
        m_Ends.scene != GetSceneVersion())
    {
        m_Ends.nodes.clear();
        m_Ends.universes.clear();
        m_Ends.universesTaken = false;
        for (kbObjectWithProperties* object : m_Objects)
        {
            if (auto* node = dynamic_cast<tsVEKNode*>(object))
            {
                m_Ends.nodes.push_back(node);
            }
        }
        m_Ends.list = GetListVersion();
        m_Ends.scene = GetSceneVersion();
        m_Ends.valid = true;
    }
    // Universes are gathered on the first call that asks for them, since the test reads a property
    // of each object. A rebuild clears universesTaken, so they are then taken anew.
    if (universes && !m_Ends.universesTaken)
    {
        for (kbObjectWithProperties* object : m_Objects)
        {
            auto* universe = dynamic_cast<kbCanvasObjectWithProperties*>(object);
            if (universe != nullptr && IsUniverse(object))
            {
                m_Ends.universes.push_back(universe);
            }
        }
        m_Ends.universesTaken = true;
    }
    return m_Ends;
}

// Pairs universes with nodes and keeps the pairs where at least one side is selected, neither is
// being moved, and the node's role has a colour.
std::vector<tsPlanConnection> tsCanvas::CollectConnections() const
{
    std::vector<tsPlanConnection> lines;
    const UniverseRole& role = Roles();
    if (!role)
    {
        return lines;
    }
    // A list of its own, because the second call to GetConnectionEnds may rebuild the cache while
    // these nodes are still needed.
    std::vector<kbCanvasObjectWithProperties*> nodes;
    for (kbCanvasObjectWithProperties* node : GetConnectionEnds(false).nodes)
    {
        if (!node->m_Moving)
        {
            nodes.push_back(node);
        }
    }
    // A line needs its node or its universe selected: with neither, the thousands of
    // universes a network may bring are not even looked at on every repaint.
    if (nodes.empty())
    {
        return lines;
    }
    const bool nodeSelected = std::any_of(nodes.begin(), nodes.end(),
                                          [](const auto* node) { return node->IsSelected(); });
    for (kbCanvasObjectWithProperties* universe : GetConnectionEnds(true).universes)
    {
        // When no node is selected, an unselected universe cannot have a line and is skipped
        // before its key is read. With 3 nodes, none selected, and one selected universe among
        // 1000, just 3 pairs reach the role function.
        if (universe->m_Moving || (!nodeSelected && !universe->IsSelected()))
        {
            continue;
        }
        int id = 0;
        int type = 0;
        UniverseKey(universe, id, type);
        for (kbCanvasObjectWithProperties* node : nodes)
        {
            if (!universe->IsSelected() && !node->IsSelected())
            {
                continue;
            }
            if (const auto colour = tsPlanViewState::ConnectionColour(role(node, id, type)))
            {
                lines.push_back({node, universe, *colour});
            }
        }
    }
    return lines;
}

// Draws the scene for the size, centre and zoom it is given instead of asking the window, so it
// can also serve an area that differs from the visible one.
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
    // The pen has the background's colour too, so the rectangle leaves no visible outline.
    gc->SetPen(wxPen(background, 1));
    gc->SetBrush(wxBrush(background));
    gc->DrawRectangle(0, 0, width, height);
    gc->PushState();
    // A grid size of zero or less draws no grid, as its lines would have no distance between them.
    // DrawGrid is given zoom and centre itself because the view transform is applied after it.
    if (m_State.Has(tsPlanViewState::FlagGrid) && m_State.m_GridSize > 0.0F)
    {
        DrawGrid(gc, zoom, width, height, centreX, centreY,
                 SettingColour(gSettings.GridColour, wxColour(40, 40, 40)));
    }
    ApplyViewTransform(gc, zoom, width, height, centreX, centreY);
    // The order decides what covers what: draw objects lie at the bottom, the objects above them,
    // and the connection lines on top.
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

void tsCanvas::PaintView(wxGraphicsContext* gc, float zoom)
{
    if (gNetworkInputSuspended.load() || gc == nullptr)
    {
        return;
    }
    // The cached picture is renewed when the view or the scene has changed. Other repaints, such
    // as those for a moving rubber band, use it again.
    if (m_ViewChanged || m_SceneChanged)
    {
        RefreshCacheForView();
    }
    DrawCache(gc);
    const wxSize size = GetClientSize();
    const bool animating = IsAnimating();
    // Details are left out while an animation runs, which spares its frames that work, and return
    // with the first paint after it.
    const bool details = m_State.Has(tsPlanViewState::FlagDetails) && !animating;
    // A repaint of damaged areas draws the live layer of the objects there only.
    const kbObjectWithPropertiesPool painted =
        GetObjectsToPaint(details ? GetLiveLayerObjects() : m_VisibleObjects);
    gc->PushState();
    ApplyViewTransform(gc, zoom, size.x, size.y, GetViewX(), GetViewY());
    if (details)
    {
        DrawDetailLayer(gc, painted, false);
    }
    DrawObjectLayer(gc, painted, true);
    if (details)
    {
        // The objects being moved get a pass of their own, with their whole list and not just the
        // part in the damaged areas.
        DrawDetailLayer(gc, m_MovingObjects, true);
    }
    if (m_State.Has(tsPlanViewState::FlagDrawObjects))
    {
        DrawDrawObjects(gc, m_VisibleDrawObjects, true);
    }
    // Ends the view transform: the rubber band, the buttons and the text below are placed in
    // window pixels and must not grow with the zoom.
    gc->PopState();

    if (m_MouseState == kbMOUSE_RUBBER_BAND)
    {
        // The band's corners are kept in plan coordinates and converted at each paint, so its
        // anchor stays on the same spot of the plan when the view moves.
        const wxRealPoint a = CanvasToPixel(m_BandAnchorX, m_BandAnchorY);
        const wxRealPoint b = CanvasToPixel(m_PointerX, m_PointerY);
        // Solid when the pointer is to the right of the anchor, dashed when it is to the left or
        // exactly level with it.
        gc->SetPen(wxPen(wxColour(200, 200, 200), std::max(1, Scaled(1)),
                         m_PointerX > m_BandAnchorX ? wxPENSTYLE_SOLID : wxPENSTYLE_LONG_DASH));
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        // The smaller coordinates become the corner, so the size is positive whichever way the
        // band was drawn: x values of 80 and 30 give a left edge of 30 and a width of 50.
        gc->DrawRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                          std::fabs(b.y - a.y));
    }
    if (m_SetOrigin || m_ArrangeActive)
    {
        DrawArrangeGuides(gc);
    }
    m_Buttons.Draw(5 * gScaleFactor, 5 * gScaleFactor, gc);
    if (m_State.Has(tsPlanViewState::FlagMousePosition))
    {
        gc->SetFont(GetAppFontForPixels(10), GetTextColour());
        gc->DrawText(GetMouseText(), 5 * gScaleFactor, 25 * gScaleFactor);
    }
}

wxColour tsCanvas::GetGuideColour()
{
    return wxColour(0, 0, 109);
}

wxColour tsCanvas::GetCanvasTextColour()
{
    return GetTextColour();
}

// Read from the settings at each call, so a new colour appears when the scene is next drawn. A
// text that is not a colour gives black.
wxColour tsCanvas::GetCanvasBackgroundColour()
{
    return SettingColour(gSettings.BackgroundColour440, *wxBLACK);
}

wxFont tsCanvas::GetCanvasFont(int size)
{
    return GetAppFont(size);
}

wxBitmap tsCanvas::GetPictureXpm(int width)
{
    const char* const* xpm = GetBitmapXpmByWidth(width);
    // When there is no picture for the width, the result is an empty bitmap, which IsOk tells
    // apart.
    return xpm != nullptr ? wxBitmap(xpm) : wxBitmap();
}

// Lets the user make a shape in the wizard and adds it to the pool, selected. Until Add succeeds
// the shape belongs to this function.
void AddDrawObject(wxWindow* parent, const wxPoint& position, kbPool* pool)
{
    auto* wizard = new kbDrawObjectWizard(parent, position.x, position.y, gPropertyGrid,
                                         wxBitmap(GetWizardBitmapXpm()));
    const bool ran = wizard->Run();
    kbDrawObject* object = wizard->CreateDrawObject();
    // Add stands last, so it is not reached after a cancelled wizard or with a null shape or pool.
    // All of these cases end in the delete below, which does nothing for null.
    if (ran && wizard->GetReturnCode() == wxID_OK && object != nullptr && pool != nullptr &&
        pool->Add(object))
    {
        // Done after the pool has accepted the shape, so a refused one is never shown as selected.
        object->SetSelected(true, true);
        object->UpdateShape();
    }
    else
    {
        delete object;
    }
    wizard->Destroy();
}
