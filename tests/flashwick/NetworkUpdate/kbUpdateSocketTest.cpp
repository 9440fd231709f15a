/*
 * Checks a kbUpdateSocket against a fake transport, comparing the exact bytes it sends and the
 * records, list cells and messages that result from what it receives. Info replies enter through
 * HandleDatagram or the queue and become device records, found by sender address. The selected
 * records are in turn the targets of the address settings and of identify. The socket's state
 * decides whether requests go out, an image may be loaded or a reply is taken, so tests set it
 * explicitly between steps. Most tests therefore add devices first, clear the recorded sends, and
 * then make the call under test.
 */
#include "NetworkUpdate/kbUpdateSocket.h"

#include <gtest/gtest.h>

#include <fstream>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterList.h"
#include "flashwick/NetworkUpdate/FlashwickTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "support/FirmwareImageBytes.h"

namespace
{
using flashwick_test::Bytes;
using flashwick_test::DevicePool;
using flashwick_test::FakeSocket;
using flashwick_test::InfoFields;
using flashwick_test::InfoReply;

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

// The first octet is the highest byte, so Ip(10, 0, 0, 50) is 0x0A000032 and adding 1 gives the
// next host.
std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

// Creates the device the way discovery does, by feeding in an info reply, so the socket must be in
// a state that takes replies. The result is null when no record came of it. A serial of 0xFFFF
// stands for a device without a serial number.
kbUpdateDevice* AddDevice(FakeSocket& socket, std::uint32_t address, std::uint16_t serial,
                          std::uint16_t platform = 7, bool selected = true)
{
    InfoFields f;
    f.serial = serial;
    f.platform = platform;
    socket->HandleDatagram(InfoReply(f), address);
    kbUpdateDevice* device = FindDeviceByIp(address);
    if (device != nullptr && selected)
        device->SetSelected(true, false);
    return device;
}

// The pool is declared before the socket and so outlives it. The message sink records what the
// code under test shows, which lets a refusal be checked by the number and caption of its
// messages.
class kbUpdateSocketTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    DevicePool m_Pool;
    FakeSocket m_Socket;
    testing_support::ScriptedMessageSink m_Messages;
};

