/*
 * Keeps a plan view's settings and converts them to and from a tsTabInfo. Menu commands go through
 * FlagOfCommand to a bit of m_Flags, and typed or stored grid sizes pass the one check in
 * SetGridSize. ApplyTabInfo filters what it reads, so bad stored numbers do not reach the view.
 * The preset methods share IsPresetFree as their bounds check.
 */
#include "Canvas/tsPlanViewState.h"

#include <cmath>

#include "TabPanel/tsTabInfo.h"

tsPlanViewState::tsPlanViewState(float gridSize)
{
    if (!SetGridSize(gridSize))
    {
        m_GridSize = DefaultGridSize;
    }
}

void tsPlanViewState::Set(Flag flag, bool on)
{
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~static_cast<std::uint32_t>(flag));
}

// Command ids do not follow the bit order (6001 is bit 2, 6002 is bit 1), so each is mapped by
// name instead of by a shift.
std::optional<tsPlanViewState::Flag> tsPlanViewState::FlagOfCommand(int id)
{
    switch (id)
    {
    case CmdGrid:
        return FlagGrid;
    case CmdSnap:
        return FlagSnap;
    case CmdDragLock:
        return FlagDragLock;
    case CmdMousePosition:
        return FlagMousePosition;
    case CmdConnections:
        return FlagConnections;
    case CmdDetails:
        return FlagDetails;
    case CmdMatrixPixels:
        return FlagMatrixPixels;
    case CmdDisableSelectDrawObjects:
        return FlagDisableSelectDrawObjects;
    case CmdShowDrawObjects:
        return FlagDrawObjects;
    default:
        return std::nullopt;
    }
}

bool tsPlanViewState::ToggleCommand(int id)
{
    const auto flag = FlagOfCommand(id);
    if (!flag)
    {
        return false;
    }
    Set(*flag, !Has(*flag));
    return true;
}

bool tsPlanViewState::SetGridSize(float size)
{
    // The finite test is needed for NaN, which the comparison with zero would let through.
    if (!std::isfinite(size) || size <= 0.0F)
    {
        return false;
    }
    m_GridSize = size;
    return true;
}

wxString tsPlanViewState::GridSizeText() const
{
    return wxString::FromCDouble(m_GridSize, 2);
}

bool tsPlanViewState::ApplyGridSizeText(const wxString& text)
{
    double value = 0.0;
    // Reads the C locale form that GridSizeText writes, with a decimal point whatever the user's
    // locale is.
    if (!text.Strip(wxString::both).ToCDouble(&value))
    {
        return false;
    }
    return SetGridSize(static_cast<float>(value));
}

void tsPlanViewState::ApplyTabInfo(const tsTabInfo& info)
{
    // A refused size is ignored here, so the present grid size stays.
    SetGridSize(info.m_GridSize);
    if (std::isfinite(info.m_Zoom) && info.m_Zoom > 0.0F)
    {
        m_Zoom = info.m_Zoom;
    }
    // Unlike zoom and grid size, a centre coordinate that is not finite falls back to 0 and not to
    // the present value.
    m_CentreX = std::isfinite(info.m_PositionX) ? info.m_PositionX : 0.0;
    m_CentreY = std::isfinite(info.m_PositionY) ? info.m_PositionY : 0.0;
    // 0x1FF keeps the nine defined flags, bits 0 to 8, and drops other stored bits.
    m_Flags = static_cast<std::uint32_t>(info.m_ViewOptions) & 0x1FF;
    for (std::size_t k = 0; k < m_Presets.size(); ++k)
    {
        // A free preset in the tab description does not erase one already held here.
        if (!info.m_Presets[k].IsFree())
        {
            m_Presets[k] = info.m_Presets[k];
        }
    }
}

void tsPlanViewState::FillTabInfo(tsTabInfo& info) const
{
    info.m_PositionX = m_CentreX;
    info.m_PositionY = m_CentreY;
    info.m_Zoom = m_Zoom;
    info.m_GridSize = m_GridSize;
    info.m_ViewOptions = static_cast<std::int32_t>(m_Flags);
    for (std::size_t k = 0; k < m_Presets.size(); ++k)
    {
        // For a free preset just the name is cleared; the other fields of that entry in info keep
        // their old content.
        info.m_Presets[k].m_Name.clear();
        if (!m_Presets[k].IsFree())
        {
            info.m_Presets[k] = m_Presets[k];
        }
    }
}

bool tsPlanViewState::IsPresetFree(int index) const
{
    // An index out of range counts as free, which lets PresetLabel and PresetOfCommand index the
    // array once this returns false.
    return index < 0 || index >= tsViewPreset::Count ||
           m_Presets[static_cast<std::size_t>(index)].IsFree();
}

wxString tsPlanViewState::PresetLabel(int index) const
{
    wxString label = wxString::Format("%d ", index + 1);
    if (!IsPresetFree(index))
    {
        label += m_Presets[static_cast<std::size_t>(index)].m_Name;
    }
    // Trimming comes before " Empty" is added, so index 2 gives "3 Empty" with one blank, and a
    // name of blanks gives just "3".
    label.Trim(true);
    if (IsPresetFree(index))
    {
        label += " Empty";
    }
    return label;
}

bool tsPlanViewState::SavePreset(int index, const wxString& name, const wxString& filter)
{
    // The save dialog can be confirmed with no number chosen.
    if (index < 0 || index >= tsViewPreset::Count)
    {
        return false;
    }
    tsViewPreset& preset = m_Presets[static_cast<std::size_t>(index)];
    preset.m_Name = name;
    preset.m_Filter = filter;
    preset.m_Zoom = m_Zoom;
    preset.m_X = static_cast<float>(m_CentreX);
    preset.m_Y = static_cast<float>(m_CentreY);
    return true;
}

const tsViewPreset* tsPlanViewState::PresetOfCommand(int id) const
{
    // Id 6026 gives index 2; an id below 6024 gives a negative index, which IsPresetFree reports
    // as free. The returned pointer refers into m_Presets, so it lasts no longer than this object.
    const int index = id - CmdFirstPreset;
    if (IsPresetFree(index))
    {
        return nullptr;
    }
    return &m_Presets[static_cast<std::size_t>(index)];
}

bool tsPlanViewState::ArrowMove(int id, float scale, double& dx, double& dy)
{
    // At scale 2 a step is 100 units; up is negative y. Both outputs are zeroed even when the id
    // is refused.
    const double step = 50.0 * scale;
    dx = 0.0;
    dy = 0.0;
    switch (id)
    {
    case CmdMoveLeft:
        dx = -step;
        return true;
    case CmdMoveRight:
        dx = step;
        return true;
    case CmdMoveUp:
        dy = -step;
        return true;
    case CmdMoveDown:
        dy = step;
        return true;
    default:
        return false;
    }
}

std::optional<wxColour> tsPlanViewState::ConnectionColour(int role)
{
    switch (role)
    {
    case 1:
        return wxColour(0, 0, 109);
    case 2:
        return wxColour(255, 0, 0);
    case 3:
        return wxColour(0, 255, 0);
    case 4:
        return wxColour(0, 0, 255);
    default:
        return std::nullopt;
    }
}
