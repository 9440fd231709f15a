#include "Editor/tsQuillbookFrame.h"

tsQuillbookFrame::tsQuillbookFrame()
    : wxFrame(nullptr, wxID_ANY, "Quillbook", wxDefaultPosition, wxSize(1000, 700))
{
}
