/*
 * Builds a two-port node: the constructor hides what the device lacks, sets its type and OEM code,
 * then adds the ports and their preset rule.
 */
#include "TessraObjects/Nodes/tsVEKNodeVeshel.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeVeshel, tsVEKNodeV2);

tsVEKNodeVeshel::tsVEKNodeVeshel()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    SetItemType("VEK Tessra nodeveshel");
    SetOemCode(156);
    // Already set by the base constructor.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_NodePorts.SetPresetRule(tsNodeModelKit::TwoPortPreset);
}
