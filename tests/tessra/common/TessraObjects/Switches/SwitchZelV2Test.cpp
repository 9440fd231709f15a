// The gigabit switches on their V2 firmware: the TLV ids (a wire format made of property
// order), the read, verify and write messages byte for byte, replies over several datagrams,
// writes split over datagrams and checked by a verify, the port block, the slave links and
// units, the show file and the mirroring setting.
#include <algorithm>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Object/kbTlvStream.h"
#include "../VEKNodeProgramTestKit.h"
#include "SwitchTestKit.h"
#include "support/WxTest.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_zel_v2_test
{

namespace
{
using switch_test::SwitchTestBase;
using Bytes = std::vector<std::uint8_t>;

// Copies the half-open range from from up to but without to. Neither bound is checked, so callers
// need from <= to <= b.size().
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
}

// Drives one switch by hand. Its requests collect in sent, and a test plays the device by turning
// the settings of a switch object into a payload and feeding it back through Answer. A payload
// made from m_Bryn itself agrees with it by construction and so ends a verify clean; one made from
// a second switch object brings the differences the test has set.
class SwitchZelV2Test : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_Bryn = AddSwitch<tsVEKSwitchBrynZelV2>();
        m_Bryn->SetName("FOH V2");
        // What the switch would say in a dialog lands in m_Dialogs.shown, where the unit refusal
        // test reads it.
        tsVEKNode::NodeServices().dialogs = &m_Dialogs;
    }
    /// Every TLV id of the switch: "category id: name id" per property, in list order.
    static std::string TlvTable(const kbObjectWithProperties& object)
    {
        std::ostringstream out;
        for (const kbProperty* p : object.GetProperties())
        {
            // Property ids count from 1 again inside each category, so an id means something only
            // together with its category's id.
            if (p->IsCategory())
            {
                out << "\n" << p->GetLabel().ToStdString() << " " << p->m_TlvId << ":";
            }
            else
            {
                out << " " << p->GetLabel().ToStdString() << "=" << p->m_TlvId
                    << (p->HasFlag(kbPROP_NO_TLV) ? "*" : "");
            }
        }
        return out.str();
    }
    /// The switch's settings as the device would report them, in one 192 reply payload.
    static Bytes Payload(tsVEKSwitchZelV2Base& source)
    {
        Bytes area(8192, 0);
        kbTlvStream stream = kbTlvStream::Writer(area);
        source.WriteTlv(stream, kbTlvMode::AllValues);
        // The area starts zero filled, so keeping one byte beyond the position closes the payload
        // with a zero. Without that end byte the switch would go on waiting for more datagrams.
        area.resize(stream.Position() + 1);
        return area;
    }
    // Wraps a payload in the 24-byte header of a reply. Sequence number and payload length are two
    // bytes each, high byte first: 300 bytes give 01 2C at 22 and 23. A verify request carries its
    // length the other way round.
    static Bytes TlvReply(const Bytes& payload, std::uint16_t sequence)
    {
        Bytes p = Reply(0x00C0, 24 + payload.size());
        p[8] = static_cast<std::uint8_t>(sequence >> 8);
        p[9] = static_cast<std::uint8_t>(sequence & 0xFF);
        p[22] = static_cast<std::uint8_t>(payload.size() >> 8);
        p[23] = static_cast<std::uint8_t>(payload.size() & 0xFF);
        std::copy(payload.begin(), payload.end(), p.begin() + 24);
        return p;
    }
    void Answer(const Bytes& reply) { m_Bryn->HandleReply(reply, network_item_test::Ip(10, 0, 0, 9)); }
    /// A reply as the device sends a long one: datagrams of at most 1200 payload bytes.
    void AnswerInParts(const Bytes& payload, std::uint16_t sequence)
    {
        // 1500 bytes go out as 1200 and 300. The parts share one sequence number, and the zero
        // that ends the stream is in the last one. An empty payload sends nothing.
        for (std::size_t at = 0; at < payload.size(); at += 1200)
        {
            Answer(TlvReply(Slice(payload, at, std::min(payload.size(), at + 1200)), sequence));
        }
    }
    // Picks requests by the low byte of the command at offset 7, in the order they were sent. They
    // are copies, so they stay valid when the switch sends more and sent grows.
    std::vector<Bytes> SentWith(int code) const
    {
        std::vector<Bytes> out;
        for (const auto& s : sent)
        {
            if (s.bytes.size() > 7 && s.bytes[7] == code)
            {
                out.push_back(s.bytes);
            }
        }
        return out;
    }
    // Puts the property on the update list directly, without the side effects of OnPropertyChanged
    // such as the slave links.
    void Queue(kbProperty& p) { m_Bryn->AddPropertyToUpdateList(p.GetName(), wxString()); }

    node_program_test::ScriptedNodeDialogs m_Dialogs;
    tsVEKSwitchBrynZelV2* m_Bryn = nullptr;
};

