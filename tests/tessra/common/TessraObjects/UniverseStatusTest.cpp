#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/propgrid/props.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbStringProperty.h"
#include "Theme/tsScaleFactor.h"
#include "UniverseTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_status_test
{

namespace
{
using namespace universetest;
constexpr std::uint32_t A = Ip(10, 0, 0, 1);
constexpr std::uint32_t B = Ip(10, 0, 0, 2);

// Counts the refresh events a universe sends (with takesTexts false, as a view of labels
// and pictures listens: the tree).
class RefreshCounter : public wxEvtHandler
{
public:
    explicit RefreshCounter(tsUniverse& u, bool takesTexts = true) : m_Universe(u)
    {
        Bind(kbEVT_OBJECT_REFRESH, [this](wxCommandEvent&) { ++count; });
        u.AddReference(this, takesTexts);
    }
    ~RefreshCounter() override { m_Universe.RemoveReference(this); }
    int count = 0;

private:
    tsUniverse& m_Universe;
};

class NamedItem : public kbObjectWithProperties
{
public:
    explicit NamedItem(const wxString& name)
    {
        m_Generic.Init(this, "Generic");
        m_Name.Init(this, "Name", wxString(), 0, name);
        AddProperty(&m_Generic);
        AddProperty(&m_Name);
    }
    kbCategoryProperty m_Generic;
    kbStringProperty m_Name;
};

class UniverseStatus : public UniverseTest
{
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        gSettings.LogEnable = false;
    }

    std::unique_ptr<tsUniverse> Make(int type, std::uint32_t expected = 1)
    {
        auto u = std::make_unique<tsUniverse>();
        u->SetUniverseType(type);
        u->SetUniverseNumber(1);
        u->ApplyType();
        u->FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(expected));
        return u;
    }

    /// n seconds of ticks with one packet per tick from each given source.
    void Run(tsUniverse& u, tsReceiverCacheEntry& entry, int seconds,
             std::initializer_list<std::uint32_t> sources, int priority = -1)
    {
        for (int s = 0; s < seconds; ++s)
        {
            for (int t = 0; t < 20; ++t)
            {
                for (std::uint32_t source : sources)
                {
                    Deliver(u, entry, source, Filled(24, 1), priority);
                }
                clock.Advance(50);
                u.OnTick(50);
            }
        }
    }
};

TEST_F(UniverseStatus, TheSecondStepRunsOnTheTwentiethTick)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(24, 1));
    for (int i = 0; i < 19; ++i)
    {
        u->OnTick(50);
    }
    EXPECT_EQ(tsUniverse::StatusNone, u->GetStatus());
    u->OnTick(50);
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    EXPECT_EQ(std::vector<std::string>{"Detected"}, LogTexts());
    EXPECT_FALSE(log[0].alert);
    // The accumulator restarted: 19 more ticks take no step (the countdown stays).
    for (int i = 0; i < 19; ++i)
    {
        u->OnTick(50);
    }
    EXPECT_EQ(6, u->GetSenders()[0].countdown);
    u->OnTick(1500); // what exceeds 1000 is dropped
    EXPECT_EQ(5, u->GetSenders()[0].countdown);
    u->OnTick(999);
    EXPECT_EQ(5, u->GetSenders()[0].countdown);
}

TEST_F(UniverseStatus, ArtNetSourceLostOnTheSeventhStepAndBack)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    tsReceiverCacheEntry entry;
    Run(*u, entry, 1, {A});
    ASSERT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    // The step of the last packet's second was the first; five more keep the source.
    for (int step = 2; step <= 6; ++step)
    {
        Second(*u);
        ASSERT_EQ(tsUniverse::StatusNormal, u->GetStatus()) << "step " << step;
    }
    Second(*u);
    EXPECT_EQ(tsUniverse::StatusLost, u->GetStatus());
    EXPECT_EQ((std::vector<std::string>{"Detected", "Lost"}), LogTexts());
    EXPECT_TRUE(log[1].alert);
    EXPECT_EQ(0u, u->GetSenderCount());
    EXPECT_EQ(0u, entry.lastSender.load()); // the receive thread selects a sender again
    EXPECT_EQ("-", u->GetValueText("GenericInfo"));
    EXPECT_EQ("-", u->GetSenderText());

    Run(*u, entry, 1, {A});
    EXPECT_EQ((std::vector<std::string>{"Detected", "Lost", "Back"}), LogTexts());
}

