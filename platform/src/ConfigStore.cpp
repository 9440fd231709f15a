/*
 * Opens the per-user settings file as a wxFileConfig and can make it the program's global one. The
 * file is checked line by line before wxWidgets parses it, and the outcome decides the kind of
 * store: a sound or missing file gives a store bound to the path, a damaged or unreadable one
 * gives a store in memory that has no file to write to. The same check also supplies the message
 * for the user.
 */
#include "platform/ConfigStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

namespace platform
{
namespace
{
// XDG_CONFIG_HOME counts only as an absolute path; unset, empty or relative, it gives way to
// ~/.config.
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
    // Makes the missing parent folders, open to the user alone; a first save has no folder to go
    // to without this.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    if (!ConfigFileProblem(path).empty())
    {
        // Taken from a copy of what could be read: a store without a file never writes, so
        // the file stays as the user left it.
        wxLogNull quiet;
        std::string bytes;
        struct stat st{};
        const std::string name(path.fn_str());
        // Anything that is not a regular file, or has 16 MiB or more, is not read; bytes then
        // stays empty and so does the store.
        if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (16 << 20))
        {
            std::ifstream file(name, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return std::make_unique<wxFileConfig>(in, wxConvUTF8);
    }
    auto config = std::make_unique<wxFileConfig>(application, vendor, path, wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE);
    // Masks out the group and other bits when the file is written, so that only the user can read
    // the settings.
    config->SetUmask(0077);
    return config;
}

// Returns an empty string when the file can be used, else the text to show. A missing file is no
// problem, as on a first run; other stat errors are.
wxString ConfigFileProblem(const wxString& path)
{
    const std::string name(path.fn_str());
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0)
    {
        return errno == ENOENT ? wxString()
                               : "The settings file " + path + " cannot be read (" +
                                     wxString::FromUTF8(std::strerror(errno)) +
                                     "): the built-in settings are used and the file is left as it is (settings changed in "
                                     "this run are not stored).";
    }
    std::ifstream in(name, std::ios::binary);
    if (!S_ISREG(st.st_mode) || !in)
    {
        return "The settings file " + path +
               " cannot be read: the built-in settings are used and the file is left as it is "
               "(settings changed in this run are not stored).";
    }
    std::size_t bad = 0;
    std::size_t lines = 0;
    std::string line;
    while (std::getline(in, line))
    {
        ++lines;
        const std::size_t first = line.find_first_not_of(" \t\r");
        // Blank lines, comments and group headers are counted in lines but need no '='.
        if (first == std::string::npos || line[first] == '#' || line[first] == ';' ||
            line[first] == '[')
        {
            continue;
        }
        const std::size_t equals = line.find('=');
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there
        // and count as control characters.
        const bool printable =
            std::all_of(line.begin(), line.end(), [](char c)
                        { return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r'; });
        // A setting needs a name before its '=': "=5" is bad, "width=" is fine.
        if (equals == std::string::npos || equals == first || !printable)
        {
            ++bad;
        }
    }
    // Reaching the end of the file does not set bad(); a read error does, and the lines counted so
    // far then say nothing about the rest.
    if (in.bad())
    {
        return "The settings file " + path +
               " cannot be read: the built-in settings are used and the file is left as it is "
               "(settings changed in this run are not stored).";
    }
    if (bad == 0)
    {
        return wxString();
    }
    return wxString::Format("The settings file %s holds %zu of %zu lines that are no settings: "
                            "they are ignored, and the file is left as it is (settings changed "
                            "in this run are not stored).",
                            path, bad, lines);
}

void InstallConfigStore(const wxString& vendor, const wxString& application)
{
    // Set takes ownership of the new store and hands back the previous one, which is deleted here;
    // pointers to the old store are invalid afterwards. On the first call that is null, which
    // delete accepts.
    delete wxConfigBase::Set(OpenConfigStore(vendor, application).release());
}
} // namespace platform
