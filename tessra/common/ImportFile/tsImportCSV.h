#pragma once
// The CSV patch import: a dialog that shows the patch file in a read-only grid and learns
// which columns hold which field, the separator and the rows to leave out, all kept in an
// adjustment file; and the import run that turns the rows into patched fixtures. The
// wizard uses it shown (to teach) or hidden (to run once). What the controls show lives in
// plain members; the window and its controls are made when first shown (or asked for), so a
// hidden run makes none. User-interface thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/weakref.h>

#include "Dialog/tsBaseDialog.h"
#include "ImportFile/tsAdjustmentFile.h"
#include "ImportFile/tsCsvTable.h"
#include "Object/kbPropertyNames.h"

class kbLibFixture;
class kbPool;
class tsUniverse;
class wxChoice;
class wxCommandEvent;
class wxGrid;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

/// What one import run did.
struct tsImportReport
{
    int made = 0;      ///< fixtures added to the show
    int skipped = 0;   ///< rows to import that gave no fixture
    int unpatched = 0; ///< fixtures made without a universe
    bool stopped = false; ///< cancelled or closed part-way: only the rows before were made
    /// Fixtures whose ID was taken, one text each (tsImportRun::RenumberedText).
    wxArrayString renumbered;
    /// Further lines for the end message: universes patched to another number, rows left out.
    wxArrayString notes;
};

class tsImportCSV : public tsBaseDialog
{
public:
    static constexpr int SeparatorId = 6000;
    static constexpr int FirstLearnId = 6001; ///< ID; the fields follow up to 6011
    static constexpr int ResetId = 6012;
    static constexpr int SkipFirstId = 6013;
    static constexpr int SkipLastId = 6014;

    static constexpr int SkipLimit = 100000; ///< the largest count the skip controls take

    tsImportCSV(wxWindow* parent, const wxString& patchPath, const wxString& adjustmentPath);
    ~tsImportCSV() override;

    /// Makes the window and its controls first.
    bool Show(bool show = true) override;
    int ShowModal() override;

    /// Reads the adjustment file into the dialog (a file of another kind is refused with a
    /// message and its path forgotten).
    void LoadAdjustmentFile(const wxString& path);
    /// Writes the adjustment file (asking for a path when there is none); the path written,
    /// or empty when nothing was written (cancelled or failed, the latter with a message).
    wxString SaveAdjustmentFile();
    /// Reads the patch file into the table and the grid with the current separator.
    void LoadCsvFile(const wxString& path);

    /// The import run: keys, pickers, aliases, the adjustment file, then the fixtures inside
    /// one update bracket of pool, the show's objects the fixtures join.
    tsImportReport RunImport(kbPool& pool);

    // Learning (the dialog's buttons call these).
    /// The field's columns become exactly the given ones (ascending grid columns).
    void Learn(tsCsvField field, const std::vector<int>& columns);
    void ResetColumns();
    /// Shades the skipped rows; counts larger than the grid change nothing.
    void ApplySkipRows(int first, int last);
    void SetSeparatorChoice(int item);
    void UpdateColumnLabels();

    // Row values (rows of the grid).
    wxString GetManufacturerText(int row) const;
    wxString GetTypeText(int row) const;
    wxString GetModeText(int row) const;
    wxString GetNameText(int row) const;
    wxString GetLocationText(int row) const;
    wxString GetInfoText(int row) const;
    /// Joined(field, row, trimmed) without a copy for a one-column field (when trimmed, one
    /// with no blanks at either end): the cell itself, else the text made in hold.
    const wxString& FieldText(tsCsvField field, int row, wxString& hold,
                              bool trimmed = false) const;
    wxString GetAddressText(int row) const;
    wxString GetUniverseKey(int row) const;
    wxString GetUniverseText(int row, bool retry) const;
    const wxString& GetIdText(int row) const;
    double GetCellNumber(tsCsvField field, int row) const;
    int GetFirstImportRow() const { return m_Adjust.skipFirst; }
    int GetEndImportRow() const;

    // The run's steps.
    wxArrayString CollectFixtureKeys();
    wxArrayString CollectUniverseKeys();
    kbLibFixture* FindLibraryFixture(int row, size_t* keyIndex = nullptr);
    /// The same for the row's manufacturer, type and mode texts, already read.
    kbLibFixture* FindLibraryFixture(const wxString& manufacturer, const wxString& type,
                                     const wxString& mode, size_t* keyIndex = nullptr);
    tsUniverse* FindUniverse(int row) const;

