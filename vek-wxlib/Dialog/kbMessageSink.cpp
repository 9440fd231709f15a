#include "Dialog/kbMessageSink.h"

#include <wx/msgdlg.h>

namespace
{
class DialogSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest& request) override
    {
        return wxMessageBox(request.text, request.caption, request.style);
    }
};

DialogSink gDialogSink;
kbMessageSink* gSink = nullptr;
} // namespace

kbMessageSink& kbGetMessageSink()
{
    return gSink != nullptr ? *gSink : gDialogSink;
}

kbMessageSink* kbSetMessageSink(kbMessageSink* sink)
{
    kbMessageSink* previous = gSink;
    gSink = sink;
    return previous;
}

int kbShowMessage(const wxString& text, const wxString& caption, long style)
{
    return kbGetMessageSink().Show({text, caption, style});
}
