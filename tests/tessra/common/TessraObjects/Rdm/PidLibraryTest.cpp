// The manufacturer-specific parameter library: loading the file one manufacturer at a time,
// the value encoder, and how the device's parameter records and SETs use both.
#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "RdmResponder.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_pid_library_test
{

namespace
{
using namespace rdm_test;

// Gives each test its own copy of the data file and an empty library. The library and the list of
// device types are global, so they are emptied before and after a test; debug output is gathered
// in m_Debug.
class PidLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // Type records hold pointers into the library through libraryDescription, so the types are
        // cleared before the library they point to is reset.
        gRdmLibDeviceList.Clear();
        tsRdmPidLibrary::Get().Reset();
        // A copy, because one of the tests overwrites the file at this path.
        m_Path = m_Dir.File("ManufacturerSpecificPIDs.xml");
        ASSERT_TRUE(testing_support::WriteFileText(
            m_Path, testing_support::ReadFileText(testing_support::DataDir("Rdm") +
                                                  "/ManufacturerSpecificPIDs.xml")));
        tsRdmPidLibrary::Get().SetPathOverride(m_Path);
        // The sink captures this, so TearDown has to replace it before the fixture is destroyed.
        SetDebugPrintSink([this](const wxString& text) { m_Debug << text; });
    }
    void TearDown() override
    {
        gRdmLibDeviceList.Clear();
        tsRdmPidLibrary::Get().Reset();
        tsRdmPidLibrary::Get().SetPathOverride(wxString());
        SetDebugPrintSink({});
    }
    testing_support::TempDir m_Dir;
    std::string m_Path;
    wxString m_Debug;
};

// What a parsed field should hold. -1 as minimum or maximum means that the file gave none, and
// labels is just their number.
struct FieldSummary
{
    int type;
    const char* name;
    int minimum;
    int maximum;
    std::size_t labels;
};

void ExpectField(const tsRdmLibManSpecificParameterField& field, const FieldSummary& want)
{
    EXPECT_EQ(want.type, field.type);
    EXPECT_EQ(want.name, field.name);
    EXPECT_EQ(want.minimum, field.rangeMinimum);
    EXPECT_EQ(want.maximum, field.rangeMaximum);
    EXPECT_EQ(want.labels, field.labelNames.size());
    // Names and values are parallel lists: the label at an index belongs to the value at that
    // index, so their lengths must agree.
    EXPECT_EQ(field.labelNames.size(), field.labelValues.size());
}
} // namespace

