// QR-code labels of RDM devices: file names, the SVG document as validators and renderers
// read it, and a PNG that a QR decoder reads back to the device's text.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/sstream.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "RdmResponder.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "platform/FileWrite.h"
#include "support/Lab.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_qr_export_test
{

namespace
{
// Stands in for a real output port: its fixed "0-1" is the location part that the expected names
// and captions carry before "@17".
class ArtNetPort final : public tsOutputPortProperty
{
public:
    wxString GetUniverseShortText() const override { return "0-1"; }
};

// Runs the command through the shell and returns what it prints on standard output; error output
// is included only if the command redirects it. The status is the raw pclose value, 0 for a clean
// exit. If the pipe cannot be opened the status stays untouched, so callers start it at a value
// other than 0.
std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return out;
    }
    char buffer[512];
    std::size_t n = 0;
    // A short read still appends its n bytes; only a read of 0 ends the loop, so output longer
    // than the buffer arrives whole.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    {
        out.append(buffer, n);
    }
    // Closing waits for the child to finish, so it comes after the output is read to its end.
    const int rc = ::pclose(pipe);
    if (status != nullptr)
    {
        *status = rc;
    }
    return out;
}

// Label names contain spaces, which would split an unquoted path into several arguments. The path
// itself must hold no single quote.
std::string Quote(const std::string& path)
{
    return "'" + path + "'";
}

// Keeps a pool, a port, a temporary folder and a message sink for each test, so files and messages
// of one test do not reach the next.
class RdmQrExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        // A skip here keeps the test body from running, but TearDown still runs, so it has to cope
        // with an empty pool.
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why; // the caption is drawn with the toolkit
        }
        wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        // The pool is emptied while m_Port still exists: members are destroyed in reverse order,
        // the port before the pool, and the devices were given a pointer to that port.
        m_Pool.Clear(false, true);
        gRdmLibDeviceList.Clear();
        tsNetworkItem::Services() = tsNetworkItemServices();
        // The dialog callbacks are global and capture a test's locals by reference, so they must
        // not outlast the test.
        tsRdmDevice::GetQrExportDialogs() = {};
    }

    // Makes a device by hand, without discovery, and hands it to the pool. The UID bytes 12 34 and
    // 00 00 00 01 are what the tests expect as "1234-00000001".
    tsRdmDevice* AddDevice(unsigned fixtureId, unsigned address)
    {
        auto* device = new tsRdmDevice();
        const tsRdmUid uid{0x12, 0x34, 0, 0, 0, 1};
        device->SetUid(uid);
        device->SetOwners(nullptr, &m_Port);
        // No responder exists here to answer, so requests made up to this point are dropped.
        device->Engine().ClearRequests();
        device->SetFixtureId(fixtureId);
        device->SetAddress(address);
        m_Pool.Add(device, false);
        return device;
    }

    std::string Folder() const { return m_Dir.Path(); }

    kbPool m_Pool;
    ArtNetPort m_Port;
    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
};
} // namespace

// Takes the name apart by removing one part at a time: fixture id 0 drops the "#7 " prefix, and a
// detached port leaves the space and "@17" with nothing between them.
TEST_F(RdmQrExport, FileNamesCarryFixtureUidAndLocation)
{
    tsRdmDevice* device = AddDevice(7, 17);
    EXPECT_EQ(device->GetQrFileName(), "#7 1234-00000001 0-1@17.svg");
    device->SetFixtureId(0);
    EXPECT_EQ(device->GetQrFileName(), "1234-00000001 0-1@17.svg");
    device->DetachPort();
    EXPECT_EQ(device->GetQrFileName(), "1234-00000001 @17.svg");
    EXPECT_EQ(device->GetQrText(), "UID: 1234-00000001");

    device->SetFixtureId(7);
    device->SetOwners(nullptr, &m_Port);
    // The result is 1 for one device, although two files, an SVG and a PNG, are expected from it.
    ASSERT_EQ(tsRdmDevice::WriteQrCodes({device}, Folder(), false, true, nullptr), 1);
    EXPECT_TRUE(wxFileExists(Folder() + "/#7 1234-00000001 0-1@17.svg"));
    EXPECT_TRUE(wxFileExists(Folder() + "/#7 1234-00000001 0-1@17.png"));
}

