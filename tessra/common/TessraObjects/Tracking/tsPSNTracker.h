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
    explicit tsPSNTracker(std::uint32_t trackerId = 0) : m_TrackerId(trackerId) {}
    virtual ~tsPSNTracker() = default;

    std::uint32_t TrackerId() const { return m_TrackerId; }
    void SetTrackerId(std::uint32_t id) { m_TrackerId = id; }
    const std::string& Name() const { return m_Name; }
    void SetName(const std::string& name) { Change(m_Name, name); }
    const std::string& Description() const { return m_Description; }
    void SetDescription(const std::string& text) { Change(m_Description, text); }
    const std::string& System() const { return m_System; }
    void SetSystem(const std::string& system) { Change(m_System, system); }
    std::uint32_t Status() const { return m_Status; }
    void SetStatus(std::uint32_t status) { Change(m_Status, status); }
    /// The detail panel's text of a status; empty for values outside 0-3.
    static const char* StatusText(std::uint32_t status);

    const tsPsnVector& Position() const { return m_Position; }
    const tsPsnVector& Speed() const { return m_Speed; }
    const tsPsnVector& Orientation() const { return m_Orientation; } ///< degrees
    const tsPsnVector& Acceleration() const { return m_Acceleration; }
    const tsPsnVector& Target() const { return m_Target; }
    void SetPosition(const tsPsnVector& v) { SetVector(m_Position, v); }
    void SetSpeed(const tsPsnVector& v) { SetVector(m_Speed, v); }
    void SetOrientation(const tsPsnVector& v) { SetVector(m_Orientation, v); }
    void SetAcceleration(const tsPsnVector& v) { SetVector(m_Acceleration, v); }
    void SetTarget(const tsPsnVector& v) { SetVector(m_Target, v); }
    std::uint32_t TimeStamp() const { return m_TimeStamp; }
    void SetTimeStamp(std::uint32_t t) { Change(m_TimeStamp, t); }
    float Validity() const { return m_Validity; }
    void SetValidity(float v) { Change(m_Validity, v); }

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
    const Colour& PlanColour() const { return m_PlanColour; }
    void SetPlanColour(const Colour& c) { Change(m_PlanColour, c); }
    const PlanPosition& Plan() const { return m_Plan; }
    void SetPlan(const PlanPosition& p) { Change(m_Plan, p); }
    std::int32_t Age() const { return m_Age; }
    void AddAge(std::int32_t ms) { m_Age += ms; }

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
            m_Changed = true;
        }
    }
    bool SetVector(tsPsnVector& field, const tsPsnVector& value);

    std::uint32_t m_TrackerId;
    std::string m_Name = "New Tracker";
    std::string m_Description = "PSN Tracker";
    std::string m_System;
    std::uint32_t m_Status = static_cast<std::uint32_t>(tsPSNTrackerStatus::Online);
    tsPsnVector m_Position;
    tsPsnVector m_Speed;
    tsPsnVector m_Orientation;
    tsPsnVector m_Acceleration;
    tsPsnVector m_Target;
    std::uint32_t m_TimeStamp = 0;
    float m_Validity = 0.0f;
    Colour m_PlanColour;
    PlanPosition m_Plan;
    std::int32_t m_Age = 0;
    bool m_Changed = false;
    bool m_MotionChanged = false;
};
