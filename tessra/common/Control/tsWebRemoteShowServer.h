#pragma once
// The web remote of the main window: the show adapter and the controller that answers the
// page from it, started and stopped by the settings "EnableWebServer" and
// "DefaultWebServerPort". The main window holds one and destroys it with itself.
// User-interface thread only.
#include <memory>

#include <wx/string.h>

#include "Control/tsWebRemoteShow.h"
#include "Control/tsWebServerController.h"

class kbPool;
class tsSettings;

class tsWebRemoteShowServer
{
public:
    /// pool: the open show's (null: an empty show). root: empty means the "Web" folder
    /// beside the program. Not listening until ApplySettings.
    explicit tsWebRemoteShowServer(kbPool* pool = nullptr, const wxString& root = wxString(),
                                   tsWebRemoteShow::Logger logger = {});

    /// Listens on the configured port when the web server is enabled (again when the port
    /// changed), stops listening when it is not. True when listening afterwards.
    bool ApplySettings(const tsSettings& settings);

    tsWebServerController& GetController() { return m_Controller; }
    /// The requests that wait for the toolkit's idle time, served now (the main window's
    /// timers call it: while a flood keeps the main loop busy there is no idle time).
    void ServePending() { m_Controller.GetServer().ServePending(); }
    tsWebRemoteShow& GetShow() { return m_Show; }

private:
    // Declared first: the controller answers from it until its own end.
    tsWebRemoteShow m_Show;
    tsWebServerController m_Controller;
};

/// Makes the web remote over the show and starts it as the settings say (gSettings when
/// none are given); a failed listen leaves it made but not listening.
std::unique_ptr<tsWebRemoteShowServer> tsStartWebRemote(const tsSettings* settings = nullptr,
                                                        kbPool* pool = nullptr,
                                                        tsWebRemoteShow::Logger logger = {});
