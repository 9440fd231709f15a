/*
 * Models a node whose 24 ports are reached through four exchangeable connector modules, and draws
 * them. The module properties are the shared state: the user edits them, ParseConfigReply
 * overwrites them with the device's report, and the click regions and inserts are derived from
 * them. A changed kind raises m_ClickRegionsOutdated; until the regions are refilled, DrawPorts
 * works with the old connector kinds, because each region carries its own. The overrides that
 * handle replies, status and property changes call tsVEKNode directly and so pass over
 * tsVEKNodeV3.
 */
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include "Object/kbObjectEvents.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeKipVarro, tsVEKNodeV3);

namespace
{
// The node report fills bytes 108 to 171 of a poll reply, so a reply shorter than 172 bytes is not
// read for it.
constexpr std::size_t NodeReportOffset = 108;
constexpr std::size_t NodeReportSize = 64;
// Base flags of the four module properties. UpdateStatus assigns them anew, with or without
// kbPROP_DISABLED, so a flag that has to last belongs here.
constexpr std::uint32_t ModuleFlags = kbPROP_TELL_OWNER;

struct BayInfo
{
    const char* label;
    int side;
    int firstPort; ///< port index of its first connector
    // Bay on the other side that serves the same ports; it is emptied when the user fits this one.
    int partner;
    int left; ///< picture units
};
// The rows must stay in the order of the Bay enum, because a row's position is used as its bay
// number. Partners share their firstPort: A and D serve port indexes 0 to 11, B and C 12 to 23.
constexpr BayInfo Bays[] = {
    {"Module A", tsClickRegion::Front, 0, tsVEKNodeKipVarro::BayD, 229},
    {"Module B", tsClickRegion::Front, 12, tsVEKNodeKipVarro::BayC, 482},
    {"Module C", tsClickRegion::Back, 12, tsVEKNodeKipVarro::BayB, 315},
    {"Module D", tsClickRegion::Back, 0, tsVEKNodeKipVarro::BayA, 570},
};

/// The bytes as UTF-8, each byte that starts no valid sequence replaced by U+FFFD.
wxString LossyUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const std::uint8_t lead = bytes[i];
        // Length 0 marks a byte that can't start a sequence: 0x80 to 0xBF are continuation bytes,
        // 0xC0 and 0xC1 would be overlong, and above 0xF4 the code point would pass U+10FFFF.
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        // A sequence cut off by the end of the input fails here, which also keeps the loop below
        // from reading past the span.
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xC0) == 0x80;
        }
        // Overlong three- and four-byte forms and surrogates.
        if (valid && length == 3)
        {
            valid =
                !(lead == 0xE0 && bytes[i + 1] < 0xA0) && !(lead == 0xED && bytes[i + 1] >= 0xA0);
        }
        // The second test is the upper limit: F4 8F starts the last valid block, and F4 90 would
        // already lie beyond U+10FFFF.
        if (valid && length == 4)
        {
            valid =
                !(lead == 0xF0 && bytes[i + 1] < 0x90) && !(lead == 0xF4 && bytes[i + 1] >= 0x90);
        }
        if (!valid)
        {
            // Only one byte is skipped, so the next one is tried as a new start. E2 82 41 becomes
            // two replacement characters followed by "A": the 41 is not swallowed by the broken
            // sequence.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        i += length;
    }
    return wxString::FromUTF8(out.data(), out.size());
}
} // namespace

