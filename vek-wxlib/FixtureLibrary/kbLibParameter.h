#pragma once
// One DMX channel of a library fixture: its name, defaults, flags, value ranges and, for
// matrix fixtures, its cell. Owned by its fixture's parameter list through shared
// pointers, so the fixture objects of a show that use a parameter keep it alive when the
// library refreshes the fixture. Points back to its fixture (not owned). UI thread.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "FixtureLibrary/kbLibParameterRange.h"
#include "Object/kbObject.h"

class tsConfigFile;
class kbLibFixture;

class kbLibParameter : public kbObject
{
public:
    kbLibParameter() = default;
    /// Reads a "parameter" line (name, optional flag word) and takes its matrix cell.
    kbLibParameter(tsConfigFile& file, kbLibFixture* fixture);

    /// Every field including the owner; the ranges are new copies owned by this one.
    void CopyFrom(const kbLibParameter& other);
    /// Sets the flag named by one library word: fine, break, skip, htp or snap.
    void ReadFlags(const wxString& word);

    void AddRange(tsConfigFile& file);
    void AddRange(std::unique_ptr<kbLibParameterRange> range);
    void ClearRanges() { m_Ranges.clear(); }
    const kbParameterRangeList& GetRanges() const { return m_Ranges; }
    wxArrayString GetRangeNames() const;
    /// The range holding the value, else the nearest one; -1 without ranges.
    int FindNearestRange(int value) const;
    wxString GetRangeNameAt(int value) const;
    /// The chosen value of the range at a position, -1 beyond the end.
    int GetRangeValue(int position) const;

    const wxString& GetName() const { return m_Name; }
    void SetName(const wxString& name) { m_Name = name; }
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }
    int GetPositionInPart() const { return m_PositionInPart; }
    void SetPositionInPart(int position) { m_PositionInPart = position; }
    int GetPart() const { return m_Part; }
    void SetPart(int part) { m_Part = part; }
    int GetHighlight() const { return m_Highlight; } ///< -1 none
    void SetHighlight(int value) { m_Highlight = value; }
    int GetDefault() const { return m_Default; }
    /// Sets the default and the second default together, as a "default" line does.
    void SetDefault(int value) { m_Default = m_SecondDefault = value; }
    int GetSecondDefault() const { return m_SecondDefault; }
    void SetSecondDefault(int value) { m_SecondDefault = value; }
    bool IsFine() const { return m_Fine; }
    void SetFine(bool on) { m_Fine = on; }
    bool IsBreak() const { return m_Break; }
    void SetBreak(bool on) { m_Break = on; }
    bool IsSkip() const { return m_Skip; }
    void SetSkip(bool on) { m_Skip = on; }
    bool IsHtp() const { return m_Htp; }
    bool IsSnap() const { return m_Snap; }
    /// Set at run time by the test page: the parameter test stays on this parameter.
    bool IsTestSolo() const { return m_TestSolo; }
    void SetTestSolo(bool on) { m_TestSolo = on; }
    /// Set while a control of the fixture control panel stands for this parameter.
    bool HasControl() const { return m_HasControl; }
    void SetHasControl(bool on) { m_HasControl = on; }
    /// The open state of a grouped control, kept here so that it outlives the panel's
    /// rebuilds; a copy starts closed.
    bool IsShowAll() const { return m_ShowAll; }
    void SetShowAll(bool on) { m_ShowAll = on; }
    int GetLimit() const { return m_Limit; }
    void SetLimit(int limit) { m_Limit = limit; }

    int GetCellColumn() const { return m_CellColumn; }
    int GetCellRow() const { return m_CellRow; }
    float GetCellX() const { return m_CellX; }
    float GetCellY() const { return m_CellY; }
    int GetCellNumber() const { return m_CellNumber; }
    bool IsInMatrix() const { return m_InMatrix; }
    /// A "matrixpos" line: the cell's centre given directly.
    void SetCellPosition(float x, float y, int number);

    kbLibFixture* GetFixture() const { return m_Fixture; }
    void SetFixture(kbLibFixture* fixture) { m_Fixture = fixture; }

private:
    void PlaceInMatrix();
    void NextCell();
    void DetectCellLayout();

    wxString m_Name;
    int m_Index = 0;
    int m_PositionInPart = 0;
    int m_Part = 0;
    int m_Highlight = -1;
    int m_Default = 0;
    int m_SecondDefault = 0;
    bool m_Fine = false;
    bool m_Break = false;
    bool m_Skip = false;
    bool m_Htp = false;
    bool m_Snap = false;
    bool m_TestSolo = false;
    bool m_HasControl = false;
    bool m_ShowAll = false;
    int m_Limit = 255;
    int m_CellColumn = 0;
    int m_CellRow = 0;
    float m_CellX = 0.0f;
    float m_CellY = 0.0f;
    int m_CellNumber = 0;
    bool m_InMatrix = false;
    kbLibFixture* m_Fixture = nullptr;
    kbParameterRangeList m_Ranges;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibParameter);
};

using kbParameterList = std::vector<std::shared_ptr<kbLibParameter>>;
using kbParameterListList = std::vector<kbParameterList>;
