#pragma once
// The library being edited: a tree control whose items carry FixtureLibraryTreeItem data
// (root hidden; manufacturers; fixtures each with a "Parameter" and a "Macro" group). There
// is no other model. Reads and writes the text fixture library. User-interface thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <wx/treectrl.h>

#include "Editor/FixtureLibraryTreeItem.h"
#include "Editor/tsLibraryLayout.h"

class tsConfigFile;

class tsFixtureLibraryTree : public wxTreeCtrl
{
public:
    tsFixtureLibraryTree(wxWindow* parent, wxWindowID id);
    ~tsFixtureLibraryTree() override;

    /// Empties the tree and adds one "New Manufacturer".
    void NewLibrary();
    int GetManufacturerCount() const;
    /// The most bytes a library's files may hold together.
    static constexpr std::uint64_t MaxLibraryBytes = std::uint64_t(32) << 20;
    /// 0 when the file was opened, -1 (with a message) when it cannot be (or is larger
    /// than MaxLibraryBytes).
    int LoadLibrary(const wxString& path);
    /// Folder mode (single false: path is a folder) or one manufacturer into the file path.
    /// Nothing is written unless every file can be written as it will read back; all files
    /// are replaced at once. False (after a message) when nothing was written.
    bool WriteLibrary(const wxString& path, bool single);
    /// Whether the library was read from files that a save writes back in place.
    bool HasLayout() const { return m_Layout != nullptr; }
    const tsLibraryLayout* GetLayout() const { return m_Layout.get(); }
    /// Writes the library back into the files it was read from, keeping their layout,
    /// encoding and line ends; names every change of the layout before anything is written.
    /// False (after a message, or when the user cancelled) when nothing was written.
    bool SaveInPlace();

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

    // A read library puts each fixture's groups and their items into the tree when they are
    // first asked for (expanded, walked, counted, searched by typing), not at reading: the
    // tree then looks and behaves as if they had been there all along. Asking through these
    // makes them; nothing else about the library changes.
    wxTreeItemId GetFirstChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const override;
    wxTreeItemId GetLastChild(const wxTreeItemId& item) const override;
    size_t GetChildrenCount(const wxTreeItemId& item, bool recursively = true) const override;
    /// Puts the read children of a fixture into the tree; nothing for any other item.
    void FillItem(const wxTreeItemId& item) const;
    /// Fills every fixture (and so the whole library).
    void FillAll() const;
    /// Fixtures whose children are not in the tree yet.
    size_t GetPendingCount() const { return m_PendingCount; }
    /// Told by a fixture's data when it goes with its children still unread.
    void ForgetPending();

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
    struct ReadState;
    struct LayoutReading;
    enum class LineUse
    {
        Now,
        Store
    };
    /// What one line of the library does to the tree.
    void HandleLine(ReadState& state, int key, const tsConfigFile& file);
    /// Whether a line below a fixture being read lazily is kept for later or acts now.
    LineUse Collect(ReadState& state, int key, const tsConfigFile& file);
    /// Ends the lines of the fixture being read lazily.
    void EndFixtureLines(ReadState& state);
    void Fill(const wxTreeItemId& item, TreeItem_Fixture* fixture);
    void FillBelow(const wxTreeItemId& item) const;

    /// DeleteAllItems without the toolkit's notice per deleted item, which nothing here
    /// listens for: a big library's 220,000 of them took a quarter of a reload.
    void DeleteAllItemsQuietly();

    FixtureLibraryTreeItem* m_Copied = nullptr;
    FixtureLibraryTreeItem* m_Shown = nullptr;
    bool m_Modified = false;
    size_t m_PendingCount = 0;
    /// The kept lines of the waiting fixtures, many to a block: a block never grows nor
    /// moves, so the fixtures' pointers into it stay valid until no fixture waits any more.
    std::deque<std::wstring> m_KeptLines;
    std::wstring m_Collecting;
    /// Reads the kept lines of one fixture after another, its room kept between them.
    std::unique_ptr<tsConfigFile> m_KeptReader;
    /// The files the library was read from; none for a new library.
    std::unique_ptr<tsLibraryLayout> m_Layout;
};
