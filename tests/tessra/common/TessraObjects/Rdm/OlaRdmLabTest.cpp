// RDM devices reading responders nobody here wrote: OLA's dummy responders behind olad's
// Art-Net input port on another lab host. The test carries the devices' requests as ArtRdm
// (what a transport does) and hands the answers back; what the devices then hold must be
// what ola_rdm_get reads from the same responders.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Dialog/kbMessageDialog.h"
#include "RdmResponder.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"
#include "TessraObjects/Rdm/tsRdmTables.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ola_rdm_lab_test
{

using testing_support::Lab;

namespace
{
// Used for both ends: the carrier binds it as its own port and sends to it, so what olad sends to
// the Art-Net port arrives on the same socket.
constexpr int ArtNetPort = 6454;

/// A UDP socket on lab host 2's ArtNet port that carries requests to olad and back.
class ArtRdmCarrier
{
public:
    // m_Fd stays -1 until Open has run, so a fixture that was skipped early in SetUp closes
    // nothing.
    ~ArtRdmCarrier()
    {
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
        }
    }
    // SetUp runs this inside Lab::RunInHost(2, ...), while Ask is called later without that
    // wrapper: the socket created here is what ties the later traffic to host 2. When a step after
    // socket() fails, the destructor still closes the descriptor.
    bool Open()
    {
        m_Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(ArtNetPort);
        local.sin_addr.s_addr = htonl(Lab::Address(2));
        // One second for a single recv. Without it Ask would block for good on a request that
        // nobody answers.
        timeval timeout{1, 0};
        return m_Fd >= 0 &&
               ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
               ::bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    /// Sends the request to olad's port address 1; the RDM answer (from its sub-START code
    /// on), or none when nothing came.
    std::optional<rdm_test::Bytes> Ask(const tsRdmRequest& request)
    {
        // ArtRdm carries the message without the START code, with the frame's checksum.
        const std::vector<std::uint8_t> frame = FrameRdmRequest(request);
        // The header comes to 7 + 6 + 10 + 1 = 24 bytes, and the RDM message follows at offset 24.
        // Ask cuts the answer at that same offset.
        rdm_test::Bytes packet = rdm_test::Ascii("Art-Net");
        // The first zero ends the "Art-Net" ID. The opcode 0x8300 follows with its low byte first,
        // which is why the answer is recognised by 0x00 at index 8 and 0x83 at index 9; 14 is the
        // protocol version.
        packet.insert(packet.end(), {0x00, 0x00, 0x83, 0x00, 14, 0x01});
        packet.resize(packet.size() + 10, 0);
        packet.push_back(1); // the universe olad patched to its input port
        packet.insert(packet.end(), frame.begin() + 1, frame.end());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ArtNetPort);
        to.sin_addr.s_addr = htonl(Lab::Address(1));
        ::sendto(m_Fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
        // Large enough for an ArtRdm answer: an RDM message counts its length in one byte, so
        // header and message stay below 300 bytes.
        std::uint8_t buffer[1024];
        // Other Art-Net packets can arrive on this port as well. They are skipped, and the timeout
        // starts anew with the next recv.
        for (;;)
        {
            const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
            // A timeout and a socket error both end here; the caller sees no difference between
            // them.
            if (n <= 0)
            {
                return std::nullopt;
            }
            // The size is tested first, so the opcode bytes are known to have been received and
            // the returned answer has at least one byte. The first ArtRdm packet counts as the
            // answer, so no second request may be under way; Carry sends them one after another.
            if (n > 24 && buffer[8] == 0x00 && buffer[9] == 0x83)
            {
                return rdm_test::Bytes(buffer + 24, buffer + n);
            }
        }
    }

private:
    int m_Fd = -1;
};

/// The "Key: value" lines of an ola_rdm_get answer.
std::map<std::string, std::string> Fields(const std::string& text)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        // The split is at the first ": ", so a value may contain another one. "DMX Footprint: 5"
        // gives the key "DMX Footprint" and the value "5"; a line without the separator is
        // dropped, and a repeated key keeps its last value.
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
        {
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return fields;
}

// Reads the same responders along two paths. Host 1 runs olad with its dummy device and an Art-Net
// input on universe 1; Read drives a tsRdmDevice whose requests go out through the carrier on host
// 2, and OlaGet asks olad's own tool on host 1. The tests compare the two results.
class OlaRdmLab : public rdm_test::Rig
{
protected:
    void SetUp() override
    {
        Rig::SetUp();
        if (!m_Lab.Available())
        {
            // A skip or a fatal failure in SetUp keeps gtest from running the test body, so the
            // tests can rely on a patched olad and an open carrier.
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        if (!Lab::HasProgram("olad") || !Lab::HasProgram("ola_rdm_get"))
        {
            GTEST_SKIP() << "OLA is not installed";
        }
        ::chmod(m_Dir.Path().c_str(), 0777);
        testing_support::OlaPeer ola;
        ola.dummy = true;
        ola.dummyMovingLights = m_MovingLights;
        m_Lab.Spawn(1, ola.Script(m_Dir.Path()));
        // The patch commands below talk to a running olad, so this wait has to come before them.
        // On failure olad's logs go into the message.
        ASSERT_TRUE(ola.AwaitServing(m_Lab, 1)) << testing_support::OlaPeer::Logs(m_Dir.Path());
        // Device 1 is the dummy device, 2 the Art-Net one; both on universe 1.
        m_Lab.Exec(1, "ola_patch -d 1 -p 0 -u 1; ola_patch -d 2 -p 0 -i -u 1");
        // The exit status of the patch commands is not looked at; this check decides whether the
        // universe is there.
        ASSERT_EQ(0, m_Lab.Exec(1, testing_support::OlaPeer::PatchedCheck(2, 1)))
            << testing_support::OlaPeer::Logs(m_Dir.Path());
        // The inner ASSERT_TRUE leaves just the lambda, but its failure is recorded as fatal and
        // the test body does not start.
        ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(m_Carrier.Open()); }));
    }

    // Runs the tool on host 1 and returns what it printed. Error output is merged in, so a failed
    // query appears as text in the comparison that then fails. The file is overwritten by the next
    // call, which is why it is read back at once.
    std::string OlaGet(const std::string& uid, const std::string& what)
    {
        const std::string out = m_Dir.Path() + "/get.txt";
        m_Lab.Exec(1, "ola_rdm_get -u 1 --uid " + uid + " " + what + " >" + out + " 2>&1");
        return testing_support::ReadFileText(out);
    }

    /// A device of the responder, its requests carried until its refresh is done.
    tsRdmDevice* Read(const tsRdmUid& uid)
    {
        auto* device = new tsRdmDevice();
        device->SetUid(uid);
        m_Pool.Add(device, false);
        // Carry gives up without reporting it, so a caller that needs a complete read has to check
        // the refresh stage itself.
        Carry(*device);
        return device;
    }

    /// Carries the device's requests until its refresh is done and nothing is pending.
    void Carry(tsRdmDevice& device)
    {
        // At most 400 ticks of 50 ms, which is 20 s of the device's time. Real time depends on how
        // fast the answers come, with up to a second lost for a request without one.
        for (int tick = 0; tick < 400; ++tick)
        {
            device.OnTick(50);
            // Handling an answer can queue further requests; this loop picks them up within the
            // same tick.
            while (std::optional<tsRdmRequest> request = device.Engine().PopNextRequest())
            {
                // Without an answer the device is told nothing; what happens next is left to its
                // own ticks.
                if (std::optional<rdm_test::Bytes> answer = m_Carrier.Ask(*request))
                {
                    device.Engine().HandleResponse(*answer);
                }
            }
            // Stage 0 alone does not prove that the work is done, since a device carried a second
            // time may already stand there. The first 42 ticks (0 to 41), 2100 ms of device time,
            // therefore run in any case.
            if (tick > 40 && device.Engine().GetRefreshStage() == 0 &&
                !device.Engine().HasPendingRequest())
            {
                break;
            }
        }
    }

    /// Set before SetUp: how many moving lights olad's dummy device has (0: its own count).
    int m_MovingLights = 0;
    // Members are destroyed in reverse order, so the carrier's socket is closed before the lab
    // with its hosts goes away.
    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
    ArtRdmCarrier m_Carrier;
};

