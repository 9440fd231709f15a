// The manufacturer-specific parameter dialog and the save profile dialog, driven as a user
// does, with devices whose answers the test scripts; requests are read from the device queue.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "Dialog/tsRdmMakerPidDialog.h"
#include "Dialog/tsRdmParameterDialogs.h"
#include "Dialog/tsSaveRDMProfileDialog.h"
#include "Object/kbObject.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"

namespace dialog_rdm_parameter_dialogs_test
{
using namespace rdm_test;
using testing_support::ClickButton;

namespace
{
// The first two bytes are the manufacturer, 0x0070, under which the tests look up parameters in
// the library.
constexpr tsRdmUid MakerUid{0x00, 0x70, 0, 0, 0, 1};

// What the tests compare of a request: command class, PID and data. UIDs and the other header
// fields are left out, so an expected request can be written in one short line.
struct Request
{
    std::uint8_t commandClass;
    std::uint16_t pid;
    Bytes data;
    bool operator==(const Request&) const = default;
};

// GoogleTest prints a failed comparison with this, for example "SET 8000 [ 1 ]". Numbers are
// hexadecimal, and any class other than SET is shown as GET.
std::ostream& operator<<(std::ostream& out, const Request& r)
{
    out << (r.commandClass == tsRdm::SetCommand ? "SET " : "GET ") << std::hex << r.pid << " [";
    for (std::uint8_t b : r.data)
    {
        // Without the cast a byte would be printed as a character.
        out << " " << int(b);
    }
    return out << " ]";
}

// Empties the device's queue and returns the requests in the order they would be sent. Since
// nothing is left behind, the tests also call it just to drop earlier requests before the step
// they want to watch.
std::vector<Request> Take(tsRdmDevice& device)
{
    std::vector<Request> requests;
    while (std::optional<tsRdmRequest> r = device.Engine().PopNextRequest())
    {
        // The data is cut by the length stored in the message, not by the size of the buffer, so
        // anything behind it does not count.
        requests.push_back({(*r)[tsRdm::OffsetCommandClass], RdmU16(*r, tsRdm::OffsetPid),
                            Bytes(r->begin() + tsRdm::OffsetData,
                                  r->begin() + tsRdm::OffsetData + (*r)[tsRdm::OffsetDataLength])});
    }
    return requests;
}

wxString LabelOf(wxWindow* dialog, int id)
{
    auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(id));
    return text != nullptr ? text->GetLabel() : wxString("<none>");
}

// The same for text fields. The dialogs number their windows by kind and row, so the id picks
// both: 6600 is the first answer label and 6601 the second, 6900 and 6901 the first two SET fields
// of the library layout.
wxString ValueOf(wxWindow* dialog, int id)
{
    auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    return text != nullptr ? text->GetValue() : wxString("<none>");
}

// The tests play both sides: they click in the dialog as the user, read from m_Device's queue what
// it would send, and give the device the answers with Give. The type list, parameter library,
// settings, file chooser and debug sink are shared by the whole program, so SetUp and TearDown
// reset each of them.
class RdmParameterDialogs : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        // The screenshots show this test's windows only.
        testing_support::UseOwnDisplay();
        // Comes after the display is chosen, because windows stay on the display they were opened
        // on.
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        gRdmLibDeviceList.Clear();
        tsRdmPidLibrary::Get().Reset();
        // Lookups use the test's own XML file. The library is reset before, so entries read from
        // another path do not stay.
        tsRdmPidLibrary::Get().SetPathOverride(testing_support::DataDir("Rdm") +
                                               "/ManufacturerSpecificPIDs.xml");
        // The lambda holds this object, so TearDown has to take the sink out again before the
        // object is gone.
        SetDebugPrintSink([this](const wxString& text) { m_Debug << text; });
        m_SavedPath = gSettings.RdmFixtureProfilesLocation;
        m_Device.SetUid(MakerUid);
        // Starts each test with an empty queue.
        Take(m_Device);
    }
    void TearDown() override
    {
        // Set by tests that create their dialog with new. Dialogs on the stack leave it null and
        // go with their scope.
        if (m_Dialog != nullptr)
        {
            m_Dialog->Destroy();
            // Destroy deletes a top-level window only when events run, so they run here, while
            // m_Device still exists.
            testing_support::PumpEvents(0);
        }
        // A chooser set by a test refers to that test's locals and must not outlive it.
        tsSaveRDMProfileDialog::SetFileChooser({});
        gSettings.RdmFixtureProfilesLocation = m_SavedPath;
        gRdmLibDeviceList.Clear();
        tsRdmPidLibrary::Get().Reset();
        tsRdmPidLibrary::Get().SetPathOverride(wxString());
        SetDebugPrintSink({});
        WxFrameTest::TearDown();
    }
    // Hands the device a message as if it had just come in; the device then informs whoever
    // listens to it.
    void Give(const Bytes& message) { m_Device.Engine().HandleResponse(message); }
    /// The device reads its type: DEVICE_INFO, the supported list and each parameter's
    /// description (PDL 1, unsigned byte, GET and SET unless told, range 0-255).
    void Typed(const std::vector<std::uint16_t>& manufacturerPids, std::uint8_t commandClass = 3)
    {
        // The order is that of a real device: its type first, then the list of parameters, then a
        // description of each. The later answers have a type record to fill only after the first.
        Give(GetAck(MakerUid, 0x0060, DeviceInfo().Data()));
        Bytes list;
        for (std::uint16_t pid : manufacturerPids)
        {
            // The list is plain pairs of bytes, high byte first: 0x8123 adds 0x81, 0x23. Without
            // PIDs the answer is empty, for a device with no parameters of its own.
            list.insert(list.end(),
                        {static_cast<std::uint8_t>(pid >> 8), static_cast<std::uint8_t>(pid)});
        }
        Give(GetAck(MakerUid, 0x0050, list));
        for (std::uint16_t pid : manufacturerPids)
        {
            // The 32-bit minimum, maximum and default are each written as two halves, high one
            // first, so U16(0), U16(255) is 255. The description is made from the PID, so 0x8123
            // is called "P8123".
            Give(GetAck(MakerUid, 0x0051,
                        Join({U16(pid),
                              {1, 3, commandClass, 0, 0, 0},
                              U16(0),
                              U16(0),
                              U16(0),
                              U16(255),
                              U16(0),
                              U16(0),
                              Ascii(wxString::Format("P%04X", pid).c_str())})));
        }
        // Comes last, since each answer may lead the device to ask for more.
        Take(m_Device);
    }
    // A parameter record for PID 0x8000 without a library entry, which gives the dialog its row
    // layout. A test that wants the library layout sets libraryDescription before it creates the
    // dialog.
    tsRdmManuafacturerSpecificPid Record(std::uint8_t pdl, std::uint8_t dataType,
                                         std::uint8_t commandClass = 3)
    {
        tsRdmManuafacturerSpecificPid record;
        record.pid = 0x8000;
        record.pdlSize = pdl;
        record.dataType = dataType;
        record.commandClass = commandClass;
        record.minimum = 0;
        record.maximum = 65535;
        return record;
    }
    Bytes Response(std::uint16_t pid, const Bytes& data) { return GetAck(MakerUid, pid, data); }

    tsRdmDevice m_Device;
    // Set only for dialogs made with new, so that TearDown destroys them even when an assertion
    // ends the test early.
    wxDialog* m_Dialog = nullptr;
    wxString m_Debug;
    wxString m_SavedPath;
    testing_support::TempDir m_Dir;
};
} // namespace

