#pragma once
// The modeless editor of one output port's softpatch (or Dual Custom offsets): one list row per
// output channel, working on the port's tables in place, so there is no OK or Cancel. The port
// opens it from its grid button and destroys it; it owns nothing of the port. User-interface
// thread only.
#include <array>
#include <vector>

#include <wx/string.h>

#include "Dialog/tsBaseDialog.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

class tsSoftpatchTables;
class tsUniverse;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxCloseEvent;
class wxComboBox;
class wxCommandEvent;
class wxListCtrl;
class wxMenu;
class wxSpinCtrl;
class wxUpdateUIEvent;
class wxWindow;

class tsSoftpatchDialog : public tsBaseDialog
{
public:
    enum Id
    {
        IdList = 6000,
        IdSelect = 6001,
        IdPrimary = 6002,
        IdSecondary = 6003,
        IdTertiary = 6004,
        IdMergeType = 6005,
        IdLoadTemplate = 6006,
        IdStoreTemplate = 6007,
        IdViewParameters = 6008,
        IdFlexMode = 6009,
        IdFlexUniverse = 6010,
        IdFlexChannel = 6011,
        // Select menu
        IdSelectAll = 6012,
        IdSelectClear = 6013,
        IdSelectInvert = 6014,
        IdSelectAdvanced = 6015,
        // Merge Type menus
        IdMergePrimary = 6016,
        IdMergeSecondary = 6017,
        IdMergeHtp = 6018,
        IdMergeLtp = 6019,
        IdMergeFlex = 6020,
        IdMergeTertiary = 6021,
        IdMergeHtpMax = 6022,
        IdMergeControl = 6023,
        IdMergeFade = 6024,
        // Select by Parameter: base + position of the word in its source's list
        IdParameterPrimary = 6025,
        IdParameterSecondary = 6537,
        IdParameterTertiary = 7049,
    };
    static constexpr int Channels = 512;

    tsSoftpatchDialog() = default;

    /// The editor of a port's storage layout with the fixtures of its universes, or nullptr
    /// for a layout without one; the ports' editor maker (installed at start-up).
    static wxDialog* MakeForPort(wxWindow* parent, const tsBasePortProperty::EditorStorage& storage);

    // Layout builders: each creates the window of a constructed dialog. The pointers are the
    // port's own storage and must outlive the window.
    tsSoftpatchDialog* CreateLayoutGeneration1(wxWindow* parent, const wxString& title,
                                               tsSoftpatchTables* tables);
    tsSoftpatchDialog* CreateLayoutGeneration2(wxWindow* parent, const wxString& title,
                                               tsSoftpatchTables* tables, int* flexMode,
                                               int* flexNumber, int* flexType, int* flexChannel);
    tsSoftpatchDialog* CreateLayoutGeneration3(wxWindow* parent, const wxString& title,
                                               tsSoftpatchTables* tables);
    tsSoftpatchDialog* CreateDualCustomLayout(wxWindow* parent, const wxString& title,
                                              int* primaryOffset, int* secondaryOffset,
                                              tsSoftpatchTables* tables);

    /// Collects the parameter names of the fixtures patched into the universe for source 0
    /// primary, 1 secondary or 2 tertiary; a null universe does nothing.
    void AddUniverseFixtures(const tsUniverse* universe, int source);
    /// Appends a name to a source channel's parameter text ("/" between names); the rows
    /// are not updated.
    void AddParameterName(int source, int channel, const wxString& name);
    void UpdateRow(int index);
    void UpdateAllRows();

