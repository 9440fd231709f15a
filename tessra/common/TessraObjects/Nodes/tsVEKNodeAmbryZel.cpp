/*
 * Sets up an eight-port node and draws its ports over a front picture. The constructor registers
 * the ports and the preset rule; the pictures then depend on whether the unit has a master. Click
 * regions and port drawing share one horizontal grid, so the two must change together. Each port
 * is painted in two passes, one before and one after the picture, chosen by the after flag.
 */
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"
#include "Theme/tsDrawingResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmbryZel, tsVEKNodeV3);

tsVEKNodeAmbryZel::tsVEKNodeAmbryZel()
{
    SetItemType("VEK Tessra nodeZel Ambry");
    SetOemCode(158);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    EnableStatusLed(true);
    EnableSerialLedType(true);
    EnableRedundantBackup(true);
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::ZelPreset(8, preset, u, type, -1); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeSlash;
}

wxString tsVEKNodeAmbryZel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture(GetMasterUnit() != nullptr ? "ambry-slave-front.svg"
                                                                  : "ambry-front.svg");
}

wxString tsVEKNodeAmbryZel::GetBackSvg()
{
    // An adopted unit sits inside its switch: only its front is seen.
    return GetMasterUnit() != nullptr ? wxString() : tsNodeModelKit::LoadPicture("ambry-back.svg");
}

void tsVEKNodeAmbryZel::FillClickRegions(tsClickRegionList& regions)
{
    // The first port starts at 187 with a pitch of 62, the same grid DrawPorts computes as 125 +
    // 62 * number.
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 187, 62, 63, 93);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 93);
}

void tsVEKNodeAmbryZel::DrawPorts(wxGraphicsContext* gc, const wxFont& font,
                                  const tsClickRegion& region, double scale, bool after)
{
    if (gc == nullptr || region.m_Kind != tsClickRegion::NodePort)
    {
        return;
    }
    // The cast also yields null when the region carries no port, so one test covers both cases.
    const auto* port = dynamic_cast<const tsBidirectionalPortProperty*>(region.m_Port);
    if (port == nullptr)
    {
        return;
    }
    const double s = scale;
    // Port 1 at scale 1 lands on 187 and port 8 on 621; at scale 0.5 port 1 gives 93.5, cut to 93.
    const double x0 = std::trunc((125 + 62 * region.m_Number) * s);
    const double y0 = std::trunc(55 * s);
    if (!after)
    {
        // Drawn under the picture: it shows through the socket's indicator window.
        const wxColour colour = port->GetIndicatorColour();
        gc->SetBrush(wxBrush(colour));
        gc->SetPen(wxPen(colour, 1));
        // The side grows in steps of 6 pixels because the inner product is truncated first: 36 at
        // scale 1, 18 at scale 0.5.
        const double side = 6 * std::trunc(6 * s);
        gc->DrawRectangle(x0 - 2, y0 - 2, side, side);
        return;
    }
    tsVEKNodePortDrawing::DrawConnector(gc, *this, port->GetIndicatorState(),
                                        std::trunc(x0 + 6 * s), std::trunc(y0 + 14 * s), s);
    const wxString alias = port->GetAlias();
    if (!alias.empty())
    {
        // A context without a font cannot measure, so the view's font carries the alias.
        gc->SetFont(font, GetTextColour());
        double w = 0;
        double h = 0;
        gc->GetTextExtent(alias, &w, &h);
        // Half the text width is taken off the region's middle to centre the alias.
        gc->DrawText(alias, x0 + region.m_PixelRect.width / 2 - w * 0.5,
                     region.m_PixelRect.height - h - 5 * s);
    }
}
