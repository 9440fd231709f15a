/*
 * Supplies the program's entry point, which creates and runs kbFlashwickApp.
 */
#include "NetworkUpdate/kbFlashwickApp.h"

wxIMPLEMENT_APP(kbFlashwickApp);
