/*
 * Builds the main frame's child windows and connects them to the show's pool, the layouts and the
 * maker socket. CreatePanes needs m_Show and m_Network ready, because the panes take the pool and
 * the socket from them while they are made. The callbacks given to the layouts hold the tool bar
 * weakly; those given to the socket and the resource tree capture the frame itself, so they must
 * not run once the frame is gone. They ask m_Show for the pool at each call instead of keeping its
 * address.
 */
#include "TessraMain/tsMainFrame.h"

#include "TessraObjects/Switches/tsVLAN.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "Theme/tsDrawingResources.h"
#include "Panes/tsChatPanel.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsFilterTree.h"
#include "Panes/tsResourceTree.h"
#include "TabPanel/tsTabPanel.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsPaneNames.h"
#include "TessraMain/tsLayout.h"
#include "ToolBar/tsToolBar.h"

// A pane whose real window is not in the program yet: a dark panel with its name.
wxPanel* tsMakeStandInPane(wxWindow* parent, const wxString& name, const wxString& text)
{
    // The parent window owns the panel and deletes it with its other children, so the caller must
    // not delete it.
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, name);
    SetDarkBackground(panel);
    SetTextForeground(panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(panel, wxID_ANY, text);
    label->SetForegroundColour(::GetTextColour());
    sizer->Add(label, 0, wxALL, 8);
    panel->SetSizer(sizer);
    return panel;
}

void tsMainFrame::CreatePanes()
{
    m_ControlPanel = new tsControlPanel(this, wxID_ANY, &m_Show->Pool());

    auto* toolBar = new tsToolBar(this, wxID_ANY);
    toolBar->SetName(kToolBarPane);
    AddStandardTools(*toolBar);
    m_ToolBar = toolBar;
    // Layouts hide and show tools; the bar may go before a layout that still holds this.
    const wxWeakRef<tsToolBar> bar(toolBar);
    tsLayout::ToolBarAccess access;
    // Once the bar is gone this answers an empty list, the same as a bar that hides no tool.
    access.hiddenTools = [bar] { return bar ? bar->GetHiddenTools() : std::vector<int>(); };
    access.setToolShown = [bar](int key, bool shown)
    {
        if (bar)
        {
            bar->SetToolShown(key, shown);
        }
    };
    access.requestLayout = [bar]
    {
        if (bar)
        {
            bar->RequestLayout();
        }
    };
    tsLayout::SetToolBarAccess(std::move(access));
    JoinLayoutShowSections();

    auto* chat = new tsChatPanel(this, ChatPanelId, m_Network.Maker());
    gChatPanel = chat;
    m_ChatPanel = chat;
    if (tsMakerSocket* maker = m_Network.Maker())
    {
        // One hooks object collects the chat panel's part and the two list callbacks, and a single
        // SetHooks hands them over together. Without a maker socket the chat panel is still made,
        // but none of this is connected.
        tsVeknetSocket::Hooks hooks;
        chat->AttachHooks(hooks);
        hooks.universes = [this] { return tsNetworkInput::UniverseRecords(&m_Show->Pool()); };
        hooks.vlans = [this]
        {
            std::vector<tsVeknetListRecord> records;
            for (kbObjectWithProperties* object : tsVLAN::PoolVlans(&m_Show->Pool()))
            {
                // The cast is unchecked and relies on PoolVlans returning nothing but tsVLAN
                // objects.
                const auto* vlan = static_cast<tsVLAN*>(object);
                const wxColour c = vlan->GetColour();
                // The record carries the name as UTF-8 and the id in 16 bits, enough for VLAN ids,
                // which end at 4094.
                records.push_back({vlan->GetName().utf8_string(), c.Red(), c.Green(), c.Blue(),
                                   static_cast<std::uint16_t>(vlan->GetVlanId())});
            }
            return records;
        };
        maker->SetHooks(std::move(hooks));
    }

    auto* resources =
        new tsFilterTree(this, wxID_ANY, &m_Show->Pool(), kResourceTreePane, wxString());
    m_ResourceTree = resources;
    // A category opens its list in the window's first tab panel.
    tsResourceTree::Hooks treeHooks;
    // Looked up at each call, and null when the window found is not a tsTabPanel.
    treeHooks.tabPanel = [this] { return dynamic_cast<tsTabPanel*>(GetTabPanel()); };
    treeHooks.categoryCommand = [this](int command, const wxPoint& at)
    { RunTreeCommand(command, at); };
    resources->GetTree()->SetHooks(std::move(treeHooks));
}
