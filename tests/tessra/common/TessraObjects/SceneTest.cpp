/*
 * Checks a scene through its whole use: values are captured from fixtures or from their universe,
 * played with a fade or at once, released, saved and loaded as XML, duplicated and recaptured.
 * Playback is judged by the channel overrides it leaves in the shared universe, and a fade moves
 * on only as far as Tick drives the fixture. Scenes made by AddScene live in the pool of the
 * shared context, which the load, duplicate and update tests then inspect.
 */
#include "TessraObjects/Scenes/tsScene.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectEvents.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_scene_test
{

namespace
{
using fixture_fakes::FixtureShowTest;
using Ints = std::vector<int>;

// Spot "Standard": Intensity, Pan, Pan fine, Zoom on channels 1 to 4 of sACN universe 1.
class SceneTest : public FixtureShowTest
{
protected:
    // The updater is static and outlives the test that sets it. The one set below captures locals
    // by reference, so a later update command would call into a dead stack frame.
    void TearDown() override { tsScene::SetUpdater(nullptr); }

    tsFixture& Spot(unsigned id, const wxString& patch = "s1.1")
    {
        tsFixture& f = Make("Spot", "Standard", patch);
        f.SetId(id);
        return f;
    }
    tsScene& AddScene(unsigned id, const wxString& name = "Scene")
    {
        auto* scene = new tsScene(name);
        scene->SetId(id);
        m_Context.m_Pool.Add(scene, false);
        return *scene;
    }
    // One tick is 50 ms of fade time: 20 ticks are one second, half of a 2000 ms fade.
    void Tick(tsFixture& f, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            f.OnTick(50);
        }
    }
    // Here first counts from 0, while patches and Receive count from 1: a fixture patched at s1.11
    // starts at index 10. A value of -1 means that nothing overrides the channel.
    Ints Overrides(int first, int count)
    {
        Ints values;
        for (int i = first; i < first + count; ++i)
        {
            values.push_back(m_Universe.GetChannelOverride(i));
        }
        return values;
    }
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
    // stand in a function that returns one.
    static std::unique_ptr<wxXmlDocument> Parse(const wxString& text)
    {
        auto doc = std::make_unique<wxXmlDocument>();
        wxStringInputStream in(text);
        EXPECT_TRUE(doc->Load(in));
        return doc;
    }
};

TEST_F(SceneTest, NewSceneDefaultsAndKey)
{
    tsScene scene;
    EXPECT_EQ(scene.GetId(), 1u);
    EXPECT_EQ(scene.GetSceneName(), "New Scene");
    EXPECT_EQ(scene.GetValueText("GenericDescription"), "Scene");
    EXPECT_FALSE(scene.IsOnlyControlled());
    EXPECT_NE(scene.FindProperty("GenericScneneID"), nullptr);
    EXPECT_TRUE(scene.GetRecords().empty());
    EXPECT_EQ(tsScene("Wash").GetSceneName(), "Wash");
}

TEST_F(SceneTest, CaptureStoresActiveLayersOrTheUniverseValues)
{
    // Channel 2 carries Pan and channel 4 Zoom. Pan gets a layer from its lock below, Zoom gets
    // none, so the 33 may turn up only when the universe itself is captured.
    m_Universe.Receive(2, 100);
    m_Universe.Receive(4, 33);
    tsFixture& patched = Spot(1);
    patched.GetParameterAt(0)->SetControlValue(180, 0);
    patched.GetParameterAt(1)->Lock(); // Locked at the received 100
    tsFixture& unpatched = Spot(2, "-");
    unpatched.GetParameterAt(0)->SetControlValue(50, 0);

    struct Case
    {
        bool onlyControlled;
        Ints patchedValues;
        Ints unpatchedValues;
    };
    // Intensity is 180 in both modes, being the layer's value and also what the universe shows.
    // The unpatched fixture's 50 exists as a layer only, so the second mode does not store it.
    const Case cases[] = {
        // Any active layer counts; a parameter without one stores nothing.
        {true, {180, 100, -1, -1}, {50, -1, -1, -1}},
        // What the universe shows; an unpatched fixture's parameters have no channel.
        {false, {180, 100, 0, 33}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        tsScene scene;
        scene.SetOnlyControlled(c.onlyControlled);
        scene.Capture(kbObjectWithPropertiesPool{&patched, &unpatched, &patched});
        ASSERT_EQ(scene.GetRecords().size(), 3u) << "a fixture listed twice is captured twice";
        EXPECT_EQ(scene.GetFixtureIds(), (Ints{1, 2, 1}));
        EXPECT_EQ(scene.GetRecords()[0].values, c.patchedValues) << c.onlyControlled;
        EXPECT_EQ(scene.GetRecords()[1].values, c.unpatchedValues) << c.onlyControlled;
    }
}

TEST_F(SceneTest, PlayFadesStoredValuesAndLeavesTheOthers)
{
    m_Universe.Receive(1, 100);
    m_Universe.Receive(2, 100);
    m_Universe.Receive(4, 100);
    tsFixture& f = Spot(7);
    f.GetParameterAt(3)->SetControlValue(90, 0);
    tsScene& scene = AddScene(1);
    // Three values for four parameters: Intensity goes to 200, Pan to 0, Pan fine is left alone by
    // the -1, and Zoom lies past the end of the record.
    scene.AddRecord({7, {200, 0, -1}});

    scene.Play(2000);
    EXPECT_EQ(f.GetFadeTimeRemaining(), 2000);
    EXPECT_EQ(f.GetStatus(), static_cast<int>(tsFixtureStatus::Controlled));
    // Both channels start from the received 100, so after 1000 of 2000 ms they stand at 100 + 100
    // / 2 = 150 and 100 - 100 / 2 = 50.
    Tick(f, 20);
    EXPECT_EQ(Overrides(0, 2), (Ints{150, 50})) << "half way after one second";
    Tick(f, 20);
    EXPECT_EQ(Overrides(0, 4), (Ints{200, 0, -1, 90}))
        << "-1 and values past the record keep what they had";

    // No tick follows: a release with time 0 has to act within the call.
    scene.Release(0);
    EXPECT_EQ(Overrides(0, 4), (Ints{-1, -1, -1, -1}))
        << "the Controlled layer of every parameter goes, also the one the scene did not set";
    EXPECT_EQ(f.GetStatus(), 0);
}

TEST_F(SceneTest, PlayAtOnceUsesTheFirstRecordOfAFixtureOnce)
{
    tsFixture& seven = Spot(7);
    Spot(8, "s1.11");
    tsScene& scene = AddScene(1);
    scene.AddRecord({8, {30}});
    scene.AddRecord({7, {10, 20}});
    // Were this second record for fixture 7 played as well, 99 would show on all four channels;
    // were it used to fill up the first one, on channels 3 and 4.
    scene.AddRecord({7, {99, 99, 99, 99}});
    scene.AddRecord({42, {1}}); // no such fixture: skipped
    scene.Play(0);
    EXPECT_EQ(Overrides(0, 4), (Ints{10, 20, -1, -1}));
    EXPECT_EQ(m_Universe.GetChannelOverride(10), 30);
    EXPECT_EQ(seven.GetParameterAt(0)->GetControlValue(), 10);
    EXPECT_EQ(scene.FindRecord(7)->values, (Ints{10, 20}));
    EXPECT_EQ(scene.FindRecord(42)->fixtureId, 42);
    EXPECT_EQ(scene.FindRecord(9), nullptr);
}

TEST_F(SceneTest, ShowFileRoundTripKeepsEveryValue)
{
    tsScene& scene = AddScene(4, "Wash");
    scene.SetOnlyControlled(true);
    scene.AddRecord({7, {200, -1, 0, 255}});
    scene.AddRecord({-1, {}});
    wxXmlNode section(wxXML_ELEMENT_NODE, "Scenes");
    scene.SaveToXml(&section);
    wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "Scene");
    // The first child carries the scene's own properties as attributes; the records sit in the
    // sibling after it. Their Val attributes count from 1, so Val2 is values[1].
    const wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetAttribute("ID"), "4");
    EXPECT_EQ(generic->GetAttribute("Only_Controlled_Parameters"), "True");
    const wxXmlNode* record = generic->GetNext()->GetChildren();
    EXPECT_EQ(record->GetAttribute("ParameterCount"), "4");
    EXPECT_EQ(record->GetAttribute("Val2"), "-1");

    // The last argument deletes the scene, so the reference is dead from here on and the checks
    // below read the loaded scene alone.
    m_Context.m_Pool.Remove(&scene, false, true, true);
    ASSERT_EQ(tsScene::LoadScenesFromXml(&section, m_Context.m_Pool), 1);
    auto* loaded = dynamic_cast<tsScene*>(m_Context.m_Pool.GetObjects().back());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetId(), 4u);
    EXPECT_EQ(loaded->GetSceneName(), "Wash");
    EXPECT_TRUE(loaded->IsOnlyControlled());
    ASSERT_EQ(loaded->GetRecords().size(), 2u);
    EXPECT_EQ(loaded->GetRecords()[0].values, (Ints{200, -1, 0, 255}));
    EXPECT_EQ(loaded->GetRecords()[1].fixtureId, -1);
    EXPECT_TRUE(loaded->GetRecords()[1].values.empty());
    EXPECT_EQ(loaded->GetFixtureIds(), (Ints{7, -1}));

    wxXmlNode empty(wxXML_ELEMENT_NODE, "Scenes");
    tsScene().SaveToXml(&empty);
    EXPECT_EQ(empty.GetChildren()->GetChildren()->GetNext(), nullptr)
        << "no records: no SceneFixtures";
}