TEST_F(RdmParameterDialogs, LibraryLayoutNamesTheFanModeAndShowsLabels)
{
    tsRdmManuafacturerSpecificPid record = Record(1, 3);
    // The dialog follows this pointer for its title, fields and labels, so the library must not be
    // reset while the dialog is open.
    record.libraryDescription = tsRdmPidLibrary::Get().FindManufacturerPid(0x70, 0x8000);
    ASSERT_NE(nullptr, record.libraryDescription);
    auto* dialog = new tsManSpecificPIDDialog(m_Frame, -1, &record, &m_Device);
    m_Dialog = dialog;
    EXPECT_EQ("Fan mode", dialog->GetTitle());
    EXPECT_EQ(600, dialog->GetSize().GetWidth());
    EXPECT_EQ((std::vector<Request>{{tsRdm::GetCommand, 0x8000, {}}}), Take(m_Device))
        << "the GET needs no value: it goes out at once";
    EXPECT_EQ("0", ValueOf(dialog, 6900)) << "the SET field starts at its range minimum";

    struct Case
    {
        Bytes data;
        const char* shown;
    };
    // The order matters: 1 and 0 have labels, 2 has none and shows as a number, and the empty
    // answer then has to leave that 2 in place.
    for (const Case& c : {Case{{1}, "Silent"}, Case{{0}, "Auto"}, Case{{2}, "2"}, Case{{}, "2"}})
    {
        dialog->ShowResponseData(Response(0x8000, c.data));
        EXPECT_EQ(c.shown, LabelOf(dialog, 6600))
            << "data byte " << (c.data.empty() ? -1 : c.data[0]);
    }
    dialog->Show();
    testing_support::PumpEvents(400);
    EXPECT_FALSE(testing_support::SaveScreenshot("rdm_parameter_library_layout", dialog).empty());

    testing_support::ScriptedMessageSink sink;
    // ChangeValue sends no text event, so what happens next comes from the button alone.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(6900))->ChangeValue("1");
    ClickButton(dialog, 6500);
    // After the SET the value is read back with a GET, so the label shows what the device took and
    // not what was typed.
    EXPECT_EQ(
        (std::vector<Request>{{tsRdm::SetCommand, 0x8000, {1}}, {tsRdm::GetCommand, 0x8000, {}}}),
        Take(m_Device));
    EXPECT_TRUE(sink.Shown().empty());
}

