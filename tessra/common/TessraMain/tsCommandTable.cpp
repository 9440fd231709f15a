/*
 * Holds one list of menu definitions and serves it as a wxMenuBar and through lookups by id or by
 * Alt letter. Each menu is a flat sequence of entries in which begin and end markers stand for
 * nesting; BuildMenuBar turns that back into a tree with a stack. Texts are stored untranslated
 * and go through wxGetTranslation while the bar is built, so the lookups work on the English
 * labels whatever the language. The list is filled on first use and not changed afterwards, which
 * lets the lookups hand out pointers into it.
 */
#include "TessraMain/tsCommandTable.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include "TessraMain/tsMainFrame.h"

namespace
{
using K = tsCommand::Kind;
using F = tsMainFrame;

// Fills the fields by position, so the order must follow tsCommand's members. The enable rule
// stays null; an entry that needs one is written out in braces instead.
tsCommand Item(int id, const char* label, const char* help, tsCommand::Handler handler = nullptr)
{
    return {K::Item, id, label, help, handler, nullptr};
}
tsCommand Separator()
{
    return {K::Separator, wxID_ANY, {}, {}, nullptr, nullptr};
}
// Opens a nesting level: the entries up to the matching End() go into this submenu. BuildMenuBar
// counts on balanced pairs. A missing End() would leave the submenu unattached, and one too many
// would take the top menu itself off the stack.
tsCommand Submenu(const char* label)
{
    return {K::SubmenuBegin, wxID_ANY, label, {}, nullptr, nullptr};
}
tsCommand End()
{
    return {K::SubmenuEnd, wxID_ANY, {}, {}, nullptr, nullptr};
}

// Item ids must differ, because Find stops at the first match in bar order. 6030 to 6039 are not
// used here: FirstRecentFileId and RecentFileCount set them aside for the recent files.
std::vector<tsMenuDefinition> MakeMenus()
{
    std::vector<tsMenuDefinition> menus;
    // wxID_EXIT here, and wxID_PREFERENCES and wxID_ABOUT further down, are stock ids: on macOS
    // wxWidgets moves such items to the application menu by their id.
    menus.push_back(
        {"&File",
         {Item(wxID_NEW, "&New\tCtrl-n", "Create new Tessra file", &F::OnNew),
          Item(wxID_OPEN, "&Open\tCtrl-o", "Open Tessra file", &F::OnOpen),
          {K::RecentFiles, wxID_ANY, "Open Recent", {}, nullptr, nullptr},
          Item(wxID_SAVE, "&Save\tCtrl-s", "Save Tessra file", &F::OnSave),
          Item(wxID_SAVEAS, "Save As\tCtrl-shift-s", "Save Tessra file as", &F::OnSaveAs),
          Item(wxID_PRINT, "Print\t", "Print the Tessra file", &F::OnPrint),
          Separator(),
          Submenu("Synchronize"),
          Item(6041, "Synchronize .tsl File",
               "Download the tsl file from another computer in the network",
               &F::OnSynchronizeShowFile),
          Item(6042, "Synchronize Fixture Library",
               "Download the Fixture Library from another computer in the network",
               &F::OnSynchronizeFixtureLibrary),
          End(),
          Submenu("Import"),
          Item(6049, "Import .tsl File",
               "Import Universes, Network Items, Fixtures, Groups, Layouts, Tools, Scenes and "
               "Draw Objects",
               &F::OnImportShowFile),
          Item(6044, "Import Patch (csv, xml or mvr)", "Import a Patch file", &F::OnImportPatch),
          End(),
          Submenu("Export"),
          Item(6043, "Export to csv File\tCtrl-e", "Export Tessra file as a csv-file",
               &F::OnExportCsv),
          Item(6045, "Publish tsl and Fixture Library to zip file",
               "Create a zip from the Tessra file and the Fixture Library", &F::OnPublishZip),
          End(),
          Separator(),
          Submenu("Partial Files"),
          Item(6046, "Partially Save",
               "Save the configuration of the selected nodes in a partially file",
               &F::OnPartiallySave),
          Item(6047, "Partially Load", "Load the configuration of a partial file",
               &F::OnPartiallyLoad),
          End(),
          Separator(),
          Item(wxID_EXIT, "E&xit\tCtrl-q", "Quit Tessra", &F::OnExit)}});
    // The Alt shortcuts of this menu are also looked up by FindAltShortcut, which compares the end
    // of the label, so nothing may follow the shortcut text.
    menus.push_back(
        {"&Edit",
         {// Enabled once their wizards are installed.
          {K::Item, 6052, "Add &Universe\tCtrl-u", "Add new universe", &F::OnAddUniverse,
           &F::HasUniverseWizard},
          {K::Item, 6050, "Add &Fixture\tCtrl-f", "Add new fixture", &F::OnAddFixture,
           &F::HasFixtureWizard},
          {K::Item, 6051, "Add Network &Item\tCtrl-i", "Add new network item",
           &F::OnAddNetworkItem, &F::HasNetworkItemWizard},
          Item(6053, "Add Tool\tAlt-t", "Add new tool", &F::OnAddTool),
          Item(6054, "Add VLAN\tAlt-v", "Add new VLAN", &F::OnAddVlan),
          Item(6055, "Capture Scene\tAlt-s", "Capture new scene", &F::OnCaptureScene),
          Item(6056, "Remove Selected Item(s)", "Remove all selected items", &F::OnRemoveSelected),
          Separator(),
          Item(6057, "Record &Group\tCtrl-g", "Create a group from the selected fixtures",
               &F::OnRecordGroup),
          {K::Item, 6058, "Auto Generate &Groups\tShift-Ctrl-g", "Auto Generate Groups",
           &F::OnAutoGenerateGroups, &F::HasAutoGroupWizard},
          Separator(),
          {K::Item, 6026, "Update Network Items\tAlt-u", "Update all the modified network items",
           &F::OnUpdateNetworkItems, &F::CanProgramNetworkItems},
          Separator(),
          Item(6028, "Highlight\tCtrl-h", "Switch Highlight on/off", &F::OnHighlight),
          Separator(),
          Item(wxID_PREFERENCES, "Preferences\tCtrl-,", "Open the preferences dialog",
               &F::OnPreferences),
          Separator(),
          Item(6088, "Set Password", "Set a password in the selected network item",
               &F::OnSetPassword),
          Item(6089, "Scan Network", "Search for unreachable nodes", &F::OnScanNetwork),
          Separator(),
          Item(6090, "Undo\tCtrl-z", "Undo the last changes", &F::OnUndo),
          Item(6091, "Redo\tCtrl-shift-z", "Redo the last Undo", &F::OnRedo)}});
    menus.push_back(
        {"&View",
         {// Both are enabled once the tab wizard is installed.
          {K::Item, 6010, "Add &Panel\tCtrl-p", "Add new tabbed panel", &F::OnAddPanel,
           &F::HasTabWizard},
          {K::Item, 6011, "Add &Tab\tCtrl-t", "Add new tab to the selected panel", &F::OnAddTab,
           &F::HasTabWizard},
          Item(6012, "Show Property Panel\tCtrl-shift-p", "Shows the property panel",
               &F::OnShowPropertyPanel),
          Item(6013, "Show Control Panel\tCtrl-shift-c", "Shows the control panel",
               &F::OnShowControlPanel),
          Item(6014, "Show ToolBar\tCtrl-shift-t", "Shows the toolbar", &F::OnShowToolBar),
          Item(6064, "Show Log\tCtrl-shift-l", "Shows the log", &F::OnShowLog),
          Item(6063, "Show Resource Tree\tCtrl-shift-r", "", &F::OnShowResourceTree),
          Item(6065, "Show Chat Panel", "Shows the chat panel", &F::OnShowChatPanel)}});
    // Kept in a variable, unlike the other menus, so that the loops can append their entries
    // before the menu joins the list.
    tsMenuDefinition layout{
        "&Layout",
        {Item(6066, "Load Default Layout", "Load the default Layout", &F::OnLoadDefaultLayout),
         Item(6067, "Save &Layout\tCtrl-l", "Save the current Layout", &F::OnSaveLayout), Submenu("Load Layout")}};
    // Takes ids 6068 to 6077. The update entries follow at once with 6078 to 6087 and Set Password
    // has 6088, so neither run can grow without a duplicate id. For n = 3 the entry has id 6071
    // and the shortcut Ctrl-3.
    for (int n = 0; n <= 9; ++n)
    {
        layout.entries.push_back(
            {K::Item, 6068 + n, wxString::Format("Load Layout #%d\tCtrl-%d", n, n),
             wxString::Format("Load the Layout with shortcut %d", n), &F::OnLoadLayout, nullptr});
    }
    layout.entries.push_back(End());
    layout.entries.push_back(Submenu("Update Layout"));
    // No accelerator here, as Ctrl plus the digit already loads the layout. The ten entries share
    // one handler, which leaves the id to tell them apart: n = 3 gives 6081.
    for (int n = 0; n <= 9; ++n)
    {
        layout.entries.push_back({K::Item, 6078 + n, wxString::Format("Update Layout #%d", n),
                                  wxString::Format("Update the Layout with shortcut %d", n),
                                  &F::OnUpdateLayout, nullptr});
    }
    layout.entries.push_back(End());
    menus.push_back(layout);
    menus.push_back(
        {"&RDM",
         {Item(6092, "Enable/Disable RDM", "Global Enable/Disable RDM Communication",
               &F::OnToggleRdm),
          // Greyed while RDM is off, as their tools are: discovery would send nothing. When
          // the preferences forbid RDM they stay live and say so.
          {K::Item, 6093, "RDM Discovery", "Do a RDM Discovery routine", &F::OnRdmDiscovery,
           &F::IsRdmOn},
          {K::Item, 6094, "RDM Additional Discovery", "Do a RDM Additional Discovery routine",
           &F::OnRdmAdditionalDiscovery, &F::IsRdmOn},
          Item(6095, "Auto Match Fixtures",
               "Automatic match discovered RDM fixtures with the Fixture list",
               &F::OnAutoMatchFixtures),
          Item(6096, "Manual Match Fixtures",
               "Manual match discovered RDM fixtures with the Fixture list",
               &F::OnManualMatchFixtures)}});
    menus.push_back(
        {"&Utilities",
         {Item(6016, "Open Quillbook", "Opens the quillbook", &F::OnOpenQuillbook),
          Item(6018, "Check Patch", "Check the patch for double patched fixtures",
               &F::OnCheckPatch),
          Item(6020, "&Detect sACN Universes\tCtrl-d", "Detect sACN universes on the network",
               &F::OnDetectSacnUniverses),
          Item(6017, "Get File Info\tCtrl-shift-i", "Show information about the current file",
               &F::OnGetFileInfo),
          Item(6021, "Update Fixture Library", "Update to the latest fixture library",
               &F::OnUpdateFixtureLibrary),
          Item(6022, "Update Included Fixtures",
               "Update the included fixture personalities to the current fixture library",
               &F::OnUpdateIncludedFixtures),
          Item(6023, "Import GDTF Fixture", "Import a GDTF fixture in the fixture library",
               &F::OnImportGdtfFixture),
          Item(6024, "Open Web Remote", "Open a webpage to control Tessra remotely",
               &F::OnOpenWebRemote),
          Item(6025, "Open Web Tools", "Open a webpage to access all the tools",
               &F::OnOpenWebTools),
          // Last, so that the places of the entries above stay as they were.
          Item(6019, "Check Firmware", "Check which nodes can be updated to the latest firmware",
               &F::OnCheckFirmware)}});
    menus.push_back(
        {"&Window", {Item(wxID_ZOOM_FIT, "Zoom", "Zoom window to fit Screen", &F::OnZoom)}});
    menus.push_back({"&Help", {Item(wxID_ABOUT, "&About", "", &F::OnAbout)}});
    return menus;
}
} // namespace

