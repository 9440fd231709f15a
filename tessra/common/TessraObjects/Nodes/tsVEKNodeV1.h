#pragma once
// First-generation nodes: no lock, no backlight, no access password; a settings write sends
// the global settings block at once. Pool-owned; user-interface thread only.
#include "TessraObjects/Nodes/tsVEKNode.h"

class tsVEKNodeV1 : public tsVEKNode
{
public:
    tsVEKNodeV1();
    ~tsVEKNodeV1() override = default;

    /// The flag is ignored: these nodes never queue all settings nor send a password first.
    void StartWriteConfig(bool queueAll) override;
    void StartPasswordProgramming(const wxString& oldPassword,
                                  const wxString& newPassword) override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeV1);
};
