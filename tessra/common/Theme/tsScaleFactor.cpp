/*
 * Holds the display scale and derives it from the screen resolution.
 */
#include "Theme/tsScaleFactor.h"

#include <wx/gdicmn.h>

float gScaleFactor = 1.0f;

float tsComputeScaleFactor()
{
    // 96 pixels per inch give 0.96.
    return static_cast<float>(wxGetDisplayPPI().GetWidth()) / 100.0f;
}
