#pragma once
// Turns a pool's change events into view refreshes: every change refreshes at once, except
// between the batch events 6006 and 6007, which freeze the view; 6007 unfreezes it and gives
// the one refresh of the batch. User-interface thread only.
#include <functional>

class tsPoolRefreshGate
{
public:
    explicit tsPoolRefreshGate(std::function<void()> refresh) : m_Refresh(std::move(refresh)) {}

    /// The pool event's code; true when it refreshed the view.
    bool OnPoolEvent(int code);
    bool IsFrozen() const { return m_Frozen; }
    long GetRefreshCount() const { return m_Refreshes; }

private:
    std::function<void()> m_Refresh;
    bool m_Frozen = false;
    long m_Refreshes = 0;
};
