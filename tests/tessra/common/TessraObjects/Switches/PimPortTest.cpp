// Pim switch ports: shortcuts and the loop-partner rule, texts, entries and the show file.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "SwitchTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_pim_port_test
{

namespace
{
using switch_test::SwitchTestBase;

// Checks the ports of one eight-port switch, where a loop is a pair of ports that name each other,
// so a change to one side can reach the other. Tests set ports by shortcut or value text and read
// the result as a pair string, as value text, as packet bytes or as show file elements. Message
// boxes go to m_Boxes, which is given answers in advance and records what was shown, so an answer
// must be set before the call that asks. SetUp must run before Port, which dereferences the switch
// pointer.
class PimPortTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_Pim = AddSwitch<tsVEKSwitchPim>();
    }
    tsSwitchPimPortProperty& Port(int i) { return *m_Pim->GetSwitchPortProperty(i); }
    /// Every port's mode and partner, "N" Normal, "T3" Trunk/Loop with index 3, "T-".
    std::string Pairs()
    {
        std::string s;
        for (int i = 0; i < 8; ++i)
        {
            const auto& p = Port(i);
            // Partner indexes count from 0 while port names and shortcuts count from 1, so "T3"
            // means a loop with Port 4. A negative index means no partner.
            if (p.GetMode() == tsSwitchPimPortProperty::TrunkLoop)
            {
                s += p.GetLoopPartner() < 0 ? "T-" : "T" + std::to_string(p.GetLoopPartner());
            }
            else
            {
                // Modes other than Normal and Trunk/Loop become "?", so a port that slipped into
                // one of them fails the comparison.
                s += p.GetMode() == tsSwitchPimPortProperty::Normal ? "N" : "?";
            }
            // The space follows the last port as well, which is why the expected strings end in
            // one.
            s += ' ';
        }
        return s;
    }
    tsVEKSwitchPim* m_Pim = nullptr;
};

TEST_F(PimPortTest, ShortcutsPairPortsOnBothSides)
{
    struct Case
    {
        int port;
        const char* shortcut;
        const char* pairs;
    };
    // A bare "l" takes the next port and wraps round: index 2 pairs with 3, index 7 with 0. A
    // number after the comma counts from 1, so "l,5" is index 4. When the partner is refused, the
    // port itself stays Normal too.
    const Case cases[] = {
        {2, "l", "N N T3 T2 N N N N "},         // port 3 with port 4
        {7, "l", "T7 N N N N N N T0 "},         // the last port with port 1
        {2, "l,3", "N N N N N N N N "},         // its own number
        {2, "l,9", "N N N N N N N N "},         // no such port
        {2, "l,port 5", "N N T4 N T2 N N N "}, // by name, capitalised
        {2, "L,5", "N N T4 N T2 N N N "},
        {0, "t", "T- N N N N N N N "},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 8; ++i)
        {
            // Without the reset a pair would outlive its case: ports 2 and 3 from the first row
            // would still be looped in the third, which expects eight Normal ports.
            Port(i).ResetToNormal();
        }
        Port(c.port).SetFromShortcut(c.shortcut);
        EXPECT_EQ(Pairs(), c.pairs) << "port " << c.port + 1 << " " << c.shortcut;
    }
    EXPECT_TRUE(m_Boxes.Shown().empty()) << "pairing free ports asks nothing";
}

