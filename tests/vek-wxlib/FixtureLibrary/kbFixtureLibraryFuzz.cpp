// Feeds arbitrary bytes to the text library reader as a library's main file: the index,
// the lists and the reading of every fixture block it names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbFixtureLibrary.h"

namespace
{
class SilentSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string t = "/tmp/tessra-fuzz-XXXXXX";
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
    static SilentSink sink;
    kbSetMessageSink(&sink);
    const std::string path = Folder() + "/fixture.txt";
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

    kbFixtureLibrary library;
    library.SetLibraryPath(path);
    library.Load();
    const wxArrayString index = library.GetFixtureList();
    for (size_t i = 0; i < index.size() && i < 64; ++i)
    {
        if (kbLibFixture* fixture = library.FindFixtureFromString(index[i]))
        {
            (void)fixture->GetPartSizes();
            (void)fixture->GetParameterNames();
            for (int c = 0; c <= kbLibFixture::CategoryOther; ++c)
            {
                (void)fixture->GetParameterBaseNames(c);
            }
            for (const auto& p : fixture->GetParameters())
            {
                (void)p->FindNearestRange(128);
            }
        }
    }
    const wxArrayString makers = library.GetManufacturers();
    for (size_t i = 0; i < makers.size() && i < 16; ++i)
    {
        (void)library.ListFixturesOfManufacturer(makers[i]);
        const wxArrayString names = library.GetFixturesOfManufacturer(makers[i]);
        for (size_t n = 0; n < names.size() && n < 16; ++n)
        {
            (void)library.GetModes(makers[i], names[n]);
        }
    }
    library.LoadAllFixtures();
    kbSetMessageSink(nullptr);
    return 0;
}
