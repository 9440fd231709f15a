// Feeds arbitrary text to the node template reader of the device models (the first byte picks
// the model, the rest is the template file), then writes the template again: a template from
// another station or a damaged file must load or be refused, never crash the program.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    const auto models = tsNetworkItemFactory::Models();
    if (size < 1 || models.empty())
    {
        return 0;
    }
    wxLogNull quiet;
    testing_support::ScriptedMessageSink sink;
    wxMemoryInputStream in(data + 1, size - 1);
    wxXmlDocument document;
    if (!document.Load(in) || document.GetRoot() == nullptr)
    {
        return 0;
    }
    // Ports create the universes a template names, as in the program.
    kbPool pool;
    tsUniverseServices universes;
    universes.pool = &pool;
    tsUniverse::SetServices(universes);
    {
        std::unique_ptr<tsVEKNode> node(
            tsNetworkItemFactory::CreateModel(models[data[0] % models.size()]));
        if (node != nullptr)
        {
            tsVEKNodeTemplate(*node).Read(document, (data[0] & 0x80) != 0);
            wxXmlDocument written;
            tsVEKNodeTemplate(*node).Write(written, true);
            wxMemoryOutputStream out;
            written.Save(out);
        }
    }
    pool.Clear(false, true);
    tsUniverse::SetServices({});
    return 0;
}
