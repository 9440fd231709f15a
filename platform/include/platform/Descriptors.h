#pragma once
// The process's open file descriptors and their limit. A program that opens a socket per
// few multicast groups and a file per save must not meet the usual soft limit of 1,024
// while the hard limit allows far more.
#include <cstdint>

namespace platform
{
struct DescriptorLimit
{
    std::uint64_t soft = 0; ///< RLIM_INFINITY reads as the largest value
    std::uint64_t hard = 0;
};

/// The limits now.
DescriptorLimit CurrentDescriptorLimit();
/// Raises the soft limit to the hard limit; the limits after the call (unchanged on failure).
DescriptorLimit RaiseDescriptorLimit();
/// Descriptors open in this process; -1 when it cannot be told (none left to look).
int OpenDescriptorCount();
} // namespace platform