// The function-local static is built by the first call, not at program start, and later calls
// return the same object. Pointers and references into it therefore hold until the program ends.
const std::vector<tsMenuDefinition>& tsCommandTable::Menus()
{
    static const std::vector<tsMenuDefinition> menus = MakeMenus();
    return menus;
}

// Markers, separators and the recent-files entry all carry wxID_ANY, hence the test of the kind:
// without it, a search for wxID_ANY would return one of them instead of null.
const tsCommand* tsCommandTable::Find(int id)
{
    for (const tsMenuDefinition& menu : Menus())
    {
        for (const tsCommand& command : menu.entries)
        {
            if (command.kind == tsCommand::Kind::Item && command.id == id)
            {
                return &command;
            }
        }
    }
    return nullptr;
}

// Neither the handler nor the enable rule is looked at, so the command found may be one that is
// disabled at the moment; that check is left to the caller.
const tsCommand* tsCommandTable::FindAltShortcut(int key)
{
    // The range test comes first because key codes can lie above the characters: 340 would be cut
    // to 84 by the cast to char below and pass for the letter T.
    if (key <= 0 || key > 0x7F || !wxIsalpha(key))
    {
        return nullptr;
    }
    // Both sides are compared in lower case: 'T' and 't' both give a tab plus "alt-t", which
    // matches "Add Tool" with id 6053. The tab in front keeps a combination such as Ctrl-Alt-t
    // from matching.
    const wxString wanted = wxString::Format("\talt-%c", static_cast<char>(wxTolower(key)));
    for (const tsMenuDefinition& menu : Menus())
    {
        for (const tsCommand& command : menu.entries)
        {
            if (command.kind == tsCommand::Kind::Item && command.label.Lower().EndsWith(wanted))
            {
                return &command;
            }
        }
    }
    return nullptr;
}

