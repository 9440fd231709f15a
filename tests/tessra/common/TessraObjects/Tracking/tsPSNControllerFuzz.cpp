// Drives one tracker controller on a pool with a series of steps read from the input: raw
// datagrams, bodies wrapped as info or data packets (so that random bytes reach the tracker
// chunks), ageing ticks, removals from the pool and bulk changes. After every step the
// controller's list must be the pool's trackers, once each, with statuses the program knows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <wx/log.h>

#include "Object/kbPool.h"
#include "Protocol/tsPsnCodec.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FuzzInput.h"

namespace
{
using fuzz_input::Input;

void Check(const kbPool& pool, const tsPSNController& psn)
{
    std::vector<tsPSNTracker*> inPool;
    for (kbObjectWithProperties* o : pool.GetObjects())
    {
        if (auto* t = dynamic_cast<tsPSNTracker*>(o))
        {
            inPool.push_back(t);
        }
    }
    std::vector<tsPSNTracker*> listed = psn.Trackers();
    if (listed.size() != inPool.size())
    {
        std::abort();
    }
    std::sort(listed.begin(), listed.end());
    std::sort(inPool.begin(), inPool.end());
    if (listed != inPool || std::adjacent_find(listed.begin(), listed.end()) != listed.end())
    {
        std::abort();
    }
    for (const tsPSNTracker* t : listed)
    {
        if (t->Status() > 3 || t->Age() < 0 || t->Age() > 1000000)
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    kbPool pool;
    tsPSNController psn(&pool);
    Input in(data, size);
    while (!in.Empty())
    {
        const std::uint8_t op = in.Byte();
        switch (op % 6)
        {
        case 0: // a raw datagram, at most what the receive thread passes on
        {
            const std::size_t high = in.Byte();
            const std::size_t length = (high << 8 | in.Byte()) % 1536;
            const std::vector<std::uint8_t> datagram = in.Bytes(length);
            psn.HandlePacket(datagram);
            break;
        }
        case 1:
        case 2: // a body wrapped as an info or a data packet
        {
            const std::vector<std::uint8_t> body = in.Bytes(in.Byte());
            const auto packet = tsPsnCodec::Chunk(
                op % 6 == 1 ? tsPsnCodec::InfoPacket : tsPsnCodec::DataPacket, body, true);
            psn.HandlePacket(packet);
            break;
        }
        case 3: // ageing ticks
            for (int i = in.Byte() % 32; i > 0; --i)
            {
                psn.OnTimer();
            }
            break;
        case 4: // the user removes a tracker (with notice), and it is deleted
            if (!psn.Trackers().empty())
            {
                tsPSNTracker* t = psn.Trackers()[in.Byte() % psn.Trackers().size()];
                pool.Remove(t, true, true, true);
            }
            break;
        default: // a bulk change that deletes one pool object without notice
            pool.BeginUpdate();
            if (pool.GetCount() > 0)
            {
                pool.Remove(pool.GetObjects()[in.Byte() % pool.GetCount()], false, true, true);
            }
            psn.HandlePacket(in.Bytes(in.Byte()));
            pool.EndUpdate();
            break;
        }
        Check(pool, psn);
    }
    psn.AttachPool(nullptr);
    pool.Clear(false, true);
    return 0;
}