TEST_F(RdmParameterDialogs, LibrarySetSendsEveryFieldThenReadsBack)
{
    constexpr tsRdmUid Second{0x00, 0x71, 0, 0, 0, 2};
    // A second manufacturer, 0x0071, whose parameter has two fields: one picked from a list and
    // one typed as a number.
    m_Device.SetUid(Second);
    tsRdmManuafacturerSpecificPid record = Record(2, 3);
    record.pid = 0x8001;
    record.maximum = 255;
    record.libraryDescription = tsRdmPidLibrary::Get().FindManufacturerPid(0x71, 0x8001);
    ASSERT_NE(nullptr, record.libraryDescription);
    auto* dialog = new tsManSpecificPIDDialog(m_Frame, -1, &record, &m_Device);
    m_Dialog = dialog;
    // Drops the GET that opening sent, so that the next Take shows just what the button does.
    Take(m_Device);
    auto* choice = dynamic_cast<wxComboBox*>(dialog->FindWindow(6900));
    ASSERT_NE(nullptr, choice);
    EXPECT_EQ("Off", choice->GetValue());
    // The second entry stands for value 1. Both fields go out in a single SET, as the bytes 1 and
    // 7.
    choice->SetSelection(1);
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(6901))->ChangeValue("7");
    ClickButton(dialog, 6500);
    EXPECT_EQ((std::vector<Request>{{tsRdm::SetCommand, 0x8001, {1, 7}},
                                    {tsRdm::GetCommand, 0x8001, {}}}),
              Take(m_Device));

    testing_support::ScriptedMessageSink sink;
    // 300 is over the maximum of 255. The first field is still valid, but the parameter is sent
    // whole or not at all.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(6901))->ChangeValue("300");
    ClickButton(dialog, 6500);
    EXPECT_TRUE(Take(m_Device).empty()) << "a refused field sends nothing, and no read-back";
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_EQ("Wrong Data. Data should range from 0 to 255.", sink.Shown()[0].text);
    EXPECT_EQ("Fan_speed: 8001", sink.Shown()[0].caption);

    // Two bytes fill two labels, one each; the first reads as the number 1 and not as the text of
    // the list entry.
    dialog->ShowResponseData(Response(0x8001, {1, 9}));
    EXPECT_EQ("1", LabelOf(dialog, 6600));
    EXPECT_EQ("9", LabelOf(dialog, 6601));
}

