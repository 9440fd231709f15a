#pragma once
// Where tests find their data, the built programs and a private scratch folder.
#include <string>

namespace testing_support
{
std::string SourceDir();                      ///< the source tree (TESSRA_SOURCE_DIR)
std::string BinaryDir();                      ///< the build tree (TESSRA_BINARY_DIR)
std::string DataDir(const std::string& area); ///< tests/data/<area>
std::string ArtifactDir(); ///< screenshots and captures kept by CI; made if missing

/// A private folder (0700) that is removed with its contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

/// Points the user's settings (XDG_CONFIG_HOME) and data (XDG_DATA_HOME) at home/config and
/// home/data, so a test never reads or writes the real user's files.
void UseScratchUserFolders(const TempDir& home);

std::string ReadFileText(const std::string& path);
bool WriteFileText(const std::string& path, const std::string& text);
} // namespace testing_support
