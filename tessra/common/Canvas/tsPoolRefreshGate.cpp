/*
 * Decides per pool event whether to refresh; freezing is a flag, not a count, so one end event
 * ends several begins.
 */
#include "Canvas/tsPoolRefreshGate.h"

#include "Object/kbObjectEvents.h"

bool tsPoolRefreshGate::OnPoolEvent(int code)
{
    if (code == kbPOOL_BEGIN_UPDATE)
    {
        m_Frozen = true;
        return false;
    }
    if (code == kbPOOL_END_UPDATE)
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