    const tsAdjustment& GetAdjustment() const { return m_Adjust; }
    const wxString& GetAdjustmentPath() const { return m_AdjustmentPath; }
    const tsCsvTable& GetTable() const { return m_Table; }
    /// The separator item chosen (wxNOT_FOUND for a separator of the file that is none of them).
    int GetSeparatorItem() const { return m_SeparatorItem; }
    /// The choice's item of a separator code, wxNOT_FOUND for none of them.
    static int SeparatorItemOf(int separator);
    /// What a field's status line says.
    wxString GetStatus(tsCsvField field) const;
    /// The controls, made now when they were not yet.
    wxGrid* GetGrid();
    wxChoice* GetSeparatorChoice();
    wxStaticText* GetStatusText(tsCsvField field);
    wxSpinCtrl* GetSkipControl(bool last);
    bool HasControls() const { return m_Grid != nullptr; }

    /// The status text of a field without a learnt column.
    static wxString UnknownStatus(tsCsvField field);
    /// The save dialog's question; tests answer it. Empty: cancelled.
    using PathAsker = std::function<wxString(wxWindow* parent)>;
    static void SetSavePathAsker(PathAsker asker);
    /// The save question of every import's adjustment file ("adjust.adj" offered).
    static wxString AskAdjustmentSavePath(wxWindow* parent);
    /// Writes adjustment of kind to path, asking for a path first when it is empty; a failed
    /// write says so. The path written, or empty when nothing was.
    static wxString SaveAdjustment(wxWindow* parent, wxString& path, const tsAdjustment& adjustment,
                                   tsImportKind kind);

private:
    void OnSeparator(wxCommandEvent& event);
    void OnLearn(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnSkipChanged(wxSpinEvent& event);
    void OnSkipEnter(wxCommandEvent& event);
    /// The window and its controls, filled from the members; once.
    void MakeControls();
    /// The lines that left a quote open, in a "Warning" box once the grid shows them.
    void ShowOpenQuotes();
    void FillGrid();
    void ShadeRows(int from, int to, bool shaded);
    void UpdateStatusText(tsCsvField field);
    /// The skip counts the controls show, into the members.
    void ReadSkipControls();
    /// The parent of the questions asked: this dialog once it has a window.
    wxWindow* QuestionParent();
    const std::vector<int>& Columns(tsCsvField field) const
    {
        return m_Adjust.columns[static_cast<size_t>(field)];
    }
    /// The joined cells of the field; trimmed and empty past the grid when asked.
    wxString Joined(tsCsvField field, int row, bool trimmedText) const;
    bool IsCombinedUniverseColumn() const;
    /// A combined cell that holds an absolute channel: its universe and address.
    bool AbsoluteChannel(int row, long& universe, long& address) const;

    wxWeakRef<wxWindow> m_Parent;
    wxString m_PatchPath;
    wxString m_AdjustmentPath;
    tsAdjustment m_Adjust;
    tsCsvTable m_Table;
    bool m_RefusalShown = false;
    bool m_OpenQuotesShown = false;

    wxChoice* m_SeparatorChoice = nullptr;
    wxGrid* m_Grid = nullptr;
    std::array<wxStaticText*, kCsvFieldCount> m_Status{};
    wxSpinCtrl* m_SkipFirst = nullptr;
    wxSpinCtrl* m_SkipLast = nullptr;
    /// What the separator choice and the skip controls show; the skip counts may be ones
    /// the grid refused (kept in the file, not applied).
    int m_SeparatorItem = wxNOT_FOUND;
    int m_SkipFirstShown = 0;
    int m_SkipLastShown = 0;
    /// The skip counts applied: the rows shaded.
    int m_ShadedFirst = 0;
    int m_ShadedLast = 0;

    // The run's lists, with an index of each key list (first entry of a key).
    wxArrayString m_FixtureKeys;
    wxArrayString m_FixtureTargets;
    std::unordered_map<std::wstring, size_t> m_FixtureIndex;
    wxArrayString m_UniverseKeys;
    wxArrayString m_UniverseTargets;
    /// Searched by view: every row's universe text is looked up.
    std::unordered_map<std::wstring, size_t, kbTextViewHash, std::equal_to<>> m_UniverseIndex;
    /// The library's answer for each manufacturer, fixture and mode asked in this run.
    std::unordered_map<std::wstring, kbLibFixture*> m_LibraryAnswers;
    /// Per row to import, what collecting the keys found: the key's index (SIZE_MAX for a
    /// type the library names itself, or none), and that type's library fixture.
    struct RowType
    {
        size_t key = SIZE_MAX;
        kbLibFixture* named = nullptr;
    };
    std::vector<RowType> m_RowTypes;

    wxDECLARE_EVENT_TABLE();
};