// The value text as the grid shows it, edited in place, is read back: a VLAN of the show by
// name or a VLAN by number, a partner by name, a port type. A text that cannot be read leaves
// the port as it was and says so.
TEST_F(PimPortTest, TheValueTextTypedBackSetsThePortAndAnUnreadableOneChangesNothing)
{
    AddVlan(100, "Stage");
    struct Case
    {
        const char* text;
        const char* value; // the port's value text afterwards
        bool refused;
    };
    // A number that belongs to a VLAN of the show comes back as its name, so 100 reads "Stage",
    // while 7 stays a number. A missing port type gives Auto, and letter case does not matter.
    // 5000 is a number but lies above 4094, the highest usable VLAN ID. In the "Warp" row the VLAN
    // is good and still not applied, so one bad part must hold back the others.
    const Case cases[] = {
        {"Normal | 100 | Auto", "Normal | Stage | Auto", false},
        {"normal | stage | 100MB", "Normal | Stage | 100MB", false},
        {"Normal | 7", "Normal | 7 | Auto", false},
        {"Trunk/Loop | Partner: Port 4 | Auto", "Trunk/Loop | Partner: Port 4 | Auto", false},
        {"Trunk/Loop | Partner: None", "Trunk/Loop | Partner: None | Auto", false},
        {"Disabled | 10MB", "Disabled | 10MB", false},
        {"Normal | Nowhere | Auto", "Normal | 1 | Auto", true},
        {"Normal | 100 | Warp", "Normal | 1 | Auto", true},
        {"Normal | 5000 | Auto", "Normal | 1 | Auto", true},
        {"Trunk/Loop | Partner: Port 1", "Normal | 1 | Auto", true}, // itself
        {"Fast | Auto", "Normal | 1 | Auto", true},
        {"x", "Normal | 1 | Auto", true},
        {"q,5", "Normal | 1 | Auto", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        for (int i = 0; i < 8; ++i)
        {
            Port(i).ResetToNormal();
            Port(i).SetFromShortcut("n,1");
        }
        // The 100MB and 10MB rows leave another port type behind; type 0 is the "Auto" that the
        // refused rows expect to find unchanged.
        Port(0).SetPortType(0);
        // The list of boxes grows over the cases, so the difference in size gives the boxes of
        // this case.
        const std::size_t before = m_Boxes.Shown().size();
        Port(0).SetFromShortcut(c.text);
        EXPECT_EQ(Port(0).GetValueText(), c.value);
        // An assertion that stops the test, because back() below needs at least one box in the
        // list.
        ASSERT_EQ(m_Boxes.Shown().size() - before, c.refused ? 1u : 0u);
        if (c.refused)
        {
            EXPECT_EQ(m_Boxes.Shown().back().caption, "Warning");
            EXPECT_TRUE(m_Boxes.Shown().back().text.Contains(c.text));
        }
    }
    Port(0).SetFromShortcut("Normal | Stage | Auto");
    // The name must lead to the VLAN object itself, not just to its number.
    ASSERT_NE(Port(0).GetVlanMembership(), nullptr);
    EXPECT_EQ(Port(0).GetVlanMembership()->GetVlanId(), 100);
}

TEST_F(PimPortTest, LeavingALoopAsksAndResetsTheFormerPartner)
{
    Port(2).SetFromShortcut("l");
    // A VLAN other than 1 on the partner makes its later reset visible.
    Port(3).SetVlanId(30);
    // "None" in the Loop Partner cell runs the rule with no partner.
    m_Boxes.Answer(wxCANCEL);
    EXPECT_FALSE(Port(2).SetModeAndPartner(tsSwitchPimPortProperty::TrunkLoop, -1, true));
    EXPECT_EQ(Pairs(), "N N T3 T2 N N N N ") << "a cancel changes nothing";
    ASSERT_EQ(m_Boxes.Shown().size(), 1u);
    EXPECT_EQ(m_Boxes.Shown()[0].text,
              "This will change the current Loop Partner to Normal\n, VLAN: 1");
    EXPECT_EQ(m_Boxes.Shown()[0].caption, "Warning");

    // The earlier cancel does not carry over: the same call now succeeds and frees both sides.
    EXPECT_TRUE(Port(2).SetModeAndPartner(tsSwitchPimPortProperty::TrunkLoop, -1, true));
    EXPECT_EQ(Pairs(), "N N T- N N N N N ");
    EXPECT_EQ(Port(3).GetVlanId(), 1) << "the former partner is reset to VLAN 1";

    // The IGMP shortcut leaves the loop through the same rule, so no pair stays one-sided.
    Port(5).SetFromShortcut("l");
    m_Boxes.Answer(wxOK);
    Port(5).SetFromShortcut("i,20");
    EXPECT_EQ(Port(5).GetMode(), tsSwitchPimPortProperty::Igmp);
    EXPECT_EQ(Port(5).GetVlanId(), 20);
    EXPECT_EQ(Port(6).GetMode(), tsSwitchPimPortProperty::Normal);
    // The index has to be cleared along with the mode, or the port would keep a stale partner.
    EXPECT_EQ(Port(6).GetLoopPartner(), -1);
    // The wording differs from the first box by "also", as here the port's own mode changes too.
    EXPECT_EQ(m_Boxes.Shown().back().text,
              "This will also change the current Loop Partner to Normal\n, VLAN: 1");
}

TEST_F(PimPortTest, TrunkShortcutOnAPortWithAStalePartnerNamesItselfAndPairsNothing)
{
    // A file can leave a partner index in a Normal port.
    wxXmlNode element(wxXML_ELEMENT_NODE, "Switch");
    // A node built with a parent is attached to it and freed with it, so the test does not delete
    // it.
    auto* port = new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Port_2");
    port->AddAttribute("Mode", "Loop");
    port->AddAttribute("Partner", "4");
    Port(1).ReadXmlAttribute(&element);
    // SetMode changes the mode and leaves the partner index in place, which produces the stale
    // state this test needs.
    Port(1).SetMode(tsSwitchPimPortProperty::Normal);
    Port(1).SetFromShortcut("t");
    ASSERT_EQ(m_Boxes.Shown().size(), 1u);
    EXPECT_EQ(m_Boxes.Shown()[0].text, "This will change the Loop Partner Port to Trunk, Loop "
                                       "Partner 'Port 2' and it's current partner to Normal\n"
                                       ", VLAN: 1");
    // Port 2 ends as a trunk without partner, and the port that the stale index pointed to is
    // untouched.
    EXPECT_EQ(Pairs(), "N T- N N N N N N ");
}

TEST_F(PimPortTest, VlanShortcutsAndDroppedVlans)
{
    tsVLAN* vlan = AddVlan(12, "Video");
    Port(0).SetFromShortcut("n,12");
    EXPECT_EQ(Port(0).GetMode(), tsSwitchPimPortProperty::Normal);
    EXPECT_EQ(Port(0).GetVlanId(), 12);
    EXPECT_EQ(Port(0).GetVlanMembership(), vlan);
    // "abc" is neither a number nor a VLAN name of the show, so the port keeps 12.
    Port(0).SetFromShortcut("n,abc");
    EXPECT_EQ(Port(0).GetVlanId(), 12);
    Port(0).SetFromShortcut("n");
    EXPECT_EQ(Port(0).GetVlanId(), 1);
    // The show has no VLAN 1 here, so the port has the number without a VLAN object behind it.
    EXPECT_EQ(Port(0).GetVlanMembership(), nullptr);

    // A switch is no use as an assignment, so a list without a VLAN is refused and the port stays
    // as it was. In the mixed list below the switch is passed over and the VLAN is taken.
    EXPECT_FALSE(Port(1).AssignFromObjectList({m_Pim}));
    EXPECT_EQ(Port(1).GetVlanId(), 1);
    EXPECT_TRUE(Port(1).AssignFromObjectList({m_Pim, vlan}));
    EXPECT_EQ(Port(1).GetVlanId(), 12);
    // The assignment works in both directions: the VLAN now counts the port's switch as a member.
    EXPECT_TRUE(vlan->HasMember(m_Pim));
}

TEST_F(PimPortTest, ValueTexts)
{
    auto* tamo = AddSwitch<tsVEKSwitchTamo>();
    tsSwitchPimPortProperty fixed;
    // These ports have no owner switch; their texts come from the kind, index and mode given here.
    fixed.Init(nullptr, "Port 1", tsSwitchPimPortProperty::KindFixedSpeed, 0, 8);
    tsSwitchPimPortProperty lag0;
    lag0.Init(nullptr, "Port 1", 0, 0, 8);
    lag0.SetDevicePortIndex(0);
    lag0.SetMode(tsSwitchPimPortProperty::LinkAggregation);
    tsSwitchPimPortProperty lag3;
    lag3.Init(nullptr, "Port 4", 0, 0, 8);
    lag3.SetDevicePortIndex(3);
    lag3.SetMode(tsSwitchPimPortProperty::LinkAggregation);
    Port(4).SetVlanId(77);
    Port(2).SetFromShortcut("l");
    struct Case
    {
        const tsSwitchPimPortProperty* port;
        const char* text;
    };
    // The parts shown depend on the port: the Tamo port has no VLAN part and the fixed-speed port
    // no type part. A bonded port names the one before it, so index 3, which is Port 4, gives Port
    // 3, and index 0 has none before it and shows "-X-". 77 stays a number, as the show has no
    // such VLAN.
    const Case cases[] = {
        {tamo->GetSwitchPortProperty(0), "Normal | Auto"},
        {&fixed, "Normal | 1"},
        {&lag0, "LAG -X- | Auto"},
        {&lag3, "Link Aggregation, bond with Port 3 | Auto"},
        {&Port(4), "Normal | 77 | Auto"},
        {&Port(2), "Trunk/Loop | Partner: Port 4 | Auto"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.port->GetValueText(), c.text);
    }
}

TEST_F(PimPortTest, SixteenByteEntries)
{
    // The 0xEE filling marks the bytes that the ports leave alone; with zeros, an untouched byte
    // would look the same as a written 0.
    std::vector<std::uint8_t> packet(450, 0xEE);
    Port(0).SetFromShortcut("n,12");
    Port(1).SetPortType(3);
    Port(2).SetFromShortcut("l,4"); // partner index 3
    Port(5).SetFromShortcut("t");   // no partner: the value is left as it was
    Port(7).SetMode(tsSwitchPimPortProperty::Disabled);
    for (int i = 0; i < 8; ++i)
    {
        Port(i).WriteConfigEntry(packet, i);
    }
    // Takes the first six bytes of a 16-byte entry, which starts at 64 + 16 * i. Byte 2 is the
    // mode, byte 3 the port type, and bytes 4 and 5 hold the VLAN or the partner, low byte first.
    const auto entry = [&](int i)
    { return std::vector<std::uint8_t>(packet.begin() + 64 + 16 * i, packet.begin() + 70 + 16 * i); };
    EXPECT_EQ(entry(0), (std::vector<std::uint8_t>{0xEE, 0xEE, 1, 0, 12, 0}));
    EXPECT_EQ(entry(1), (std::vector<std::uint8_t>{0xEE, 0xEE, 1, 3, 1, 0}));
    // The partner is written as index + 1, here 3 + 1 = 4, which keeps 0 free to mean no partner.
    EXPECT_EQ(entry(2), (std::vector<std::uint8_t>{0xEE, 0xEE, 2, 0, 4, 0}));
    EXPECT_EQ(entry(5), (std::vector<std::uint8_t>{0xEE, 0xEE, 2, 0, 0xEE, 0xEE}));
    // A disabled port writes its mode and type, but leaves the value bytes as they were.
    EXPECT_EQ(entry(7), (std::vector<std::uint8_t>{0xEE, 0xEE, 0, 0, 0xEE, 0xEE}));
    EXPECT_EQ(packet[64 + 16 * 2 + 6], 0xEE) << "bytes 6-15 are the switch's";
    // The switch's packet starts zero-filled: what the ports write there verifies clean.
    const std::vector<std::uint8_t> settings = m_Pim->BuildSettingsPacket();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(Port(i).VerifyConfigEntry(settings, i)) << i;
    }
    std::vector<std::uint8_t> changed = settings;
    // Offset 68 is the low byte of the first port's VLAN, so 12 becomes 13.
    changed[64 + 4] = 13;
    EXPECT_FALSE(Port(0).VerifyConfigEntry(changed, 0)) << "another VLAN";

    // Read back: value 0 in Trunk/Loop is no partner; a partner naming no port is ignored.
    std::vector<std::uint8_t> reply(450, 0);
    // Offset 66 puts the first port in Trunk/Loop with value 0. Offsets 82 and 84 do the same for
    // the second port with partner 40, far past the eight ports.
    reply[64 + 2] = 2;
    reply[64 + 16 + 2] = 2;
    reply[64 + 16 + 4] = 40;
    Port(0).ReadConfigEntry(reply, 0);
    EXPECT_EQ(Port(0).GetMode(), tsSwitchPimPortProperty::TrunkLoop);
    EXPECT_EQ(Port(0).GetLoopPartner(), -1);
    // Gives the port a valid partner, index 5, so that it can be seen to survive the read.
    Port(1).SetFromShortcut("l,6");
    Port(1).ReadConfigEntry(reply, 1);
    EXPECT_EQ(Port(1).GetLoopPartner(), 5);
    // An entry beyond a short reply is not read.
    Port(7).ReadConfigEntry(std::vector<std::uint8_t>(100, 1), 7);
    EXPECT_EQ(Port(7).GetMode(), tsSwitchPimPortProperty::Disabled);
}

