// The show's teardown by its ending: File > New and Open delete every object; the program's
// end leaves only the fixtures undeleted (their destructors reach nothing but the show's
// memory) and still deletes every other kind, whose destructors leave groups, forget
// senders, close questions and unlink the fixtures; the window's end still writes the
// settings and stops its threads.
#include "TessraMain/tsShowClear.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "OpenShow.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/ConfigStore.h"
#include "platform/Sanitizer.h"
#include "support/WxTest.h"

namespace show_clear_test
{
std::vector<std::string>& Deleted()
{
    static std::vector<std::string> deleted;
    return deleted;
}

/// An object of the show that notes its destruction under its kind's name.
template <class T> class Noted final : public T
{
public:
    explicit Noted(std::string kind) : m_Kind(std::move(kind)) {}
    ~Noted() override { Deleted().push_back(m_Kind); }

private:
    std::string m_Kind;
};

struct Kind
{
    std::string name;
    /// Deleted at the program's end too (outside a leak-check build).
    bool deletedAtEnd;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"universe", true}, {"network item", true}, {"tool", true},     {"group", true},
        {"scene", true},    {"tracker", true},      {"fixture", false},
    };
    return kinds;
}

/// One object of each kind in pool; the fixture is partnered with the network item.
tsFixture* FillWithEveryKind(kbPool& pool)
{
    auto* fixture = new Noted<tsFixture>("fixture");
    auto* item = new Noted<tsNetworkItem>("network item");
    item->SetPartner(fixture);
    fixture->SetPartner(item);
    for (kbObjectWithProperties* object : std::vector<kbObjectWithProperties*>{
             new Noted<tsUniverse>("universe"), item, new Noted<tsToolObject>("tool"),
             new Noted<tsGroup>("group"), new Noted<tsScene>("scene"),
             new Noted<tsPSNTracker>("tracker"), fixture})
    {
        pool.Add(object, false, true);
    }
    return fixture;
}

class tsShowClearTest : public testing_support::WxGuiTest
{
};

TEST_F(tsShowClearTest, TheProgramsEndLeavesOnlyTheFixturesUndeleted)
{
    for (const tsShowClear::Ending ending :
         {tsShowClear::Ending::Show, tsShowClear::Ending::Program})
    {
        const bool atEnd = ending == tsShowClear::Ending::Program;
        SCOPED_TRACE(atEnd ? "program's end" : "show's end");
        kbPool pool;
        Deleted().clear();
        tsFixture* fixture = FillWithEveryKind(pool);
        tsShowClear::DeleteObjects(pool, ending);
        EXPECT_EQ(pool.GetCount(), 0u);
        bool fixtureDeleted = false;
        for (const Kind& kind : Kinds())
        {
            const bool deleted = std::count(Deleted().begin(), Deleted().end(), kind.name) == 1;
            const bool expected = !atEnd || kind.deletedAtEnd || platform::kLeakCheckBuild;
            EXPECT_EQ(deleted, expected) << kind.name;
            fixtureDeleted = fixtureDeleted || (kind.name == "fixture" && deleted);
        }
        EXPECT_EQ(Deleted().size(), Kinds().size() - (fixtureDeleted ? 0 : 1));
        if (!fixtureDeleted)
        {
            // Left whole, and the partner's teardown reached it.
            EXPECT_EQ(fixture->GetPartner(), nullptr);
            delete fixture;
        }
    }
}

class tsShowClearFrameTest : public main_frame_test::MainFrameFixture
{
};

TEST_F(tsShowClearFrameTest, TheProgramsEndStillWritesTheSettingsAndStopsTheThreads)
{
    for (const bool endsProgram : {false, true})
    {
        SCOPED_TRACE(endsProgram ? "program's end" : "window's end");
        platform::OpenConfigStore("VEK lighting", "Tessrav4")->Write("LastShow", "before");
        BuildFrame();
        m_Frame->SetCloseEndsProgram(endsProgram);
        Deleted().clear();
        FillWithEveryKind(*OpenPool());
        const auto* artNet = m_Frame->GetNetworkInput().ArtNetThread();
        ASSERT_TRUE(m_Frame->Close(true));
        if (artNet != nullptr)
        {
            EXPECT_FALSE(artNet->IsRunning());
        }
        m_Frame = nullptr;
        testing_support::PumpEvents(50);
        EXPECT_EQ(gMainFrame, nullptr);
        // Written through to the settings file: the store opened afresh reads it.
        auto store = platform::OpenConfigStore("VEK lighting", "Tessrav4");
        EXPECT_EQ(store->Read("LastShow", "(none)"), "");
        const std::size_t others = Kinds().size() - 1;
        EXPECT_EQ(Deleted().size(),
                  endsProgram && !platform::kLeakCheckBuild ? others : Kinds().size());
    }
}
} // namespace show_clear_test
