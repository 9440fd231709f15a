/*
 * Holds one tracker's values as properties, turns wire data into those values and a status, and
 * shows them in lists, in the tree and on the plan. Data enter through UpdateFromData, which
 * resets the age and picks Online or Moving from the changed flags; the ageing tick of
 * tsPSNController clears those flags and later lowers the status. The stored status number selects
 * the text, the image index and the dot colour, and the last two have to agree with the order in
 * AddStatusImages. Drawing is split between the box with the ID and details that depend on the
 * zoom.
 */
#include "TessraObjects/Tracking/tsPSNTracker.h"

#include <cmath>
#include <initializer_list>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/listbase.h>
#include <wx/pen.h>
#include <wx/treectrl.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsPSNTracker, tsCanvasObjectClassBase);

// Creation by class name needs a constructor without arguments. It delegates, so both ways of
// making a tracker set up the same properties.
tsPSNTracker::tsPSNTracker() : tsPSNTracker(0) {}

tsPSNTracker::tsPSNTracker(std::uint32_t trackerId)
{
    InitProperties(trackerId);
    // A new tracker has changed nothing yet: the first data decide whether it moves.
    ClearChangedFlags();
}

tsPSNTracker::~tsPSNTracker() = default;

void tsPSNTracker::InitProperties(std::uint32_t trackerId)
{
    SetElementName(ElementName);
    // Labels are the names in the show file, so they stay untranslated.
    m_Generic.Init(this, "Generic");
    m_TrackerId.Init(this, "Tracker ID", wxString(), kbPROP_COLUMN | kbPROP_DISABLED, trackerId);
    m_Name.Init(this, "Name", wxString(), kbPROP_COLUMN | kbPROP_DISABLED, "New Tracker");
    m_Description.Init(this, "Description", wxString(), kbPROP_DISABLED, DescriptionText);
    m_System.Init(this, "System", wxString(), kbPROP_COLUMN | kbPROP_DISABLED, wxString());
    // A new tracker is Online at age 0, so it ages even when no data follow: at 250 ms a tick, 20
    // ticks give 5000, which is not yet above LostAfterMs, and the 21st makes it Lost.
    m_Status.Init(this, "Status", wxString(), kbPROP_DISABLED | kbPROP_HIDDEN,
                  static_cast<std::uint32_t>(tsPSNTrackerStatus::Online));
    m_Data.Init(this, "Data");
    const std::uint32_t data = kbPROP_COLUMN | kbPROP_DISABLED;
    m_DataPosition.Init(this, "Position", true, data);
    m_Speed.Init(this, "Speed", true, data);
    m_Orientation.Init(this, "Orientation", true, data);
    m_Acceleration.Init(this, "Acceleration", true, data);
    m_Target.Init(this, "Target", true, data);
    m_TimeStamp.Init(this, "Time Stamp", wxString(), data, 0);
    m_Validity.Init(this, "Validity", wxString(), data, 0.0f);
    m_PlanView.Init(this, "Plan view");
    m_Colour.Init(this, "Color", wxString(), 0, GetTextColour());
    // The canvas object's own position: where the box sits on the plan.
    m_Position.Init(this, "Position", false, 0);
    // Each category stands directly before the properties of its group, so a new property belongs
    // behind its own category.
    for (kbProperty* p : std::initializer_list<kbProperty*>{
             &m_Generic, &m_TrackerId, &m_Name, &m_Description, &m_System, &m_Status, &m_Data,
             &m_DataPosition, &m_Speed, &m_Orientation, &m_Acceleration, &m_Target, &m_TimeStamp,
             &m_Validity, &m_PlanView, &m_Colour, &m_Position})
    {
        AddProperty(p);
    }
}

// The text is returned untranslated and the detail panel translates it when drawing. The status is
// a plain number, so a value outside the enum can arrive; it gives an empty string, not null.
const char* tsPSNTracker::StatusText(std::uint32_t status)
{
    switch (status)
    {
    case 0:
        return "Loaded form File";
    case 1:
        return "Lost";
    case 2:
        return "Online";
    case 3:
        return "Moving";
    default:
        return "";
    }
}

// The result is a position in the list of AddStatusImages, not a colour number: Lost gives 3, and
// the entry at 3 is made from colour 0.
int tsPSNTracker::StatusImage(std::uint32_t status)
{
    switch (status)
    {
    case 0:
        return 0;
    case 1:
        return 3;
    case 2:
        return 1;
    case 3:
        return 5;
    default:
        return -1;
    }
}