// Three devices in discovery order, each message twice to every target, the last octet
// counted up; the address fields carry the octets fourth first as the main program sends them.
TEST_F(kbUpdateSocketTest, SetIpOnThreeDevicesGivesTheGoldenBytes)
{
    m_Socket->SetInterfaces({{Ip(10, 0, 0, 1), Ip(255, 255, 255, 0)}});
    AddDevice(m_Socket, Ip(10, 0, 0, 20), 0x0101);
    AddDevice(m_Socket, Ip(10, 0, 0, 21), 0x0102);
    AddDevice(m_Socket, Ip(10, 0, 0, 22), 0x0103);
    m_Socket.Fake().ClearSent();

    ASSERT_TRUE(m_Socket->SendIpSettings(Ip(10, 0, 0, 50), Ip(255, 255, 255, 0), Ip(10, 0, 0, 1)));
    const auto sent = m_Socket.Fake().Sent();
    // Three devices, two targets, two copies each: 12 messages.
    ASSERT_EQ(sent.size(), 12u);
    // The order within one device's four messages: both copies to the general broadcast first,
    // then both to the directed one. Message 5, for instance, belongs to device 1 and goes to
    // targets[1].
    const std::uint32_t targets[] = {kAllOnes, kAllOnes, Ip(10, 0, 0, 255), Ip(10, 0, 0, 255)};
    for (std::size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::size_t device = i / 4;
        EXPECT_EQ(sent[i].to.address, targets[i % 4]);
        EXPECT_EQ(sent[i].to.port, 6464);
        ASSERT_EQ(sent[i].data.size(), 282u);
        const Bytes head(sent[i].data.begin(), sent[i].data.begin() + 26);
        EXPECT_EQ(head, (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x88, 0, 0, 0x01,
                               static_cast<std::uint8_t>(1 + device), 0x00, 0x07, 0, 0,
                               static_cast<std::uint8_t>(50 + device), 0, 0, 10, 0, 255, 255, 255,
                               1, 0, 0, 10}));
        EXPECT_TRUE(std::all_of(sent[i].data.begin() + 26, sent[i].data.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_TRUE(m_Messages.Shown().empty());
}

// The confirmation lists what goes out, in send order: a device without a serial number is
// named as left out and takes no address, so the ones after it keep theirs; the sent bytes
// agree with the list. An overflow past .254 is refused by the check the frame runs first.
TEST_F(kbUpdateSocketTest, SetIpPlanIsWhatIsSent)
{
    AddDevice(m_Socket, Ip(10, 0, 0, 20), 0x0101);
    kbUpdateDevice* blank = AddDevice(m_Socket, Ip(10, 0, 0, 21), 0xFFFF);
    AddDevice(m_Socket, Ip(10, 0, 0, 22), 0x0103);
    m_Socket.Fake().ClearSent();

    // 0x0101 is 257 and 0x0103 is 259. The device between them uses up no address, so 259 gets .51
    // and not .52.
    const wxString plan = kbUpdateSocket::IpSettingsPlan(Ip(10, 0, 0, 50));
    EXPECT_EQ(plan, "257: 10.0.0.50\n" + blank->m_Name.GetValue() +
                        ": no serial number, left out\n259: 10.0.0.51\n");
    // The flag says whether devices without a serial number are included. They are left out for
    // static addresses and taken in for dynamic addressing.
    ASSERT_EQ(kbUpdateSocket::IpSettingsTargets(false).size(), 2u);
    EXPECT_EQ(kbUpdateSocket::IpSettingsTargets(true).size(), 3u);
    ASSERT_TRUE(m_Socket->SendIpSettings(Ip(10, 0, 0, 50), Ip(255, 255, 255, 0), 0));
    const auto sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 4u); // two devices, twice to 255.255.255.255 each
    // Byte 9 is the low byte of the serial number and byte 14 the last octet of the new address.
    // Index 2 is the first message to the second device, since each device gets two here.
    EXPECT_EQ(sent[0].data[9], 0x01);
    EXPECT_EQ(sent[0].data[14], 50);
    EXPECT_EQ(sent[2].data[9], 0x03);
    EXPECT_EQ(sent[2].data[14], 51);

    // Two serialised devices fit from .253 on, not from .254 on; the one without a serial
    // number does not count.
    EXPECT_TRUE(kbUpdateSocket::IpAddressesFit(Ip(10, 0, 0, 253)));
    // A range that fits is accepted silently; the refusal after it shows exactly one warning.
    EXPECT_TRUE(m_Messages.Shown().empty());
    EXPECT_FALSE(kbUpdateSocket::IpAddressesFit(Ip(10, 0, 0, 254)));
    ASSERT_EQ(m_Messages.Shown().size(), 1u);
    EXPECT_EQ(m_Messages.Shown()[0].caption, "Warning");
}

// Walks through the conditions under which address settings are refused or restricted: the range,
// the state and the missing serial number. The device without a serial number is added late, so
// the counts before it are for two devices.
TEST_F(kbUpdateSocketTest, SetIpRefusals)
{
    AddDevice(m_Socket, Ip(10, 0, 0, 20), 0x0101);
    AddDevice(m_Socket, Ip(10, 0, 0, 21), 0x0102);
    m_Socket.Fake().ClearSent();

    // .253 and .254 fit, .254 and .255 do not.
    EXPECT_TRUE(m_Socket->SendIpSettings(Ip(10, 0, 0, 253), Ip(255, 255, 255, 0), 0));
    // Two devices twice each. No interface is set, so there is no directed broadcast to add to
    // that.
    EXPECT_EQ(m_Socket.Fake().Sent().size(), 4u);
    m_Socket.Fake().ClearSent();
    // The second device would get .255, and the whole request is refused: not even the first
    // device, whose address would fit, is sent anything.
    EXPECT_FALSE(m_Socket->SendIpSettings(Ip(10, 0, 0, 254), Ip(255, 255, 255, 0), 0));
    EXPECT_TRUE(m_Socket.Fake().Sent().empty());
    ASSERT_EQ(m_Messages.Shown().size(), 1u);
    EXPECT_EQ(m_Messages.Shown()[0].caption, "Warning");

    // Not idle: nothing at all.
    m_Socket->SetState(kbUpdateSocket::Scanning);
    EXPECT_FALSE(m_Socket->SendIpSettings(Ip(10, 0, 0, 50), Ip(255, 255, 255, 0), 0));
    EXPECT_FALSE(m_Socket->SendIdentify());
    EXPECT_TRUE(m_Socket.Fake().Sent().empty());
    m_Socket->SetState(kbUpdateSocket::Idle);

    // Dynamic addressing: zeros for every device, unserialised ones too.
    AddDevice(m_Socket, Ip(10, 0, 0, 23), 0xFFFF);
    // A zero address asks for dynamic addressing. The mask and gateway passed along are dropped,
    // so everything from byte 14 on is zero, and the third device raises the count to 3 x 2 = 6.
    EXPECT_TRUE(m_Socket->SendIpSettings(0, Ip(255, 255, 255, 0), Ip(10, 0, 0, 1)));
    const auto dynamic = m_Socket.Fake().Sent();
    ASSERT_EQ(dynamic.size(), 6u);
    for (const auto& s : dynamic)
        EXPECT_TRUE(std::all_of(s.data.begin() + 14, s.data.end(), [](std::uint8_t b) { return b == 0; }));
    m_Socket.Fake().ClearSent();

    // A static address is never broadcast to an unserialised device: all of them would take it.
    EXPECT_TRUE(m_Socket->SendIpSettings(Ip(10, 0, 0, 50), Ip(255, 255, 255, 0), 0));
    const auto fixed = m_Socket.Fake().Sent();
    // Still four, although three devices are selected now. Byte 8 is the high byte of the serial
    // number, which would be 0xFF for the one that must be left out.
    ASSERT_EQ(fixed.size(), 4u);
    for (const auto& s : fixed)
        EXPECT_NE(s.data[8], 0xFF);
}

TEST_F(kbUpdateSocketTest, RequestsToDevicesGiveTheGoldenBytes)
{
    kbUpdateDevice* first = AddDevice(m_Socket, Ip(198, 18, 0, 2), 0x1234, 0x0007);
    AddDevice(m_Socket, Ip(198, 18, 0, 3), 0x0042, 0x0009);
    // Not selected, so identify must pass it over: two messages are expected for three devices.
    AddDevice(m_Socket, Ip(198, 18, 0, 4), 0x0043, 0x0009, false);
    m_Socket.Fake().ClearSent();

    ASSERT_TRUE(m_Socket->SendIdentify());
    auto sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].to.address, kAllOnes);
    // Serial number 0x1234 and platform 7 stand at bytes 8 to 11, as in the address settings,
    // because identify is broadcast too and each device has to recognise its own.
    EXPECT_EQ(sent[0].data,
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x40, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x13, 0x88}));
    EXPECT_EQ(sent[1].data,
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x40, 0, 0, 0x00, 0x42, 0x00, 0x09, 0x13, 0x88}));
    m_Socket.Fake().ClearSent();

    ASSERT_TRUE(m_Socket->SendMacAndSerial(first, {0x00, 0x1B, 0xC5, 0x01, 0x23, 0x05}, 5));
    sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The MAC goes to the device's own address, unlike the broadcast requests: it must reach this
    // one device only.
    EXPECT_EQ(sent[0].to.address, Ip(198, 18, 0, 2));
    ASSERT_EQ(sent[0].data.size(), 136u);
    // Six bytes of MAC, then the serial number 5 and the platform 7 as two bytes each, high byte
    // first.
    EXPECT_EQ(Bytes(sent[0].data.begin() + 72, sent[0].data.begin() + 82),
              (Bytes{0x00, 0x1B, 0xC5, 0x01, 0x23, 0x05, 0x00, 0x05, 0x00, 0x07}));
    m_Socket.Fake().ClearSent();

    m_Socket->SendScreenRequest(Ip(198, 18, 0, 3));
    m_Socket->SendConnect(Ip(198, 18, 0, 3));
    m_Socket->SendDisconnect(Ip(198, 18, 0, 3));
    sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, (Bytes{0x12, 0x34, 0x56, 0x78, 0x0F, 0x10, 0, 0}));
    // Connect and disconnect carry the device's address with the first octet first, the reverse of
    // the order in the address settings.
    EXPECT_EQ(sent[1].data, (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x20, 0, 0, 198, 18, 0, 3}));
    EXPECT_EQ(sent[2].data, (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x30, 0, 0, 198, 18, 0, 3}));
}

