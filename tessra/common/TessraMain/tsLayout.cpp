/*
 * Captures the arrangement of the main window, writes it to XML and reads it back, and rebuilds
 * the window from it. Capture and LoadChildrenFromXml both fill m_Perspective and m_Panels, and
 * Apply builds new tab panels from them before it loads the perspective. Layouts read from a
 * "Layouts" section stay in the pool for menu and shortcut commands, while those of a
 * "CurrentLayout" section are applied from a temporary object and dropped. The tool bar and the
 * name prompt are reached through hooks held in function statics; a tool bar hook that is not set
 * is passed over.
 */
#include "TessraMain/tsLayout.h"

#include <cstdio>

#include <wx/aui/framemanager.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Dialog/kbTextWithOptionsDialog.h"
#include "Object/kbPoolTypeIndex.h"
#include "Theme/tsDrawingResources.h"
#include "Object/kbPool.h"
#include "TabPanel/tsTabPanel.h"
#include "Show/tsShowSections.h"
#include "Object/kbObject.h"
#include "Settings/tsSettings.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsLayout, kbObjectWithPropertiesDV);

namespace
{
// A function static is built on first use, so the slot object below and SetToolBarAccess can reach
// it whatever the order of static initialisation.
tsLayout::ToolBarAccess& ToolBar()
{
    static tsLayout::ToolBarAccess access;
    return access;
}
const platform::HookSlot kToolBarSlot("tsLayout::ToolBarAccess",
                                      []
                                      {
                                          const tsLayout::ToolBarAccess& a = ToolBar();
                                          // True only when all three functions are set. Saving and
                                          // loading still test the function they need, so a partly
                                          // filled access does not crash them.
                                          return a.hiddenTools && a.setToolShown && a.requestLayout;
                                      });

tsLayout::LayoutPrompt& Prompt()
{
    static tsLayout::LayoutPrompt prompt;
    return prompt;
}

bool AskLayout(wxWindow* parent, const wxArrayString& entries, wxString& name, int& chosen)
{
    if (Prompt())
    {
        return Prompt()(parent, entries, name, chosen);
    }
    kbTextWithOptionsDialog dialog(parent, wxID_ANY, _("New Layout"), _("Layout name"), entries,
                                   _("Available Shortcuts"), wxString());
    dialog.ShowModal();
    // The answer is read from the recorded result, not from what ShowModal returns. Any result but
    // 4 counts as cancelled and leaves name and chosen as the caller set them.
    if (dialog.GetRecordedResult() != 4)
    {
        return false;
    }
    name = dialog.GetText()->GetValue();
    chosen = dialog.GetChoice()->GetSelection();
    return true;
}

// The tab panels of the main window, docked or inside floating frames, in child order.
std::vector<tsTabPanel*> TabPanels(wxWindow* frame)
{
    // The result is a snapshot, so Apply can detach and reparent panels while it walks it.
    std::vector<tsTabPanel*> panels;
    if (frame == nullptr)
    {
        return panels;
    }
    const wxWindowList children = frame->GetChildren();
    for (wxWindow* child : children)
    {
        // A floating pane sits in a window of its own that is a child of the main window and is
        // named "frame"; the tab panel is then one level further down.
        if (child->GetName() == "frame")
        {
            for (wxWindow* inner : child->GetChildren())
            {
                if (auto* panel = dynamic_cast<tsTabPanel*>(inner))
                {
                    panels.push_back(panel);
                }
            }
        }
        else if (auto* panel = dynamic_cast<tsTabPanel*>(child))
        {
            panels.push_back(panel);
        }
    }
    return panels;
}

// A missing attribute gives the fallback, but text that is not a number gives 0: with fallback -1,
// no attribute gives -1, "12" gives 12 and "abc" gives 0.
long ReadLong(const wxXmlNode* node, const char* name, long fallback)
{
    long value = fallback;
    wxString text;
    if (!node->GetAttribute(name, &text))
    {
        return fallback;
    }
    return text.ToLong(&value) ? value : 0;
}
} // namespace

void tsLayout::SetToolBarAccess(ToolBarAccess access)
{
    ToolBar() = std::move(access);
}

void tsLayout::SetLayoutPrompt(LayoutPrompt prompt)
{
    Prompt() = std::move(prompt);
}

tsLayout::tsLayout()
{
    Init(_("New Layout"));
}

tsLayout::tsLayout(wxAuiManager* docking, const wxString& name) : m_Docking(docking)
{
    Init(name);
    Capture();
}

