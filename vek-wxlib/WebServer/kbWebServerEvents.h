#pragma once
// Notifications of the web server. REQUEST and CLOSED go to the owner synchronously with the
// connection as event object; CONNECTION_CLOSED is queued to the server, which then deletes it.
#include <wx/event.h>

wxDECLARE_EVENT(kbEVT_WEBSERVER_REQUEST, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_WEBSERVER_CLOSED, wxCommandEvent);
wxDECLARE_EVENT(kbEVT_CONNECTION_CLOSED, wxCommandEvent);