TEST_F(UniverseStatus, SacnSourceLostOnTheFifthStep)
{
    auto u = Make(tsUniverseTypes::Sacn);
    tsReceiverCacheEntry entry;
    Run(*u, entry, 1, {A}, 100);
    for (int step = 2; step <= 4; ++step)
    {
        Second(*u);
    }
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    Second(*u);
    EXPECT_EQ(tsUniverse::StatusLost, u->GetStatus());
}

TEST_F(UniverseStatus, SacnSenderCountAgainstExpectedSenders)
{
    auto u = Make(tsUniverseTypes::Sacn, 2);
    tsReceiverCacheEntry entry;
    Run(*u, entry, 1, {A}, 100);
    EXPECT_EQ(tsUniverse::StatusSacnCount, u->GetStatus());
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("WARNING! sACN Number of Senders does not match: 10.0.0.1, Priority: 100",
              log[0].text);
    EXPECT_TRUE(log[0].alert);

    Run(*u, entry, 1, {A, B}, 100);
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    EXPECT_EQ("Universe back normal", log.back().text);
    EXPECT_EQ("10.0.0.2, Priority: 100 | 10.0.0.1, Priority: 100", u->GetSenderText());
    EXPECT_EQ(u->GetSenderText(), u->GetValueString("GenericSender"));
}

TEST_F(UniverseStatus, TwoArtNetSourcesWarnThenGoBackToNormal)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    tsReceiverCacheEntry entry;
    Run(*u, entry, 1, {A, B});
    EXPECT_EQ(tsUniverse::StatusMultiple, u->GetStatus());
    EXPECT_EQ(std::vector<std::string>{"WARNING! Multiple Senders: 10.0.0.2 | 10.0.0.1"},
              LogTexts());
    EXPECT_TRUE(log[0].alert);
    Run(*u, entry, 7, {B}); // A expires on the seventh step
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    EXPECT_EQ("Universe back normal", log.back().text);
    EXPECT_EQ(2u, log.size());
}

TEST_F(UniverseStatus, FrameRateAndChannelCountInInfo)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    tsReceiverCacheEntry entry;
    Second(*u); // sets the time of the last rate computation
    for (int i = 0; i < 20; ++i)
    {
        Deliver(*u, entry, A, Filled(24, 1));
        if (i < 10)
        {
            Deliver(*u, entry, A, Filled(24, 1));
        }
        clock.Advance(50);
        u->OnTick(50);
    }
    EXPECT_EQ(30, u->GetFramesPerSecond());
    EXPECT_EQ("24 Channels, 30 Fps", u->GetValueText("GenericInfo"));
    EXPECT_EQ(1, u->GetTreeImage(0));
    EXPECT_EQ(-1, u->GetTreeImage(1));
}

// Every place that shows "Info" (lists, the property grid, copies, sorting) shows the text of
// the last once-a-second step, and the property is marked changed only when that text moved.
TEST_F(UniverseStatus, EveryReaderOfInfoShowsTheCurrentText)
{
    wxString expected;
    struct Reader
    {
        const char* name;
        std::function<wxString(tsUniverse&, kbProperty&)> read;
    };
    const Reader readers[] = {
        {"list", [](tsUniverse& u, kbProperty&) { return u.GetValueString("GenericInfo"); }},
        {"value text", [](tsUniverse&, kbProperty& p) { return p.GetValueText(); }},
        {"variant", [](tsUniverse&, kbProperty& p) { return p.GetVariant().GetString(); }},
        {"grid cell",
         [](tsUniverse&, kbProperty& p)
         {
             std::unique_ptr<wxPGProperty> cell(p.AddPropertyToPropertyGrid(nullptr));
             return cell->GetValue().GetString();
         }},
        {"copy",
         [](tsUniverse&, kbProperty& p)
         {
             kbValueCopy* copy = p.GetValueCopy();
             const wxString text = static_cast<kbValueCopyOf<wxString>*>(copy)->value;
             p.DeleteValueCopy(copy);
             return text;
         }},
        {"sorting",
         [&expected](tsUniverse&, kbProperty& p)
         {
             const kbStringProperty same(nullptr, "x", "x", 0, expected);
             return p.CompareValue(&same) == 0 ? expected : wxString("differs");
         }},
    };
    struct Step
    {
        const char* name;
        int packetsPerTick;
        const char* info;
        bool changed;
    };
    const Step steps[] = {
        {"first rate", 1, "24 Channels, 20 Fps", true},
        {"same rate", 1, "24 Channels, 20 Fps", false},
        {"new rate", 2, "24 Channels, 40 Fps", true},
        {"stopped", 0, "24 Channels, 0 Fps", true},
    };
    auto u = Make(tsUniverseTypes::ArtNet);
    kbProperty* info = u->FindProperty("GenericInfo");
    ASSERT_NE(info, nullptr);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(24, 1));
    Second(*u); // sets the time of the last rate computation
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        info->m_Changed = false;
        for (int t = 0; t < 20; ++t)
        {
            for (int p = 0; p < step.packetsPerTick; ++p)
            {
                Deliver(*u, entry, A, Filled(24, 1));
            }
            clock.Advance(50);
            u->OnTick(50);
        }
        EXPECT_EQ(step.changed, info->m_Changed);
        expected = step.info;
        for (const Reader& reader : readers)
        {
            SCOPED_TRACE(reader.name);
            EXPECT_EQ(expected, reader.read(*u, *info));
        }
        EXPECT_EQ(step.changed, info->m_Changed) << "reading it changes nothing";
    }
}

