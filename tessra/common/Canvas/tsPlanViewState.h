#pragma once
// The view settings of a plan view that travel with its tab description: the nine switches
// packed into one flag word, the grid size, the view centre and zoom, and the ten presets;
// with the menu texts and moves that follow from them. Plain value, no window, so the plan
// view and its tests share one source of these rules.
#include <array>
#include <cstdint>
#include <optional>

#include <wx/colour.h>
#include <wx/string.h>

#include "TabPanel/tsViewPreset.h"

class tsTabInfo;

class tsPlanViewState
{
public:
    enum Flag : std::uint32_t
    {
        FlagGrid = 1U << 0,
        FlagDragLock = 1U << 1,
        FlagSnap = 1U << 2,
        FlagMousePosition = 1U << 3,
        FlagConnections = 1U << 4,
        FlagDetails = 1U << 5,
        FlagDrawObjects = 1U << 6,
        FlagDisableSelectDrawObjects = 1U << 7,
        FlagMatrixPixels = 1U << 8,
    };
    static constexpr std::uint32_t NewViewFlags = 0x17D;
    static constexpr float DefaultGridSize = 50.0F;

    // Command ids of the plan view.
    static constexpr int CmdGrid = 6000;
    static constexpr int CmdSnap = 6001;
    static constexpr int CmdDragLock = 6002;
    static constexpr int CmdMousePosition = 6004;
    static constexpr int CmdConnections = 6005;
    static constexpr int CmdDetails = 6006;
    static constexpr int CmdMatrixPixels = 6007;
    static constexpr int CmdDisableSelectDrawObjects = 6017;
    static constexpr int CmdShowDrawObjects = 6018;
    static constexpr int CmdSavePreset = 6022;
    static constexpr int CmdFirstPreset = 6024;
    static constexpr int CmdMoveLeft = 6035;
    static constexpr int CmdMoveRight = 6036;
    static constexpr int CmdMoveUp = 6037;
    static constexpr int CmdMoveDown = 6038;

    /// A new view: flags 0x17D, the given grid size, ten free presets.
    explicit tsPlanViewState(float gridSize = DefaultGridSize);

    bool Has(Flag flag) const { return (m_Flags & flag) != 0; }
    void Set(Flag flag, bool on);
    /// The flag a switch command inverts, or none for another id.
    static std::optional<Flag> FlagOfCommand(int id);
    /// Inverts the command's switch; false for an id that is not a switch.
    bool ToggleCommand(int id);

    /// A grid size that is a number above zero; a zero, negative or non-finite size is
    /// refused (it would stall grid drawing and snapping) and the old one kept.
    bool SetGridSize(float size);
    /// Text of the grid-size dialog: "%.2f".
    wxString GridSizeText() const;
    /// The dialog's answer: a number sets the size; a non-number changes nothing.
    bool ApplyGridSizeText(const wxString& text);

    void ApplyTabInfo(const tsTabInfo& info);
    void FillTabInfo(tsTabInfo& info) const;

    /// "k Name" with trailing blanks removed, or "k Empty" for a free preset (k from 1).
    wxString PresetLabel(int index) const;
    bool IsPresetFree(int index) const;
    /// Saves the view into preset index (0-9); an index out of range changes nothing.
    bool SavePreset(int index, const wxString& name, const wxString& filter);
    /// The preset a recall id names (6024..6033), or none (free or another id).
    const tsViewPreset* PresetOfCommand(int id) const;

    /// The move of an arrow command in world units (50 x scale), or false for another id.
    static bool ArrowMove(int id, float scale, double& dx, double& dy);
    /// The line colour of a node's role for a universe: 1 dark blue, 2 red, 3 green,
    /// 4 blue; none for other roles.
    static std::optional<wxColour> ConnectionColour(int role);

    std::uint32_t m_Flags = NewViewFlags;
    float m_GridSize = DefaultGridSize;
    double m_CentreX = 0.0;
    double m_CentreY = 0.0;
    float m_Zoom = 1.0F;
    std::array<tsViewPreset, tsViewPreset::Count> m_Presets{};
};
