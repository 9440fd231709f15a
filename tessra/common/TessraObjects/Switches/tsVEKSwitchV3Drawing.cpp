// The gigabit switch on the plan view (status dot, one square per network port in its VLAN's
// colour with a dot for its link) and its ports on the device picture.
#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

namespace
{
// Cuts off the fraction towards zero, so 53.5 gives 53 and drawing starts on whole coordinates.
double Whole(double v)
{
    return std::trunc(v);
}
} // namespace

void tsVEKSwitchV3::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail)
{
    (void)detail;
    if (gc == nullptr)
    {
        return;
    }
    if (zoom < 5.0F)
    {
        // A status not named in the switch keeps the item's own colour.
        wxColour dot = m_ColourProperty.GetValue();
        switch (m_Status)
        {
        case tsNetworkItemStatus::Lost:
            dot = wxColour(177, 0, 0);
            break;
        case tsNetworkItemStatus::Online:
            dot = wxColour(55, 177, 0);
            break;
        case tsNetworkItemStatus::MultipleSenders:
        case tsNetworkItemStatus::SlaveUnitsMissing:
            dot = wxColour(207, 200, 0);
            break;
        default:
            break;
        }
        gc->SetBrush(wxBrush(dot));
        gc->SetPen(wxPen(GetTextColour(), 1));
        gc->DrawRoundedRectangle(12.0, 7.0, 20.0, 20.0, 10.0);

        gc->PushState();
        // The port squares are laid out at four times their size: the row at y 112 lands at 28,
        // just below the status dot, which ends at 27. The saved state is restored before the
        // caption, which would shrink otherwise.
        gc->Scale(0.25, 0.25);
        // Index of the last port in the upper row: 10 ports split into 4 and 6, 18 into 8 and 10.
        // For other counts -1 never matches and all ports stay in one row.
        const int rowBreak = m_NetworkPortCount == 10 ? 3 : (m_NetworkPortCount == 18 ? 7 : -1);
        double x = 11.0;
        double y = 112.0;
        wxBrush link(wxColour(177, 0, 0));
        for (int i = 0; i < m_NetworkPortCount; ++i)
        {
            const auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
            gc->SetPen(*wxTRANSPARENT_PEN);
            // A port without VLANs gets no square but still its link dot and its place in the row.
            if (port.HasVlans())
            {
                gc->SetBrush(wxBrush(port.GetVlanColour(m_ColourProperty.GetValue())));
                gc->DrawRectangle(x, y, 15.0, 15.0);
            }
            switch (m_LinkStates[static_cast<std::size_t>(i)])
            {
            case 0:
                link = wxBrush(wxColour(177, 0, 0));
                break;
            case 1:
                link = wxBrush(wxColour(250, 250, 50));
                break;
            case 2:
                link = wxBrush(wxColour(220, 100, 20));
                break;
            case 3:
            case 4:
                link = wxBrush(wxColour(55, 177, 0));
                break;
            default:
                break;
            }
            gc->SetBrush(link);
            gc->DrawRoundedRectangle(x + 3.0, y + 3.0, 9.0, 9.0, 5.0);
            x += 16.0;
            if (i == rowBreak)
            {
                x = 11.0;
                y = 128.0;
            }
        }
        gc->PopState();
    }
    // An unset scale factor counts as 1, which avoids dividing by zero below.
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    if (zoom < 0.3 / f)
    {
        DrawCaption(gc, GetName());
    }
}

// Works in two passes: with after false it draws only the port's colour square, with after true
// the speed label and the alias.
void tsVEKSwitchV3::DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                              double scale, bool after)
{
    if (gc == nullptr || region.m_Kind != tsClickRegion::SwitchPort)
    {
        return;
    }
    const auto* port = dynamic_cast<const tsSwitchPimPortProperty*>(region.m_Port);
    if (port == nullptr)
    {
        return;
    }
    // With region x 100 and scale 0.5, x is 107 * 0.5 = 53.5, cut to 53, and y is 27.
    double x = Whole((region.m_Rect.x + 7) * scale);
    double y = Whole(55 * scale);
    if (!after)
    {
        const wxColour colour = port->GetPortColour();
        gc->SetBrush(wxBrush(colour));
        gc->SetPen(wxPen(colour, 1));
        const double side = Whole(7 * scale);
        gc->DrawRectangle(x - 5, y + 3, side, side);
        return;
    }
    if (region.m_Side == tsClickRegion::Back)
    {
        // On the back, ports labelled with a leading X have their speed label moved right and up,
        // the others further right and down.
        if (port->GetLabel().StartsWith("X"))
        {
            x = Whole(x + 13 * scale);
            y = Whole(y - 6.5 * scale);
        }
        else
        {
            x = Whole(x + 25 * scale);
            y = Whole(y + 5 * scale);
        }
    }
    tsVEKNodePortDrawing::DrawSpeedLabel(gc, port->GetLinkSpeedMbps(), x, y + Whole(16 * scale),
                                         scale, font);
    const wxString alias = port->GetAlias();
    if (!alias.empty())
    {
        // The speed label leaves its own scaled white font behind.
        gc->SetFont(font, GetTextColour());
        double w = 0;
        double h = 0;
        gc->GetTextExtent(alias, &w, &h);
        // Centres the alias on the region: x 100, width 60 and a text 40 wide at scale 1 start it
        // at 100 + 30 - 20 = 110.
        const double left = region.m_Rect.x * scale + Whole(region.m_Rect.width * scale / 2) - w / 2;
        // The text ends 5 scaled units above the region's height: height 80 and a text 12 high at
        // scale 1 give 63.
        const double top = region.m_Rect.height * scale - h - 5 * scale;
        gc->DrawText(alias, left, top);
    }
}