// "Info" for frame lengths from none to beyond a universe and for rates of one to thousands.
TEST_F(UniverseStatus, InfoTextForEveryLengthAndRate)
{
    struct Case
    {
        std::size_t length;
        int packets; ///< in one second
        const char* info;
    };
    const Case cases[] = {{24, 1, "24 Channels, 1 Fps"},   {512, 44, "512 Channels, 44 Fps"},
                          {1, 9, "1 Channels, 9 Fps"},     {0, 5, "0 Channels, 5 Fps"},
                          {600, 3, "600 Channels, 3 Fps"}, {512, 12345, "512 Channels, 12345 Fps"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info);
        auto u = Make(tsUniverseTypes::ArtNet);
        tsReceiverCacheEntry entry;
        Deliver(*u, entry, A, Filled(24, 1)); // a sender that stays through the second
        Second(*u);
        for (int p = 0; p < c.packets; ++p)
        {
            Deliver(*u, entry, A, Filled(c.length, 1));
        }
        for (int t = 0; t < 20; ++t)
        {
            clock.Advance(50);
            u->OnTick(50);
        }
        EXPECT_EQ(c.info, u->GetValueText("GenericInfo"));
    }
}

TEST_F(UniverseStatus, RefreshOnlyWhenSomethingHappened)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    RefreshCounter refreshes(*u);
    Second(*u);
    Second(*u);
    EXPECT_EQ(0, refreshes.count); // no senders, "Info" "-", no change
    EXPECT_TRUE(log.empty());

    tsReceiverCacheEntry entry;
    Run(*u, entry, 2, {A});
    EXPECT_EQ(1, refreshes.count); // the second second showed the same status, rate and sender
    u->RemoveSender(A);
    Second(*u); // status and "Info" change
    Second(*u); // nothing changes any more
    EXPECT_EQ(2, refreshes.count);
}

