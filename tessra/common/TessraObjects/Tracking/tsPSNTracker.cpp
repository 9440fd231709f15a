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
        m_Changed = true;
    }
    return changed;
}

void tsPSNTracker::UpdateFromData(const tsPsnTrackerData& data)
{
    m_Age = 0;
    SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Online));
    if (!data.hasFields)
    {
        return;
    }
    if (data.position && SetVector(m_Position, *data.position))
    {
        m_MotionChanged = true;
    }
    if (data.speed && SetVector(m_Speed, *data.speed))
    {
        m_MotionChanged = true;
    }
    if (data.orientation)
    {
        const tsPsnVector d{ToDegrees(data.orientation->x), ToDegrees(data.orientation->y),
                            ToDegrees(data.orientation->z)};
        if (SetVector(m_Orientation, d))
        {
            m_MotionChanged = true;
        }
    }
    if (data.validity)
    {
        Change(m_Validity, *data.validity);
    }
    if (data.acceleration)
    {
        SetVector(m_Acceleration, *data.acceleration);
    }
    if (data.target)
    {
        SetVector(m_Target, *data.target);
    }
    if (data.timeStamp)
    {
        SetTimeStamp(*data.timeStamp);
    }
    if (m_MotionChanged)
    {
        SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Moving));
    }
}

bool tsPSNTracker::ClearChangedFlags()
{
    const bool any = m_Changed;
    m_Changed = false;
    m_MotionChanged = false;
    return any;
}
