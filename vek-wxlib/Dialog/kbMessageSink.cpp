/*
 * Sends each message request to the installed sink or, when there is none, to a built-in one that
 * runs a kbMessageDialog modally over the top window.
 */
#include "Dialog/kbMessageSink.h"

#include <wx/app.h>
#include <wx/defs.h>

#include "Dialog/kbMessageDialog.h"

namespace
{
class DialogSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest& request) override
    {
        wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        long style = request.style;
        if ((style & (wxOK | wxYES | wxNO | wxCANCEL)) == 0)
        {
            style |= wxOK; // a box always has a way out
        }
        kbMessageDialog dialog(parent, wxID_ANY, request.caption, request.text, style,
                               kbMessageDialog::GetDefaultPicture());
        const int result = dialog.ShowModal();
        switch (result)
        {
        // These results (2, 8, 4, 16) equal wxYES, wxNO, wxOK and wxCANCEL, so they pass through
        // unchanged.
        case kbMessageDialog::ResultYes:
        case kbMessageDialog::ResultNo:
        case kbMessageDialog::ResultOk:
        case kbMessageDialog::ResultCancel:
            return result;
        // The wxID_CANCEL of a requested program close lands here too, as it is not 16: a wxYES_NO
        // box then answers wxNO.
        default:
            // Closed from the title bar: the answer a message box gives for that.
            if ((request.style & wxCANCEL) != 0)
            {
                return wxCANCEL;
            }
            return (request.style & wxNO) != 0 ? wxNO : wxOK;
        }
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
    // Null means the built-in sink was active; passing it back later restores that.
    kbMessageSink* previous = gSink;
    gSink = sink;
    return previous;
}

int kbShowMessage(const wxString& text, const wxString& caption, long style)
{
    return kbGetMessageSink().Show({text, caption, style});
}
