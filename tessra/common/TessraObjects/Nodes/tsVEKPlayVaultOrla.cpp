/*
 * Builds a device with separate inputs and outputs: the constructor hides the lock and backlight,
 * sets the type and OEM code, then adds both port groups, each numbered from 1, and their preset
 * rule.
 */
#include "TessraObjects/Nodes/tsVEKPlayVaultOrla.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKPlayVaultOrla, tsVEKNodeV2);

tsVEKPlayVaultOrla::tsVEKPlayVaultOrla()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    SetItemType("VEK Tessra PlayVault Orla");
    SetOemCode(147);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddInputs(*this, m_Inputs, "Input", 1, generation);
    tsNodeModelKit::AddPorts(*this, m_Outputs, "Output", 1, generation, 0);
    m_NodePorts.SetPresetRule(tsNodeModelKit::TwoInTwoOutPreset);
}