TEST_F(SwitchZelV2Test, TlvIdsOfAFullSwitchAreTheWireFormat)
{
    // Units take category ids from 202 on, unit index added, so adding one does not move the ids
    // of the seven categories before it.
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    // Any change in the order properties are added anywhere in the class chain changes the
    // ids the switch speaks; this table is what the device expects (* = never written).
    const std::string expected =
        "\nGeneric 1: ID=1 Name=2 Description=4* Item Type=5 Note=6* Partner=7"
        "\nPlan view 2: Color=1 Position=2"
        "\nNode Information 3: Software Version=1 Lock=2 Node Generation=3 Backlight=4"
        " Backlight Intensity=6 LEDs Intensity=7 Serial Number=8"
        "\nPort 4:"
        "\nNetwork 5: IP Dynamic Mode=1 IP Address=2* Subnet Mask=3 Gateway=4"
        "\nSettings 6: UDP Control Port=1 Control VLAN=2 Primary Slave Port=3 Backup Slave Port=4"
        " Port Mirror=5"
        "\nNetwork Ports 7: Front Port 1=1 Front Port 2=2 Front Port 3=3 Front Port 4=4"
        " Front Port 5=5 Front Port 6=6 Front Port 7=7 Front Port 8=8 Rear Port 1=9 Rear Port 2=10"
        " Rear Port 3=11 Rear Port 4=12 Rear Port 5=13 Rear Port 6=14 Rear Port 7=15"
        " Rear Port 8=16 X1=17 X2=18"
        "\nUnit A 202: Unit A=1"
        "\nUnit B 203: Unit B=1";
    EXPECT_EQ(TlvTable(*m_Bryn), expected);
}

// Works through three requests of one model: a plain read, a verify, and a read with two units.
// EndOperation closes each operation in place of a reply, so the next can start.
TEST_F(SwitchZelV2Test, ReadAndVerifyRequestsAreExact)
{
    auto* aster = AddSwitch<tsVEKSwitchAsterZelV2>();
    aster->StartReadConfig();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes read = sent.back().bytes;
    // A read is as long as its content: 24 header bytes and 15 of body. The length 00 0F at 22 and
    // 23 has its high byte first.
    ASSERT_EQ(read.size(), 39u);
    EXPECT_EQ(Slice(read, 0, 8), (Bytes{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xC0}));
    EXPECT_EQ(Slice(read, 8, 24), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x0F}));
    // Asks for seven categories with one item each: 0x11 is a tag step of 1 and a length of 1, and
    // the value is 0. The last zero ends the stream.
    const Bytes categories{0x11, 0, 0x11, 0, 0x11, 0, 0x11, 0, 0x11, 0, 0x11, 0, 0x11, 0, 0};
    EXPECT_EQ(Slice(read, 24, 39), categories);
    EXPECT_EQ(aster->Session().GetOperation(), tsVEKNode::Read);

    aster->SetStatus(tsNetworkItemStatus::Online);
    aster->EndOperation(true, 0);
    aster->StartVerifyConfig();
    const Bytes verify = sent.back().bytes;
    // Unlike a read, a verify is filled up with zeros to the full 24 + 1200 bytes, although its
    // body is the same 15 bytes.
    ASSERT_EQ(verify.size(), 1224u);
    EXPECT_EQ(Slice(verify, 6, 8), (Bytes{0x00, 0xC0}));
    EXPECT_EQ(Slice(verify, 20, 24), (Bytes{0x01, 0x00, 0x0F, 0x00})) << "length low byte first";
    EXPECT_EQ(Slice(verify, 24, 39), categories);
    EXPECT_TRUE(std::all_of(verify.begin() + 39, verify.end(), [](std::uint8_t b) { return b == 0; }));

    // Units add their categories: 202 after 7 is a tag difference of 195.
    aster->EndOperation(true, 0);
    aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    aster->StartReadConfig();
    const Bytes units = sent.back().bytes;
    // Seven categories take 14 bytes, unit A 3 because its step of 195 needs a byte of its own,
    // unit B 2, and the end byte 1.
    ASSERT_EQ(units.size(), 24u + 20u);
    EXPECT_EQ(Slice(units, 36, 44), (Bytes{0x11, 0x00, 0x1C, 0xC3, 0x00, 0x11, 0x00, 0x00}));
}

// Follows one queued setting from the write through the verify to the end of the check. The write
// gets no reply of its own here; it is the verify's reply that takes the entry off the list.
TEST_F(SwitchZelV2Test, AControlVlanWriteIsExactAndCountsOnlyOnceVerified)
{
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    m_Bryn->ControlVlan().SetValue(10);
    Queue(m_Bryn->ControlVlan());
    m_Bryn->StartWriteConfig(false);
    const auto writes = SentWith(0xC1);
    ASSERT_EQ(writes.size(), 1u);
    const Bytes& w = writes[0];
    EXPECT_EQ(Slice(w, 6, 12), (Bytes{0x00, 0xC1, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Slice(w, 20, 24), (Bytes{0x00, 0x00, 0x00, 0x0A}));
    // Five categories with nothing to send are a bare 0x01, a step of 1 and length 0. 0x21 is
    // category 6 with two bytes: 0x12 steps to property 2, Control VLAN, and 0x0A is its value 10.
    // Then come the empty category 7 and the end byte.
    EXPECT_EQ(Slice(w, 24, w.size()), (Bytes{0x01, 0x01, 0x01, 0x01, 0x01, 0x21, 0x12, 0x0A, 0x01, 0x00}));
    // The write went out with number 0, and the counter now holds the number of the next one.
    EXPECT_EQ(m_Bryn->GetTlvSequenceNumber(), 1);

    // The verify is what the engine keeps and resends: never the write again.
    ASSERT_EQ(sent.back().bytes.size(), 1224u);
    EXPECT_TRUE(m_Bryn->IsWriting());
    Tick(*m_Bryn, 600);
    EXPECT_EQ(sent.back().bytes.size(), 1224u);
    EXPECT_EQ(SentWith(0xC1).size(), 1u);

    // A reply in two halves: the first alone does not end the check.
    const Bytes payload = Payload(*m_Bryn);
    const std::size_t half = payload.size() / 2;
    // The first half lacks the closing zero, so the switch keeps waiting. The reply's number 4 is
    // not that of the write, which was 0; the two halves agree with each other.
    Answer(TlvReply(Slice(payload, 0, half), 4));
    EXPECT_TRUE(m_Bryn->IsWriting());
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Verify);
    Answer(TlvReply(Slice(payload, half, payload.size()), 4));
    EXPECT_FALSE(m_Bryn->IsWriting());
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(m_Bryn->IsDeviceModified());
}

TEST_F(SwitchZelV2Test, AWriteTheSwitchDidNotTakeStaysQueuedAndFails)
{
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    m_Bryn->ControlVlan().SetValue(10);
    Queue(m_Bryn->ControlVlan());
    m_Bryn->StartWriteConfig(false);
    // Stands for the device after it ignored the write: it still holds VLAN 5 where 10 was sent.
    tsVEKSwitchBrynZelV2 device;
    device.ControlVlan().SetValue(5);
    // The fixture renamed m_Bryn, so without this the name would differ as well and the control
    // VLAN would not be the lone cause of the failure.
    device.SetName(m_Bryn->GetName());
    Answer(TlvReply(Payload(device), 1));
    // The failed check still ends the operation. What marks the failure is the entry that stays
    // queued and the modified state, so a later write can send the setting again.
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(m_Bryn->IsWriting());
    EXPECT_TRUE(m_Bryn->IsDeviceModified());
    const auto& entries = gUpdatePropList.Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const tsUpdateProp& e)
                            { return e.device == m_Bryn && e.key == m_Bryn->ControlVlan().GetName(); }));
}

