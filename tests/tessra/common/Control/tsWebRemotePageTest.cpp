// The page in Web/ loaded by a headless Chromium against the controller and a fake show.
#include "Control/tsWebServerController.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "FakeWebRemoteModel.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "vek-wxlib/WebServer/WebClient.h"

namespace
{
// Gives the first of two usual paths that is executable, or an empty text, on which SetUp skips
// the test.
std::string FindChromium()
{
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    {
        if (std::system((std::string("test -x ") + candidate).c_str()) == 0)
        {
            return candidate;
        }
    }
    return {};
}

// Serves the page from the source tree with a model held in memory, so the browser's output can be
// compared with known names and its clicks with the model's journal.
class WebRemotePageTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base class ends only that SetUp, so without this check the code below
        // would still run.
        if (IsSkipped())
        {
            return;
        }
        m_Chromium = FindChromium();
        if (m_Chromium.empty())
        {
            GTEST_SKIP() << "chromium is not installed";
        }
        m_Model.AddFixture(12, "Spot", "left", {"Lamp On", "Reset"});
        m_Model.AddFixture(13, "Wash");
        m_Model.groups.push_back({1, {12, 13}});
        m_Model.AddTool(3, true);
        m_Model.AddTool(4, false);
        m_Model.testNames = {"Pan Tilt"};
        m_Controller = std::make_unique<tsWebServerController>(
            m_Model, wxString::FromUTF8(testing_support::SourceDir() + "/Web"));
        m_Controller->GetServer().SetBindAddress("127.0.0.1");
        // Port 0 lets the system choose; Load reads the real number back from GetPort.
        ASSERT_TRUE(m_Controller->Start(0));
    }
    // Loads the page, lets its requests finish and returns the resulting DOM.
    std::string Load(const std::string& hash, const std::string& extra = "")
    {
        // A new profile for each load, so no cached page or stored state carries over. It must
        // exist until the browser has ended.
        testing_support::TempDir profile;
        const std::string url =
            "http://127.0.0.1:" + std::to_string(m_Controller->GetPort()) + "/" + hash;
        // The time budget lets the page's requests and timers run before the output is taken. The
        // URL is quoted for the shell, and error output is dropped so that the DOM comes back
        // alone.
        const std::string command =
            m_Chromium +
            " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
            " --disable-background-networking --disable-component-update --disable-sync"
            " --user-data-dir=" +
            profile.Path() + " --virtual-time-budget=5000 " + extra + " '" + url + "' 2>/dev/null";
        // The server answers from this process's event loop, so events must be pumped while the
        // browser runs; a plain wait would leave its requests hanging.
        return webtest::RunPumping(command, 60000);
    }

    std::string m_Chromium;
    webremote_test::FakeWebRemoteModel m_Model;
    std::unique_ptr<tsWebServerController> m_Controller;
};

TEST_F(WebRemotePageTest, ListsFixturesGroupsAndIncludedTools)
{
    const std::string fixtures = Load("", "--dump-dom");
    EXPECT_NE(fixtures.find("12. Spot (left)</li>"), std::string::npos) << fixtures;
    EXPECT_NE(fixtures.find("13. Wash</li>"), std::string::npos);

    // The part after the hash picks the view inside the page and is not sent to the server.
    const std::string groups = Load("#Group", "--dump-dom");
    EXPECT_NE(groups.find("1. Group 1</li>"), std::string::npos) << groups;

    const std::string tools = Load("#Tool", "--dump-dom");
    EXPECT_NE(tools.find("3. Tool 3</li>"), std::string::npos) << tools;
    // Tool 4 was added as not included in the web view.
    EXPECT_EQ(tools.find("4. Tool 4"), std::string::npos);
}

TEST_F(WebRemotePageTest, FixtureViewShowsMacrosTestsAndNote)
{
    const std::string dom = Load("#Fixture/12", "--dump-dom");
    EXPECT_NE(dom.find(">Lamp On</button>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<option>All Parameters</option><option>Pan Tilt</option>"),
              std::string::npos);
    EXPECT_NE(dom.find("<h2 id=\"title\">12. Spot (left)</h2>"), std::string::npos);
    // Nothing was changed by looking.
    EXPECT_TRUE(m_Model.journal.empty());
    std::filesystem::create_directories(testing_support::ArtifactDir());
    const std::string shot = testing_support::ArtifactDir() + "/web_remote_fixture.png";
    // Loads the view again to leave a picture for a person to look at; its content is not checked.
    Load("#Fixture/12", "--window-size=412,760 --screenshot=" + shot);
}

TEST_F(WebRemotePageTest, ClickingThroughThePageDrivesTheShow)
{
    if (std::system("command -v chromedriver >/dev/null && "
                    "/usr/bin/python3 -c 'import selenium' >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "chromedriver or python3-selenium is not installed";
    }
    testing_support::TempDir profile;
    const std::string url = "http://127.0.0.1:" + std::to_string(m_Controller->GetPort()) + "/";
    // The script's error output is merged in, so a failed step can be read in the assertion
    // message.
    const std::string out = webtest::RunPumping(
        testing_support::DataDir("WebServer") + "/remote_page_check.py '" + url +
            "' " + m_Chromium + " " + profile.Path() + " 2>&1",
        90000);
    EXPECT_NE(out.find("done"), std::string::npos) << out;
    const webremote_test::Journal& j = m_Model.journal;
    // Looks for a line anywhere in the journal, so the checks below do not depend on the order of
    // the clicks.
    const auto has = [&](const std::string& line)
    { return std::find(j.begin(), j.end(), line) != j.end(); };
    EXPECT_TRUE(has("12: ApplyLayerAction 0 -1 -1 0"));
    EXPECT_TRUE(has("12: log Webserver Release"));
    EXPECT_TRUE(has("12: RunMacro Lamp On 0 16"));
    // Index 0 is "Pan Tilt", the model's first test; "All Parameters" would be -1.
    EXPECT_TRUE(has("12: StartTest 0 5000 0"));
    EXPECT_TRUE(has("12: log Webserver Changed Note: front & centre"));
    EXPECT_EQ(m_Model.fixtures[0]->note, "front & centre");
    EXPECT_TRUE(has("12: log Webserver Default On"));
    EXPECT_TRUE(has("13: log Webserver Default On"));
    // A tool runs after its reply has been sent, so the script may be done before it; the line is
    // waited for.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return has("tool 3: Execute"); }, 2000));
}
} // namespace
