#pragma once
// Writing the settings store to its file, checked: a store that cannot be written says so in
// a box naming the file, once a run (the changes stay in memory and the next write tries
// again), instead of passing for stored.
#include <wx/config.h>
#include <wx/string.h>

/// Flushes config; false, after the box (the first time only), when the file was not written.
bool kbFlushSettings(wxConfigBase& config, const wxString& file);
