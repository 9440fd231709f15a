#pragma once
// The open show of the window under test, for fixtures and helpers that have no frame at hand;
// null when no window is open.
#include "Settings/tsGlobals.h"
#include "Show/tsShow.h"
#include "TessraMain/tsMainFrame.h"

inline kbPool* OpenPool()
{
    return gMainFrame != nullptr ? &gMainFrame->GetShow().Pool() : nullptr;
}
inline kbUndoController* OpenUndo()
{
    return gMainFrame != nullptr ? &gMainFrame->GetShow().Undo() : nullptr;
}
inline tsSingleTypeList* OpenUniverses()
{
    return gMainFrame != nullptr ? &gMainFrame->GetShow().Universes() : nullptr;
}
inline tsSingleTypeList* OpenNetworkItems()
{
    return gMainFrame != nullptr ? &gMainFrame->GetShow().NetworkItems() : nullptr;
}
