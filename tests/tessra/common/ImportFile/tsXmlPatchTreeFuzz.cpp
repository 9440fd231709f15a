// Feeds arbitrary bytes to the XML patch tree: every node's location starts at the root, and
// the walk the import run does for each field follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ImportFile/tsXmlPatchTree.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    tsXmlPatchTree tree;
    if (!tree.LoadBytes(std::span<const std::uint8_t>(data, size)))
    {
        return 0;
    }
    const auto& nodes = tree.Nodes();
    for (size_t i = 0; i < nodes.size() && i < 2000; ++i)
    {
        const wxString location = tree.Location(static_cast<int>(i));
        wxArrayString steps = tsXmlPatchTree::Steps(location);
        if (steps.empty() || steps[0] != nodes[0].name)
        {
            // Only a name holding "~" (impossible in XML) could split differently.
            std::abort();
        }
        steps.RemoveAt(0);
        // Same-named siblings read the first, so a walk may end early; it must not fail.
        tree.Value(0, steps);
    }
    return 0;
}