tsVEKNodeKipVarro::tsVEKNodeKipVarro()
{
    SetItemType("VEK Tessra nodeKip Varro");
    SetOemCode(256);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);

    m_Temperature.Init(this, "Temperature", wxString(), kbPROP_DISABLED | kbPROP_NO_XML,
                       wxString());
    InsertPropertyInCategory(&m_Temperature, _("Node Information"));
    m_ModuleCategory.Init(this, _("Module Info"));
    InsertIntoCategory(&m_ModuleCategory, _("Node Information"), true);
    wxPGChoices choices;
    choices.Add("Empty", Empty);
    choices.Add("EtherCon", EtherCon);
    choices.Add("RJ45", Rj45);
    // Indexed by bay. The front bays start fitted and their back partners empty, so the defaults
    // already keep to one module for each pair.
    const int starts[BayCount] = {Rj45, Rj45, Empty, Empty};
    for (int bay = 0; bay < BayCount; ++bay)
    {
        kbEnumProperty& module = GetModule(bay);
        module.Init(this, wxGetTranslation(Bays[bay].label), wxString(), ModuleFlags, choices,
                    starts[bay]);
        // The modules are filed under the category's label, so the category has to be initialised
        // and inserted before this loop.
        InsertPropertyInCategory(&module, m_ModuleCategory.GetLabel());
    }

    EnableRedundantBackup(true);
    EnableSerialLedType(true);
    // Neither shown nor saved, in keeping with ParseConfigReply, which takes no intensities from
    // this device.
    m_LedsIntensity.m_Flags = kbPROP_HIDDEN | kbPROP_NO_XML;
    m_Model.SetPortStatusReport(false);
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::ZelPreset(24, preset, u, type, 5); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeSlash;
}

void tsVEKNodeKipVarro::OnPropertyChanged(const wxString& key)
{
    int changed = -1;
    for (int bay = 0; bay < BayCount; ++bay)
    {
        if (key == GetModule(bay).GetName())
        {
            changed = bay;
        }
    }
    if (changed >= 0)
    {
        if (GetModule(changed).GetValue() != Empty)
        {
            // Fitting C empties B, for example. Setting a bay to Empty leaves its partner alone,
            // so both bays of a pair may be empty.
            GetModule(Bays[changed].partner).SetValue(Empty);
        }
        // Sent after the partner has been emptied, so a listener finds the pair in its final
        // state.
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
        m_ClickRegionsOutdated = true;
    }
    else if (key.StartsWith("Module"))
    {
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
    // Not the third generation's forwarding: this node is never a slave unit.
    tsVEKNode::OnPropertyChanged(key);
}

wxString tsVEKNodeKipVarro::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("kipvarro-front.svg");
}

wxString tsVEKNodeKipVarro::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("kipvarro-back.svg");
}

// The order is fixed by DrawPortSymbols, which expects these two pictures at positions 2 and 3,
// behind the front and back pictures. A new picture belongs at the end, and GetExtraImageCount
// must grow with it.
wxString tsVEKNodeKipVarro::GetExtraImageSvg(int index)
{
    switch (index)
    {
    case 0:
        return tsNodeModelKit::LoadPicture("kipvarro-ethercon.svg");
    case 1:
        return tsNodeModelKit::LoadPicture("kipvarro-rj45.svg");
    default:
        return wxString();
    }
}

void tsVEKNodeKipVarro::OnArtPollReply(std::span<const std::uint8_t> reply)
{
    tsVEKNode::OnArtPollReply(reply);
    // A reply too short to hold the whole report leaves the last temperature in place.
    if (reply.size() < NodeReportOffset + NodeReportSize)
    {
        return;
    }
    std::span<const std::uint8_t> report = reply.subspan(NodeReportOffset, NodeReportSize);
    // The text ends at the first zero byte. Without one, find returns the end and all 64 bytes are
    // taken.
    const auto end = std::find(report.begin(), report.end(), std::uint8_t{0});
    m_Temperature.SetValue(LossyUtf8(report.first(static_cast<std::size_t>(end - report.begin()))));
}

void tsVEKNodeKipVarro::UpdateStatus()
{
    // Module A's flags stand for all four: the device reports its modules while reachable.
    const bool reachable = GetStatus() >= tsNetworkItemStatus::Online;
    const bool disabled = GetModule(BayA).HasFlag(kbPROP_DISABLED);
    // The flags are rewritten only when reachability and the disabled flag disagree, so repeated
    // status updates without a change leave the properties untouched.
    if (reachable != disabled)
    {
        for (kbEnumProperty& module : m_Modules)
        {
            module.m_Flags = reachable ? (ModuleFlags | kbPROP_DISABLED) : ModuleFlags;
        }
    }
    tsVEKNode::UpdateStatus();
}

