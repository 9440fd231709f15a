#include "NetworkUpdate/kbFlashwickFrame.h"

kbFlashwickFrame::kbFlashwickFrame()
    : wxFrame(nullptr, wxID_ANY, "Network Firmware Update", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxNO_BORDER)
{
}
