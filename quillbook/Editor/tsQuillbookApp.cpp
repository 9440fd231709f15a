#include "Editor/tsQuillbookApp.h"

#include "Dialog/kbAppSignals.h"
#include "Editor/tsQuillbookFrame.h"

bool tsQuillbookApp::OnInit()
{
    // First: a box of the start-up must end on a close signal too.
    kbInstallCloseOnSignal();
    const kbCloseDeferral starting(true);
    auto* frame = new tsQuillbookFrame();
    SetTopWindow(frame);
    frame->Show();
    return true;
}
