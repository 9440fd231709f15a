#pragma once
// A pool installed as the program's object pool, the maker's send recorded, and helpers that
// make VLANs and switch replies, for the switch and VLAN tests.
#include <memory>
#include <vector>

#include "../NodeEngineTestSupport.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Switches/tsVEKSwitchDov.h"
#include "TessraObjects/Switches/tsVEKSwitchPim.h"
#include "TessraObjects/Switches/tsVEKSwitchTamo.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "support/ScriptedMessageSink.h"

namespace switch_test
{
class SwitchTestBase : public node_engine_test::NodeEngineTestBase
{
protected:
    void TearDown() override
    {
        // Pool order decides who goes first; every order must leave nothing dangling.
        pool.Clear(false, true, false);
        NodeEngineTestBase::TearDown();
    }
    tsVLAN* AddVlan(int id, const wxString& name = "Stage",
                    const wxColour& colour = wxColour(200, 30, 30))
    {
        auto* vlan = new tsVLAN(&pool);
        vlan->SetVlanId(id);
        vlan->SetName(name);
        vlan->SetColour(colour);
        pool.Add(vlan, false, false);
        return vlan;
    }
    template <class Switch> Switch* AddSwitch()
    {
        auto* item = new Switch();
        item->SetIpAddress(network_item_test::Ip(10, 0, 0, 9));
        pool.Add(item, false, false);
        return item;
    }
    /// Deletes an object of the pool as the user's delete does.
    void Delete(kbObjectWithProperties* object) { pool.Remove(object, false, true, true); }

    testing_support::ScriptedMessageSink m_Boxes;
};
} // namespace switch_test