tsLayout::~tsLayout() = default;

void tsLayout::Init(const wxString& name)
{
    SetElementName("Layout");
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    m_Name.Init(this, _("Name"), wxString(), 0x41, name);
    AddProperty(&m_Name);
    m_Description.Init(this, _("Description"), wxString(), 0x01, "Layout");
    AddProperty(&m_Description);
    wxPGChoices choices;
    // Each entry's value is the digit itself and not its place in the list: "Ctrl + 0" is the
    // second entry but has the value 0. GetShortcut can therefore be compared directly with a
    // digit.
    choices.Add(_("None"), NoShortcut);
    for (int n = 0; n <= 9; ++n)
    {
        choices.Add(wxString::Format("Ctrl + %d", n), n);
    }
    m_Shortcut.Init(this, _("Shortcut"), wxString(), 0x41, choices, 0);
    AddProperty(&m_Shortcut);
}

// Appends to m_Panels without emptying it, so a layout that already holds panels must go through
// ClearTabPanels. Without a docking manager nothing is captured.
void tsLayout::Capture()
{
    if (m_Docking == nullptr)
    {
        return;
    }
    m_Perspective = m_Docking->SavePerspective();
    wxWindow* frame = m_Docking->GetManagedWindow();
    for (tsTabPanel* panel : TabPanels(frame))
    {
        tsTabPanelInfo info;
        info.m_Name = panel->GetName();
        info.m_SelectedTab = panel->GetSelection();
        info.m_FlexTab = panel->GetFlexTab();
        tsTabInfoList tabs;
        panel->SavePageInfos(tabs);
        info.m_Tabs = std::move(tabs);
        wxWindow* parent = panel->GetParent();
        // A panel whose parent is not the main window is floating; the place recorded is that of
        // the floating frame around it, since that is what Apply moves.
        if (parent != frame)
        {
            info.m_Floating = true;
            info.m_DisplayNumber = wxDisplay::GetFromWindow(panel);
            info.m_PositionX = parent->GetPosition().x;
            info.m_PositionY = parent->GetPosition().y;
            info.m_SizeX = parent->GetSize().GetWidth();
            info.m_SizeY = parent->GetSize().GetHeight();
        }
        else if (info.m_Name == "0")
        {
            // Panel "0" carries the rectangle of the whole main window. Other docked panels get
            // none, as the perspective alone says where they go.
            info.m_PositionX = frame->GetPosition().x;
            info.m_PositionY = frame->GetPosition().y;
            info.m_SizeX = frame->GetSize().GetWidth();
            info.m_SizeY = frame->GetSize().GetHeight();
        }
        m_Panels.push_back(std::move(info));
    }
}

void tsLayout::ClearTabPanels()
{
    if (m_Docking == nullptr)
    {
        return;
    }
    // The check above comes first so that a layout without a docking manager keeps the panels it
    // was loaded with.
    m_Panels.clear();
    Capture();
}

