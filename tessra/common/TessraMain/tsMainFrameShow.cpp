// The main window's part in the show: the settings dialog's services, the Update Layout
// commands and what its views do when the show commands clear, load or save the show.
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsPathSettingsStore.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsLayout.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsSettingsDialog.h"
#include "ToolBar/tsToolBar.h"

// Links the main window to the settings dialog and does to the window what the show commands ask
// through tsMainFrameShowWindow. Installing hands out two callbacks that capture the window, one
// to the dialog and one to the path store; releasing replaces both with empty ones, so it must run
// while the window is alive. The show window mostly forwards to the frame, but it decides itself
// in which order a clear, the default layout and the web remote follow each other.
void tsMainFrame::InstallSettingsServices()
{
    m_SettingsDialog->SetCurrentLayoutWriter([this](wxXmlNode* element)
                                             { SaveCurrentLayoutToXml(element, m_Aui); });
    // The library's location check, the file exchange and the profile save change paths in
    // gSettings; the dialog takes them over so that its next store keeps them.
    tsPathSettingsStore::Install(
        [this]
        {
            if (m_SettingsDialog != nullptr)
            {
                m_SettingsDialog->StorePathSettings();
            }
        });
}

void tsMainFrame::ReleaseSettingsServices()
{
    tsPathSettingsStore::Install({});
    if (m_SettingsDialog != nullptr)
    {
        m_SettingsDialog->SetCurrentLayoutWriter({});
    }
}

void tsMainFrame::OnUpdateLayout(wxCommandEvent& event)
{
    // The command id less 6078 is the number passed on: id 6081 gives 3. The menu ids and this
    // base must move together.
    UpdateLayoutsWithShortcut(m_Show->Pool(), event.GetId() - 6078);
}

void tsMainFrameShowWindow::ClearShow(Clearing clearing)
{
    if (clearing != Clearing::Stopped)
    {
        m_Frame.m_Placement.Reset();
    }
    switch (clearing)
    {
    case Clearing::KeepingLayouts:
    case Clearing::Stopped:
        m_Frame.ClearShow();
        break;
    case Clearing::ForNewShow:
        m_Frame.ClearShow();
        m_Frame.ServeWebRemote();
        m_Frame.ApplyDefaultLayout(tsMainFrame::LayoutAutomatic);
        break;
    // A load applies the layout before the clear, the reverse of a new show, and serves the web
    // remote on both sides of it. Only this case resets the toolbar.
    case Clearing::ForLoad:
        m_Frame.ApplyDefaultLayout(tsMainFrame::LayoutAutomatic);
        m_Frame.ServeWebRemote();
        m_Frame.ClearShow();
        m_Frame.ServeWebRemote();
        ResetToolBar();
        break;
    }
}

void tsMainFrameShowWindow::SuspendNetworkInput(bool suspend)
{
    m_Frame.SuspendNetworkInput(suspend);
}

void tsMainFrameShowWindow::ServeWebRemote()
{
    m_Frame.ServeWebRemote();
}

void tsMainFrameShowWindow::UpdateTitle()
{
    m_Frame.UpdateTitle();
}

void tsMainFrameShowWindow::UpdateViews()
{
    m_Frame.UpdateTitle();
    m_Frame.UpdateToolBarLayout();
}

void tsMainFrameShowWindow::Remember(const wxString& path, bool written)
{
    m_Frame.m_RecentFiles.AddFileToHistory(path);
    RefreshRecentMenu();
    // With written false the path still enters the recent list, but LastShow keeps its earlier
    // value.
    if (written && m_Frame.m_Config != nullptr)
    {
        m_Frame.m_Config->Write("LastShow", path);
        tsSettings::FlushStore(*m_Frame.m_Config);
    }
}

void tsMainFrameShowWindow::ResetToolBar()
{
    if (auto* bar = static_cast<tsToolBar*>(m_Frame.m_ToolBar))
    {
        bar->RemoveToolObjectButtons();
        bar->ShowAllTools();
        bar->RequestLayout();
    }
}

void tsMainFrameShowWindow::RefreshRecentMenu()
{
    wxMenuBar* bar = m_Frame.GetMenuBar();
    if (bar == nullptr)
    {
        return;
    }
    wxMenu* file = bar->GetMenu(0);
    for (wxMenuItem* item : file->GetMenuItems())
    {
        // The history must hold at least one menu, as its first is dereferenced at the first
        // submenu met.
        if (item->IsSubMenu() &&
            item->GetSubMenu() == m_Frame.m_RecentFiles.GetMenus().GetFirst()->GetData())
        {
            item->Enable(m_Frame.m_RecentFiles.GetCount() > 0);
        }
    }
}
