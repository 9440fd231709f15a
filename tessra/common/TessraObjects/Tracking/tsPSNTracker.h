#pragma once
// One tracker of a position-tracking system: a document object of the pool with its values,
// its status and its age, shown on the plan view, in tracker lists and in the resource tree.
// The object pool owns trackers; tsPSNController updates and ages them. User-interface thread
// only: the receive thread posts copies of its datagrams, it never reaches a tracker.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/bmpbndl.h>

#include "Canvas/kbCanvasPositionProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "Protocol/tsPsnCodec.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"

enum class tsPSNTrackerStatus : std::uint32_t
{
    LoadedFromFile = 0,
    Lost = 1,
    Online = 2,
    Moving = 3,
};

class tsPSNTracker : public tsObjectWithPropertiesDV
{
public:
    static constexpr const char* ElementName = "PSNTracker";
    static constexpr const char* DescriptionText = "PSN Tracker";
    /// The list column that carries the status image.
    static constexpr const char* IdColumn = "GenericTracker ID";

    /// ID 0: the class factory's tracker (list prototypes).
    tsPSNTracker();
    explicit tsPSNTracker(std::uint32_t trackerId);
    ~tsPSNTracker() override;

    std::uint32_t TrackerId() const { return m_TrackerId.GetValue(); }
    void SetTrackerId(std::uint32_t id) { m_TrackerId.SetValue(id); }
    std::string Name() const { return m_Name.GetValue().utf8_string(); }
    void SetName(const std::string& name) { m_Name.SetValue(wxString::FromUTF8(name)); }
    std::string Description() const { return m_Description.GetValue().utf8_string(); }
    void SetDescription(const std::string& text) { m_Description.SetValue(wxString::FromUTF8(text)); }
    std::string System() const { return m_System.GetValue().utf8_string(); }
    void SetSystem(const std::string& system) { m_System.SetValue(wxString::FromUTF8(system)); }
    std::uint32_t Status() const { return m_Status.GetValue(); }
    void SetStatus(std::uint32_t status) { m_Status.SetValue(status); }
    /// The detail panel's text of a status; empty for values outside 0-3.
    static const char* StatusText(std::uint32_t status);
    /// Index into the status images of a status (0 grey, 1 green, 3 red, 5 blue); -1 for
    /// values outside 0-3.
    static int StatusImage(std::uint32_t status);
    /// The plan-view dot of a status; black (the toolkit's default brush) outside 0-3.
    static wxColour StatusDotColour(std::uint32_t status);

    tsPsnVector Position() const { return Get(m_DataPosition); }
    tsPsnVector Speed() const { return Get(m_Speed); }
    tsPsnVector Orientation() const { return Get(m_Orientation); } ///< degrees
    tsPsnVector Acceleration() const { return Get(m_Acceleration); }
    tsPsnVector Target() const { return Get(m_Target); }
    void SetPosition(const tsPsnVector& v) { Put(m_DataPosition, v); }
    void SetSpeed(const tsPsnVector& v) { Put(m_Speed, v); }
    void SetOrientation(const tsPsnVector& v) { Put(m_Orientation, v); }
    void SetAcceleration(const tsPsnVector& v) { Put(m_Acceleration, v); }
    void SetTarget(const tsPsnVector& v) { Put(m_Target, v); }
    std::uint32_t TimeStamp() const { return m_TimeStamp.GetValue(); }
    void SetTimeStamp(std::uint32_t t) { m_TimeStamp.SetValue(t); }
    float Validity() const { return m_Validity.GetValue(); }
    void SetValidity(float v) { m_Validity.SetValue(v); }

    /// How the plan view shows the tracker: its box colour and where its centre sits.
    struct Colour
    {
        std::uint8_t red = 150;
        std::uint8_t green = 150;
        std::uint8_t blue = 150;
        bool operator==(const Colour&) const = default;
    };
    struct PlanPosition
    {
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const PlanPosition&) const = default;
    };
    Colour PlanColour() const;
    void SetPlanColour(const Colour& c);
    PlanPosition Plan() const;
    void SetPlan(const PlanPosition& p);
    std::int32_t Age() const { return m_Age; }
    void AddAge(std::int32_t ms) { m_Age += ms; }

    /// Applies one tracker chunk of a data packet: age 0, Online, or Moving when position,
    /// speed or orientation changed since the flags were last cleared.
    void UpdateFromData(const tsPsnTrackerData& data);

    /// Radians as the wire carries them to the degrees shown.
    static float ToDegrees(float radians);

    /// Seven 16 x 16 dots in the order StatusImage indexes them: grey, green, orange, red,
    /// red, blue, yellow.
    static void AddStatusImages(std::vector<wxBitmapBundle>& images);

    // Document object
    /// "3 - Alice": the tracker ID, then the name.
    wxString GetTreeLabel() override;
    /// -1 for the selected image; otherwise the status image.
    int GetTreeImage(int kind) override;
    /// A new item, or the existing one relabelled with its image following the status.
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& item) override;
    /// The ID column also carries the status image.
    void FillListItem(const wxString& columnName, wxListItem& item) override;
    /// By tracker ID; 0 for an object of another kind.
    int Compare(kbObjectWithProperties* other) override;
    /// The box with the tracker ID.
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// Zoomed in the detail panel; further out the name and the status dot.
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;

    /// The name as the detail panel draws it: whole when it fits half the box, else cut and
    /// ended with "..".
    static wxString FitName(const wxString& name, double nameWidth, double objectWidth);

private:
    void InitProperties(std::uint32_t trackerId);
    static tsPsnVector Get(const kbCanvasPositionProperty& p);
    static void Put(kbCanvasPositionProperty& p, const tsPsnVector& v);

    kbCategoryProperty m_Generic;
    kbUIntProperty m_TrackerId;
    kbStringProperty m_Name;
    kbStringProperty m_Description;
    kbStringProperty m_System;
    kbUIntProperty m_Status;
    kbCategoryProperty m_Data;
    kbCanvasPositionProperty m_DataPosition;
    kbCanvasPositionProperty m_Speed;
    kbCanvasPositionProperty m_Orientation;
    kbCanvasPositionProperty m_Acceleration;
    kbCanvasPositionProperty m_Target;
    kbUIntProperty m_TimeStamp;
    kbFloatProperty m_Validity;
    kbCategoryProperty m_PlanView;
    kbColorProperty m_Colour;
    std::int32_t m_Age = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsPSNTracker);
};