TEST_F(RdmParameterDialogs, RowLayoutReadsAndWritesOneElementOfTheWholeData)
{
    // Type 5 takes two bytes for each element, so four bytes of data make two rows.
    tsRdmManuafacturerSpecificPid record = Record(4, 5);
    auto* dialog = new tsManSpecificPIDDialog(m_Frame, -1, &record, &m_Device);
    m_Dialog = dialog;
    EXPECT_EQ(2, dialog->GetRowCount());
    EXPECT_EQ("Manufacturer Specific PID: 8000", dialog->GetTitle());
    EXPECT_TRUE(Take(m_Device).empty()) << "nothing is asked before Get";
    // The range line and the two field titles.
    std::vector<wxString> texts;
    // Children are listed in the order they were created, so the texts can be compared as one
    // sequence.
    for (wxWindow* child : dialog->m_Panel->GetChildren())
    {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
        {
            texts.push_back(text->GetLabel());
        }
    }
    EXPECT_EQ(
        (std::vector<wxString>{"Range: 0 to 65535, Default: 0", "Data Field 1", "Data Field 2"}),
        texts);

    // Two bytes to a row, high byte first: 0x000A is 10 and 0x0100 is 256. The dialog also keeps
    // these bytes for a later SET.
    dialog->ShowResponseData(Response(0x8000, {0x00, 0x0A, 0x01, 0x00}));
    EXPECT_EQ("10", ValueOf(dialog, 6000));
    EXPECT_EQ("256", ValueOf(dialog, 6001));
    dialog->Show();
    testing_support::PumpEvents(400);
    EXPECT_FALSE(testing_support::SaveScreenshot("rdm_parameter_row_layout", dialog).empty());

    // Fields and buttons of the second row end in 1. Its SET has to carry all four bytes, as the
    // parameter cannot be written in part.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(6101))->ChangeValue("5");
    ClickButton(dialog, 6501);
    EXPECT_EQ((std::vector<Request>{{tsRdm::SetCommand, 0x8000, {0x00, 0x0A, 0x00, 0x05}}}),
              Take(m_Device))
        << "row 2's value in place, row 1 as last read; no read-back";

    // A shorter answer leaves what lies past its data alone.
    dialog->ShowResponseData(Response(0x8000, {0x00, 0x0B}));
    // Two bytes cover the first row only: 0x000B is 11, and the second row keeps 256.
    EXPECT_EQ("11", ValueOf(dialog, 6000));
    EXPECT_EQ("256", ValueOf(dialog, 6001));

    // A GET carries the value of its own row, here 3 in the last two bytes. The first row's bytes
    // are zero although its field shows 11, unlike in the SET above.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(6001))->ChangeValue("3");
    ClickButton(dialog, 6401);
    EXPECT_EQ((std::vector<Request>{{tsRdm::GetCommand, 0x8000, {0x00, 0x00, 0x00, 0x03}}}),
              Take(m_Device));
}