    void SelectAll();
    void ClearSelection();
    void InvertSelection();
    std::vector<int> GetSelectedRows() const;
    /// The distinct first words of a source's parameter texts, in channel order.
    wxArrayString ParameterWords(int source) const;
    /// Adds the rows whose channel entry of the table (0-2) carries the word; fixed and
    /// none entries never match. Nothing in Dual Custom, which has no source tables.
    void SelectByParameter(const wxString& word, int table);
    /// The merge code a Merge Type command stores in this editor, -1 for other ids.
    int MergeCodeForCommand(int id) const;
    void SetMergeType(int code);
    /// Writes a run into the source table (0-2) of every selected row: fixed levels, or
    /// channels from value stepping by autoIncrement (0 down, 1 same, 2 up) every repeat
    /// rows, starting over after loop steps.
    void FillSelectedRows(int source, bool fixed, int value, int autoIncrement, int loop,
                          int repeat);
    /// The pop-up menus behind "Select" and "Merge Type"; the caller owns them.
    wxMenu* BuildSelectMenu() const;
    wxMenu* BuildMergeTypeMenu() const;

    void LoadTemplate();
    void StoreTemplate();
    /// ".stp" (this case only) reads as XML, anything else as CSV. False when the file
    /// could not be read (a CSV that does not open says so).
    bool LoadTemplateFile(const wxString& path);
    /// Writes the CSV template (generation 3 only) beside the old file and renames it
    /// over; false, with a message, when nothing was written.
    bool StoreTemplateFile(const wxString& path);
    void ReadCsvLine(const wxString& line);
    /// Sets the flex universe from a template's universe text (generation 2).
    void ReadFlexUniverse(const wxString& text);
    /// Shows the flex options in the flex controls (closing takes them back).
    void ShowFlexOptions();
    /// groups runs of count rows, gap rows apart, from channel first up to channel last.
    void SelectPattern(int count, int gap, int groups, int first, int last);
    /// The trimmed fields of a text; empty fields between separators stay.
    static wxArrayString SplitFields(const wxString& separator, const wxString& text);
    /// Text of a source entry: "-" none, "F(v)" a fixed level, else the channel number.
    static wxString EntryText(int entry);
    /// Merge-type text of a code in a layout, empty when the code has none.
    static wxString MergeTypeText(int code, int generation, bool dualCustom);

    wxListCtrl* GetList() const { return m_List; }
    wxString GetCellText(int row, int column) const;
    bool IsGeneration3() const { return m_Tertiary != nullptr; }

    // Handlers (public so tests can drive them without an event loop).
    void OnViewParameters(wxCommandEvent& event);
    void OnOffsetChanged(wxCommandEvent& event);
    void OnUpdateFlexControls(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);

    wxCheckBox* m_ViewParameters = nullptr;
    wxChoice* m_FlexModeChoice = nullptr;
    wxComboBox* m_FlexUniverseBox = nullptr;
    wxSpinCtrl* m_PrimaryOffsetSpin = nullptr;
    wxSpinCtrl* m_SecondaryOffsetSpin = nullptr;
    wxSpinCtrl* m_FlexChannelSpin = nullptr;

private:
    bool CreateFrame(wxWindow* parent, const wxString& title, int generation, bool dualCustom,
                     tsSoftpatchTables* tables);
    void CreateChannelList(wxBoxSizer* sizer, wxWindow* panel);
    wxBoxSizer* AddButtonRow(const std::initializer_list<std::pair<int, const char*>>& buttons);
    void AddTemplateRow(bool withTemplates);
    void FinishLayout();
    int MergeColumn() const { return IsGeneration3() ? 4 : 3; }
    void SetCell(int row, int column, const wxString& text);
    int* SourceTable(int source) const;
    /// Screen rectangle of a button of the editor, empty when there is none.
    wxRect ButtonScreenRect(int id) const;
    void RunChannelDialog(int source, int buttonId);
    void RunSelectDialog();

    wxListCtrl* m_List = nullptr;
    bool m_DualCustom = false;
    int m_Generation = 1;
    int* m_PrimaryOffset = nullptr;
    int* m_SecondaryOffset = nullptr;
    int* m_FlexMode = nullptr;
    int* m_FlexNumber = nullptr;
    int* m_FlexType = nullptr;
    int* m_FlexChannel = nullptr;
    int* m_Primary = nullptr;
    int* m_Secondary = nullptr;
    int* m_Tertiary = nullptr;
    int* m_Modes = nullptr;
    tsSoftpatchTables* m_Tables = nullptr;
    std::array<std::array<wxString, Channels>, 3> m_Names;
};
