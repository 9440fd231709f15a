#pragma once
// The toolkit started once per benchmark program, for the benchmarks that make windows or use
// the event loop: every file of a program shares the one application object (a second
// wxEntryStart in the same process would replace the first). Needs a display (run under Xvfb);
// false without one.
#include <cstdlib>

#include <stdlib.h>
#include <wx/app.h>

namespace bench_support
{
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

inline bool StartGui()
{
    static int state = 0; // 0 not tried, 1 running, 2 failed
    if (state == 0)
    {
        state = 2;
        if (std::getenv("DISPLAY") != nullptr)
        {
            ::setenv("GDK_BACKEND", "x11", 1);
            wxApp::SetInstance(new BenchApp());
            int argc = 1;
            static char arg0[] = "tessra-bench";
            static char* argv[] = {arg0, nullptr};
            if (wxEntryStart(argc, argv) && wxTheApp->CallOnInit())
            {
                state = 1;
            }
        }
    }
    return state == 1;
}
} // namespace bench_support
