// The universe view on live sACN: OLA on lab host 1 sends universe 1, the sACN receive thread
// on host 2 writes it into a real universe found through the universe list, and a universe
// view in a shown frame follows it on its own timer. A screenshot is kept as an artefact.
#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/frame.h>

#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsUniverseViewGeometry.h"
#include "Object/kbPool.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "tessra/common/TessraObjects/LabStation.h"
#include "tessra/common/TessraObjects/UniverseTestKit.h"

namespace
{
using testing_support::Lab;

class UniverseViewLab : public universetest::UniverseTest
{
protected:
    void SetUp() override
    {
        universetest::UniverseTest::SetUp();
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        if (!m_Lab.Available())
        {
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        if (!Lab::HasProgram("olad"))
        {
            GTEST_SKIP() << "OLA is not installed";
        }
        ::chmod(m_Dir.Path().c_str(), 0755);
        gSettings.LogEnable = false;
        tsUniverse::SetServices({}); // the steady clock: frames are stamped by real time
        tsUniverseCanvas::SetScaleOverride(1.0F);
    }

    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->Destroy();
            testing_support::PumpEvents();
        }
        pool.Clear(false, false);
        tsUniverseCanvas::SetScaleOverride(0.0F);
        universetest::UniverseTest::TearDown();
    }

    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
    kbPool pool;
    wxFrame* frame = nullptr;

private:
};

TEST_F(UniverseViewLab, ShowsTheLiveValuesOlaSends)
{
    tsUniverse universe;
    universe.SetUniverseType(tsUniverseTypes::Sacn);
    universe.SetUniverseNumber(1);
    universe.ApplyType();
    universe.SetName("Stage");
    pool.Add(&universe, false);
    kbObjectWithPropertiesPool list{&universe};
    std::mutex listLock;
    tsUniverseListDirectory directory(
        list, [&] { listLock.lock(); }, [&] { listLock.unlock(); });

    std::unique_ptr<tsAcnSocket> acn;
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    acn = std::make_unique<tsAcnSocket>(
                                        std::vector<std::uint32_t>{Lab::Address(2)});
                                    ASSERT_TRUE(acn->JoinUniverse(1));
                                }));
    lab_station::NoReceiverEvents events;
    tsACNReceiveThread acnThread(*acn, directory, events);
    ASSERT_TRUE(acnThread.Start());

    frame = new wxFrame(nullptr, wxID_ANY, "universe view");
    frame->SetClientSize(1000, 600);
    auto* view = new tsUniverseCanvas(frame, wxID_ANY, "Stage", &universe, &pool);
    view->SetSize(0, 0, 1000, 600);
    frame->Show();

    testing_support::OlaPeer ola;
    ola.artNet = false;
    ola.e131 = true;
    ola.levels = "10,20,30,40,255,128";
    m_Lab.Spawn(1, ola.Script(m_Dir.Path()));
    ASSERT_TRUE(testing_support::OlaPeer::AwaitStreaming(m_Dir.Path()))
        << testing_support::OlaPeer::Logs(m_Dir.Path());

    // The program's 50 ms tick brings the universe to "receiving"; the view follows on its
    // own timer.
    const bool live = testing_support::PumpUntil(
        [&]
        {
            universe.OnTick(50);
            return universe.GetStatus() >= tsUniverse::StatusNormal &&
                   view->GetShownValue(1) == 10 && view->GetShownValue(6) == 128;
        },
        20000);
    ASSERT_TRUE(live) << testing_support::OlaPeer::Logs(m_Dir.Path());
    testing_support::PumpUntil([&] { return view->WasOfflineShown() == false; }, 2000);
    testing_support::PumpEvents(300); // let a paint of the live values reach the screen
    acnThread.Stop();

    struct Cell
    {
        int channel;
        int format;
        const char* text;
    };
    const Cell cells[] = {
        {1, 0, "10"}, {2, 0, "20"}, {5, 0, "255"}, {6, 0, "128"},
        {6, 1, "80"}, {6, 2, "50"}, {7, 0, ""}, // OLA sends six channels; the rest are zero and
                                                // show no text
    };
    for (const Cell& c : cells)
    {
        SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " format " << c.format);
        EXPECT_EQ(c.text, tsUniverseViewGeometry::ValueText(view->GetShownValue(c.channel),
                                                            c.format, false));
    }
    EXPECT_FALSE(view->WasOfflineShown());
    const std::string shot = testing_support::SaveScreenshot("universe_view_live", frame);
    EXPECT_FALSE(shot.empty());
    pool.Remove(&universe, false);
}
} // namespace
