// Feeds arbitrary bytes to the GDTF unpacker as a .gdtf file; whatever it unpacks must stay
// inside its work folder, which is gone again afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>

#include "FixtureLibrary/kbGDTF.h"

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string t = "/tmp/tessra-fuzz-unzip-XXXXXX";
        if (::mkdtemp(t.data()) == nullptr)
        {
            std::abort();
        }
        return t;
    }();
    return folder;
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