TEST_F(kbUpdateSocketTest, DiscoveryBurstTriesEveryTarget)
{
    m_Socket->SetInterfaces({{Ip(10, 0, 0, 1), Ip(255, 0, 0, 0)},
                             {Ip(192, 168, 1, 10), Ip(255, 255, 255, 0)}});
    EXPECT_EQ(m_Socket->GetBroadcasts(),
              (std::vector<std::uint32_t>{Ip(10, 255, 255, 255), Ip(192, 168, 1, 255)}));
    // The failing target lies between two good ones, so the burst passes only if it carries on
    // after an error.
    m_Socket.Fake().FailSendsTo(Ip(10, 255, 255, 255));
    m_Socket->SendInfoBurst();
    const auto sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 2u); // the failing one is not recorded
    EXPECT_EQ(sent[0].to.address, kAllOnes);
    EXPECT_EQ(sent[1].to.address, Ip(192, 168, 1, 255));
    EXPECT_EQ(sent[1].data, (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x10, 0, 0}));

    // A chosen interface is the only directed target until the next refresh.
    m_Socket->ChooseInterface({Ip(192, 168, 1, 10), Ip(255, 255, 255, 0)});
    EXPECT_EQ(m_Socket->GetBroadcasts(), (std::vector<std::uint32_t>{Ip(192, 168, 1, 255)}));
}