TEST_F(SceneTest, DamagedRecordsStoreNothingWhereTheyCannotBeRead)
{
    // The attributes of one damaged SceneFixture, then the fixture id and the values expected from
    // them. The record is kept in every case; an id that cannot be read becomes -1.
    struct Case
    {
        const char* record;
        int id;
        Ints values;
    };
    const std::string many = "ParameterCount=\"100000000\" Val1=\"5\"";
    // ParameterCount sets how many values there are, and one that is missing, no number or outside
    // 0 to 255 becomes -1: a count of 2 with 256 and -2 gives {-1, -1}. A count that is negative
    // or no number gives an empty record.
    const Case cases[] = {
        // A short record never plays a blackout on the channels it lacks.
        {R"(ID="3" ParameterCount="3" Val1="40")", 3, {40, -1, -1}},
        {R"(ID="3" ParameterCount="2" Val1="256" Val2="-2")", 3, {-1, -1}},
        {R"(ID="3" ParameterCount="2" Val1="x" Val2="12")", 3, {-1, 12}},
        {R"(ID="seven" ParameterCount="1" Val1="1")", -1, {1}},
        {R"(ID="3" ParameterCount="many" Val1="1")", 3, {}},
        {R"(ID="3" ParameterCount="-4")", 3, {}},
        {R"(ID="99999999999" ParameterCount="0")", -1, {}},
    };
    for (const Case& c : cases)
    {
        auto doc = Parse(wxString("<Scene><SceneFixtures><Other/><SceneFixture ") + c.record +
                         "/></SceneFixtures></Scene>");
        tsScene scene;
        scene.LoadChildrenFromXml(doc->GetRoot());
        ASSERT_EQ(scene.GetRecords().size(), 1u) << c.record;
        EXPECT_EQ(scene.GetRecords()[0].fixtureId, c.id) << c.record;
        EXPECT_EQ(scene.GetRecords()[0].values, c.values) << c.record;
    }
    // The count claims 100,000,000 values and the element brings one: the size stops at
    // kMaxValues, and Val1 still lands in front.
    auto doc = Parse("<Scene><SceneFixtures><SceneFixture ID=\"1\" " + many +
                     "/></SceneFixtures></Scene>");
    tsScene scene;
    scene.LoadChildrenFromXml(doc->GetRoot());
    ASSERT_EQ(scene.GetRecords().size(), 1u);
    EXPECT_EQ(scene.GetRecords()[0].values.size(), static_cast<size_t>(tsScene::kMaxValues))
        << "a file cannot make a record larger than a universe";
    EXPECT_EQ(scene.GetRecords()[0].values[0], 5);
}

