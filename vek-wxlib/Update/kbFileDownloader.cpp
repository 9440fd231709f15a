/*
 * Downloads one file with libcurl and unpacks zip archives with libarchive, writing through a
 * temporary file that is renamed into place only when complete. DownloadFile checks the address,
 * opens the temporary file, lets curl feed it through WriteBody, then sorts the outcome into one
 * error kind before it commits. UnzipFile reads the archive twice: once to judge each entry, once
 * to write. Both take their folder from DestinationFolder and rely on its trailing '/', since
 * names are simply appended. Leaving early at any point lets the TempFile destructor remove the
 * unfinished file.
 */
#include "Update/kbFileDownloader.h"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Cp1252.h"

namespace
{
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

// A file written beside its target and renamed over it once complete.
class TempFile
{
public:
    // folder must end with '/'. The temporary file sits in the target's own folder so that the
    // later rename stays within one file system and replaces the target in one step.
    explicit TempFile(const std::string& folder) : m_Path(folder + ".download-XXXXXX")
    {
        // mkstemp replaces the X's in the string itself, so m_Path then holds the real name.
        m_Fd = ::mkstemp(m_Path.data());
        if (m_Fd < 0)
        {
            // No file was made, so the destructor must find no path to unlink.
            m_Path.clear();
            return;
        }
        // mkstemp creates the file for its owner alone. The mask can be read only by setting it,
        // hence the two calls; with a mask of 022 the file ends up as 0644, like one created
        // normally.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_Fd, 0666 & ~mask);
    }
    // Does nothing after a successful Commit, which clears both members. After a failed one the
    // path is still set, so the file is removed here.
    ~TempFile()
    {
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
        }
        if (!m_Path.empty())
        {
            ::unlink(m_Path.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool IsOpen() const { return m_Fd >= 0; }
    // write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error, or no progress, gives false.
    bool Write(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const char*>(data);
        while (size > 0)
        {
            const ssize_t n = ::write(m_Fd, p, size);
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                return false;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    /// Closes and renames over target; false (the temporary file removed) on failure.
    bool Commit(const std::string& target)
    {
        // The descriptor is given up before close, so the destructor cannot close it a second
        // time. A failing close counts as a failed write, because some file systems report write
        // errors only then.
        const int fd = m_Fd;
        m_Fd = -1;
        if (::close(fd) != 0 || ::rename(m_Path.c_str(), target.c_str()) != 0)
        {
            return false;
        }
        m_Path.clear();
        return true;
    }

private:
    std::string m_Path;
    int m_Fd = -1;
};

// State shared between WriteBody and DownloadFile for one transfer. written counts only bytes that
// reached the file; failed tells a stop made by WriteBody from an error of curl's own.
struct Transfer
{
    TempFile* file = nullptr;
    std::uint64_t written = 0;
    std::uint64_t cap = 0;
    bool failed = false;
};

// curl expects the number of bytes handled, and any other number ends the transfer. The cap is
// tested before writing, so the file never grows past it.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t->written + bytes > t->cap || !t->file->Write(data, bytes))
    {
        t->failed = true;
        return 0; // curl stops the transfer
    }
    t->written += bytes;
    return bytes;
}

// curl passes the total first and the callback wants the bytes done first, so the two are swapped.
// A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK. The callback is not tested here
// because DownloadFile installs this function only when one is set.
int ReportProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const kbDownloadOptions*>(user);
    const auto bytes = [](curl_off_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0u; };
    return progress->progress(bytes(done), bytes(total)) ? 0 : 1;
}

// Has to run before curl_easy_init. The once_flag lets several threads start downloads without
// initialising the library twice.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

kbDownloadResult Fail(kbDownloadError error, std::string message, long status = 0)
{
    kbDownloadResult r;
    r.error = error;
    r.message = std::move(message);
    r.httpStatus = status;
    return r;
}

// Checks lead bytes and the continuation bytes they call for. "caf" followed by the single byte
// 0xE9 fails: 0xE9 announces three bytes, but only one is left.
bool ValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size())
    {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
        {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k)
        {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
            {
                return false;
            }
        }
        i += n;
    }
    return true;
}

/// Why an entry name may not be unpacked; empty when it may.
std::string RefusedName(const std::string& name)
{
    if (name.empty())
    {
        return "an entry without a name";
    }
    // Both slash kinds and a drive letter count as absolute, so "/x", "\x" and "C:x" are all
    // refused.
    if (name[0] == '/' || name[0] == '\\' ||
        (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))))
    {
        return "an absolute entry '" + name + "'";
    }
    std::size_t start = 0;
    // Compares whole components, split at either slash: "a/../b" and "a\.." are refused, "a..b" is
    // not. With <= the empty part after a trailing slash is visited as well, and start then passes
    // the size and ends the loop.
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
        {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0)
        {
            return "an entry leaving the folder '" + name + "'";
        }
        start = end + 1;
    }
    return {};
}

