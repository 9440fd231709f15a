/*
 * Resolves the folders of a test run from environment variables, with fallbacks from the build,
 * and holds small file helpers. The data folder hangs off the source tree, and the artifact folder
 * off the build tree unless its own variable is set. TempDir owns a unique folder for its
 * lifetime, so it must outlive whatever uses the paths it hands out, including the XDG folders set
 * from it.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support
{
namespace
{
std::string Env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as unset.
    return v != nullptr && v[0] != '\0' ? v : fallback;
}
} // namespace

std::string SourceDir()
{
    return Env("TESSRA_SOURCE_DIR", TESSRA_SOURCE_TREE);
}

std::string BinaryDir()
{
    // Test programs live in <build>/bin.
    const char* v = std::getenv("TESSRA_BINARY_DIR");
    if (v != nullptr && v[0] != '\0')
    {
        return v;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Two parents up drop the program and its bin folder: /b/bin/t gives /b. An unreadable link
    // gives the current folder.
    return ec ? std::string(".") : exe.parent_path().parent_path().string();
}

std::string DataDir(const std::string& area)
{
    return SourceDir() + "/tests/data/" + area;
}

std::string ArtifactDir()
{
    const char* v = std::getenv("TESSRA_ARTIFACT_DIR");
    const std::string dir =
        v != nullptr && v[0] != '\0' ? std::string(v) : BinaryDir() + "/artifacts";
    // Made here, not by whoever writes first: a test run alone, or first of a parallel run,
    // found no folder to write its picture into.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

TempDir::TempDir()
{
    std::string tmpl = Env("TMPDIR", "/tmp") + "/tessra-test-XXXXXX";
    // mkdtemp replaces the X's in tmpl itself, so tmpl holds the real path afterwards.
    if (::mkdtemp(tmpl.data()) == nullptr)
    {
        throw std::runtime_error("mkdtemp failed");
    }
    m_Path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_Path, ec);
}

void UseScratchUserFolders(const TempDir& home)
{
    ::setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
}

std::string ReadFileText(const std::string& path)
{
    // A file that cannot be opened gives an empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}
} // namespace testing_support
