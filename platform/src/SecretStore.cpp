#include "platform/SecretStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>

#include "platform/SecretFileText.h"

namespace platform
{
namespace
{
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.tessra.Secret",
        SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
    {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/share";
}

std::map<std::string, std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return secretfile::Parse(text.str());
}

bool WriteFile(const std::string& dir, const std::string& path,
               const std::map<std::string, std::string>& entries)
{
    // Create the folder chain with private permissions.
    for (std::size_t pos = 1; pos != std::string::npos;)
    {
        pos = dir.find('/', pos + 1);
        ::mkdir(dir.substr(0, pos).c_str(), 0700);
    }
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return false;
    }
    ::fchmod(fd, 0600);
    const std::string data = secretfile::Format(entries);
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool ServiceAnswers()
{
    // Without a session bus libsecret would try to start one; never do that from a tool.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || bus[0] == '\0')
    {
        return false;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error != nullptr)
    {
        g_error_free(error);
        return false;
    }
    if (service != nullptr)
    {
        g_object_unref(service);
        return true;
    }
    return false;
}
} // namespace

SecretStore::SecretStore(std::string application, Backend backend, std::string fileDir)
    : m_Application(std::move(application)),
      m_Dir(fileDir.empty() ? DataHome() + "/" + m_Application : std::move(fileDir))
{
    m_Service = backend == Backend::Automatic && ServiceAnswers();
}

std::string SecretStore::FilePath() const
{
    return m_Dir + "/secrets";
}

bool SecretStore::Store(const std::string& key, const std::string& secret)
{
    // The file could not give such a key back; the service keeps to the same keys.
    if (!secretfile::IsWritableKey(key))
    {
        return false;
    }
    if (m_Service)
    {
        GError* error = nullptr;
        const std::string label = m_Application + ": " + key;
        const gboolean ok = secret_password_store_sync(
            Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
            "application", m_Application.c_str(), "key", key.c_str(), nullptr);
        if (error != nullptr)
        {
            g_error_free(error);
        }
        return ok != FALSE;
    }
    auto entries = ReadFile(FilePath());
    entries[key] = secret;
    return WriteFile(m_Dir, FilePath(), entries);
}

std::optional<std::string> SecretStore::Load(const std::string& key) const
{
    if (m_Service)
    {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "application",
                                                   m_Application.c_str(), "key", key.c_str(),
                                                   nullptr);
        if (error != nullptr)
        {
            g_error_free(error);
        }
        if (value == nullptr)
        {
            return std::nullopt;
        }
        std::string out(value);
        secret_password_free(value);
        return out;
    }
    const auto entries = ReadFile(FilePath());
    if (auto it = entries.find(key); it != entries.end())
    {
        return it->second;
    }
    return std::nullopt;
}

bool SecretStore::Remove(const std::string& key)
{
    if (m_Service)
    {
        GError* error = nullptr;
        const gboolean ok = secret_password_clear_sync(Schema(), nullptr, &error, "application",
                                                       m_Application.c_str(), "key", key.c_str(),
                                                       nullptr);
        if (error != nullptr)
        {
            g_error_free(error);
        }
        return ok != FALSE;
    }
    auto entries = ReadFile(FilePath());
    if (entries.erase(key) == 0)
    {
        return true;
    }
    return WriteFile(m_Dir, FilePath(), entries);
}
} // namespace platform