// Three completed writes use the numbers 0, 1 and 2. The read after them carries 3 without using
// it up, so the next write carries 3 too.
TEST_F(SwitchZelV2Test, SequenceNumbersOfReadsAndWrites)
{
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    for (int i = 0; i < 3; ++i)
    {
        m_Bryn->StartWriteConfig(false);
        // Answers the verify that follows the write with the switch's own settings, which
        // completes the write and leaves the switch idle for the next round.
        Answer(TlvReply(Payload(*m_Bryn), static_cast<std::uint16_t>(i)));
        ASSERT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    }
    // Nothing queued still sends one empty block per category.
    EXPECT_EQ(Slice(SentWith(0xC1)[0], 24, 32), (Bytes{1, 1, 1, 1, 1, 1, 1, 0}));
    m_Bryn->StartReadConfig();
    // A read has the low byte of the number first, 03 00, while the write below has the high byte
    // first, 00 03.
    EXPECT_EQ(Slice(sent.back().bytes, 8, 12), (Bytes{0x03, 0x00, 0x00, 0x00}));
    m_Bryn->EndOperation(true, 0);
    m_Bryn->StartWriteConfig(false);
    EXPECT_EQ(Slice(SentWith(0xC1).back(), 8, 12), (Bytes{0x00, 0x03, 0x00, 0x00}));
}

// Reads the split write back into a second switch, one datagram at a time, and compares the two.
// This shows that nothing is lost between datagrams and that each can be read without the others.
TEST_F(SwitchZelV2Test, AnOversizeWriteIsSplitIntoWholeCategoriesAndLosesNothing)
{
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    auto* mask = dynamic_cast<kbStringProperty*>(m_Bryn->FindPropertyByLabel("Subnet Mask"));
    auto* gateway = dynamic_cast<kbStringProperty*>(m_Bryn->FindPropertyByLabel("Gateway"));
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(gateway, nullptr);
    mask->SetValue(wxString('m', 390));
    gateway->SetValue(wxString('g', 390));
    for (int i = 0; i < 18; ++i)
    {
        auto* port = m_Bryn->GetSwitchPortProperty(i);
        // Modes, VLAN IDs and trunk slots vary with the index, so a port block that was dropped or
        // stored under a neighbour's id would not compare equal.
        port->SetMode(i % 5);
        port->SetVlanId(100 + i);
        port->SetTrunkVlan(i % 16, 200 + i);
    }
    m_Bryn->StartWriteConfig(true);
    const auto writes = SentWith(0xC1);
    ASSERT_GE(writes.size(), 2u);
    tsVEKSwitchBrynZelV2 device;
    for (std::size_t k = 0; k < writes.size(); ++k)
    {
        const Bytes& w = writes[k];
        ASSERT_LE(w.size(), 1224u);
        const std::size_t length = (w[22] << 8) | w[23];
        // The declared length must cover exactly what follows the header; a write is not padded as
        // a verify is.
        ASSERT_EQ(w.size(), 24 + length);
        EXPECT_EQ((w[8] << 8) | w[9], static_cast<int>(k)) << "one sequence number per datagram";
        const Bytes payload = Slice(w, 24, w.size());
        kbTlvStream stream = kbTlvStream::Reader(payload);
        // Each datagram is parsed from its first byte as a stream of its own. Categories it leaves
        // empty must not disturb what an earlier one has set in device.
        device.ReadTlv(stream);
    }
    EXPECT_EQ(m_Bryn->GetTlvSequenceNumber(), writes.size());
    EXPECT_EQ(dynamic_cast<kbStringProperty*>(device.FindPropertyByLabel("Subnet Mask"))->GetValue(), mask->GetValue());
    EXPECT_EQ(dynamic_cast<kbStringProperty*>(device.FindPropertyByLabel("Gateway"))->GetValue(), gateway->GetValue());
    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        const auto* mine = m_Bryn->GetSwitchPortProperty(i);
        const auto* theirs = device.GetSwitchPortProperty(i);
        EXPECT_EQ(theirs->GetMode(), mine->GetMode());
        EXPECT_EQ(theirs->GetVlanId(), mine->GetVlanId());
        EXPECT_EQ(theirs->GetTrunkVlans(), mine->GetTrunkVlans());
    }
    // The verify of everything written follows and ends the write once clean.
    const Bytes everything = Payload(*m_Bryn);
    // Makes sure the reply really needs more than one datagram, or AnswerInParts would not
    // exercise the reassembly.
    ASSERT_GT(everything.size(), 1200u);
    AnswerInParts(everything, 9);
    EXPECT_FALSE(m_Bryn->IsWriting());
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
}