// A steady stream refreshes nothing; every change of what the lists, the tree and the plan view
// show of a receiving universe (status, "Info", the senders' text) refreshes it in its step.
// A listener that shows no list texts (the tree) gets only the refreshes of a new status.
TEST_F(UniverseStatus, RefreshFollowsWhatIsShown)
{
    struct Case
    {
        const char* name;
        /// One tick of the second under test: delivers what the case changes.
        std::function<void(tsUniverse&, tsReceiverCacheEntry&, NamedItem&)> tick;
        int refreshes;
        int labelRefreshes; ///< of those, what a listener without list texts gets
        int status;
        const char* info;
        const char* sender;
    };
    const auto steady = [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem&)
    { Deliver(u, e, A, Filled(24, 1), 100); };
    const Case cases[] = {
        {"steady", steady, 0, 0, tsUniverse::StatusNormal, "24 Channels, 20 Fps",
         "Rack, Priority: 100"},
        {"rate",
         [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem&)
         {
             Deliver(u, e, A, Filled(24, 1), 100);
             Deliver(u, e, A, Filled(24, 1), 100);
         },
         1, 0, tsUniverse::StatusNormal, "24 Channels, 40 Fps", "Rack, Priority: 100"},
        {"length",
         [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem&)
         { Deliver(u, e, A, Filled(48, 1), 100); },
         1, 0, tsUniverse::StatusNormal, "48 Channels, 20 Fps", "Rack, Priority: 100"},
        {"priority",
         [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem&)
         { Deliver(u, e, A, Filled(24, 1), 90); },
         1, 0, tsUniverse::StatusNormal, "24 Channels, 20 Fps", "Rack, Priority: 90"},
        {"renamed item",
         [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem& item)
         {
             item.m_Name.SetValue("Truss");
             Deliver(u, e, A, Filled(24, 1), 100);
         },
         1, 0, tsUniverse::StatusNormal, "24 Channels, 20 Fps", "Truss, Priority: 100"},
        {"second sender",
         [](tsUniverse& u, tsReceiverCacheEntry& e, NamedItem&)
         {
             // One cache entry per universe, as a receive thread has: it selects each time.
             Deliver(u, e, A, Filled(24, 1), 100);
             Deliver(u, e, B, Filled(24, 1), 100);
         },
         1, 1, tsUniverse::StatusSacnCount, "24 Channels, 40 Fps",
         "10.0.0.2, Priority: 100 | Rack, Priority: 100"},
        {"stopped", [](tsUniverse&, tsReceiverCacheEntry&, NamedItem&) {}, 1, 0,
         tsUniverse::StatusNormal, "24 Channels, 0 Fps", "Rack, Priority: 100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto u = Make(tsUniverseTypes::Sacn);
        NamedItem rack("Rack");
        networkItems = {{A, &rack}};
        tsReceiverCacheEntry entry;
        Second(*u); // sets the time of the last rate computation
        Run(*u, entry, 2, {A}, 100);
        ASSERT_EQ("Rack, Priority: 100", u->GetSenderText());
        RefreshCounter refreshes(*u);
        RefreshCounter labels(*u, false);
        for (int t = 0; t < 20; ++t)
        {
            c.tick(*u, entry, rack);
            clock.Advance(50);
            u->OnTick(50);
        }
        EXPECT_EQ(c.refreshes, refreshes.count);
        EXPECT_EQ(c.labelRefreshes, labels.count);
        EXPECT_EQ(c.status, u->GetStatus());
        EXPECT_EQ(c.info, u->GetValueText("GenericInfo"));
        EXPECT_EQ(c.sender, u->GetSenderText());
        // And a steady second after it is quiet again, unless the stream stopped (its rate
        // stays 0 until the sender is lost).
        for (int t = 0; t < 20; ++t)
        {
            c.tick(*u, entry, rack);
            clock.Advance(50);
            u->OnTick(50);
        }
        EXPECT_EQ(c.refreshes, refreshes.count);
    }
}

// A stream that stops shows its rate fall at once and its loss on the fifth step after its
// last packet.
TEST_F(UniverseStatus, AStoppedSacnStreamRefreshesItsRateAtOnceAndItsLossOnTime)
{
    auto u = Make(tsUniverseTypes::Sacn);
    tsReceiverCacheEntry entry;
    Second(*u);
    Run(*u, entry, 2, {A}, 100);
    RefreshCounter refreshes(*u);
    std::vector<int> atStep;
    for (int step = 1; step <= 6; ++step)
    {
        const int before = refreshes.count;
        Second(*u);
        if (refreshes.count != before)
        {
            atStep.push_back(step);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 4}), atStep);
    EXPECT_EQ(tsUniverse::StatusLost, u->GetStatus());
    EXPECT_EQ("-", u->GetValueText("GenericInfo"));
}

