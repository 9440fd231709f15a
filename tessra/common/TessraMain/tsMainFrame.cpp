#include "TessraMain/tsMainFrame.h"

tsMainFrame::tsMainFrame() : wxFrame(nullptr, wxID_ANY, "Tessrav4", wxDefaultPosition, wxSize(1280, 800))
{
    SetBackgroundColour(*wxBLACK);
}
