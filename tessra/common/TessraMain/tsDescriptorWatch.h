#pragma once
// Warns in the log when the process's open descriptors come near their limit: past that,
// sockets fail to open and a show can no longer be saved. One warning per approach; it
// warns again only after the count has fallen well below the limit. User-interface thread.
#include <cstdint>

#include <wx/string.h>

class tsDescriptorWatch
{
public:
    static constexpr int WarnPercent = 90;
    static constexpr int RearmPercent = 75;

    /// The warning to log for open descriptors out of limit, or an empty text.
    wxString Check(int open, std::uint64_t limit);

private:
    bool m_Warned = false;
};
