#pragma once

// The codes of the maker's node messages (the byte after the header), one list for the node's
// receive side and its programming.

#include <cstdint>

namespace tsVEKNodeCodes
{
inline constexpr std::uint8_t CodeTest = 0x01;
inline constexpr std::uint8_t CodeConfigChanged = 0x02;
inline constexpr std::uint8_t CodeSelectMe = 0x03;
inline constexpr std::uint8_t CodeIdentify = 0x04;
inline constexpr std::uint8_t CodePollAnswer = 0x11;
inline constexpr std::uint8_t CodePortStatus = 0x1F;
inline constexpr std::uint8_t CodeGlobalSettings = 0x20;
inline constexpr std::uint8_t CodeConfig = 0x21;
inline constexpr std::uint8_t CodePortProgrammed = 0x30;
inline constexpr std::uint8_t CodePortSelect = 0x31;
inline constexpr std::uint8_t CodeSoftpatchProgrammed = 0x32;
inline constexpr std::uint8_t CodeSoftpatchBlock = 0x33;
inline constexpr std::uint8_t CodeTakeOver = 0x50;
inline constexpr std::uint8_t CodeOutputData = 0x80;
inline constexpr std::uint8_t CodePasswordCheck = 0x90;
inline constexpr std::uint8_t CodePasswordSet = 0xA0;
inline constexpr std::uint8_t CodeRdmFirst = 0xB0;
inline constexpr std::uint8_t CodeRdmLast = 0xB2;
inline constexpr std::uint8_t CodeTlvFragment = 0xC0;
} // namespace tsVEKNodeCodes
