// VLAN objects: IDs, the show-file form, and the links between VLANs and switch ports.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/xml/xml.h>

#include "SwitchTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_vlan_test
{

namespace
{
using switch_test::SwitchTestBase;

// Each test builds its own VLANs and switches in the pool that the base class holds, then reads
// both ends of a link: the port's membership and the VLAN's member list.
class VlanTest : public SwitchTestBase
{
protected:
    // The result is dereferenced unchecked, so the index must name an existing port. It counts
    // from 0: index 1 is the "port 2" of the failure messages.
    tsSwitchPimPortProperty& Port(tsVEKSwitchV2* s, int i) { return *s->GetSwitchPortProperty(i); }
};

TEST_F(VlanTest, NextFreeIdFollowsTheHighestVlanOfThePool)
{
    struct Case
    {
        std::vector<int> ids;
        int expected;
    };
    // The next ID is one above the highest, not the first gap: 1, 2 and 7 give 8 although 3 is
    // free. Only a highest ID of 4094, the top of the range, falls back to 1.
    const Case cases[] = {{{}, 1}, {{1, 2, 7}, 8}, {{4094}, 1}, {{4093}, 4094}};
    for (const Case& c : cases)
    {
        // Each row needs an empty pool: a 4094 left over from the third row would stay the highest
        // and turn the last row's 4094 into 1.
        pool.Clear(false, true, false);
        for (int id : c.ids)
        {
            AddVlan(id);
        }
        EXPECT_EQ(tsVLAN::NextFreeId(&pool), c.expected) << c.ids.size();
    }
    // A VLAN that no longer calls itself "VLAN" is not counted.
    pool.Clear(false, true, false);
    AddVlan(3);
    // The description decides what counts: VLAN 9 is passed over, so the highest is 3 and the
    // answer 4 instead of 10.
    AddVlan(9)->SetDescription("Other");
    EXPECT_EQ(tsVLAN::NextFreeId(&pool), 4);
}

TEST_F(VlanTest, ATakenIdMovesOnInTheDirectionOfTheChange)
{
    AddVlan(5);
    AddVlan(6);
    AddVlan(1);
    tsVLAN fresh(&pool); // outside the pool, as the wizard's VLAN is
    // ID 4 is free and is taken as asked. It matters as the starting point, because the next call
    // compares the wanted ID with the current one to find its direction.
    fresh.SetVlanId(4);
    // SetVlanId returns the ID really taken. From 4 to 5 is upward: 5 and 6 are in use, so 7. From
    // 7 to 6 is downward: 6 and 5 are in use, so 4. From 4 to 1 is downward too, and below 1 the
    // search goes on at 4094.
    EXPECT_EQ(fresh.SetVlanId(5), 7) << "upward past 5 and 6";
    EXPECT_EQ(fresh.SetVlanId(6), 4) << "downward from 7";
    EXPECT_EQ(fresh.SetVlanId(1), 4094) << "downward past 1 wraps to the top";
}

// The assert handler is a plain function pointer, so its lambda can capture nothing and has to
// count in a global.
int gAsserts = 0;

// A VLAN made without a pool (a list's prototype, made by class name) has none to keep its ID
// unique in: it takes each ID as given and asks for no check.
TEST_F(VlanTest, AVlanWithoutAPoolTakesItsIdAsGiven)
{
    // The pool holds a VLAN 5, so a prototype that did look for duplicates there would not come
    // back with 5.
    AddVlan(5);
    gAsserts = 0;
    const wxAssertHandler_t before =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                              const wxString&) { ++gAsserts; });
    tsVLAN prototype;
    const int taken = prototype.SetVlanId(5);
    // The handler applies to the whole process, so it is put back before the expectations run.
    wxSetAssertHandler(before);
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(gAsserts, 0);
}