TEST_F(kbUpdateSocketTest, ReceiveFromGivesLengthAndSender)
{
    const Bytes reply = InfoReply();
    m_Socket.Fake().Inject({Ip(198, 18, 0, 9), 6464}, reply);
    std::uint8_t buffer[64];
    std::uint32_t sender = 0;
    EXPECT_EQ(m_Socket->ReceiveFrom(buffer, sizeof buffer, sender), 64u);
    EXPECT_EQ(sender, Ip(198, 18, 0, 9));
    EXPECT_EQ(Bytes(buffer, buffer + 8), Bytes(reply.begin(), reply.begin() + 8));
    // Zero means that nothing is waiting; the single injected datagram was used up by the first
    // call.
    EXPECT_EQ(m_Socket->ReceiveFrom(buffer, sizeof buffer, sender), 0u);
}

// What a reply puts into the device's row.
TEST_F(kbUpdateSocketTest, InfoRepliesFillTheRecord)
{
    // One row for each kind of reply, with the texts that it must leave in the record.
    struct Case
    {
        const char* what;
        InfoFields fields;
        const char* serial;
        const char* firmware;
        const char* name;
    };
    InfoFields none;
    none.serial = 0xFFFF;
    InfoFields high;
    high.serial = 0x8000;
    InfoFields blank;
    // A first byte of 0xFF means that no firmware is present, and whatever follows it is not
    // shown.
    blank.firmware = {0xFF, 'x'};
    InfoFields unmarked;
    // Lacks the 0x55 0xAA in front of the version text; the text must be taken all the same.
    unmarked.firmware = {'V', '1'};
    InfoFields noName;
    noName.name = "";
    InfoFields latin;
    // 0xFC is u umlaut in Windows-1252 and becomes C3 BC in UTF-8, the form expected in the table.
    latin.name = "B\xFChne";
    InfoFields shortest;
    // Just the eight header bytes. The reply still makes a record, with empty texts and serial
    // number 0, which is shown as "0" and not as the "-" of a missing one.
    shortest.size = 8;
    const Case cases[] = {
        {"plain", {}, "291", "V2.1", "Stage Left"},
        {"no serial", none, "-", "V2.1", "Stage Left"},
        {"high serial", high, "32768", "V2.1", "Stage Left"},
        {"no firmware", blank, "291", "No firmware", "Stage Left"},
        {"unmarked", unmarked, "291", "V1", "Stage Left"},
        {"no name", noName, "291", "V2.1", ""},
        {"Windows-1252", latin, "291", "V2.1", "B\xC3\xBChne"},
        {"bare header", shortest, "0", "", ""},
    };
    // Every case gets an address of its own, from .10 up, so none inherits values from the record
    // before it. The count at the end relies on this.
    std::uint32_t address = Ip(198, 18, 0, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Socket->HandleDatagram(InfoReply(c.fields), address);
        const kbUpdateDevice* d = FindDeviceByIp(address);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_SerialNr.GetValue(), c.serial);
        EXPECT_EQ(d->m_Firmware.GetValue(), wxString::FromUTF8(c.firmware));
        EXPECT_EQ(d->m_Name.GetValue(), wxString::FromUTF8(c.name));
        EXPECT_EQ(d->m_IpAddress.GetValue(), kbUpdate::AddressText(address));
        ++address;
    }
    const kbUpdateDevice* plain = FindDeviceByIp(Ip(198, 18, 0, 10));
    EXPECT_EQ(plain->m_ConfiguredAddress, 0x0A000032u);
    EXPECT_EQ(plain->m_ConfiguredMask, 0xFFFFFF00u);
    EXPECT_EQ(plain->m_ConfiguredGateway, 0x0A000001u);
    EXPECT_EQ(plain->m_PlatformCode, 0x42);
    EXPECT_EQ(plain->m_Platform.GetValue(), 0x42u);
    EXPECT_EQ(m_Pool->GetCount(), std::size(cases));
}

