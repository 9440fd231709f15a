#pragma once
// The status values of a network item. Stored as a plain int because device classes and the
// firmware update channel set values of their own; these names cover every value in use.
struct tsNetworkItemStatus
{
    static constexpr int LoadedFromFile = 0;
    static constexpr int Offline = 1;
    static constexpr int Lost = 2;
    static constexpr int Online = 3;
    static constexpr int MultipleSenders = 4;
    /// Made by the firmware update channel; senders never change it.
    static constexpr int FoundByUpdateChannel = 5;
    /// An online switch whose slave units are missing.
    static constexpr int SlaveUnitsMissing = 6;
    /// Set by console items.
    static constexpr int ConsoleState = 7;
};