// Takes the colour number directly, without the image list. Moving is colour 4 here, while
// StatusImage gives 5, the entry that holds colour 4.
wxColour tsPSNTracker::StatusDotColour(std::uint32_t status)
{
    switch (status)
    {
    case 0:
        return GetStatusColour(3);
    case 1:
        return GetStatusColour(0);
    case 2:
        return GetStatusColour(2);
    case 3:
        return GetStatusColour(4);
    default:
        return *wxBLACK; // the toolkit's default brush colour
    }
}

// A full turn in radians is the divisor, so pi gives about 1130.97 / 6.28319 = 180.
float tsPSNTracker::ToDegrees(float radians)
{
    // The product in single precision, the division in double, as the shown values were.
    const float product = radians * 360.0f;
    return static_cast<float>(static_cast<double>(product) / 6.283185307179586);
}

tsPsnVector tsPSNTracker::Get(const kbCanvasPositionProperty& p)
{
    return {static_cast<float>(p.GetValue(0)), static_cast<float>(p.GetValue(1)),
            static_cast<float>(p.GetValue(2))};
}

void tsPSNTracker::Put(kbCanvasPositionProperty& p, const tsPsnVector& v)
{
    // Each coordinate on its own: the changed flag marks a real change only.
    p.SetValue(v.x, 0);
    p.SetValue(v.y, 1);
    p.SetValue(v.z, 2);
}

tsPSNTracker::Colour tsPSNTracker::PlanColour() const
{
    const wxColour c = m_Colour.GetValue();
    return {c.Red(), c.Green(), c.Blue()};
}

// Only red, green and blue pass through Colour, so an alpha value is lost when a colour is read
// and set again.
void tsPSNTracker::SetPlanColour(const Colour& c)
{
    m_Colour.SetValue(wxColour(c.red, c.green, c.blue));
}

tsPSNTracker::PlanPosition tsPSNTracker::Plan() const
{
    return {static_cast<float>(m_Position.GetValue(0)), static_cast<float>(m_Position.GetValue(1))};
}

// Writes the canvas position, not m_DataPosition, so shifting the box on the plan does not count
// as movement in UpdateFromData.
void tsPSNTracker::SetPlan(const PlanPosition& p)
{
    m_Position.SetValue(p.x, 0);
    m_Position.SetValue(p.y, 1);
}

// A field absent from the chunk keeps its earlier value. Online is set whatever the status was, so
// data also bring back a Lost tracker or one loaded from a file. Changes of acceleration or target
// alone do not make it Moving.
void tsPSNTracker::UpdateFromData(const tsPsnTrackerData& data)
{
    m_Age = 0;
    SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Online));
    if (data.position)
    {
        SetPosition(*data.position);
    }
    if (data.speed)
    {
        SetSpeed(*data.speed);
    }
    if (data.orientation)
    {
        SetOrientation({ToDegrees(data.orientation->x), ToDegrees(data.orientation->y),
                        ToDegrees(data.orientation->z)});
    }
    if (data.validity)
    {
        SetValidity(*data.validity);
    }
    if (data.acceleration)
    {
        SetAcceleration(*data.acceleration);
    }
    if (data.target)
    {
        SetTarget(*data.target);
    }
    // HandlePacket has already stored the packet's time stamp; the tracker's own, when sent,
    // replaces it.
    if (data.timeStamp)
    {
        SetTimeStamp(*data.timeStamp);
    }
    // The flags are cleared by the ageing tick: moving means moved within this tick.
    if (m_DataPosition.m_Changed || m_Speed.m_Changed || m_Orientation.m_Changed)
    {
        SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Moving));
    }
}

// StatusImage returns only 0, 1, 3 and 5. The entries at 2, 4 and 6 still have to stay, or those
// behind them would move to another index.
void tsPSNTracker::AddStatusImages(std::vector<wxBitmapBundle>& images)
{
    for (const unsigned colour : {3u, 2u, 1u, 0u, 0u, 4u, 5u})
    {
        AddStatusDotIcon(GetStatusColour(colour), images);
    }
}

wxString tsPSNTracker::GetTreeLabel()
{
    // The name is appended outside Format, so a percent sign in it is not read as a format code.
    return wxString::Format("%u - ", static_cast<unsigned>(TrackerId())) + m_Name.GetValue();
}

int tsPSNTracker::GetTreeImage(int kind)
{
    return kind != 0 ? -1 : StatusImage(Status());
}

wxTreeItemId tsPSNTracker::AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                       const wxTreeItemId& item)
{
    return AddTreeItemWithStatus(tree, parent, item);
}

void tsPSNTracker::FillListItem(const wxString& columnName, wxListItem& item)
{
    // The base class goes first, so the image is added to its result, and the mask keeps the bits
    // already set.
    tsObjectWithPropertiesDV::FillListItem(columnName, item);
    if (columnName == IdColumn)
    {
        item.SetImage(GetTreeImage(0));
        item.SetMask(item.GetMask() | wxLIST_MASK_IMAGE);
    }
}

