#pragma once
// The display scale (horizontal pixels per logical inch / 100): 1.0 at program start; the
// main window sets it before the first styled control is made. GUI thread only.

extern float gScaleFactor;

/// Reads the screen's horizontal pixels per logical inch and returns it divided by 100.
float tsComputeScaleFactor();
