/*
 * Defines the three event types that the web server's header declares.
 */
#include "WebServer/kbWebServerEvents.h"

wxDEFINE_EVENT(kbEVT_WEBSERVER_REQUEST, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_WEBSERVER_CLOSED, wxCommandEvent);
wxDEFINE_EVENT(kbEVT_CONNECTION_CLOSED, wxCommandEvent);
