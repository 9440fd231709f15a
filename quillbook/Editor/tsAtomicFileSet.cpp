/*
 * Replaces a group of files by way of temporaries, so that a failure while writing leaves the
 * targets as they were. Paths and bytes are queued in m_Files, entries whose target already holds
 * the same bytes can be dropped, and Commit then writes, flushes, checks and renames in that
 * order. An entry's temporary name is non-empty only while there is a temporary to remove, which
 * is what the cleanup goes by.
 */
#include "Editor/tsAtomicFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <wx/filename.h>

void tsAtomicFileSet::Add(const wxString& path, std::string bytes)
{
    m_Files.push_back(File{path, std::move(bytes), std::string()});
}

bool tsAtomicFileSet::ReadTarget(const wxString& path, std::string& bytes)
{
    const std::string name(path.fn_str());
    struct stat st
    {
    };
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void tsAtomicFileSet::DropUnchanged()
{
    // A target that is missing or cannot be read stays queued, so Commit creates it or reports the
    // error.
    std::erase_if(m_Files,
                  [](const File& f)
                  {
                      std::string present;
                      return ReadTarget(f.path, present) && present == f.bytes;
                  });
}

namespace
{
bool WriteAll(int fd, const std::string& bytes)
{
    // A write may take only part of the bytes: if 4096 of 10000 are taken, the next call starts at
    // offset 4096 with 5904 left. Empty content succeeds without a call.
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool tsAtomicFileSet::Commit(wxString& error)
{
    auto discard = [this]
    {
        for (File& f : m_Files)
        {
            if (!f.temporary.empty())
            {
                ::unlink(f.temporary.c_str());
                f.temporary.clear();
            }
        }
    };
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (File& f : m_Files)
    {
        const wxFileName target(f.path);
        const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
        // The temporary sits beside its target because rename cannot cross file systems.
        std::string name(wxFileName(folder, "." + target.GetFullName() + "XXXXXX")
                             .GetFullPath()
                             .fn_str());
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
        {
            error = wxString::Format("Cannot write %s: %s", f.path,
                                     wxString(std::strerror(errno)));
            discard();
            return false;
        }
        f.temporary = name;
        struct stat old
        {
        };
        const std::string targetName(f.path.fn_str());
        // mkostemp creates the file as 0600, so the mode is set explicitly: the old file's bits,
        // or for a new file with mask 022, 0644.
        const mode_t mode = ::stat(targetName.c_str(), &old) == 0
                                ? static_cast<mode_t>(old.st_mode & 07777)
                                : static_cast<mode_t>(0666 & ~mask);
        const bool ok = WriteAll(fd, f.bytes) && ::fchmod(fd, mode) == 0;
        const int savedErrno = errno;
        // Close comes first in the test so the descriptor is released even after a failed write;
        // savedErrno keeps that write's error from being overwritten.
        if (::close(fd) != 0 || !ok)
        {
            error = wxString::Format("Cannot write %s: %s", f.path,
                                     wxString(std::strerror(ok ? errno : savedErrno)));
            discard();
            return false;
        }
    }
    // One flush of each file system holding the temporaries, instead of one per file: a
    // library folder is hundreds of files.
    std::set<std::string> folders;
    for (const File& f : m_Files)
    {
        folders.insert(std::string(wxFileName(f.path).GetPath().fn_str()));
    }
    for (const std::string& folder : folders)
    {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The data must be on disk before any rename, or a crash could leave a target's name on
        // incomplete content.
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        const int savedErrno = errno;
        if (fd >= 0)
        {
            ::close(fd);
        }
        if (!synced)
        {
            error = wxString::Format("Cannot write into %s: %s", wxString(folder),
                                     wxString(std::strerror(savedErrno)));
            discard();
            return false;
        }
    }
    // A target that is not a plain file would fail its rename after others had been replaced.
    for (const File& f : m_Files)
    {
        struct stat st
        {
        };
        const std::string targetName(f.path.fn_str());
        // lstat does not follow links, so a symbolic link is refused here; a missing target
        // passes.
        if (::lstat(targetName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        {
            error = wxString::Format("Cannot replace %s: it is not a file", f.path);
            discard();
            return false;
        }
    }
    for (File& f : m_Files)
    {
        const std::string targetName(f.path.fn_str());
        if (std::rename(f.temporary.c_str(), targetName.c_str()) != 0)
        {
            error = wxString::Format("Cannot replace %s: %s", f.path,
                                     wxString(std::strerror(errno)));
            discard();
            return false;
        }
        // The temporary's name is gone now; if a later rename fails, discard removes only those
        // still waiting, and files already replaced keep their new content.
        f.temporary.clear();
    }
    // The renames themselves reach the disk with their folders.
    for (const std::string& folder : folders)
    {
        // Failures here do not change the result, since every target has been replaced.
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
        {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return true;
}
