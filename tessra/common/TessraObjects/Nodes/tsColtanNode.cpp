/*
 * Applies the brand's settings in two steps, because the ports are members of the derived classes
 * and do not exist yet when this constructor runs.
 */
#include "TessraObjects/Nodes/tsColtanNode.h"

#include "Theme/tsDrawingResources.h"

wxIMPLEMENT_ABSTRACT_CLASS(tsColtanNode, tsVEKNodeV2);

tsColtanNode::tsColtanNode(const wxString& itemType, int oemCode, bool compact)
{
    if (compact)
    {
        m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
        tsNodeModelKit::Hide(m_Lock);
        tsNodeModelKit::Hide(m_Backlight);
        m_Backlight.SetValue(0);
    }
    tsNodeModelKit::Hide(m_NodeGeneration);
    SetItemType(itemType);
    SetOemCode(oemCode);
}

void tsColtanNode::SetColtanDefaults()
{
    m_ColourProperty.SetValue(GetDefaultItemColour());
    m_Backlight.SetValue(4);
    m_LumoraOffered = true;
    // Reaches only ports already in the node's list, so the ports must be joined first.
    tsNodeModelKit::SetLumoraOffered(*this, true);
}