TEST_F(kbUpdateSocketTest, RepliesUpdateOneRecordPerAddress)
{
    // The sender's address is the key: a second reply from it changes the existing record and adds
    // none.
    m_Socket->HandleDatagram(InfoReply(), Ip(198, 18, 0, 2));
    InfoFields renamed;
    renamed.name = "Renamed";
    m_Socket->HandleDatagram(InfoReply(renamed), Ip(198, 18, 0, 2));
    EXPECT_EQ(m_Pool->GetCount(), 1u);
    EXPECT_EQ(FindDeviceByIp(Ip(198, 18, 0, 2))->m_Name.GetValue(), "Renamed");

    // Bad headers and other commands are dropped.
    Bytes swapped = InfoReply();
    // Each of the four spoils one thing: the order of the leading bytes, the zero at byte 6, the
    // command, and the length, which at seven bytes is one short of a header.
    std::swap(swapped[0], swapped[2]);
    Bytes word6 = InfoReply();
    word6[6] = 1;
    Bytes other = InfoReply();
    other[5] = 0x21;
    for (const Bytes& bad : {swapped, word6, other, Bytes(7, 0x12)})
        m_Socket->HandleDatagram(bad, Ip(198, 18, 0, 3));
    EXPECT_EQ(m_Pool->GetCount(), 1u);

    // While a flashed device is awaited only its firmware text changes, and nobody else joins.
    m_Socket->SetState(kbUpdateSocket::WaitingAfterUpdate);
    // Names the device that is awaited; a reply from another address is ignored in this state.
    m_Socket->SetCurrentAddress(Ip(198, 18, 0, 2));
    InfoFields flashed;
    flashed.name = "Other Name";
    // Name and serial number differ from the record on purpose, so that an update going beyond the
    // firmware text would show up below.
    flashed.serial = 9;
    flashed.firmware = {0x55, 0xAA, 'V', '3'};
    m_Socket->HandleDatagram(InfoReply(flashed), Ip(198, 18, 0, 2));
    m_Socket->HandleDatagram(InfoReply(flashed), Ip(198, 18, 0, 4));
    const kbUpdateDevice* d = FindDeviceByIp(Ip(198, 18, 0, 2));
    EXPECT_EQ(d->m_Firmware.GetValue(), "V3");
    EXPECT_EQ(d->m_Name.GetValue(), "Renamed");
    EXPECT_EQ(d->m_SerialNr.GetValue(), "291");
    EXPECT_EQ(m_Pool->GetCount(), 1u);

    // Replies are not taken while the run is busy elsewhere.
    m_Socket->SetState(kbUpdateSocket::NextDevice);
    m_Socket->HandleDatagram(InfoReply(), Ip(198, 18, 0, 5));
    EXPECT_EQ(m_Pool->GetCount(), 1u);
}

// A flooding device fills only its own share of the queue: a second device's reply between
// two drains still gets through, and every reply left out is counted.
TEST_F(kbUpdateSocketTest, QueueBoundsEachSenderAndCountsDrops)
{
    const std::uint32_t flooder = Ip(198, 18, 0, 2);
    const std::uint32_t quiet = Ip(198, 18, 0, 3);
    const Bytes reply = InfoReply();
    std::size_t taken = 0;
    // All 5000 come without a drain in between, so the flooder's share fills once and the rest is
    // refused.
    for (int i = 0; i < 5000; ++i)
        taken += m_Socket->QueueDatagram(flooder, reply) ? 1 : 0;
    EXPECT_EQ(taken, kbUpdateSocket::MaxQueuedPerSender);
    EXPECT_TRUE(m_Socket->QueueDatagram(quiet, reply));
    EXPECT_EQ(m_Socket->DroppedDatagrams(), 5000u - kbUpdateSocket::MaxQueuedPerSender);

    // The drain returns the number of datagrams it handled, the flooder's share plus the quiet
    // one. They make only two records, as the flooder's replies all fall on the same address.
    EXPECT_EQ(m_Socket->DrainQueue(), kbUpdateSocket::MaxQueuedPerSender + 1);
    EXPECT_EQ(m_Pool->GetCount(), 2u);
    EXPECT_EQ(m_Socket->DrainQueue(), 0u);
    // A drain gives every sender its share again.
    EXPECT_TRUE(m_Socket->QueueDatagram(flooder, reply));

    // Many senders together stop at the queue's total.
    std::size_t total = 1;
    // The count starts at 1 for the flooder's datagram queued just above. After that 3999
    // different addresses send one reply each, so no sender reaches its own share and only the
    // total can stop them.
    for (std::uint32_t host = 1; host < 4000; ++host)
        total += m_Socket->QueueDatagram(Ip(10, 0, 0, 0) + host, reply) ? 1 : 0;
    EXPECT_EQ(total, kbUpdateSocket::MaxQueued);
}

