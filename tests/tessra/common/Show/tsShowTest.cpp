// Two open shows in one process: each loads its own file into its own pool and lists, neither
// sees the other's objects, an undo in one leaves the other as it was, each show's network
// items know their own show's pool and undo steps, and each show's fixtures patch to that
// show's universes, made in that show when it has none of the number.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/kbDrawObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"
#include "Settings/tsGlobals.h"
#include "Show/tsShow.h"
#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Patch/tsPatchCheck.h"
#include "TessraObjects/Switches/tsVEKSwitchUnitBase.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
void Load(tsShow& show, const std::string& name)
{
    const std::string path = DataDir("Shows") + "/" + name;
    const tsShowFile::Opened opened = tsShowFile::Read(path);
    ASSERT_EQ(opened.status, tsShowFile::Status::Ok) << path;
    tsShowContext context = show.Context();
    gFixtureLibrary = show.Library();
    kbDrawObject::SetServices(&show.Pool(), &show.Undo());
    show.Pool().BeginUpdate();
    tsShowFile::LoadSections(*opened.document->GetRoot(), tsShowSections::Standard(), context, {});
    show.Pool().EndUpdate(false);
    kbDrawObject::SetServices(nullptr, nullptr);
    gFixtureLibrary = nullptr;
    show.SetPath(path);
}

std::set<const kbObjectWithProperties*> Objects(const kbPool& pool)
{
    std::set<const kbObjectWithProperties*> objects;
    for (const kbObjectWithProperties* o : const_cast<kbPool&>(pool).GetObjects())
    {
        objects.insert(o);
    }
    return objects;
}

std::set<wxString> Names(tsSingleTypeList& list)
{
    std::set<wxString> names;
    for (kbObjectWithProperties* o : list.GetObjects())
    {
        names.insert(o->GetValueString("GenericName"));
    }
    return names;
}

tsUniverse* UniverseOf(tsShow& show, int type, int number)
{
    return tsUniverse::FindInList(show.Universes().GetObjects(), type, number);
}

std::set<const kbObjectWithProperties*> Fixtures(const kbPool& pool)
{
    std::set<const kbObjectWithProperties*> fixtures;
    for (const kbObjectWithProperties* o : Objects(pool))
    {
        if (dynamic_cast<const tsFixture*>(o) != nullptr)
        {
            fixtures.insert(o);
        }
    }
    return fixtures;
}

std::set<const kbObjectWithProperties*> Members(const tsUniverse& universe)
{
    std::set<const kbObjectWithProperties*> members;
    for (const kbObjectWithProperties* o : universe.GetFixtures())
    {
        members.insert(o);
    }
    return members;
}

struct WxBase
{
    WxBase() { EnsureWxBase(); }
};

// Two empty shows over one fixture library and one tracker listener.
class tsShowTest : public ::testing::Test
{
protected:
    tsShowTest()
    {
        library.SetLibraryPath(DataDir("FixtureLibrary") + "/fixture.txt");
        library.SetCustomLibraryPath(wxString());
        library.Load();
        first = std::make_unique<tsShow>(&library, &psn);
        second = std::make_unique<tsShow>(&library, &psn);
    }

    WxBase wx;
    ScriptedMessageSink sink;
    tsFixtureLibrary library;
    tsPSNController psn;
    std::unique_ptr<tsShow> first;
    std::unique_ptr<tsShow> second;
};
} // namespace

