#pragma once
// The library being edited: a tree control whose items carry FixtureLibraryTreeItem data
// (root hidden; manufacturers; fixtures each with a "Parameter" and a "Macro" group). There
// is no other model. Reads and writes the text fixture library. User-interface thread only.
#include <wx/treectrl.h>

#include "Editor/FixtureLibraryTreeItem.h"

class tsFixtureLibraryTree : public wxTreeCtrl
{
public:
    tsFixtureLibraryTree(wxWindow* parent, wxWindowID id);
    ~tsFixtureLibraryTree() override;

    /// Empties the tree and adds one "New Manufacturer".
    void NewLibrary();
    int GetManufacturerCount() const;
    /// 0 when the file was opened, -1 (with a message) when it cannot be.
    int LoadLibrary(const wxString& path);
    /// Folder mode (single false: path is a folder) or one manufacturer into the file path.
    /// Nothing is written unless every file can be written as it will read back; all files
    /// are replaced at once. False (after a message) when nothing was written.
    bool WriteLibrary(const wxString& path, bool single);

    FixtureLibraryTreeItem* GetData(const wxTreeItemId& item) const;
    int GetKind(const wxTreeItemId& item) const;
    /// Appends item data under parent (or inserts it after previous), labelled by its text.
    wxTreeItemId AddItem(const wxTreeItemId& parent, FixtureLibraryTreeItem* data);
    wxTreeItemId InsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous,
                             FixtureLibraryTreeItem* data);
    /// A fixture with its two groups, appended or after previous (first child when previous
    /// is not valid and first is true).
    wxTreeItemId AddFixture(const wxTreeItemId& manufacturer, TreeItem_Fixture* fixture,
                            const wxTreeItemId& previous = wxTreeItemId(), bool first = false);
    wxTreeItemId GetNthChild(const wxTreeItemId& parent, int index) const;

    /// The item remembered by Copy Item; none once that item is gone.
    wxTreeItemId GetCopiedItem() const;
    void SetCopiedItem(const wxTreeItemId& item);
    bool HasCopiedItem() const { return m_Copied != nullptr; }
    /// The item whose page the grid shows; none once that item is gone.
    FixtureLibraryTreeItem* GetShownItem() const { return m_Shown; }
    void SetShownItem(FixtureLibraryTreeItem* data) { m_Shown = data; }
    /// Told by an item's data when it is destroyed.
    void ForgetItem(const FixtureLibraryTreeItem* data);

    /// Edits since the last load, new library or save.
    bool IsModified() const { return m_Modified; }
    void SetModified(bool modified = true) { m_Modified = modified; }

private:
    /// DeleteAllItems without the toolkit's notice per deleted item, which nothing here
    /// listens for: a big library's 220,000 of them took a quarter of a reload.
    void DeleteAllItemsQuietly();

    FixtureLibraryTreeItem* m_Copied = nullptr;
    FixtureLibraryTreeItem* m_Shown = nullptr;
    bool m_Modified = false;
};
