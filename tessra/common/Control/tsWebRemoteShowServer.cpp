/*
 * Turns the web server settings into a listening or stopped controller that answers from the show
 * adapter held beside it. A request to listen on the port already in use leaves the listener
 * untouched.
 */
#include "Control/tsWebRemoteShowServer.h"

#include "Settings/tsSettings.h"

tsWebRemoteShowServer::tsWebRemoteShowServer(kbPool* pool, const wxString& root,
                                             tsWebRemoteShow::Logger logger)
    : m_Show(pool, std::move(logger)), m_Controller(m_Show, root)
{
}

bool tsWebRemoteShowServer::ApplySettings(const tsSettings& settings)
{
    if (!settings.EnableWebServer)
    {
        m_Controller.Stop();
        return false;
    }
    int port = settings.DefaultWebServerPort;
    // A port outside the range takes the default, because the cast below would wrap it: 70000
    // would become 4464.
    if (port < 1 || port > 65535)
    {
        port = tsWebServerController::kDefaultPort;
    }
    if (m_Controller.IsRunning() && m_Controller.GetPort() == port)
    {
        return true;
    }
    return m_Controller.Start(static_cast<unsigned short>(port));
}

std::unique_ptr<tsWebRemoteShowServer> tsStartWebRemote(const tsSettings* settings, kbPool* pool,
                                                        tsWebRemoteShow::Logger logger)
{
    auto remote = std::make_unique<tsWebRemoteShowServer>(pool, wxString(), std::move(logger));
    remote->ApplySettings(settings != nullptr ? *settings : gSettings);
    return remote;
}