// ola_rdm_get prints slot names in lower case, so the names from our table are lowered before they
// are compared.
std::string Lower(wxString text)
{
    return text.Lower().ToStdString();
}
} // namespace

// Three responders are used because they offer different parameters. The parts on personalities
// and slots run only where the type record lists the parameter, and the sensor part only for the
// sensors the record holds.
TEST_F(OlaRdmLab, DummyRespondersLandAsOlaReadsThem)
{
    // The same UID twice: as the text the OLA tools take and as the six bytes a device takes. The
    // two must agree, or different responders would be compared.
    struct Responder
    {
        const char* uid;
        tsRdmUid bytes;
    };
    const Responder responders[] = {
        {"7a70:ffffff00", {0x7A, 0x70, 0xFF, 0xFF, 0xFF, 0x00}}, // personalities, slots, sensors
        {"7a70:ffffff02", {0x7A, 0x70, 0xFF, 0xFF, 0xFF, 0x02}}, // the moving light
        {"7a70:ffffff04", {0x7A, 0x70, 0xFF, 0xFF, 0xFF, 0x04}}, // the sensor device
    };
    for (const Responder& r : responders)
    {
        SCOPED_TRACE(r.uid);
        tsRdmDevice* device = Read(r.bytes);
        // Carry may have run out of ticks; comparing a half-read device would only give misleading
        // failures further down.
        ASSERT_EQ(0, device->Engine().GetRefreshStage()) << "the refresh ended";
        const tsRdmLibDevice* type = device->GetTypeRecord();
        ASSERT_NE(nullptr, type);

        // A field missing from OLA's answer reads as an empty string through operator[], so the
        // comparison fails instead of passing unnoticed.
        auto info = Fields(OlaGet(r.uid, "device_info"));
        EXPECT_EQ(info["Device Model"], std::to_string(device->m_DeviceModelId));
        EXPECT_EQ(info["DMX Footprint"], std::to_string(device->m_Footprint));
        EXPECT_EQ(info["Current Personality"], std::to_string(device->m_CurrentPersonality));
        EXPECT_EQ(info["Personality Count"], std::to_string(device->m_PersonalityCount));
        EXPECT_EQ(info["Sensor Count"], std::to_string(device->m_SensorCount));
        // A device without a footprint has no address (E1.20: 0xFFFF); it shows 0.
        EXPECT_EQ(device->m_Footprint == 0 ? "65535" : device->GetValueText("InfoAddress"),
                  info["DMX Start Address"]);

        // Keeps the first line of an answer. Without a line break find gives npos and substr
        // returns the whole text.
        const auto line = [&](const char* what)
        {
            std::string text = OlaGet(r.uid, what);
            return text.substr(0, text.find('\n'));
        };
        EXPECT_EQ(line("manufacturer_label"), device->GetValueText("GenericManufacturer"));
        EXPECT_EQ(line("device_model_description"), device->GetValueText("GenericType"));
        EXPECT_EQ(line("device_label"), device->GetValueText("GenericLabel"));

        // Personalities are numbered from 1 while the names are stored from index 0, hence p - 1
        // below.
        for (int p = 1; type->IsSupported(0x00E1) && p <= device->m_PersonalityCount; ++p)
        {
            auto personality =
                Fields(OlaGet(r.uid, "dmx_personality_description " + std::to_string(p)));
            // The stored name carries the slot count in brackets, so name and footprint are
            // checked together: "Extended" with 16 slots is held as "Extended (16)".
            EXPECT_EQ(personality["Name"] + " (" + personality["Slots Required"] + ")",
                      type->m_PersonalityNames[static_cast<std::size_t>(p - 1)].ToStdString());
        }
        for (const tsRdmSensor& sensor : type->m_Sensors)
        {
            auto definition =
                Fields(OlaGet(r.uid, "sensor_definition " + std::to_string(sensor.number)));
            EXPECT_EQ(definition["Name"], sensor.description.ToStdString());
            EXPECT_EQ(definition["Range Min"], std::to_string(sensor.rangeMinimum));
            EXPECT_EQ(definition["Normal Min"], std::to_string(sensor.normalMinimum));
        }
        if (type->IsSupported(0x0120))
        {
            // "Slot offset 0: Primary, intensity" / "Secondary, fine control for slot 0"
            std::istringstream slots(OlaGet(r.uid, "slot_info"));
            std::string text;
            std::size_t count = 0;
            while (std::getline(slots, text))
            {
                // rfind with position 0 is a test for the start of the line; headings and blank
                // lines are passed over.
                if (text.rfind("Slot offset ", 0) != 0)
                {
                    continue;
                }
                // Slots are paired by order, the n-th printed line with the n-th stored slot. This
                // has to be an ASSERT, because the next line would otherwise index past the end.
                ASSERT_LT(count, type->m_Slots.size());
                const tsRdmSlot& slot = type->m_Slots[count++];
                const std::string kind = text.substr(text.find(": ") + 2);
                if (kind.rfind("Primary, ", 0) == 0)
                {
                    EXPECT_EQ(0, slot.slotType);
                    // OLA words a few slot IDs its own way; the others read as ours.
                    const std::map<std::string, std::uint16_t> olaWords = {
                        {"gobo wheel", 0x0302}, {"fixture speed", 0x0503}, {"undefined", 0xFFFF}};
                    // 9 is the length of "Primary, ", so "Primary, intensity" leaves "intensity".
                    const std::string name = kind.substr(9);
                    if (olaWords.count(name) != 0)
                    {
                        EXPECT_EQ(olaWords.at(name), slot.slotLabelId) << name;
                    }
                    else
                    {
                        EXPECT_EQ(name, Lower(GetRdmSlotIdName(slot.slotLabelId)));
                    }
                }
                else
                {
                    // For secondary slots only the kind is compared: any type but 0 will do, and
                    // the slot they belong to is not looked at.
                    EXPECT_NE(0, slot.slotType) << kind;
                }
            }
            // Catches slots the device holds beyond those OLA lists; the ASSERT_LT in the loop
            // catches the opposite.
            EXPECT_EQ(type->m_Slots.size(), count);
        }
    }
}

