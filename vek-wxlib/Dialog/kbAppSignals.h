#pragma once
// A SIGTERM or SIGINT closes the top window through the event loop, so a program stopped
// by a script or a session manager shuts down as if the user had forced the close.
//
// The signal handler only sets a flag; a 100 ms timer acts on it on the user-interface thread.
// A window must never be destroyed inside the loop of a modal dialog that it parents (the
// dialog, often a local object, would be freed under its own loop), so the close goes in steps:
// every open modal dialog is ended (as if cancelled) and new ones answer Cancel at once; only
// when the main loop is the active one again is the top window closed. Work that runs for long
// inside one handler (the show load) holds a kbCloseDeferral and asks kbCloseRequested()
// between its steps; the close waits until it has returned.
class kbCloseDeferral
{
public:
    /// boxesMayEnd: open boxes are still ended, only the window's close waits (the start-up,
    /// before the main loop runs and while the window is still being built).
    explicit kbCloseDeferral(bool boxesMayEnd = false);
    ~kbCloseDeferral();
    kbCloseDeferral(const kbCloseDeferral&) = delete;
    kbCloseDeferral& operator=(const kbCloseDeferral&) = delete;

private:
    bool m_BoxesMayEnd;
};

/// Installs the handlers of SIGTERM and SIGINT and starts the watch; once per process.
void kbInstallCloseOnSignal();
/// True from a close signal until the close has been carried out.
bool kbCloseRequested();
/// What the signal handler does: asks for the close (also for tests).
void kbRequestClose();
/// Takes a close request back (for tests).
void kbClearCloseRequest();
/// What the watch does at each tick; returns true when it closed the top window (or ended
/// the main loop). Exposed so tests can step it.
bool kbCloseWatchStep();
/// How many modal dialogs are open now (their loops running).
int kbOpenModalCount();