// The settings changed on device lie in different categories, and port 17 is the last one, so the
// checks at the end cover the tail of the payload as well as its start.
TEST_F(SwitchZelV2Test, AReadSpreadOverTwoDatagramsIsTakenOnlyWhole)
{
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    tsVEKSwitchBrynZelV2 device;
    device.ControlVlan().SetValue(7);
    device.GetSwitchPortProperty(1)->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
    device.GetSwitchPortProperty(1)->SetVlanId(12);
    device.GetSwitchPortProperty(17)->SetTrunkVlan(3, 40);
    const Bytes payload = Payload(device);
    ASSERT_GT(payload.size(), 200u);
    m_Bryn->StartReadConfig();
    const std::size_t half = payload.size() / 2;
    Answer(TlvReply(Slice(payload, 0, half), 3));
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Read);
    // 1 is the control VLAN of a new switch. Storing items as the datagrams arrive would leave a
    // mix of old and new settings whenever a later part is lost.
    EXPECT_EQ(m_Bryn->ControlVlan().GetValue(), 1u) << "nothing of a partial reply is taken";
    Answer(TlvReply(Slice(payload, half, payload.size()), 3));
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(m_Bryn->ControlVlan().GetValue(), 7u);
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(1)->GetValueText(), "Fixed VLAN 12");
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(17)->GetTrunkVlans()[3], 40);
    EXPECT_EQ(m_Bryn->GetName(), device.GetName());
}

TEST_F(SwitchZelV2Test, StreamCompletenessOfReplies)
{
    struct Case
    {
        Bytes bytes;
        bool complete;
    };
    // Complete means that waiting for more bytes is pointless, not that the stream is valid. In
    // the third case the length byte promises five bytes and four follow, so the final 0 is data
    // and not the end. 0x20 has a length but no tag step; more data would not mend it, so it
    // counts as complete.
    const Case cases[] = {
        {{0x11, 0x00, 0x00}, true},
        {{0x11, 0x00}, false},                    // no end byte yet
        {{0xC1, 0x05, 1, 2, 3, 0}, false},       // the item runs past the end
        {{0xC1}, false},                          // its length byte is still to come
        {{0x10, 0x11, 0x00, 0x00}, true},         // restart byte
        {{0x1C, 0xC3, 0x00, 0x00}, true},         // extra tag byte
        {{0x20}, true},                           // malformed: the walk stops there
        {{}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tsVEKSwitchZelV2Base::IsTlvStreamComplete(c.bytes), c.complete) << ::testing::PrintToString(c.bytes);
    }
}

TEST_F(SwitchZelV2Test, WriteIntAndTheDefaultPortBlock)
{
    // Numbers take the fewest bytes that keep their sign, high byte first. 200 is C8, which alone
    // would read as -56, so a zero goes before it; -200 fits in FF 38.
    const std::pair<int, Bytes> numbers[] = {
        {5, {0x11, 0x05}},
        {200, {0x21, 0x00, 0xC8}},
        {-1, {0x11, 0xFF}},
        {-200, {0x21, 0xFF, 0x38}},
        {40000, {0x31, 0x00, 0x9C, 0x40}},
    };
    for (const auto& [value, bytes] : numbers)
    {
        Bytes area(16, 0);
        kbTlvStream stream = kbTlvStream::Writer(area);
        ASSERT_TRUE(stream.WriteInt(1, value));
        EXPECT_EQ(Bytes(stream.Written().begin(), stream.Written().end()), bytes) << value;
    }
    tsSwitchZelV2PortProperty port;
    // This port belongs to no switch and so has no id yet. The id becomes the tag of the whole
    // block, the 1 in 0xC1.
    port.m_TlvId = 1;
    Bytes area(64, 0);
    kbTlvStream stream = kbTlvStream::Writer(area);
    port.WriteTlv(stream);
    // 0x29 is the 41 bytes that follow. Item 1, the mode, is 1 and item 3 is 0; 0x10 restarts the
    // tags so that item 2, the VLAN ID, can come after it with 1. 0xC5 steps on to item 7, whose
    // 0x20 bytes are 16 trunk VLANs of two bytes each.
    Bytes expected{0xC1, 0x29, 0x11, 0x01, 0x12, 0x00, 0x10, 0x12, 0x01, 0xC5, 0x20};
    expected.resize(expected.size() + 32, 0);
    EXPECT_EQ(Bytes(stream.Written().begin(), stream.Written().end()), expected);
}