TEST_F(PimPortTest, EightByteEntriesOfTheGigabitSwitches)
{
    tsSwitchPimPortProperty fixed;
    fixed.Init(m_Pim, "Port 1", tsSwitchPimPortProperty::KindFixedSpeed, 0, 8);
    std::vector<std::uint8_t> packet(200, 0);
    Port(1).SetFromShortcut("n,300");
    Port(1).WriteZelConfigEntry(packet, 1);
    // Entries here are 8 bytes from offset 64, so index 1 covers 72 to 79. VLAN 300 is 0x012C,
    // stored low byte first as 0x2C, 0x01.
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin() + 72, packet.begin() + 80),
              (std::vector<std::uint8_t>{0, 0, 1, 0, 0x2C, 0x01, 1, 0}));
    packet[72 + 3] = 2;
    // The index argument picks the entry, so this port, set up as the first, can read the second
    // one's bytes.
    fixed.ReadZelConfigEntry(packet, 1);
    EXPECT_EQ(fixed.GetPortType(), 0) << "a fixed-speed port reads codes below 3 as Auto";
    packet[72 + 3] = 3;
    fixed.ReadZelConfigEntry(packet, 1);
    EXPECT_EQ(fixed.GetPortType(), 3);

    // Mode and VLAN differ: both are queued, the check says no.
    gUpdatePropList.Clear();
    Port(2).SetFromShortcut("n,5");
    std::vector<std::uint8_t> reply(200, 0);
    // The third entry starts at 80: its mode byte becomes 3 against the port's 1, and its VLAN 6
    // against 5. Finding both names queued shows that the comparison goes on after the first
    // difference.
    reply[80 + 2] = 3;
    reply[80 + 4] = 6;
    EXPECT_FALSE(Port(2).VerifyZelConfigEntry(reply, 2));
    EXPECT_TRUE(gUpdatePropList.Contains(m_Pim, "Port 3 Mode"));
    EXPECT_TRUE(gUpdatePropList.Contains(m_Pim, "Port 3 VLAN"));
}