TEST_F(tsShowTest, TwoShowsLoadTheirOwnFilesAndUndoApart)
{
    Load(*first, "switches.tsl");
    Load(*second, "patch-report.tsl");
    EXPECT_TRUE(first->Path().EndsWith("switches.tsl"));
    EXPECT_TRUE(second->Path().EndsWith("patch-report.tsl"));

    // Each pool holds its file's objects only, and each list lists its own pool's.
    const auto firstObjects = Objects(first->Pool());
    const auto secondObjects = Objects(second->Pool());
    ASSERT_FALSE(firstObjects.empty());
    ASSERT_FALSE(secondObjects.empty());
    for (const kbObjectWithProperties* o : firstObjects)
    {
        EXPECT_EQ(secondObjects.count(o), 0u);
    }
    EXPECT_EQ(Names(first->Universes()), (std::set<wxString>{"Truss", "Floor"}));
    EXPECT_EQ(first->Universes().GetCount(), 2u);
    EXPECT_EQ(second->Universes().GetCount(), 5u);
    EXPECT_EQ(first->NetworkItems().GetCount(), 3u);
    for (tsShow* show : {first.get(), second.get()})
    {
        for (tsSingleTypeList* list : {&show->Universes(), &show->NetworkItems()})
        {
            for (kbObjectWithProperties* o : list->GetObjects())
            {
                EXPECT_TRUE(show->Pool().Contains(o));
            }
        }
    }

    // Whoever is handed a show's pool records its edits in that show's undo steps.
    EXPECT_EQ(first->Pool().GetUndoController(), &first->Undo());
    EXPECT_EQ(second->Pool().GetUndoController(), &second->Undo());

    // Each network item works on the show whose pool holds it, and its edits are undone there.
    for (tsShow* show : {first.get(), second.get()})
    {
        ASSERT_GT(show->NetworkItems().GetCount(), 0u);
        for (kbObjectWithProperties* o : show->NetworkItems().GetObjects())
        {
            auto* item = dynamic_cast<tsNetworkItem*>(o);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetPool(), &show->Pool()) << item->GetName();
            EXPECT_EQ(item->GetUndoController(), &show->Undo()) << item->GetName();
        }
    }

    // An undo step of the first show's universe name goes back in the first show only.
    kbObjectWithProperties* truss = nullptr;
    for (kbObjectWithProperties* o : first->Universes().GetObjects())
    {
        if (o->GetValueString("GenericName") == "Truss")
        {
            truss = o;
        }
    }
    ASSERT_NE(truss, nullptr);
    kbProperty* name = truss->FindProperty("GenericName");
    ASSERT_NE(name, nullptr);
    const auto secondNames = Names(second->Universes());
    first->Undo().BeginUndoStep();
    first->Undo().AddUndoValue(name, name->GetValueCopy());
    name->SetValueFromVariant(wxVariant("Renamed"));
    EXPECT_EQ(truss->GetValueString("GenericName"), "Renamed");
    EXPECT_EQ(second->Undo().GetUndoCount(), 0u);
    second->Undo().Undo();
    EXPECT_EQ(truss->GetValueString("GenericName"), "Renamed");
    first->Undo().Undo();
    EXPECT_EQ(truss->GetValueString("GenericName"), "Truss");
    EXPECT_EQ(Names(second->Universes()), secondNames);

    // One show goes; the other keeps every object and list entry.
    first.reset();
    EXPECT_EQ(Objects(second->Pool()), secondObjects);
    EXPECT_EQ(second->Universes().GetCount(), 5u);
}

TEST_F(tsShowTest, TwoShowsPatchTheirFixturesToTheirOwnUniverses)
{
    // Both files hold sACN universe 1 "Stage": two fixtures apart on it in the first, two on
    // the same channel in the second.
    Load(*first, "fixture-control.tsl");
    Load(*second, "patch-report.tsl");
    tsUniverse* firstStage = UniverseOf(*first, 0, 1);
    tsUniverse* secondStage = UniverseOf(*second, 0, 1);
    ASSERT_NE(firstStage, nullptr);
    ASSERT_NE(secondStage, nullptr);
    ASSERT_NE(firstStage, secondStage);
    EXPECT_TRUE(first->Pool().Contains(firstStage));
    EXPECT_TRUE(second->Pool().Contains(secondStage));

    // Each show's fixtures joined its own Stage, and no fixture of the other show.
    const auto firstFixtures = Fixtures(first->Pool());
    ASSERT_EQ(firstFixtures.size(), 2u);
    EXPECT_EQ(Members(*firstStage), firstFixtures);
    const auto secondMembers = Members(*secondStage);
    ASSERT_EQ(secondMembers.size(), 2u);
    for (const kbObjectWithProperties* o : secondMembers)
    {
        EXPECT_TRUE(second->Pool().Contains(o));
    }

    // The show's own fixture view finds its own universe of that number.
    EXPECT_EQ(first->FixtureContext().FindUniverse(0, 1), firstStage);
    EXPECT_EQ(second->FixtureContext().FindUniverse(0, 1), secondStage);
    EXPECT_EQ(first->FixtureContext().FindUniverse(1, 26), nullptr) << "the second show's only";
    EXPECT_EQ(first->Universes().GetCount(), 1u);
    EXPECT_EQ(first->FixtureContext().GetUniverses().size(), 1u);
    EXPECT_EQ(second->FixtureContext().GetUniverses().size(), 5u);

    // The patch check of one show fills its own universes' channel lists only.
    const auto check = [](tsShow& show)
    { return tsPatchCheck::Run(show.Pool().GetObjects(), show.Universes().GetObjects()); };
    EXPECT_TRUE(check(*first).empty());
    ASSERT_EQ(firstStage->GetChannelFixtureIds(1).size(), 1u);
    EXPECT_TRUE(secondStage->GetChannelFixtureIds(1).empty());
    const std::vector<wxString> secondMessages = check(*second);
    bool doubled = false;
    for (const wxString& message : secondMessages)
    {
        doubled = doubled || message.Contains("double patched");
    }
    EXPECT_TRUE(doubled);
    EXPECT_EQ(secondStage->GetChannelFixtureIds(1).size(), 2u);
    EXPECT_EQ(firstStage->GetChannelFixtureIds(1).size(), 1u);
    EXPECT_TRUE(check(*first).empty()) << "the second show's fixtures are not the first's";

    // One show goes; the other's universe keeps its members.
    second.reset();
    EXPECT_EQ(Members(*firstStage), firstFixtures);
}