// Works in a fixed order: retire the old panels, create and register the new ones, load the
// perspective, move the floating frames, destroy the old panels. An empty m_Panels returns before
// anything is touched, so a layout that describes no panels cannot leave the window bare.
void tsLayout::Apply(wxAuiManager& docking)
{
    if (m_Panels.empty())
    {
        return;
    }
    wxWindow* frame = docking.GetManagedWindow();
    if (frame == nullptr)
    {
        return;
    }
    // The old panels are only marked here; they go after the new ones are in place, so a
    // page is never without a panel.
    for (tsTabPanel* panel : TabPanels(frame))
    {
        // Detaching a floating pane hands its window back to the frame and closes its frame.
        docking.DetachPane(panel);
        // The clean-up at the end looks only at direct children of the main window, so a panel
        // left inside another frame would be missed there.
        if (panel->GetParent() != frame)
        {
            panel->Reparent(frame);
        }
        // This name is the mark the last loop looks for. It also frees the old name, which a new
        // panel may take over while the old one still exists.
        panel->SetName("~delete~");
        panel->Hide();
    }
    struct Floating
    {
        wxString name;
        wxPoint position;
    };
    std::vector<Floating> floating;
    // Taken by reference on purpose or not, the effect counts: the corrected display number and
    // position below are written into m_Panels and go into the next save.
    for (tsTabPanelInfo& info : m_Panels)
    {
        auto* panel = new tsTabPanel(frame, wxID_ANY, "1000");
        panel->SetName(info.m_Name);
        for (const tsTabInfo& tab : info.m_Tabs)
        {
            panel->CreatePage(tab, -1);
        }
        // The pane gets the same name as the panel, because the perspective finds its panes by
        // name.
        wxAuiPaneInfo pane = wxAuiPaneInfo().DefaultPane().PinButton(false).Name(info.m_Name);
        if (info.m_Name == "0")
        {
            pane.CloseButton(false);
            // A -1 in either coordinate leaves the main window where it is.
            if (info.m_PositionX != -1 && info.m_PositionY != -1)
            {
                const int displays = static_cast<int>(wxDisplay::GetCount());
                // Steps down to the last display present: a saved number 3 with two displays
                // becomes 2, then 1. It stops at 0, and the max below catches a negative number.
                while (info.m_DisplayNumber > 0 && info.m_DisplayNumber >= displays)
                {
                    --info.m_DisplayNumber;
                }
                const wxRect area =
                    wxDisplay(static_cast<unsigned>(std::max(0, info.m_DisplayNumber)))
                        .GetClientArea();
                if (info.m_PositionX > area.GetWidth() || info.m_PositionY > area.GetHeight())
                {
                    info.m_PositionX = 0;
                    info.m_PositionY = 0;
                }
                if (info.m_SizeX > area.GetWidth() && info.m_SizeY > area.GetHeight())
                {
                    frame->SetSize(area);
                }
                else
                {
                    frame->SetSize(info.m_PositionX, info.m_PositionY, info.m_SizeX,
                                   info.m_SizeY);
                }
            }
        }
        // The saved index may be -1 for no selection, or lie past the pages that were created; the
        // panel then keeps its own selection.
        if (info.m_SelectedTab >= 0 &&
            static_cast<std::size_t>(info.m_SelectedTab) < panel->GetPageCount())
        {
            panel->SetSelection(static_cast<std::size_t>(info.m_SelectedTab));
        }
        panel->SetFlexTab(info.m_FlexTab);
        docking.AddPane(panel, pane);
        if (info.m_Floating)
        {
            // Only noted here, since the floating frame does not exist until the perspective has
            // been loaded.
            floating.push_back({info.m_Name, wxPoint(info.m_PositionX, info.m_PositionY)});
        }
    }
    // All panes must have been added by now: the perspective only places panes it can find by
    // name. Passing true updates the manager at once, which creates the floating frames the next
    // loop searches for.
    docking.LoadPerspective(m_Perspective, true);
    for (const Floating& f : floating)
    {
        for (wxWindow* child : frame->GetChildren())
        {
            // The frame carries no name of its own to tell it from other floating frames, so it is
            // recognised by the panel found inside it.
            if (child->GetName() == "frame" && child->FindWindow(f.name) != nullptr)
            {
                SetDarkBackground(child);
                SetTextForeground(child);
                child->Move(f.position);
            }
        }
    }
    // A copy of the list, because destroying a child takes it out of the main window's own list
    // during the walk.
    const wxWindowList children = frame->GetChildren();
    for (wxWindow* child : children)
    {
        if (dynamic_cast<tsTabPanel*>(child) != nullptr && child->GetName() == "~delete~")
        {
            // Deferred: an event of the old panel may still be on its way.
            child->Destroy();
        }
    }
    docking.Update();
}

void tsLayout::SaveChildrenToXml(wxXmlNode* element)
{
    auto* perspective = new wxXmlNode(element, wxXML_ELEMENT_NODE, "Perspective");
    perspective->AddAttribute("Info", m_Perspective);
    for (const tsTabPanelInfo& info : m_Panels)
    {
        auto* panel = new wxXmlNode(wxXML_ELEMENT_NODE, "TabbedPanel");
        // Each panel is put before the first child, so panels A and B are written as B, A. Reading
        // goes by element name and the perspective by pane name, so neither depends on this order.
        element->InsertChild(panel, element->GetChildren());
        info.SaveToXml(panel);
    }
    const std::vector<int> hidden =
        ToolBar().hiddenTools ? ToolBar().hiddenTools() : std::vector<int>();
    // Without hidden tools, or without the hook that lists them, no Toolbar element is written.
    if (hidden.empty())
    {
        return;
    }
    auto* toolbar = new wxXmlNode(wxXML_ELEMENT_NODE, "Toolbar");
    element->InsertChildAfter(toolbar, perspective);
    DebugPrint(wxString::Format("Tool Count = %d\n", static_cast<int>(hidden.size())));
    for (int number : hidden)
    {
        auto* tool = new wxXmlNode(wxXML_ELEMENT_NODE, "HiddenTool");
        tool->AddAttribute("ToolNr", wxString::Format("%d", number));
        toolbar->InsertChild(tool, toolbar->GetChildren());
    }
}

