// Feeds arbitrary bytes to the GDTF unpacker as a .gdtf file; whatever it unpacks must stay
// inside its work folder, which is gone again afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>

#include "FixtureLibrary/kbGDTF.h"
#include "support/fuzz/FuzzScratch.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static wxInitializer init;
    const std::string path = fuzzscratch::WriteInput("in.gdtf", data, size);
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
