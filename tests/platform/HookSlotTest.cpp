/*
 * Checks the list of live hook slots: its order by name, the state each probe reports, and that a
 * slot drops out when its object is destroyed. The tested slots carry a zz.test prefix and are
 * looked up by name, so other slots in the process do not disturb the result.
 */
#include "platform/HookSlot.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using platform::HookSlot;

namespace
{
// The pointer refers into the vector passed in, so it is valid only as long as that vector is;
// null means no such name.
const HookSlot::State* Find(const std::vector<HookSlot::State>& all, const std::string& name)
{
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const HookSlot::State& s) { return s.name == name; });
    return it != all.end() ? &*it : nullptr;
}
} // namespace

TEST(HookSlot, ListsLiveSlotsSortedWithTheirProbeAndLifetime)
{
    bool filled = false;
    // Held by pointer so that it can be destroyed midway. With no lifetime given it counts as
    // Window.
    auto first = std::make_unique<HookSlot>("zz.test.second", [&] { return filled; });
    const HookSlot kept(
        "zz.test.first", [] { return true; }, HookSlot::Lifetime::Process);
    // A slot without a probe counts as empty.
    const HookSlot bare("zz.test.bare", {});

    std::vector<HookSlot::State> all = HookSlot::All();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    ASSERT_NE(Find(all, "zz.test.second"), nullptr);
    EXPECT_FALSE(Find(all, "zz.test.second")->set);
    EXPECT_EQ(Find(all, "zz.test.second")->lifetime, HookSlot::Lifetime::Window);
    EXPECT_EQ(Find(all, "zz.test.first")->lifetime, HookSlot::Lifetime::Process);
    EXPECT_FALSE(Find(all, "zz.test.bare")->set);

    // The probe is asked each time the list is read, and a slot leaves with its owner.
    filled = true;
    // The temporary list lives until the end of this statement, long enough for the pointer into
    // it.
    EXPECT_TRUE(Find(HookSlot::All(), "zz.test.second")->set);
    first.reset();
    // The list is a snapshot, so it is fetched again after the reset.
    all = HookSlot::All();
    EXPECT_EQ(Find(all, "zz.test.second"), nullptr);
    EXPECT_NE(Find(all, "zz.test.first"), nullptr);
}