TEST_F(VlanTest, ShowFileFormKeepsIdNameDescriptionAndColourOnly)
{
    tsVLAN* vlan = AddVlan(12, "A name much longer than sixteen", wxColour(10, 20, 30));
    // Names are cut to 16 characters, and already in the object, so the file and the reloaded VLAN
    // show the same short name.
    EXPECT_EQ(vlan->GetName(), "A name much long");
    wxXmlNode section(wxXML_ELEMENT_NODE, "VLANs");
    vlan->SaveToXml(&section);
    const wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "VLAN");
    const wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetName(), "Generic");
    EXPECT_EQ(generic->GetAttribute("VLAN"), "12");
    EXPECT_EQ(generic->GetAttribute("Name"), "A name much long");
    EXPECT_EQ(generic->GetAttribute("Description"), "VLAN");
    EXPECT_TRUE(generic->HasAttribute("Color"));
    EXPECT_FALSE(generic->HasAttribute("Position"));
    // Generic is the first child and has no sibling, so port links are not written as elements of
    // their own.
    EXPECT_EQ(generic->GetNext(), nullptr);

    // The section is separate from the pool and survives this. With the pool emptied, the one VLAN
    // found below must come from the file form.
    pool.Clear(false, true, false);
    LoadVlans(&section, &pool);
    const auto vlans = tsVLAN::PoolVlans(&pool);
    ASSERT_EQ(vlans.size(), 1u);
    auto* loaded = static_cast<tsVLAN*>(vlans[0]);
    EXPECT_EQ(loaded->GetVlanId(), 12);
    EXPECT_EQ(loaded->GetName(), "A name much long");
    EXPECT_EQ(loaded->GetColour(), wxColour(10, 20, 30));
    EXPECT_EQ(loaded->GetTreeLabel(), "12 - A name much long");
}

TEST_F(VlanTest, VlansCompareByIdAndEqualToOtherKinds)
{
    tsVLAN* low = AddVlan(3);
    tsVLAN* high = AddVlan(30);
    auto* item = AddSwitch<tsVEKSwitchPim>();
    EXPECT_LT(low->Compare(high), 0);
    EXPECT_GT(high->Compare(low), 0);
    // Zero means "no order between these" here, not that the two are the same object.
    EXPECT_EQ(low->Compare(item), 0);
}

TEST_F(VlanTest, LoadedShowLinksThePortsOfItsIdsAndListsTheSwitchOnce)
{
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    auto* tamo = AddSwitch<tsVEKSwitchTamo>();
    // The ports get their ID while no VLAN 12 exists, so the links checked below can only come
    // from LoadVlans.
    Port(pim, 1).SetVlanId(12);
    Port(pim, 4).SetVlanId(12);
    Port(tamo, 0).SetVlanId(12);
    wxXmlNode section(wxXML_ELEMENT_NODE, "VLANs");
    // A node made with a parent enters itself in that parent, which then owns it, so none of these
    // is deleted here.
    auto* element = new wxXmlNode(&section, wxXML_ELEMENT_NODE, "VLAN");
    auto* generic = new wxXmlNode(element, wxXML_ELEMENT_NODE, "Generic");
    generic->AddAttribute("VLAN", "12");
    generic->AddAttribute("Name", "Sound");
    generic->AddAttribute("Description", "VLAN");
    // The constructor puts a new child in front of its siblings, so the loader meets this foreign
    // element first and has to pass over it to reach the VLAN.
    new wxXmlNode(&section, wxXML_ELEMENT_NODE, "Other");
    LoadVlans(&section, &pool);

    const auto vlans = tsVLAN::PoolVlans(&pool);
    ASSERT_EQ(vlans.size(), 1u);
    auto* vlan = static_cast<tsVLAN*>(vlans[0]);
    EXPECT_EQ(Port(pim, 1).GetVlanMembership(), vlan);
    EXPECT_EQ(Port(pim, 4).GetVlanMembership(), vlan);
    EXPECT_EQ(Port(pim, 0).GetVlanMembership(), nullptr) << "its ID is 1";
    EXPECT_EQ(Port(tamo, 0).GetVlanMembership(), nullptr) << "Tamo ports have no VLANs";
    // Two ports of this switch link the VLAN, yet the member list holds the switch once.
    EXPECT_EQ(vlan->GetMembers(), kbObjectWithPropertiesPool{pim});

    // A show without VLANs still hands its (empty) list over: the links go.
    wxXmlNode empty(wxXML_ELEMENT_NODE, "VLANs");
    LoadVlans(&empty, &pool);
    EXPECT_EQ(Port(pim, 1).GetVlanMembership(), nullptr);
    EXPECT_TRUE(vlan->GetMembers().empty());
}

