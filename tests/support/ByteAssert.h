/*
 * Declares the byte helpers and wraps BytesEqual in two gtest macros, so a mismatch reports its
 * offset and both dumps instead of a bare false.
 */
#pragma once
// Byte comparisons that print a hex diff on failure.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_support
{
std::string HexDump(std::span<const std::uint8_t> bytes);
::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual);
/// Parses "41 11 01" (spaces optional) into bytes.
std::vector<std::uint8_t> Hex(const std::string& text);
} // namespace testing_support

// This form records the failure and lets the test go on. The ASSERT form returns at once, so it
// fits only functions returning void.
#define EXPECT_BYTES_EQ(expected, actual)                                                          \
    EXPECT_TRUE(::testing_support::BytesEqual((expected), (actual)))
#define ASSERT_BYTES_EQ(expected, actual)                                                          \
    ASSERT_TRUE(::testing_support::BytesEqual((expected), (actual)))