TEST_F(RdmParameterDialogs, RowLayoutFollowsTheCommandClassAndKeepsTheSharedType)
{
    struct Case
    {
        std::uint8_t commandClass;
        bool get;
        bool set;
    };
    // Class 1 can only be read, 2 only be written, and 3 both; the fields and buttons have to
    // follow.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}})
    {
        SCOPED_TRACE(int(c.commandClass));
        tsRdmManuafacturerSpecificPid record = Record(2, 3, c.commandClass);
        // On the stack, so each dialog is gone before the next case and the shared m_Device is
        // free again.
        tsManSpecificPIDDialog dialog(m_Frame, -1, &record, &m_Device);
        EXPECT_EQ(c.get, dialog.FindWindow(6000) != nullptr && dialog.FindWindow(6401) != nullptr);
        EXPECT_EQ(c.set, dialog.FindWindow(6100) != nullptr && dialog.FindWindow(6501) != nullptr);
    }
    // Type 9 is not one the list offers, so the row falls back to Ascii with all eight bytes in
    // one row. The fallback must stay in the dialog and not be written to the record.
    tsRdmManuafacturerSpecificPid record = Record(8, 9);
    record.description = "Odd";
    tsManSpecificPIDDialog dialog(m_Frame, -1, &record, &m_Device);
    EXPECT_EQ("Odd", dialog.GetTitle());
    EXPECT_EQ(1, dialog.GetRowCount());
    EXPECT_EQ(9, record.dataType) << "the type's record is shared: left alone";
    EXPECT_EQ("Ascii", dynamic_cast<wxChoice*>(dialog.FindWindow(6200))->GetStringSelection());
    // The text ends at the zero byte, which drops the "x", and the control character 0x07 is left
    // out: "Hi!" remains.
    dialog.ShowResponseData(Response(0x8000, {'H', 'i', 0x07, '!', 0, 'x'}));
    EXPECT_EQ("Hi!", ValueOf(&dialog, 6000));
}

TEST_F(RdmParameterDialogs, AnswersOfAnUndefinedTypeShowAQuestionMarkWithoutABox)
{
    // Built by hand, so that it can hold a field type the dialog does not know. It is declared
    // before the dialog that points to it and so is destroyed after it.
    tsRdmLibManSpecificParameter description;
    description.name = "Plain";
    description.getResponse.resize(2);
    // This number is the library's field type and not the record's dataType: 3 is unknown here,
    // while 1 is a bit field.
    description.getResponse[0].type = 3;
    description.getResponse[0].name = "A";
    description.getResponse[1].type = 1;
    description.getResponse[1].name = "B";
    tsRdmManuafacturerSpecificPid record = Record(2, 0);
    record.libraryDescription = &description;
    testing_support::ScriptedMessageSink sink;
    tsManSpecificPIDDialog dialog(m_Frame, -1, &record, &m_Device);
    // Three equal answers, as a device may send them over and over; the trace must not be repeated
    // each time.
    for (int i = 0; i < 3; ++i)
    {
        dialog.ShowResponseData(Response(0x8000, {1, 1}));
    }
    EXPECT_EQ("?", LabelOf(&dialog, 6600));
    EXPECT_EQ("Enabled", LabelOf(&dialog, 6601)) << "a bit field without labels";
    dialog.ShowResponseData(Response(0x8000, {1, 2}));
    EXPECT_EQ("Enabled", LabelOf(&dialog, 6601)) << "2 is neither: kept";
    EXPECT_TRUE(sink.Shown().empty());
    const std::string traces = m_Debug.ToStdString();
    int count = 0;
    // Counts how often the text occurs in the trace, searching on from one place past the last
    // hit.
    for (std::size_t at = traces.find("not defined"); at != std::string::npos;
         at = traces.find("not defined", at + 1))
    {
        ++count;
    }
    EXPECT_EQ(1, count) << "traced once";
}