// IDs are compared as text, not as numbers. 0x70 is 112, so "0112" and " 112" do not match
// although they would read as the same number, and of two entries with "112" the first one wins.
TEST_F(PidLibrary, LoadsTheFirstManufacturerWhoseIdTextMatches)
{
    const tsRdmLibManSpecific* maker = tsRdmPidLibrary::Get().Find(0x70);
    ASSERT_NE(nullptr, maker);
    EXPECT_EQ("Example Maker", maker->name) << "not 0112, not ' 112', not the later 112";
    EXPECT_TRUE(m_Debug.Contains("Manufacturer Specific PIDs version: 1.0\n"));
    EXPECT_TRUE(m_Debug.Contains("Found Manufacturer: Example Maker\n"));
    // An XML comment between the parameters takes up an index of its own, so the real entries sit
    // at 0 and 2.
    ASSERT_EQ(3u, maker->parameters.size()) << "the comment counts as a parameter";

    const tsRdmLibManSpecificParameter& fan = *maker->parameters[0];
    EXPECT_EQ(0x8000, fan.pid);
    EXPECT_EQ("Fan_mode", fan.name);
    EXPECT_EQ(0, fan.getSubDeviceRange);
    EXPECT_EQ(1, fan.setSubDeviceRange);
    ASSERT_EQ(1u, fan.getRequest.size());
    // An element without content still yields one field, left at its defaults: type 0, no name, no
    // range, no labels.
    ExpectField(fan.getRequest[0], {0, "", -1, -1, 0});
    ASSERT_EQ(1u, fan.getResponse.size());
    ExpectField(fan.getResponse[0], {3, "Mode", -1, -1, 2});
    EXPECT_EQ((std::vector<wxString>{"Auto", "Silent"}), fan.getResponse[0].labelNames);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), fan.getResponse[0].labelValues);
    ASSERT_EQ(1u, fan.setRequest.size());
    ExpectField(fan.setRequest[0], {3, "Mode", 0, 1, 0});
    ASSERT_EQ(1u, fan.setResponse.size());
    ExpectField(fan.setResponse[0], {0, "", -1, -1, 0});
    // The trace prints the PID in decimal: 0x8000 is 32768.
    EXPECT_TRUE(m_Debug.Contains("Added PID: 32768\n"));

    // The entry made from the comment is blank, with PID 0 and no name. Code that walks the
    // parameters has to cope with it.
    const tsRdmLibManSpecificParameter& comment = *maker->parameters[1];
    EXPECT_EQ(0, comment.pid);
    EXPECT_TRUE(comment.name.empty());

    const tsRdmLibManSpecificParameter& led = *maker->parameters[2];
    EXPECT_EQ(0x8123, led.pid);
    EXPECT_EQ("Led_mode", led.name);
    EXPECT_EQ(0, led.getSubDeviceRange) << "an unknown range word leaves the default";
    EXPECT_TRUE(led.getRequest.empty() && led.setRequest.empty() && led.setResponse.empty());
    ASSERT_EQ(2u, led.getResponse.size());
    // Without a Type nothing else of the field is read.
    ExpectField(led.getResponse[0], {0, "", -1, -1, 0});
    // -1 marks a size the file did not give, unlike the 0 that an empty element yields for the
    // second field.
    EXPECT_EQ(-1, led.getResponse[0].maximumSize);
    // The second Range sets only Max; Min stays from the first. An empty Min_Size reads 0.
    ExpectField(led.getResponse[1], {5, "Level", 5, 20, 0});
    EXPECT_EQ(2, led.getResponse[1].maximumSize);
    EXPECT_EQ(0, led.getResponse[1].minimumSize);
    EXPECT_EQ(-1, led.getResponse[1].multiplier);

    // The address is compared, not the content: the lookup hands out the library's own record,
    // which is valid until the library is reset.
    EXPECT_EQ(&led, tsRdmPidLibrary::Get().FindManufacturerPid(0x70, 0x8123));
    EXPECT_EQ(nullptr, tsRdmPidLibrary::Get().FindManufacturerPid(0x70, 0x9C40))
        << "the second 112 is never read";
}

// The library remembers what it found for a manufacturer, and equally that it found nothing, until
// it is reset.
TEST_F(PidLibrary, EachManufacturerIsReadOnceEvenWhenTheFileChanges)
{
    tsRdmPidLibrary& library = tsRdmPidLibrary::Get();
    ASSERT_NE(nullptr, library.Find(0x70));
    EXPECT_EQ(nullptr, library.Find(0x72)) << "not in the file";
    // One read for 0x70 and one for 0x72; the miss costs a read as well.
    EXPECT_EQ(2, library.GetLoadCount());
    // Now the file names 114 and loses 112: neither answer changes before the next start.
    ASSERT_TRUE(testing_support::WriteFileText(
        m_Path, "<ManufacturerPIDs><Manufacturer ID=\"114\" Name=\"Late\"/></ManufacturerPIDs>"));
    // The file now holds just 114, which is 0x72, so both answers can only come from memory.
    EXPECT_NE(nullptr, library.Find(0x70));
    EXPECT_EQ(nullptr, library.Find(0x72));
    EXPECT_EQ(2, library.GetLoadCount()) << "no further read of the file";
}

// A file that cannot be used yields a null pointer and a line of debug output. A message box would
// fail the test.
TEST_F(PidLibrary, RefusedFilesSayWhyOnStandardOutputOnly)
{
    struct Case
    {
        const char* what;
        const char* content; ///< null: no file
        const char* trace;
    };
    const Case cases[] = {
        {"no file", nullptr, "Could not find ManufacturerSpecificPIDs.xml\n"},
        {"not XML", "<ManufacturerPIDs>", "Could not load ManufacturerSpecificPIDs.xml\n"},
        {"root in other case", "<manufacturerpids><Manufacturer ID=\"112\"/></manufacturerpids>",
         "Incorrect Root name\n"},
    };
    testing_support::ScriptedMessageSink sink;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case's name serves as file name. For the null content nothing is written, so the
        // path leads nowhere.
        const std::string path = m_Dir.File(std::string(c.what) + ".xml");
        if (c.content != nullptr)
        {
            ASSERT_TRUE(testing_support::WriteFileText(path, c.content));
        }
        // Emptied for each case, otherwise the trace of an earlier one could satisfy the check.
        m_Debug.clear();
        // Called directly with a path, because the library object would go to the file just once
        // for a manufacturer.
        EXPECT_EQ(nullptr, LoadManufacturerPidLibrary(path, 0x70));
        EXPECT_TRUE(m_Debug.Contains(c.trace)) << m_Debug;
    }
    EXPECT_TRUE(sink.Shown().empty());
}

