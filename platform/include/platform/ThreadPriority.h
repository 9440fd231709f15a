#pragma once

namespace platform
{
/// Asks for a priority (0..100, 50 normal, as the toolkit counts) for the calling thread.
/// Raising a priority needs rights a user rarely has: a refusal is ignored and reported
/// through the result only.
bool TrySetCurrentThreadPriority(int priority);
} // namespace platform