// Adds the panels found to m_Panels and takes elements in any order. The tool bar part is not
// stored in the layout: it takes effect here, during reading, and not in Apply.
void tsLayout::LoadChildrenFromXml(wxXmlNode* element)
{
    bool hid = false;
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        if (child->GetName() == "TabbedPanel")
        {
            tsTabPanelInfo info;
            info.LoadFromXml(child);
            m_Panels.push_back(std::move(info));
        }
        else if (child->GetName() == "Perspective")
        {
            m_Perspective = child->GetAttribute("Info", "None..");
        }
        else if (child->GetName() == "Toolbar")
        {
            for (const wxXmlNode* tool = child->GetChildren(); tool != nullptr;
                 tool = tool->GetNext())
            {
                if (tool->GetName() != "HiddenTool")
                {
                    continue;
                }
                const long number = ReadLong(tool, "ToolNr", -1);
                // A tool entry without a number, or read before the hook is set, is passed over.
                if (number != -1 && ToolBar().setToolShown)
                {
                    ToolBar().setToolShown(static_cast<int>(number), false);
                    hid = true;
                }
            }
        }
    }
    // One new layout after all tools are done, instead of one for each hidden tool, and none when
    // nothing was hidden.
    if (hid && ToolBar().requestLayout)
    {
        ToolBar().requestLayout();
    }
}

void tsLayout::AddMenuItems(wxMenu* menu)
{
    menu->Append(LoadLayoutId, _("Load Layout"), _("Loads the selected layout"));
    menu->Append(UpdateLayoutId, _("Update Layout"), _("Updates the selected layout"));
}

// Both commands work on the manager given to the constructor or to SetDocking; a layout that has
// none ignores them.
void tsLayout::OnMenuCommand(wxCommandEvent& event, void*)
{
    if (m_Docking == nullptr)
    {
        return;
    }
    if (event.GetId() == LoadLayoutId)
    {
        Apply(*m_Docking);
    }
    else if (event.GetId() == UpdateLayoutId)
    {
        ClearTabPanels();
    }
}

bool tsLayout::GetRowColour(void*, wxColour& colour)
{
    colour = ::GetTextColour();
    return true;
}

void LoadLayoutsFromXml(const wxXmlNode* section, wxAuiManager* docking, kbPool& pool)
{
    for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Layout")
        {
            continue;
        }
        auto* layout = new tsLayout();
        // The default constructor leaves the manager null, and without one the layout's menu
        // commands would do nothing.
        layout->SetDocking(docking);
        layout->LoadFromXml(child);
        // The pool keeps the layout only when Add succeeds; after a refusal it still belongs to
        // this function and must be deleted here.
        if (!pool.Add(layout, false))
        {
            delete layout;
        }
    }
}

void ApplyLayoutsFromXml(const wxXmlNode* section, wxAuiManager& docking)
{
    for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Layout")
        {
            continue;
        }
        // A temporary is enough, as Apply copies what it needs into the panels. With several
        // layouts in the section each is applied in turn, and the last one stands.
        tsLayout layout;
        layout.SetDocking(&docking);
        layout.LoadFromXml(child);
        layout.Apply(docking);
    }
}

void SaveCurrentLayoutToXml(wxXmlNode* element, wxAuiManager& docking)
{
    // This constructor captures at once, so the object is ready to be saved and can go when the
    // function ends.
    tsLayout current(&docking, "Current");
    current.SaveToXml(element);
}

// Every failure returns silently and leaves the window as it is: no file, unreadable XML, or
// another root or version. The version is compared as text, so "4" is refused where "4.0" is
// taken.
void LoadLayoutFile(wxAuiManager& docking, const wxString& path)
{
    if (!wxFileName::FileExists(path))
    {
        return;
    }
    wxXmlDocument document;
    if (!document.Load(path, "UTF-8"))
    {
        return;
    }
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetName() != "Tessra" ||
        root->GetAttribute("version") != "4.0")
    {
        return;
    }
    for (const wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext())
    {
        // Only this section counts; the stored layouts of a show file are not read into any pool
        // here.
        if (child->GetName() == "CurrentLayout")
        {
            ApplyLayoutsFromXml(child, docking);
        }
    }
}

