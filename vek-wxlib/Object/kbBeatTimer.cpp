#include "Object/kbBeatTimer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Clock.h"

struct kbBeatState
{
    // Ends the lead when the leader's beats stop. The beats arm it only every WatchRearmMs, a
    // little longer than that, so that it fires only once they stopped.
    class Watch final : public wxTimer
    {
    public:
        void Notify() override { kbBeatState::OnWatch(); }
    };
    static constexpr int MissedMs = kbBeat::BeatMs * kbBeat::MissedBeats;
    static constexpr std::int64_t NeverMs = std::numeric_limits<std::int64_t>::min() / 2;

    static std::int64_t NowMs()
    {
        return static_cast<std::int64_t>(platform::SteadyClock::Instance().NowMs());
    }
    static std::int64_t& LastBeatMs()
    {
        static std::int64_t ms = NeverMs;
        return ms;
    }
    static std::int64_t& ArmedMs()
    {
        static std::int64_t ms = NeverMs;
        return ms;
    }

    /// The started continuous timers whose interval is a whole number of beats.
    static std::vector<kbBeatTimer*>& Timers()
    {
        static std::vector<kbBeatTimer*> timers;
        return timers;
    }
    static bool& Leading()
    {
        static bool leading = false;
        return leading;
    }
    static Watch& TheWatch()
    {
        // Made once the loop runs and never destroyed: it may outlive the toolkit's exit.
        static Watch* watch = new Watch;
        return *watch;
    }
    static bool IsJoined(const kbBeatTimer* timer)
    {
        const auto& timers = Timers();
        return std::find(timers.begin(), timers.end(), timer) != timers.end();
    }
    static void Follow(kbBeatTimer& timer)
    {
        if (timer.wxTimer::IsRunning())
        {
            timer.wxTimer::Stop(); // keeps its interval
        }
        timer.m_Following = true;
        timer.m_SinceFiredMs = 0;
    }
    static void Join(kbBeatTimer& timer)
    {
        Timers().push_back(&timer);
        if (Leading())
        {
            Follow(timer);
        }
    }
    static void Leave(kbBeatTimer& timer)
    {
        std::erase(Timers(), &timer);
        timer.m_Following = false;
    }
    static void EndLead()
    {
        Leading() = false;
        for (kbBeatTimer* timer : Timers())
        {
            if (timer->m_Following)
            {
                timer->m_Following = false;
                timer->wxTimer::Start(timer->GetInterval(), wxTIMER_CONTINUOUS);
            }
        }
    }
    static void OnWatch()
    {
        const std::int64_t since = NowMs() - LastBeatMs();
        if (since >= MissedMs)
        {
            EndLead();
            return;
        }
        // Beats came late but came: look again once they may have stopped, and let the next
        // beat arm it in full.
        TheWatch().Start(static_cast<int>(MissedMs - since), wxTIMER_ONE_SHOT);
        ArmedMs() = NeverMs;
    }
    static void Beat()
    {
        const std::int64_t now = NowMs();
        LastBeatMs() = now;
        if (!Leading() || !TheWatch().IsRunning() || now - ArmedMs() >= kbBeat::WatchRearmMs)
        {
            TheWatch().Start(kbBeat::WatchRearmMs + MissedMs, wxTIMER_ONE_SHOT);
            ArmedMs() = now;
        }
        if (!Leading())
        {
            Leading() = true;
            for (kbBeatTimer* timer : Timers())
            {
                Follow(*timer);
            }
        }
        std::vector<kbBeatTimer*> due;
        for (kbBeatTimer* timer : Timers())
        {
            timer->m_SinceFiredMs += kbBeat::BeatMs;
            if (timer->m_SinceFiredMs >= timer->GetInterval())
            {
                timer->m_SinceFiredMs = 0;
                due.push_back(timer);
            }
        }
        for (kbBeatTimer* timer : due)
        {
            // An earlier handler may have stopped or destroyed it.
            if (IsJoined(timer) && timer->m_Following)
            {
                timer->Notify();
            }
        }
    }
};

kbBeatTimer::~kbBeatTimer()
{
    Stop();
}

bool kbBeatTimer::Start(int milliseconds, bool oneShot)
{
    Stop();
    const bool started = wxTimer::Start(milliseconds, oneShot);
    const int interval = GetInterval();
    if (started && !oneShot && interval > 0 && interval % kbBeat::BeatMs == 0)
    {
        kbBeatState::Join(*this);
    }
    return started;
}

void kbBeatTimer::Stop()
{
    if (kbBeatState::IsJoined(this))
    {
        kbBeatState::Leave(*this);
    }
    if (wxTimer::IsRunning())
    {
        wxTimer::Stop();
    }
}

void kbBeat::Lead()
{
    kbBeatState::Beat();
}

bool kbBeat::IsLeading()
{
    return kbBeatState::Leading();
}