void tsVEKNodeKipVarro::FillClickRegions(tsClickRegionList& regions)
{
    for (const BayInfo& bay : Bays)
    {
        // The bay number comes from the row's address, which works only while the loop variable is
        // a reference into Bays; a copy would break the subtraction.
        const int kind = GetModule(static_cast<int>(&bay - Bays)).GetValue();
        int p = bay.firstPort;
        // Port indexes count from 0 but the number given to a region counts from 1. Two rows of
        // height 46 fill 92 of the device region's 93 units.
        auto add = [&](int x, int y, int width, int port)
        {
            auto region = std::make_unique<tsClickRegion>(this, wxRect(x, y, width, 46), port + 1,
                                                          tsNodeModelKit::PortAt(*this, port),
                                                          tsClickRegion::NodePort, bay.side);
            region->m_Connector = kind;
            regions.Append(std::move(region));
        };
        // An empty bay, or a kind other than the two handled here, adds no port regions.
        if (kind == EtherCon)
        {
            // Three blocks of two columns, each column holding two ports, one above the other. In
            // bay B, block 66 and column 1 give x = 482 + 7 + 66 + 28 = 583 with p at 18, so port
            // 19 is on top and port 20 below it.
            for (const int block : {0, 66, 132})
            {
                for (int column = 0; column < 2; ++column, p += 2)
                {
                    const int x = bay.left + 7 + block + 28 * column;
                    add(x, 0, 28, p);
                    add(x, 46, 28, p + 1);
                }
            }
        }
        else if (kind == Rj45)
        {
            // Six evenly spaced columns. The last one of bay A lies at x = 229 + 9 + 5 * 31 = 393
            // and holds ports 11 and 12.
            for (int column = 0; column < 6; ++column, p += 2)
            {
                const int x = bay.left + 9 + 31 * column;
                add(x, 0, 31, p);
                add(x, 46, 31, p + 1);
            }
        }
    }
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 93);
}

void tsVEKNodeKipVarro::ParseConfigReply(std::span<const std::uint8_t> reply)
{
    tsVeknetNodeConfig config;
    // Without a back module byte the bays keep their values. A missing front byte alone counts as
    // 0, which empties A and B.
    if (tsVeknetCodec::ParseNodeConfig(reply, config) == tsVeknetError::None && config.moduleBack)
    {
        const std::uint8_t front = config.moduleFront.value_or(0);
        const std::uint8_t back = *config.moduleBack;
        // Each byte carries two bays, but the halves are swapped between the sides: A is the low
        // half of front, while C is the high half of back. A front byte of 0x12 gives A the value
        // 2 (Rj45) and B the value 1 (EtherCon).
        const int kinds[BayCount] = {front & 0x0F, front >> 4, back >> 4, back & 0x0F};
        bool changed = false;
        for (int bay = 0; bay < BayCount; ++bay)
        {
            // The comparison has to come before SetValue, which overwrites the old kind.
            changed = changed || GetModule(bay).GetValue() != kinds[bay];
            GetModule(bay).SetValue(kinds[bay]);
        }
        // As the device reports them (no partner rule), but the regions must follow.
        m_ClickRegionsOutdated = m_ClickRegionsOutdated || changed;
    }
    // The generation's intensities are not read: this device does not report them.
    tsVEKNode::ParseConfigReply(reply);
}