// A PID name gets underscores for blanks, a capital first letter and small letters after it, so
// "LED Mode" becomes "Led_mode". The library path is the directory of the given file with the file
// name replaced.
TEST_F(PidLibrary, NamesAndPath)
{
    EXPECT_EQ("Led_mode", NormalisePidName("LED Mode"));
    EXPECT_EQ("Fan_mode", NormalisePidName("fan mode"));
    EXPECT_EQ("", NormalisePidName(""));
    EXPECT_EQ("/lib/fixtures/ManufacturerSpecificPIDs.xml",
              ManufacturerPidLibraryPath("/lib/fixtures/Library.txt"));
    EXPECT_EQ("/lib/$HOME/ManufacturerSpecificPIDs.xml",
              ManufacturerPidLibraryPath("/lib/$HOME/Library.txt"))
        << "a setting's text is not expanded";
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit: "  -12x" gives -12, and text without a number gives 0. Values outside 32 bits are
    // held at the nearest limit.
    EXPECT_EQ(0, ReadLenientNumber("abc"));
    EXPECT_EQ(-12, ReadLenientNumber("  -12x"));
    EXPECT_EQ(2147483647, ReadLenientNumber("99999999999"));
    // Written as a difference because 2147483648 does not fit an int and so cannot be negated as
    // one.
    EXPECT_EQ(-2147483647 - 1, ReadLenientNumber("-99999999999"));
}

