#pragma once
// The user's configuration store: a wxFileConfig file per vendor and application,
// "$XDG_CONFIG_HOME/<vendor>/<application>.conf" (~/.config when unset).
// Use from the user-interface thread.
#include <memory>

#include <wx/fileconf.h>
#include <wx/string.h>

namespace platform
{
/// Full path of the settings file of an application.
wxString ConfigFilePath(const wxString& vendor, const wxString& application);

/// Opens (creating on first write) the store of an application. Writes go to disk on
/// Flush() and when the object is destroyed; the file is readable by the user only. A file
/// with a problem (ConfigFileProblem) is read as far as it can be and never written.
std::unique_ptr<wxFileConfig> OpenConfigStore(const wxString& vendor, const wxString& application);

/// What is wrong with a settings file, as one sentence naming it, or empty when it is fine or
/// missing: a file that cannot be read, or lines that are no setting, group or comment. The
/// store then goes on with what it could read and never rewrites what it could not.
wxString ConfigFileProblem(const wxString& path);

/// Makes a store the process-wide wxConfigBase::Get() result (ownership passes to wx).
void InstallConfigStore(const wxString& vendor, const wxString& application);
} // namespace platform
