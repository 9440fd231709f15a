/*
 * Composes the perspective string piece by piece, one per pane and a last one for the dock sizes,
 * with Fill putting the scaled numbers into each.
 */
#include "TessraMain/tsDefaultLayout.h"

#include <initializer_list>

namespace
{
// Replaces each %d in turn by the next value; once the values run out, a further %d is copied as
// it stands. At scale 1.25 the value 150 becomes 187.
wxString Fill(const char* piece, std::initializer_list<int> values, float scale)
{
    wxString out;
    auto it = values.begin();
    for (const char* p = piece; *p != '\0'; ++p)
    {
        if (p[0] == '%' && p[1] == 'd' && it != values.end())
        {
            out << static_cast<int>(static_cast<float>(*it++) * scale);
            ++p;
            continue;
        }
        out << *p;
    }
    return out;
}
} // namespace

wxString tsDefaultLayout::Perspective(float s)
{
    // Numbers written directly in the pieces are not scaled. This matters for -1, which stands for
    // an unset size or position and would turn into -2 at scale 2.
    wxString t;
    t << Fill("layout2|name=0;caption=;state=2044;dir=5;layer=0;row=0;pos=0;prop=100000;"
              "bestw=%d;besth=%d;minw=%d;minh=%d;maxw=-1;maxh=-1;floatx=-1;floaty=-1;"
              "floatw=%d;floath=%d|",
              {150, 50, 150, 50, 500, 300}, s);
    t << Fill("name=Resource Tree;caption=Resource Tree;state=2099196;dir=4;layer=0;row=1;pos=0;"
              "prop=100000;bestw=%d;besth=%d;minw=%d;minh=%d;maxw=-1;maxh=-1;floatx=283;"
              "floaty=82;floatw=%d;floath=%d|",
              {250, 50, 250, 50, 500, 300}, s);
    t << Fill("name=ControlPanel;caption=Control;state=2099196;dir=2;layer=1;row=0;pos=2;"
              "prop=117019;bestw=%d;besth=%d;minw=%d;minh=%d;maxw=-1;maxh=-1;floatx=-1;"
              "floaty=-1;floatw=%d;floath=%d|",
              {300, 60, 150, 150, 500, 300}, s);
    t << Fill("name=PropertyGrid;caption=Properties;state=2115580;dir=2;layer=1;row=0;pos=1;"
              "prop=112098;bestw=%d;besth=%d;minw=%d;minh=%d;maxw=-1;maxh=-1;floatx=-1;"
              "floaty=-1;floatw=%d;floath=%d|",
              {300, 60, 150, 150, 300, 300}, s);
    t << Fill("name=ToolBar;caption=ToolBar;state=2099196;dir=2;layer=1;row=0;pos=0;prop=70883;"
              "bestw=%d;besth=%d;minw=%d;minh=%d;maxw=%d;maxh=%d;floatx=921;floaty=132;"
              "floatw=200;floath=80|",
              {70, 80, 15, 80, 70, 80}, s);
    t << Fill("name=Log;caption=Log;state=2099196;dir=3;layer=0;row=0;pos=0;prop=100000;"
              "bestw=%d;besth=%d;minw=%d;minh=%d;maxw=%d;maxh=%d;floatx=-1;floaty=-1;"
              "floatw=200;floath=80|",
              {80, 80, 80, 80, 80, 80}, s);
    // The key is direction, layer and row, as in the panes above: 2,1,0 is the right dock shared
    // by control, properties and tool bar.
    t << Fill("dock_size(5,0,0)=%d|dock_size(2,1,0)=%d|dock_size(3,0,0)=%d|", {152, 400, 99}, s);
    return t;
}
