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
    void ClearRanges() { m_ranges.clear(); }
    const kbParameterRangeList& GetRanges() const { return m_ranges; }
    wxArrayString GetRangeNames() const;
    /// The range holding the value, else the nearest one; -1 without ranges.
    int FindNearestRange(int value) const;
    wxString GetRangeNameAt(int value) const;
    /// The chosen value of the range at a position, -1 beyond the end.
    int GetRangeValue(int position) const;

    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    int GetPositionInPart() const { return m_positionInPart; }
    void SetPositionInPart(int position) { m_positionInPart = position; }
    int GetPart() const { return m_part; }
    void SetPart(int part) { m_part = part; }
    int GetHighlight() const { return m_highlight; } ///< -1 none
    void SetHighlight(int value) { m_highlight = value; }
    int GetDefault() const { return m_default; }
    /// Sets the default and the second default together, as a "default" line does.
    void SetDefault(int value) { m_default = m_secondDefault = value; }
    int GetSecondDefault() const { return m_secondDefault; }
    void SetSecondDefault(int value) { m_secondDefault = value; }
    bool IsFine() const { return m_fine; }
    void SetFine(bool on) { m_fine = on; }
    bool IsBreak() const { return m_break; }
    void SetBreak(bool on) { m_break = on; }
    bool IsSkip() const { return m_skip; }
    void SetSkip(bool on) { m_skip = on; }
    bool IsHtp() const { return m_htp; }
    bool IsSnap() const { return m_snap; }
    /// Set at run time by the test page: the parameter test stays on this parameter.
    bool IsTestSolo() const { return m_testSolo; }
    void SetTestSolo(bool on) { m_testSolo = on; }
    int GetLimit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; }

    int GetCellColumn() const { return m_cellColumn; }
    int GetCellRow() const { return m_cellRow; }
    float GetCellX() const { return m_cellX; }
    float GetCellY() const { return m_cellY; }
    int GetCellNumber() const { return m_cellNumber; }
    bool IsInMatrix() const { return m_inMatrix; }
    /// A "matrixpos" line: the cell's centre given directly.
    void SetCellPosition(float x, float y, int number);

    kbLibFixture* GetFixture() const { return m_fixture; }
    void SetFixture(kbLibFixture* fixture) { m_fixture = fixture; }

private:
    void PlaceInMatrix();
    void NextCell();
    void DetectCellLayout();

    wxString m_name;
    int m_index = 0;
    int m_positionInPart = 0;
    int m_part = 0;
    int m_highlight = -1;
    int m_default = 0;
    int m_secondDefault = 0;
    bool m_fine = false;
    bool m_break = false;
    bool m_skip = false;
    bool m_htp = false;
    bool m_snap = false;
    bool m_testSolo = false;
    int m_limit = 255;
    int m_cellColumn = 0;
    int m_cellRow = 0;
    float m_cellX = 0.0f;
    float m_cellY = 0.0f;
    int m_cellNumber = 0;
    bool m_inMatrix = false;
    kbLibFixture* m_fixture = nullptr;
    kbParameterRangeList m_ranges;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibParameter);
};

using kbParameterList = std::vector<std::shared_ptr<kbLibParameter>>;
using kbParameterListList = std::vector<kbParameterList>;
