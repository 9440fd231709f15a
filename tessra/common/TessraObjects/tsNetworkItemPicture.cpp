// The generic device picture of network items whose model brings no picture of its own.
#include "TessraObjects/tsNetworkItem.h"

namespace
{
// A one-unit 19-inch panel: dark blue body with round corners between the rack ears, a display
// window, three status lights, vent slots and a network socket, all in white.
constexpr const char* GenericPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="2104.72" height="194.8" )"
    R"(viewBox="0 0 2104.72 194.8">)"
    R"(<rect x="52" y="6" width="2000.72" height="182.8" rx="18" ry="18" fill="#00004d"/>)"
    R"(<rect x="130" y="50" width="380" height="95" rx="8" ry="8" fill="none" )"
    R"(stroke="#ffffff" stroke-width="6"/>)"
    R"(<rect x="160" y="80" width="150" height="12" fill="#ffffff"/>)"
    R"(<rect x="160" y="104" width="240" height="12" fill="#ffffff"/>)"
    R"(<circle cx="590" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<circle cx="640" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<circle cx="690" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<path d="M1100 55h24v85h-24zM1160 55h24v85h-24zM1220 55h24v85h-24zM1280 55h24v85h-24z)"
    R"(M1340 55h24v85h-24zM1400 55h24v85h-24zM1460 55h24v85h-24zM1520 55h24v85h-24z" )"
    R"(fill="#ffffff"/>)"
    R"(<path d="M1840 52h150v90h-150zM1862 72v50h106v-50h-22v-12h-62v12z" )"
    R"(fill="#ffffff" fill-rule="evenodd"/>)"
    R"(</svg>)";
} // namespace

wxString tsNetworkItem::GetGenericPictureSvg()
{
    return wxString::FromUTF8(GenericPicture);
}

wxString tsNetworkItem::GetFrontSvg()
{
    return GetGenericPictureSvg();
}

wxString tsNetworkItem::GetExtraImageSvg(int index)
{
    (void)index;
    return GetGenericPictureSvg();
}

int tsNetworkItem::GetImageCount()
{
    return (GetFrontSvg().empty() ? 0 : 1) + (GetBackSvg().empty() ? 0 : 1) + GetExtraImageCount();
}
