#include "Object/kbPropertyMessages.h"

#include <utility>

#include "Object/kbObject.h"

namespace
{
kbPropertyMessageHandler& Handler()
{
    static kbPropertyMessageHandler handler;
    return handler;
}
} // namespace

kbPropertyMessageHandler kbSetPropertyMessageHandler(kbPropertyMessageHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

void kbPropertyMessage(const wxString& text, const wxString& caption)
{
    if (Handler())
    {
        Handler()(text, caption);
    }
    else
    {
        DebugPrint(caption + ": " + text + "\n");
    }
}