TEST_F(RdmParameterDialogs, SaveDialogOffersOnlyWhatTheDeviceAnswered)
{
    // Of these three the library describes 0x8000 and 0x8123 but not 0x8999, so the last must not
    // be offered.
    Typed({0x8000, 0x8123, 0x8999});
    Give(Response(0x0600, {1}));
    auto* dialog = new tsSaveRDMProfileDialog(m_Frame, -1, "Save RDM Fixture Profile", &m_Device);
    m_Dialog = dialog;
    // Address from DEVICE_INFO and Pan Invert answered; no personality names, label or tilt.
    EXPECT_EQ((1U << 0) | (1U << 3), dialog->GetOfferedMask());
    EXPECT_EQ(nullptr, dialog->FindWindow(6300));
    EXPECT_NE(nullptr, dialog->FindWindow(6301));
    EXPECT_EQ(nullptr, dialog->FindWindow(6302));
    EXPECT_EQ(nullptr, dialog->FindWindow(6308));
    // An option that was not built counts as unchecked, so callers need not ask first whether it
    // exists.
    EXPECT_FALSE(dialog->IsOptionChecked(6302, 4));
    EXPECT_EQ((std::vector<std::uint32_t>{0x8000, 0x8123}), dialog->GetOfferedParameters())
        << "described in the library and both readable and writable";
    // The name comes from the device's own description, "P8000", and not from the library, which
    // calls the parameter "Fan mode".
    EXPECT_EQ("Save P8000", dynamic_cast<wxCheckBox*>(dialog->FindWindow(6313))->GetLabel());
    EXPECT_NE(nullptr, dialog->FindWindow(6309));
}

TEST_F(RdmParameterDialogs, SaveWaitsForFreshValuesAndSkipsWhatNeverCame)
{
    Typed({0x8000, 0x8123});
    Give(Response(0x0082, Ascii("Old")));
    Give(Response(0x0600, {1}));
    // A path to a file that exists lets the dialog store without asking for one.
    gSettings.RdmFixtureProfilesLocation = m_Dir.File("p.tpf");
    ASSERT_TRUE(tsRdmProfileHandler::WriteProfileFile());
    auto* dialog = new tsSaveRDMProfileDialog(m_Frame, -1, "Save RDM Fixture Profile", &m_Device);
    m_Dialog = dialog;
    // Unticks Pan Invert, which the device has answered; the stored text below must then lack it.
    dynamic_cast<wxCheckBox*>(dialog->FindWindow(6301))->SetValue(false);
    dialog->Show();
    testing_support::PumpEvents(400);
    EXPECT_FALSE(testing_support::SaveScreenshot("rdm_save_profile_dialog", dialog).empty());

    ClickButton(dialog, 6311);
    EXPECT_TRUE(dialog->IsCollecting());
    // Pressing Save asks for both parameters anew, so that the profile gets current values.
    EXPECT_EQ(
        (std::vector<Request>{{tsRdm::GetCommand, 0x8000, {}}, {tsRdm::GetCommand, 0x8123, {}}}),
        Take(m_Device));
    // One of the two answers. The dialog must keep waiting for the other until the time is up.
    Give(Response(0x8000, {1}));
    // The argument is the time that has passed, in milliseconds, so the test can let it run out
    // without waiting.
    dialog->Collect(200);
    EXPECT_TRUE(dialog->IsCollecting()) << "0x8123 has not answered";
    // Reaches the limit: 0x8123 is skipped with a trace line, and the rest is stored.
    dialog->Collect(tsSaveRDMProfileDialog::CollectTimeoutMs);
    EXPECT_FALSE(dialog->IsCollecting());
    EXPECT_FALSE(dialog->IsShown()) << "stored and closed";
    EXPECT_TRUE(m_Debug.Contains("Profile TimeOut, Skipping PID 8123\n"));
    const std::string text = testing_support::ReadFileText(m_Dir.File("p.tpf"));
    // The lines are compared as one block, so an extra entry for 0x8123 or Pan Invert would fail.
    // The label is the dialog's default text with $DATE left as it is, not the device's "Old".
    EXPECT_NE(std::string::npos,
              text.find("Version=\"All\">\n"
                        "      <PID Description=\"StartAddress\" Value=\"1\" PID=\"00F0\"/>\n"
                        "      <PID Description=\"Label\" Value=\"Tested $DATE\" PID=\"0082\"/>\n"
                        "      <PID Description=\"P8000\" Value=\"1\" PID=\"8000\"/>\n"
                        "    </DeviceType>"))
        << text;
}