int ApplyLayoutsWithShortcut(kbPool& pool, int shortcut, wxAuiManager& docking)
{
    // Applying rebuilds panels and may change the pool's views: walk a copy.
    const std::vector<tsLayout*> layouts = kbPoolObjectsOf<tsLayout>(&pool);
    int applied = 0;
    for (tsLayout* layout : layouts)
    {
        // A plain comparison, so passing NoShortcut would apply each layout that has no shortcut.
        // When several layouts share a digit, the last in pool order decides what is seen.
        if (layout->GetShortcut() == shortcut)
        {
            layout->Apply(docking);
            ++applied;
        }
    }
    return applied;
}

int UpdateLayoutsWithShortcut(kbPool& pool, int shortcut)
{
    int updated = 0;
    for (tsLayout* layout : kbPoolObjectsOf<tsLayout>(&pool))
    {
        if (layout->GetShortcut() == shortcut)
        {
            // Not Capture, which would add the present panels behind the old ones.
            layout->ClearTabPanels();
            ++updated;
        }
    }
    return updated;
}

// An entry's index is not its digit. With digits 1 and 3 taken the list is "No shortcut", Ctrl +
// 0, Ctrl + 2, Ctrl + 4 and so on: index 3 stands for digit 4. Callers must translate the chosen
// index through the second member.
std::vector<std::pair<wxString, int>> FreeLayoutShortcuts(kbPool& pool)
{
    std::vector<std::pair<wxString, int>> entries{{_("No shortcut"), tsLayout::NoShortcut}};
    std::vector<bool> taken(10, false);
    for (const tsLayout* layout : kbPoolObjectsOf<tsLayout>(&pool))
    {
        // Keeps NoShortcut, which is -1, from being used as an index.
        if (layout->GetShortcut() >= 0 && layout->GetShortcut() <= 9)
        {
            taken[static_cast<std::size_t>(layout->GetShortcut())] = true;
        }
    }
    for (int n = 0; n <= 9; ++n)
    {
        if (!taken[static_cast<std::size_t>(n)])
        {
            entries.emplace_back(wxString::Format("Ctrl + %d", n), n);
        }
    }
    return entries;
}

tsLayout* AddLayoutDialog(wxAuiManager& docking, kbPool& pool)
{
    // The prompt's index refers to this very list, so it is built once and kept until the answer
    // has been translated.
    const std::vector<std::pair<wxString, int>> entries = FreeLayoutShortcuts(pool);
    wxArrayString texts;
    for (const auto& entry : entries)
    {
        texts.Add(entry.first);
    }
    wxString name;
    int chosen = -1;
    if (!AskLayout(docking.GetManagedWindow(), texts, name, chosen))
    {
        return nullptr;
    }
    // The arrangement is captured after the prompt has closed, so cancelling creates nothing.
    auto* layout = new tsLayout(&docking, name);
    // No choice (-1) or an index outside the list gives a layout without a shortcut.
    layout->SetShortcut(chosen >= 0 && static_cast<std::size_t>(chosen) < entries.size()
                            ? entries[static_cast<std::size_t>(chosen)].second
                            : tsLayout::NoShortcut);
    // As in loading, the pool owns the layout once it is added. The pointer returned is for use
    // only, and null means cancelled or refused.
    if (!pool.Add(layout, true))
    {
        delete layout;
        return nullptr;
    }
    return layout;
}

void JoinLayoutShowSections()
{
    // The empty second argument means that this section is joined with a reader but no writer.
    tsShowSections::Join(
        "Layouts", {},
        [](const wxXmlNode* section, tsShowContext& context)
        {
            if (context.pool != nullptr)
            {
                LoadLayoutsFromXml(section, context.docking, *context.pool);
            }
        });
    tsShowSections::Join(
        "CurrentLayout",
        [](wxXmlNode* section, tsShowContext& context)
        {
            // Without a docking manager there is no arrangement to write, and the section gets no
            // layout.
            if (context.docking != nullptr)
            {
                SaveCurrentLayoutToXml(section, *context.docking);
            }
        },
        [](const wxXmlNode* section, tsShowContext& context)
        {
            // A default layout in use stays: the load applied it before the sections.
            const bool keepDefault =
                gSettings.UseDefaultLayout.Get() && !gSettings.DefaultLayoutLocation.empty();
            if (context.docking != nullptr && !keepDefault)
            {
                ApplyLayoutsFromXml(section, *context.docking);
            }
        });
}
