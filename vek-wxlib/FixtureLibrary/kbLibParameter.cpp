#include "FixtureLibrary/kbLibParameter.h"

#include <algorithm>
#include <cstdlib>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbLibFixture.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibParameter, kbObject);

kbLibParameter::kbLibParameter(tsConfigFile& file, kbLibFixture* fixture)
    : m_name(file.GetString(0)), m_fixture(fixture)
{
    if (file.GetCount() > 1)
    {
        ReadFlags(file.GetString(1));
    }
    if (m_fixture != nullptr && m_fixture->m_hasMatrix)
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
    m_name = other.m_name;
    m_index = other.m_index;
    m_positionInPart = other.m_positionInPart;
    m_part = other.m_part;
    m_highlight = other.m_highlight;
    m_default = other.m_default;
    m_secondDefault = other.m_secondDefault;
    m_fine = other.m_fine;
    m_break = other.m_break;
    m_skip = other.m_skip;
    m_htp = other.m_htp;
    m_snap = other.m_snap;
    m_testSolo = other.m_testSolo;
    m_limit = other.m_limit;
    m_cellColumn = other.m_cellColumn;
    m_cellRow = other.m_cellRow;
    m_cellX = other.m_cellX;
    m_cellY = other.m_cellY;
    m_cellNumber = other.m_cellNumber;
    m_inMatrix = other.m_inMatrix;
    m_fixture = other.m_fixture;
    m_ranges.clear();
    for (const auto& range : other.m_ranges)
    {
        auto copy = std::make_unique<kbLibParameterRange>();
        copy->CopyFrom(*range);
        copy->SetParameter(this);
        m_ranges.push_back(std::move(copy));
    }
}

void kbLibParameter::ReadFlags(const wxString& word)
{
    if (word == "fine")
    {
        m_fine = true;
    }
    else if (word == "break")
    {
        m_break = true;
    }
    else if (word == "skip")
    {
        m_skip = true;
    }
    else if (word == "htp")
    {
        m_htp = true;
    }
    else if (word == "snap")
    {
        m_snap = true;
    }
}

void kbLibParameter::AddRange(tsConfigFile& file)
{
    m_ranges.push_back(std::make_unique<kbLibParameterRange>(file, this));
}

void kbLibParameter::AddRange(std::unique_ptr<kbLibParameterRange> range)
{
    range->SetParameter(this);
    m_ranges.push_back(std::move(range));
}

wxArrayString kbLibParameter::GetRangeNames() const
{
    wxArrayString names;
    for (const auto& range : m_ranges)
    {
        names.Add(range->GetName());
    }
    return names;
}

int kbLibParameter::FindNearestRange(int value) const
{
    int best = -1;
    int bestDistance = 65535;
    for (size_t i = 0; i < m_ranges.size(); ++i)
    {
        const kbLibParameterRange& r = *m_ranges[i];
        if (value >= r.GetStart() && value <= r.GetEnd())
        {
            return static_cast<int>(i);
        }
        const int toStart = std::abs(value - r.GetStart());
        const int toEnd = std::abs(value - r.GetEnd());
        const int distance = std::min(toStart, toEnd);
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
    return i < 0 ? wxString() : m_ranges[static_cast<size_t>(i)]->GetName();
}

int kbLibParameter::GetRangeValue(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_ranges.size()))
    {
        return -1;
    }
    return m_ranges[static_cast<size_t>(position)]->GetValue();
}

void kbLibParameter::SetCellPosition(float x, float y, int number)
{
    m_cellX = x;
    m_cellY = y;
    m_cellNumber = number;
    m_inMatrix = true;
}

void kbLibParameter::PlaceInMatrix()
{
    kbLibFixture& f = *m_fixture;
    const wxString key = m_fine ? m_name + "$$Fine" : m_name;
    const int found = f.m_cellParameterNames.Index(key, true);
    if (found == wxNOT_FOUND)
    {
        if (f.m_cellColumn + f.m_cellRow != 0)
        {
            return; // not a name of the first cell: no cell
        }
        if (f.m_cellCounter == 0)
        {
            f.m_cells.emplace_back();
        }
        f.m_cellParameterNames.Add(key);
        NextCell();
    }
    else if (found == 0)
    {
        DetectCellLayout();
        f.m_cells.emplace_back();
        NextCell();
    }
    m_cellColumn = f.m_cellColumn;
    m_cellRow = f.m_cellRow;
    m_cellNumber = f.m_cellCounter;
    m_inMatrix = true;
    const float columns = static_cast<float>(std::max(f.m_columns, 1));
    const float rows = static_cast<float>(std::max(f.m_rows, 1));
    m_cellX = (static_cast<float>(m_cellColumn) + 0.5f) / columns;
    m_cellY = (static_cast<float>(m_cellRow) + 0.5f) / rows;
    // The fixture appends this parameter to the last cell list once it is shared.
}

void kbLibParameter::NextCell()
{
    kbLibFixture& f = *m_fixture;
    if (f.m_positionsGiven)
    {
        return;
    }
    if (f.m_cellCounter < static_cast<int>(f.m_cellParameterNames.size()))
    {
        ++f.m_cellCounter;
        return;
    }
    if (f.m_cellStepping != -1)
    {
        return;
    }
    if (f.m_direction == 0)
    {
        ++f.m_cellColumn;
        ++f.m_cellCounter;
        if (f.m_cellColumn >= f.m_columns)
        {
            f.m_cellColumn = 0;
            ++f.m_cellRow;
        }
    }
    else
    {
        ++f.m_cellRow;
        ++f.m_cellCounter;
        if (f.m_cellRow >= f.m_rows)
        {
            f.m_cellRow = 0;
            ++f.m_cellColumn;
        }
    }
}

void kbLibParameter::DetectCellLayout()
{
    kbLibFixture& f = *m_fixture;
    const wxArrayString& n = f.m_cellParameterNames;
    f.m_cellLayout = -1;
    if (n.size() == 1 && n[0] == "Intensity")
    {
        f.m_cellLayout = 0;
    }
    else if (n.size() == 3 && n[0] == "Red" && n[1] == "Green" && n[2] == "Blue")
    {
        f.m_cellLayout = 1;
    }
    else if (n.size() == 4 && n[0] == "Red" && n[1] == "Green" && n[2] == "Blue" && n[3] == "White")
    {
        f.m_cellLayout = 2;
    }
}
