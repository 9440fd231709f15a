#include "TessraObjects/Tracking/tsPSNTracker.h"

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

float tsPSNTracker::ToDegrees(float radians)
{
    // The product in single precision, the division in double, as the shown values were.
    const float product = radians * 360.0f;
    return static_cast<float>(static_cast<double>(product) / 6.283185307179586);
}

bool tsPSNTracker::SetVector(tsPsnVector& field, const tsPsnVector& value)
{
    // Each coordinate is its own value: the flag marks a real change only.
    const bool changed = !(field == value);
    if (changed)
    {
        field = value;
        m_changed = true;
    }
    return changed;
}

void tsPSNTracker::UpdateFromData(const tsPsnTrackerData& data)
{
    m_age = 0;
    SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Online));
    if (!data.hasFields)
    {
        return;
    }
    if (data.position && SetVector(m_position, *data.position))
    {
        m_motionChanged = true;
    }
    if (data.speed && SetVector(m_speed, *data.speed))
    {
        m_motionChanged = true;
    }
    if (data.orientation)
    {
        const tsPsnVector d{ToDegrees(data.orientation->x), ToDegrees(data.orientation->y),
                            ToDegrees(data.orientation->z)};
        if (SetVector(m_orientation, d))
        {
            m_motionChanged = true;
        }
    }
    if (data.validity)
    {
        Change(m_validity, *data.validity);
    }
    if (data.acceleration)
    {
        SetVector(m_acceleration, *data.acceleration);
    }
    if (data.target)
    {
        SetVector(m_target, *data.target);
    }
    if (data.timeStamp)
    {
        SetTimeStamp(*data.timeStamp);
    }
    if (m_motionChanged)
    {
        SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Moving));
    }
}

bool tsPSNTracker::ClearChangedFlags()
{
    const bool any = m_changed;
    m_changed = false;
    m_motionChanged = false;
    return any;
}
