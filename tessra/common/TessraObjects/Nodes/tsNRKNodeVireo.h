#pragma once
// The NRK one-port node: the compact one-port node under another brand, without the lock.
// Pool-owned; user-interface thread only.
#include "TessraObjects/Nodes/tsVEKNodeCorrin.h"

class tsNRKNodeVireo : public tsVEKNodeCorrin
{
public:
    tsNRKNodeVireo();
    ~tsNRKNodeVireo() override = default;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsNRKNodeVireo);
};
