#pragma once
// Process-wide values of the main program, set by the main window while it is built and read
// by every area. User-interface thread, except where a line says otherwise.
#include <atomic>

#include <wx/string.h>

class kbPool;
class kbPropertyGrid;
class kbUndoController;
class tsLog;
class tsMainFrame;
class tsPSNController;

extern tsMainFrame* gMainFrame;
extern tsLog* gLog;
/// Read by the receive threads as well; written only while they are paused.
extern std::atomic<bool> gNetworkInputSuspended;
extern bool gRdmEnabled;
extern bool gHighlightOn;
extern bool gProgramNodeDialogOpen;
extern bool gRdmRequestSent;
extern bool gRdmDevicesDiscovered;
/// Countdown of the automatic programming, -1 when off.
extern int gAutoProgramTimeMs;
extern int gNextUniverseColour;
/// Position-tracking reception; made at program start, started and stopped by the main window.
extern tsPSNController* gPSNController;
/// The main window's property grid over the pool; set when the main window creates it.
extern kbPropertyGrid* gPropertyGrid;
