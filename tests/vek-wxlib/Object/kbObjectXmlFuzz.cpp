// Feeds arbitrary text to the XML reader and the object loader.
#include <cstddef>
#include <cstdint>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "AllKindsObject.h"
#include "support/WxTest.h"

// Each child of the root is loaded into a fresh object and written back, so the writer runs on
// whatever the reader accepted. The root is then loaded as an object too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    // Silences wx's log for as long as it lives, as most inputs are malformed.
    wxLogNull quiet;
    wxMemoryInputStream in(data, size);
    wxXmlDocument doc;
    if (!doc.Load(in) || doc.GetRoot() == nullptr)
    {
        return 0;
    }
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext())
    {
        objtest::AllKinds object;
        object.LoadFromXml(n);
        wxXmlNode parent(wxXML_ELEMENT_NODE, "Show");
        object.SaveToXml(&parent);
    }
    objtest::AllKinds root;
    root.LoadFromXml(doc.GetRoot());
    return 0;
}
