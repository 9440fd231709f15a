#include "Editor/tsQuillbookApp.h"

#include "Dialog/kbAppSignals.h"
#include "Editor/tsQuillbookFrame.h"

bool tsQuillbookApp::OnInit()
{
    auto* frame = new tsQuillbookFrame();
    SetTopWindow(frame);
    frame->Show();
    kbInstallCloseOnSignal();
    return true;
}
