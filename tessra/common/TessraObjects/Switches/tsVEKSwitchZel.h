#pragma once
// The gigabit switch models: each is its firmware generation's class made from its row of the
// model table. The names are the models' class names in shows and templates. Pool-owned;
// user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"

/// A model: the generation's class (tsVEKSwitchV3, tsVEKSwitchZelV2Base) set up from the row.
template <class Generation, const tsZelSwitchModel& Model>
class tsVEKSwitchZel : public Generation
{
public:
    tsVEKSwitchZel() : Generation(Model) {}
};

/// 10 ports on the first firmware: four front, four rear, the uplinks X1 and X2.
using tsVEKSwitchAsterZel = tsVEKSwitchZel<tsVEKSwitchV3, tsZelSwitchModels::Aster>;
/// 18 ports on the first firmware: eight front, eight rear, the uplinks X1 and X2.
using tsVEKSwitchBrynZel = tsVEKSwitchZel<tsVEKSwitchV3, tsZelSwitchModels::Bryn>;
/// The T variant's 8 ports on the first firmware: four front, four rear, no picture of its own.
using tsVEKSwitchZelCove = tsVEKSwitchZel<tsVEKSwitchV3, tsZelSwitchModels::Cove>;
/// The 10-port model on the V2 firmware: X1 and X2 are its high-speed ports.
using tsVEKSwitchAsterZelV2 = tsVEKSwitchZel<tsVEKSwitchZelV2Base, tsZelSwitchModels::AsterV2>;
/// The 18-port model on the V2 firmware: X1 and X2 are its high-speed ports.
using tsVEKSwitchBrynZelV2 = tsVEKSwitchZel<tsVEKSwitchZelV2Base, tsZelSwitchModels::BrynV2>;
