// Feeds arbitrary bytes to the MVR scene reader: loading (with its mending of a cut-off tail),
// the walk through layers and group objects, and the reading of every fixture element.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/xml/xml.h>

#include "ImportFile/tsImportMVR.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxXmlDocument document;
    if (!tsImportMVR::LoadScene(std::string(reinterpret_cast<const char*>(data), size), document))
    {
        return 0;
    }
    for (const wxXmlNode* fixture : tsImportMVR::SceneFixtures(document.GetRoot()))
    {
        const tsMvrFixture read = tsImportMVR::ReadFixture(fixture);
        // An address is a DMX channel or none, and its patch text always names one.
        if (read.address < 0 || !read.key.EndsWith("]"))
        {
            std::abort();
        }
        if (read.address > 0 && tsImportMVR::MakePatchText(read.address, 0).empty())
        {
            std::abort();
        }
    }
    return 0;
}