namespace
{
// Adds a second moving light, so that a profile has a source and a target of one type, and puts
// the global profile path back afterwards.
class OlaRdmProfileLab : public OlaRdmLab
{
protected:
    // Has to happen in the constructor: SetUp passes the number on when it starts olad.
    OlaRdmProfileLab() { m_MovingLights = 2; }
    // gtest runs this after a failed or skipped test too, so the changed path cannot leak into
    // later tests.
    void TearDown() override
    {
        gSettings.RdmFixtureProfilesLocation = m_SavedProfiles;
        OlaRdmLab::TearDown();
    }
    std::string FirstLine(const std::string& uid, const std::string& what)
    {
        const std::string text = OlaGet(uid, what);
        return text.substr(0, text.find('\n'));
    }
    wxString m_SavedProfiles = gSettings.RdmFixtureProfilesLocation;
};

// Expects four hex digits, one separator and eight hex digits. "7a70:ffffff02" becomes
// 0x7a70ffffff02; i = 0 shifts it by 40 bits and yields 0x7a, i = 5 shifts by nothing and yields
// 0x02.
tsRdmUid UidOf(const std::string& text)
{
    // "7a70:ffffff02"
    tsRdmUid uid{};
    const unsigned long long value = std::stoull(text.substr(0, 4), nullptr, 16) << 32 |
                                     std::stoull(text.substr(5), nullptr, 16);
    for (int i = 0; i < 6; ++i)
    {
        uid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (5 - i)));
    }
    return uid;
}
} // namespace

