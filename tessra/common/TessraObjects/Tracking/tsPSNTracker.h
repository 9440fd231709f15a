#pragma once
// One tracker of a position-tracking system: its values, its status and its age. The object
// pool owns trackers; tsPSNController updates and ages them. User-interface thread only.
#include <cstdint>
#include <string>

#include "Protocol/tsPsnCodec.h"

enum class tsPSNTrackerStatus : std::uint32_t
{
    LoadedFromFile = 0,
    Lost = 1,
    Online = 2,
    Moving = 3,
};

class tsPSNTracker
{
public:
    explicit tsPSNTracker(std::uint32_t trackerId = 0) : m_trackerId(trackerId) {}
    virtual ~tsPSNTracker() = default;

    std::uint32_t TrackerId() const { return m_trackerId; }
    void SetTrackerId(std::uint32_t id) { m_trackerId = id; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { Change(m_name, name); }
    const std::string& Description() const { return m_description; }
    void SetDescription(const std::string& text) { Change(m_description, text); }
    const std::string& System() const { return m_system; }
    void SetSystem(const std::string& system) { Change(m_system, system); }
    std::uint32_t Status() const { return m_status; }
    void SetStatus(std::uint32_t status) { Change(m_status, status); }
    /// The detail panel's text of a status; empty for values outside 0-3.
    static const char* StatusText(std::uint32_t status);

    const tsPsnVector& Position() const { return m_position; }
    const tsPsnVector& Speed() const { return m_speed; }
    const tsPsnVector& Orientation() const { return m_orientation; } ///< degrees
    const tsPsnVector& Acceleration() const { return m_acceleration; }
    const tsPsnVector& Target() const { return m_target; }
    void SetPosition(const tsPsnVector& v) { SetVector(m_position, v); }
    void SetSpeed(const tsPsnVector& v) { SetVector(m_speed, v); }
    void SetOrientation(const tsPsnVector& v) { SetVector(m_orientation, v); }
    void SetAcceleration(const tsPsnVector& v) { SetVector(m_acceleration, v); }
    void SetTarget(const tsPsnVector& v) { SetVector(m_target, v); }
    std::uint32_t TimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(std::uint32_t t) { Change(m_timeStamp, t); }
    float Validity() const { return m_validity; }
    void SetValidity(float v) { Change(m_validity, v); }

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
    const Colour& PlanColour() const { return m_planColour; }
    void SetPlanColour(const Colour& c) { Change(m_planColour, c); }
    const PlanPosition& Plan() const { return m_plan; }
    void SetPlan(const PlanPosition& p) { Change(m_plan, p); }
    std::int32_t Age() const { return m_age; }
    void AddAge(std::int32_t ms) { m_age += ms; }

    /// Applies one tracker chunk of a data packet: age 0, Online, or Moving when position,
    /// speed or orientation changed since the flags were last cleared.
    void UpdateFromData(const tsPsnTrackerData& data);
    /// Clears the changed flags; true when any was set.
    bool ClearChangedFlags();

    /// Radians as the wire carries them to the degrees shown.
    static float ToDegrees(float radians);

private:
    template <typename T> void Change(T& field, const T& value)
    {
        if (!(field == value))
        {
            field = value;
            m_changed = true;
        }
    }
    bool SetVector(tsPsnVector& field, const tsPsnVector& value);

    std::uint32_t m_trackerId;
    std::string m_name = "New Tracker";
    std::string m_description = "PSN Tracker";
    std::string m_system;
    std::uint32_t m_status = static_cast<std::uint32_t>(tsPSNTrackerStatus::Online);
    tsPsnVector m_position;
    tsPsnVector m_speed;
    tsPsnVector m_orientation;
    tsPsnVector m_acceleration;
    tsPsnVector m_target;
    std::uint32_t m_timeStamp = 0;
    float m_validity = 0.0f;
    Colour m_planColour;
    PlanPosition m_plan;
    std::int32_t m_age = 0;
    bool m_changed = false;
    bool m_motionChanged = false;
};