void tsVEKNodeKipVarro::DrawPorts(wxGraphicsContext* gc, const wxFont& font,
                                  const tsClickRegion& region, double scale, bool after)
{
    // Everything lies over the inserts, which the picture pass would hide.
    if (gc == nullptr || !after || region.m_Kind != tsClickRegion::NodePort)
    {
        return;
    }
    const auto* port = dynamic_cast<const tsBidirectionalPortProperty*>(region.m_Port);
    if (port == nullptr)
    {
        return;
    }
    const double s = scale;
    const int halfW = region.m_PixelRect.width / 2;
    const int halfH = region.m_PixelRect.height / 2;
    double d = 0;
    // Odd port numbers are the top row, as FillClickRegions places them. At scale 2 the glyph
    // moves by 2 pixels there and by -16 on the bottom row.
    if (region.m_Connector == Rj45)
    {
        // RJ45 sockets sit lower on the top row and higher on the bottom one.
        d = region.m_Number % 2 != 0 ? std::trunc(s) : std::trunc(-8 * s);
    }
    tsVEKNodePortDrawing::DrawConnector(gc, *this, port->GetIndicatorState(),
                                        std::trunc(halfW + region.m_Rect.x * s - 2 * s),
                                        std::trunc(d + region.m_Rect.y * s + halfH + 2 * s), s);
    const wxString alias = port->GetAlias();
    if (!alias.empty())
    {
        // The alias is centred on the region, and its lower edge ends 5 picture units above the
        // region's bottom.
        gc->SetFont(font, GetTextColour());
        double w = 0;
        double h = 0;
        gc->GetTextExtent(alias, &w, &h);
        gc->DrawText(alias, halfW + region.m_Rect.x * s - w * 0.5,
                     region.m_PixelRect.height + region.m_Rect.y * s - h - 5 * s);
    }
}

void tsVEKNodeKipVarro::DrawPortSymbols(wxGraphicsContext* gc, double scale, bool front,
                                        const std::vector<wxBitmap>& pictures)
{
    if (gc == nullptr)
    {
        return;
    }
    struct Place
    {
        int bay;
        int left;
    };
    // The left edges repeat those in Bays, so moving a bay means changing both tables.
    const Place frontBays[] = {{BayA, 229}, {BayB, 482}};
    const Place backBays[] = {{BayC, 315}, {BayD, 570}};
    const double s = scale;
    const double top = std::trunc((front ? 13 : 14) * s);
    const double width = std::trunc(203 * s);
    const double height = std::trunc(66 * s);
    gc->SetBrush(wxBrush(wxColour(0, 0, 104)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    for (const Place& place : front ? frontBays : backBays)
    {
        const double left = std::trunc(place.left * s);
        const int module = GetModule(place.bay).GetValue();
        if (module == Empty)
        {
            gc->DrawRectangle(left, top, width, height);
            continue;
        }
        // The device's four-bit value can also be 3 to 15; for such a kind neither plate nor
        // insert is drawn.
        if (module != EtherCon && module != Rj45)
        {
            continue;
        }
        // The inserts follow front and back in the view's list.
        const std::size_t index = module == EtherCon ? 2 : 3;
        // The list may be shorter or hold a picture that failed to load; the bay is then left as
        // the background shows it.
        if (index < pictures.size() && pictures[index].IsOk())
        {
            gc->DrawBitmap(pictures[index], left, top, width, height);
        }
    }
}

void tsVEKNodeKipVarro::DrawPortTexts(wxGraphicsContext* gc, double scale, bool front)
{
    if (gc == nullptr)
    {
        return;
    }
    const double s = scale;
    const double factor = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    // Eight picture units at the given scale, with the display factor divided out: scale 2 and
    // factor 1.25 give 12.8, cut to 12. A factor that is not positive counts as 1, and the size
    // never falls below one pixel.
    const int pixels = static_cast<int>(std::trunc(8 * s / factor));
    gc->SetFont(GetAppFontForPixels(pixels > 0 ? pixels : 1), *wxWHITE);
    if (front)
    {
        gc->DrawText("A", 218 * s, 22 * s);
        gc->DrawText("B", 470 * s, 22 * s);
    }
    else
    {
        gc->DrawText("C", 304 * s, 14 * s);
        gc->DrawText("D", 559 * s, 14 * s);
    }
}
