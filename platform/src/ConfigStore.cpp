#include "platform/ConfigStore.h"

#include <cstdlib>

#include <wx/filename.h>
#include <wx/utils.h>

namespace platform
{
namespace
{
wxString ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
    {
        return wxString::FromUTF8(xdg);
    }
    return wxGetHomeDir() + "/.config";
}
} // namespace

wxString ConfigFilePath(const wxString& vendor, const wxString& application)
{
    return ConfigHome() + "/" + vendor + "/" + application + ".conf";
}

std::unique_ptr<wxFileConfig> OpenConfigStore(const wxString& vendor, const wxString& application)
{
    const wxString path = ConfigFilePath(vendor, application);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    auto config = std::make_unique<wxFileConfig>(application, vendor, path, wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE);
    config->SetUmask(0077);
    return config;
}

void InstallConfigStore(const wxString& vendor, const wxString& application)
{
    delete wxConfigBase::Set(OpenConfigStore(vendor, application).release());
}
} // namespace platform
