#include "Canvas/tsPoolRefreshGate.h"

bool tsPoolRefreshGate::OnPoolEvent(int code)
{
    if (code == BeginUpdate)
    {
        m_Frozen = true;
        return false;
    }
    if (code == EndUpdate)
    {
        m_Frozen = false;
    }
    else if (m_Frozen)
    {
        return false;
    }
    ++m_Refreshes;
    if (m_Refresh)
    {
        m_Refresh();
    }
    return true;
}
