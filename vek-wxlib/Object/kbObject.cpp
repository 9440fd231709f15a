/*
 * Sends trace text to one replaceable sink, else to standard output, flushed at once so that no
 * line waits in a buffer.
 */
#include "Object/kbObject.h"

#include <cstdio>

wxIMPLEMENT_DYNAMIC_CLASS(kbObject, wxObject);

namespace
{
std::function<void(const wxString&)>& Sink()
{
    // Local to the function, so it is constructed before its first use, even during static
    // initialisation.
    static std::function<void(const wxString&)> sink;
    return sink;
}
} // namespace

void DebugPrint(const wxString& text)
{
    if (Sink())
    {
        Sink()(text);
        return;
    }
    std::fputs(text.utf8_str().data(), stdout);
    std::fflush(stdout);
}

void SetDebugPrintSink(std::function<void(const wxString&)> sink)
{
    Sink() = std::move(sink);
}