TEST_F(SwitchZelV2Test, APortBlockReadsItsItemsAndSkipsOthers)
{
    // Mode FF 38, items 4 to 6 and 9 of no meaning, a trunk list of two entries.
    const Bytes inner{0x21, 0xFF, 0x38, 0x13, 0x07, 0x11, 0x09, 0x11, 0x01, 0x41, 0x05, 0x00, 0x0A, 0x00, 0x12, 0x33};
    Bytes outer{0xC1, static_cast<std::uint8_t>(inner.size())};
    outer.insert(outer.end(), inner.begin(), inner.end());
    outer.push_back(0);
    tsSwitchZelV2PortProperty port;
    port.m_TlvId = 1;
    for (int n = 0; n < 16; ++n)
    {
        // Fills the slots beforehand, so the zeros expected after the read prove that a short list
        // clears the slots it does not mention.
        port.SetTrunkVlan(n, 99);
    }
    kbTlvStream stream = kbTlvStream::Reader(outer);
    // ReadTlv works on the current item, so the stream has to be moved to the block first.
    ASSERT_TRUE(stream.NextItem());
    port.ReadTlv(stream);
    EXPECT_EQ(port.GetMode(), -200);
    EXPECT_EQ(port.GetVlanId(), 1) << "no VLAN item: unchanged";
    std::array<int, 16> trunk{};
    // The trunk list has its low byte first, unlike plain numbers: 05 00 is 5 and 0A 00 is 10.
    trunk[0] = 5;
    trunk[1] = 10;
    EXPECT_EQ(port.GetTrunkVlans(), trunk);
    // A mode without a known meaning is kept as a number but has no text, and it is left out of
    // the show file below.
    EXPECT_EQ(port.GetValueText(), "");
    // Passes when CompareTlv returns true. It is given the same stream right after ReadTlv, so
    // reading must leave the block available as the current item.
    EXPECT_FALSE(port.CompareTlv(stream) == false) << "the port now agrees with the block";
    wxXmlNode element(wxXML_ELEMENT_NODE, "Network_Ports");
    port.SaveToXml(&element);
    ASSERT_NE(element.GetChildren(), nullptr);
    EXPECT_FALSE(element.GetChildren()->HasAttribute("Mode"));
}

TEST_F(SwitchZelV2Test, ModelsPortsChoicesAndRegions)
{
    auto* aster = AddSwitch<tsVEKSwitchAsterZelV2>();
    EXPECT_EQ(aster->GetItemType(), "VEK Tessra switchZel 10 (V2.xx)");
    EXPECT_EQ(aster->GetOemCode(), 242);
    EXPECT_EQ(m_Bryn->GetItemType(), "VEK Tessra switchZel 18 (V2.xx)");
    EXPECT_EQ(m_Bryn->GetOemCode(), 243);
    EXPECT_EQ(aster->GetSwitchPortProperty(8)->GetLabel(), "X1");
    EXPECT_TRUE(aster->GetSwitchPortProperty(9)->IsHighSpeed());
    EXPECT_FALSE(aster->GetSwitchPortProperty(7)->IsHighSpeed());
    EXPECT_EQ(aster->GetSwitchPortProperty(4)->GetLabel(), "Rear Port 1");
    // The X ports are not offered as slave ports, which leaves 8 of the 10 here and 16 of 18 on
    // the larger model, with None at index 0.
    EXPECT_EQ(aster->PrimarySlavePort().GetChoices().GetCount(), 9u) << "None, Port 1 to Port 8";
    EXPECT_EQ(m_Bryn->BackupSlavePort().GetChoices().GetCount(), 17u) << "None, Port 1 to Port 16";
    EXPECT_EQ(m_Bryn->BackupSlavePort().GetChoices().GetLabel(16), "Port 16");
    EXPECT_EQ(aster->PortMirror().GetSubCount(), 12) << "Monitor Port, Ports and ten rows";
    EXPECT_EQ(aster->Ports().List().size(), 10u);
    // Both Item Type forms load as the model.
    for (const char* type : {"VEK Tessra switchZel 18 (V2.xx)", "VEK Tessra switchZel Bryn (V2.xx)"})
    {
        // The factory hands over a new node, which the unique_ptr deletes at the end of each
        // round.
        std::unique_ptr<tsVEKNode> node(tsVEKNode::CreateFromTypeString(type));
        ASSERT_NE(node, nullptr) << type;
        EXPECT_NE(dynamic_cast<tsVEKSwitchBrynZelV2*>(node.get()), nullptr) << type;
    }
    tsClickRegionList regions;
    m_Bryn->FillClickRegions(regions);
    ASSERT_EQ(regions.size(), 18u);
    // Numbers shown in a region count from 1, while port indexes count from 0.
    EXPECT_EQ(regions[8].m_Number, 9);
    EXPECT_EQ(regions[8].m_Port, m_Bryn->GetSwitchPortProperty(8));
    EXPECT_EQ(regions[16].m_Rect, wxRect(264, 0, 40, 93));
    EXPECT_EQ(regions[16].m_Port, m_Bryn->GetSwitchPortProperty(16));
    EXPECT_EQ(regions[17].m_Number, 18);
}

// The two settings count ports from 1, with 0 for None, so value 3 is the port at index 2. A
// linked port is forced to Fixed VLAN on the control VLAN.
TEST_F(SwitchZelV2Test, SlaveLinksFollowThePrimaryAndBackupPorts)
{
    m_Bryn->ControlVlan().SetValue(33);
    m_Bryn->PrimarySlavePort().SetValue(3);
    m_Bryn->BackupSlavePort().SetValue(3);
    m_Bryn->OnPropertyChanged(m_Bryn->BackupSlavePort().GetName());
    EXPECT_EQ(m_Bryn->BackupSlavePort().GetValue(), 0) << "the same port twice: no backup";
    const auto* main = m_Bryn->GetSwitchPortProperty(2);
    EXPECT_EQ(main->GetSlaveLink(), "Slave Main");
    EXPECT_EQ(main->GetMode(), tsSwitchZelV2PortProperty::FixedVlan);
    EXPECT_EQ(main->GetVlanId(), 33);
    m_Bryn->BackupSlavePort().SetValue(5);
    m_Bryn->PrimarySlavePort().SetValue(1);
    // One notification is enough for both settings: the backup link appears too, although its
    // property was not reported as changed.
    m_Bryn->OnPropertyChanged(m_Bryn->PrimarySlavePort().GetName());
    EXPECT_EQ(main->GetSlaveLink(), "");
    EXPECT_EQ(main->GetMode(), tsSwitchZelV2PortProperty::Auto);
    // A port that loses its link goes back to Auto but keeps the VLAN ID the link gave it; its
    // former mode and ID are not brought back.
    EXPECT_EQ(main->GetVlanId(), 33);
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(0)->GetSlaveLink(), "Slave Main");
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(4)->GetSlaveLink(), "Slave Backup");
}

