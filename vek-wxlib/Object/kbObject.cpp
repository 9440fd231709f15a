#include "Object/kbObject.h"

#include <cstdio>

wxIMPLEMENT_DYNAMIC_CLASS(kbObject, wxObject);

void DebugPrint(const wxString& text)
{
    std::fputs(text.utf8_str().data(), stdout);
    std::fflush(stdout);
}
