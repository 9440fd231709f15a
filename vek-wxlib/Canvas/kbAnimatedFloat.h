#pragma once
// A float that glides to a target over a number of milliseconds (zoom and view centre of a
// canvas). The owner reads m_Current to draw. User-interface thread only.
#include <vector>

#include "Canvas/kbAnimatedValue.h"

class kbAnimatedFloat : public kbAnimatedValue
{
public:
    kbAnimatedFloat() = default;

    void SetProgress(float fraction) override;

    /// Starts an animation towards target, or jumps there when durationMs is 0 (a running
    /// animation then keeps its timing and delta).
    void AnimateTo(float target, int durationMs);
    /// Current, start and target all become value.
    void Set(float value);
    /// The target while an animation is set up, else the current value.
    float GetFinalValue() const { return m_Duration != 0 ? m_Target : m_Current; }
    float GetCurrent() const { return m_Current; }
    float GetStart() const { return m_Start; }
    float GetTarget() const { return m_Target; }

    float m_Current = 0.0F;
    float m_Start = 0.0F;
    float m_Delta = 0.0F;
    float m_Target = 0.0F;
};

/// The animated values an owner's timer steps; not owned.
using kbAnimatedFloatList = std::vector<kbAnimatedValue*>;
