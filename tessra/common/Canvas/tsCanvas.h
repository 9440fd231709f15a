#pragma once
// The plan view: the canvas of the workspace that shows the canvas objects its pane hands it,
// with the view switches and presets of tsPlanViewState, lines from the maker's nodes to the
// universes they use, the switch, preset and arrow commands, and its tab description.
// User-interface thread only.
#include <functional>
#include <vector>

#include <wx/colour.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/tsPlanViewState.h"
#include "TabPanel/tsTabPage.h"

class kbObjectWithProperties;
class tsTabInfo;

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

    tsCanvas(wxWindow* parent, wxWindowID id, const wxString& name);
    ~tsCanvas() override;

    /// The role source of every plan view (the node model installs it); none draws no lines.
    static void SetUniverseRole(UniverseRole role);
    /// The filter-box text that a saved preset keeps and a recalled one gives back.
    void SetFilterTextSource(std::function<wxString()> get, std::function<void(const wxString&)> set);

    /// Shows exactly the canvas objects of list (others skipped) and listens to them only.
    void SetObjects(const kbObjectWithPropertiesPool* list);
    void ApplyTabInfo(const tsTabInfo& info);
    void FillTabInfo(tsTabInfo& info);
    /// Runs a command id of the plan view; false when the id is not one of its own.
    bool RunCommand(int id);

    const tsPlanViewState& GetState() const { return m_State; }
    tsPlanViewState& GetState() { return m_State; }
    /// The node-to-universe lines the static layer draws now.
    std::vector<tsPlanConnection> CollectConnections() const;

    wxColour GetGuideColour() override;
    wxColour GetCanvasTextColour() override;
    wxColour GetCanvasBackgroundColour() override;
    wxFont GetCanvasFont(int size) override;
    wxBitmap GetPictureXpm(int width) override;

    void RenderScene(wxGraphicsContext* gc, float zoom, double width, double height,
                     double centreX, double centreY, const kbObjectWithPropertiesPool& objects,
                     const kbObjectWithPropertiesPool& drawObjects) override;
    void OnKeyUp(wxKeyEvent& event) override;

private:
    void SyncFramework();
    void OnMenuCommand(wxCommandEvent& event);

    tsPlanViewState m_State;
    std::function<wxString()> m_GetFilterText;
    std::function<void(const wxString&)> m_SetFilterText;
};

/// The plan view for the main window's "PlanView" centre pane.
tsCanvas* MakePlanView(wxWindow* parent, const wxString& name = "PlanView");