TEST_F(RdmParameterDialogs, SaveAsksForAFileOnceAndKeepsAnExistingOne)
{
    // With no manufacturer parameters there is nothing to wait for, so Save stores at once.
    Typed({});
    Give(Response(0x0082, Ascii("Current")));
    // An empty path is what makes the dialog ask for a file.
    gSettings.RdmFixtureProfilesLocation.clear();
    // Given without an ending; the dialog adds ".tpf" and must keep the full name in the settings.
    std::string chosen = m_Dir.File("mine");
    int asked = 0;
    // Replaces the file window. It reads chosen at the time of the call, so the test steers later
    // saves by changing that variable.
    tsSaveRDMProfileDialog::SetFileChooser(
        [&](wxWindow*)
        {
            ++asked;
            return wxString(chosen);
        });
    {
        tsSaveRDMProfileDialog dialog(m_Frame, -1, "Save RDM Fixture Profile", &m_Device);
        // The second choice of each box: the label the device has now, and this device's software
        // version, 65536, in place of "All".
        dynamic_cast<wxRadioBox*>(dialog.FindWindow(6308))->SetSelection(1);
        dynamic_cast<wxRadioBox*>(dialog.FindWindow(6309))->SetSelection(1);
        dialog.Save();
    }
    EXPECT_EQ(1, asked);
    EXPECT_EQ(wxString(m_Dir.File("mine.tpf")), gSettings.RdmFixtureProfilesLocation)
        << "the name that was written";
    std::string text = testing_support::ReadFileText(m_Dir.File("mine.tpf"));
    EXPECT_NE(std::string::npos, text.find("Value=\"Current\" PID=\"0082\""));
    EXPECT_NE(std::string::npos, text.find("Version=\"65536\""));

    // Picking that file again later keeps what it holds.
    gSettings.RdmFixtureProfilesLocation.clear();
    chosen = m_Dir.File("mine.tpf");
    {
        tsSaveRDMProfileDialog dialog(m_Frame, -1, "Save RDM Fixture Profile", &m_Device);
        // 31 digits and a two-byte letter make 33 bytes. A cut at 32 would split the letter, so
        // the whole letter goes and 31 bytes remain.
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(6310))
            ->ChangeValue(wxString::FromUTF8("0123456789012345678901234567890\xC3\xA9 and more"));
        dialog.Save();
    }
    text = testing_support::ReadFileText(m_Dir.File("mine.tpf"));
    EXPECT_NE(std::string::npos, text.find("Value=\"Current\" PID=\"0082\"")) << text;
    EXPECT_NE(std::string::npos,
              text.find("Value=\"0123456789012345678901234567890\" PID=\"0082\""))
        << "cut to 32 bytes, not inside the two-byte letter";

    // An empty name is how the chooser reports a cancel.
    chosen.clear();
    gSettings.RdmFixtureProfilesLocation.clear();
    tsSaveRDMProfileDialog dialog(m_Frame, -1, "Save RDM Fixture Profile", &m_Device);
    dialog.Save();
    EXPECT_TRUE(gSettings.RdmFixtureProfilesLocation.empty()) << "cancelled: nothing changes";

    // The folder does not exist, so the file cannot be created. The user is told once and the path
    // in the settings stays empty.
    chosen = m_Dir.File("no/such/folder/p.tpf");
    testing_support::ScriptedMessageSink sink;
    dialog.Save();
    EXPECT_TRUE(gSettings.RdmFixtureProfilesLocation.empty()) << "a file that cannot be made";
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_EQ("Could not create the RDM Fixture Profile file:\n" + chosen, sink.Shown()[0].text);
}
TEST_F(RdmParameterDialogs, TheOpenedDialogHearsTheDeviceAnswerItsParameter)
{
    Typed({0x8000, 0x8123});
    tsRdmManuafacturerSpecificPid* record =
        m_Device.GetTypeRecord()->FindManufacturerSpecificPid(0x8000);
    ASSERT_NE(nullptr, record);
    wxString shown;
    wxString title;
    // Opening the dialog blocks until it is closed, so the user's part is queued beforehand and
    // runs inside the dialog's own event loop. The captured locals are still alive then, as the
    // opening call has not returned.
    wxTheApp->CallAfter(
        [&]
        {
            // The dialog is created inside the call below and not returned, so it is looked for
            // among the open windows.
            for (wxWindow* window : wxTopLevelWindows)
            {
                auto* dialog = dynamic_cast<tsManSpecificPIDDialog*>(window);
                if (dialog != nullptr && dialog->IsModal())
                {
                    title = dialog->GetTitle();
                    Give(Response(0x8000, {1}));
                    // If this answer reached the dialog too, the label would change from "Silent"
                    // to "Auto".
                    Give(Response(0x8123, {0}));
                    shown = LabelOf(dialog, 6600);
                    dialog->EndModal(wxID_CANCEL);
                }
            }
        });
    tsRdmParameterDialogs::OpenParameterDialog(m_Frame, m_Device, *record);
    EXPECT_EQ("Fan mode", title);
    EXPECT_EQ("Silent", shown) << "only its own parameter's answers reach it";
    // The device is left with no listener that points to the closed dialog.
    EXPECT_TRUE(m_Device.GetReferences().empty()) << "stops listening with the dialog";
}

