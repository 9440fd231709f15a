/*
 * Keeps secrets by application and key, either in the desktop's Secret Service or in one encrypted
 * file. The constructor picks the place once, and Store, Load and Remove follow m_Service from
 * then on. On the file path each change reads the whole map, alters it and writes it all back:
 * ReadFile opens the file with the key from ReadKey and Crypt, and WriteFile seals it the same
 * way. The AES key lives in a file of its own, by default in another folder than the data.
 */
#include "platform/SecretStore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/SecretFileText.h"

namespace platform
{
namespace
{
// Store, Load and Remove must pass the same two attributes named here, since the service finds an
// item by them; the entry with a null name ends the list.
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
    // A relative path is ignored, as is an unset one; with HOME=/home/u the result is then
    // /home/u/.local/share.
    if (xdg != nullptr && xdg[0] == '/')
    {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/share";
}

std::string KeyHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
    {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.config";
}

// An encrypted file: the magic, a 12-byte nonce, the cipher text and the 16-byte tag.
constexpr char kMagic[] = "TSSECRET1\n";
// Less the closing zero: 11 bytes in the array, 10 in the file.
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// A file that is missing gives an empty string, which ReadKey and ReadFile take as nothing stored
// yet.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void MakePrivateFolders(const std::string& dir)
{
    // Makes each parent in turn: for /a/b first /a, then, once find returns npos, /a/b itself.
    // mkdir failing on a folder that exists is expected; any other failure shows when the file in
    // it is opened.
    for (std::size_t pos = 1; pos != std::string::npos;)
    {
        pos = dir.find('/', pos + 1);
        ::mkdir(dir.substr(0, pos).c_str(), 0700);
    }
}

using Key = std::array<unsigned char, kKeySize>;

/// The key of keyPath; made (0600, never replaced) when create is set and there is none.
std::optional<Key> ReadKey(const std::string& keyDir, const std::string& keyPath, bool create)
{
    const std::string stored = ReadAll(keyPath);
    Key key{};
    if (stored.size() == kKeySize)
    {
        std::copy(stored.begin(), stored.end(), key.begin());
        return key;
    }
    // Content of any other length is refused and left in place, even with create set.
    if (!create || !stored.empty())
    {
        return std::nullopt;
    }
    MakePrivateFolders(keyDir);
    if (RAND_bytes(key.data(), static_cast<int>(kKeySize)) != 1)
    {
        return std::nullopt;
    }
    // O_EXCL fails if another process has made the key in the meantime, so its key is not
    // overwritten.
    const int fd = ::open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return std::nullopt;
    }
    const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // A partly written key would have the wrong length and block later calls, so it is removed.
    if (::close(fd) != 0 || !ok)
    {
        ::unlink(keyPath.c_str());
        return std::nullopt;
    }
    return key;
}

/// AES-256-GCM; encrypt true: plain in, nonce+cipher+tag out; false the other way (nullopt
/// when the tag does not match).
std::optional<std::string> Crypt(bool encrypt, const Key& key, const std::string& in)
{
    std::string nonce(kNonceSize, '\0');
    if (encrypt)
    {
        // GCM must not see the same nonce twice under one key, so every encryption draws a new
        // one.
        if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(kNonceSize)) != 1)
        {
            return std::nullopt;
        }
    }
    else if (in.size() < kNonceSize + kTagSize)
    {
        return std::nullopt;
    }
    else
    {
        nonce = in.substr(0, kNonceSize);
    }
    // Decrypting cuts off both ends: of 40 bytes, 12 are nonce and 16 tag, which leaves bytes 12
    // to 23 as the body.
    const std::string body = encrypt ? in : in.substr(kNonceSize, in.size() - kNonceSize - kTagSize);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
    {
        return std::nullopt;
    }
    const unsigned char* k = key.data();
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.data());
    std::string out(body.size() + 16, '\0');
    int len = 0;
    int total = 0;
    // No call sets the nonce length, because 12 bytes is the GCM default. From here a failed step
    // only clears ok, so that the context is freed in one place.
    bool ok = (encrypt ? EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n)
                       : EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n)) == 1;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    const int bodyLen = static_cast<int>(body.size());
    if (ok)
    {
        ok = (encrypt ? EVP_EncryptUpdate(ctx, o, &len, b, bodyLen)
                      : EVP_DecryptUpdate(ctx, o, &len, b, bodyLen)) == 1;
        total = len;
    }
    std::string tag(kTagSize, '\0');
    if (ok && !encrypt)
    {
        tag = in.substr(in.size() - kTagSize);
        // The expected tag has to be set before the final call, which does the comparison.
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
    }
    if (ok)
    {
        ok = (encrypt ? EVP_EncryptFinal_ex(ctx, o + total, &len)
                      : EVP_DecryptFinal_ex(ctx, o + total, &len)) == 1;
        total += len;
    }
    if (ok && encrypt)
    {
        // The tag exists only after the final call.
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
    {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(total));
    return encrypt ? nonce + out + tag : out;
}