TEST_F(PimPortTest, ShowFileRoundTripOfEveryMode)
{
    auto* tamo = AddSwitch<tsVEKSwitchTamo>();
    Port(0).SetFromShortcut("n,12");
    Port(0).SetAlias("Desk");
    Port(2).SetFromShortcut("l,5");
    Port(5).SetMode(tsSwitchPimPortProperty::Monitor);
    Port(6).SetFromShortcut("i,33");
    Port(7).SetMode(tsSwitchPimPortProperty::Disabled);
    wxXmlNode element(wxXML_ELEMENT_NODE, "Switch");
    for (int i = 0; i < 8; ++i)
    {
        Port(i).SaveToXml(&element);
    }
    // Both switches name their first port "Port_1", and a newly saved element goes to the front,
    // so the Tamo's must be saved last to be the first child.
    tamo->GetSwitchPortProperty(0)->SaveToXml(&element);
    const wxXmlNode* first = element.GetChildren(); // written last
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->HasAttribute("VLAN")) << "a Tamo port keeps no VLAN";
    const wxXmlNode* port1 = nullptr;
    for (const wxXmlNode* c = first; c != nullptr; c = c->GetNext())
    {
        // The alias tells the two "Port_1" elements apart, as the Pim's port was given one and the
        // Tamo's was not.
        if (c->GetName() == "Port_1" && c->HasAttribute("Alias"))
        {
            port1 = c;
        }
    }
    ASSERT_NE(port1, nullptr);
    EXPECT_EQ(port1->GetAttribute("Mode"), "Normal");
    EXPECT_EQ(port1->GetAttribute("VLAN"), "12");
    EXPECT_EQ(port1->GetAttribute("Type"), "0");

    // The Tamo's element comes first among the "Port_1" elements: drop it for the Pim.
    element.RemoveChild(const_cast<wxXmlNode*>(first));
    delete first;
    auto* copy = AddSwitch<tsVEKSwitchPim>();
    for (int i = 0; i < 8; ++i)
    {
        copy->GetSwitchPortProperty(i)->ReadXmlAttribute(&element);
        // The text is compared right after each read, so port 3 must already name Port 5 as
        // partner before that port of the copy has been loaded.
        EXPECT_EQ(copy->GetSwitchPortProperty(i)->GetValueText(), Port(i).GetValueText()) << i;
    }
    EXPECT_EQ(copy->GetSwitchPortProperty(0)->GetAlias(), "Desk");
    // The other half of the pair comes from its own element, where index 4 points back to index 2.
    EXPECT_EQ(copy->GetSwitchPortProperty(4)->GetLoopPartner(), 2);
}

