#pragma once
// The canvas object that the application's plan-view objects build on: the canvas framework's
// object. Kept as a name of its own so the application's classes name one base.
#include "Canvas/kbCanvasObjectWithProperties.h"

using tsCanvasObject = kbCanvasObjectWithProperties;

/// The class whose class information derived classes name as their base.
using tsCanvasObjectClassBase = kbCanvasObjectWithProperties;
