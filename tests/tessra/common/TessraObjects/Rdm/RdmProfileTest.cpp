// RDM fixture profiles: where a profile lands in the file, which profile a device gets, and
// what an apply sends, with the start address and personality held behind one question.
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include "Dialog/kbMessageDialog.h"
#include "RdmResponder.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_profile_test
{

namespace
{
using namespace rdm_test;

// Tests run against a profile file in a temporary folder and devices that exist only here. The
// handler needs a parent window for its question, so the base class supplies m_Frame and skips the
// test when there is no display.
class RdmProfile : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip inside the base SetUp returns from that function only, so it has to be checked
        // here before anything else is prepared.
        if (IsSkipped())
        {
            return;
        }
        gRdmLibDeviceList.Clear();
        m_SavedPath = gSettings.RdmFixtureProfilesLocation;
        // The handler finds its file through this setting, so redirecting it keeps the tests away
        // from the user's own profiles. TearDown puts the saved path back.
        gSettings.RdmFixtureProfilesLocation = m_Dir.File("profiles.tpf");
        ASSERT_TRUE(tsRdmProfileHandler::WriteProfileFile());
    }
    void TearDown() override
    {
        // The devices go first, since they refer to type records in the list that is cleared next.
        m_Devices.clear();
        gRdmLibDeviceList.Clear();
        gSettings.RdmFixtureProfilesLocation = m_SavedPath;
        WxFrameTest::TearDown();
    }

    /// A device that has read its DEVICE_INFO; its queue is empty.
    tsRdmDevice& Device(std::uint16_t model, std::uint32_t version, std::uint16_t address = 1,
                        std::uint16_t manufacturer = 0x7A70)
    {
        // Counting up from 1 gives each device its own UID, while the manufacturer is split into
        // the first two bytes, 0x7A70 into 0x7A and 0x70.
        const auto n = static_cast<std::uint8_t>(m_Devices.size() + 1);
        const tsRdmUid uid{static_cast<std::uint8_t>(manufacturer >> 8),
                           static_cast<std::uint8_t>(manufacturer),
                           0,
                           0,
                           0,
                           n};
        auto device = std::make_unique<tsRdmDevice>();
        device->SetUid(uid);
        DeviceInfo info;
        info.model = model;
        info.software = version;
        info.address = address;
        device->Engine().HandleResponse(GetAck(uid, 0x0060, info.Data()));
        // DEVICE_INFO carries numbers only, so the readable names are filled in by hand. They
        // return in the file as the Name attributes and in messages as "Maker - Model 0999 - v2".
        tsRdmLibDevice* type = device->GetTypeRecord();
        type->m_ManufacturerLabel = "Maker";
        type->m_ModelDescription = wxString::Format("Model %04X", model);
        type->m_SoftwareVersionLabel = wxString::Format("v%u", version);
        Drain(*device);
        m_Devices.push_back(std::move(device));
        // The reference stays valid when more devices are added: the vector may move its
        // unique_ptrs, but not the devices they own.
        return *m_Devices.back();
    }
    static void Drain(tsRdmDevice& device)
    {
        while (device.Engine().PopNextRequest())
        {
        }
    }
    /// PID and data of every queued request, oldest first.
    static std::vector<std::pair<std::uint16_t, Bytes>> Sets(tsRdmDevice& device)
    {
        std::vector<std::pair<std::uint16_t, Bytes>> sets;
        for (const tsRdmRequest& r : device.Engine().GetQueuedRequests())
        {
            // Reading a value back and refreshing queue GET requests as well. These are left out,
            // so the result shows what an apply changes on the device.
            if (r[tsRdm::OffsetCommandClass] == tsRdm::SetCommand)
            {
                sets.emplace_back(
                    RdmU16(r, tsRdm::OffsetPid),
                    Bytes(r.begin() + tsRdm::OffsetData,
                          r.begin() + tsRdm::OffsetData + r[tsRdm::OffsetDataLength]));
            }
        }
        return sets;
    }
    /// The "Version" of each DeviceType under the first manufacturer, in file order.
    std::vector<wxString> Versions()
    {
        wxXmlDocument document;
        EXPECT_TRUE(
            tsRdmProfileHandler::ReadProfileFile(document, gSettings.RdmFixtureProfilesLocation));
        std::vector<wxString> versions;
        // Manufacturers are the children of the root and device types are their children. The
        // entries read as "0102:All", which makes both the order of models and that of versions
        // visible in one list.
        for (wxXmlNode* m = document.GetRoot()->GetChildren(); m != nullptr; m = m->GetNext())
        {
            for (wxXmlNode* t = m->GetChildren(); t != nullptr; t = t->GetNext())
            {
                versions.push_back(t->GetAttribute("ID") + ":" + t->GetAttribute("Version"));
            }
        }
        return versions;
    }
    // Presses a button of the open question and waits for the handler to let go of it. The handler
    // reacts through the event loop, so the events have to be pumped; after 2000 ms the wait
    // counts as failed.
    void Answer(tsRdmProfileHandler& handler, int button)
    {
        kbMessageDialog* question = handler.GetQuestion();
        ASSERT_NE(nullptr, question);
        EXPECT_TRUE(question->IsShown()) << "modeless, shown at once";
        testing_support::ClickButton(question, button);
        ASSERT_TRUE(
            testing_support::PumpUntil([&] { return handler.GetQuestion() == nullptr; }, 2000));
    }

    testing_support::TempDir m_Dir;
    wxString m_SavedPath;
    std::vector<std::unique_ptr<tsRdmDevice>> m_Devices;
};
/// "Tested " and the date and time as the C locale writes "%x %X": "12/16/26 17:30:02".
bool IsTestedWithDate(const std::string& label)
{
    const std::string head = "Tested ";
    const std::string shape = "00/00/00 00:00:00";
    // Testing the full length first keeps the indexes of the loop within the label, and also
    // rejects trailing text.
    if (label.size() != head.size() + shape.size() || label.compare(0, head.size(), head) != 0)
    {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i)
    {
        const char c = label[head.size() + i];
        // A '0' in the shape stands for any digit, and the other characters must match exactly.
        // The check is on form only, so "99/99/99 99:99:99" would pass too.
        if (shape[i] == '0' ? (c < '0' || c > '9') : c != shape[i])
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST_F(RdmProfile, ProfilesStandInTheOrderTheLookupsRelyOn)
{
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& v3 = Device(0x0102, 3);
    tsRdmDevice& v1 = Device(0x0102, 1);
    tsRdmDevice& v7 = Device(0x0102, 7);
    tsRdmDevice& v5 = Device(0x0102, 5);
    tsRdmDevice& other = Device(0x0101, 1);
    // The last argument chooses the version entry: false stores under the device's own version,
    // true stores under "All".
    ASSERT_TRUE(handler.StoreDeviceProfile(v3, {0x00F0}, wxString(), false));
    ASSERT_TRUE(handler.StoreDeviceProfile(v3, {0x00F0}, wxString(), true));
    ASSERT_TRUE(handler.StoreDeviceProfile(v1, {0x00F0}, wxString(), false));
    // Stored as 3, All, 1 but listed as 1, 3, All: the position in the file comes from the version
    // and not from the order of the calls.
    EXPECT_EQ((std::vector<wxString>{"0102:1", "0102:3", "0102:All"}), Versions());

    EXPECT_FALSE(tsRdmProfileHandler::HasProfile(gSettings.RdmFixtureProfilesLocation, other));
    EXPECT_TRUE(tsRdmProfileHandler::HasProfile(gSettings.RdmFixtureProfilesLocation, v7))
        << "the profile for all versions serves version 7";
    wxXmlDocument document;
    ASSERT_TRUE(
        tsRdmProfileHandler::ReadProfileFile(document, gSettings.RdmFixtureProfilesLocation));
    EXPECT_EQ(
        "All",
        tsRdmProfileHandler::FindProfileElement(document.GetRoot(), v7)->GetAttribute("Version"));

    ASSERT_TRUE(handler.StoreDeviceProfile(v7, {0x00F0}, wxString(), false));
    ASSERT_TRUE(handler.StoreDeviceProfile(v5, {0x00F0}, wxString(), false));
    ASSERT_TRUE(handler.StoreDeviceProfile(other, {0x00F0}, wxString(), false));
    // Versions above those present when "All" was stored are placed behind it, again in ascending
    // order, and model 0101 comes before 0102 although it was stored last.
    EXPECT_EQ((std::vector<wxString>{"0101:1", "0102:1", "0102:3", "0102:All", "0102:5", "0102:7"}),
              Versions());
    ASSERT_TRUE(
        tsRdmProfileHandler::ReadProfileFile(document, gSettings.RdmFixtureProfilesLocation));
    // "All" stands before 7 in the file and would serve this device as well, so the lookup must
    // not stop at the first entry that fits: the exact version wins.
    EXPECT_EQ(
        "7",
        tsRdmProfileHandler::FindProfileElement(document.GetRoot(), v7)->GetAttribute("Version"));

    // An extra check where the tool is installed. With --noout it prints no document, and exit
    // code 0 means that the file is well-formed XML.
    if (wxFileName::FileExists("/usr/bin/xmllint"))
    {
        EXPECT_EQ(0, std::system(("xmllint --noout '" +
                                  gSettings.RdmFixtureProfilesLocation.ToStdString() + "'")
                                     .c_str()));
    }
}

TEST_F(RdmProfile, StoringAgainReplacesTheStoredValues)
{
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& device = Device(0x0102, 3, 17);
    // Gives the device a value for PAN_INVERT (0x0600), so that the first store has an entry which
    // the second one must remove.
    device.Engine().HandleResponse(GetAck(device.GetUid(), 0x0600, {1}));
    ASSERT_TRUE(
        handler.StoreDeviceProfile(device, {0x00F0, 0x0600, 0x0082, 0x0120}, "Tested $DATE", true));
    // Names fewer PIDs than the store before. The element is replaced and not merged, and its
    // entries follow the order of this list: label first, then start address.
    ASSERT_TRUE(handler.StoreDeviceProfile(device, {0x0082, 0x00F0}, "Second", true));
    const std::string text =
        testing_support::ReadFileText(gSettings.RdmFixtureProfilesLocation.ToStdString());
    EXPECT_NE(std::string::npos,
              text.find("<DeviceType ID=\"0102\" Name=\"Model 0102\" Version=\"All\">\n"
                        "      <PID Description=\"Label\" Value=\"Second\" PID=\"0082\"/>\n"
                        "      <PID Description=\"StartAddress\" Value=\"17\" PID=\"00F0\"/>\n"
                        "    </DeviceType>"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("PanInvert")) << "the first store is gone";
    EXPECT_NE(std::string::npos, text.find("<Manufacturer ID=\"7A70\" Name=\"Maker\">"));
}

TEST_F(RdmProfile, AFileOfAnotherVersionIsRefusedEverywhere)
{
    // Manufacturer, model and version "All" would all suit the device below. The version number of
    // the file is therefore the one reason for the refusals.
    ASSERT_TRUE(testing_support::WriteFileText(
        gSettings.RdmFixtureProfilesLocation.ToStdString(),
        "<Tessra_RDM_Fixture_Profiles version=\"1.1\"><Manufacturer ID=\"7A70\"><DeviceType "
        "ID=\"0102\" Version=\"All\"><PID PID=\"0600\" Value=\"1\"/></DeviceType></Manufacturer>"
        "</Tessra_RDM_Fixture_Profiles>"));
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& device = Device(0x0102, 3);
    EXPECT_FALSE(tsRdmProfileHandler::HasProfile(gSettings.RdmFixtureProfilesLocation, device));
    testing_support::ScriptedMessageSink sink;
    EXPECT_FALSE(handler.StoreDeviceProfile(device, {0x00F0}, wxString(), true));
    ASSERT_EQ(1u, sink.Shown().size()) << "a profile not stored says so";
    EXPECT_TRUE(sink.Shown()[0].text.StartsWith("Could not store the RDM Fixture Profile"));
    // The same unreadable file gives a message when storing but not when applying, and the second
    // count of 1 further down proves that nothing was added.
    handler.ApplyToDevices({&device});
    EXPECT_TRUE(Sets(device).empty());
    EXPECT_EQ(1u, sink.Shown().size()) << "an apply says nothing";
    EXPECT_NE(std::string::npos,
              testing_support::ReadFileText(gSettings.RdmFixtureProfilesLocation.ToStdString())
                  .find("1.1"))
        << "left as it was";
}

TEST_F(RdmProfile, ARunOfOneTypeSharesOneLookupAndMissingTypesShareOneLine)
{
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& source = Device(0x0102, 3);
    source.Engine().HandleResponse(GetAck(source.GetUid(), 0x0600, {1}));
    ASSERT_TRUE(handler.StoreDeviceProfile(source, {0x0600}, wxString(), true));
    std::vector<tsRdmDevice*> devices;
    for (int i = 0; i < 5; ++i)
    {
        devices.push_back(&Device(0x0102, 3));
    }
    devices.push_back(&Device(0x0999, 2));
    devices.push_back(&Device(0x0999, 2));
    testing_support::ScriptedMessageSink sink;
    handler.ApplyToDevices(devices);
    // Seven devices but two types: the lookup for 0x0102 is shared by five devices in a row, and
    // the one for 0x0999 by two, even though that one finds nothing.
    EXPECT_EQ(2, handler.GetLookupCount());
    ASSERT_EQ(1u, sink.Shown().size());
    // The two devices without a profile are of the same type, so their type is named once.
    EXPECT_EQ("Could not find a RDM Fixture Profile for:\nMaker - Model 0999 - v2\n",
              sink.Shown()[0].text);
    EXPECT_EQ("Message", sink.Shown()[0].caption);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ((std::vector<std::pair<std::uint16_t, Bytes>>{{0x0600, {1}}}),
                  Sets(*devices[static_cast<std::size_t>(i)]));
        EXPECT_EQ(1, devices[static_cast<std::size_t>(i)]->Engine().GetRefreshStage())
            << "refresh asked";
    }
    EXPECT_TRUE(Sets(*devices[5]).empty());
    EXPECT_EQ(nullptr, handler.GetQuestion()) << "nothing held back, no question";

    // Types without a profile are collected per apply. If the list outlived the call, this one
    // would report model 0999 a second time.
    handler.ApplyToDevices({devices[0]});
    EXPECT_EQ(1u, sink.Shown().size()) << "a later apply without such a type shows nothing";
}

TEST_F(RdmProfile, AddressAndPersonalityWaitForOneQuestionAndStayWithTheirType)
{
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& a = Device(0x0102, 3, 10);
    tsRdmDevice& b = Device(0x0201, 1, 20);
    // The label and a personality ride along on type A; type B holds an address only.
    a.Engine().HandleResponse(GetAck(a.GetUid(), 0x0082, Ascii("Old")));
    ASSERT_TRUE(handler.StoreDeviceProfile(a, {0x00F0, 0x00E0, 0x0082}, "Tested $DATE", true));
    ASSERT_TRUE(handler.StoreDeviceProfile(b, {0x00F0}, wxString(), true));
    // The stored address of type A is 10 and that of B is 20. The devices a2 at 99 and b2 at 98
    // have to change, while a3 is already at 10 and has nothing to do.
    tsRdmDevice& a2 = Device(0x0102, 3, 99);
    tsRdmDevice& b2 = Device(0x0201, 1, 98);
    tsRdmDevice& a3 = Device(0x0102, 3, 10);

    struct Case
    {
        int button;
        bool yes;
    };
    // No comes first because it leaves the addresses as they are. The Yes round then starts from
    // the same state, without new devices.
    for (const Case c : {Case{wxID_NO, false}, Case{wxID_YES, true}})
    {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        for (tsRdmDevice* d : {&a2, &b2, &a3})
        {
            Drain(*d);
        }
        handler.ApplyToDevices({&a2, &b2, &a3});
        ASSERT_NE(nullptr, handler.GetQuestion());
        EXPECT_EQ("Warning, Mode or Address will be changed!", handler.GetQuestion()->GetTitle());
        // Only the label went out so far, and its read-back.
        const auto sent = Sets(a2);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(0x0082, sent[0].first);
        const std::string label(sent[0].second.begin(), sent[0].second.end());
        // $DATE is replaced when the profile is applied, so the device receives the finished text
        // and not the placeholder.
        EXPECT_TRUE(IsTestedWithDate(label)) << label;
        EXPECT_TRUE(Sets(b2).empty());
        // Empties the queues while the question is still open, so that whatever Sets finds
        // afterwards was released by the answer.
        for (tsRdmDevice* d : {&a2, &b2, &a3})
        {
            Drain(*d);
        }
        Answer(handler, c.button);
        if (c.yes)
        {
            EXPECT_EQ((std::vector<std::pair<std::uint16_t, Bytes>>{{0x00F0, {0, 10}}}), Sets(a2))
                << "its own type's address; the personality is the current one";
            // The devices were given in the order A, B, A. The held-back values must be kept per
            // type, or b2 would end up at the address of type A.
            EXPECT_EQ((std::vector<std::pair<std::uint16_t, Bytes>>{{0x00F0, {0, 20}}}), Sets(b2))
                << "type B keeps its own address";
            EXPECT_TRUE(Sets(a3).empty()) << "already at the address: nothing to send";
        }
        else
        {
            EXPECT_TRUE(Sets(a2).empty() && Sets(b2).empty() && Sets(a3).empty());
        }
        for (tsRdmDevice* d : {&a2, &b2, &a3})
        {
            // Holds after No as well: the label was sent before the question, so the values shown
            // need reading again in either case.
            EXPECT_EQ(1, d->Engine().GetRefreshStage()) << "every device is refreshed";
        }
    }
}

TEST_F(RdmProfile, TheQuestionWaitsForItsAnswerAcrossTicks)
{
    tsRdmProfileHandler handler(m_Frame);
    tsRdmDevice& a = Device(0x0102, 3, 10);
    ASSERT_TRUE(handler.StoreDeviceProfile(a, {0x00F0}, wxString(), true));
    tsRdmDevice& a2 = Device(0x0102, 3, 11);
    handler.ApplyToDevices({&a2});
    Drain(a2);
    // The confirmation timer ticks while the user reads: unanswered is not No.
    for (int tick = 0; tick < 3; ++tick)
    {
        // Called while the dialog is open and no button has been pressed, which must neither drop
        // the question nor send the address. The held change still goes out after the later Yes.
        handler.CheckQuestion();
        ASSERT_NE(nullptr, handler.GetQuestion()) << "tick " << tick;
    }
    EXPECT_TRUE(Sets(a2).empty());
    Answer(handler, wxID_YES);
    EXPECT_EQ((std::vector<std::pair<std::uint16_t, Bytes>>{{0x00F0, {0, 10}}}), Sets(a2));
}

TEST_F(RdmProfile, AHandlerGoingAwayTakesItsQuestionWithIt)
{
    tsRdmDevice& a = Device(0x0102, 3, 10);
    // A weak reference becomes null by itself when the window is destroyed, so it can be tested
    // after the handler is gone without touching freed memory.
    wxWeakRef<wxWindow> question;
    {
        tsRdmProfileHandler handler(m_Frame);
        ASSERT_TRUE(handler.StoreDeviceProfile(a, {0x00F0}, wxString(), true));
        tsRdmDevice& a2 = Device(0x0102, 3, 11);
        handler.ApplyToDevices({&a2});
        question = handler.GetQuestion();
        ASSERT_TRUE(question);
    }
    // The window may be destroyed only when the event loop runs, so the check pumps events and
    // does not expect it to be gone at the closing brace.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !question; }, 2000));
    // The reference a2 ended with the block, but its device is still owned by m_Devices as the
    // newest entry. Closing the question this way sends no address.
    EXPECT_TRUE(Sets(*m_Devices.back()).empty());
}

TEST_F(RdmProfile, TheSettingNamesTheFileThatWasWritten)
{
    gSettings.RdmFixtureProfilesLocation = m_Dir.File("bare");
    ASSERT_TRUE(tsRdmProfileHandler::WriteProfileFile());
    // A name without extension gets ".tpf", and the setting is updated to match, so that later
    // reads open the file that was really written.
    EXPECT_EQ(wxString(m_Dir.File("bare.tpf")), gSettings.RdmFixtureProfilesLocation);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Tessra_RDM_Fixture_Profiles version=\"1.0\"/>\n",
              testing_support::ReadFileText(m_Dir.File("bare.tpf")));
    // The folder does not exist, so writing fails. The path already has its extension and the
    // setting stays as it was, also after the failed store, which shows one message.
    gSettings.RdmFixtureProfilesLocation = m_Dir.File("no/such/folder/x.tpf");
    EXPECT_FALSE(tsRdmProfileHandler::WriteProfileFile());
    testing_support::ScriptedMessageSink sink;
    tsRdmProfileHandler handler(m_Frame);
    EXPECT_FALSE(handler.StoreDeviceProfile(Device(0x0102, 3), {0x00F0}, wxString(), true));
    EXPECT_EQ(1u, sink.Shown().size());
    EXPECT_EQ(wxString(m_Dir.File("no/such/folder/x.tpf")), gSettings.RdmFixtureProfilesLocation);
}
} // namespace objects_rdm_profile_test
