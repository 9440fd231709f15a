#pragma once
// A SIGTERM or SIGINT closes the top window through the event loop, so a program stopped
// by a script or a session manager shuts down as if the user had closed it.
void kbInstallCloseOnSignal();
