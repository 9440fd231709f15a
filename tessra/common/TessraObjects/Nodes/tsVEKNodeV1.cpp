/*
 * Sets up first-generation nodes and starts their settings write, which clears the dismissed
 * comparison results, opens a write session and only then sends the global settings block, with no
 * queue in between.
 */
#include "TessraObjects/Nodes/tsVEKNodeV1.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeV1, tsVEKNode);

tsVEKNodeV1::tsVEKNodeV1()
{
    m_NodeGeneration.SetValue(1);
    m_Lock.m_Flags = 0x02;
    m_Backlight.m_Flags = 0x02;
    m_Backlight.SetValue(0);
}

void tsVEKNodeV1::StartWriteConfig(bool)
{
    m_Comparison.ClearDismissed();
    m_Session.Begin(Write);
    auto block = tsVeknetCodec::BuildNodeGlobals(GetGlobalSettings(), GlobalSettingsSize);
    m_Session.Send(block, RequestWaitMs);
}

void tsVEKNodeV1::StartPasswordProgramming(const wxString&, const wxString&) {}
