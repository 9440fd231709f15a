#include "Object/kbPropertyMessages.h"

#include <utility>

#include "Object/kbObject.h"
#include "platform/HookSlot.h"

namespace
{
kbPropertyMessageHandler& Handler()
{
    static kbPropertyMessageHandler handler;
    return handler;
}

// Without it a range error reaches only the developer trace.
const platform::HookSlot kHandlerSlot("kbPropertyMessageHandler", [] { return bool(Handler()); });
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