TEST_F(SceneTest, DuplicateKeepsTheRecordsUnderAFreeId)
{
    tsScene& wash = AddScene(4, "Wash");
    // With 4 and 5 both taken, counting one up from the original's id would collide.
    AddScene(5, "Other");
    wash.AddRecord({7, {1, 2}});
    if (testing_support::EnsureWxGui())
    {
        wxMenu menu; // a menu needs the display
        wash.AddMenuItems(&menu);
        ASSERT_NE(menu.FindItem(tsScene::IdDuplicateScene), nullptr);
        EXPECT_EQ(menu.FindItem(tsScene::IdUpdateScene)->GetHelp(), "Update the scene)");
    }
    // The command goes straight to the scene, so duplication is checked even where no menu can be
    // made.
    wxCommandEvent duplicate(wxEVT_MENU, tsScene::IdDuplicateScene);
    wash.OnMenuCommand(duplicate, nullptr);
    ASSERT_EQ(m_Context.m_Pool.GetCount(), 3u);
    auto* copy = dynamic_cast<tsScene*>(m_Context.m_Pool.GetObjects().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSceneName(), "Wash (Copy)");
    EXPECT_NE(copy->GetId(), 4u);
    EXPECT_NE(copy->GetId(), 5u);
    ASSERT_EQ(copy->GetRecords().size(), 1u);
    EXPECT_EQ(copy->GetRecords()[0].values, (Ints{1, 2}));
    EXPECT_EQ(wash.GetRecords().size(), 1u);
}