// The views are told of what the fixtures read of a universe only when it moved: a steady
// stream tells them nothing; other values, another length, another sender, an override and
// a new status do, once.
TEST_F(UniverseStatus, NewValuesAreToldOnlyWhenTheyMove)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    tsReceiverCacheEntry entry;
    const auto told = [&]
    {
        const bool news = u->HasNewValues();
        u->ShowNewValues();
        return news;
    };
    EXPECT_FALSE(told()) << "a new universe";
    const auto OneMoved = [](std::size_t length, std::size_t at)
    {
        auto values = Filled(length, 2);
        values[at] = 3;
        return values;
    };
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool tells;
    } cases[] = {
        {"the first frame", [&] { Deliver(*u, entry, A, Filled(24, 1)); }, true},
        {"the same frame again", [&] { Deliver(*u, entry, A, Filled(24, 1)); }, false},
        {"data arrive (a new status)", [&] { Second(*u); }, true},
        {"a steady second",
         [&]
         {
             Deliver(*u, entry, A, Filled(24, 1));
             Second(*u);
         },
         false},
        {"another value", [&] { Deliver(*u, entry, A, Filled(24, 2)); }, true},
        {"a shorter frame", [&] { Deliver(*u, entry, A, Filled(12, 2)); }, true},
        {"another sender, the same values", [&] { Deliver(*u, entry, B, Filled(12, 2)); }, true},
        {"an override", [&] { u->SetChannelOverride(3, 10); }, true},
        {"nothing", [] {}, false},
        // One byte moves anywhere in a frame of any length: the first, the last, one between.
        {"a whole frame", [&] { Deliver(*u, entry, B, Filled(512, 2)); }, true},
        {"its first value moves", [&] { Deliver(*u, entry, B, OneMoved(512, 0)); }, true},
        {"back again", [&] { Deliver(*u, entry, B, Filled(512, 2)); }, true},
        {"its last value moves", [&] { Deliver(*u, entry, B, OneMoved(512, 511)); }, true},
        {"that frame again", [&] { Deliver(*u, entry, B, OneMoved(512, 511)); }, false},
        {"an odd length", [&] { Deliver(*u, entry, B, Filled(77, 2)); }, true},
        {"its last value moves", [&] { Deliver(*u, entry, B, OneMoved(77, 76)); }, true},
        {"one in between moves", [&] { Deliver(*u, entry, B, OneMoved(77, 33)); }, true},
        {"that frame again", [&] { Deliver(*u, entry, B, OneMoved(77, 33)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(c.tells, told());
        EXPECT_FALSE(told()) << "told once";
    }
}

// The plan view repaints a universe when its stamp moves: at an ordinary zoom for the status
// dot and the override frame only, at the closest zoom also for the channel bars and texts.
TEST_F(UniverseStatus, LiveStampFollowsWhatTheDetailsShow)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    const float scale = gScaleFactor > 0.0F ? gScaleFactor : 1.0F;
    const float ordinary = 1.0F / scale;
    const float closest = 0.05F / scale;
    auto stamps = [&] { return std::make_pair(u->GetLiveStamp(ordinary, false),
                                              u->GetLiveStamp(closest, false)); };
    const auto quiet = stamps();
    Second(*u);
    EXPECT_EQ(quiet, stamps()) << "a quiet universe shows nothing new";

    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(24, 1));
    const auto afterFrame = stamps();
    EXPECT_EQ(quiet.first, afterFrame.first) << "values are not drawn at that zoom";
    EXPECT_NE(quiet.second, afterFrame.second) << "the bars show the new frame";

    Second(*u); // "Detected": the dot turns green
    ASSERT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    const auto detected = stamps();
    EXPECT_NE(afterFrame.first, detected.first);
    EXPECT_NE(afterFrame.second, detected.second);

    u->SetChannelOverride(3, 10); // the red override frame
    const auto overridden = stamps();
    EXPECT_NE(detected.first, overridden.first);
    EXPECT_EQ(overridden, stamps()) << "asking again changes nothing";
    u->SetChannelOverride(3, -1);
    EXPECT_NE(overridden.first, stamps().first);
}

TEST_F(UniverseStatus, SendersAreLinkedToNetworkItemsOnTheSecondStep)
{
    auto u = Make(tsUniverseTypes::Sacn);
    RefreshCounter refreshes(*u);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(24, 1), 100);
    EXPECT_EQ(nullptr, u->GetSenders()[0].networkItem); // never looked up on a receive thread
    NamedItem node("Rack Node");
    networkItems.push_back({A, &node});
    Second(*u);
    EXPECT_EQ(&node, u->GetSenders()[0].networkItem);
    EXPECT_EQ("Rack Node, Priority: 100", u->GetSenderText());
    NamedItem unnamed("");
    Deliver(*u, entry, B, Filled(24, 1), 90);
    networkItems.push_back({B, &unnamed});
    Second(*u);
    EXPECT_EQ("10.0.0.2, Priority: 90 | Rack Node, Priority: 100", u->GetSenderText());
}

TEST_F(UniverseStatus, OverridesAreHandedOffOncePerChange)
{
    auto u = Make(tsUniverseTypes::ArtNet);
    u->SetUniverseNumber(7);
    u->OnTick(50);
    EXPECT_TRUE(handOffs.empty()); // never changed: nothing handed off
    u->SetChannelOverride(0, 200);
    u->OnTick(50);
    ASSERT_EQ(1u, handOffs.size());
    EXPECT_EQ(7, handOffs[0].number);
    EXPECT_EQ(tsUniverseTypes::ArtNet, handOffs[0].type);
    EXPECT_EQ(1, handOffs[0].flags[0]);
    EXPECT_EQ(200, handOffs[0].values[0]);
    EXPECT_EQ(0, handOffs[0].flags[1]);
    u->SetChannelOverride(0, 200);
    u->OnTick(50);
    u->OnTick(50);
    EXPECT_EQ(1u, handOffs.size());
    u->SetChannelOverride(0, -1);
    u->OnTick(50);
    ASSERT_EQ(2u, handOffs.size());
    EXPECT_EQ(0, handOffs[1].flags[0]);
}
} // namespace

} // namespace objects_universe_status_test
