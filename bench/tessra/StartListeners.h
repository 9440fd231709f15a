#pragma once
// The pool's listeners that the program's start installs (tsMainFrame: the network item list,
// the node dispatcher, the console listeners, position tracking), the show's universe list
// aside: what a bench of the interface thread's work on a big pool has listening to it.
#include "Object/kbPool.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Tracking/tsPSNController.h"

namespace bench_support
{
struct StartListeners
{
    explicit StartListeners(kbPool* pool) : pool(pool), networkItems(nullptr, "Network Item", pool)
    {
        pool->AddReference(&networkItems);
        dispatcher.Attach(pool);
        ma2.AttachPool(pool);
        ma3.AttachPool(pool);
        psn.AttachPool(pool);
    }
    ~StartListeners()
    {
        psn.AttachPool(nullptr);
        ma3.DetachPool();
        ma2.DetachPool();
        dispatcher.Detach();
    }
    StartListeners(const StartListeners&) = delete;
    StartListeners& operator=(const StartListeners&) = delete;

    kbPool* pool;
    tsSingleTypeList networkItems;
    tsVEKNodeDispatcher dispatcher;
    tsMA2Socket ma2;
    tsMA3Socket ma3;
    tsPSNController psn;
};
} // namespace bench_support