TEST_F(kbUpdateSocketTest, ReachabilityFollowsTheInterfaces)
{
    kbUpdateDevice* near = AddDevice(m_Socket, Ip(192, 168, 1, 77), 1);
    kbUpdateDevice* far = AddDevice(m_Socket, Ip(10, 0, 0, 5), 2);
    EXPECT_FALSE(near->IsReachable()); // no interface known
    m_Socket->SetInterfaces({{Ip(192, 168, 1, 10), Ip(255, 255, 255, 0)}});
    EXPECT_TRUE(near->IsReachable());
    EXPECT_FALSE(far->IsReachable());

    wxListItem cell;
    far->FillListItem(kbUpdateDevice::AddressColumn, cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::WarningImage);
    EXPECT_EQ(cell.GetText(), "10.0.0.5");
    // The cell still holds the warning image of the other device, so this also shows that a blank
    // image is set explicitly and not just left out.
    near->FillListItem(kbUpdateDevice::AddressColumn, cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::BlankImage);
    wxListItem name;
    // The warning belongs to the address column; the name of the same unreachable device stays
    // without it.
    far->FillListItem(kbUpdateDevice::NameColumn, name);
    EXPECT_EQ(name.GetImage(), kbUpdateDevice::BlankImage);
    EXPECT_EQ(name.GetText(), "Stage Left");
}

// Images through the file chooser, with a key of the test's own.
class kbUpdateSocketImageTest : public kbUpdateSocketTest
{
protected:
    void SetUp() override
    {
        kbUpdateSocketTest::SetUp();
        m_Key.key = 0x11223344u;
        m_Key.constants = {5u, 7u, 11u, 3u, 9u, 13u, 17u, 19u, 2u, 23u, 29u};
        m_Socket->SetDescrambleKey(m_Key);
        m_Socket->SetFileChooser([this](wxWindow*, const wxString& proposed) {
            m_Proposed.push_back(proposed);
            return m_Choice;
        });
    }
    // Binary mode keeps the bytes unchanged on every platform. The stream is a temporary, so the
    // file is written out and closed before the path is returned.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_Dir.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Builds an image for platform 7. The four bytes passed in last are the ones expected again in
    // the erase request.
    static Bytes Image(std::size_t size)
    {
        return testing_support::FirmwareImageBytes(size, 0x0007, {0xDE, 0xAD, 0xBE, 0xEF});
    }
    // Runs the descrambler over a plain image, which works as scrambling because applying the same
    // key twice gives the plain image back. The bytes are passed by value, so the caller's image
    // is untouched.
    Bytes Scramble(Bytes b, const kbDescrambleKey& key) const
    {
        DescrambleFirmwareImage(key, b.data(), b.size());
        return b;
    }

    testing_support::TempDir m_Dir;
    kbDescrambleKey m_Key;
    wxString m_Choice;
    std::vector<wxString> m_Proposed;
};