TEST_F(PimPortTest, EverySwitchKindRoundTripsItsPortsThroughItsOwnElement)
{
    auto* tamo = AddSwitch<tsVEKSwitchTamo>();
    auto* dov = AddSwitch<tsVEKSwitchDov>();
    Port(2).SetFromShortcut("n,12");
    Port(4).SetFromShortcut("l");
    tamo->GetSwitchPortProperty(1)->SetPortType(1);
    dov->SwitchPort(3).SetFromShortcut("f,a");
    dov->SwitchPort(3).FilterUniverses() = {{3, 1}, {7, 1}};
    EXPECT_EQ(m_Pim->GetPropertyNamesInCategory("Port").size(), 8u);
    // The lookup key is the category followed by the label, "Port" and "Port 3".
    EXPECT_NE(m_Pim->FindProperty("PortPort 3"), nullptr);
    wxXmlNode items(wxXML_ELEMENT_NODE, "NetworkItems");
    for (tsVEKNode* item : std::initializer_list<tsVEKNode*>{m_Pim, tamo, dov})
    {
        item->SaveToXml(&items);
    }
    // Written last comes first: the Dov, the Tamo, the Pim.
    wxXmlNode* element = items.GetChildren();
    auto* dovCopy = new tsVEKSwitchDov();
    auto* tamoCopy = new tsVEKSwitchTamo();
    auto* pimCopy = new tsVEKSwitchPim();
    // This order must mirror the saving order, because each copy takes the next element without
    // looking at its name.
    for (tsVEKNode* copy : std::initializer_list<tsVEKNode*>{dovCopy, tamoCopy, pimCopy})
    {
        pool.Add(copy, false, false);
        // Stops the test if an element is missing, before the copy loads from it and GetNext is
        // called on it.
        ASSERT_NE(element, nullptr);
        copy->LoadFromXml(element);
        element = element->GetNext();
    }
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(pimCopy->GetSwitchPortProperty(i)->GetValueText(), Port(i).GetValueText()) << i;
        EXPECT_EQ(tamoCopy->GetSwitchPortProperty(i)->GetValueText(),
                  tamo->GetSwitchPortProperty(i)->GetValueText())
            << i;
        EXPECT_EQ(dovCopy->SwitchPort(i).GetValueText(), dov->SwitchPort(i).GetValueText()) << i;
    }
    // The value text names the filters but not their universes, so the list needs its own check.
    EXPECT_EQ(dovCopy->SwitchPort(3).FilterUniverses(), (tsFilterUniverseList{{3, 1}, {7, 1}}));
    EXPECT_EQ(pimCopy->GetSwitchPortProperty(4)->GetLoopPartner(), 5);
}

