#pragma once
// Whether this build checks for leaks at exit (AddressSanitizer's leak check): memory that is
// left to the operating system on purpose elsewhere is freed in such a build.
namespace platform
{
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLeakCheckBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLeakCheckBuild = true;
#else
inline constexpr bool kLeakCheckBuild = false;
#endif
#else
inline constexpr bool kLeakCheckBuild = false;
#endif
} // namespace platform
