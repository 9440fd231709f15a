/*
 * Defines the program's entry point, which creates and runs the application object.
 */
#include "Editor/tsQuillbookApp.h"

wxIMPLEMENT_APP(tsQuillbookApp);