TEST_F(tsShowTest, TwoShowsEachMakeTheUniversesTheirPatchesAskForInTheirOwnPool)
{
    Load(*first, "fixture-control.tsl");
    Load(*second, "patch-report.tsl");
    tsUniverse* secondArtNet = UniverseOf(*second, 1, 26);
    ASSERT_NE(secondArtNet, nullptr);
    const auto secondObjects = Objects(second->Pool());
    std::vector<kbObjectWithProperties*> added;
    wxEvtHandler listener;
    listener.Bind(kbEVT_POOL_CHANGED,
                  [&](wxCommandEvent& e)
                  {
                      if (e.GetInt() == kbPOOL_OBJECT_ADDED)
                      {
                          added.push_back(static_cast<kbObjectWithProperties*>(e.GetClientData()));
                      }
                  });
    first->Pool().AddReference(&listener);

    // The first show makes its own Art-Net 26 in its pool and list; asked again, it finds it.
    auto* made = dynamic_cast<tsUniverse*>(first->FixtureContext().FindOrCreateUniverse(1, 26));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, secondArtNet);
    EXPECT_EQ(made->GetUniverseType(), 1);
    EXPECT_EQ(made->GetUniverseNumber(), 26u);
    EXPECT_TRUE(first->Pool().Contains(made));
    EXPECT_TRUE(first->Universes().Contains(made));
    EXPECT_EQ(first->FixtureContext().FindOrCreateUniverse(1, 26), made);
    EXPECT_EQ(first->FixtureContext().FindUniverse(1, 26), made);
    EXPECT_EQ(first->Universes().GetCount(), 2u);
    // A number the range rule refuses, or none at all, makes nothing.
    EXPECT_EQ(first->FixtureContext().FindOrCreateUniverse(0, 0), nullptr);
    EXPECT_EQ(first->FixtureContext().FindOrCreateUniverse(1, 32767), nullptr);
    EXPECT_EQ(first->FixtureContext().FindOrCreateUniverse(-1, 1), nullptr);
    EXPECT_EQ(first->Universes().GetCount(), 2u);
    // The second show is as it was loaded.
    EXPECT_EQ(Objects(second->Pool()), secondObjects);
    EXPECT_EQ(second->Universes().GetCount(), 5u);
    EXPECT_EQ(second->FixtureContext().FindUniverse(1, 26), secondArtNet);

    // The added notice reaches the pool the universe was made in, once the event is handled;
    // a notice for a show closed meanwhile is dropped.
    EXPECT_TRUE(added.empty());
    ASSERT_NE(second->FixtureContext().FindOrCreateUniverse(1, 27), nullptr);
    EXPECT_EQ(second->Universes().GetCount(), 6u);
    second.reset();
    PumpEvents();
    EXPECT_EQ(added, std::vector<kbObjectWithProperties*>{made});
    first->Pool().RemoveReference(&listener);
}

TEST_F(tsShowTest, ASwitchsSlaveUnitsWorkOnTheShowThatHoldsTheSwitch)
{
    Load(*first, "zel-switch.tsl");
    Load(*second, "switches.tsl");
    tsVEKSwitchUnitBase* zel = nullptr;
    for (kbObjectWithProperties* o : first->NetworkItems().GetObjects())
    {
        zel = zel != nullptr ? zel : dynamic_cast<tsVEKSwitchUnitBase*>(o);
    }
    ASSERT_NE(zel, nullptr);
    ASSERT_EQ(zel->GetSlaveUnitCount(), 2);
    // The units are the switch's, in no pool of their own, yet reach its show.
    for (int u = 0; u < zel->GetSlaveUnitCount(); ++u)
    {
        tsVEKNode* unit = zel->GetSlaveUnit(u);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetHoldingPool(), nullptr);
        EXPECT_EQ(unit->GetPool(), &first->Pool()) << u;
        EXPECT_EQ(unit->GetUndoController(), &first->Undo()) << u;
    }
}
