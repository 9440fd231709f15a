#pragma once
// The editor's main window: the library tree on the left, the selected item's page in a
// property grid on the right, the add, remove and move buttons under them, and the menus
// that open, save and export the library. Edits are tracked, so New, Open and closing ask
// before unsaved changes are dropped. User-interface thread only.
#include <functional>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/treebase.h>

class tsFixtureLibraryTree;
class wxButton;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxSplitterWindow;
class wxTreeEvent;

class tsQuillbookFrame : public wxFrame
{
public:
    enum
    {
        ID_Tree = 6000,
        ID_Grid = 6001,
        ID_Splitter = 6002,
        ID_AddItem = 6003,
        ID_AddChild = 6004,
        ID_Remove = 6005,
        ID_Duplicate = 6006,
        ID_Copy = 6007,
        ID_Paste = 6009,
        ID_MoveUp = 6011,
        ID_MoveDown = 6012,
        ID_LibraryInfo = 6013,
        ID_ExportHtml = 6014,
        ID_IncludeExclude = 6015,
        ID_ExcludeAll = 6016,
        ID_ExportBinary = 6017
    };

    tsQuillbookFrame();

    /// What a command asks a path for: the dialog's message, filter and style, or a folder.
    struct PathRequest
    {
        wxString message;
        wxString filter;
        long style = 0;
        bool folder = false;
    };
    /// Answers the commands' file and folder questions instead of the dialogs (an empty path
    /// cancels); the dialogs when none. A test seam.
    void SetPathChooser(std::function<wxString(const PathRequest&)> chooser)
    {
        m_PathChooser = std::move(chooser);
    }

    /// A bare X server grants no maximised state: the window then covers the work area.
    void FillScreenUnlessMaximized();
    tsFixtureLibraryTree* GetTree() const { return m_Tree; }
    wxPropertyGrid* GetGrid() const { return m_Grid; }
    const wxString& GetCurrentPath() const { return m_CurrentPath; }
    wxString GetLibraryInfoText() const;

    /// The commands without their file dialogs (the menu handlers ask for the path).
    bool SaveTo(const wxString& path);
    bool OpenPath(const wxString& path);
    bool ExportBinaryTo(const wxString& path);
    bool ExportHtmlTo(const wxString& path);
    /// The path with ".ext" appended unless its text after the last "." is exactly ext.
    static wxString WithExtension(const wxString& path, const wxString& ext);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnTreeItemMenu(wxTreeEvent& event);
    void OnUpdateAddButtons(wxUpdateUIEvent& event);
    void OnAddItem(wxCommandEvent& event);
    void OnAddChild(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void OnExportBinary(wxCommandEvent& event);
    void OnExportHtml(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnLibraryInfo(wxCommandEvent& event);
    void OnIncludeExclude(wxCommandEvent& event);
    void OnExcludeAll(wxCommandEvent& event);

    void RemoveItem(const wxTreeItemId& item);
    /// The context menu of a selected item of that kind: command ids and texts.
    static std::vector<std::pair<int, wxString>> GetContextMenuEntries(int kind);

private:
    /// True when the library may be replaced: unchanged, saved, or the user said No.
    bool ConfirmDiscard();
    wxString AskPath(const PathRequest& request);
    /// Save's work; false when nothing was written (failed or cancelled).
    bool Save();
    bool SaveAs();
    void MoveItem(bool up);
    void ShowPage(const wxTreeItemId& item);
    void ApplyShownPage();
    void ClearPage();
    void Select(const wxTreeItemId& item, bool focus);
    void Edited();

    tsFixtureLibraryTree* m_Tree = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
    wxSplitterWindow* m_Splitter = nullptr;
    wxString m_CurrentPath;
    wxString m_AddItemLabel = "-";
    wxString m_AddChildLabel = "-";
    std::function<wxString(const PathRequest&)> m_PathChooser;

    wxDECLARE_EVENT_TABLE();
};