struct ArchiveCloser
{
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Only the zip reader is enabled, so other archive formats fail to open or to give a first header.
ArchivePtr OpenZip(const std::string& path)
{
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK)
    {
        return nullptr;
    }
    return a;
}

// Names that are not UTF-8 are read as Windows-1252. A missing name becomes empty, which
// RefusedName turns down. Both passes of UnzipFile call this, so the name judged is the name used.
std::string EntryName(archive_entry* entry)
{
    const char* raw = archive_entry_pathname(entry);
    std::string name = raw != nullptr ? raw : "";
    return ValidUtf8(name) ? name : platform::Cp1252ToUtf8(name);
}

// Empty when the name ends with a slash, which UnzipFile takes as the mark of a folder.
std::string LastComponent(const std::string& name)
{
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}
} // namespace

// "/data/fw/" stays as it is, "/data/fw" gives "/data/", and "fw" or an empty text gives "./".
std::string kbFileDownloader::DestinationFolder(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
    {
        return folder;
    }
    const std::size_t cut = folder.rfind('/');
    return cut == std::string::npos ? std::string("./") : folder.substr(0, cut + 1);
}

std::string kbFileDownloader::TargetName(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = path.find("://");
    if (scheme != std::string::npos)
    {
        path = path.substr(scheme + 3);
        const std::size_t slash = path.find('/');
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    std::string name = LastComponent(path);
    for (std::size_t at = name.find("%20"); at != std::string::npos; at = name.find("%20", at + 1))
    {
        name.replace(at, 3, " ");
    }
    // Only "%20" is decoded. Any other escape leaves a '%' and refuses the name, so an encoded
    // slash never reaches the file system; names made of dots alone, such as "..", are refused
    // too.
    if (name.empty() || name.find_first_not_of('.') == std::string::npos ||
        name.find('%') != std::string::npos)
    {
        return {};
    }
    return name;
}

kbDownloadResult kbFileDownloader::CheckAddress(const std::string& url)
{
    if (url.empty())
    {
        return Fail(kbDownloadError::NoAddress, "No download address is set.");
    }
    if (!StartsWithNoCase(url, "https://"))
    {
        return Fail(kbDownloadError::NotHttps, "Only https addresses are fetched: '" + url + "'.");
    }
    if (TargetName(url).empty())
    {
        return Fail(kbDownloadError::BadName, "The address '" + url + "' names no file.");
    }
    // libcurl's own reading of the address, so that one it cannot fetch is refused as typed.
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
    // If curl cannot supply a parser this check is skipped, and curl_easy_perform judges the
    // address instead.
    if (parsed != nullptr)
    {
        const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
        if (code != CURLUE_OK)
        {
            return Fail(kbDownloadError::BadAddress, "The address '" + url +
                                                         "' is not a valid URL (" +
                                                         curl_url_strerror(code) + ").");
        }
    }
    return {};
}

// Blocks until the transfer ends. The order of the checks after curl_easy_perform matters: each
// one assumes that the earlier causes are ruled out, and the first match decides the message.
kbDownloadResult kbFileDownloader::DownloadFile(const std::string& folder, const std::string& url,
                                                const kbDownloadOptions& options)
{
    if (kbDownloadResult refused = CheckAddress(url); refused.error != kbDownloadError::None)
    {
        return refused;
    }
    const std::string name = TargetName(url);
    const std::string destination = DestinationFolder(folder);
    const std::string target = destination + name;
    // Opened before any connection is made, so an unwritable folder is reported without fetching
    // anything.
    TempFile file(destination);
    if (!file.IsOpen())
    {
        return Fail(kbDownloadError::CannotWrite,
                    "Threre was a problem writing to '" + target +
                        "'.\nPlease make sure the folder is accessible by this application.");
    }

    InitCurlOnce();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (curl == nullptr)
    {
        return Fail(kbDownloadError::NoConnection, "Could not connect to the Library Server");
    }
    Transfer transfer;
    transfer.file = &file;
    transfer.cap = options.maxBytes;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The limit is set for redirects as well; otherwise an https address could lead on to another
    // protocol.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // The certificate must lead to a trusted authority, and with 2 its name must also match the
    // host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
    {
        curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    }
    // Keeps curl from using signals for its timeouts, which would disturb other threads of the
    // program.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // Together with the next option this ends a stalled transfer. No limit is set on the whole
    // duration, so a slow but steady download may take as long as it needs.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    // Refuses a file whose announced size is over the cap; WriteBody covers sizes that are not
    // announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (options.progress)
    {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
        // The cast only satisfies curl's untyped pointer; ReportProgress reads the options as
        // const. They outlive the transfer, since curl_easy_perform returns before this method
        // does.
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<kbDownloadOptions*>(&options));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_ABORTED_BY_CALLBACK)
    {
        return Fail(kbDownloadError::Cancelled, "The download was cancelled.");
    }
    // Stays 0 when no answer arrived, which is how a failed connection is told from a broken
    // transfer below.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Stays negative when the server gives no length; the comparison with the bytes written is
    // then left out.
    curl_off_t announced = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

    if (transfer.failed && transfer.written + 1 > options.maxBytes)
    {
        return Fail(kbDownloadError::Incomplete, "The download from '" + url + "' is too large.",
                    status);
    }
    // Tested ahead of curl's code: a stop by WriteBody reaches curl as a write error and would
    // otherwise end in the general failure message.
    if (transfer.failed)
    {
        return Fail(kbDownloadError::CannotWrite,
                    "Threre was a problem writing to '" + target +
                        "'.\nPlease make sure the folder is accessible by this application.",
                    status);
    }
    if (code == CURLE_PARTIAL_FILE ||
        (code == CURLE_OK && announced >= 0 &&
         static_cast<std::uint64_t>(announced) != transfer.written))
    {
        return Fail(kbDownloadError::Incomplete,
                    "The download from '" + url + "' ended before it was complete.", status);
    }
    // CheckAddress has let only https through, so this code points to a redirect.
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
    {
        return Fail(kbDownloadError::NotHttps,
                    "The download from '" + url + "' was sent to an address that is not https.",
                    status);
    }
    if (code == CURLE_URL_MALFORMAT)
    {
        return Fail(kbDownloadError::BadAddress, "The address '" + url + "' is not a valid URL (" +
                                                     curl_easy_strerror(code) + ").");
    }
    if (code != CURLE_OK && status == 0)
    {
        return Fail(kbDownloadError::NoConnection, "Could not connect to the server of '" + url +
                                                       "' (" + curl_easy_strerror(code) + ").");
    }
    if (code != CURLE_OK)
    {
        return Fail(kbDownloadError::Incomplete,
                    std::string("The download from '") + url + "' failed (" +
                        curl_easy_strerror(code) + ").",
                    status);
    }
    // curl treats an answer such as 404 as a successful transfer, and its error page is by now in
    // the temporary file. Returning here discards it.
    if (status != 200)
    {
        return Fail(kbDownloadError::HttpStatus,
                    "The server answered " + std::to_string(status) + " for '" + url + "'.",
                    status);
    }
    // The only place where an existing file of that name is replaced, reached after all checks
    // have passed.
    if (!file.Commit(target))
    {
        return Fail(kbDownloadError::CannotWrite,
                    "Threre was a problem writing to '" + target +
                        "'.\nPlease make sure the folder is accessible by this application.",
                    status);
    }
    kbDownloadResult result;
    result.path = target;
    result.httpStatus = status;
    return result;
}

