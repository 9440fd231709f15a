/*
 * Routes property messages to one installed handler and turns typed cell text into an integer
 * choice value. A message goes to the handler held in a function-local static, or to DebugPrint
 * while that is empty. kbReadChoiceText reports failure only through its result; telling the user
 * is a separate call, kbRefuseCellText, which sends a translated warning the same way.
 */
#include "Object/kbPropertyMessages.h"

#include <cstdint>
#include <utility>

#include <wx/intl.h>
#include <wx/propgrid/property.h>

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

bool kbReadChoiceText(const wxPGChoices& choices, const wxString& text, bool anyNumber,
                      int& value)
{
    const wxString t = text.Strip(wxString::both);
    // Labels are tried before numbers: with an entry labelled "10" of value 3, typing 10 gives 3.
    // The first of equal labels wins.
    for (unsigned i = 0; choices.IsOk() && i < choices.GetCount(); ++i)
    {
        if (choices.GetLabel(i) == t)
        {
            value = choices.GetValue(i);
            return true;
        }
    }
    long long number = 0;
    // The range test must precede the casts to int below: 2147483648 parses as long long but is
    // refused here, leaving value untouched.
    if (t.empty() || !t.ToLongLong(&number, 10) || number < INT32_MIN || number > INT32_MAX)
    {
        return false;
    }
    const bool entry = choices.IsOk() && choices.Index(static_cast<int>(number)) != wxNOT_FOUND;
    if (!anyNumber && !entry)
    {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

void kbRefuseCellText(const wxString& label, const wxString& text, const wxString& kept)
{
    kbPropertyMessage(text.empty() ? wxString::Format(_("%s: the text cannot be read; it stays "
                                                        "%s."),
                                                      label, kept)
                                   : wxString::Format(_("%s: \"%s\" cannot be read; it stays "
                                                        "%s."),
                                                      label, text, kept),
                      _("Warning"));
}
