/*
 * Reads one DMX channel and, in a matrix fixture, assigns it a cell while reading. The position of
 * the current cell is a cursor kept in the fixture, so parameters have to be constructed in file
 * order: each one continues where the last stopped. Names met in the first cell become the
 * pattern, and a repeat of the pattern's first name opens the next cell. The value ranges play no
 * part in this; they serve lookups from a channel value to a name or back.
 */
#include "FixtureLibrary/kbLibParameter.h"

#include <algorithm>
#include <cstdlib>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbLibFixture.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibParameter, kbObject);

kbLibParameter::kbLibParameter(tsConfigFile& file, kbLibFixture* fixture)
    : m_Name(file.GetString(0)), m_Fixture(fixture)
{
    if (file.GetCount() > 1)
    {
        ReadFlags(file.GetString(1));
    }
    // Must follow the flags, because the fine flag is part of the key by which the cell is found.
    if (m_Fixture != nullptr && m_Fixture->m_HasMatrix)
    {
        PlaceInMatrix();
    }
}

void kbLibParameter::CopyFrom(const kbLibParameter& other)
{
    if (&other == this)
    {
        return;
    }
    m_Name = other.m_Name;
    m_Index = other.m_Index;
    m_PositionInPart = other.m_PositionInPart;
    m_Part = other.m_Part;
    m_Highlight = other.m_Highlight;
    m_Default = other.m_Default;
    m_SecondDefault = other.m_SecondDefault;
    m_Fine = other.m_Fine;
    m_Break = other.m_Break;
    m_Skip = other.m_Skip;
    m_Htp = other.m_Htp;
    m_Snap = other.m_Snap;
    m_TestSolo = other.m_TestSolo;
    m_HasControl = other.m_HasControl;
    m_ShowAll = false;
    m_Limit = other.m_Limit;
    m_CellColumn = other.m_CellColumn;
    m_CellRow = other.m_CellRow;
    m_CellX = other.m_CellX;
    m_CellY = other.m_CellY;
    m_CellNumber = other.m_CellNumber;
    m_InMatrix = other.m_InMatrix;
    m_Fixture = other.m_Fixture;
    m_Ranges.clear();
    for (const auto& range : other.m_Ranges)
    {
        auto copy = std::make_unique<kbLibParameterRange>();
        copy->CopyFrom(*range);
        // The range copy still refers to the source parameter until this line.
        copy->SetParameter(this);
        m_Ranges.push_back(std::move(copy));
    }
}

void kbLibParameter::ReadFlags(const wxString& word)
{
    // One word sets one flag; words are compared with case, and an unknown one changes nothing.
    if (word == "fine")
    {
        m_Fine = true;
    }
    else if (word == "break")
    {
        m_Break = true;
    }
    else if (word == "skip")
    {
        m_Skip = true;
    }
    else if (word == "htp")
    {
        m_Htp = true;
    }
    else if (word == "snap")
    {
        m_Snap = true;
    }
}

void kbLibParameter::AddRange(tsConfigFile& file)
{
    m_Ranges.push_back(std::make_unique<kbLibParameterRange>(file, this));
}

void kbLibParameter::AddRange(std::unique_ptr<kbLibParameterRange> range)
{
    range->SetParameter(this);
    m_Ranges.push_back(std::move(range));
}

wxArrayString kbLibParameter::GetRangeNames() const
{
    wxArrayString names;
    for (const auto& range : m_Ranges)
    {
        names.Add(range->GetName());
    }
    return names;
}

int kbLibParameter::FindNearestRange(int value) const
{
    int best = -1;
    int bestDistance = 65535;
    for (size_t i = 0; i < m_Ranges.size(); ++i)
    {
        const kbLibParameterRange& r = *m_Ranges[i];
        if (value >= r.GetStart() && value <= r.GetEnd())
        {
            return static_cast<int>(i);
        }
        const int toStart = std::abs(value - r.GetStart());
        const int toEnd = std::abs(value - r.GetEnd());
        const int distance = std::min(toStart, toEnd);
        // The strict comparison lets the earlier range win a tie. With ranges 0-10 and 20-30,
        // value 15 is 5 away from both and gives index 0.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

wxString kbLibParameter::GetRangeNameAt(int value) const
{
    const int i = FindNearestRange(value);
    return i < 0 ? wxString() : m_Ranges[static_cast<size_t>(i)]->GetName();
}

int kbLibParameter::GetRangeValue(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_Ranges.size()))
    {
        return -1;
    }
    return m_Ranges[static_cast<size_t>(position)]->GetValue();
}