// The caller gets a new bar, which owns the menus appended to it. The history must outlive the use
// of its submenu, since it keeps a pointer to that menu and the menu does not keep the history
// alive.
wxMenuBar* tsCommandTable::BuildMenuBar(wxFileHistory& history)
{
    auto* bar = new wxMenuBar();
    for (const tsMenuDefinition& definition : Menus())
    {
        auto* top = new wxMenu();
        // The innermost open menu is at the back. There is one title for each open submenu and
        // none for the top menu, so the stack is always one longer than the titles.
        std::vector<wxMenu*> stack{top};
        std::vector<wxString> titles;
        for (const tsCommand& command : definition.entries)
        {
            wxMenu* menu = stack.back();
            switch (command.kind)
            {
            case tsCommand::Kind::Item:
                menu->Append(command.id, wxGetTranslation(command.label),
                             wxGetTranslation(command.help), wxITEM_NORMAL);
                break;
            case tsCommand::Kind::Separator:
                menu->AppendSeparator();
                break;
            case tsCommand::Kind::SubmenuBegin:
                // The submenu is attached only at its end marker, so its label has to wait in
                // titles until then.
                stack.push_back(new wxMenu());
                titles.push_back(command.label);
                break;
            case tsCommand::Kind::SubmenuEnd:
            {
                // The finished submenu must leave the stack before the append, so that the back is
                // its parent. For "Import" the stack goes from File, Import to File alone, and
                // Import is then appended to File.
                wxMenu* sub = stack.back();
                stack.pop_back();
                stack.back()->AppendSubMenu(sub, wxGetTranslation(titles.back()), wxString());
                titles.pop_back();
                break;
            }
            case tsCommand::Kind::RecentFiles:
            {
                auto* recent = new wxMenu();
                // UseMenu registers the submenu with the history, so that later additions and
                // removals show up in it; AddFilesToMenu then enters the files known now. Both
                // come before the removals below, which also take the file's line out of
                // registered menus.
                history.UseMenu(recent);
                history.AddFilesToMenu(recent);
                wxMenuItem* item =
                    menu->AppendSubMenu(recent, wxGetTranslation(command.label), wxString());
                // Files gone since the last run leave the list; an empty list is disabled.
                if (history.GetCount() > 0)
                {
                    // Runs from the last file to the first, because a removal shifts the files
                    // behind it and would make a forward loop skip one. The decrement in the
                    // condition makes three files give i = 2, 1, 0 and stops the unsigned index
                    // before it wraps.
                    for (size_t i = history.GetCount(); i-- > 0;)
                    {
                        if (!wxFileName::FileExists(history.GetHistoryFile(i)))
                        {
                            history.RemoveFileFromHistory(i);
                        }
                    }
                }
                else
                {
                    item->Enable(false);
                }
                break;
            }
            }
        }
        bar->Append(top, wxGetTranslation(definition.title));
    }
    return bar;
}
