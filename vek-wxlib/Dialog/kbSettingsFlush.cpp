/*
 * Flushes the store with wx logging silenced, so a failure appears as one box and not as log
 * messages too.
 */
#include "Dialog/kbSettingsFlush.h"

#include <atomic>

#include <wx/intl.h>
#include <wx/log.h>

#include "Dialog/kbMessageSink.h"

bool kbFlushSettings(wxConfigBase& config, const wxString& file)
{
    static std::atomic<bool> said{false};
    bool written = false;
    {
        wxLogNull quiet;
        written = config.Flush();
    }
    // Evaluated left to right, so a successful flush leaves the box unspent.
    if (!written && !said.exchange(true))
    {
        kbShowMessage(wxString::Format(_("The settings could not be written to %s."), file),
                      _("Message"), wxOK | wxICON_ERROR);
    }
    return written;
}
