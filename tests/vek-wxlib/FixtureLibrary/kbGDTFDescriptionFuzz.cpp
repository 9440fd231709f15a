// Feeds arbitrary bytes to the GDTF description reader as description.xml, and writes what
// it makes into a scratch GDTF library, which the text reader then reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbGDTF.h"

namespace
{
class SilentSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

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
    std::string path = "/tmp/tessra-fuzz-gdtf-XXXXXX";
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
    static SilentSink sink;
    kbSetMessageSink(&sink);
    wxXmlDocument document;
    kbFixtureList list;
    if (kbGDTF::LoadDescription(std::string(reinterpret_cast<const char*>(data), size), document))
    {
        kbGDTF::ParseDocument(document, list, "Rev");
    }
    const std::string gdtf = Folder() + "/GDTF";
    std::error_code ignored;
    std::filesystem::remove_all(gdtf, ignored);
    std::filesystem::create_directories(gdtf, ignored);
    kbFixtureLibrary library;
    library.SetLibraryPath(Folder() + "/fixture.txt");
    library.WriteTextFixture(list);
    library.Reload();
    for (const auto& f : list)
    {
        (void)library.FindFixture(f->GetManufacturer(), f->GetName(), f->GetMode());
    }
    kbSetMessageSink(nullptr);
    return 0;
}
