// A device's conversation with a scripted responder through a node port: the refresh and its
// order, the type record shared by devices of one type, loss and the black list.
#include <algorithm>
#include <deque>
#include <map>

#include <gtest/gtest.h>

#include "RdmResponder.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_refresh_test
{

namespace
{
using namespace rdm_test;
// Both UIDs share the first two bytes and differ in the last, so the responders are two separate
// devices that can be of one type.
constexpr tsRdmUid UidA{0x12, 0x34, 0x00, 0x00, 0x00, 0x01};
constexpr tsRdmUid UidB{0x12, 0x34, 0x00, 0x00, 0x00, 0x02};

/// A moving head with two personalities, one sensor and a few settable parameters.
void Script(Responder& r)
{
    DeviceInfo info;
    r.Set(0x0060, info.Data());
    // This list decides what a refresh goes on to ask: where the request for it is refused, the
    // label at 0x0082 is not read either.
    r.Supported({0x0080, 0x0081, 0x0082, 0x00E1, 0x0120, 0x0121, 0x0200, 0x0600, 0x0403,
                 0x0401, 0x0400});
    r.Set(0x00C0, Ascii("1.0"));
    r.Set(0x0080, Ascii("Spot 300"));
    r.Set(0x0081, Ascii("Acme"));
    r.Set(0x0082, Ascii("Stage left"));
    // Personality number, slot count and name, filed under the index that the request carries.
    // Numbers start at 1 while the names are held from 0, so this one ends up as "Basic (4)" in
    // m_PersonalityNames[0].
    r.Set(0x00E1, Join({{1}, U16(4), Ascii("Basic")}), 1);
    r.Set(0x00E1, Join({{2}, U16(16), Ascii("Extended")}), 2);
    r.Set(0x0200, Join({{0, 0x00, 0x01, 0x00}, U16(0), U16(100), U16(0), U16(80), {0},
                        Ascii("Head")}));
    // The reading is a signed 16-bit value: 0xFFF6 is 65526 unsigned and 65526 - 65536 = -10,
    // which checks that the sign survives.
    r.Set(0x0201, Join({{0}, U16(0xFFF6), U16(0), U16(0), U16(0)}));
    // Five bytes per slot: offset, type and label id. Only slots 0 and 1 are listed, while
    // descriptions follow for slots 0 to 3.
    r.Set(0x0120, Join({U16(0), {0x00}, U16(0x0101), U16(1), {0x01}, U16(0x0101)}));
    r.Set(0x0121, Join({U16(0), Ascii("Pan")}), 0);
    r.Set(0x0121, Join({U16(1), Ascii("Pan fine")}), 1);
    r.Set(0x0121, Join({U16(2), Ascii("Tilt")}), 2);
    r.Set(0x0121, Join({U16(3), Ascii("Dimmer")}), 3);
    r.Set(0x0600, {1});
    r.Set(0x0403, {1});
    // A 32-bit counter sent high word first, so the words 0 and 1234 make 1234 hours.
    r.Set(0x0401, Join({U16(0), U16(1234)}));
    r.Set(0x0400, Join({U16(0), U16(99)}));
}

class RdmRefresh : public Rig
{
protected:
    /// The responder scripted as a root device of that many sub-devices, found and read.
    tsRdmDevice* DiscoverWithSubDevices(Responder& responder, std::uint16_t count)
    {
        Script(responder);
        DeviceInfo info;
        info.subDevices = count;
        // Replaces the DEVICE_INFO that Script has just set, so this must come after it and before
        // the device is discovered.
        responder.Set(0x0060, info.Data());
        tsRdmDevice* root = Discover(responder);
        Run(3000);
        // An ASSERT cannot be used in a function that returns a value, so callers that index the
        // list check its size again themselves.
        EXPECT_EQ(std::size_t{count}, root->GetSubDevices().size());
        return root;
    }
};
} // namespace

// Compares the complete list of requests, so one that is left out, repeated or out of place fails.
// The device that reads the type asks 16 in mode 1 and 19 in mode 2; the second asks 4 and 7.
TEST_F(RdmRefresh, OrderOfFillingAndNonFillingDevicesWithAndWithoutAutomaticLoad)
{
    struct Case
    {
        const char* what;
        int portMode;
        std::vector<std::uint16_t> first;  ///< the filling device
        std::vector<std::uint16_t> second; ///< a device of the same type
    };
    const std::vector<std::uint16_t> head = {0x0060, 0x00C0, 0x0050};
    // What is stored once per type. 0x00E1 appears twice for the two personalities and 0x0121 four
    // times for the four slots.
    const std::vector<std::uint16_t> typeLevel = {0x0081, 0x0080, 0x00E1, 0x00E1, 0x0200,
                                                  0x0120, 0x0121, 0x0121, 0x0121, 0x0121};
    // Values that can differ between two devices of one type, so each device is asked for them
    // itself.
    const std::vector<std::uint16_t> each = {0x0082, 0x0600, 0x0403};
    // Asked only in port mode 2.
    const std::vector<std::uint16_t> automatic = {0x0201, 0x0401, 0x0400};
    const auto join = [](std::initializer_list<std::vector<std::uint16_t>> parts)
    {
        std::vector<std::uint16_t> all;
        for (const auto& p : parts)
        {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    const Case cases[] = {
        {"RDM mode 1", 1, join({head, typeLevel, each}), join({{0x0060}, each})},
        {"RDM mode 2", 2, join({head, typeLevel, each, automatic}),
         join({{0x0060}, each, automatic})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Responder a(UidA);
        Responder b(UidB);
        Script(a);
        Script(b);
        // The mode is set before discovery, so both refreshes run under it from their first
        // request.
        m_Port->Rdm().SetMode(c.portMode);
        tsRdmDevice* first = Discover(a);
        // The first refresh has to finish before the second device is found; otherwise the second
        // would wait for the type instead of finding it complete.
        Run(3000);
        tsRdmDevice* second = Discover(b);
        Run(4000);
        EXPECT_EQ(c.first, a.AskedPids());
        EXPECT_EQ(c.second, b.AskedPids()) << "only its share: the type is read once";
        ASSERT_NE(nullptr, first->GetTypeRecord());
        EXPECT_EQ(first->GetTypeRecord(), second->GetTypeRecord());
        EXPECT_EQ(0, first->Engine().GetRefreshStage());
        EXPECT_EQ(0, second->Engine().GetRefreshStage());
        EXPECT_EQ("Acme", second->GetValueText("GenericManufacturer")) << "copied from the type";
        EXPECT_EQ("Spot 300", second->GetValueText("GenericType"));
        EXPECT_EQ("Stage left", second->GetValueText("GenericLabel"));
        const tsRdmLibDevice& type = *first->GetTypeRecord();
        EXPECT_EQ("Extended (16)", type.m_PersonalityNames[1]);
        EXPECT_EQ("Basic (4)", type.m_PersonalityNames[0]);
        EXPECT_EQ("Head", type.m_Sensors.at(0).description);
        EXPECT_EQ("Tilt", type.m_Slots.at(2).description);
        EXPECT_EQ(0x0101, type.m_Slots.at(1).slotLabelId);
        // Mode 1 does not ask for sensor values or hours, so there is nothing to compare in that
        // round.
        if (c.portMode == 2)
        {
            EXPECT_EQ(-10, first->Engine().GetSensors().GetReading(0));
            EXPECT_EQ(1234, first->m_LampHours);
        }
        // The port and the lists belong to the fixture while the responders are locals of this
        // round, so nothing may carry over. Without clearing the global type list, the next
        // round's first device would find its type already read.
        m_Port->Rdm().Clear();
        DeleteDevices();
        m_Responders.clear();
        gRdmLibDeviceList.Clear();
    }
}

// Runs to just before and just after the limit: 1000 + 30900 = 31900 ms leaves the device Online,
// 1100 ms more makes it Lost.
TEST_F(RdmRefresh, SilentDeviceGoesLostWithOneLogLine)
{
    Responder a(UidA);
    a.SetSilent(true);
    tsRdmDevice* device = Discover(a);
    device->Engine().SetLostCountdown(tsRdmDevice::LostAfterMs);
    EXPECT_EQ(tsRdmDevice::Online, device->GetStatusValue()) << "the dot's state from the start";
    Run(1000);
    EXPECT_EQ(tsRdmDevice::Online, device->GetStatusValue());
    Run(30900);
    EXPECT_EQ(tsRdmDevice::Online, device->Engine().GetState());
    Run(1100);
    EXPECT_EQ(tsRdmDevice::Lost, device->Engine().GetState());
    EXPECT_EQ(tsRdmDevice::Lost, device->GetStatusValue());
    // More time passes after the loss, so a log line repeated on later steps would show up in the
    // list below.
    Run(5000);
    std::vector<wxString> lost;
    for (const wxString& line : m_Log)
    {
        // Only loss messages are collected; other lines in the log do not matter here.
        if (line.StartsWith("Lost RDM Device "))
        {
            lost.push_back(line);
        }
    }
    EXPECT_EQ(std::vector<wxString>{"Lost RDM Device 1234-00000001"}, lost);
}

// One silent and one answering device share the port's queue, so the test also shows that failures
// of the first do not hold up the second.
TEST_F(RdmRefresh, SixthFailedTurnBlackListsAndRemovalForgivesThePort)
{
    Responder a(UidA);
    Responder b(UidB);
    Script(b);
    a.SetSilent(true);
    tsRdmDevice* silent = Discover(a);
    tsRdmDevice* other = Discover(b);
    tsRdmPacketFiFo& fifo = m_Port->Rdm().Queue();
    // Each request: sent, resent twice 200 ms apart, a strike; the device asks again after
    // its own 3 s timeout.
    int turns = 0;
    // The limit of 60 turns of one second keeps the loop from running forever if strikes stop
    // counting. Six strikes at roughly one per 3 s timeout fit well within it.
    for (; turns < 60 && !fifo.IsBlackListed(silent); ++turns)
    {
        // A new request is made only when the last one is finished, so each strike comes from a
        // separate request.
        if (!silent->Engine().HasPendingRequest())
        {
            silent->Engine().SendGetCommand(0x0082);
        }
        Run(1000);
        if (fifo.GetStrikes(silent) == 5)
        {
            EXPECT_EQ(tsRdmDevice::Online, silent->Engine().GetState())
                << "five strikes leave it usable";
        }
    }
    ASSERT_TRUE(fifo.IsBlackListed(silent));
    EXPECT_EQ(6, fifo.GetStrikes(silent));
    // The displayed status is checked one step after the black-listing.
    Step();
    EXPECT_EQ(tsRdmDevice::BadCommunication, silent->GetStatusValue());
    EXPECT_FALSE(m_Port->Rdm().QueueDevice(silent));
    // Struck directly, because the queue no longer accepts the device and no request could fail
    // for it.
    fifo.StrikeDevice(silent);
    EXPECT_EQ(7, fifo.GetStrikes(silent));
    EXPECT_EQ(1u, fifo.GetBlackList().size()) << "a seventh changes nothing";
    EXPECT_EQ(0x0060, b.AskedPids().front()) << "the other device had its turns";

    // Any device of the port leaving gives the black-listed one a fresh start.
    m_Pool.Remove(other, true, true, true);
    EXPECT_EQ(0, fifo.GetStrikes(silent));
    EXPECT_TRUE(m_Port->Rdm().QueueDevice(silent));
}

// Answers are fed straight into the engine, so no responder timing is involved. The pool must then
// hold three devices: the root and its two sub-devices.
TEST_F(RdmRefresh, SubDevicesAreMadeOnceAndLeaveTheirRoot)
{
    Responder a(UidA);
    tsRdmDevice* root = Discover(a);
    // Set before the first DEVICE_INFO, because the sub-devices made from that answer are expected
    // to share it.
    root->SetViaArtNet(true);
    DeviceInfo info;
    info.subDevices = 2;
    for (int i = 0; i < 2; ++i)
    {
        root->Engine().HandleResponse(GetAck(UidA, 0x0060, info.Data()));
    }
    ASSERT_EQ(2u, root->GetSubDevices().size()) << "made once";
    EXPECT_EQ(3u, kbPoolObjectsOf<tsRdmDevice>(&m_Pool).size());
    for (int n = 1; n <= 2; ++n)
    {
        // Sub-device numbers start at 1, list positions at 0.
        tsRdmDevice* sub = root->GetSubDevices()[static_cast<std::size_t>(n - 1)];
        SCOPED_TRACE(n);
        EXPECT_EQ(wxString::Format("1234-00000001 - %d", n), sub->GetUidText());
        EXPECT_EQ(n, sub->Engine().GetExpectedSubDevice());
        // Root and sub-device share the UID number; the displayed text and the expected sub-device
        // number tell them apart.
        EXPECT_EQ(root->GetUidNumber(), sub->GetUidNumber());
        EXPECT_TRUE(sub->IsViaArtNet()) << "reached the way its root is";
        EXPECT_EQ(m_Port.get(), sub->GetPort());
        EXPECT_EQ("yes", sub->GetValueText("GenericIs Sub Device"));
    }
    // A sub-device's type is not its root's, though the keys are the same.
    tsRdmDevice* first = root->GetSubDevices()[0];
    // The last argument makes this an answer from sub-device 1. Its data has the same model as the
    // root's, yet a second type record must appear.
    first->Engine().HandleResponse(GetAck(UidA, 0x0060, DeviceInfo().Data(), 1));
    EXPECT_NE(root->GetTypeRecord(), first->GetTypeRecord());
    EXPECT_EQ(2u, gRdmLibDeviceList.GetCount());

    m_Pool.Remove(first, true, true, true);
    ASSERT_EQ(1u, root->GetSubDevices().size());
    // The remaining sub-device keeps number 2 although it has moved to position 0, so after a
    // removal a number cannot be derived from a position.
    EXPECT_EQ(2, root->GetSubDevices()[0]->Engine().GetExpectedSubDevice());
    // The port goes first: the sub-device must not keep it.
    tsRdmDevice* second = root->GetSubDevices()[0];
    m_Port.reset();
    EXPECT_EQ(nullptr, second->GetPort());
}

// The type record and the device refer to each other, so every change of type must take the device
// out of the old record and enter it once in the new one.
TEST_F(RdmRefresh, ATypeRecordListsEachOfItsDevicesOnceThroughRereadsAndChanges)
{
    Responder a(UidA);
    Responder b(UidB);
    tsRdmDevice* first = Discover(a);
    tsRdmDevice* second = Discover(b);
    const DeviceInfo info;
    DeviceInfo other;
    other.model = 0x0203;
    const auto count = [](const tsRdmLibDevice* type, const tsRdmDevice* device)
    { return std::count(type->m_Devices.begin(), type->m_Devices.end(), device); };
    // The same DEVICE_INFO again, another model, and back: each time the device is listed by
    // the record it holds, once, and by no other.
    const DeviceInfo* answers[] = {&info, &info, &other, &other, &info};
    // The first device goes same, same, other, other, back. The repeats would expose double
    // entries and the changes would expose entries left behind.
    for (const DeviceInfo* answer : answers)
    {
        first->Engine().HandleResponse(GetAck(UidA, 0x0060, answer->Data()));
        // The second device repeats its own type in every round and has to stay in its record
        // while the first one comes and goes.
        second->Engine().HandleResponse(GetAck(UidB, 0x0060, info.Data()));
        SCOPED_TRACE(answer->model);
        const tsRdmLibDevice* held = first->GetTypeRecord();
        ASSERT_NE(nullptr, held);
        EXPECT_EQ(answer->model, held->m_DeviceModelId);
        // Walks through all records, not just the one held, since a leftover entry would be in
        // another record.
        for (const auto& type : gRdmLibDeviceList.GetTypes())
        {
            EXPECT_EQ(type.get() == held ? 1 : 0, count(type.get(), first));
            EXPECT_EQ(type.get() == second->GetTypeRecord() ? 1 : 0, count(type.get(), second));
        }
    }
    const tsRdmLibDevice* shared = second->GetTypeRecord();
    m_Pool.Remove(second, true, true, true);
    // The last round brought the first device back to this record, so it alone remains once the
    // second is removed.
    EXPECT_EQ(std::deque<tsRdmDevice*>{first}, shared->m_Devices) << "a device gone leaves it";
}

// The count is a 16-bit field and may claim 65535, but sub-device numbers end at 512. The last one
// made has exactly that number, so the cap loses none below it.
TEST_F(RdmRefresh, ACountPastTheLastSubDeviceNumberMakesNoMoreThan512)
{
    Responder a(UidA);
    tsRdmDevice* root = Discover(a);
    DeviceInfo info;
    info.subDevices = 0xFFFF;
    root->Engine().HandleResponse(GetAck(UidA, 0x0060, info.Data()));
    ASSERT_EQ(512u, root->GetSubDevices().size());
    EXPECT_EQ(512, root->GetSubDevices().back()->Engine().GetExpectedSubDevice());
}

TEST_F(RdmRefresh, DelayEntryHoldsTheQueueAndAnUnansweredRequestTimesOut)
{
    Responder a(UidA);
    Script(a);
    tsRdmDevice* device = Discover(a);
    // Lets the first refresh finish, so that only the request made below can appear in the cleared
    // list.
    Run(3000);
    a.ClearAsked();
    device->Engine().QueueDelay(5000);
    device->Engine().SendGetCommand(0x0082);
    // 4950 ms is one 50 ms step short of the delay; the 150 ms that follow bring the total to 5100
    // and let the request out.
    Run(4950);
    EXPECT_TRUE(a.GetAsked().empty()) << "held by the delay";
    Run(150);
    EXPECT_EQ(std::vector<std::uint16_t>{0x0082}, a.AskedPids());

    // Taken but never answered: the device gives it up after its answer timeout.
    a.SetSilent(true);
    device->Engine().SendGetCommand(0x0082);
    Step();
    ASSERT_EQ(2, device->Engine().GetRequestState());
    int waited = 0;
    // The second condition ends the loop if the timeout never comes; the checks below then fail.
    while (device->Engine().GetRequestState() == 2 && waited < 5000)
    {
        Step();
        waited += 50;
    }
    EXPECT_GE(waited, 3000);
    // Time is counted in steps of 50 ms, so the 3000 ms timeout may be noticed one step late.
    EXPECT_LE(waited, 3050);
}

// Refuses one parameter per round on both devices, so neither can supply what the other could not
// read. Every refresh must come back to stage 0.
TEST_F(RdmRefresh, ARefusedGetAtAnyStageEndsWithEveryValueReadOrTheDeviceFlagged)
{
    std::map<const tsRdmDevice*, int> found;
    // The hook is global and counts into a local map, so it is taken out again at the end of the
    // test.
    tsRdmDeviceHooks::Get().deviceFound = [&](tsRdmDevice& d) { ++found[&d]; };
    struct Case
    {
        const char* what;
        std::uint16_t refused;
        bool flagged;      ///< the devices cannot be read and say so
        const char* label; ///< what the second device, of the same type, shows
        const char* version;
    };
    // Refusing the version leaves only the version empty. Refusing the parameter list costs the
    // label too, because the device then does not know that it can ask for it. In the first row
    // label and version are not compared.
    const Case cases[] = {
        {"DEVICE_INFO, stage 2", 0x0060, true, "", ""},
        {"SOFTWARE_VERSION_LABEL, stage 4", 0x00C0, false, "Stage left", ""},
        {"SUPPORTED_PARAMETERS, stage 4", 0x0050, false, "N/A", "1.0"},
        {"DEVICE_LABEL, stage 5", 0x0082, false, "N/A", "1.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        found.clear();
        m_Log.clear();
        Responder a(UidA);
        Responder b(UidB);
        Script(a);
        Script(b);
        a.Refuse(c.refused);
        b.Refuse(c.refused);
        // Both at once: the second waits for the first to read their type (stage 6).
        tsRdmDevice* first = Discover(a);
        // Found without running in between, so both refreshes overlap.
        tsRdmDevice* second = Discover(b);
        Run(5000);
        for (tsRdmDevice* d : {first, second})
        {
            // Stage 0 means that no refresh is under way; a device still waiting for a refused
            // value or for the other's type would show another stage.
            EXPECT_EQ(0, d->Engine().GetRefreshStage()) << d->GetUidText();
            if (c.flagged)
            {
                EXPECT_EQ(tsRdmDevice::BadCommunication, d->Engine().GetState());
                EXPECT_EQ(tsRdmDevice::BadCommunication, d->GetStatusValue());
                EXPECT_EQ(0, found[d]) << "nothing read";
            }
            else
            {
                EXPECT_EQ(tsRdmDevice::Online, d->Engine().GetState());
                EXPECT_EQ(1, found[d]) << "the refresh ends once";
                EXPECT_EQ(c.label, d->GetValueText("GenericLabel"));
            }
        }
        if (c.flagged)
        {
            // The whole log is compared, so each device reports exactly once and nothing else is
            // written.
            EXPECT_EQ((std::vector<wxString>{
                          "RDM Device 1234-00000001 gives no DEVICE_INFO, its properties are not "
                          "read",
                          "RDM Device 1234-00000002 gives no DEVICE_INFO, its properties are not "
                          "read"}),
                      m_Log);
        }
        else
        {
            EXPECT_EQ(c.version, second->GetValueText("GenericVersion"));
            // Three more seconds without a new request show that a refused value does not start
            // the refresh over.
            const std::size_t asked = a.AskedPids().size();
            Run(3000);
            EXPECT_EQ(asked, a.AskedPids().size()) << "nothing asked twice";
        }
        m_Port->Rdm().Clear();
        DeleteDevices();
        m_Responders.clear();
        gRdmLibDeviceList.Clear();
    }
    tsRdmDeviceHooks::Get().deviceFound = nullptr;
}

TEST_F(RdmRefresh, ARefusalWhileWaitingForTheTypeLeavesTheWaitAsItIs)
{
    Responder a(UidA);
    Responder b(UidB);
    Script(a);
    Script(b);
    Discover(a);
    tsRdmDevice* second = Discover(b);
    // Steps only until the second device waits for the type, at most 3000 / 50 = 60 steps, so the
    // refusal arrives during the wait.
    for (int t = 0; t < 3000 && second->Engine().GetRefreshStage() != 6; t += 50)
    {
        Step();
    }
    ASSERT_EQ(6, second->Engine().GetRefreshStage());
    // A GET of its own refused meanwhile (the user's, a queued message).
    second->Engine().HandleResponse(
        Answer(UidB, 0, tsRdm::GetCommandResponse, 0x0030, tsRdm::NackReason, U16(0x0000)));
    EXPECT_EQ(6, second->Engine().GetRefreshStage());
    // Now the first device finishes the type, the second leaves its wait, reads its own label and
    // takes the manufacturer from the record.
    Run(4000);
    EXPECT_EQ(0, second->Engine().GetRefreshStage());
    EXPECT_EQ("Stage left", second->GetValueText("GenericLabel"));
    EXPECT_EQ("Acme", second->GetValueText("GenericManufacturer"));
}

// The first DEVICE_INFO request falls into the silent second. The 6 s that follow cover the 3 s
// answer timeout, the repeated request and the rest of the refresh.
TEST_F(RdmRefresh, AnUnansweredDeviceInfoIsAskedAgain)
{
    Responder a(UidA);
    Script(a);
    a.SetSilent(true);
    tsRdmDevice* device = Discover(a);
    Run(1000);
    a.SetSilent(false);
    Run(6000);
    EXPECT_EQ(0, device->Engine().GetRefreshStage()) << "not left waiting for the lost answer";
    EXPECT_EQ("Stage left", device->GetValueText("GenericLabel"));
}

// Only the first device receives the acknowledgement, yet both have to start a new refresh.
TEST_F(RdmRefresh, AnAcknowledgedLockStateReadsEveryDeviceAgain)
{
    Responder a(UidA);
    Responder b(UidB);
    Script(a);
    Script(b);
    tsRdmDevice* first = Discover(a);
    tsRdmDevice* second = Discover(b);
    Run(5000);
    ASSERT_EQ(0, first->Engine().GetRefreshStage());
    ASSERT_EQ(0, second->Engine().GetRefreshStage());
    // Clears the requests of the first refresh, so the first entry and the counts below belong to
    // the new one.
    a.ClearAsked();
    b.ClearAsked();
    first->Engine().HandleResponse(
        Answer(UidA, 0, tsRdm::SetCommandResponse, 0x0641, tsRdm::Ack, {}));
    Run(3000);
    for (Responder* r : {&a, &b})
    {
        const std::vector<std::uint16_t> asked = r->AskedPids();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(0x0060, asked.front()) << "the refresh starts again";
        // Exactly one request for the label means that each device was refreshed once, not several
        // times over.
        EXPECT_EQ(1, std::count(asked.begin(), asked.end(), 0x0082));
    }
    EXPECT_EQ(0, first->Engine().GetRefreshStage());
    EXPECT_EQ(0, second->Engine().GetRefreshStage());
}

// Sub-devices have no sighting of their own to renew their countdown, so their state has to follow
// the root's.
TEST_F(RdmRefresh, SubDevicesStayAsLongAsTheirRootAnswers)
{
    Responder a(UidA);
    tsRdmDevice* root = DiscoverWithSubDevices(a, 2);
    ASSERT_EQ(2u, root->GetSubDevices().size());
    tsRdmDevice* sub = root->GetSubDevices()[0];
    // The root is found again and again (its table of devices), its sub-devices never.
    for (int t = 0; t < 70000; t += 5000)
    {
        root->Engine().SetLostCountdown(tsRdmDevice::LostAfterMs);
        Run(5000);
    }
    EXPECT_EQ(tsRdmDevice::Online, sub->Engine().GetState());
    // The root goes: so do they, and they come back with it.
    a.SetSilent(true);
    Run(34000);
    EXPECT_EQ(tsRdmDevice::Lost, root->Engine().GetState());
    EXPECT_EQ(tsRdmDevice::Lost, sub->Engine().GetState());
    a.SetSilent(false);
    // Setting the countdown stands for the root being found again; its sub-devices must return
    // without being touched themselves.
    root->Engine().SetLostCountdown(tsRdmDevice::LostAfterMs);
    Run(1100);
    EXPECT_EQ(tsRdmDevice::Online, root->Engine().GetState());
    EXPECT_EQ(tsRdmDevice::Online, sub->Engine().GetState());
    EXPECT_EQ(tsRdmDevice::Online, sub->GetStatusValue());
}

// A sub-device can go while its root stays Online. The three rows differ in how this is noticed,
// and therefore in how long it may take.
TEST_F(RdmRefresh, SubDevicesTheRootNoLongerHasGoLostAndComeBackWhenItHasThemAgain)
{
    struct Case
    {
        const char* what;
        std::uint16_t countNow;      ///< DEVICE_INFO's sub-device count after the change
        std::uint16_t refusalReason; ///< 0xFFFF: sub-devices 3 and 4 answer as before
        int within;                  ///< ms in which 3 and 4 are Lost
    };
    // The lower count is seen at the next periodic check. An out-of-range refusal settles it at
    // once, within 2 s. Any other refusal only fails to prove that the sub-device is there, so the
    // full lost time has to pass.
    const Case cases[] = {
        {"the root counts two", 2, 0xFFFF, tsRdmDevice::SubDeviceCheckMs + 2000},
        {"3 and 4 out of range", 4, 0x0009, 2000},
        {"3 and 4 refuse every GET", 4, 0x0000, tsRdmDevice::LostAfterMs + 2000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Responder a(UidA);
        tsRdmDevice* root = DiscoverWithSubDevices(a, 4);
        ASSERT_EQ(4u, root->GetSubDevices().size());
        // A copy of the list, so the four pointers keep their positions whatever happens to the
        // root's own list.
        const std::vector<tsRdmDevice*> subs = root->GetSubDevices();
        // The root stays listed; its sub-devices are asked now and then (a label here).
        const auto runListed = [&](int ms)
        {
            // Works in slices of one second. The root is renewed in each of them and the
            // sub-devices are asked in every fifth, starting with the first, so refusals arrive
            // early.
            for (int t = 0; t < ms; t += 1000)
            {
                root->Engine().SetLostCountdown(tsRdmDevice::LostAfterMs);
                if (t % 5000 == 0)
                {
                    for (tsRdmDevice* sub : subs)
                    {
                        sub->Engine().SendGetCommand(0x0082);
                    }
                }
                Run(1000);
            }
        };

        DeviceInfo info;
        info.subDevices = c.countNow;
        a.Set(0x0060, info.Data());
        if (c.refusalReason != 0xFFFF)
        {
            a.RefuseSubDevicesFrom(3, c.refusalReason);
        }
        runListed(c.within);
        for (std::size_t i = 0; i < subs.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Positions 0 and 1 are sub-devices 1 and 2, which stay; positions 2 and 3 are 3 and
            // 4, which go.
            const int state = i < 2 ? tsRdmDevice::Online : tsRdmDevice::Lost;
            EXPECT_EQ(state, subs[i]->Engine().GetState());
            EXPECT_EQ(state, subs[i]->GetStatusValue());
            // However the loss was noticed, the sub-device must also be marked as disowned, not
            // merely Lost.
            EXPECT_EQ(i >= 2, subs[i]->Engine().IsDisowned());
        }
        EXPECT_EQ(tsRdmDevice::Online, root->Engine().GetState());

        // Back as they were: the next count and answers bring 3 and 4 back.
        info.subDevices = 4;
        a.Set(0x0060, info.Data());
        // No sub-device here has a number as high as 0xFFFF, so this ends the refusals.
        a.RefuseSubDevicesFrom(0xFFFF, 0);
        // One full check period plus 2 s, enough for the root's count to be read again and the
        // sub-devices to be taken back.
        runListed(tsRdmDevice::SubDeviceCheckMs + 2000);
        for (tsRdmDevice* sub : subs)
        {
            EXPECT_EQ(tsRdmDevice::Online, sub->Engine().GetState());
            EXPECT_FALSE(sub->Engine().IsDisowned());
        }
        m_Port->Rdm().Clear();
        DeleteDevices();
        m_Responders.clear();
        gRdmLibDeviceList.Clear();
    }
}

} // namespace objects_rdm_refresh_test
