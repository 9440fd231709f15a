#pragma once
// A named snapshot of how the main window is arranged: the docking manager's perspective,
// one description per workspace tab panel (pages, selection, floating frame and position,
// the main window's own place for panel "0"), and in its saved form the tool bar's hidden
// standard tools. A pool object listed with "GenericDescription==Layout"; it may carry one
// of the shortcuts Ctrl+0 to Ctrl+9. User-interface thread only.
#include <functional>
#include <utility>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbStringProperty.h"
#include "TabPanel/tsTabPanelInfo.h"

class kbPool;
class wxAuiManager;
class wxArrayString;
class wxWindow;
class wxXmlNode;

using tsTabPanelInfoList = std::vector<tsTabPanelInfo>;

class tsLayout : public kbObjectWithPropertiesDV
{
public:
    static constexpr int LoadLayoutId = 6099;
    static constexpr int UpdateLayoutId = 6100;
    static constexpr int NoShortcut = -1;

    /// What a layout needs of the tool bar; the main window sets it once.
    struct ToolBarAccess
    {
        std::function<std::vector<int>()> hiddenTools;
        std::function<void(int key, bool shown)> setToolShown;
        std::function<void()> requestLayout;
    };
    static void SetToolBarAccess(ToolBarAccess access);

    /// Asks for a layout name and one of the entries (chosen: its index, -1 for none);
    /// false on Cancel. The default shows the text-and-choice dialog over parent.
    using LayoutPrompt = std::function<bool(wxWindow* parent, const wxArrayString& entries,
                                            wxString& name, int& chosen)>;
    static void SetLayoutPrompt(LayoutPrompt prompt);

    tsLayout();
    /// Captures the present arrangement at once.
    tsLayout(wxAuiManager* docking, const wxString& name);
    ~tsLayout() override;

    void Capture();
    /// Captures again when the layout has a docking manager.
    void ClearTabPanels();
    /// Arranges the main window after the layout; nothing without panel descriptions.
    void Apply(wxAuiManager& docking);

    void SaveChildrenToXml(wxXmlNode* element) override;
    void LoadChildrenFromXml(wxXmlNode* element) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    bool GetRowColour(void* item, wxColour& colour) override;

    wxString GetLayoutName() const { return m_Name.GetValue(); }
    int GetShortcut() const { return m_Shortcut.GetValue(); }
    void SetShortcut(int shortcut) { m_Shortcut.SetValue(shortcut); }
    void SetDocking(wxAuiManager* docking) { m_Docking = docking; }
    const wxString& GetPerspective() const { return m_Perspective; }
    const tsTabPanelInfoList& GetPanels() const { return m_Panels; }

private:
    void Init(const wxString& name);

    kbCategoryProperty m_Generic;
    kbStringProperty m_Name;
    kbStringProperty m_Description;
    kbEnumProperty m_Shortcut;
    tsTabPanelInfoList m_Panels;
    wxString m_Perspective;
    wxAuiManager* m_Docking = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsLayout);
};

/// The layout objects of a "Layouts" section, added to the pool without an event.
void LoadLayoutsFromXml(const wxXmlNode* section, wxAuiManager* docking, kbPool& pool);
/// Applies every layout of a section and keeps none.
void ApplyLayoutsFromXml(const wxXmlNode* section, wxAuiManager& docking);
/// Writes the present arrangement as a layout named "Current" into element.
void SaveCurrentLayoutToXml(wxXmlNode* element, wxAuiManager& docking);
/// Applies the current layout of a layout or show file ("Tessra" root, version "4.0").
void LoadLayoutFile(wxAuiManager& docking, const wxString& path);
/// Applies, in pool order, every layout of the pool whose shortcut is the digit.
int ApplyLayoutsWithShortcut(kbPool& pool, int shortcut, wxAuiManager& docking);
/// Captures the present arrangement again into every layout of the pool whose shortcut is
/// the digit; how many were updated.
int UpdateLayoutsWithShortcut(kbPool& pool, int shortcut);
/// The shortcut entries the add dialog offers: "No shortcut" (-1), then "Ctrl + n" for each
/// digit that no layout of the pool carries yet.
std::vector<std::pair<wxString, int>> FreeLayoutShortcuts(kbPool& pool);
/// Asks for a name and a free shortcut and adds a newly captured layout to the pool.
tsLayout* AddLayoutDialog(wxAuiManager& docking, kbPool& pool);
/// Joins the "Layouts" and "CurrentLayout" show sections (once at start-up).
void JoinLayoutShowSections();
