#pragma once
// The line and backup status a device last reported for one port, and the log text of a
// change. Owned by its port; user-interface thread.
#include <cstdint>
#include <span>

#include <wx/string.h>

class tsPortStatusReport
{
public:
    /// Text for the log of one entry of a port status report; empty when nothing changed.
    wxString Take(std::span<const std::uint8_t> report, int entry, const wxString& label);
    void Reset() { m_LineStatus = m_BackupStatus = 0; }
    int GetLineStatus() const { return m_LineStatus; }
    int GetBackupStatus() const { return m_BackupStatus; }

private:
    int m_LineStatus = 0;
    int m_BackupStatus = 0;
};
