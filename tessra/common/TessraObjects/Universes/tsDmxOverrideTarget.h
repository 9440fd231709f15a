#pragma once
// What a fixture and its patch need of one universe: the channel override table that the
// fixture's parameters write, the received values they read back, the universe's state and
// its list of patched fixtures. tsUniverse implements it. User-interface thread only (the
// override table itself is read by the sending side under the universe's own lock).

class kbObjectWithProperties;

class tsDmxOverrideTarget
{
public:
    virtual ~tsDmxOverrideTarget() = default;

    /// 0 sACN, 1 Art-Net, 2 Veldcast.
    virtual int GetUniverseType() const = 0;
    virtual int GetUniverseNumber() const = 0;
    /// 0 never received, 1 all senders lost, 2 or more while data arrives.
    virtual int GetUniverseState() const = 0;

    /// Index 0-511; -1 clears the channel's override, 0-255 sets it; anything else is ignored.
    virtual void SetChannelOverride(int channelIndex, int value) = 0;
    /// Index 0-511; -1 when none is set.
    virtual int GetChannelOverride(int channelIndex) const = 0;
    /// Channel 1-512: the received value; 0 outside.
    virtual int GetChannelValue(int channel) const = 0;
    /// Channel 1-512: the universe's data buffer; 0 outside.
    virtual int GetDataValue(int channel) const = 0;
    /// Index 0-511: the override when set, else the received value while data arrives, else -1.
    virtual int GetCurrentValue(int channelIndex) const = 0;

    /// The universe's list of patched fixtures; with notify the patch-changed event is sent.
    virtual void AddFixture(kbObjectWithProperties* fixture, bool notify) = 0;
    virtual void RemoveFixture(kbObjectWithProperties* fixture, bool notify) = 0;
    /// Sends the patch-changed event (a part's address was set).
    virtual void NotifyPatchChanged() = 0;
};
