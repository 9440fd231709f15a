/*
 * Holds the layered values of one fixture channel and writes the winning one out. Setters change a
 * layer's value and its bit in the active mask, then call Output, which resolves the top layer and
 * sends its value, or -1 with no layer active, to the universe or node port. A timed change only
 * records start, target and duration; StepFades has to be called with the elapsed milliseconds to
 * move it. Reads of the incoming value go through the bound universe, so BindToUniverse must run
 * before a fade or Lock can start from that value.
 */
#include "TessraObjects/Fixtures/tsFixtureParameter.h"

#include <algorithm>
#include <utility>

#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFixtureParameter, kbObjectWithReference);

namespace
{
// Output checks 0-based channels, 0 to 511, against this; PatchedChannel checks 1-based ones, 1 to
// 512.
constexpr int kChannels = 512;

// Works in long long so the product cannot overflow. From 0 to 255 over 2000 ms, 500 ms gives 255
// * 500 / 2000 = 63. Duration must not be 0; StepFades calls this only while elapsed is below
// duration. A target of -1 is clamped, so such a fade runs down to 0.
int Interpolate(int start, int target, long long elapsed, int duration)
{
    const long long v = start + (static_cast<long long>(target) - start) * elapsed / duration;
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

bool IsDmxValue(int value)
{
    return value >= 0 && value <= 255;
}
} // namespace

tsFixtureParameter::tsFixtureParameter() = default;

tsFixtureParameter::tsFixtureParameter(tsFixture* fixture,
                                       std::shared_ptr<kbLibParameter> libParameter)
    : m_LibParameter(std::move(libParameter)), m_Fixture(fixture)
{
}

tsFixtureParameter::~tsFixtureParameter()
{
    // An idle parameter writes nothing here. Otherwise the release goes through Output, so the
    // fixture must still be alive, and so must the universe unless ForgetUniverse has dropped it.
    if (m_ActiveMask != 0)
    {
        Release(tsParameterLayer::ReleaseAll, 0);
    }
}

int tsFixtureParameter::GetTopLayer(int mask) const
{
    using namespace tsParameterLayer;
    const int active = mask & m_ActiveMask;
    // The list order is the priority, whatever the bit values are: with Controlled and Highlight
    // both active, Highlight wins.
    for (int bit : {RunningMacro, Highlight, RunningTest, Controlled, Locked})
    {
        if ((active & bit) != 0)
        {
            return bit;
        }
    }
    return None;
}

int tsFixtureParameter::GetLayerValue(int mask) const
{
    switch (GetTopLayer(mask))
    {
    case tsParameterLayer::RunningMacro:
        return m_MacroValue;
    case tsParameterLayer::Highlight:
        return m_HighlightValue;
    case tsParameterLayer::RunningTest:
        return m_TestValue;
    case tsParameterLayer::Controlled:
        return m_ControlValue;
    case tsParameterLayer::Locked:
        return m_LockedValue;
    default:
        return -1;
    }
}

// The fade runs on the Controlled layer whichever layer supplied the start value, so a higher
// active layer hides it. With releaseAtEnd the layer is dropped at the end instead of staying at
// the target.
void tsFixtureParameter::StartControlFade(int start, int target, int timeMs, bool releaseAtEnd)
{
    m_ControlValue = start;
    m_ControlStart = start;
    m_ControlTarget = target;
    m_ControlElapsed = 0;
    m_ControlDuration = timeMs;
    m_ControlFinished = false;
    m_ReleaseAtEnd = releaseAtEnd;
    ActivateLayer(tsParameterLayer::Controlled);
    if (m_Fixture != nullptr)
    {
        m_Fixture->ExtendFadeTime(timeMs);
    }
    Output();
}

// Neither stops a running fade nor writes the channel: callers set m_ControlFinished first and
// call Output afterwards.
void tsFixtureParameter::ClearControl()
{
    m_ControlValue = -1;
    m_ActiveMask &= ~tsParameterLayer::Controlled;
}

void tsFixtureParameter::SetControlValue(int value, int timeMs)
{
    // A value set at once also ends a fade still running, which would overwrite it next tick.
    m_ControlFinished = true;
    if (timeMs > 0)
    {
        // The fade starts from what the channel shows now: the value in force, else the universe's
        // value, else 0. The start is therefore never -1, and a timed release always fades.
        int start = GetLayerValue(tsParameterLayer::All);
        if (start == -1)
        {
            start = GetUniverseValue();
        }
        if (start == -1)
        {
            start = 0;
        }
        if (start != value)
        {
            // For a release the target -1 is only a placeholder; StepFades replaces it with the
            // received value at each step before the end.
            StartControlFade(start, value, timeMs, value == -1);
            return;
        }
    }
    if (value == -1)
    {
        ClearControl();
    }
    else if (IsDmxValue(value))
    {
        m_ControlValue = value;
        ActivateLayer(tsParameterLayer::Controlled);
    }
    Output();
}

// A release takes effect at once whatever timeMs says, and a value outside 0 to 255 leaves the
// layer and its fade as they were.
void tsFixtureParameter::SetTestValue(int value, int timeMs)
{
    if (value == -1)
    {
        m_TestFinished = true;
        m_TestValue = -1;
        m_ActiveMask &= ~tsParameterLayer::RunningTest;
    }
    else if (IsDmxValue(value))
    {
        m_TestFinished = true;
        if (timeMs > 0)
        {
            int start = GetLayerValue(tsParameterLayer::All);
            if (start == -1)
            {
                start = ReadPatchedChannel(true);
            }
            m_TestDuration = timeMs;
            m_TestElapsed = 0;
            m_TestFinished = false;
            m_TestTarget = value;
            m_TestStart = start;
            m_TestValue = start;
        }
        else
        {
            m_TestValue = value;
        }
        ActivateLayer(tsParameterLayer::RunningTest);
    }
    Output();
}

// This layer has no fade and tops the priority list, so a valid value shows at once. The layers
// below keep their values and reappear after -1.
void tsFixtureParameter::SetMacroValue(int value)
{
    if (value == -1)
    {
        m_MacroValue = -1;
        m_ActiveMask &= ~tsParameterLayer::RunningMacro;
    }
    else if (IsDmxValue(value))
    {
        m_MacroValue = value;
        ActivateLayer(tsParameterLayer::RunningMacro);
    }
    Output();
}

void tsFixtureParameter::ApplyDefaultValue(int layer, int timeMs, bool second)
{
    if (m_LibParameter == nullptr)
    {
        Output();
        return;
    }
    if (layer == tsParameterLayer::Controlled)
    {
        m_ControlFinished = true;
        ActivateLayer(tsParameterLayer::Controlled);
        const int target = m_LibParameter->GetDefault();
        if (timeMs > 0)
        {
            // Starts from the Controlled layer's own value, not the value in force as
            // SetControlValue does, and reads the channel only when that layer holds none.
            const int start = m_ControlValue != -1 ? m_ControlValue : ReadPatchedChannel(true);
            if (start != target)
            {
                m_ControlValue = start;
                m_ControlStart = start;
                m_ControlTarget = target;
                m_ControlElapsed = 0;
                m_ControlDuration = timeMs;
                m_ControlFinished = false;
                m_ReleaseAtEnd = false;
                Output();
                return;
            }
        }
        m_ControlValue = target;
    }
    else if (layer == tsParameterLayer::RunningTest)
    {
        m_TestFinished = true;
        // Running Test takes the default at once; timeMs counts for the Controlled layer only.
        m_TestValue = second ? m_LibParameter->GetSecondDefault() : m_LibParameter->GetDefault();
        ActivateLayer(tsParameterLayer::RunningTest);
    }
    Output();
}

void tsFixtureParameter::ApplyHighlightValue(int layer)
{
    const int value = m_LibParameter != nullptr ? m_LibParameter->GetHighlight() : -1;
    if (value == -1)
    {
        return;
    }
    // Layers with a fade must end it first, or the next StepFades would overwrite the highlight
    // value. Other layers cannot take it and are only written out again.
    switch (layer)
    {
    case tsParameterLayer::Controlled:
        m_ControlFinished = true;
        m_ControlValue = value;
        break;
    case tsParameterLayer::RunningTest:
        m_TestFinished = true;
        m_TestValue = value;
        break;
    case tsParameterLayer::Highlight:
        m_HighlightValue = value;
        break;
    default:
        Output();
        return;
    }
    ActivateLayer(layer);
    Output();
}

void tsFixtureParameter::Lock()
{
    // Locked has the lowest priority, so the captured value shows only while no other layer is
    // active.
    m_LockedValue = ReadPatchedChannel(true);
    if (m_LockedValue != -1)
    {
        ActivateLayer(tsParameterLayer::Locked);
        Output();
    }
}

void tsFixtureParameter::Release(int layer, int timeMs)
{
    using namespace tsParameterLayer;
    switch (layer)
    {
    case Controlled:
    case ReleaseAll:
    {
        m_ControlFinished = true;
        const int target = timeMs > 0 ? ReadPatchedChannel(true) : -1;
        // Must be read before the layers are cleared below, or the fade would lose the value it
        // has to start from.
        int start = GetLayerValue(All);
        if (layer == ReleaseAll)
        {
            m_LockedValue = -1;
            m_MacroValue = -1;
            m_TestValue = -1;
            m_TestFinished = true;
            m_ActiveMask &= ~(Locked | RunningMacro | RunningTest);
            if (timeMs <= 0)
            {
                m_ControlValue = -1;
                m_ActiveMask = 0;
                Output();
                return;
            }
        }
        if (timeMs > 0)
        {
            if (start == -1)
            {
                start = target;
            }
            // Equal values, including -1 for both when nothing can be read, leave nothing to fade,
            // so the layer is released at once.
            if (start != target)
            {
                StartControlFade(start, target, timeMs, true);
                return;
            }
        }
        ClearControl();
        Output();
        return;
    }
    case RunningTest:
        m_TestFinished = true;
        m_TestValue = -1;
        m_ActiveMask &= ~RunningTest;
        break;
    case Highlight:
        m_HighlightValue = -1;
        m_ActiveMask &= ~Highlight;
        break;
    default:
        // The Locked and Running Macro layers leave only with all layers (or SetMacroValue(-1)).
        break;
    }
    Output();
}

void tsFixtureParameter::StepFades(int elapsedMs)
{
    if (!m_ControlFinished)
    {
        m_ControlElapsed += elapsedMs;
        if (m_ControlElapsed >= m_ControlDuration)
        {
            m_ControlFinished = true;
            if (m_ReleaseAtEnd)
            {
                ClearControl();
                if (m_Fixture != nullptr)
                {
                    // The layer ended by itself here, without a command, so the fixture has to
                    // refresh its status.
                    m_Fixture->UpdateStatus();
                }
            }
            else
            {
                m_ControlValue = m_ControlTarget;
            }
        }
        else
        {
            if (m_ReleaseAtEnd)
            {
                // The received value can change during the fade, so the target follows it. From
                // 200 over 1000 ms, at 500 ms with 100 received, the result is 200 - 100 * 500 /
                // 1000 = 150.
                m_ControlTarget = ReadPatchedChannel(true);
            }
            m_ControlValue =
                Interpolate(m_ControlStart, m_ControlTarget, m_ControlElapsed, m_ControlDuration);
        }
        Output();
    }
    if (!m_TestFinished)
    {
        m_TestElapsed += elapsedMs;
        if (m_TestElapsed >= m_TestDuration)
        {
            m_TestFinished = true;
            m_TestValue = m_TestTarget;
        }
        else
        {
            m_TestValue = Interpolate(m_TestStart, m_TestTarget, m_TestElapsed, m_TestDuration);
        }
        Output();
    }
}

void tsFixtureParameter::Output()
{
    if (m_Fixture == nullptr || m_LibParameter == nullptr)
    {
        return;
    }
    // The preview shows the value in force, wherever it goes.
    m_Fixture->LiveChanged();
    const tsPatchProperty* part = m_Fixture->GetPatch().GetPart(m_LibParameter->GetPart());
    if (part == nullptr || part->m_Address == -1)
    {
        return;
    }
    // Address 0 or a part reaching past 512 would put channels outside the universe.
    const long long c =
        static_cast<long long>(part->m_Address) + m_LibParameter->GetPositionInPart() - 1;
    if (c < 0 || c >= kChannels)
    {
        return;
    }
    const int value = GetLayerValue(tsParameterLayer::All);
    const int channel = static_cast<int>(c);
    if (part->m_Mode == tsPatchProperty::PatchToUniverse)
    {
        if (m_BoundUniverse != nullptr)
        {
            m_BoundUniverse->SetChannelOverride(channel, value);
        }
    }
    else if (part->m_Mode == tsPatchProperty::PatchToNode)
    {
        // A node port is addressed by node and port, so this route needs no bound universe.
        tsFixtureContext::Get().SetPortControlValue(part->m_NodeId, part->m_Port, channel, value);
    }
}

void tsFixtureParameter::BindToUniverse()
{
    if (m_Fixture == nullptr || m_LibParameter == nullptr)
    {
        return;
    }
    int address = -1;
    tsDmxOverrideTarget* universe =
        m_Fixture->GetPatch().GetPartUniverseAndAddress(m_LibParameter->GetPart(), address);
    BindToUniverse(universe, address, true);
}

void tsFixtureParameter::BindToUniverse(tsDmxOverrideTarget* universe, int address, bool join)
{
    if (m_Fixture == nullptr || m_LibParameter == nullptr)
    {
        return;
    }
    tsDmxOverrideTarget* previous = m_BoundUniverse;
    const int previousChannel = m_BoundChannel;
    if (previous != nullptr)
    {
        const auto& parameters = m_Fixture->GetParameters();
        // The fixture leaves the old universe only when no other of its parameters is still bound
        // there.
        const bool shared =
            std::any_of(parameters.begin(), parameters.end(),
                        [this, previous](const auto& p)
                        { return p.get() != this && p->m_BoundUniverse == previous; });
        if (!shared)
        {
            previous->RemoveFixture(m_Fixture, true);
            m_Fixture->RemoveUniverseFromList(previous);
        }
    }
    m_BoundUniverse = universe;
    if (m_BoundUniverse != nullptr && join)
    {
        m_BoundUniverse->AddFixture(m_Fixture, true);
        m_Fixture->AddUniverseToList(m_BoundUniverse);
    }
    m_BoundChannel = address + m_LibParameter->GetPositionInPart() - 1;
    m_Fixture->LiveChanged();
    // A repatched parameter in use takes its value along: the old channel must not keep it.
    if (m_ActiveMask != 0)
    {
        // If the binding is unchanged, Output simply overwrites the same channel, so clearing it
        // first is unnecessary.
        if (previous != nullptr &&
            (previous != m_BoundUniverse || previousChannel != m_BoundChannel))
        {
            previous->SetChannelOverride(previousChannel, -1);
        }
        Output();
    }
}

void tsFixtureParameter::ForgetUniverse(const tsDmxOverrideTarget* universe)
{
    if (m_BoundUniverse == universe)
    {
        m_BoundUniverse = nullptr;
    }
}

int tsFixtureParameter::PatchedChannel() const
{
    if (m_Fixture == nullptr || m_LibParameter == nullptr || m_BoundUniverse == nullptr)
    {
        return -1;
    }
    const tsPatchProperty* part = m_Fixture->GetPatch().GetPart(m_LibParameter->GetPart());
    if (part == nullptr || part->m_Address == -1 ||
        part->m_Mode != tsPatchProperty::PatchToUniverse)
    {
        return -1;
    }
    const long long n =
        static_cast<long long>(part->m_Address) + m_LibParameter->GetPositionInPart();
    return n >= 1 && n <= kChannels ? static_cast<int>(n) : -1;
}

int tsFixtureParameter::ReadPatchedChannel(bool received) const
{
    const int n = PatchedChannel();
    // PatchedChannel returns -1 without a bound universe, so testing n first keeps the pointer
    // from being used when null.
    if (n == -1 || m_BoundUniverse->GetUniverseState() < 2)
    {
        return -1;
    }
    return received ? m_BoundUniverse->GetChannelValue(n) : m_BoundUniverse->GetDataValue(n);
}

int tsFixtureParameter::GetUniverseValue() const
{
    const int n = PatchedChannel();
    return n == -1 ? -1 : m_BoundUniverse->GetChannelValue(n);
}

int tsFixtureParameter::GetBoundChannelValue() const
{
    if (m_BoundUniverse == nullptr)
    {
        return -1;
    }
    // Takes the 0-based bound channel, unlike GetChannelValue, which is given the 1-based one.
    return m_BoundUniverse->GetCurrentValue(m_BoundChannel);
}
