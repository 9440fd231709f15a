/*
 * Sets up a node with four inputs and four outputs and maps their shared index range onto the
 * device's own numbering. Indexes 0 to 3 are inputs and 4 to 7 outputs; the overrides reduce them
 * to 0 to 3 before calling the base class. Softpatch requests and packets exist for outputs only.
 * A softpatched output also closes the input of the same number.
 */
#include "TessraObjects/Nodes/tsVEKNodeBrisco.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include <wx/intl.h>
#include "Dialog/kbMessageSink.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeBrisco, tsVEKNodeV1);

tsVEKNodeBrisco::tsVEKNodeBrisco()
{
    SetItemType("VEK Tessra nodebrisco");
    SetOemCode(145);
    // Only outputs are taken over (port numbers 4-7), on device index i - 4.
    m_TakeOver->SetPortNumbers(4, 4);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddInputs(*this, m_Inputs, "Input", 1, generation);
    tsNodeModelKit::AddPorts(*this, m_Outputs, "Output", 1, generation, 0);
    // Art-Net only: another universe type leaves the ports as they are.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        {
            return type == 1 ? tsNodeModelKit::FourInFourOutPreset(preset, u, 1)
                             : tsNodeModelKit::Shortcuts{};
        });
}

void tsVEKNodeBrisco::OnPropertyChanged(const wxString& key)
{
    const tsBasePortProperty* port = FindPortProperty(key);
    if (port != nullptr && key.Contains("Output") && port->UsesSoftpatch())
    {
        wxString inputKey = key;
        // The paired keys must differ only in this word, or the lookup below finds no input.
        inputKey.Replace("Output", "Input");
        tsBasePortProperty* input = FindPortProperty(inputKey);
        if (input != nullptr && input->IsActive())
        {
            kbShowMessage(_("Using softpatch will disable the corresponding input port"),
                          _("Message"), wxOK);
            // The input is closed before the base class handles the output's change.
            input->SetFromShortcut("-");
        }
    }
    tsVEKNodeV1::OnPropertyChanged(key);
}

void tsVEKNodeBrisco::SendPortSelect(int portIndex)
{
    if (portIndex >= 0 && portIndex < 4)
    {
        tsNodeModelExchange::SendPortConfigRequest(*this, portIndex + 1, 1);
    }
    else if (portIndex >= 4 && portIndex < 8)
    {
        // Index 4 becomes port 1 on side 2, and index 7 port 4; an index outside 0 to 7 sends
        // nothing.
        tsNodeModelExchange::SendPortConfigRequest(*this, portIndex - 3, 2);
    }
}

void tsVEKNodeBrisco::RequestSoftpatchBlock(int portIndex, int block)
{
    if (portIndex >= 4 && portIndex < 8)
    {
        tsVEKNodeV1::RequestSoftpatchBlock(portIndex - 4, block);
    }
}

int tsVEKNodeBrisco::BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                            std::span<std::uint8_t> packet)
{
    if (portIndex < 0 || portIndex >= 8)
    {
        return 0;
    }
    // Input 2 and output 6 both become index 2, so only the port pointer still tells them apart.
    return tsVEKNodeV1::BuildPortProgramPacket(port, portIndex % 4, packet);
}

int tsVEKNodeBrisco::BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                                          std::span<std::uint8_t> packet)
{
    if (portIndex < 4 || portIndex >= 8)
    {
        // Zero is returned for inputs too, with the packet left untouched.
        return 0;
    }
    return tsVEKNodeV1::BuildSoftpatchPacket(port, portIndex - 4, block, packet);
}
