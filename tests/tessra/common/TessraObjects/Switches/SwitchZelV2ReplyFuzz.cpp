// TLV replies (command 192) to the V2 gigabit switch's read, verify and write: fuzzed
// sequence numbers, declared lengths that may lie about the datagram, and bodies spread over
// several datagrams. The reassembly reads inside each datagram and stays under its cap, and
// the walk of a reply reads inside the reassembled bytes.
#include <cstddef>
#include <cstdint>

#include <wx/log.h>

#include "ZelV2ReplyRig.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    // One switch for every input, reset after each (its test shows a reset one answers as a
    // new one does). Never destroyed: it would outlive the toolkit at exit.
    static auto* rig = new zel_v2_reply_rig::Rig();
    rig->Run(data, size);
    rig->Finish();
    return 0;
}
