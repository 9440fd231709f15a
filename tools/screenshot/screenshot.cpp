// tessra-screenshot FILE.png: saves the whole X screen as PNG (used by the window tests).
#include <cstdio>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tessra-screenshot FILE.png\n");
        return 2;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "tessra-screenshot: no display\n");
        return 1;
    }
    // Registers the PNG handler among others; SaveFile cannot write that type without it.
    wxInitAllImageHandlers();
    int w = 0;
    int h = 0;
    wxDisplaySize(&w, &h);
    int rc = 1;
    {
        // The device contexts and the bitmap live in this block so that they are gone before
        // wxEntryCleanup shuts the toolkit down.
        wxScreenDC screen;
        wxBitmap bitmap(w, h);
        wxMemoryDC mem(bitmap);
        mem.Blit(0, 0, w, h, &screen, 0, 0);
        // The bitmap has to leave the memory context before its pixels are read.
        mem.SelectObject(wxNullBitmap);
        rc = bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG) ? 0 : 1;
    }
    wxEntryCleanup();
    return rc;
}
