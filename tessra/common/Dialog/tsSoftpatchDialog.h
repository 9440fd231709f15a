#pragma once
// The modeless editor of one output port's softpatch (or Dual Custom offsets): one list row per
// output channel, working on the port's tables in place, so there is no OK or Cancel. The port
// opens it from its grid button and destroys it; it owns nothing of the port. User-interface
// thread only.
#include <array>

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
    void UpdateRow(int index);
    void UpdateAllRows();

    void ClearSelection();
    void InvertSelection();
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
    std::array<std::array<wxString, Channels>, 3> m_Names;
};
