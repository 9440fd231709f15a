#pragma once
// The data of one node of the editor's library tree, one class per kind. The kinds form one
// family that every reader and writer of the tree switches over, so they share this header.
// Each kind shows its page in the property grid, takes edited values back, computes its tree
// label and copies itself with its subtree. User-interface thread only.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "Editor/tsFixtureBodyLines.h"
#include "Editor/tsLibraryLayout.h"

class tsConfigFile;
class tsFixtureLibraryTree;
class wxPropertyGrid;

class FixtureLibraryTreeItem : public wxTreeItemData
{
public:
    static constexpr int KindNone = 0;
    static constexpr int KindManufacturer = 1;
    static constexpr int KindFixture = 2;
    static constexpr int KindParameterGroup = 3;
    static constexpr int KindParameter = 4;
    static constexpr int KindRange = 5;
    static constexpr int KindMacroGroup = 6;
    static constexpr int KindMacro = 7;
    static constexpr int KindStep = 8;

    FixtureLibraryTreeItem(tsFixtureLibraryTree* tree, const wxString& name);
    ~FixtureLibraryTreeItem() override;

    virtual void ShowProperties(wxPropertyGrid* grid);
    virtual void ApplyProperties(wxPropertyGrid* grid);
    /// Attaches this kind's copy of source's data to newItem and copies source's subtree
    /// under it. The caller has inserted newItem.
    virtual void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source);
    virtual wxString GetDisplayText();
    virtual int GetTypeId() const { return KindNone; }

    wxString Name;
    tsFixtureLibraryTree* Tree = nullptr;
    bool BuiltIn = false;
    /// Lines of the library this editor does not model, read after this item; written back
    /// after it.
    wxArrayString ExtraLines;

protected:
    /// Copies the children of source under newItem, each by its own kind.
    void CloneChildren(const wxTreeItemId& newItem, const wxTreeItemId& source);
    void AttachCopy(FixtureLibraryTreeItem* copy, const wxTreeItemId& newItem,
                    const wxTreeItemId& source);
};

class TreeItem_Manufacturer : public FixtureLibraryTreeItem
{
public:
    TreeItem_Manufacturer(tsFixtureLibraryTree* tree, const wxString& name, bool builtIn,
                          bool includeInExport);
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindManufacturer; }
    void ToggleIncludeInExport(wxPropertyGrid* grid);

    bool IncludeInExport = true;
    /// Where it was read (a place of the library's layout; -1: new, written to a file of its
    /// own) and its line with what followed it up to its first fixture, written as they are
    /// while its name is the one read.
    int Slot = -1;
    tsLibrarySpan Head;
    wxString ReadName;
};

class TreeItem_Fixture : public FixtureLibraryTreeItem
{
public:
    TreeItem_Fixture(tsFixtureLibraryTree* tree, const wxString& type, const wxString& mode,
                     bool includeInExport);
    ~TreeItem_Fixture() override;
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindFixture; }
    void ToggleIncludeInExport(wxPropertyGrid* grid);
    void RebuildName();

    wxString Type;
    wxString Mode;
    wxColour DefaultColour{150, 150, 150};
    bool IncludeInExport = true;
    /// The read lines of its groups and their items while those are not in the tree yet
    /// (tsFixtureLibraryTree::FillItem makes them).
    tsFixtureBodyLines Pending;

    /// Its lines as read, written as they are while it holds what was read from them: its
    /// own fields as read, and its groups as they were when first made (BodyPrint, their
    /// lines as the writer gives them).
    tsLibrarySpan Source;
    int ReadSlot = -1;
    wxString ReadType;
    wxString ReadMode;
    wxColour ReadColour;
    std::wstring BodyPrint;
    bool BodyPrinted = false;
    /// Copies where and as what it was read.
    void CopySource(const TreeItem_Fixture& from);
};

class TreeItem_ParameterGroup : public FixtureLibraryTreeItem
{
public:
    explicit TreeItem_ParameterGroup(tsFixtureLibraryTree* tree);
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindParameterGroup; }
};

class TreeItem_Parameter : public FixtureLibraryTreeItem
{
public:
    static constexpr int FlagSnap = 1;
    static constexpr int FlagHtp = 2;
    static constexpr int FlagBreak = 4;
    static constexpr int FlagFine = 8;
    static constexpr int FlagSkip = 16;

    TreeItem_Parameter(tsFixtureLibraryTree* tree, const wxString& type);
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    wxString GetDisplayText() override;
    /// The label at that channel (0: none), also kept as Name.
    const wxString& LabelForChannel(int channel);
    int GetTypeId() const override { return KindParameter; }
    /// Sets the label of item and of every following sibling from its data.
    static void RefreshLabels(tsFixtureLibraryTree* tree, wxTreeItemId item);

    bool HasMatrixFields(int h, int v, int start, int direction) const;

    wxString Type;
    std::int32_t Default = -1;
    std::int32_t Highlight = -1;
    std::int32_t Backlight = -1;
    std::int32_t Limit = -1;
    int Flags = 0;
    bool IsStartOfMatrix = false;
    std::int32_t HorizontalCells = 1;
    std::int32_t VerticalCells = 1;
    int StartPoint = 0;
    int Direction = 0;
    /// The matrix line as read, written back while the matrix fields are still those read
    /// from it (it may hold more than the editor models).
    wxString MatrixLine;
    std::int32_t MatrixLineFields[4] = {0, 0, 0, 0};
};

class TreeItem_Range : public FixtureLibraryTreeItem
{
public:
    static constexpr int FlagNoAuto = 1;
    static constexpr int FlagCentre = 2;

    TreeItem_Range(tsFixtureLibraryTree* tree, const wxString& name);
    /// From a tokenized "range" line.
    TreeItem_Range(tsFixtureLibraryTree* tree, const tsConfigFile& file);
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindRange; }

    std::int32_t Start = -1;
    std::int32_t End = -1;
    int Flags = 0;
};

class TreeItem_MacroGroup : public FixtureLibraryTreeItem
{
public:
    explicit TreeItem_MacroGroup(tsFixtureLibraryTree* tree);
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindMacroGroup; }
};

class TreeItem_Macro : public FixtureLibraryTreeItem
{
public:
    TreeItem_Macro(tsFixtureLibraryTree* tree, const wxString& name);
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    int GetTypeId() const override { return KindMacro; }
};

class TreeItem_Step : public FixtureLibraryTreeItem
{
public:
    static constexpr int ActionNone = 0;
    static constexpr int ActionSet = 1;
    static constexpr int ActionRelease = 2;
    static constexpr int ActionDelay = 3;

    TreeItem_Step(tsFixtureLibraryTree* tree, const wxString& name);
    /// From a tokenized "step" line.
    TreeItem_Step(tsFixtureLibraryTree* tree, const tsConfigFile& file);
    void ShowProperties(wxPropertyGrid* grid) override;
    void ApplyProperties(wxPropertyGrid* grid) override;
    void CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source) override;
    wxString GetDisplayText() override;
    int GetTypeId() const override { return KindStep; }
    /// The line as read while action, parameter and value are still those read from it:
    /// steps of the main program (loop, set to highlight, fades) the editor cannot model.
    bool KeepsReadLine() const;

    int Action = ActionSet;
    wxString Parameter = L"-";
    std::uint32_t Value = 0;
    wxString ReadLine;
    int ReadAction = ActionNone;
    wxString ReadParameter;
    std::uint32_t ReadValue = 0;
};

/// The parameter names offered on the parameter and step pages, built once.
const wxArrayString& ParameterTypeChoices();
/// The macro names offered on the macro page, built once.
const wxArrayString& MacroActionChoices();
