/*
 * Runs the library editor's main window: a tree of manufacturers, fixtures and their parts on the
 * left, a property page for one item on the right. Commands from menus, buttons and keys change
 * the tree, and the tree's selection event then swaps the page. Values on the page reach the tree
 * item only through ApplyShownPage, so it has to run before the page is replaced or the item is
 * cloned. Commands that read or write whole libraries first commit the value still being typed.
 * The path of the opened library and the tree's modified flag decide where a save goes and whether
 * the user is asked before the library is given up.
 */
#include "Editor/tsQuillbookFrame.h"

#include <memory>
#include <vector>

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "Dialog/kbMessageSink.h"
#include "Editor/tsAtomicFileSet.h"
#include "Editor/tsBinaryLibraryWriter.h"
#include "Editor/tsFixtureLibraryTree.h"
#include "Editor/tsLibraryHtmlPage.h"
#include "Object/kbObject.h"

#include "Editor/quillbook.xpm"

namespace
{
const wxColour kGrey(150, 150, 150);
using Item = FixtureLibraryTreeItem;

/// The kind an item of this kind goes under (root: 0); -1 for the groups, which never move.
int ParentKind(int kind)
{
    // Duplicate and move refuse a kind whose answer is below 0. Paste also tells 0 from the rest,
    // since a manufacturer's parent is the root.
    switch (kind)
    {
    case Item::KindManufacturer:
        return Item::KindNone;
    case Item::KindFixture:
        return Item::KindManufacturer;
    case Item::KindParameter:
        return Item::KindParameterGroup;
    case Item::KindRange:
        return Item::KindParameter;
    case Item::KindMacro:
        return Item::KindMacroGroup;
    case Item::KindStep:
        return Item::KindMacro;
    default:
        return -1;
    }
}

bool IsMainLibraryFile(const wxString& path)
{
    // Looks at the name alone, so such a file counts as a main file in whatever folder it lies.
    const wxString name = wxFileName(path).GetFullName();
    return name == "fixture.txt" || name == "fixture.lib";
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(tsQuillbookFrame, wxFrame)
    EVT_MENU(wxID_NEW, tsQuillbookFrame::OnNew)
    EVT_MENU(wxID_OPEN, tsQuillbookFrame::OnOpen)
    EVT_MENU(wxID_SAVE, tsQuillbookFrame::OnSave)
    EVT_MENU(wxID_SAVEAS, tsQuillbookFrame::OnSaveAs)
    EVT_MENU(wxID_EXIT, tsQuillbookFrame::OnExit)
    EVT_CLOSE(tsQuillbookFrame::OnClose)
    EVT_TREE_SEL_CHANGED(ID_Tree, tsQuillbookFrame::OnTreeSelChanged)
    EVT_TREE_ITEM_MENU(wxID_ANY, tsQuillbookFrame::OnTreeItemMenu)
    EVT_UPDATE_UI_RANGE(ID_AddItem, ID_AddChild, tsQuillbookFrame::OnUpdateAddButtons)
    EVT_BUTTON(ID_AddItem, tsQuillbookFrame::OnAddItem)
    EVT_MENU(ID_AddItem, tsQuillbookFrame::OnAddItem)
    EVT_BUTTON(ID_AddChild, tsQuillbookFrame::OnAddChild)
    EVT_MENU(ID_AddChild, tsQuillbookFrame::OnAddChild)
    EVT_BUTTON(ID_Remove, tsQuillbookFrame::OnRemove)
    EVT_MENU(ID_Remove, tsQuillbookFrame::OnRemove)
    EVT_BUTTON(ID_MoveUp, tsQuillbookFrame::OnMoveUp)
    EVT_BUTTON(ID_MoveDown, tsQuillbookFrame::OnMoveDown)
    EVT_PG_CHANGED(ID_Grid, tsQuillbookFrame::OnPropertyChanged)
    EVT_MENU(ID_ExportBinary, tsQuillbookFrame::OnExportBinary)
    EVT_MENU(wxID_ABOUT, tsQuillbookFrame::OnAbout)
    EVT_MENU(ID_Duplicate, tsQuillbookFrame::OnDuplicate)
    EVT_MENU(ID_Copy, tsQuillbookFrame::OnCopy)
    EVT_MENU(ID_Paste, tsQuillbookFrame::OnPaste)
    EVT_MENU(ID_LibraryInfo, tsQuillbookFrame::OnLibraryInfo)
    EVT_MENU(ID_IncludeExclude, tsQuillbookFrame::OnIncludeExclude)
    EVT_MENU(ID_ExcludeAll, tsQuillbookFrame::OnExcludeAll)
    EVT_MENU(ID_ExportHtml, tsQuillbookFrame::OnExportHtml)
wxEND_EVENT_TABLE()
// clang-format on

tsQuillbookFrame::tsQuillbookFrame() : wxFrame(nullptr, wxID_ANY, "Quillbook")
{
    SetTitle(GetTitle() + " 1.47");
    SetIcon(wxIcon(quillbook_xpm));

    auto* library = new wxMenu;
    library->Append(wxID_NEW, "&New\tCtrl-n", "Create new library");
    library->Append(wxID_OPEN, "&Open\tCtrl-o", "Open library");
    library->Append(wxID_SAVE, "&Save\tCtrl-s", "Save library");
    library->Append(wxID_SAVEAS, "&Save As\tCtrl-Shift-s", "Save as a new library");
    library->Append(ID_ExportBinary, "&Export Binary\tCtrl-e");
    library->AppendSeparator();
    library->Append(wxID_EXIT, "E&xit", "Quit the application");
    auto* edit = new wxMenu;
    edit->Append(ID_Duplicate, "Duplicate\tCtrl-d");
    edit->Append(ID_Copy, "Copy Item\tCtrl-c");
    edit->Append(ID_Paste, "Paste Item\tCtrl-v");
    edit->Append(ID_Remove, "Remove");
    edit->Append(ID_LibraryInfo, "Library Info\tCtrl-i", "Show library information");
    edit->Append(ID_ExportHtml, "Export to HTML",
                 "Export the contents of the library to a .html file");
    edit->Append(ID_IncludeExclude, "Include/Exclude\tCtrl-Shift-i",
                 "Include or Exclude this item in the Export");
    edit->Append(ID_ExcludeAll, "Exclude all\tCtrl-Shift-e", "Exclude all items from the Export");
    // Nothing has been copied yet. From here on OnUpdateAddButtons sets the state of this entry.
    edit->Enable(ID_Paste, false);
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About\tF1");
    auto* bar = new wxMenuBar;
    // The order matters: OnUpdateAddButtons fetches the Edit menu by its position, 1.
    bar->Append(library, "&Library");
    bar->Append(edit, "Edit");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    panel->SetBackgroundColour(kGrey);
    m_Splitter = new wxSplitterWindow(panel, ID_Splitter, wxDefaultPosition, wxSize(200, 200),
                                      wxSP_3DSASH | wxBORDER_NONE);
    // A minimum above zero also keeps the user from dragging the sash to the edge and so closing
    // one of the panes.
    m_Splitter->SetMinimumPaneSize(100);
    m_Tree = new tsFixtureLibraryTree(m_Splitter, ID_Tree);
    m_Tree->SetBackgroundColour(*wxBLACK);
    m_Tree->SetForegroundColour(kGrey);
    m_Grid = new wxPropertyGrid(m_Splitter, ID_Grid, wxDefaultPosition, wxDefaultSize,
                                wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxBORDER_NONE,
                                "PropertyGrid");
    m_Grid->SetCellTextColour(kGrey);
    m_Grid->SetCaptionBackgroundColour(*wxBLACK);
    m_Grid->SetCellBackgroundColour(wxColour(0, 0, 74));
    m_Grid->SetCellTextColour(*wxWHITE);
    m_Grid->SetEmptySpaceColour(*wxBLACK);
    m_Grid->SetCellDisabledTextColour(kGrey);
    m_Grid->SetMarginColour(*wxBLACK);
    m_Grid->SetLineColour(*wxBLACK);
    m_Splitter->SplitVertically(m_Tree, m_Grid, 200);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The dashes are placeholders: OnUpdateAddButtons puts the real labels on the first two
    // buttons, according to the selected item. The widths are fixed, so the row does not shift
    // when the labels change.
    const struct
    {
        int id;
        const char* label;
        int width;
    } row[] = {{ID_AddItem, "-", 140},
               {ID_AddChild, "-", 140},
               {ID_Remove, "Remove", 140},
               {ID_MoveUp, "Up", 60},
               {ID_MoveDown, "Down", 60}};
    for (const auto& b : row)
    {
        buttons->Add(new wxButton(panel, b.id, b.label, wxDefaultPosition, wxSize(b.width, -1)), 0,
                     wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_Splitter, 1, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxALL, 5);
    panel->SetSizer(column);

    SetSize(600, 400);
    Centre(wxBOTH);
    // The property grid keeps every key it is given, the menus' shortcuts too: after an Add,
    // which puts the keys there, Ctrl-s saved nothing. Its shortcuts are looked up here.
    Bind(wxEVT_CHAR_HOOK, &tsQuillbookFrame::OnCharHook, this);
}

void tsQuillbookFrame::OnCharHook(wxKeyEvent& event)
{
    // The key goes on to the focused control unless a menu entry below takes it. Only keys with
    // Ctrl pressed inside the grid are looked up; elsewhere the menus get their shortcuts by
    // themselves.
    event.Skip();
    const int modifiers = event.GetModifiers();
    if ((modifiers & wxMOD_CONTROL) == 0 || !m_Grid->IsDescendant(wxWindow::FindFocus()))
    {
        return;
    }
    // In a value being typed, the text keys stay the editor's.
    const int key = event.GetKeyCode();
    // Only plain Ctrl with one of these letters is left to the text field, and only while one is
    // open. Without an open field Ctrl-c reaches the menu and copies the tree item; Ctrl-s reaches
    // the menu in both cases.
    if (m_Grid->GetEditorControl() != nullptr && modifiers == wxMOD_CONTROL &&
        (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z'))
    {
        return;
    }
    wxMenuBar* bar = GetMenuBar();
    for (size_t m = 0; bar != nullptr && m < bar->GetMenuCount(); ++m)
    {
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
        {
            // GetAccel hands over a new object that the caller must delete, or null for an entry
            // without a shortcut.
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            // The accelerator flags and the key modifiers use the same bit values in wxWidgets, so
            // they can be compared directly. The match is exact: Ctrl-Shift-s finds Save As and
            // not Save. A disabled entry is passed over and the key stays with the grid.
            if (accel != nullptr && accel->GetKeyCode() == key && accel->GetFlags() == modifiers &&
                item->IsEnabled())
            {
                // Taking back the Skip keeps the grid from handling the same key as well. The
                // command then runs through the event table just as if the entry had been chosen
                // with the mouse.
                event.Skip(false);
                wxCommandEvent command(wxEVT_MENU, item->GetId());
                command.SetEventObject(this);
                ProcessWindowEvent(command);
                return;
            }
        }
    }
}

void tsQuillbookFrame::FillScreenUnlessMaximized()
{
    if (!IsShown() || IsIconized())
    {
        return;
    }
    // The toolkit reports the state it asked for, granted or not.
    const int display = wxDisplay::GetFromWindow(this);
    // When the window lies on no display the lookup gives a negative number, and the first display
    // is taken instead.
    const wxRect area =
        wxDisplay(display >= 0 ? static_cast<unsigned>(display) : 0u).GetClientArea();
    const wxSize size = GetSize();
    // A tenth is allowed for frames and panels. On a client area of 1920 by 1080 the window is
    // resized when it is narrower than 1728 or lower than 972; one that was really maximised
    // passes both tests and is left alone.
    if (size.GetWidth() < area.GetWidth() * 9 / 10 || size.GetHeight() < area.GetHeight() * 9 / 10)
    {
        SetSize(area);
    }
}

// ---- pages ----

void tsQuillbookFrame::ApplyShownPage()
{
    // Writes the page's values into the item it belongs to and brings the tree label up to date.
    // With no page shown it does nothing, so callers need not check first. It does not mark the
    // library as modified; that is left to Edited.
    FixtureLibraryTreeItem* shown = m_Tree->GetShownItem();
    if (shown == nullptr || !shown->GetId().IsOk())
    {
        return;
    }
    shown->ApplyProperties(m_Grid);
    const wxTreeItemId item = shown->GetId();
    if (shown->GetTypeId() == Item::KindParameter)
    {
        // A changed break flag renumbers the channels after it.
        TreeItem_Parameter::RefreshLabels(m_Tree, item);
    }
    else
    {
        m_Tree->SetItemText(item, shown->GetDisplayText());
    }
}

void tsQuillbookFrame::ClearPage()
{
    // The two steps belong together: if the item stayed registered as shown, the next
    // ApplyShownPage would read its values from an empty grid.
    m_Grid->Clear();
    m_Tree->SetShownItem(nullptr);
}

void tsQuillbookFrame::ShowPage(const wxTreeItemId& item)
{
    // An item without data leaves no shown item, and its page holds only the unnamed category that
    // closes every page.
    ClearPage();
    if (FixtureLibraryTreeItem* data = m_Tree->GetData(item))
    {
        data->ShowProperties(m_Grid);
        m_Tree->SetShownItem(data);
        DebugPrint("Selected: " + m_Tree->GetItemText(item) + "\n");
    }
    m_Grid->Append(new wxPropertyCategory(wxString(), "-"));
    m_Grid->Refresh();
}

void tsQuillbookFrame::OnTreeSelChanged(wxTreeEvent& event)
{
    // The old page must be written back first, as ShowPage clears the grid that holds its values.
    ApplyShownPage();
    ShowPage(event.GetItem());
}

void tsQuillbookFrame::OnPropertyChanged(wxPropertyGridEvent&)
{
    // One changed value applies the whole page, so the label in the tree follows at once and not
    // only when another item is selected.
    ApplyShownPage();
    Edited();
}

void tsQuillbookFrame::Edited()
{
    m_Tree->SetModified();
}

void tsQuillbookFrame::Select(const wxTreeItemId& item, bool focus)
{
    // Selecting raises the tree's selection event, and through it OnTreeSelChanged writes back the
    // old page and shows the new one. Callers therefore select last, when the item is complete.
    // With focus set, the user can type values into the new page straight away.
    m_Tree->SelectItem(item);
    if (focus)
    {
        m_Grid->SetFocus();
    }
}

// ---- labels and menu state ----

void tsQuillbookFrame::OnUpdateAddButtons(wxUpdateUIEvent& event)
{
    // Called for each of the two add buttons in turn, over and over while the program is idle.
    // Besides the label asked for, each call refreshes the state of the Edit menu, which the
    // shortcut lookup in OnCharHook relies on.
    const wxTreeItemId selected = m_Tree->GetSelection();
    if (!selected.IsOk())
    {
        return;
    }
    const bool isRoot = selected == m_Tree->GetRootItem();
    if (wxMenuBar* bar = GetMenuBar())
    {
        wxMenu* edit = bar->GetMenu(1);
        edit->Enable(ID_Duplicate, !isRoot);
        edit->Enable(ID_Remove, !isRoot);
        edit->Enable(ID_Copy, !isRoot);
        edit->Enable(ID_Paste, !isRoot && m_Tree->HasCopiedItem());
    }
    // Indexed by the kind of the selected item, so the rows must stay in the numeric order of the
    // kinds, from 0 for the root to KindStep. The left label is for the button that adds an item,
    // the right one for the button that adds a child. With a manufacturer selected they read "Add
    // Manufacturer" and "Add Fixture". A new kind needs its own row and, if it comes last, a new
    // upper bound below.
    static const char* const labels[][2] = {
        {"Add Manufacturer", "-"},        {"Add Manufacturer", "Add Fixture"},
        {"Add Fixture", "Add Parameter"}, {"Add Parameter", "-"},
        {"Add Parameter", "Add Range"},   {"Add Range", "-"},
        {"Add Macro", "-"},               {"Add Macro", "Add Step"},
        {"Add Step", "-"}};
    const int kind = m_Tree->GetKind(selected);
    const bool known = kind >= 0 && kind <= Item::KindStep;
    const wxString add = known ? labels[kind][0] : "-";
    const wxString child = known ? labels[kind][1] : "-";
    event.SetText(event.GetId() == ID_AddItem ? add : child);
    // The labels are remembered only to print a change once; without this test every idle round
    // would print them again.
    if (add != m_AddItemLabel || child != m_AddChildLabel)
    {
        m_AddItemLabel = add;
        m_AddChildLabel = child;
        DebugPrint("Buttons: " + add + " | " + child + "\n");
    }
}

wxString tsQuillbookFrame::GetLibraryInfoText() const
{
    const wxTreeItemId root = m_Tree->GetRootItem();
    if (!root.IsOk())
    {
        return wxString();
    }
    int manufacturers = 0;
    int fixtures = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId m = m_Tree->GetFirstChild(root, cookie); m.IsOk();
         m = m_Tree->GetNextChild(root, cookie))
    {
        ++manufacturers;
        // Counts direct children only; a recursive count would add the groups, parameters and
        // macros below each fixture.
        fixtures += static_cast<int>(m_Tree->GetChildrenCount(m, false));
    }
    return wxString::Format(
        "\nThis library contains %d different manufacturers and %d different fixtures.\n",
        manufacturers, fixtures);
}

void tsQuillbookFrame::OnLibraryInfo(wxCommandEvent&)
{
    const wxString text = GetLibraryInfoText();
    DebugPrint("Library Information:" + text);
    kbShowMessage(text, "Library Information", wxOK | wxICON_INFORMATION);
}

void tsQuillbookFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Quillbook");
    info.SetVersion(wxString("1.47 (") + __DATE__ + ")");
    wxAboutBox(info, nullptr);
}

// ---- closing and files ----

wxString tsQuillbookFrame::AskPath(const PathRequest& request)
{
    // A chooser that has been set answers in place of the dialogs, so commands can run without
    // one. Either way an empty string means that the user gave no path, and callers then stop
    // without a message.
    if (m_PathChooser)
    {
        return m_PathChooser(request);
    }
    if (request.folder)
    {
        wxDirDialog dialog(this, request.message);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    wxFileDialog dialog(this, request.message, wxString(), wxString(), request.filter, request.style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool tsQuillbookFrame::ConfirmDiscard()
{
    // True means that the present library may be given up. After Yes the answer is that of Save:
    // if the save fails or its file dialog is cancelled, the library stays open and the close, new
    // or open command is called off.
    if (!m_Tree->IsModified())
    {
        return true;
    }
    switch (kbShowMessage("Save Changes?", "Quillbook", wxYES_NO | wxCANCEL | wxICON_QUESTION))
    {
    case wxYES:
        return Save();
    case wxNO:
        return true;
    default:
        return false;
    }
}

void tsQuillbookFrame::OnExit(wxCommandEvent&)
{
    Close(false);
}

void tsQuillbookFrame::OnClose(wxCloseEvent& event)
{
    // Committing comes first, so that a value still being typed counts as a change when
    // ConfirmDiscard looks at the modified flag. A close that cannot be vetoed asks nothing and
    // goes straight to Destroy.
    m_Grid->CommitChangesFromEditor();
    if (event.CanVeto() && !ConfirmDiscard())
    {
        event.Veto();
        return;
    }
    Destroy();
}

void tsQuillbookFrame::OnNew(wxCommandEvent&)
{
    m_Grid->CommitChangesFromEditor();
    if (!ConfirmDiscard())
    {
        return;
    }
    // The page goes before the tree is refilled, because the shown item belongs to the old
    // library.
    ClearPage();
    m_Tree->NewLibrary();
    // A later Save must not write the new library over the one opened before.
    m_CurrentPath.clear();
}

bool tsQuillbookFrame::OpenPath(const wxString& path)
{
    ClearPage();
    // LoadLibrary returns 0 on success. Only then does the path become the target of a later Save.
    if (m_Tree->LoadLibrary(path) != 0)
    {
        return false;
    }
    m_CurrentPath = path;
    return true;
}

void tsQuillbookFrame::OnOpen(wxCommandEvent&)
{
    m_Grid->CommitChangesFromEditor();
    if (!ConfirmDiscard())
    {
        return;
    }
    const wxString path = AskPath({"Load Library", "Fixture Library(*.txt)|*.txt",
                                   wxFD_OPEN | wxFD_FILE_MUST_EXIST, false});
    if (!path.empty())
    {
        OpenPath(path);
    }
}

bool tsQuillbookFrame::SaveTo(const wxString& path)
{
    // Has to come before the count and the write, so that the files get the value still open in
    // the grid.
    m_Grid->CommitChangesFromEditor();
    const int count = m_Tree->GetManufacturerCount();
    if (count == 0)
    {
        return false;
    }
    if (count == 1)
    {
        return m_Tree->WriteLibrary(path, true);
    }
    // With several manufacturers only the folder of the path is used: "lib/my.txt" writes the set
    // of files into "lib", and the name "my.txt" plays no part.
    return m_Tree->WriteLibrary(wxFileName(path).GetPath(), false);
}

bool tsQuillbookFrame::Save()
{
    // An opened library goes back into the files it came from, as they lie.
    if (!m_CurrentPath.empty() && m_Tree->HasLayout())
    {
        // There are three ways to save. A library with a path and a known layout goes back in
        // place. One without a path, or a single manufacturer whose path names a main file, has to
        // ask for a new target. Anything else is written to the current path again.
        m_Grid->CommitChangesFromEditor();
        return m_Tree->SaveInPlace();
    }
    // One manufacturer is saved as one file: never over the main file of a library folder.
    if (m_CurrentPath.empty() || (m_Tree->GetManufacturerCount() == 1 && IsMainLibraryFile(m_CurrentPath)))
    {
        return SaveAs();
    }
    return SaveTo(m_CurrentPath);
}

bool tsQuillbookFrame::SaveAs()
{
    m_Grid->CommitChangesFromEditor();
    // The number of manufacturers picks the form: none cannot be saved, one becomes a single file,
    // several become a folder of files. The current path is not changed here, whichever form is
    // written.
    const int count = m_Tree->GetManufacturerCount();
    if (count == 0)
    {
        return false;
    }
    if (count == 1)
    {
        const wxString path = AskPath({"Save Manufacturer", "Manufacturer Library(*.txt)|*.txt",
                                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT, false});
        if (path.empty())
        {
            return false;
        }
        // Checked even though the dialog has already asked about overwriting: an OK there does not
        // make it right to replace a whole library's main file with one manufacturer. A main file
        // name that does not exist yet is accepted.
        if (IsMainLibraryFile(path) && wxFileName::FileExists(path))
        {
            kbShowMessage(path + " is the main file of a library folder: one manufacturer is not "
                                 "saved over it. Choose another file name.",
                          "Error", wxOK | wxICON_ERROR | wxCENTRE);
            return false;
        }
        return m_Tree->WriteLibrary(path, true);
    }
    const wxString folder = AskPath({"Export Library to Folder", wxString(), 0, true});
    return !folder.empty() && m_Tree->WriteLibrary(folder, false);
}

void tsQuillbookFrame::OnSave(wxCommandEvent&)
{
    Save();
}

void tsQuillbookFrame::OnSaveAs(wxCommandEvent&)
{
    SaveAs();
}

wxString tsQuillbookFrame::WithExtension(const wxString& path, const wxString& ext)
{
    // Appends and never replaces: for "bfl", "lib.bfl" stays, "lib" becomes "lib.bfl" and
    // "lib.txt" becomes "lib.txt.bfl". A dot in a folder name does no harm, since the tail of
    // "a.b/lib" is "b/lib", which is no match.
    const size_t dot = path.rfind('.');
    const wxString tail = dot == wxString::npos ? path : path.substr(dot + 1);
    return tail == ext ? path : path + "." + ext;
}

bool tsQuillbookFrame::ExportBinaryTo(const wxString& chosen)
{
    m_Grid->CommitChangesFromEditor();
    tsBinaryLibraryWriter writer(*m_Tree);
    const std::vector<std::uint8_t> bytes = writer.Bytes();
    // An empty result is the writer's sign of failure, with the reason in GetError. Warnings, in
    // contrast, are shown one by one and the file is still written.
    if (bytes.empty())
    {
        kbShowMessage(writer.GetError() + "\nNo file was written.", "Message", wxOK | wxCENTRE);
        return false;
    }
    for (const wxString& warning : writer.GetWarnings())
    {
        kbShowMessage(warning, "Message", wxOK | wxCENTRE);
    }
    DebugPrint(wxString::Format("Size: %zu\n", bytes.size()));
    tsAtomicFileSet files;
    // The string serves as a plain byte container here; built from iterators, it keeps zero bytes.
    files.Add(WithExtension(chosen, "bfl"), std::string(bytes.begin(), bytes.end()));
    wxString error;
    if (!files.Commit(error))
    {
        kbShowMessage(error, "Error", wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    return true;
}

void tsQuillbookFrame::OnExportBinary(wxCommandEvent&)
{
    const wxString path = AskPath({"Save Binary Fixture Library", "Binary Fixture Library(*.bfl)|*.bfl",
                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, false});
    if (!path.empty())
    {
        ExportBinaryTo(path);
    }
}

bool tsQuillbookFrame::ExportHtmlTo(const wxString& chosen)
{
    m_Grid->CommitChangesFromEditor();
    // Written through a file set as in the binary export, so a failure comes back from Commit with
    // a text for the user.
    tsAtomicFileSet files;
    files.Add(WithExtension(chosen, "html"), tsLibraryHtmlPage::Build(*m_Tree));
    wxString error;
    if (!files.Commit(error))
    {
        kbShowMessage(error, "Error", wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    return true;
}

void tsQuillbookFrame::OnExportHtml(wxCommandEvent&)
{
    const wxString path = AskPath({"Save HTML file", "Library Contents(*.html)|*.html",
                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, false});
    if (!path.empty())
    {
        ExportHtmlTo(path);
    }
}

// ---- editing ----

void tsQuillbookFrame::OnAddItem(wxCommandEvent&)
{
    // Adds an item beside the selected one, of the same kind. A group cannot have a second one
    // beside it, so there the new item goes inside the group, and the keyboard focus is not moved
    // to the grid. No ApplyShownPage is needed, since nothing is cloned and Select writes the old
    // page back.
    const wxTreeItemId selected = m_Tree->GetSelection();
    if (!selected.IsOk())
    {
        return;
    }
    const wxTreeItemId parent = m_Tree->GetItemParent(selected);
    wxTreeItemId added;
    bool focus = true;
    switch (m_Tree->GetKind(selected))
    {
    case Item::KindManufacturer:
        added = m_Tree->InsertAfter(parent, selected,
                                    new TreeItem_Manufacturer(m_Tree, "New manufacturer", false, true));
        break;
    case Item::KindFixture:
        added = m_Tree->AddFixture(parent, new TreeItem_Fixture(m_Tree, "New fixture", wxString(), true),
                                   selected);
        break;
    case Item::KindParameterGroup:
        added = m_Tree->InsertAfter(selected, wxTreeItemId(),
                                    new TreeItem_Parameter(m_Tree, "New parameter"));
        focus = false;
        break;
    case Item::KindParameter:
        added = m_Tree->InsertAfter(parent, selected, new TreeItem_Parameter(m_Tree, "New parameter"));
        break;
    case Item::KindRange:
        added = m_Tree->InsertAfter(parent, selected, new TreeItem_Range(m_Tree, "New range"));
        break;
    case Item::KindMacroGroup:
        added = m_Tree->InsertAfter(selected, wxTreeItemId(), new TreeItem_Macro(m_Tree, "New macro"));
        focus = false;
        break;
    case Item::KindMacro:
        added = m_Tree->InsertAfter(parent, selected, new TreeItem_Macro(m_Tree, "New macro"));
        break;
    case Item::KindStep:
        added = m_Tree->InsertAfter(parent, selected, new TreeItem_Step(m_Tree, "New macro"));
        break;
    default:
        return;
    }
    // A parameter's label depends on the channels before it, so an insertion means the labels must
    // be worked out again.
    if (m_Tree->GetKind(added) == Item::KindParameter)
    {
        TreeItem_Parameter::RefreshLabels(m_Tree, added);
    }
    Edited();
    Select(added, focus);
}

void tsQuillbookFrame::OnAddChild(wxCommandEvent&)
{
    // Adds an item one level below the selected one. Groups, ranges and steps end in the default
    // branch: a group is filled through OnAddItem, the other two have no children.
    const wxTreeItemId selected = m_Tree->GetSelection();
    if (!selected.IsOk())
    {
        return;
    }
    wxTreeItemId added;
    switch (m_Tree->GetKind(selected))
    {
    case Item::KindManufacturer:
        added = m_Tree->AddFixture(selected, new TreeItem_Fixture(m_Tree, "New fixture", wxString(), true),
                                   wxTreeItemId(), true);
        break;
    case Item::KindFixture:
        // A new parameter goes into the fixture's parameter group, not directly under the fixture.
        // This relies on that group being the fixture's first child.
        added = m_Tree->InsertAfter(m_Tree->GetNthChild(selected, 0), wxTreeItemId(),
                                    new TreeItem_Parameter(m_Tree, "New parameter"));
        TreeItem_Parameter::RefreshLabels(m_Tree, added);
        break;
    case Item::KindParameter:
        added = m_Tree->InsertAfter(selected, wxTreeItemId(), new TreeItem_Range(m_Tree, "New range"));
        break;
    case Item::KindMacro:
        added = m_Tree->InsertAfter(selected, wxTreeItemId(), new TreeItem_Step(m_Tree, "New macro"));
        break;
    default:
        return;
    }
    Edited();
    Select(added, true);
}

void tsQuillbookFrame::RemoveItem(const wxTreeItemId& item)
{
    const int kind = m_Tree->GetKind(item);
    // Built-in items and the two groups stay, because a fixture needs both groups and the commands
    // here count on finding them.
    const FixtureLibraryTreeItem* data = m_Tree->GetData(item);
    if (data == nullptr || data->BuiltIn || kind == Item::KindParameterGroup ||
        kind == Item::KindMacroGroup)
    {
        return;
    }
    // Must be read before the deletion, after which the item's id is no longer valid. The labels
    // are then refreshed from the first parameter left in the group.
    const wxTreeItemId parent = m_Tree->GetItemParent(item);
    m_Tree->Delete(item);
    if (kind == Item::KindParameter)
    {
        wxTreeItemIdValue cookie;
        TreeItem_Parameter::RefreshLabels(m_Tree, m_Tree->GetFirstChild(parent, cookie));
    }
    // No item is shown any more, so rows still in the grid would belong to the deleted one.
    if (m_Tree->GetShownItem() == nullptr)
    {
        ClearPage();
    }
    Edited();
}

void tsQuillbookFrame::OnRemove(wxCommandEvent&)
{
    RemoveItem(m_Tree->GetSelection());
}

void tsQuillbookFrame::OnDuplicate(wxCommandEvent&)
{
    const wxTreeItemId selected = m_Tree->GetSelection();
    FixtureLibraryTreeItem* data = m_Tree->GetData(selected);
    // A fixture holds exactly one group of each: groups are not duplicated.
    if (data == nullptr || ParentKind(data->GetTypeId()) < 0)
    {
        return;
    }
    // The clone is made from the item's data, so values on the page have to be written there
    // first. The copy is placed directly behind the original.
    ApplyShownPage();
    const wxTreeItemId copy =
        m_Tree->InsertItem(m_Tree->GetItemParent(selected), selected, data->GetDisplayText());
    data->CloneInto(copy, selected);
    if (m_Tree->GetKind(copy) == Item::KindParameter)
    {
        TreeItem_Parameter::RefreshLabels(m_Tree, copy);
    }
    if (m_Tree->IsExpanded(selected))
    {
        m_Tree->Expand(copy);
    }
    Edited();
    Select(copy, false);
}

void tsQuillbookFrame::OnCopy(wxCommandEvent&)
{
    const wxTreeItemId selected = m_Tree->GetSelection();
    if (selected.IsOk() && selected != m_Tree->GetRootItem())
    {
        // Nothing is cloned yet. OnPaste asks the tree for this item and does nothing if it finds
        // no data for it.
        m_Tree->SetCopiedItem(selected);
    }
}

void tsQuillbookFrame::OnPaste(wxCommandEvent&)
{
    const wxTreeItemId copied = m_Tree->GetCopiedItem();
    const wxTreeItemId selected = m_Tree->GetSelection();
    FixtureLibraryTreeItem* data = m_Tree->GetData(copied);
    if (data == nullptr || !selected.IsOk())
    {
        return;
    }
    ApplyShownPage();
    // Only where the copied kind belongs: into an item of its parent kind, or beside one of
    // its own kind. The writer and the exports rely on the tree's shape.
    const int kind = data->GetTypeId();
    const int selectedKind = m_Tree->GetKind(selected);
    const int parentKind = ParentKind(kind);
    wxTreeItemId pasted;
    // The test for more than 0 leaves out the root, so a manufacturer can only be pasted beside
    // another one. A copied fixture is appended as the last child of a selected manufacturer, or
    // put directly behind a selected fixture; with a parameter selected nothing happens. As the
    // target is always of the parent's or the same kind, an item is never pasted into itself.
    if (parentKind > 0 && selectedKind == parentKind)
    {
        pasted = m_Tree->AppendItem(selected, data->GetDisplayText());
    }
    else if (parentKind >= 0 && selectedKind == kind)
    {
        pasted = m_Tree->InsertItem(m_Tree->GetItemParent(selected), selected, data->GetDisplayText());
    }
    else
    {
        return;
    }
    data->CloneInto(pasted, copied);
    if (kind == Item::KindParameter)
    {
        TreeItem_Parameter::RefreshLabels(m_Tree, pasted);
    }
    if (m_Tree->IsExpanded(copied))
    {
        m_Tree->Expand(pasted);
    }
    Edited();
    Select(pasted, false);
}

void tsQuillbookFrame::MoveItem(bool up)
{
    const wxTreeItemId selected = m_Tree->GetSelection();
    FixtureLibraryTreeItem* data = m_Tree->GetData(selected);
    if (data == nullptr || ParentKind(data->GetTypeId()) < 0)
    {
        return;
    }
    // The first item has no previous sibling and the last no next one, so a move past either end
    // does nothing. Items stay within their parent.
    const wxTreeItemId sibling = up ? m_Tree->GetPrevSibling(selected) : m_Tree->GetNextSibling(selected);
    if (!sibling.IsOk())
    {
        return;
    }
    ApplyShownPage();
    const wxTreeItemId parent = m_Tree->GetItemParent(selected);
    wxTreeItemId copy;
    if (up)
    {
        // The tree control has no move, so a clone is inserted at the new place and the original
        // deleted. Inserting works behind a given item, so moving up needs the one before the
        // sibling: in A, B, C, moving C up puts the clone behind A, which gives A, C, B. Moving B
        // up finds nothing before A and inserts at position 0.
        const wxTreeItemId before = m_Tree->GetPrevSibling(sibling);
        copy = before.IsOk() ? m_Tree->InsertItem(parent, before, data->GetDisplayText())
                             : m_Tree->InsertItem(parent, 0, data->GetDisplayText());
    }
    else
    {
        copy = m_Tree->InsertItem(parent, sibling, data->GetDisplayText());
    }
    data->CloneInto(copy, selected);
    if (m_Tree->IsExpanded(selected))
    {
        m_Tree->Expand(copy);
    }
    // Read before Delete, because the tree owns the item data and frees it together with the item.
    const bool parameter = data->GetTypeId() == Item::KindParameter;
    m_Tree->Delete(selected);
    if (parameter)
    {
        wxTreeItemIdValue cookie;
        TreeItem_Parameter::RefreshLabels(m_Tree, m_Tree->GetFirstChild(parent, cookie));
    }
    Edited();
    Select(copy, false);
}

void tsQuillbookFrame::OnMoveUp(wxCommandEvent&)
{
    MoveItem(true);
}

void tsQuillbookFrame::OnMoveDown(wxCommandEvent&)
{
    MoveItem(false);
}

void tsQuillbookFrame::OnIncludeExclude(wxCommandEvent&)
{
    FixtureLibraryTreeItem* data = m_Tree->GetData(m_Tree->GetSelection());
    // The grid is passed only when it shows this very item; otherwise the toggle would work on
    // another item's page.
    const bool shown = data != nullptr && m_Tree->GetShownItem() == data;
    if (auto* m = dynamic_cast<TreeItem_Manufacturer*>(data); m != nullptr && !m->BuiltIn)
    {
        m->ToggleIncludeInExport(shown ? m_Grid : nullptr);
    }
    else if (auto* f = dynamic_cast<TreeItem_Fixture*>(data))
    {
        f->ToggleIncludeInExport(shown ? m_Grid : nullptr);
    }
}

void tsQuillbookFrame::OnExcludeAll(wxCommandEvent&)
{
    const wxTreeItemId root = m_Tree->GetRootItem();
    if (!root.IsOk())
    {
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId m = m_Tree->GetFirstChild(root, cookie); m.IsOk();
         m = m_Tree->GetNextChild(root, cookie))
    {
        if (auto* data = dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(m));
            data != nullptr && !data->BuiltIn)
        {
            data->ToggleIncludeInExport(m_Tree->GetShownItem() == data ? m_Grid : nullptr);
        }
    }
}

std::vector<std::pair<int, wxString>> tsQuillbookFrame::GetContextMenuEntries(int kind)
{
    // The ids are those of the menus and buttons, so a choice ends in the same handlers. An id
    // offered here needs an EVT_MENU entry, which is why the add and remove commands are in the
    // event table both as button and as menu.
    switch (kind)
    {
    case Item::KindManufacturer:
        return {{ID_Duplicate, "Duplicate Manufacturer"},
                {ID_AddItem, "Add Manufacturer"},
                {ID_AddChild, "Add Fixture"},
                {ID_Paste, "Paste Fixture"},
                {ID_Remove, "Remove Manufacturer"}};
    case Item::KindFixture:
        return {{ID_Duplicate, "Duplicate Fixture"}, {ID_Copy, "Copy Fixture"},
                {ID_Paste, "Paste Fixture"},         {ID_AddItem, "Add Fixture"},
                {ID_AddChild, "Add Parameter"},      {ID_Remove, "Remove Fixture"}};
    case Item::KindParameterGroup:
        return {{ID_AddItem, "Add Parameter"}};
    case Item::KindParameter:
        return {{ID_Duplicate, "Duplicate Parameter"},
                {ID_AddChild, "Add Range"},
                {ID_Remove, "Remove Parameter"}};
    case Item::KindRange:
        return {{ID_Duplicate, "Duplicate Range"}, {ID_AddItem, "Add Range"}, {ID_Remove, "Remove Range"}};
    case Item::KindMacroGroup:
        return {{ID_AddItem, "Add Macro"}};
    case Item::KindMacro:
        return {{ID_Duplicate, "Duplicate Macro"}, {ID_AddChild, "Add Step"}, {ID_Remove, "Remove Macro"}};
    case Item::KindStep:
        return {{ID_Duplicate, "Duplicate Step"}, {ID_AddItem, "Add Step"}, {ID_Remove, "Remove Step"}};
    default:
        return {};
    }
}

void tsQuillbookFrame::OnTreeItemMenu(wxTreeEvent& event)
{
    const wxTreeItemId selected = m_Tree->GetSelection();
    if (!selected.IsOk())
    {
        return;
    }
    // For the selected item, not the one under the pointer.
    wxMenu menu;
    for (const auto& [id, text] : GetContextMenuEntries(m_Tree->GetKind(selected)))
    {
        menu.Append(id, text);
    }
    // The event's point is relative to the tree, while the popup expects one relative to the
    // frame, hence the way through screen coordinates. PopupMenu returns only when the menu is
    // closed, so the local menu lives long enough.
    PopupMenu(&menu, ScreenToClient(m_Tree->ClientToScreen(event.GetPoint())));
}
