#pragma once
// A port as the take-over thread sees it: whether it sends, whether its output is viewed, and
// the take-over data the thread sends from. The flags are atomics the user-interface thread
// sets; the data has its own lock.
#include <atomic>

#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverPort.h"

class tsPortTakeOver final : public tsTakeOverPort
{
public:
    bool IsOutputActive() const override { return m_Active.load(); }
    tsTakeOverData& TakeOverData() override { return m_Data; }
    bool IsOutputViewed() const override { return m_Viewed.load(); }

    void SetOutputActive(bool active) { m_Active = active; }
    void SetOutputView(bool viewed) { m_Viewed = viewed; }

private:
    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_Viewed{false};
    tsTakeOverData m_Data;
};