kbUnzipResult kbFileDownloader::UnzipFile(const std::string& folder, const std::string& archivePath,
                                          const std::string& question,
                                          const kbUnzipOptions& options)
{
    kbUnzipResult result;
    // A question without a confirm callback counts as declined. The message stays empty, which
    // tells the caller that this is no error.
    if (!question.empty() && (!options.confirm || !options.confirm(question)))
    {
        return result;
    }
    const std::string destination = DestinationFolder(folder);

    // First pass: every entry is looked at before anything is written.
    ArchivePtr check = OpenZip(archivePath);
    if (check == nullptr)
    {
        result.message = "Cannot open ZIP";
        return result;
    }
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    // One unacceptable entry refuses the whole archive. The code that ended the loop is kept in rc
    // to tell a normal end from a damaged archive.
    while ((rc = archive_read_next_header(check.get(), &entry)) == ARCHIVE_OK)
    {
        const std::string name = EntryName(entry);
        std::string why = RefusedName(name);
        const mode_t type = archive_entry_filetype(entry);
        // A link could point outside the folder, so symbolic and hard links are both refused.
        if (why.empty() && (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr))
        {
            why = "a link entry '" + name + "'";
        }
        if (why.empty() && type != AE_IFREG && type != AE_IFDIR)
        {
            why = "an entry that is no file '" + name + "'";
        }
        if (!why.empty())
        {
            result.message = "Refused to unpack " + why + ".";
            return result;
        }
        // An entry without a stated size adds nothing here; the second pass counts its real bytes.
        if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) > 0)
        {
            total += static_cast<std::uint64_t>(archive_entry_size(entry));
        }
        if (total > options.maxTotalBytes)
        {
            result.message = "The archive unpacks to more than the limit.";
            return result;
        }
    }
    if (rc != ARCHIVE_EOF)
    {
        result.message = "Cannot open ZIP";
        return result;
    }

    // The reader only moves forward, so the second pass needs the archive opened anew.
    ArchivePtr zip = OpenZip(archivePath);
    if (zip == nullptr)
    {
        result.message = "Cannot open ZIP";
        return result;
    }
    std::uint64_t unpacked = 0;
    std::vector<char> buffer(64 * 1024);
    // Each file is committed by itself. When a later entry fails, files already renamed stay and
    // only the current temporary one is removed. Entries "a/x.bin" and "b/x.bin" share one target,
    // and the later one replaces the earlier.
    while ((rc = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK)
    {
        const std::string name = EntryName(entry);
        const std::string leaf = LastComponent(name);
        // Folder entries are not recreated; they only make sure the destination exists. The result
        // of mkdir is ignored, because an existing folder is fine and a missing one shows when
        // TempFile cannot open.
        if (archive_entry_filetype(entry) == AE_IFDIR || leaf.empty())
        {
            ::mkdir(destination.c_str(), 0777);
            continue;
        }
        // A last component made only of dots, as in "a/.", is passed over without failing the
        // archive.
        if (leaf.find_first_not_of('.') == std::string::npos)
        {
            continue;
        }
        ::mkdir(destination.c_str(), 0777);
        TempFile file(destination);
        if (!file.IsOpen())
        {
            result.message = "There was a problem unzipping '" + destination + leaf +
                             "'.\nPlease make sure the folder is accessible by this application.";
            return result;
        }
        while (true)
        {
            const la_ssize_t n = archive_read_data(zip.get(), buffer.data(), buffer.size());
            if (n == 0)
            {
                break;
            }
            if (n < 0)
            {
                result.message = "Can not read zip entry '" + name + "'.";
                return result;
            }
            // The sizes in the headers may lie; what is written counts.
            unpacked += static_cast<std::uint64_t>(n);
            if (unpacked > options.maxTotalBytes)
            {
                result.message = "The archive unpacks to more than the limit.";
                return result;
            }
            if (!file.Write(buffer.data(), static_cast<std::size_t>(n)))
            {
                result.message = "There was a problem unzipping '" + destination + leaf +
                                 "'.\nPlease make sure the folder is accessible by this "
                                 "application.";
                return result;
            }
        }
        // Reached at the end of the entry's data; an entry with no bytes becomes an empty file.
        if (!file.Commit(destination + leaf))
        {
            result.message = "There was a problem unzipping '" + destination + leaf +
                             "'.\nPlease make sure the folder is accessible by this application.";
            return result;
        }
    }
    // Any code but a clean end of archive, a warning included, gives a failure even though files
    // may already be in place.
    if (rc != ARCHIVE_EOF)
    {
        result.message = "Can not read zip entry.";
        return result;
    }
    result.ok = true;
    return result;
}
