// Feeds arbitrary text to the layout's tab-panel reader, then writes and reads it again: the
// second reading must give the same description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "TabPanel/tsTabPanelInfo.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    wxMemoryInputStream in(data, size);
    wxXmlDocument doc;
    if (!doc.Load(in) || doc.GetRoot() == nullptr)
    {
        return 0;
    }
    tsTabPanelInfo info;
    info.LoadFromXml(doc.GetRoot());
    wxXmlNode written(wxXML_ELEMENT_NODE, "TabbedPanel");
    info.SaveToXml(&written);
    tsTabPanelInfo again;
    again.LoadFromXml(&written);
    wxXmlNode rewritten(wxXML_ELEMENT_NODE, "TabbedPanel");
    again.SaveToXml(&rewritten);
    tsTabPanelInfo third;
    third.LoadFromXml(&rewritten);
    if (!(third == again))
    {
        std::abort();
    }
    return 0;
}
