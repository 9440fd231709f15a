#pragma once
// Shared wx set-up for tests. Headless tests call EnsureWxBase() (strings, XML, files);
// window tests derive their fixture from WxGuiTest, which starts one wxApp on the display
// that the test script gives (Xvfb), and pump events instead of sleeping.
#include <functional>
#include <string>

#include <gtest/gtest.h>

class wxFrame;
class wxWindow;

namespace testing_support
{
void EnsureWxBase();
/// Starts the GUI once per process; false (with a reason) when no display is there.
bool EnsureWxGui(std::string* why = nullptr);
/// Before the GUI starts: moves this process onto an X server of its own, so tests that
/// type or move the pointer through the server neither reach nor get disturbed by windows of
/// tests running beside them. False (the shared display stays) when the GUI already runs or
/// no Xvfb could start.
bool UseOwnDisplay();

/// Presses the button with this id inside window as a click does: the event starts at the
/// button. Fails the test when there is no such button.
void ClickButton(wxWindow* window, int id);

/// Runs pending events, idle handlers and timers for about ms milliseconds.
void PumpEvents(int ms = 0);
/// Pumps until pred holds or ms pass; returns pred's last value.
bool PumpUntil(const std::function<bool()>& pred, int ms);

/// The child of the shown top-level window that a key pressed now would reach: the
/// toolkit's own focus widget, read without running any event (wx learns of focus changes
/// only from later events). Null when none or not found among its children.
wxWindow* ToolkitFocus(wxWindow* topLevel);

/// Saves a PNG of a window (or the whole screen when nullptr) into the artefact folder
/// (TESSRA_ARTIFACT_DIR, else <build>/artifacts) and returns its path, empty on failure.
std::string SaveScreenshot(const std::string& name, wxWindow* window = nullptr);

class WxGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
    }
};

/// A window test with a frame to parent what it tests; the frame, and with it its children,
/// is destroyed after the test. Fixtures with more set-up call WxFrameTest::SetUp first and
/// stop when IsSkipped().
class WxFrameTest : public WxGuiTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    wxFrame* m_Frame = nullptr;
};
} // namespace testing_support
