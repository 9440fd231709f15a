// Feeds arbitrary bytes to the GDTF unpacker as a .gdtf file, with the program's own limits
// (a bomb is the harness's to catch, by its memory and time limits); whatever it unpacks must
// stay inside its work folder, which is gone again afterwards.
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
    {
        kbGDTFWorkFolder work;
        wxString message;
        (void)kbGDTF::UnZipFile(path, work.GetPath(), &message);
    }
    kbGDTFFixtureInfo info;
    kbGDTF::ReadFixtureInfo(path, &info);
    return 0;
}
