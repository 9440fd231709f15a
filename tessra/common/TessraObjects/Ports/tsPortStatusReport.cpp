/*
 * Turns one entry of a port status report into log text by comparing it with the line and backup
 * status kept from the previous call. The new codes replace the kept ones before any text is
 * built, so repeating a report yields an empty text. An entry that does not parse leaves the kept
 * status as it was.
 */
#include "TessraObjects/Ports/tsPortStatusReport.h"

#include "Protocol/tsVeknetPortBlock.h"

wxString tsPortStatusReport::Take(std::span<const std::uint8_t> report, int entry,
                                  const wxString& label)
{
    tsVeknetPortStatus status;
    if (tsVeknetPortBlock::ParsePortStatus(report, entry, status) != tsVeknetPortError::None)
    {
        return {};
    }
    const int line = status.line;
    const int backup = status.backup;
    const int previousLine = m_LineStatus;
    const int previousBackup = m_BackupStatus;
    m_LineStatus = line;
    m_BackupStatus = backup;
    wxString text;
    // With a kept line status of 0, as at the start or after Reset, the new one is stored
    // silently: 0 to 2 logs nothing, 1 to 2 logs "Terminated".
    if (previousLine != 0 && line != previousLine)
    {
        switch (line)
        {
        case 1:
            text = "Port " + label + " Line changed (Open)";
            break;
        case 2:
            text = "Port " + label + " Terminated";
            break;
        case 3:
            text = "Short Circuit on port " + label;
            break;
        case 4:
            text = "Pin 1 & 3 Short Circuit on port " + label;
            break;
        case 5:
            text = "Pin 2 & 3 Short Circuit on port " + label;
            break;
        case 6:
            text = "Low Voltage on port " + label;
            break;
        case 7:
            text = "High Voltage on port " + label;
            break;
        case 8:
            text = "Voltage Changed on port " + label;
            break;
        case 9:
            text = "Error on port " + label;
            break;
        default:
            break;
        }
    }
    if (!text.empty())
    {
        text += "\n";
    }
    // No such guard here, so a first backup status is logged: 0 to 1 gives "Backup OK". Codes
    // other than 1 and 2 are kept but add no text.
    if (backup != previousBackup)
    {
        if (backup == 1)
        {
            text += "Port " + label + " Backup OK";
        }
        else if (backup == 2)
        {
            text += "Port " + label + " Backup Failed";
        }
    }
    return text;
}