// Each case encodes one text into a zeroed buffer of the parameter's size and checks the result,
// the buffer, the length and the message box. A refusal leaves buffer and length as they were.
TEST_F(PidLibrary, EncodeWritesEachDataTypeOrSaysWhatIsWrong)
{
    struct Case
    {
        const char* text;
        // The data type code picks the width and the reading of the text. Code 0 is accepted and
        // writes nothing; code 9 is refused as not defined.
        int type;
        // The field's position. With nothing written before, index 1 of the two-byte code 6 starts
        // at byte 2, so "-2" gives 0, 0, FF, FE and a length of 4.
        std::int32_t index;
        // Size of the whole data. Text that is too long is cut, "ABCDEFGH" to "ABCD" for 4 bytes,
        // whereas a number that does not fit is refused.
        std::uint8_t pdl;
        // The parameter's own range only warns, while the limits of the data type refuse. With a
        // range of 0 to 100, "200" still fits a byte: it is written and a message is shown. "256"
        // does not fit, so nothing is written.
        std::int32_t minimum;
        std::int32_t maximum;
        bool accepted;
        Bytes data; ///< the whole buffer afterwards
        std::int32_t length;
        const char* message; ///< "" for none
    };
    const Case cases[] = {
        {"256", 3, 0, 1, 0, 255, false, {0}, 0, "Wrong Data. Data should range from 0 to 255."},
        {"-1", 3, 0, 1, 0, 255, false, {0}, 0, "Wrong Data. Data should range from 0 to 255."},
        {"-1", 7, 0, 4, 0, -1, true, {0xFF, 0xFF, 0xFF, 0xFF}, 4, ""},
        {"7", 8, 0, 4, 0, 100, true, {0, 0, 0, 7}, 4, ""},
        {"-2", 6, 1, 4, -100, 100, true, {0, 0, 0xFF, 0xFE}, 4, ""},
        {" 5", 3, 0, 1, 0, 255, true, {5}, 1, ""},
        {"5 ", 3, 0, 1, 0, 255, false, {0}, 0, "Wrong Data. Data should range from 0 to 255."},
        {"", 5, 0, 2, 0, 9, false, {0, 0}, 0, "Wrong Data. Data should range from 0 to 65535."},
        {"-129",
         4,
         0,
         1,
         -128,
         127,
         false,
         {0},
         0,
         "Wrong Data. Data should range from -128 to 127."},
        {"-5", 4, 0, 1, -10, 10, true, {0xFB}, 1, ""},
        {"200",
         3,
         0,
         1,
         0,
         100,
         true,
         {200},
         1,
         "200 is Out of Range. Data should range from 0 to 100."},
        {"1", 1, 0, 1, 0, 1, true, {1}, 1, ""},
        {"2", 1, 0, 1, 0, 1, false, {0}, 0, "Wrong Data. Data should be 1 or 0."},
        {"ABCDEFGH", 2, 0, 4, 0, 0, true, Ascii("ABCD"), 4, ""},
        {"x", 0, 0, 1, 0, 0, true, {0}, 0, ""},
        {"1", 9, 0, 1, 0, 0, false, {0}, 0, "Cannot send data, the Data Type is not defined."},
        {"1",
         5,
         0,
         1,
         0,
         9,
         false,
         {0},
         0,
         "Wrong Data. The value does not fit the 1 data bytes of this parameter."},
        {"ab",
         2,
         3,
         2,
         0,
         0,
         false,
         {0, 0},
         0,
         "Wrong Data. The value does not fit the 2 data bytes of this parameter."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' as code " << c.type);
        testing_support::ScriptedMessageSink sink;
        tsRdmManuafacturerSpecificPid record;
        record.pid = 0x8000;
        record.description = "Fan";
        record.pdlSize = c.pdl;
        record.minimum = c.minimum;
        record.maximum = c.maximum;
        // Exactly as long as the parameter, so a byte written in the wrong place shows up in the
        // comparison of the whole buffer.
        Bytes data(c.pdl, 0);
        std::int32_t length = 0;
        EXPECT_EQ(c.accepted,
                  EncodeRdmFieldValue(record, c.text, c.index, data.data(), length, c.type));
        EXPECT_EQ(c.data, data);
        EXPECT_EQ(c.length, length);
        // An empty expected message means that no box may appear at all.
        if (*c.message == 0)
        {
            EXPECT_TRUE(sink.Shown().empty());
            continue;
        }
        ASSERT_EQ(1u, sink.Shown().size());
        EXPECT_EQ(c.message, sink.Shown()[0].text);
        // The caption is the parameter's name followed by its PID in hexadecimal.
        EXPECT_EQ("Fan: 8000", sink.Shown()[0].caption);
    }
}

// Several fields encoded one after another into the same data, as for a SET that has more than one
// field.
TEST_F(PidLibrary, FieldsOfMixedWidthsAndTextLieBackToBack)
{
    testing_support::ScriptedMessageSink sink;
    // The record merely points to this, so it has to live as long as the record is used.
    tsRdmLibManSpecificParameter description;
    description.name = "Fan_mode";
    tsRdmManuafacturerSpecificPid record;
    record.pid = 0x8000;
    record.pdlSize = 6;
    record.maximum = -1;
    record.libraryDescription = &description;
    Bytes data(6, 0);
    // Passed on from call to call: it counts the bytes already filled, and the next field starts
    // there.
    std::int32_t length = 0;
    ASSERT_TRUE(EncodeRdmFieldValue(record, "1", 0, data.data(), length, 3));
    // 258 is 0x0102, high byte first. It follows the single byte directly at offsets 1 and 2, with
    // no gap for alignment, and the text then starts at offset 3.
    ASSERT_TRUE(EncodeRdmFieldValue(record, "258", 1, data.data(), length, 5));
    ASSERT_TRUE(EncodeRdmFieldValue(record, "xyz", 2, data.data(), length, 2));
    EXPECT_EQ((Bytes{1, 0x01, 0x02, 'x', 'y', 'z'}), data);
    EXPECT_EQ(6, length);
    // 1 + 2 + 3 bytes have used up the six, so a further byte is refused with one message and does
    // not run over the end.
    EXPECT_FALSE(EncodeRdmFieldValue(record, "2", 3, data.data(), length, 3)) << "buffer full";
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_EQ("Fan_mode: 8000", sink.Shown()[0].caption) << "the library's name leads";
}

// Follows a parameter from the device's answers to a SET: the supported list creates the records,
// the library adds its description, and text is then encoded into a request.
TEST_F(PidLibrary, DeviceTypesTakeTheDescriptionsAndSetFromText)
{
    // The first two bytes are the manufacturer ID, 0x0070, under which the library is searched.
    constexpr tsRdmUid Uid{0x00, 0x70, 0, 0, 0, 1};
    tsRdmDevice device;
    device.SetUid(Uid);
    // Requests the device queued by itself are thrown away, so that the counts below see what the
    // test caused.
    while (device.Engine().PopNextRequest())
    {
    }
    // DEVICE_INFO has to come first, since it gives the device the type record that the list of
    // supported parameters then fills.
    device.Engine().HandleResponse(GetAck(Uid, 0x0060, DeviceInfo().Data()));
    device.Engine().HandleResponse(
        GetAck(Uid, 0x0050, Join({U16(0x0060), U16(0x8000), U16(0x8999)})));
    tsRdmLibDevice* type = device.GetTypeRecord();
    ASSERT_NE(nullptr, type);
    // 0x0060 is a standard parameter and gets no such record; the two from 0x8000 up do.
    ASSERT_EQ(2u, type->m_ManufacturerSpecificPids.size()) << "0x8500 is not described here";
    EXPECT_EQ(tsRdmPidLibrary::Get().FindManufacturerPid(0x70, 0x8000),
              type->FindManufacturerSpecificPid(0x8000)->libraryDescription);
    // A PID the library does not know still gets a record, just without a description.
    EXPECT_EQ(nullptr, type->FindManufacturerSpecificPid(0x8999)->libraryDescription);
    // PARAMETER_DESCRIPTION: PDL 1, unsigned byte, GET and SET, range 0-1.
    device.Engine().HandleResponse(GetAck(Uid, 0x0051,
                                          Join({U16(0x8000),
                                                {1, 3, 3, 0, 0, 0},
                                                U16(0),
                                                U16(0),
                                                U16(0),
                                                U16(1),
                                                U16(0),
                                                U16(0),
                                                Ascii("Fan Mode")})));
    while (device.Engine().PopNextRequest())
    {
    }

    testing_support::ScriptedMessageSink sink;
    EXPECT_TRUE(device.Engine().SetParameterFromText(0x8000, "1"));
    ASSERT_EQ(1u, device.Engine().GetQueuedCount());
    const tsRdmRequest set = *device.Engine().PopNextRequest();
    EXPECT_EQ(tsRdm::SetCommand, set[tsRdm::OffsetCommandClass]);
    EXPECT_EQ(0x8000, RdmU16(set, tsRdm::OffsetPid));
    // One byte of data with the value 1: the text was encoded as a number, not sent as the
    // character.
    EXPECT_EQ((Bytes{1, 1}), (Bytes{set[tsRdm::OffsetDataLength], set[tsRdm::OffsetData]}));
    // The refusal opens a message box, which the sink above catches.
    EXPECT_FALSE(device.Engine().SetParameterFromText(0x8000, "x")) << "refused by the field";
    EXPECT_FALSE(device.Engine().SetParameterFromText(0x8999, "1")) << "no library description";
    // The accepted SET was popped before, so a count of 0 shows that neither refused text queued
    // anything.
    EXPECT_EQ(0u, device.Engine().GetQueuedCount());
}

// Storing a profile must not reuse a value from an earlier save, so adding the parameter again
// discards the old answer and queues a new GET.
TEST_F(PidLibrary, EverySaveAsksAgainAndWaitsForANewAnswer)
{
    constexpr tsRdmUid Uid{0x00, 0x70, 0, 0, 0, 2};
    tsRdmDevice device;
    device.SetUid(Uid);
    device.Engine().HandleResponse(GetAck(Uid, 0x0060, DeviceInfo().Data()));
    device.Engine().HandleResponse(GetAck(Uid, 0x0050, U16(0x8000)));
    // The 12 zero bytes are minimum, maximum and default, four bytes each.
    device.Engine().HandleResponse(GetAck(
        Uid, 0x0051, Join({U16(0x8000), {1, 3, 3, 0, 0, 0}, Bytes(12, 0), Ascii("Fan Mode")})));
    while (device.Engine().PopNextRequest())
    {
    }
    device.Engine().AddProfileParameter(0x8000);
    ASSERT_EQ(1u, device.Engine().GetQueuedCount());
    EXPECT_EQ(tsRdm::GetCommand, (*device.Engine().PopNextRequest())[tsRdm::OffsetCommandClass]);
    // Sending the request is not enough; the parameter counts as answered once a response has been
    // handled.
    EXPECT_FALSE(device.Engine().IsProfileParameterAnswered(0x8000));
    device.Engine().HandleResponse(GetAck(Uid, 0x8000, {1}));
    EXPECT_TRUE(device.Engine().IsProfileParameterAnswered(0x8000));
    EXPECT_EQ("1", device.Engine().GetProfileParameterText(0x8000));
    EXPECT_TRUE(m_Debug.Contains("Added value for PID 8000: 1"));

    device.Engine().AddProfileParameter(0x8000);
    EXPECT_EQ(1u, device.Engine().GetQueuedCount()) << "asked again";
    EXPECT_FALSE(device.Engine().IsProfileParameterAnswered(0x8000)) << "the old value is stale";
    // Adding the same PID twice keeps a single entry.
    EXPECT_EQ((std::vector<std::uint32_t>{0x8000}), device.Engine().GetProfileParameterIds());
}
} // namespace objects_pid_library_test
