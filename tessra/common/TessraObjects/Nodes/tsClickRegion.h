#pragma once
// One hit region of a device picture, and the list the network item view keeps of them.
// Rectangles are in picture units: one thousandth of the drawn picture width, in both
// directions, so a height of 1000 reaches past the bottom of a one-unit panel. The list owns
// its regions; ports and device are not owned. User-interface thread only.
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class tsBasePortProperty;
class tsNetworkItem;

class tsClickRegion
{
public:
    enum Kind
    {
        NodePort = 0,
        SwitchPort = 1,
        WholeDevice = 2,
    };
    enum Side
    {
        Back = 0,
        Front = 1,
    };
    static constexpr int DeviceNumber = 10;

    /// The text is the port's alias, else its label; empty without a port.
    tsClickRegion(tsNetworkItem* device, const wxRect& rect, int number, tsBasePortProperty* port,
                  int kind, int side);

    wxRect m_Rect;                        ///< picture units
    wxRect m_PixelRect;                   ///< view pixels, set by the view before it draws
    tsBasePortProperty* m_Port = nullptr; ///< not owned
    wxString m_Text;
    tsNetworkItem* m_Device = nullptr;
    int m_Side = Front;
    int m_Number = 0;
    int m_Kind = NodePort;
    int m_Connector = 0; ///< 0 unspecified, 1 EtherCon, 2 RJ45

    /// The rectangle in pixels of a picture drawn that wide and high, cut to the picture.
    wxRect ToPixels(int pictureWidth, int pictureHeight) const;
};

class tsClickRegionList
{
public:
    void Append(std::unique_ptr<tsClickRegion> region) { m_Regions.push_back(std::move(region)); }
    void Clear() { m_Regions.clear(); }
    std::size_t size() const { return m_Regions.size(); }
    const tsClickRegion& operator[](std::size_t i) const { return *m_Regions[i]; }
    tsClickRegion& operator[](std::size_t i) { return *m_Regions[i]; }
    /// The port region under a pixel of the picture of that side, else the device region under
    /// it, else null.
    const tsClickRegion* HitTest(int side, const wxPoint& pixel, int pictureWidth,
                                 int pictureHeight) const;

private:
    std::vector<std::unique_ptr<tsClickRegion>> m_Regions;
};
