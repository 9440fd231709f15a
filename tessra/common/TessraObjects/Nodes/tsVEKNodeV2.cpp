/*
 * Sets the softpatch generation of these nodes and lets the model decide about output views from
 * the current software version each time it is asked.
 */
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeV2, tsVEKNode);

tsVEKNodeV2::tsVEKNodeV2()
{
    m_NodeGeneration.SetValue(NodeServices().softpatchGeneration == 3 ? 3 : 2);
    m_Model.Scheme().viewOutput = [this]
    { return VersionCanViewOutput(m_SoftwareVersion.GetValue()); };
}

bool tsVEKNodeV2::VersionCanViewOutput(const wxString& softwareVersion)
{
    wxString text = softwareVersion.AfterLast(' ');
    text.Replace(".", "");
    while (!text.empty() && !wxIsdigit(text.Last()))
    {
        text.RemoveLast();
    }
    if (text.empty())
    {
        return false;
    }
    unsigned long number = 0;
    for (wxUniChar c : text)
    {
        if (!wxIsdigit(c))
        {
            break; // read as a number: it stops at the first non-digit
        }
        number = number * 10 + static_cast<unsigned long>(c.GetValue() - '0');
        // A number this large already passes the test below, so reading stops before a long digit
        // run can overflow.
        if (number > 100000)
        {
            break;
        }
    }
    // "Node 2.07b" gives "2.07b", then "207b", then "207", so 207 passes; "2.06" gives 206 and
    // does not.
    return number > 206;
}