// The sizes follow from modules 8 units wide: 25 * 8 plus a margin of 8 on both sides is 216. The
// banner adds 76, giving 292, and a caption another 30, giving 322.
TEST_F(RdmQrExport, SvgLayoutWithAndWithoutCaptionAndInverted)
{
    struct Case
    {
        bool inverted;
        bool caption;
        int height;
        const char* foreground;
        const char* background;
    };
    const Case cases[] = {{false, false, 292, "#000000", "#FFFFFF"},
                          {true, true, 322, "#FFFFFF", "#000000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "inverted " << c.inverted << " caption " << c.caption);
        const wxString svg = BuildQrSvg("UID: 1234-00000001", c.inverted, "#7 0-1@17", c.caption);
        // Reading the text back through an XML parser checks structure and attributes without
        // depending on white space or attribute order.
        wxStringInputStream in(svg);
        wxXmlDocument document(in);
        ASSERT_TRUE(document.IsOk());
        wxXmlNode* root = document.GetRoot();
        EXPECT_EQ(root->GetAttribute("width"), "216");
        EXPECT_EQ(root->GetAttribute("height"), wxString::Format("%d", c.height));
        EXPECT_EQ(root->GetAttribute("viewBox"), wxString::Format("0 0 216 %d", c.height));
        // Background, unused definition, modules, banner.
        wxXmlNode* background = root->GetChildren();
        ASSERT_EQ(background->GetName(), "rect");
        EXPECT_EQ(background->GetAttribute("fill"), c.background);
        // Two steps, because the definition node lies between the background and the modules.
        wxXmlNode* modules = background->GetNext()->GetNext();
        ASSERT_EQ(modules->GetName(), "g");
        EXPECT_EQ(modules->GetAttribute("fill"), c.foreground);
        wxXmlNode* first = modules->GetChildren();
        EXPECT_EQ(first->GetName() == "text", c.caption) << "the caption comes first";
        // Both start values lie outside the real range, so a drawing without module rectangles
        // fails the checks below.
        int minimum = 1000;
        int maximum = 0;
        for (wxXmlNode* r = first; r != nullptr; r = r->GetNext())
        {
            if (r->GetName() == "rect")
            {
                const int x = wxAtoi(r->GetAttribute("x"));
                minimum = std::min(minimum, x);
                maximum = std::max(maximum, x);
            }
        }
        // Columns from 8 to 200 in steps of 8 are (200 - 8) / 8 + 1 = 25.
        EXPECT_EQ(minimum, 8);
        EXPECT_EQ(maximum, 200) << "25 modules for the 18 characters at level High";
        wxXmlNode* banner = modules->GetNext();
        // The offset 216 is the height of the square symbol with its margins; it is the same in
        // both cases, so a caption does not move the banner.
        EXPECT_EQ(banner->GetAttribute("transform"), "translate(8,216)");
        EXPECT_EQ(banner->GetAttribute("fill"), c.foreground);
        int counts[3] = {0, 0, 0};
        for (wxXmlNode* shape = banner->GetChildren(); shape != nullptr; shape = shape->GetNext())
        {
            // Each comparison adds 0 or 1, so the three counters sort the shapes by element name.
            counts[0] += shape->GetName() == "polygon";
            counts[1] += shape->GetName() == "path";
            counts[2] += shape->GetName() == "rect";
        }
        EXPECT_EQ(counts[0], 9);
        EXPECT_EQ(counts[1], 6);
        EXPECT_EQ(counts[2], 11);
    }
}

// Checks the files with programs that share no code with the exporter: one parses the SVG, one
// renders it, and one decodes both pictures.
TEST_F(RdmQrExport, ToolsOfOthersReadWhatWeWrite)
{
    if (!testing_support::Lab::HasProgram("xmllint") ||
        !testing_support::Lab::HasProgram("rsvg-convert") ||
        !testing_support::Lab::HasProgram("zbarimg"))
    {
        GTEST_SKIP() << "xmllint, rsvg-convert or zbarimg missing (scripts/deps installs them)";
    }
    tsRdmDevice* device = AddDevice(7, 17);
    ASSERT_EQ(tsRdmDevice::WriteQrCodes({device}, Folder(), false, false, nullptr), 1);
    const std::string svg = Folder() + "/#7 1234-00000001 0-1@17.svg";
    const std::string png = Folder() + "/#7 1234-00000001 0-1@17.png";
    // Starts at a failing value, so a command that could not be started does not count as success.
    int status = -1;
    Shell("xmllint --noout " + Quote(svg) + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    Shell("rsvg-convert -o " + Quote(Folder() + "/rendered.png") + " " + Quote(svg) + " 2>&1",
        &status);
    EXPECT_EQ(status, 0);
    wxImage rendered(Folder() + "/rendered.png");
    ASSERT_TRUE(rendered.IsOk());
    EXPECT_EQ(rendered.GetHeight(), 292);
    wxImage ours(png);
    ASSERT_TRUE(ours.IsOk());
    EXPECT_EQ(ours.GetWidth(), 216);
    EXPECT_EQ(ours.GetHeight(), 292);
    // The decoder ends its output with a newline, hence the one in the expected text.
    EXPECT_EQ(Shell("zbarimg -q --raw " + Quote(png)), "UID: 1234-00000001\n");
    EXPECT_EQ(Shell("zbarimg -q --raw " + Quote(Folder() + "/rendered.png")),
              "UID: 1234-00000001\n");

    // A sub-device's longer text takes a larger symbol; the picture grows with it.
    const wxString subText = "UID: 1234-00000001 - 3";
    // 22 characters instead of 18 no longer fit the 25-module symbol, so the checks below compare
    // sizes relatively.
    const wxString subSvg = BuildQrSvg(subText, true, "#8 0-1@17", true);
    const std::string subPath = Folder() + "/sub.svg";
    {
        // The block closes the stream, so the whole document is written before the conversion is
        // given its path.
        std::ofstream out(subPath);
        out << subSvg.utf8_string();
    }
    ASSERT_TRUE(SaveSvgAsPng(subPath, true, "#8 0-1@17"));
    wxImage sub(Folder() + "/sub.png");
    ASSERT_TRUE(sub.IsOk());
    EXPECT_GT(sub.GetWidth(), 216);
    // Below the square symbol come 76 for the banner and 30 for the caption, 106 together,
    // whatever the symbol's size.
    EXPECT_EQ(sub.GetHeight(), sub.GetWidth() + 106);
    // The inverted label scans once its colours are turned back, as printed on black tape.
    sub.SetAlpha(nullptr);
    // GetData gives the image's own buffer of three bytes per pixel, so the loop changes the
    // picture in place: 0 becomes 255 and 255 becomes 0.
    unsigned char* pixels = sub.GetData();
    for (int i = 0; i < sub.GetWidth() * sub.GetHeight() * 3; ++i)
    {
        pixels[i] = static_cast<unsigned char>(255 - pixels[i]);
    }
    ASSERT_TRUE(sub.SaveFile(Folder() + "/sub-print.png", wxBITMAP_TYPE_PNG));
    EXPECT_EQ(Shell("zbarimg -q --raw " + Quote(Folder() + "/sub-print.png")),
              std::string(subText.utf8_string()) + "\n");
}

TEST_F(RdmQrExport, CaptionIsDrawnInThePictureColour)
{
    tsRdmDevice* device = AddDevice(7, 17);
    ASSERT_EQ(tsRdmDevice::WriteQrCodes({device}, Folder(), true, true, nullptr), 1);
    wxImage image(Folder() + "/#7 1234-00000001 0-1@17.png");
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetHeight(), 322);
    // Somewhere in the caption's line there is white text on the black background.
    int white = 0;
    // Rows 296 to 317 lie inside the caption's strip, which runs from 292 to 322, so white modules
    // or banner shapes are not counted.
    for (int y = 296; y < 318; ++y)
    {
        for (int x = 8; x < 120; ++x)
        {
            white += image.GetRed(x, y) > 200 ? 1 : 0;
        }
    }
    // The sample has 22 * 112 = 2464 pixels. A low threshold leaves room for different fonts and
    // smoothing, yet an empty strip fails.
    EXPECT_GT(white, 20);
}

// Goes through four exports in turn: nothing selected, style dialog cancelled, folder that does
// not exist, and success. The sink accumulates, so its count goes 1, 1, 2, 2.
TEST_F(RdmQrExport, ExportAsksAndReportsWhatItCouldNotWrite)
{
    tsRdmDevice::ExportQrCodes(&m_Pool);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "No RDM devices selected");

    tsRdmDevice* device = AddDevice(7, 17);
    device->SetSelected(true);
    int asked = 0;
    auto& dialogs = tsRdmDevice::GetQrExportDialogs();
    dialogs.askStyle = [&]
    {
        ++asked;
        // An empty optional stands for a cancelled dialog. The later count of 2 also shows that
        // cancelling added no message.
        return std::optional<tsRdmDevice::QrExportStyle>{};
    };
    dialogs.askFolder = [&] { return wxString(Folder()); };
    tsRdmDevice::ExportQrCodes(&m_Pool);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(wxFileExists(Folder() + "/#7 1234-00000001 0-1@17.svg")) << "cancelled";

    dialogs.askStyle = [] { return std::optional<tsRdmDevice::QrExportStyle>{{false, false}}; };
    dialogs.askFolder = [&] { return wxString(Folder() + "/missing"); };
    tsRdmDevice::ExportQrCodes(&m_Pool);
    ASSERT_EQ(m_Sink.Shown().size(), 2u);
    EXPECT_EQ(m_Sink.Shown()[1].caption, "Warning");
    EXPECT_NE(m_Sink.Shown()[1].text.Find("1234-00000001"), wxNOT_FOUND);

    dialogs.askFolder = [&] { return wxString(Folder()); };
    tsRdmDevice::ExportQrCodes(&m_Pool);
    // The count is still 2: a successful export shows nothing.
    EXPECT_EQ(m_Sink.Shown().size(), 2u);
    EXPECT_TRUE(wxFileExists(Folder() + "/#7 1234-00000001 0-1@17.png"));
}