// Column and row stay as they were; only the centre and number are replaced.
void kbLibParameter::SetCellPosition(float x, float y, int number)
{
    m_CellX = x;
    m_CellY = y;
    m_CellNumber = number;
    m_InMatrix = true;
}

void kbLibParameter::PlaceInMatrix()
{
    kbLibFixture& f = *m_Fixture;
    // The suffix keeps a fine channel apart from its coarse partner of the same name, which would
    // otherwise look like a repeat and could open a new cell.
    const wxString key = m_Fine ? m_Name + "$$Fine" : m_Name;
    const int found = f.m_CellParameterNames.Index(key, true);
    if (found == wxNOT_FOUND)
    {
        if (f.m_CellColumn + f.m_CellRow != 0)
        {
            return; // not a name of the first cell: no cell
        }
        if (f.m_CellCounter == 0)
        {
            f.m_Cells.emplace_back();
        }
        f.m_CellParameterNames.Add(key);
        NextCell();
    }
    else if (found == 0)
    {
        // The pattern is complete only when its first name comes round again, so the layout is
        // worked out here. A matrix with a single cell never gets this far.
        DetectCellLayout();
        f.m_Cells.emplace_back();
        NextCell();
    }
    // Later names of the pattern arrive here without moving the cursor and so share the cell
    // opened by its first name.
    m_CellColumn = f.m_CellColumn;
    m_CellRow = f.m_CellRow;
    m_CellNumber = f.m_CellCounter;
    m_InMatrix = true;
    // At least 1, so a matrix without dimensions does not divide by zero. The centre is a fraction
    // of the whole: column 1 of 2 gives (1 + 0.5) / 2 = 0.75.
    const float columns = static_cast<float>(std::max(f.m_Columns, 1));
    const float rows = static_cast<float>(std::max(f.m_Rows, 1));
    m_CellX = (static_cast<float>(m_CellColumn) + 0.5f) / columns;
    m_CellY = (static_cast<float>(m_CellRow) + 0.5f) / rows;
    // The fixture appends this parameter to the last cell list once it is shared.
}

void kbLibParameter::NextCell()
{
    kbLibFixture& f = *m_Fixture;
    if (f.m_PositionsGiven)
    {
        return;
    }
    // While the first cell is being learned the counter only keeps up with the number of names.
    // Red, Green and Blue take it from 0 to 3 with the cursor still at column 0, row 0; the second
    // Red finds 3 names, falls through and can move on.
    if (f.m_CellCounter < static_cast<int>(f.m_CellParameterNames.size()))
    {
        ++f.m_CellCounter;
        return;
    }
    if (f.m_CellStepping != -1)
    {
        return;
    }
    if (f.m_Direction == 0)
    {
        ++f.m_CellColumn;
        ++f.m_CellCounter;
        // With 2 columns the cells run (0,0), (1,0), (0,1) as column and row; the other direction
        // fills a column first.
        if (f.m_CellColumn >= f.m_Columns)
        {
            f.m_CellColumn = 0;
            ++f.m_CellRow;
        }
    }
    else
    {
        ++f.m_CellRow;
        ++f.m_CellCounter;
        if (f.m_CellRow >= f.m_Rows)
        {
            f.m_CellRow = 0;
            ++f.m_CellColumn;
        }
    }
}

void kbLibParameter::DetectCellLayout()
{
    kbLibFixture& f = *m_Fixture;
    const wxArrayString& n = f.m_CellParameterNames;
    f.m_CellLayout = -1;
    // Number, order and spelling must all match. A fine channel in the pattern adds a key of its
    // own, so such a cell stays at -1.
    if (n.size() == 1 && n[0] == "Intensity")
    {
        f.m_CellLayout = 0;
    }
    else if (n.size() == 3 && n[0] == "Red" && n[1] == "Green" && n[2] == "Blue")
    {
        f.m_CellLayout = 1;
    }
    else if (n.size() == 4 && n[0] == "Red" && n[1] == "Green" && n[2] == "Blue" && n[3] == "White")
    {
        f.m_CellLayout = 2;
    }
}