TEST_F(SwitchZelV2Test, UnitsIndexRefusalAndTheirQueuedPortsStayQueued)
{
    for (int i = 0; i < 15; ++i)
    {
        ASSERT_TRUE(m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString()));
    }
    EXPECT_FALSE(m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString()));
    EXPECT_EQ(m_Bryn->GetSlaveUnitCount(), 15);
    ASSERT_FALSE(m_Dialogs.shown.empty());
    EXPECT_EQ(m_Dialogs.shown.back().text,
              "Too much slave units for this master. Please select a different master unit.");
    // The fifteenth unit has index 14, and 202 + 14 = 216.
    EXPECT_EQ(m_Bryn->UnitCategory(14).m_TlvId, 216);
    while (m_Bryn->GetSlaveUnitCount() > 2)
    {
        m_Bryn->RemoveLastSlaveUnit();
    }
    // Ports() numbers unit ports in blocks of 16: unit u starts at 16 * (u + 1), so index 33 is
    // the second port of unit B. GetSwitchPortProperty counts differently, and there 16 is X1.
    EXPECT_EQ(m_Bryn->Ports().Label(16), "Port A-1");
    const int ports = m_Bryn->GetSlaveUnit(0)->Ports().Count();
    // The step from the last port of unit A jumps over the unused rest of its block to 32. After
    // the last unit, or from a port of the switch itself, the result is -1.
    EXPECT_EQ(m_Bryn->NextSlavePortIndex(16 + ports - 1), 32);
    EXPECT_EQ(m_Bryn->NextSlavePortIndex(32 + ports - 1), -1);
    EXPECT_EQ(m_Bryn->NextSlavePortIndex(0), -1);
    EXPECT_EQ(m_Bryn->Ports().At(33), m_Bryn->GetSlaveUnit(1)->Ports().At(1));
    EXPECT_EQ(m_Bryn->GetSlavePortList().size(), static_cast<std::size_t>(2 * ports));

    // A unit's port queued for programming is not carried by the TLV write: it stays queued.
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    m_Bryn->StartWriteConfig(true);
    const auto& entries = gUpdatePropList.Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const tsUpdateProp& e) { return e.device == m_Bryn && e.key.StartsWith("Unit "); }),
              2 * ports);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& row)
                            { return row.text.find("not written") != std::string::npos; }));
    Answer(TlvReply(Payload(*m_Bryn), 0));
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    // This counts the entries of the switch without looking at their keys. Getting just the units'
    // number shows that the clean verify removed the switch's own entries.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const tsUpdateProp& e) { return e.device == m_Bryn; }),
              2 * ports)
        << "the completed write kept the units' entries";
}

// Saves a switch with varied settings and loads it into a new one. Comparing port by port catches
// values that are written under one name and read under another, or not written at all.
TEST_F(SwitchZelV2Test, ShowRoundTripOfEveryModeTheMirrorAndUnits)
{
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    // Port index and mode are the same number here, so ports 0 to 5 cover the six modes; the
    // settings that go with a mode follow below.
    for (int mode = 0; mode <= 5; ++mode)
    {
        m_Bryn->GetSwitchPortProperty(mode)->SetMode(mode);
    }
    auto* fixed = m_Bryn->GetSwitchPortProperty(2);
    fixed->SetVlanId(12);
    fixed->SetFilter(tsSwitchZelV2PortProperty::FilterArtNet, 5, 3);
    fixed->SetAlias("Stage feed");
    auto* third = m_Bryn->GetSwitchPortProperty(4);
    for (int n = 0; n < 16; ++n)
    {
        third->SetTrunkVlan(n, 100 + n);
    }
    m_Bryn->GetSwitchPortProperty(6)->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
    // Start and count are set away from their defaults on purpose. They are not saved for this
    // filter, so the loaded start is the default 1 and not 9.
    m_Bryn->GetSwitchPortProperty(6)->SetFilter(tsSwitchZelV2PortProperty::FilterIgmp, 9, 9);
    m_Bryn->GetSwitchPortProperty(7)->SetLinkSpeed(2);
    m_Bryn->PortMirror().SetMonitorPort(2);
    m_Bryn->PortMirror().SetDirection(6, 3);
    m_Bryn->PortMirror().SetDirection(0, 1);

    wxXmlNode root(wxXML_ELEMENT_NODE, "Items");
    m_Bryn->SaveToXml(&root);
    ASSERT_NE(root.GetChildren(), nullptr);
    tsVEKSwitchBrynZelV2 loaded;
    loaded.LoadFromXml(root.GetChildren());
    EXPECT_EQ(loaded.GetSlaveUnitCount(), 2);
    EXPECT_EQ(loaded.UnitCategory(1).GetLabel(), "Unit B - LOADED FROM FILE -");
    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        const auto* a = m_Bryn->GetSwitchPortProperty(i);
        const auto* b = loaded.GetSwitchPortProperty(i);
        EXPECT_EQ(b->GetMode(), a->GetMode());
        EXPECT_EQ(b->GetValueText(), a->GetValueText());
        EXPECT_EQ(b->GetLinkSpeed(), a->GetLinkSpeed());
        EXPECT_EQ(b->GetAlias(), a->GetAlias());
    }
    EXPECT_EQ(loaded.GetSwitchPortProperty(2)->GetFilterMode(), tsSwitchZelV2PortProperty::FilterArtNet);
    EXPECT_EQ(loaded.GetSwitchPortProperty(2)->GetFilterStart(), 5);
    EXPECT_EQ(loaded.GetSwitchPortProperty(2)->GetFilterCount(), 3);
    EXPECT_EQ(loaded.GetSwitchPortProperty(4)->GetTrunkVlans(), third->GetTrunkVlans());
    EXPECT_EQ(loaded.GetSwitchPortProperty(6)->GetFilterMode(), tsSwitchZelV2PortProperty::FilterIgmp);
    EXPECT_EQ(loaded.GetSwitchPortProperty(6)->GetFilterStart(), 1) << "IGMP saves the mode only";
    EXPECT_EQ(loaded.PortMirror().GetMonitorPort(), 2);
    EXPECT_EQ(loaded.PortMirror().GetDirection(6), 3);
    EXPECT_EQ(loaded.PortMirror().GetDirection(0), 1);
    // The monitor port is stored from 0, so index 2 reads as Port 3.
    EXPECT_EQ(loaded.PortMirror().GetValueText(), "Monitor with Port 3");
}