std::map<std::string, std::string> ReadFile(const std::string& path, const std::string& keyDir,
                                            const std::string& keyPath)
{
    const std::string data = ReadAll(path);
    // A missing file also goes this way and parses to an empty map.
    if (data.compare(0, kMagicSize, kMagic) != 0)
    {
        // A file of an earlier version, in hex: read as it is, written encrypted next time.
        return secretfile::Parse(data);
    }
    // No key is made for reading: a new one could not open what another has sealed.
    const auto key = ReadKey(keyDir, keyPath, false);
    const auto plain = key ? Crypt(false, *key, data.substr(kMagicSize)) : std::nullopt;
    return plain ? secretfile::Parse(*plain) : std::map<std::string, std::string>{};
}

bool WriteFile(const std::string& dir, const std::string& path, const std::string& keyDir,
               const std::string& keyPath, const std::map<std::string, std::string>& entries)
{
    // Sealing comes first, so a failure here leaves the stored secrets as they were.
    const auto key = ReadKey(keyDir, keyPath, true);
    const auto sealed = key ? Crypt(true, *key, secretfile::Format(entries)) : std::nullopt;
    if (!sealed)
    {
        return false;
    }
    // Create the folder chain with private permissions.
    MakePrivateFolders(dir);
    const std::string tmp = path + ".tmp";
    // The mode counts only for a new file; fchmod below also covers a .tmp left by an earlier run.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return false;
    }
    ::fchmod(fd, 0600);
    const std::string data = kMagic + *sealed;
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    const bool closed = ::close(fd) == 0;
    // The rename puts the new file in place in one step; until then the old one stays whole.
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

// An explicit keyDir wins; with only fileDir given, /x/s gets its key in /x/s.key; with neither,
// the key goes under KeyHome. m_Application must be declared before the two folders, whose
// initialisers read it after the parameter has been moved from.
SecretStore::SecretStore(std::string application, Backend backend, std::string fileDir,
                         std::string keyDir)
    : m_Application(std::move(application)),
      m_Dir(fileDir.empty() ? DataHome() + "/" + m_Application : fileDir),
      m_KeyDir(!keyDir.empty()    ? std::move(keyDir)
               : fileDir.empty() ? KeyHome() + "/" + m_Application
                                 : fileDir + ".key")
{
    m_Service = backend == Backend::Automatic && ServiceAnswers();
}

std::string SecretStore::FilePath() const
{
    return m_Dir + "/secrets";
}

std::string SecretStore::KeyPath() const
{
    return m_KeyDir + "/secrets.key";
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
        // The trailing null ends the attribute list. An item with the same attributes is replaced.
        const gboolean ok = secret_password_store_sync(
            Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
            "application", m_Application.c_str(), "key", key.c_str(), nullptr);
        if (error != nullptr)
        {
            g_error_free(error);
        }
        return ok != FALSE;
    }
    auto entries = ReadFile(FilePath(), m_KeyDir, KeyPath());
    entries[key] = secret;
    return WriteFile(m_Dir, FilePath(), m_KeyDir, KeyPath(), entries);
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
        // Copied first, because this call wipes and frees the buffer.
        secret_password_free(value);
        return out;
    }
    const auto entries = ReadFile(FilePath(), m_KeyDir, KeyPath());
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
    auto entries = ReadFile(FilePath(), m_KeyDir, KeyPath());
    // Nothing to remove counts as success, and the file is not rewritten.
    if (entries.erase(key) == 0)
    {
        return true;
    }
    return WriteFile(m_Dir, FilePath(), m_KeyDir, KeyPath(), entries);
}
} // namespace platform
