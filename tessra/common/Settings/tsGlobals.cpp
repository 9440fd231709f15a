#include "Settings/tsGlobals.h"

tsMainFrame* gMainFrame = nullptr;
tsLog* gLog = nullptr;
std::atomic<bool> gNetworkInputSuspended{false};
bool gRdmEnabled = false;
bool gHighlightOn = false;
bool gProgramNodeDialogOpen = false;
bool gRdmRequestSent = false;
bool gRdmDevicesDiscovered = false;
int gAutoProgramTimeMs = -1;
int gNextUniverseColour = 0;
wxString gShowFilePath;
kbPool* gObjectPool = nullptr;
kbUndoController* gUndoController = nullptr;
tsPSNController* gPSNController = nullptr;
kbPropertyGrid* gPropertyGrid = nullptr;
