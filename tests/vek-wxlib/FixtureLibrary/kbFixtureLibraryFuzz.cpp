// Feeds arbitrary bytes to the text library reader as a library's main file: the index,
// the lists and the reading of every fixture block it names.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/init.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "support/fuzz/FuzzScratch.h"


// Drives one library through the order a program would use: load, index, fixture lookup,
// manufacturer lists, then a refresh of all that was cached. Results are dropped, since only a
// crash or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static wxInitializer init;
    static fuzzscratch::SilentSink sink;
    kbSetMessageSink(&sink);
    const std::string path = fuzzscratch::WriteInput("fixture.txt", data, size);

    // A new object for each input, so fixtures cached from one input cannot affect the next.
    kbFixtureLibrary library;
    library.SetLibraryPath(path);
    library.Load();
    const wxArrayString index = library.GetFixtureList();
    // The caps here and below bound the time spent on an input that names thousands of entries.
    for (size_t i = 0; i < index.size() && i < 64; ++i)
    {
        // An index entry need not lead back to a fixture, so null is an ordinary result.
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