TEST_F(SwitchZelV2Test, MirrorElementsAndOlderShowsWithoutThem)
{
    tsSwitchMonitorProperty& mirror = m_Bryn->PortMirror();
    EXPECT_EQ(mirror.GetValueText(), "");
    wxXmlNode empty(wxXML_ELEMENT_NODE, "Settings");
    mirror.SaveToXml(&empty);
    ASSERT_NE(empty.GetChildren(), nullptr);
    EXPECT_EQ(empty.GetChildren()->GetName(), "Port_Mirror");
    EXPECT_EQ(empty.GetChildren()->GetAttributes(), nullptr);
    EXPECT_EQ(empty.GetChildren()->GetChildren(), nullptr);

    wxXmlNode settings(wxXML_ELEMENT_NODE, "Settings");
    // The constructor hangs the new node under settings, which then owns and deletes it; the same
    // holds for the rows added to element.
    auto* element = new wxXmlNode(&settings, wxXML_ELEMENT_NODE, "Port_Mirror");
    element->AddAttribute("MonitorPort", "4");
    // Element names count from 1, so Port_7 sets index 6. Port_0 and Port_19 lie outside the 18
    // ports. Port_2 is a real port with an unknown word, which is stored as InvalidDirection and
    // not ignored.
    const std::pair<const char*, const char*> rows[] = {
        {"Port_7", "In/Out"}, {"Port_0", "In"}, {"Port_19", "In"}, {"Port_2", "Sideways"}};
    for (const auto& [name, direction] : rows)
    {
        (new wxXmlNode(element, wxXML_ELEMENT_NODE, name))->AddAttribute("Direction", direction);
    }
    mirror.ReadXmlAttribute(&settings);
    EXPECT_EQ(mirror.GetMonitorPort(), 4);
    EXPECT_EQ(mirror.GetDirection(6), 3);
    EXPECT_EQ(mirror.GetDirection(1), tsSwitchMonitorProperty::InvalidDirection);
    EXPECT_EQ(mirror.GetDirection(0), 0) << "Port_0 and Port_19 are passed over";

    // An older show without the element keeps the setting, and it is saved again.
    const std::uint32_t flags = mirror.m_Flags;
    wxXmlNode older(wxXML_ELEMENT_NODE, "Settings");
    mirror.ReadXmlAttribute(&older);
    EXPECT_EQ(mirror.m_Flags, flags);
    EXPECT_EQ(mirror.GetMonitorPort(), 4);
    // Undo restores the monitor port and the directions together.
    std::unique_ptr<kbValueCopy> copy(mirror.GetValueCopy());
    // Both parts are changed after the copy was taken, so the old values can come back only from
    // the copy.
    mirror.SetMonitorPort(-1);
    mirror.SetDirection(6, 0);
    mirror.SetValueFromCopy(copy.get());
    EXPECT_EQ(mirror.GetMonitorPort(), 4);
    EXPECT_EQ(mirror.GetDirection(6), 3);
    // No mirroring item travels: the write of it alone carries empty categories only.
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    // The mirror property can be queued like others, but it has no item in the stream, so the
    // result equals a write with nothing queued.
    Queue(mirror);
    m_Bryn->StartWriteConfig(false);
    EXPECT_EQ(Slice(SentWith(0xC1)[0], 24, 32), (Bytes{1, 1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(SwitchZelV2Test, UndoRestoresEveryValueOfAPort)
{
    auto* port = m_Bryn->GetSwitchPortProperty(1);
    port->SetMode(tsSwitchZelV2PortProperty::ThirdPartyLink);
    port->SetTrunkVlan(2, 77);
    port->SetAlias("Desk");
    port->SetFilter(3, 4, 5);
    port->SetLinkSpeed(1);
    kbValueCopy* copy = port->GetValueCopy();
    // Wipes the values set above, so that what is checked afterwards must come from the copy.
    port->SetDefaults(port->GetPortLabel(), 0, 18);
    port->SetValueFromCopy(copy);
    // The port made the copy and also disposes of it, after its last use.
    port->DeleteValueCopy(copy);
    EXPECT_EQ(port->GetMode(), tsSwitchZelV2PortProperty::ThirdPartyLink);
    EXPECT_EQ(port->GetTrunkVlans()[2], 77);
    EXPECT_EQ(port->GetAlias(), "Desk");
    EXPECT_EQ(port->GetFilterStart(), 4);
    EXPECT_EQ(port->GetLinkSpeed(), 1);
}

TEST_F(SwitchZelV2Test, VlanMembershipFollowsTheFixedVlanPorts)
{
    tsVLAN* video = AddVlan(12, "Video");
    // Carries the ID that new ports hold, so a switch joining by ID alone, without looking at the
    // mode, would wrongly become a member.
    tsVLAN* other = AddVlan(1, "Default");
    auto* a = m_Bryn->GetSwitchPortProperty(1);
    auto* b = m_Bryn->GetSwitchPortProperty(2);
    for (auto* port : {a, b})
    {
        port->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
        port->SetVlanId(12);
    }
    // Called with null, the switch still links its ports to the VLANs added above.
    m_Bryn->SetVlanList(nullptr);
    EXPECT_EQ(a->GetVlanMembership(), video);
    EXPECT_TRUE(video->HasMember(m_Bryn));
    EXPECT_FALSE(other->HasMember(m_Bryn)) << "the Auto ports (VLAN ID 1) join no VLAN";
    // One port leaves: the other still links the switch to the VLAN.
    a->SetVlanId(13);
    // Changing the ID does not by itself show up in the membership checked here; AttachVlan looks
    // the VLAN up again. No VLAN 13 exists, so the port ends with none.
    a->AttachVlan(nullptr);
    EXPECT_EQ(a->GetVlanMembership(), nullptr);
    EXPECT_TRUE(video->HasMember(m_Bryn));
    b->SetVlanId(13);
    b->AttachVlan(nullptr);
    // The switch is a member as long as one of its ports is, so it leaves with the second port and
    // not with the first.
    EXPECT_FALSE(video->HasMember(m_Bryn));
    // A deleted VLAN leaves no port pointing at it.
    b->SetVlanId(12);
    b->AttachVlan(nullptr);
    Delete(video);
    EXPECT_EQ(b->GetVlanMembership(), nullptr);
}

TEST_F(SwitchZelV2Test, MenuEntriesAndUnitPortStatusRequests)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why; // menus need the toolkit's display
    }
    m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    {
        wxMenu menu;
        m_Bryn->AddMenuItems(&menu);
        EXPECT_EQ(menu.FindItem(tsVEKSwitchZelV2Base::RemoveLastSlaveUnitCommandId), nullptr);
        wxMenuItem* test = menu.FindItem(tsVEKSwitchZelV2Base::TlvTestCommandId);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->GetItemLabelText(), "TLV Test");
    }
    // The event is built by hand and passed straight to the handler, so no menu has to be opened.
    wxCommandEvent run(wxEVT_MENU, tsVEKSwitchZelV2Base::TlvTestCommandId);
    m_Bryn->OnMenuCommand(run, nullptr);
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Read);
    EXPECT_EQ(sent.back().bytes[7], 0xC0);
    m_Bryn->EndOperation(true, 0);

    // Drops the earlier requests, so the counts below are of port status requests alone.
    sent.clear();
    m_Bryn->RequestPortStatus();
    EXPECT_TRUE(sent.empty()) << "the switch itself is not asked";
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Bryn->RequestPortStatus();
    ASSERT_EQ(sent.size(), 2u);
    // One request goes out per unit. Byte 8 is 0x10 for the first and 0x20 for the second, the
    // same 16 and 32 at which their ports start in Ports().
    EXPECT_EQ(Slice(sent[0].bytes, 6, 10), (Bytes{0x00, 0x1F, 0x10, 0x00}));
    EXPECT_EQ(sent[1].bytes.size(), 10u);
    EXPECT_EQ(sent[1].bytes[8], 0x20);
    {
        wxMenu menu;
        m_Bryn->AddMenuItems(&menu);
        EXPECT_NE(menu.FindItem(tsVEKSwitchZelV2Base::RemoveLastSlaveUnitCommandId), nullptr);
    }
    wxCommandEvent remove(wxEVT_MENU, tsVEKSwitchZelV2Base::RemoveLastSlaveUnitCommandId);
    m_Bryn->OnMenuCommand(remove, nullptr);
    EXPECT_EQ(m_Bryn->GetSlaveUnitCount(), 1);
}