TEST_F(OlaRdmProfileLab, AProfileStoredFromOneResponderIsWhatAnotherThenHolds)
{
    std::string why;
    // The profile handler asks its question in a dialog, which needs a working GUI.
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    std::vector<std::string> lights;
    const std::string list = m_Dir.Path() + "/uids.txt";
    ASSERT_EQ(0, m_Lab.Exec(1, "ola_rdm_discover -u 1 >" + list + " 2>&1"));
    std::istringstream found(testing_support::ReadFileText(list));
    for (std::string uid; std::getline(found, uid);)
    {
        // A UID line has 4 + 1 + 8 = 13 characters. Error output shares the file, and this drops
        // such lines before they are used as a UID.
        if (uid.size() == 13 && FirstLine(uid, "device_model_description").find("Moving Light") !=
                                    std::string::npos)
        {
            lights.push_back(uid);
        }
    }
    ASSERT_EQ(2u, lights.size()) << "two dummy moving lights";
    const std::string& a = lights[0];
    const std::string& b = lights[1];
    // Changed through OLA before the devices read, so the source picks up address 100 and the
    // inverted pan by itself.
    ASSERT_EQ(0, m_Lab.Exec(1, "ola_rdm_set -u 1 --uid " + a + " dmx_start_address 100 && "
                              "ola_rdm_set -u 1 --uid " + a + " pan_invert 1"));
    // If both lights were equal from the start, a profile that wrote nothing would pass the pan
    // comparison at the end.
    ASSERT_NE(FirstLine(a, "pan_invert"), FirstLine(b, "pan_invert")) << "they differ at first";

    tsRdmDevice* source = Read(UidOf(a));
    tsRdmDevice* target = Read(UidOf(b));
    ASSERT_NE(nullptr, source->GetTypeRecord());
    ASSERT_EQ(source->GetTypeRecord(), target->GetTypeRecord()) << "one type";
    // The label 0x0082 is always part of the profile. The others are added if the source answered
    // them: start address, pan invert, tilt invert, pan/tilt swap, display invert and display
    // level.
    std::vector<std::uint32_t> pids{0x0082};
    for (std::uint16_t pid : {0x00F0, 0x0600, 0x0601, 0x0602, 0x0500, 0x0501})
    {
        if (source->IsProfileSettingAnswered(pid))
        {
            pids.push_back(pid);
        }
    }
    ASSERT_GE(pids.size(), 3u) << "label, address and pan invert at least";

    // Must be set before the file is written, so that the test works on a file in its temporary
    // directory and not on the configured one.
    gSettings.RdmFixtureProfilesLocation = m_Dir.File("rig.tpf");
    ASSERT_TRUE(tsRdmProfileHandler::WriteProfileFile());
    tsRdmProfileHandler handler(nullptr);
    // The description given here is also what the target's device label is expected to read
    // afterwards.
    ASSERT_TRUE(handler.StoreDeviceProfile(*source, pids, "Stored by test", false));
    handler.ApplyToDevices({target});
    ASSERT_NE(nullptr, handler.GetQuestion()) << "the address waits for a Yes";
    testing_support::ClickButton(handler.GetQuestion(), wxID_YES);
    // The click is handled by the event loop; the question turning null shows that the handler has
    // taken the Yes.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return handler.GetQuestion() == nullptr; }, 2000));
    // The resulting SETs wait in the target's engine until they are carried to the responder.
    Carry(*target);

    // Read back through OLA rather than from the target device, so it shows that the responder
    // itself has changed.
    EXPECT_EQ("Stored by test", FirstLine(b, "device_label"));
    for (const char* what : {"dmx_start_address", "pan_invert", "tilt_invert", "pan_tilt_swap",
                             "display_invert", "display_level"})
    {
        EXPECT_EQ(FirstLine(a, what), FirstLine(b, what)) << what;
    }
}

} // namespace objects_ola_rdm_lab_test
