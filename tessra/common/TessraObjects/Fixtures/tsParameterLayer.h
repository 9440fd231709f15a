#pragma once
// The value layers of a fixture parameter, one bit each, and the fixture status values
// (the same numbers). Priority, highest first: RunningMacro, Highlight, RunningTest,
// Controlled, Locked.

namespace tsParameterLayer
{
constexpr int None = 0;
constexpr int Controlled = 1;
constexpr int Locked = 2;
constexpr int RunningTest = 4;
constexpr int Highlight = 8;
constexpr int RunningMacro = 16;
/// Every layer, as a mask argument.
constexpr int All = 255;
/// Release argument: every layer at once.
constexpr int ReleaseAll = -1;
} // namespace tsParameterLayer

enum class tsFixtureStatus : int
{
    Idle = 0,
    Controlled = 1,
    Locked = 2,
    RunningTest = 4,
    Highlight = 8,
    RunningMacro = 16,
};