TEST_F(RdmParameterDialogs, ADeviceGoingAwayEndsItsDialogAndStoresNothing)
{
    gSettings.RdmFixtureProfilesLocation = m_Dir.File("gone.tpf");
    ASSERT_TRUE(tsRdmProfileHandler::WriteProfileFile());
    // The file as written before any save, to compare with at the end.
    const std::string empty = testing_support::ReadFileText(m_Dir.File("gone.tpf"));
    for (bool parameter : {true, false})
    {
        SCOPED_TRACE(parameter ? "parameter dialog" : "save dialog");
        // A device of its own for each turn, since the test destroys it. Typed works on m_Device,
        // so the same three answers are given here by hand.
        auto device = std::make_unique<tsRdmDevice>();
        device->SetUid(MakerUid);
        device->Engine().HandleResponse(GetAck(MakerUid, 0x0060, DeviceInfo().Data()));
        device->Engine().HandleResponse(GetAck(MakerUid, 0x0050, U16(0x8000)));
        device->Engine().HandleResponse(GetAck(
            MakerUid, 0x0051, Join({U16(0x8000), {1, 3, 3, 0, 0, 0}, Bytes(12, 0), Ascii("Fan")})));
        bool ended = false;
        wxTheApp->CallAfter(
            [&]
            {
                for (wxWindow* window : wxTopLevelWindows)
                {
                    auto* dialog = dynamic_cast<wxDialog*>(window);
                    if (dialog == nullptr || !dialog->IsModal())
                    {
                        continue;
                    }
                    if (auto* save = dynamic_cast<tsSaveRDMProfileDialog*>(dialog))
                    {
                        // Starts the save first, so the device goes away while the dialog is still
                        // waiting for the answer of 0x8000.
                        save->Save();
                        EXPECT_TRUE(save->IsCollecting());
                    }
                    // Nothing here closes the dialog: its device going away has to end the modal
                    // loop. If it did not, the call that opened it would not return.
                    device.reset();
                    ended = true;
                }
            });
        // The record is fetched before the dialog opens, as the device is gone once the call
        // returns.
        tsRdmManuafacturerSpecificPid* record =
            device->GetTypeRecord()->FindManufacturerSpecificPid(0x8000);
        if (parameter)
        {
            tsRdmParameterDialogs::OpenParameterDialog(m_Frame, *device, *record);
        }
        else
        {
            tsRdmParameterDialogs::SaveProfile(m_Frame, *device);
        }
        EXPECT_TRUE(ended) << "the dialog ended with its device";
        EXPECT_EQ(nullptr, device);
    }
    // Both turns, with the save broken off halfway, must leave the file exactly as it was.
    EXPECT_EQ(empty, testing_support::ReadFileText(m_Dir.File("gone.tpf"))) << "nothing stored";
}

} // namespace dialog_rdm_parameter_dialogs_test
