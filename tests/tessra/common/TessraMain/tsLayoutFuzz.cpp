// Feeds arbitrary text to the layouts' reader (a show's "Layouts" section or a layout file's
// "CurrentLayout"), writes what was read and reads it again: the same layouts must come back
// (their arrangements and panel descriptions; the writer may put them in another order), and
// no input may crash or hang the reader.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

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

struct Arrangement
{
    wxString perspective;
    tsTabPanelInfoList panels;
    bool operator==(const Arrangement& other) const
    {
        return perspective == other.perspective &&
               std::is_permutation(panels.begin(), panels.end(), other.panels.begin(),
                                   other.panels.end());
    }
};

std::vector<Arrangement> Arrangements(kbPool& pool)
{
    std::vector<Arrangement> out;
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        if (auto* layout = dynamic_cast<tsLayout*>(object))
        {
            out.push_back({layout->GetPerspective(), layout->GetPanels()});
        }
    }
    return out;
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
    const std::vector<Arrangement> read = Arrangements(pool);
    pool.Clear(false, true);

    wxStringInputStream again(first);
    wxXmlDocument reread;
    if (!reread.Load(again) || reread.GetRoot() == nullptr)
    {
        std::abort(); // what the program writes, it must read
    }
    LoadLayoutsFromXml(reread.GetRoot(), nullptr, pool);
    const std::vector<Arrangement> back = Arrangements(pool);
    pool.Clear(false, true);
    if (!std::is_permutation(read.begin(), read.end(), back.begin(), back.end()))
    {
        std::abort();
    }
    return 0;
}
