/*
 * Returns a warning text once when descriptor use reaches the warning share, then empty texts
 * until use has dropped below the rearm share; a negative count or zero limit leaves that state
 * untouched.
 */
#include "TessraMain/tsDescriptorWatch.h"

wxString tsDescriptorWatch::Check(int open, std::uint64_t limit)
{
    if (open < 0 || limit == 0)
    {
        return {};
    }
    const auto used = static_cast<std::uint64_t>(open) * 100;
    if (m_Warned)
    {
        if (used < limit * RearmPercent)
        {
            m_Warned = false;
        }
        return {};
    }
    if (used < limit * WarnPercent)
    {
        return {};
    }
    m_Warned = true;
    return wxString::Format("Warning! %d of %llu file descriptors are in use: new sockets and "
                            "saving the show may fail.",
                            open, static_cast<unsigned long long>(limit));
}
