// Feeds arbitrary bytes to the GDTF description reader as description.xml, and writes what
// it makes into a scratch GDTF library, which the text reader then reads back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <wx/init.h>
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbGDTF.h"
#include "support/fuzz/FuzzScratch.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static wxInitializer init;
    static fuzzscratch::SilentSink sink;
    kbSetMessageSink(&sink);
    wxXmlDocument document;
    kbFixtureList list;
    if (kbGDTF::LoadDescription(std::string(reinterpret_cast<const char*>(data), size), document))
    {
        kbGDTF::ParseDocument(document, list, "Rev");
    }
    const std::string gdtf = fuzzscratch::Folder() + "/GDTF";
    std::error_code ignored;
    std::filesystem::remove_all(gdtf, ignored);
    std::filesystem::create_directories(gdtf, ignored);
    kbFixtureLibrary library;
    library.SetLibraryPath(fuzzscratch::Folder() + "/fixture.txt");
    library.WriteTextFixture(list);
    library.Reload();
    for (const auto& f : list)
    {
        (void)library.FindFixture(f->GetManufacturer(), f->GetName(), f->GetMode());
    }
    kbSetMessageSink(nullptr);
    return 0;
}
