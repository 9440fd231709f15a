#pragma once
// The settings of the maker's device ports as plain values: what a port sends in its program
// block and reads back from the configuration reply. A port kind is made of them: an input
// port holds input settings, an output (or a switch's merge unit) output settings, and a
// bidirectional port output settings with its input, serial and status LED fields beside.
// Equality is the verify's "settings differ"; names, aliases and the show file stay with the
// model. Plain data; any thread that owns the port.
#include <array>

#include "Devices/tsSoftpatchTables.h"

/// An input port: mode (-1 Disabled, 0 Normal, 1 Backup), universe, sACN priority.
struct tsInputSettings
{
    int mode = -1;
    int number = -1;
    int type = -1;
    int priority = 100;

    bool operator==(const tsInputSettings&) const = default;
};

/// An output: merge mode (0 Disabled ... 7 Softpatch), up to three source universes, rate,
/// resend universe, hold, the Dual Custom offsets, the flex option and the softpatch tables.
struct tsOutputSettings
{
    /// The merge modes as the station numbers them (the device's codes differ).
    enum Mode
    {
        Disabled = 0,
        OutZero = 1,
        Single = 2,
        Priority = 3,
        Htp = 4,
        Ltp = 5,
        DualCustom = 6,
        Softpatch = 7,
    };

    int mode = 0;
    std::array<int, 3> number{-1, -1, -1};
    std::array<int, 3> type{-1, -1, -1};
    int rate = 0;
    int resendNumber = -1;
    int resendType = -1;
    int hold = 0;
    tsSoftpatchTables tables;
    int primaryOffset = 0;
    int secondaryOffset = 0;
    int flexMode = 0;
    int flexNumber = -1;
    int flexType = -1;
    int flexChannel = 1;

    bool operator==(const tsOutputSettings&) const = default;
};