// Fails one of the two files per round, so each must be reported by its own path.
TEST_F(RdmQrExport, EachFileOnAFullDiskIsNamedAndItsOldFileKept)
{
    tsRdmDevice* device = AddDevice(7, 17);
    device->SetSelected(true);
    auto& dialogs = tsRdmDevice::GetQrExportDialogs();
    dialogs.askStyle = [] { return std::optional<tsRdmDevice::QrExportStyle>{{false, false}}; };
    dialogs.askFolder = [&] { return wxString(Folder()); };
    for (const char* extension : {".svg", ".png"})
    {
        SCOPED_TRACE(extension);
        const std::string path = Folder() + "/#7 1234-00000001 0-1@17" + extension;
        // The temporary stream is destroyed at the end of the statement, which puts "old" on disk
        // before the export begins.
        std::ofstream(path, std::ios::binary) << "old";
        // Only this path gets the error; 0 lets the other file through.
        platform::SetWriteFault([&path](const std::string& p) { return p == path ? ENOSPC : 0; });
        const std::size_t before = m_Sink.Shown().size();
        tsRdmDevice::ExportQrCodes(&m_Pool);
        // The hook is global and refers to this round's path, so it is removed before a failing
        // assertion can leave the test.
        platform::SetWriteFault(nullptr);
        ASSERT_EQ(m_Sink.Shown().size(), before + 1);
        EXPECT_NE(m_Sink.Shown().back().text.Find(wxString::FromUTF8(path)), wxNOT_FOUND)
            << m_Sink.Shown().back().text;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "old");
    }
}

} // namespace objects_rdm_qr_export_test
