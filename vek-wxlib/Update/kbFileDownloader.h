#pragma once
// Fetches a file over HTTPS into a folder and unpacks zip archives into a folder. Both block
// the calling thread. Nothing here shows a box: the caller gets the message to show.
//
// A folder argument that ends with '/' names that folder; without it, its last component is
// a file name and the folder above it is meant.
#include <cstdint>
#include <functional>
#include <string>

enum class kbDownloadError
{
    None,
    NoAddress,    ///< the URL is empty: no download address is set
    NotHttps,     ///< only https:// is fetched
    BadName,      ///< the URL names no usable file
    BadAddress,   ///< libcurl cannot read the URL
    CannotWrite,  ///< the target folder cannot take the file
    NoConnection, ///< the server cannot be reached, or its certificate was refused
    HttpStatus,   ///< an answer other than 200
    Incomplete,   ///< fewer bytes than announced, or more than the cap
    Cancelled,    ///< the progress callback asked to stop
};

struct kbDownloadResult
{
    /// The full path of the saved file; empty when nothing was saved.
    std::string path;
    kbDownloadError error = kbDownloadError::None;
    long httpStatus = 0;
    /// What to tell the user when error is not None.
    std::string message;
};

struct kbDownloadOptions
{
    /// A file of trusted certificates; empty: the system's store.
    std::string caFile;
    std::uint64_t maxBytes = 1024ull * 1024 * 1024;
    long connectTimeoutSeconds = 15;
    /// A transfer slower than one byte a second for this long is given up.
    long stallSeconds = 30;
    /// Told the bytes so far and the announced total (0 when unknown) from the transfer's
    /// thread; false stops the transfer.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

struct kbUnzipOptions
{
    /// Asked with the question when it is not empty; false unpacks nothing.
    std::function<bool(const std::string& question)> confirm;
    /// The sum of the entries' sizes that is unpacked at most.
    std::uint64_t maxTotalBytes = 1024ull * 1024 * 1024;
};

struct kbUnzipResult
{
    bool ok = false;
    /// What went wrong, for the error log; empty when the user declined.
    std::string message;
};

class kbFileDownloader
{
public:
    /// The file lands under the URL's last component with "%20" read as a blank. It arrives
    /// in a temporary file beside the target, renamed over it only once it is complete, so a
    /// failure keeps an older file of that name.
    /// The checks DownloadFile makes of the address before anything is fetched: error None
    /// when it would be tried, else the error and the message DownloadFile gives.
    static kbDownloadResult CheckAddress(const std::string& url);
    static kbDownloadResult DownloadFile(const std::string& folder, const std::string& url,
                                         const kbDownloadOptions& options = {});
    /// Every file entry goes straight into the folder under its last component (folders in
    /// the archive are not made). An archive with an absolute or ".." entry, a link, or more
    /// than the cap unpacks nothing; a file that is no zip archive answers false.
    static kbUnzipResult UnzipFile(const std::string& folder, const std::string& archive,
                                   const std::string& question, const kbUnzipOptions& options = {});

    /// The folder a folder argument names, with a trailing '/'.
    static std::string DestinationFolder(const std::string& folder);
    /// The saved name for a URL: its last path component, "%20" as a blank; empty when none.
    static std::string TargetName(const std::string& url);
};
