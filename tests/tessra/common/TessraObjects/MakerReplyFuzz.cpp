// The maker's protocol replies (UDP 6517) as the socket routes them: a valid header with a
// fuzzed opcode and body, from the addresses of a few known devices or from strangers (whose
// switch reports create items). Every handler reads only inside the datagram; the pool holds
// at most one item per sender.
#include <cstddef>
#include <cstdint>

#include <wx/log.h>

#include "MakerReplyRig.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    // The known devices are made once and restored after each input (their test shows the
    // next input finds them as new ones). Never destroyed: they would outlive the toolkit.
    static auto* rig = new maker_reply_rig::Rig();
    rig->Run(data, size);
    rig->Finish();
    return 0;
}