TEST_F(SwitchZelV2Test, PortTextsAndColours)
{
    auto* port = m_Bryn->GetSwitchPortProperty(3);
    port->SetMode(tsSwitchZelV2PortProperty::LinkAggregation);
    // A port in this mode is bonded with the one before it: index 3 names Front Port 3, which is
    // index 2. Index 0 has no port before it and shows the LAG -X- text.
    EXPECT_EQ(port->GetValueText(), "Link Aggregation, bond with Front Port 3");
    m_Bryn->GetSwitchPortProperty(0)->SetMode(tsSwitchZelV2PortProperty::LinkAggregation);
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(0)->GetValueText(), "LAG -X-");
    AddVlan(12, "Video", wxColour(10, 200, 30));
    port->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
    port->SetVlanId(12);
    EXPECT_EQ(port->GetPortColour(), wxColour(10, 200, 30));
    port->SetVlanId(13);
    // A Fixed VLAN port takes the colour of its VLAN. No VLAN 13 was added, so the colour falls
    // back to black.
    EXPECT_EQ(port->GetPortColour(), *wxBLACK);
    port->SetMode(tsSwitchZelV2PortProperty::FixedTrunk);
    EXPECT_EQ(port->GetPortColour(), *wxWHITE);
    EXPECT_EQ(port->GetLinkSpeedMbps(), 0);
}
} // namespace
} // namespace objects_switch_zel_v2_test