// Equal IDs are ordered by name, case-sensitively. The IDs are compared, not subtracted, because
// an unsigned difference would wrap.
int tsPSNTracker::Compare(kbObjectWithProperties* other)
{
    const auto* tracker = dynamic_cast<tsPSNTracker*>(other);
    if (tracker == nullptr)
    {
        return 0;
    }
    if (TrackerId() != tracker->TrackerId())
    {
        return TrackerId() < tracker->TrackerId() ? -1 : 1;
    }
    return m_Name.GetValue().Cmp(tracker->m_Name.GetValue());
}

wxString tsPSNTracker::FitName(const wxString& name, double nameWidth, double objectWidth)
{
    // A width of zero must return here, since the width is the divisor below; in a box narrower
    // than 4 the first test alone would let it through.
    if (!(nameWidth > objectWidth / 2 - 2) || nameWidth <= 0.0)
    {
        return name;
    }
    // Cuts in proportion to the average character width: a box of 100 and a 20-character name 90
    // wide give 45 / 90 * 20 = 10 characters. Taking 1 off before truncating and adding it back
    // keeps one character when the share lies between 0 and 1.
    const double keep =
        std::trunc((objectWidth / 2 - 5) / nameWidth * static_cast<double>(name.length()) - 1.0) +
        1.0;
    // A very narrow box keeps no character rather than a negative count.
    return name.Left(keep > 0.0 ? static_cast<std::size_t>(keep) : 0) + "..";
}

void tsPSNTracker::DrawObject(wxGraphicsContext* gc, float)
{
    if (gc == nullptr)
    {
        return;
    }
    const wxColour colour = m_Colour.GetValue();
    const wxRealPoint inner = GetInnerSize();
    gc->SetBrush(wxBrush(colour));
    // Unselected, the outline has the fill colour, so only a selected box shows a border.
    gc->SetPen(wxPen(IsSelected() ? wxColour(200, 200, 200) : colour, 2));
    gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
    gc->SetFont(GetAppFont(-1), *wxWHITE);
    DrawScaledText(gc, wxString::Format("%u", static_cast<unsigned>(TrackerId())), 2.0, -1.0);
}

void tsPSNTracker::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool)
{
    if (gc == nullptr)
    {
        return;
    }
    const double z = zoom;
    const double s = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    const double w = GetWidth();
    const double h = GetHeight();
    // A smaller zoom value means closer in. At scale 1 the panel shows up to 0.052, name and dot
    // below 0.3, the dot alone below 5, and nothing from there on.
    if (z <= 0.05 / s + 0.002)
    {
        gc->SetFont(GetAppFont(3), *wxWHITE);
        const wxString name = m_Name.GetValue();
        double width = 0.0;
        // Measured with the font set above; another font here would make FitName cut at the wrong
        // place.
        GetScaledTextExtent(gc, name, &width, nullptr, nullptr, nullptr);
        DrawScaledText(gc, FitName(name, width, w), w / 2 - 1, 4.0);
        gc->SetFont(GetAppFont(1), *wxWHITE);
        DrawScaledText(gc, "System: " + m_System.GetValue(), w / 2 - 1, 7.0);
        DrawScaledText(gc, "Status: " + wxGetTranslation(StatusText(Status())), w / 2 - 1, 8.0);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(150, 150, 150)));
        gc->DrawRoundedRectangle(2.0, 11.0, w - 9, h - 18, 1.0);
        gc->PushState();
        gc->Scale(0.125, 0.125);
        // The shift is in scaled units: 91.2 / 8 = 11.4, just inside the panel that starts at 11.
        // Each row then moves down 8 / 8 = 1 unit, until PopState restores the transform.
        gc->Translate(0.0, 91.2);
        gc->SetFont(GetAppFont(7), *wxWHITE);
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->SetPen(wxPen(wxColour(100, 100, 100), 1));
        for (const kbProperty* p : std::initializer_list<const kbProperty*>{
                 &m_DataPosition, &m_Speed, &m_Orientation, &m_Acceleration, &m_Target,
                 &m_Validity, &m_TimeStamp})
        {
            DrawLabelBox(gc, p->GetLabel(), p->GetValueText());
            gc->Translate(0.0, 8.0);
        }
        gc->PopState();
        return;
    }
    if (z < 0.3 / s)
    {
        DrawCaption(gc, m_Name.GetValue());
    }
    if (z < 5.0)
    {
        gc->SetBrush(wxBrush(StatusDotColour(Status())));
        gc->SetPen(wxPen(GetTextColour(), 1));
        gc->DrawRoundedRectangle(12.0, 12.0, 20.0, 20.0, 10.0);
    }
}