TEST_F(kbUpdateSocketImageTest, ImageTable)
{
    // Off by one from the right key: enough for the result not to be recognised as an image.
    kbDescrambleKey wrong = m_Key;
    wrong.key += 1;
    // The size limits are tested on both sides: 40 bytes and 1 MiB are the smallest and largest
    // accepted, one byte less or more is refused.
    struct Case
    {
        const char* what;
        Bytes file;
        bool starts;
    } cases[] = {
        {"plain", Image(1000), true},
        {"scrambled", Scramble(Image(1000), m_Key), true},
        {"wrong key", Scramble(Image(1000), wrong), false},
        {"39 bytes", Image(39), false},
        {"40 bytes", Image(40), true},
        {"1 MiB", Image(1024 * 1024), true},
        {"1 MiB + 1", Image(1024 * 1024 + 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A case that loads leaves the state at NextDevice, where the next load would be refused
        // without asking for a file.
        m_Socket->SetState(kbUpdateSocket::Idle);
        // Messages add up over the whole loop, so each case is measured against the count before
        // it: none more after a success, exactly one more after a refusal.
        const std::size_t shown = m_Messages.Shown().size();
        m_Choice = Write("image.dfu", c.file);
        EXPECT_EQ(m_Socket->LoadFirmware(), c.starts);
        EXPECT_EQ(m_Socket->GetState(), c.starts ? kbUpdateSocket::NextDevice : kbUpdateSocket::Idle);
        if (c.starts)
        {
            EXPECT_EQ(m_Socket->Image().Size(), c.file.size());
            EXPECT_EQ(m_Socket->Image().Bytes()[0], 0x55);
            EXPECT_EQ(m_Messages.Shown().size(), shown);
        }
        else
        {
            ASSERT_EQ(m_Messages.Shown().size(), shown + 1);
            EXPECT_TRUE(m_Messages.Shown().back().text.StartsWith("Firmware File is wrong: it "))
                << m_Messages.Shown().back().text;
            EXPECT_EQ(m_Messages.Shown().back().caption, "Error");
        }
    }
    // A scrambled image is used in its plain form.
    m_Socket->SetState(kbUpdateSocket::Idle);
    // The table checked only the size and first byte of a scrambled file; here the whole content
    // is compared with the plain image.
    m_Choice = Write("image.dfu", Scramble(Image(1000), m_Key));
    ASSERT_TRUE(m_Socket->LoadFirmware());
    EXPECT_TRUE(m_Socket->Image().WasScrambled());
    const Bytes plain = Image(1000);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), m_Socket->Image().Bytes().begin()));
}

TEST_F(kbUpdateSocketImageTest, BlocksOfAThousandByteImage)
{
    m_Choice = Write("image.dfu", Image(1000));
    ASSERT_TRUE(m_Socket->LoadFirmware());
    m_Socket.Fake().ClearSent();
    const std::uint32_t device = Ip(198, 18, 0, 2);
    m_Socket->SendErase(device);
    // Offsets 0, 256, 512 and 768 make four blocks, five messages with the erase before them.
    for (std::size_t offset = 0; offset < m_Socket->Image().Size(); offset += 256)
        m_Socket->SendBlock(device, offset);
    const auto sent = m_Socket.Fake().Sent();
    ASSERT_EQ(sent.size(), 5u);
    // The erase carries the four bytes that Image put into the file, so they are taken from the
    // loaded image.
    EXPECT_EQ(sent[0].data, (Bytes{0x12, 0x34, 0x56, 0x78, 0x01, 0x40, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}));
    const Bytes image = Image(1000);
    for (std::size_t i = 1; i < sent.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Bytes& b = sent[i].data;
        // A block is 526 bytes long whatever it holds: image data takes at most bytes 14 to 269,
        // and the remainder must be zero.
        ASSERT_EQ(b.size(), 526u);
        // The number starts at 2 for the first block, and its low byte comes first.
        EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12),
                  (Bytes{static_cast<std::uint8_t>(i + 1), 0, 0, 0}));
        const std::size_t offset = (i - 1) * 256;
        // For the last block 1000 - 768 leaves 232 bytes, so the zeros start earlier there.
        const std::size_t n = std::min<std::size_t>(256, image.size() - offset);
        EXPECT_TRUE(std::equal(b.begin() + 14, b.begin() + 14 + static_cast<long>(n),
                               image.begin() + static_cast<long>(offset)));
        EXPECT_TRUE(std::all_of(b.begin() + 14 + static_cast<long>(n), b.end(),
                                [](std::uint8_t x) { return x == 0; }));
        if (i == 4)
        {
            EXPECT_EQ(n, 232u);
        }
    }
}