TEST_F(PimPortTest, OldFilterPortsLoadAsIgmpAndPartnersOutsideTheSwitchAreIgnored)
{
    wxXmlNode element(wxXML_ELEMENT_NODE, "Switch");
    auto* old = new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Port_1");
    // "Filter" in the file becomes the Igmp mode. The universes below it are kept apart in
    // LegacyFilter, where the "Art-Net" one becomes {7, 1} and the one of type "Other" is left
    // out.
    old->AddAttribute("Mode", "Filter");
    auto* filter = new wxXmlNode(old, wxXML_ELEMENT_NODE, "Art-NetFilter");
    auto* u = new wxXmlNode(filter, wxXML_ELEMENT_NODE, "Universe");
    u->AddAttribute("UniverseType", "Art-Net");
    u->AddAttribute("ID", "7");
    auto* odd = new wxXmlNode(filter, wxXML_ELEMENT_NODE, "Universe");
    odd->AddAttribute("UniverseType", "Other");
    odd->AddAttribute("ID", "8");
    auto* far = new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Port_2");
    far->AddAttribute("Mode", "Loop");
    // 40 names no port of this switch. The mode from the same element is still taken, so the port
    // ends as Trunk/Loop without a partner.
    far->AddAttribute("Partner", "40");
    Port(0).ReadXmlAttribute(&element);
    Port(1).ReadXmlAttribute(&element);
    EXPECT_EQ(Port(0).GetMode(), tsSwitchPimPortProperty::Igmp);
    EXPECT_EQ(Port(0).LegacyFilter(), (tsFilterUniverseList{{7, 1}}));
    EXPECT_EQ(Port(1).GetMode(), tsSwitchPimPortProperty::TrunkLoop);
    EXPECT_EQ(Port(1).GetLoopPartner(), -1);
    EXPECT_EQ(Port(1).GetValueText(), "Trunk/Loop | Partner: None | Auto");
}
} // namespace

} // namespace objects_pim_port_test
