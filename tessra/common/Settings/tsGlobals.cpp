/*
 * Defines the process-wide values in their idle state, and named slots whose checks tell whether
 * the main hooks are in place.
 */
#include "Settings/tsGlobals.h"

#include "Settings/tsPathSettingsStore.h"
#include "platform/HookSlot.h"

// Constant initialisation sets these before any dynamic initialiser runs, so start-up code in
// other files sees null and not an indeterminate value.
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
tsPSNController* gPSNController = nullptr;
kbPropertyGrid* gPropertyGrid = nullptr;

namespace
{
using platform::HookSlot;
// The main window sets these in its construction and clears them in its destruction.
const HookSlot kMainFrameSlot("gMainFrame", [] { return gMainFrame != nullptr; });
// Each check reads its pointer when called, so it follows later setting and clearing.
const HookSlot kLogSlot("gLog", [] { return gLog != nullptr; });
const HookSlot kPsnSlot("gPSNController", [] { return gPSNController != nullptr; });
const HookSlot kGridSlot("gPropertyGrid", [] { return gPropertyGrid != nullptr; });
const HookSlot kPathStoreSlot("tsPathSettingsStore",
                              [] { return tsPathSettingsStore::IsInstalled(); });
} // namespace
