#pragma once
// The plan view: the canvas of the workspace that shows the canvas objects its pane hands it,
// with the view switches and presets of tsPlanViewState, lines from the maker's nodes to the
// universes they use, a cached still layer and a live overlay (details, dragged objects, the
// area frame, the buttons and the mouse read-out), its commands, menus and presets, and its tab
// description. Selection, rotation and origin moves act on the whole pool, not only on the
// objects shown. User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/tsPlanViewState.h"
#include "Dialog/kbDialogHandler.h"

class kbObjectWithProperties;
class kbPool;
class tsTabInfo;
class wxMenu;

struct tsPlanConnection
{
    kbCanvasObjectWithProperties* node = nullptr;
    kbCanvasObjectWithProperties* universe = nullptr;
    wxColour colour;
};

class tsCanvas : public kbBaseCanvas
{
public:
    /// How a node uses a universe (0 none, 1-2 in, 3 single-source out, 4 merged out).
    using UniverseRole = std::function<int(kbObjectWithProperties* node, int id, int type)>;

    // Command ids beyond the switches of tsPlanViewState.
    static constexpr int CmdGridSize = 6003;
    static constexpr int CmdArrange = 6009;
    static constexpr int CmdRemoveSelected = 6010;
    static constexpr int CmdSetOrigin = 6011;
    static constexpr int CmdRotate = 6012;
    static constexpr int CmdScale = 6013;
    static constexpr int CmdMirrorX = 6014;
    static constexpr int CmdMirrorY = 6015;
    static constexpr int CmdAddDrawObject = 6016;
    static constexpr int CmdAddConnection = 6019;
    static constexpr int CmdCreateHybrid = 6020;
    static constexpr int CmdRemoveHybrid = 6021;
    static constexpr int CmdZoomToFit = 6034;
    /// Window id of the delete confirmation.
    static constexpr int DeleteDialogId = 0;

    enum Button
    {
        ButtonZoomOut = 0,
        ButtonZoomIn = 1,
        ButtonPan = 2,
        ButtonFit = 3,
        ButtonViewOptions = 4,
        ButtonDrawObjects = 5,
        ButtonPresets = 6,
    };

    /// pool: the show the view acts on; its moves are undone through the pool's undo steps.
    tsCanvas(wxWindow* parent, wxWindowID id, const wxString& name, kbPool* pool);
    ~tsCanvas() override;

    /// The role source of every plan view. The default, and what an empty role puts back, asks
    /// the node's port properties in port order and takes the first non-zero answer.
    static void SetUniverseRole(UniverseRole role);
    /// The filter-box text that a saved preset keeps and a recalled one gives back.
    void SetFilterTextSource(std::function<wxString()> get,
                             std::function<void(const wxString&)> set);
    /// The pool whose objects selection, deletion, rotation and origin moves act on; null
    /// (a detached page) makes those do nothing. Starts as the one it was made with.
    void SetPool(kbPool* pool) { m_Pool = pool; }
    kbPool* GetPool() const { return m_Pool; }

    /// Shows exactly the canvas objects of list (others skipped) and listens to them only.
    void SetObjects(const kbObjectWithPropertiesPool* list);
    /// Shows one more object (a canvas object not shown yet), after the others.
    void AddShownObject(kbObjectWithProperties* object);
    void ApplyTabInfo(const tsTabInfo& info);
    void FillTabInfo(tsTabInfo& info);
    /// Runs a command id of the plan view; other ids go to the object under the mouse. False
    /// when nothing took the id.
    bool RunCommand(int id);
    /// Removes the pool's selected objects at once (deselected first, then deleted).
    void DeleteSelectedObjects();

    /// The menus of the view options, draw objects and presets buttons, and of an object.
    std::unique_ptr<wxMenu> MakeViewOptionsMenu() const;
    std::unique_ptr<wxMenu> MakeDrawObjectsMenu() const;
    std::unique_ptr<wxMenu> MakePresetsMenu() const;
    std::unique_ptr<wxMenu> MakeObjectMenu(kbObjectWithProperties* object) const;
    /// "Mouse: N/A" outside the window, else "Mouse: x, y" in world units.
    wxString GetMouseText() const;
    kbDialogHandler& GetDialogHandler() { return m_Dialogs; }

    const tsPlanViewState& GetState() const { return m_State; }
    tsPlanViewState& GetState() { return m_State; }
    /// The node-to-universe lines the static layer draws now.
    std::vector<tsPlanConnection> CollectConnections() const;

    wxColour GetGuideColour() override;
    wxColour GetCanvasTextColour() override;
    wxColour GetCanvasBackgroundColour() override;
    wxFont GetCanvasFont(int size) override;
    wxBitmap GetPictureXpm(int width) override;

    void OnTimer(wxTimerEvent& event) override;
    void OnKeyDown(wxKeyEvent& event) override;
    void OnKeyUp(wxKeyEvent& event) override;
    void PaintView(wxGraphicsContext* gc, float zoom) override;
    void RenderScene(wxGraphicsContext* gc, float zoom, double width, double height, double centreX,
                     double centreY, const kbObjectWithPropertiesPool& objects,
                     const kbObjectWithPropertiesPool& drawObjects) override;
    void OnObjectDoubleClick(kbCanvasObjectWithProperties* object) override;
    void OnObjectRightClick(kbCanvasObjectWithProperties* object) override;
    void SelectObject(kbCanvasObjectWithProperties* object) override;
    void OnCanvasButton(int index) override;
    void RotateAll() override;
    void SetOrigin(double x, double y) override;

protected:
    // The modal questions of the commands; tests answer them without a dialog.
    /// The grid-size dialog; false when cancelled.
    virtual bool AskGridSize(wxString& text);
    /// The save-preset dialog: the name and the chosen preset (0-9, or -1 for none).
    virtual bool AskPreset(wxString& name, int& index);
    /// The scale dialog over objects (it scales them live and restores them when cancelled);
    /// true after OK.
    virtual bool AskScale(const kbObjectWithPropertiesPool& objects);
    /// Pops up a menu at a point of the window.
    virtual void ShowMenu(wxMenu& menu, const wxPoint& at);

private:
    void SyncFramework();
    void OnMenuCommand(wxCommandEvent& event);
    /// The selected objects of the view, or all of the pool when none is selected.
    kbObjectWithPropertiesPool SelectionOrPool() const;
    void ZoomStep(float factor);
    void SavePreset();
    void RecallPreset(int id);
    void AddConnection();
    void CreateHybrid();
    void RemoveHybrid();

    tsPlanViewState m_State;
    kbPool* m_Pool = nullptr;
    kbDialogHandler m_Dialogs;
    std::function<wxString()> m_GetFilterText;
    std::function<void(const wxString&)> m_SetFilterText;
    bool m_PaintedSuspended = false;
    // The nodes and universes of the shown list, in its order, and the list and scene they
    // were taken from: every render asks for them.
    struct ConnectionEnds
    {
        std::vector<kbCanvasObjectWithProperties*> nodes;
        std::vector<kbCanvasObjectWithProperties*> universes;
        std::uint64_t list = 0;
        std::uint64_t scene = 0;
        bool valid = false;
        bool universesTaken = false;
    };
    mutable ConnectionEnds m_Ends;
    /// The ends kept, the universes taken too when asked for.
    const ConnectionEnds& GetConnectionEnds(bool universes) const;
};

/// Runs the draw-object wizard at position and adds what it made to pool, selected.
void AddDrawObject(wxWindow* parent, const wxPoint& position, kbPool* pool);
