#pragma once
// Secrets (device and station passwords) kept apart from the settings file: in the desktop
// secret service when one answers on the session bus, else in a file of their own that only
// the user can read (0600), encrypted (AES-256-GCM) with a key kept in a key file of its own
// (0600) in another folder, so that the secrets file copied alone reveals nothing. Use from
// the user-interface thread.
#include <optional>
#include <string>

namespace platform
{
class SecretStore
{
public:
    enum class Backend
    {
        Automatic, ///< the secret service when a session bus is there, else the file
        File,      ///< the private file only (tests, and machines without a keyring)
    };

    /// application names the collection; fileDir overrides the folder of the fallback file
    /// (default "$XDG_DATA_HOME/<application>", ~/.local/share when unset), keyDir the
    /// folder of its key (default "$XDG_CONFIG_HOME/<application>", ~/.config when unset;
    /// "<fileDir>.key" when only fileDir is given).
    explicit SecretStore(std::string application, Backend backend = Backend::Automatic,
                         std::string fileDir = {}, std::string keyDir = {});

    bool Store(const std::string& key, const std::string& secret);
    std::optional<std::string> Load(const std::string& key) const;
    bool Remove(const std::string& key);

    /// Path of the fallback file (exists only once something was stored there).
    std::string FilePath() const;
    /// Path of the key file of the fallback file (made with the first secret stored).
    std::string KeyPath() const;
    /// True when the desktop secret service is in use.
    bool UsesSecretService() const { return m_Service; }

private:
    std::string m_Application;
    std::string m_Dir;
    std::string m_KeyDir;
    bool m_Service = false;
};
} // namespace platform