TEST_F(VlanTest, ANewVlanLinksOnlyThePortsCarryingItsId)
{
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    auto* other = AddSwitch<tsVEKSwitchPim>();
    Port(pim, 2).SetVlanId(40);
    Port(pim, 6).SetVlanId(40);
    tsVLAN unused(&pool);
    unused.SetVlanId(41);
    // No port carries 41, so going through the pool's switches must add no member.
    AttachVlanToPorts(&unused, &pool);
    EXPECT_TRUE(unused.GetMembers().empty());

    tsVLAN* vlan = AddVlan(40);
    AttachVlanToPorts(vlan, &pool);
    EXPECT_EQ(Port(pim, 2).GetVlanMembership(), vlan);
    EXPECT_EQ(Port(pim, 6).GetVlanMembership(), vlan);
    EXPECT_EQ(vlan->GetMembers(), kbObjectWithPropertiesPool{pim});
    // The second switch is in the same pool, but none of its ports was given ID 40.
    EXPECT_FALSE(vlan->HasMember(other));
}

TEST_F(VlanTest, ASwitchLeavesAVlanOnlyWhenItsLastLinkingPortLeaves)
{
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    tsVLAN* vlan = AddVlan(5);
    AddVlan(6);
    // The shortcut sets the ID and makes the link in one go: the switch is a member without a call
    // to AttachVlanToPorts.
    Port(pim, 0).SetFromShortcut("n,5");
    Port(pim, 1).SetFromShortcut("n,5");
    ASSERT_TRUE(vlan->HasMember(pim));
    // Moving one port must not simply strike the switch off VLAN 5, as its other port still needs
    // the entry.
    Port(pim, 0).SetFromShortcut("n,6");
    EXPECT_TRUE(vlan->HasMember(pim)) << "port 2 still links VLAN 5";
    Port(pim, 1).SetFromShortcut("n,6");
    EXPECT_FALSE(vlan->HasMember(pim));
}

TEST_F(VlanTest, ADeletedVlanLeavesNoLinkAndOtherLinksStay)
{
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    auto* second = AddSwitch<tsVEKSwitchPim>();
    tsVLAN* gone = AddVlan(5);
    tsVLAN* kept = AddVlan(6);
    Port(pim, 0).SetFromShortcut("n,5");
    Port(pim, 1).SetFromShortcut("n,6");
    Port(second, 3).SetFromShortcut("n,5");
    // The links to VLAN 5 lie on two switches, and one of those also links VLAN 6, so the clean-up
    // has to reach every switch yet clear only the matching ports.
    Delete(gone);
    EXPECT_EQ(Port(pim, 0).GetVlanMembership(), nullptr);
    EXPECT_EQ(Port(second, 3).GetVlanMembership(), nullptr);
    EXPECT_EQ(Port(pim, 1).GetVlanMembership(), kept);
    EXPECT_TRUE(kept->HasMember(pim));

    // A deleted switch leaves its VLANs, so deleting the VLAN afterwards touches nothing gone.
    Delete(pim);
    EXPECT_FALSE(kept->HasMember(pim));
    Delete(kept);
    EXPECT_EQ(tsVLAN::PoolVlans(&pool).size(), 0u);
}
} // namespace

} // namespace objects_vlan_test
