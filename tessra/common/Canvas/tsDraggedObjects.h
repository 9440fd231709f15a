#pragma once
// The objects the resource tree is dragging: filled when a drag starts, emptied when it ends.
// Drop targets take them from here; the drag itself carries only the text "DRAGGING".
// User-interface thread only.
#include "Object/kbObjectWithPropertiesPool.h"

extern kbObjectWithPropertiesPool gDraggedObjects;

/// The text every drag of pool objects carries; a drop with any other text is not ours.
inline constexpr const char* DraggedObjectsText = "DRAGGING";
