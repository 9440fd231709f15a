#pragma once
// The docked pane of large square tool buttons with a caption under each: the eight standard
// tools of the main window and one button per tool object of the show. Buttons are laid out
// in as many columns as fit the width and scroll vertically. A layout request is a flag that
// the main timer carries out; size events lay out at once. User-interface thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "ToolBar/tsToolBarItem.h"
#include "ToolBar/tsToolInfo.h"
#include "platform/HookSlot.h"

class kbObjectWithProperties;
class tsUpdatePropList;
class wxMenu;
class wxScrolledWindow;

class tsToolBar : public wxPanel
{
public:
    static constexpr int DeleteToolId = 6000;
    static constexpr int EditToolId = 6001;
    static constexpr int AddToolId = 6002;
    static constexpr int ShowUpdatePropertiesId = 6003;

    /// What the bar asks of the program for its tool-object commands; each may stay empty.
    struct Hooks
    {
        /// Runs the tool wizard for a new tool (parent window); the new tool, or null.
        std::function<tsToolBarTool*(wxWindow*)> createTool;
        /// Runs the tool wizard on a tool; true when it ended with OK.
        std::function<bool(tsToolBarTool*, wxWindow*)> editTool;
        /// Adds a new tool's object to the pool; false when the pool refused it.
        std::function<bool(tsToolBarTool*)> addToPool;
        /// Removes a deleted tool's object from the pool and deletes the tool.
        std::function<void(tsToolBarTool*)> deleteTool;
    };

    tsToolBar();
    tsToolBar(wxWindow* parent, wxWindowID id);
    ~tsToolBar() override;

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }

    tsToolBarItem* AddTool(const tsToolInfo& info);
    void AddToolObjectButton(tsToolBarTool* tool);
    /// Removes the button of a tool whose pool object left the pool (the object may be gone:
    /// it is only compared).
    void RemoveToolObjectButton(const kbObjectWithProperties* object);
    /// Removes the tool-object items at the end of the list (no layout request).
    void RemoveToolObjectButtons();
    tsToolBarItem* FindTool(int id);
    void EnableTool(int id, bool enable);
    void SetToolShown(int key, bool shown);
    std::vector<int> GetHiddenTools() const;
    void ShowAllTools();
    void RequestLayout() { m_LayoutNeeded = true; }
    bool IsLayoutNeeded() const { return m_LayoutNeeded; }
    void UpdateLayoutIfNeeded();
    void LayoutTools();
    void AnimateTools(int elapsedMs);

    void EditTool(tsToolBarTool* tool = nullptr);
    void AddToolWithWizard();
    /// Scrolls the buttons so that the tool's button shows (once laid out).
    void ShowToolButton(const tsToolBarTool* tool);
    void DeleteContextTool();

    /// The context menu for a position in bar coordinates; sets the context tool.
    std::unique_ptr<wxMenu> BuildContextMenu(const wxPoint& barPosition);
    /// Carries out a context menu command.
    void RunMenuCommand(int id);

    const std::vector<std::unique_ptr<tsToolBarItem>>& GetItems() const { return m_Items; }
    tsToolBarTool* GetContextTool() const { return m_ContextTool; }
    wxScrolledWindow* GetButtonPanel() const { return m_ButtonPanel; }

    /// Largest n with 70 s n + 17 s (n - 1) <= width.
    static int ColumnCount(int width, float scale);
    /// An icon file inside the resource folder, or empty when the name would leave it.
    static std::string ResolveIconPath(const wxString& name);

private:
    void OnSize(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void TakeToolLook(tsToolBarItem& item, tsToolBarTool& tool) const;

    std::vector<std::unique_ptr<tsToolBarItem>> m_Items;
    tsToolBarTool* m_ContextTool = nullptr;
    bool m_LayoutNeeded = false;
    bool m_InLayout = false;
    /// A tool just added: the next layout scrolls its button into view.
    const tsToolBarTool* m_ShowAfterLayout = nullptr;
    wxSize m_LaidOutSize;
    wxScrolledWindow* m_ButtonPanel = nullptr;
    Hooks m_Hooks;
    platform::HookSlot m_CreateSlot{"tsToolBar::Hooks.createTool",
                                    [this] { return bool(m_Hooks.createTool); }};
    platform::HookSlot m_EditSlot{"tsToolBar::Hooks.editTool",
                                  [this] { return bool(m_Hooks.editTool); }};
    platform::HookSlot m_AddSlot{"tsToolBar::Hooks.addToPool",
                                 [this] { return bool(m_Hooks.addToPool); }};
    platform::HookSlot m_DeleteSlot{"tsToolBar::Hooks.deleteTool",
                                    [this] { return bool(m_Hooks.deleteTool); }};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsToolBar);
    wxDECLARE_EVENT_TABLE();
};

/// One row of the pending-settings list: ID ("-" for 0), device name, setting; with
/// selectedOnly only the rows of selected devices.
using tsUpdatePropertyRow = std::array<wxString, 3>;
std::vector<tsUpdatePropertyRow> UpdatePropertyRows(const tsUpdatePropList& list,
                                                    bool selectedOnly = false);

/// The modal "Update Properies" list of the device settings waiting to be programmed.
void ShowUpdatePropertiesDialog(bool selectedOnly = false);

/// Adds the main window's eight standard tools in bar order.
void AddStandardTools(tsToolBar& bar);
