/*
 * Generates the entry point that creates and runs the application object.
 */
#include "TessraMain/tsTessrav4App.h"

wxIMPLEMENT_APP(tsTessrav4App);
