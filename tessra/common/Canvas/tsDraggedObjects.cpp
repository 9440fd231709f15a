/*
 * Defines the single list that drag sources and drop targets share.
 */
#include "Canvas/tsDraggedObjects.h"

kbObjectWithPropertiesPool gDraggedObjects;
