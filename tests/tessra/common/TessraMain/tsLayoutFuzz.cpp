// Feeds arbitrary text to the layouts' reader (a show's "Layouts" section or a layout file's
// "CurrentLayout"), writes what was read and reads it again: the second writing must equal the
// first, and no input may crash or hang the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "TessraMain/tsLayout.h"
#include "support/WxTest.h"

namespace
{
// Every layout of the pool, written into one section element, as text.
wxString Written(kbPool& pool)
{
    auto* section = new wxXmlNode(wxXML_ELEMENT_NODE, "Layouts");
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        object->SaveToXml(section);
    }
    wxXmlDocument document;
    document.SetRoot(section);
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    wxMemoryInputStream in(data, size);
    wxXmlDocument document;
    if (!document.Load(in) || document.GetRoot() == nullptr)
    {
        return 0;
    }
    kbPool pool;
    LoadLayoutsFromXml(document.GetRoot(), nullptr, pool);
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        LoadLayoutsFromXml(child, nullptr, pool);
    }
    const wxString first = Written(pool);
    pool.Clear(false, true);

    wxStringInputStream again(first);
    wxXmlDocument reread;
    if (!reread.Load(again) || reread.GetRoot() == nullptr)
    {
        std::abort(); // what the program writes, it must read
    }
    LoadLayoutsFromXml(reread.GetRoot(), nullptr, pool);
    const wxString second = Written(pool);
    pool.Clear(false, true);
    if (second != first)
    {
        std::abort();
    }
    return 0;
}
