#pragma once
// The codes of the maker's device messages (the opcode's low byte), one list for the
// station's requests, the devices' replies and the sessions that walk them, and the flag a
// device sets in a reply's top nibble to say yes.
#include <cstdint>

namespace tsVeknetCodes
{
inline constexpr std::uint8_t CodeTest = 0x01;
inline constexpr std::uint8_t CodeConfigChanged = 0x02;
inline constexpr std::uint8_t CodeSelectMe = 0x03;
inline constexpr std::uint8_t CodeIdentify = 0x04;
inline constexpr std::uint8_t CodePoll = 0x10;
inline constexpr std::uint8_t CodePollAnswer = 0x11;
inline constexpr std::uint8_t CodeUnitInfo = 0x18;
inline constexpr std::uint8_t CodePortStatus = 0x1F;
inline constexpr std::uint8_t CodeGlobalSettings = 0x20;
inline constexpr std::uint8_t CodeConfig = 0x21;
inline constexpr std::uint8_t CodePortProgrammed = 0x30;
inline constexpr std::uint8_t CodePortSelect = 0x31;
inline constexpr std::uint8_t CodeSoftpatchProgrammed = 0x32;
inline constexpr std::uint8_t CodeSoftpatchBlock = 0x33;
/// A switch's settings block as written, and its answer.
inline constexpr std::uint8_t CodeSwitchSettings = 0x40;
/// A switch's configuration block as read.
inline constexpr std::uint8_t CodeSwitchConfig = 0x41;
inline constexpr std::uint8_t CodeCableTest = 0x42;
inline constexpr std::uint8_t CodeTakeOver = 0x50;
inline constexpr std::uint8_t CodeOutputData = 0x80;
inline constexpr std::uint8_t CodePasswordCheck = 0x90;
inline constexpr std::uint8_t CodePasswordSet = 0xA0;
inline constexpr std::uint8_t CodeRdmMode = 0xB0;
inline constexpr std::uint8_t CodeRdmDiscovery = 0xB1;
inline constexpr std::uint8_t CodeRdmRequest = 0xB2;
inline constexpr std::uint8_t CodeRdmFirst = CodeRdmMode;
inline constexpr std::uint8_t CodeRdmLast = CodeRdmRequest;
inline constexpr std::uint8_t CodeTlvFragment = 0xC0;

/// A reply's top nibble: 0x4000 accepted (or refused), 0x8000 a plain reply.
inline constexpr std::uint16_t FlagsMask = 0xF000;
inline constexpr std::uint16_t AcceptedFlag = 0x4000;
inline constexpr std::uint16_t ReplyFlag = 0x8000;
} // namespace tsVeknetCodes
