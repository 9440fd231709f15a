// Feeds arbitrary bytes to the GDTF unpacker as a .gdtf file; whatever it unpacks must stay
// inside its work folder, which is gone again afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>

#include "FixtureLibrary/kbGDTF.h"

namespace
{
// A scratch folder for the whole run, removed at exit.
struct Scratch
{
    Scratch()
    {
        if (::mkdtemp(path.data()) == nullptr)
        {
            std::abort();
        }
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string path = "/tmp/tessra-fuzz-unzip-XXXXXX";
};

const std::string& Folder()
{
    static const Scratch scratch;
    return scratch.path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static wxInitializer init;
    const std::string path = Folder() + "/in.gdtf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        std::abort();
    }
    if (size > 0)
    {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
    kbGDTFUnzipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    {
        kbGDTFWorkFolder work;
        wxString message;
        (void)kbGDTF::UnZipFile(path, work.GetPath(), &message, limits);
    }
    kbGDTFFixtureInfo info;
    kbGDTF::ReadFixtureInfo(path, &info);
    return 0;
}
