#pragma once
// One channel of a patched fixture: up to five candidate values, one per value layer
// (tsParameterLayer), of which the highest-priority active one is in force; timed fades on the
// Controlled and Running Test layers; and the write of the value in force into the channel
// override table of its universe, or into the control-source table of a node port, after every
// change and every fade step. Owned by its fixture; the fixture and the universe are not
// owned; the library parameter is shared. User-interface thread only.
#include <memory>

#include "Object/kbObjectWithReference.h"

class kbLibParameter;
class tsDmxOverrideTarget;
class tsFixture;

class tsFixtureParameter : public kbObjectWithReference
{
public:
    tsFixtureParameter();
    /// The library parameter is shared: a refresh of the library fixture replaces its list
    /// while this parameter still reads it.
    tsFixtureParameter(tsFixture* fixture, std::shared_ptr<kbLibParameter> libParameter);
    /// Releases every layer first, so the channel's override goes away with the parameter.
    ~tsFixtureParameter() override;

    /// The highest-priority layer in both mask and the active mask; 0 when none.
    int GetTopLayer(int mask) const;
    /// The value of GetTopLayer(mask); -1 when no layer qualifies. Mask 255: the value in force.
    int GetLayerValue(int mask) const;
    void ActivateLayer(int bit) { m_ActiveMask |= bit; }
    int GetActiveMask() const { return m_ActiveMask; }

    /// -1 releases; with a time (ms) the value fades from the value in force.
    void SetControlValue(int value, int timeMs);
    void SetTestValue(int value, int timeMs);
    void SetMacroValue(int value);
    /// layer 1 or 4; second picks the library's second default (Running Test only).
    void ApplyDefaultValue(int layer, int timeMs, bool second);
    /// Nothing at all without a library highlight value.
    void ApplyHighlightValue(int layer);
    /// Locks at the channel's received value; nothing when it cannot be read.
    void Lock();
    /// layer 1, 2, 4, 8, 16 or -1 for all.
    void Release(int layer, int timeMs);
    void StepFades(int elapsedMs);
    void EndTestFade() { m_TestFinished = true; }

    void Output();
    void BindToUniverse();
    /// BindToUniverse with the part's universe and address already looked up (GetPart-
    /// UniverseAndAddress of the parameter's part); join false when the fixture has joined that
    /// universe already, for another of its parameters.
    void BindToUniverse(tsDmxOverrideTarget* universe, int address, bool join);
    /// The universe is going away: forget it without touching it.
    void ForgetUniverse(const tsDmxOverrideTarget* universe);

    /// The received value of the patched channel; -1 when unpatched, not in a universe, or the
    /// universe has never carried data.
    int ReadPatchedChannel(bool received) const;
    /// As ReadPatchedChannel(true) without the universe-state check.
    int GetUniverseValue() const;
    /// The bound universe's current value on the bound channel; -1 without one.
    int GetBoundChannelValue() const;

    int GetControlValue() const { return m_ControlValue; }
    int GetLockedValue() const { return m_LockedValue; }
    int GetMacroValue() const { return m_MacroValue; }
    int GetTestValue() const { return m_TestValue; }
    int GetHighlightValue() const { return m_HighlightValue; }
    bool IsControlFadeRunning() const { return !m_ControlFinished; }
    bool IsTestFadeRunning() const { return !m_TestFinished; }
    kbLibParameter* GetLibParameter() const { return m_LibParameter.get(); }
    tsFixture* GetFixture() const { return m_Fixture; }
    tsDmxOverrideTarget* GetBoundUniverse() const { return m_BoundUniverse; }
    int GetBoundChannel() const { return m_BoundChannel; }

private:
    /// 1-based channel of the parameter in its part's universe, or -1 when unpatched there.
    int PatchedChannel() const;
    void StartControlFade(int start, int target, int timeMs, bool releaseAtEnd);
    void ClearControl();

    int m_ControlValue = -1;
    int m_LockedValue = -1;
    int m_MacroValue = -1;
    int m_TestValue = -1;
    int m_HighlightValue = -1;
    std::shared_ptr<kbLibParameter> m_LibParameter;
    tsFixture* m_Fixture = nullptr;
    tsDmxOverrideTarget* m_BoundUniverse = nullptr;
    int m_BoundChannel = 0;
    int m_TestTarget = 0;
    int m_TestStart = 0;
    int m_TestDuration = 0;
    int m_TestElapsed = 0;
    bool m_TestFinished = true;
    int m_ControlTarget = 0;
    int m_ControlStart = 0;
    int m_ControlDuration = 0;
    int m_ControlElapsed = 0;
    bool m_ControlFinished = true;
    bool m_ReleaseAtEnd = false;
    int m_ActiveMask = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFixtureParameter);
};