// Counts the pool's notices by kind.
class PoolListener : public wxEvtHandler
{
public:
    explicit PoolListener(kbPool& pool) : m_Pool(pool)
    {
        // Bound before the pool knows the listener, so no notice can arrive unhandled.
        Bind(kbEVT_POOL_CHANGED, [this](wxCommandEvent& e) { kinds.push_back(e.GetInt()); });
        m_Pool.AddReference(this);
    }
    // The pool would otherwise keep sending to a destroyed handler, so the listener has to go
    // before its pool does.
    ~PoolListener() override { m_Pool.RemoveReference(this); }
    Ints kinds;

private:
    kbPool& m_Pool;
};

TEST_F(SceneTest, UpdateRecapturesThroughTheWizardAndMovesTheSceneToTheEnd)
{
    tsScene& first = AddScene(3, "First");
    AddScene(8, "Last");
    int asked = 0;
    // What the updater returns: false stands for a cancelled wizard, true for a finished one. The
    // lambda reads it by reference, so setting it later steers the second call.
    bool answer = false;
    tsScene::SetUpdater(
        [&](tsScene& scene, wxWindow*)
        {
            ++asked;
            EXPECT_EQ(&scene, &first);
            return answer;
        });
    PoolListener listener(m_Context.m_Pool);
    wxCommandEvent update(wxEVT_MENU, tsScene::IdUpdateScene);
    first.OnMenuCommand(update, nullptr);
    EXPECT_EQ(m_Context.m_Pool.GetObjects().front(), &first) << "Cancel: nothing moves";
    EXPECT_TRUE(listener.kinds.empty());
    answer = true;
    first.OnMenuCommand(update, nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_Context.m_Pool.GetObjects().back(), &first);
    EXPECT_EQ(m_Context.m_Pool.GetCount(), 2u) << "moved, not added twice";
    // One notice for the whole move: taking the scene out of its old place sends no change event
    // of its own.
    EXPECT_EQ(listener.kinds, (Ints{kbPOOL_OBJECT_ADDED}));
    EXPECT_EQ(first.GetId(), 3u);
}
} // namespace

} // namespace objects_scene_test