TEST_F(kbUpdateSocketImageTest, ChooserIsAskedOnlyWhenIdleAndProposesTheLastFile)
{
    // The state is checked before the chooser is asked, so no path is recorded for this attempt.
    m_Socket->SetState(kbUpdateSocket::Scanning);
    EXPECT_FALSE(m_Socket->LoadFirmware());
    EXPECT_TRUE(m_Proposed.empty());
    m_Socket->SetState(kbUpdateSocket::Idle);

    m_Choice = wxString(); // cancelled
    EXPECT_FALSE(m_Socket->LoadFirmware());
    m_Choice = m_Dir.File("missing.dfu"); // cannot be read: nothing shown
    EXPECT_FALSE(m_Socket->LoadFirmware());
    m_Choice = Write("good.dfu", Image(300));
    EXPECT_TRUE(m_Socket->LoadFirmware());
    // Four loads, three questions, as the first was refused. The cancelled choice leaves the
    // proposal empty, whereas the missing file is remembered and proposed next although it could
    // not be read.
    ASSERT_EQ(m_Proposed.size(), 3u);
    EXPECT_EQ(m_Proposed[0], "");
    EXPECT_EQ(m_Proposed[1], "");
    EXPECT_EQ(m_Proposed[2], m_Dir.File("missing.dfu"));
    m_Socket->SetState(kbUpdateSocket::Idle);
    // The result is not looked at: this load is only there to have the chooser asked once more,
    // with the path of the good file as the proposal.
    m_Socket->LoadFirmware();
    EXPECT_EQ(m_Proposed.back(), m_Choice);
    EXPECT_TRUE(m_Messages.Shown().empty());
}

class kbUpdateDeviceListTest : public testing_support::WxGuiTest
{
};

// The device list is the class library's filter list over the pool: one row per device, the
// columns of a device, and the reachability sign beside the address.
TEST_F(kbUpdateDeviceListTest, ListShowsARowPerDevice)
{
    // Declared first and so destroyed last, after the socket that fills it and after the frame
    // whose list shows it.
    DevicePool pool;
    FakeSocket socket;
    socket->SetInterfaces({{Ip(198, 18, 0, 1), Ip(255, 255, 255, 0)}});
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Devices", wxDefaultPosition, wxSize(800, 300));
    auto* list = new kbFilterList(frame, wxID_ANY, &*pool, nullptr, "Devices");
    kbUpdateDevice::FillImageList(list->GetSmallImages());
    {
        // The columns are taken from a sample device that is destroyed before the rows are
        // counted.
        kbUpdateDevice columns;
        list->SetColumnsFromObject(&columns);
    }
    const std::vector<wxString> columns{"GenericName", "GenericFirmware", "GenericIP Address",
                                        "GenericSerial Nr", "GenericPlatform"};
    ASSERT_EQ(list->GetShownNames().size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(list->GetShownNames()[i], columns[i]);
    frame->Show();
    InfoFields f;
    f.serial = 0xFFFF;
    socket->HandleDatagram(InfoReply(f), Ip(198, 18, 0, 2));
    socket->HandleDatagram(InfoReply(), Ip(10, 9, 8, 7));
    testing_support::PumpUntil([&] { return list->m_List->GetItemCount() == 2; }, 2000);
    // The result of the wait is not used; this check reports a timeout and stops the test before
    // it reads rows that are not there.
    ASSERT_EQ(list->m_List->GetItemCount(), 2);
    // The row is looked up through its device, so the test does not depend on the order in which
    // the list places its rows.
    const long row = list->FindRow(FindDeviceByIp(Ip(198, 18, 0, 2)));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->m_List->GetItemText(row, 0), "Stage Left");
    EXPECT_EQ(list->m_List->GetItemText(row, 1), "V2.1");
    EXPECT_EQ(list->m_List->GetItemText(row, 2), "198.18.0.2");
    EXPECT_EQ(list->m_List->GetItemText(row, 3), "-");
    // The platform code 0x42 of the default reply, shown in decimal.
    EXPECT_EQ(list->m_List->GetItemText(row, 4), "66");
    wxListItem cell;
    cell.SetId(row);
    cell.SetColumn(2);
    cell.SetMask(wxLIST_MASK_IMAGE);
    list->m_List->GetItem(cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::BlankImage);
    const long farRow = list->FindRow(FindDeviceByIp(Ip(10, 9, 8, 7)));
    // Only the row changes: the same column is asked for its image, this time for the device
    // outside the interface's network.
    cell.SetId(farRow);
    list->m_List->GetItem(cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::WarningImage);
    // The blank and the warning image, the two that the address column switches between.
    EXPECT_EQ(list->GetSmallImages().GetImageCount(), 2);
    frame->Layout();
    frame->Refresh();
    testing_support::PumpEvents(300);
    testing_support::SaveScreenshot("flashwick_device_list", frame);
    // The frame is deleted later by the event loop, so events are pumped once more while the pool
    // behind the list is still alive.
    frame->Destroy();
    testing_support::PumpEvents(300);
}
} // namespace
